// The keyboard register's menus that open the backup, the second monitor and the About window: the backup
// lets only the products database go, the second monitor's four Preferences items at their own places,
// the display closed by its own close box, and the windows on a 640 by 480 screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <filesystem>
#include <string>

#include "common/filenames.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "register/payments/aboutwin.h"
#include "register/payments/backupwin.h"
#include "register/receipts/multimon.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"
#include "tests/register/tender/holding_station.h"
#include "tests/support/store_holder.h"

POS_TEST_CHILD(kbmenus_db_holder) { return testsupport::HoldDatabaseExclusively(args.at(0)); }

namespace {

namespace fs = std::filesystem;

const char* const kMenusTitle = "Selvo\u00ae POS Cash Register";

// The keyboard register signed on to the sample store.
struct SelvoMenus : till::Till, OtherStation {
    SelvoMenus() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    QAction* item(int i) const { return cr->menuParray[static_cast<size_t>(i)]; }
    // A small picture of one colour in the program folder's images.
    void picture(const std::string& name, QColor colour) {
        fs::create_directories(app + "/images");
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(app + "/images/" + name), "BMP"));
    }
    // An empty folder for the copies, as the backup window shows it.
    std::string target() {
        fs::create_directories(tmp.path() / "copies");
        return fs::canonical(tmp.path() / "copies").string();
    }
};

// ---- File "&Backup" -------------------------------------------------------------------------------------

TEST_F(SelvoMenus, BackupLetsOnlyTheProductsDatabaseGoAndCancelCopiesNothing) {
    const std::string copies = target();
    auto& h = st.DbHandles;
    ASSERT_TRUE(h.ProductsDb.isOpen());
    ASSERT_TRUE(h.Product1.isOpen());
    const bool keys = h.PKeysDb.isOpen();
    // The touch settings' pointer is the touch register's; this one shows the default pointer.
    st.TouchSettings.MousePointer = 2;
    modals.Expect("backit", [&](QDialog& d) {
        auto& w = static_cast<backit&>(d);
        EXPECT_FALSE(h.ProductsDb.isOpen());
        EXPECT_FALSE(h.Product1.isOpen());
        EXPECT_FALSE(h.Product2.isOpen());
        EXPECT_EQ(h.PKeysDb.isOpen(), keys);
        w.Text1->setText(QString::fromStdString(copies));
        prompts.ExpectBox("Backup Selvo POS data files to:  " + copies + "?")
            .title("Backup Selvo Data")
            .buttons(ui::vbOKCancel)
            .icon(ui::Icon::Question)
            .answer(ui::vbCancel);
        ui::Click(w.Command1[0]);
        prompts.verify();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(fs::is_empty(copies));
        EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
        ui::Click(w.Command1[1]);
    });
    cr->menufilearray_Click(7);
    modals.verify();
    EXPECT_TRUE(h.ProductsDb.isOpen());
    EXPECT_TRUE(h.Product1.isOpen());
    EXPECT_EQ(h.PKeysDb.isOpen(), keys);
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
    // The register goes on: a line rings up from the products database taken again.
    enter("1001");
    EXPECT_EQ(st.TransHeader.LineCount, 1);
}

TEST_F(SelvoMenus, ABackupNamesTheDatabaseAnotherStationHolds) {
    const std::string copies = target();
    Hold("kbmenus_db_holder", data, suite::fn::Customer);
    modals.Expect("backit", [&](QDialog& d) {
        auto& w = static_cast<backit&>(d);
        w.Text1->setText(QString::fromStdString(copies));
        prompts.ExpectBox("Backup Selvo POS data files to:  " + copies + "?").answer(ui::vbOK);
        prompts.ExpectBox(std::string("The following files could not be copied because they were in use by") +
                          " another station, user, or application.  If this is a network system, " +
                          " all other instances of the Selvo Cash Register (all other stations) must be Exited"
                          " prior to backing up.\r\rFiles not Backed Up: \\customer.mdb")
            .title("List of Files Not Copied")
            .icon(ui::Icon::Information);
        ui::Click(w.Command1[0]);
    });
    cr->menufilearray_Click(7);
    modals.verify();
    prompts.verify();
    LetGo();
    EXPECT_TRUE(fs::exists(copies + "/products.mdb"));
    EXPECT_FALSE(fs::exists(copies + "/customer.mdb"));
    EXPECT_TRUE(st.DbHandles.ProductsDb.isOpen());
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
}

