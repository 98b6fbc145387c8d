/*
 * Brings the label program up and handles the choice of print media. RunStartup finds the data
 * folder, loads the settings and then shows the backdrop, splash and media screens in turn.
 * ChooseMedia records the choice in st.PrintMedia, and CancelPrintMedia reads it back to decide
 * where to return.
 */
#include "labels/startup.h"

#include "common/contextids.h"
#include "common/datafolder.h"
#include "common/filenames.h"
#include "labels/labeldb.h"
#include "labels/settings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace labels {

bool RunStartup(LabelState& st, const std::string& programFolder, LabelScreen& screen) {
    st.ProgramTitle = kMessageTitle;
    std::string app = programFolder;
    // Paths are built as AppPath plus a backslash, so one trailing separator is removed:
    // "C:\LABELS\" becomes "C:\LABELS".
    if (!app.empty() && (app.back() == '\\' || app.back() == '/')) app.pop_back();
    st.Station.AppPath = app;
    ui::SetMousePointer(ui::vbDefault);
    if (!suite::FindDataFolder(st, suite::DataFolderRule::NetworkSetupBeside)) return false;
    // Needs AppPath from above, and must come before SplashLoad, which reads ProductDbConnected
    // and DollarSign.
    InLabelSettings(st);
    screen.ShowBackdrop();
    suite::HelpInit(st.Help, st.Station.AppPath, std::string(suite::fn::LabelHelp));
    suite::HelpWindowPos(st.Help, 374, 1, 650, 1023);
    screen.ShowSplash();
    InCompanyInfo(st, 0);
    screen.ShowPrintMedia();
    return true;
}

void SplashLoad(LabelState& st) {
    if (st.LabelSettings.ProductDbConnected != 0) OpenProducts(st);
    st.Station.MessageTitle = kMessageTitle;
    st.PriceFormat = PriceFormatFor(st);
}

void PrintMediaLoad(LabelState& st) {
    st.LabelSettings.BarCodeType = kCode39;
    st.LabelSettings.BarCodeSize = 0;
}

bool ChooseMedia(LabelState& st, Media media, LabelScreen& screen) {
    switch (media) {
        case Media::Sheet30: st.PrintMedia = 1; break;
        case Media::Sheet80: st.PrintMedia = 4; break;
        case Media::FullPage: st.PrintMedia = 3; break;
    }
    screen.ShowEditor(media);
    return true;
}

bool CancelPrintMedia(LabelState& st, LabelScreen& screen) {
    switch (st.PrintMedia) {
        // 0 means no media has been chosen yet, so there is no editor to go back to. The other
        // cases mirror the numbers ChooseMedia stores.
        case 0: screen.EndProgram(); return false;
        case 1: screen.ShowEditor(Media::Sheet30); return true;
        case 3: screen.ShowEditor(Media::FullPage); return true;
        case 4: screen.ShowEditor(Media::Sheet80); return true;
        default: return false;
    }
}

}  // namespace labels
