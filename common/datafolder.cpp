#include "common/datafolder.h"

#include <exception>

#include "common/filenames.h"
#include "platform/files/folders.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace suite {

bool FindDataFolder(SuiteState& st) { return FindDataFolder(st, BoxTitle(st)); }

bool FindDataFolder(SuiteState& st, const std::string& boxTitle) {
    // A server marker with content makes this machine the one that holds the data.
    int64_t n = 0;
    try {
        n = files::FileLen(st.Station.AppPath + "\\posdata\\" + std::string(suite::fn::ServerMarker));
    } catch (const std::exception&) {
    }
    st.StationSettings.ServerMode = n != 0 ? 1 : 0;
    if (st.StationSettings.ServerMode == 1) {
        st.Station.DataPath = st.Station.AppPath + "\\posdata\\";
    } else {
        st.Station.DataPath = st.StationSettings.ServerPath;
        if (rt::Trim(st.Station.DataPath).empty()) {
            ui::Beep();
            ui::MsgBox("\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data Files.",
                       ui::vbCritical, boxTitle);
            return false;
        }
    }
    st.Station.RootPath = st.Station.DataPath.size() > 9
                              ? st.Station.DataPath.substr(0, st.Station.DataPath.size() - 9)
                              : std::string();
    return true;
}

}  // namespace suite