// ---- Preferences 13 to 16: the second monitor -----------------------------------------------------------

TEST_F(SelvoMenus, ShowRegisterOpenNeedsItsPictureAndStopsTheSlideShow) {
    cr->menuParray_Click(13);
    Multimon* display = cr->customerDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(item(13)->isChecked());
    EXPECT_EQ(st.Station.CustomerDisplayOn, 1);
    for (int i : {14, 15, 16}) EXPECT_TRUE(item(i)->isEnabled()) << i;

    cr->menuParray_Click(16);
    ASSERT_TRUE(item(16)->isChecked());
    ASSERT_EQ(st.Station.SlideShowOn, 1);

    // Without the picture: its box, and the check marks and the slide show as they were.
    prompts.ExpectBox(st.Station.AppPath + "\\images\\open.bmp  does not exist.")
        .title(kMenusTitle)
        .icon(ui::Icon::Exclamation);
    cr->menuParray_Click(14);
    prompts.verify();
    EXPECT_FALSE(item(14)->isChecked());
    EXPECT_TRUE(item(16)->isChecked());
    EXPECT_EQ(st.Station.SlideShowOn, 1);

    picture("open.bmp", Qt::green);
    cr->menuParray_Click(14);
    EXPECT_TRUE(item(14)->isChecked());
    EXPECT_FALSE(item(16)->isChecked());
    EXPECT_EQ(st.Station.SlideShowOn, 0);
    ASSERT_TRUE(display->Picture2->isVisibleTo(display));
    EXPECT_EQ(display->Picture2->pixmap().toImage().pixelColor(0, 0), QColor(Qt::green));

    // The slide show unchecks both pictures.
    picture("closed.bmp", Qt::red);
    cr->menuParray_Click(15);
    EXPECT_TRUE(item(15)->isChecked());
    EXPECT_FALSE(item(14)->isChecked());
    cr->menuParray_Click(16);
    EXPECT_TRUE(item(16)->isChecked());
    EXPECT_FALSE(item(14)->isChecked());
    EXPECT_FALSE(item(15)->isChecked());
    EXPECT_EQ(st.Station.SlideShowOn, 1);
    EXPECT_EQ(prompts.shown().size(), 1u);

    // Switched off by its item: the window goes and the three items grey.
    cr->menuParray_Click(13);
    QApplication::processEvents();
    EXPECT_EQ(cr->customerDisplay(), nullptr);
    EXPECT_EQ(st.Station.CustomerDisplayOn, 0);
    for (int i : {13, 14, 15, 16}) EXPECT_FALSE(item(i)->isChecked()) << i;
    for (int i : {14, 15, 16}) EXPECT_FALSE(item(i)->isEnabled()) << i;
}

// The display asks the keyboard menu for its three choices by their meaning: on an empty sale item 14
// shows the open picture, item 16 the slide show; the on-screen display's items 9 to 11 do not count.
TEST_F(SelvoMenus, AnEmptySaleShowsWhatItems14To16Choose) {
    picture("open.bmp", Qt::blue);
    cr->menuParray_Click(13);
    Multimon* display = cr->customerDisplay();
    ASSERT_NE(display, nullptr);
    item(14)->setChecked(true);
    display->MultiMonitorDisplay();
    ASSERT_TRUE(display->Picture2->isVisibleTo(display));
    EXPECT_EQ(display->Picture2->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));

    item(14)->setChecked(false);
    item(16)->setChecked(true);
    display->Picture2->hide();
    st.Station.SlideShowOn = 0;
    display->MultiMonitorDisplay();
    EXPECT_EQ(st.Station.SlideShowOn, 1);
    display->Timer1_Timer();
    EXPECT_EQ(display->WasSlideShow, 1);

    // Neither chosen: the empty rows.
    item(16)->setChecked(false);
    display->MultiMonitorDisplay();
    EXPECT_EQ(st.Station.SlideShowOn, 0);
    EXPECT_FALSE(display->Picture2->isVisibleTo(display));
    EXPECT_EQ(display->Label2[0]->text().toStdString(), "");
}

TEST_F(SelvoMenus, ClosingTheDisplayByItsCloseBoxResetsItsItemsAndItStaysAway) {
    picture("open.bmp", Qt::green);
    // The on-screen display's items as the cashier left them.
    item(8)->setChecked(true);
    for (int i : {9, 10, 11}) item(i)->setEnabled(i != 10);
    cr->menuParray_Click(13);
    cr->menuParray_Click(14);
    Multimon* display = cr->customerDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(item(14)->isChecked());
    ASSERT_TRUE(cr->devices().MultiMonitorDisplay);

    display->close();
    QApplication::processEvents();
    EXPECT_EQ(cr->customerDisplay(), nullptr);
    for (int i : {13, 14, 15, 16}) EXPECT_FALSE(item(i)->isChecked()) << i;
    for (int i : {14, 15, 16}) EXPECT_FALSE(item(i)->isEnabled()) << i;
    EXPECT_TRUE(item(13)->isEnabled());
    EXPECT_TRUE(item(8)->isChecked());
    for (int i : {9, 10, 11}) EXPECT_EQ(item(i)->isEnabled(), i != 10) << i;
    EXPECT_EQ(st.Station.CustomerDisplayOn, 0);
    EXPECT_FALSE(cr->devices().MultiMonitorDisplay);

    // The next line rung up does not bring the window back.
    enter("1001");
    EXPECT_EQ(st.TransHeader.LineCount, 1);
    EXPECT_EQ(cr->customerDisplay(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<Multimon*>(w) && w->isVisible()) << "the display is shown again";
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(SelvoMenus, ALineRungUpFillsTheDisplaysRows) {
    cr->menuParray_Click(13);
    Multimon* display = cr->customerDisplay();
    ASSERT_NE(display, nullptr);
    enter("1001");
    ASSERT_EQ(st.TransHeader.LineCount, 1);
    EXPECT_EQ(display->Label1[0]->text().toStdString(), "1");
    EXPECT_EQ(display->Label2[0]->text().toStdString(), st.SaleLine.DescriptionOne[1]);
}

// ---- Help "&About Selvo 2000 Point-of-Sale" -------------------------------------------------------------

TEST_F(SelvoMenus, AboutCarriesTheKeyboardRegistersTitle) {
    modals.Expect("About", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), kMenusTitle);
        for (const QLabel* l : d.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains("Touch Screen")) << l->text().toStdString();
        ui::SendKeys("~");
    });
    cr->mhelparray_Click(3);
    modals.verify();
    prompts.verify();
}

// ---- a 640 by 480 screen --------------------------------------------------------------------------------

struct SelvoMenusSmallScreen : till::OnScreenOf<SelvoMenus> {};

TEST_F(SelvoMenusSmallScreen, AboutAndBackupFitAndAreCentred) {
    modals.Expect("About", [](QDialog& d) {
        till::ExpectFitsAndCentred(d, 640, 480);
        d.reject();
    });
    cr->mhelparray_Click(3);
    modals.Expect("backit", [](QDialog& d) {
        till::ExpectFitsAndCentred(d, 640, 480);
        d.reject();
    });
    cr->menufilearray_Click(7);
    modals.verify();
    // The second monitor's window is the customer's screen's: no larger than 640 by 480.
    cr->menuParray_Click(13);
    Multimon* display = cr->customerDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_LE(display->frameGeometry().width(), 640);
    EXPECT_LE(display->frameGeometry().height(), 480);
}

}  // namespace
