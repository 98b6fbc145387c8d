// The full-page window Form11 and the printer offsets window Form2, driven as a person would, on the
// recording printer: where a placed bar code lands, the distance boxes and scroll bars, the data box,
// Print Page and what becomes of a page with placed codes when the window goes; the offsets' boxes and
// bars, Zero Twips, Cancel and OK, and the offsets reaching the next sheet and kdata.tvy.
#include <cstdlib>
#include <filesystem>
#include <variant>

#include "labels/form11.h"
#include "labels/form2.h"
#include "platform/print/qtbackend.h"
#include "platform/runtime/strings.h"
#include "tests/labels/editor_fixture.h"
#include "tests/labels/scan.h"
#include "tests/support/pdf_reading.h"

namespace {

using labels::Sheet;

// Picks the items of one kind out of a page's variant list. get_if gives null for every other
// kind, so those are passed over; matches are copied in recorded order, which lets tests compare
// two pages index by index.
template <class T>
std::vector<T> ItemsOfPage(const prn::RecordedPage& page) {
    std::vector<T> out;
    for (const prn::RecordedItem& item : page.items)
        if (const T* t = std::get_if<T>(&item)) out.push_back(*t);
    return out;
}

// Texts that print something (the empty line that begins a page is left out).
std::vector<prn::RecordedText> PrintedTexts(const prn::RecordedPage& page) {
    std::vector<prn::RecordedText> out;
    for (const prn::RecordedText& t : ItemsOfPage<prn::RecordedText>(page))
        if (!t.text.empty()) out.push_back(t);
    return out;
}

class FullPageWindow : public labeltest::WorkWindowTest {
protected:
    // Null until a test calls open() or builds the window itself on another printer, which is why
    // the destructor tests it first.
    std::unique_ptr<Form11> w;

    // Unloads a window that a test left open. This body runs before the base fixture's members are
    // destroyed, so the state and screen the window works on still exist. Some tests have already
    // called Unload(), so a second call must stay harmless.
    ~FullPageWindow() override {
        if (w) w->Unload();
    }
    // Form_Load takes distances, direction and offsets from st, so a test that wants stored values
    // sets them before calling this. The ASSERT leaves only this function, not the calling test. A
    // second open() replaces the earlier window.
    void open() {
        w = std::make_unique<Form11>(st, screen, printer);
        w->Form_Load();
        ASSERT_TRUE(ui::ShowActive(*w));
        focus(w->Text1);
    }
    // The events are run at once because the box losing the focus does its work then: a distance
    // box is bounded and passed to its scroll bar when it is left.
    static void focus(QWidget* box) {
        box->setFocus(Qt::OtherFocusReason);
        ui::DoEvents();
    }
    static std::string text(const QLineEdit* box) { return box->text().toStdString(); }
    void data(const std::string& keys) {
        focus(w->Text1);
        // Selecting everything first makes the keys replace the old text instead of adding to it.
        w->Text1->selectAll();
        ui::TypeText(w->Text1, keys);
    }
    // Typed into a distance box, then the box left for the data box.
    void distance(QLineEdit* box, const std::string& keys) {
        focus(box);
        box->selectAll();
        ui::TypeText(box, keys);
        // Moving to the data box is what applies the typed distance; until then the settings still
        // hold the old one.
        focus(w->Text1);
    }
    // The index is the direction stored in the settings: 1 is right to left, 2 top to bottom, 3
    // bottom to top. at() throws on an index outside the array.
    void direction(int i) { ui::Click(w->Option3D.at(static_cast<size_t>(i))); }
    // Places a code with the distances, offsets and direction in force at that moment. data()
    // moves the focus to Text1 first, so a distance box still being edited is applied before the
    // click.
    void place(const std::string& code) {
        data(code);
        ui::Click(w->Command3);
    }
};

// Position is distance in tenths times 144 twips, plus the offset. In the second case, left 25
// gives 3600, plus 1440 is 5040; top 10 gives 1440, less 100 is 1340. Directions 2 and 3 swap
// width and height, from 4320 by 720 to 720 by 4320.
TEST_F(FullPageWindow, APlacedBarCodeLandsAtItsDistancesPlusTheOffsetsInItsDirection) {
    struct Case {
        const char* name;
        int top, left;  // tenths of an inch
        int16_t horizontal, vertical;
        int direction;
        // Expected place and size in twips, 1440 to the inch. They are whole numbers, which a
        // double holds exactly, so plain equality is enough below.
        double x, y, width, height;
        // Whether the code's text is expected under the bars: true for the two horizontal
        // directions, false for the two vertical ones.
        bool readable;
    };
    const Case cases[] = {
        {"1.5 inches from the top, vertical offset 30", 15, 0, 0, 30, 0, 0, 2190, 4320, 720, true},
        {"right to left, both offsets", 10, 25, 1440, -100, 1, 3600 + 1440, 1440 - 100, 4320, 720, true},
        {"top to bottom", 20, 10, 0, 0, 2, 1440, 2880, 720, 4320, false},
        {"bottom to top at the far corner, the largest offsets", 140, 140, 2880, 2880, 3, 23040, 23040, 720, 4320, false},
        {"at the corner, the smallest offsets", 0, 0, -1440, -1440, 0, -1440, -1440, 4320, 720, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case looks at jobs[0], so the documents of the case before must be gone.
        recording->jobs.clear();
        st.LabelSettings.DistanceFromTop = static_cast<int16_t>(c.top);
        st.LabelSettings.DistanceFromLeft = static_cast<int16_t>(c.left);
        st.LabelSettings.HorizontalOffset = c.horizontal;
        st.LabelSettings.VerticalOffset = c.vertical;
        // Opened after the settings are filled in, because loading the window reads the stored
        // distances into its boxes and bars.
        open();
        direction(c.direction);
        EXPECT_EQ(st.LabelSettings.BarCodeDirection, c.direction);
        place("A-1");
        EXPECT_EQ(w->Page().PagePending(), 1);
        EXPECT_EQ(text(w->Text1), "");
        EXPECT_EQ(w->Page().PrintControl().Number(3), 0);
        // Placing alone already opens the document. It stays open, so more codes can join the
        // page, until Command2 ends it.
        ASSERT_EQ(recording->jobs.size(), 1u);
        EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Open);
        ui::Click(w->Command2);
        EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Ended);
        ASSERT_EQ(recording->jobs[0].pages.size(), 1u);
        const prn::RecordedPage& p = recording->jobs[0].pages[0];
        const auto bars = ItemsOfPage<prn::RecordedBarCode>(p);
        ASSERT_EQ(bars.size(), 1u) << prn::DescribePage(p);
        EXPECT_EQ(bars[0].data, "A-1");
        EXPECT_EQ(bars[0].direction, c.direction);
        EXPECT_EQ(bars[0].x, c.x);
        EXPECT_EQ(bars[0].y, c.y);
        EXPECT_EQ(bars[0].width, c.width);
        EXPECT_EQ(bars[0].height, c.height);
        EXPECT_FALSE(bars[0].elements.empty());
        const auto texts = PrintedTexts(p);
        if (c.readable) {
            ASSERT_EQ(texts.size(), 1u) << prn::DescribePage(p);
            EXPECT_EQ(texts[0].text, "*A-1*");
            EXPECT_EQ(texts[0].x, c.x);
            // The text line starts 60 twips below the bars, which are 720 high: for the first case
            // 2190 + 720 + 60 = 2970.
            EXPECT_EQ(texts[0].y, c.y + 720 + 60);
        } else {
            EXPECT_TRUE(texts.empty()) << prn::DescribePage(p);
        }
        w->Unload();
    }
}

TEST_F(FullPageWindow, AnOffsetBeyondSixteenBitsFromTheSettingsFileIsRefusedAndTheCodesPlacedStay) {
    open();
    place("A1");
    // Written straight into the settings, past the box and bar; placing reads its distance from
    // there. The sum is 20160 + 13000 = 33160, too large for a 16-bit integer.
    st.LabelSettings.DistanceFromTop = 140;
    st.LabelSettings.VerticalOffset = 13000;  // a settings file's value: 140 x 144 + 13000 is past 32767
    // A prompt is scripted before the click that raises it, and verify() afterwards checks that it
    // really came.
    prompts.ExpectBox("Overflow").title("Print Error").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    place("B2");
    prompts.verify();
    EXPECT_EQ(text(w->Text1), "B2");  // the code stays for another try
    // The refusal comes before anything of B2 reaches the page, so the count stays at the one code
    // already placed.
    EXPECT_EQ(w->Page().PagePending(), 1);
    st.LabelSettings.VerticalOffset = 0;
    ui::Click(w->Command2);
    ASSERT_EQ(recording->jobs.size(), 1u);
    EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Ended);
    const auto bars = ItemsOfPage<prn::RecordedBarCode>(recording->jobs[0].pages.at(0));
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].data, "A1");
}

// A printer that fails while a code is placed aborts the page (never glued onto the next job).
TEST_F(FullPageWindow, APrinterFailingWhileACodeIsPlacedAbortsThePage) {
    open();
    place("A1");
    // Armed after A1 is on the page, so the failure strikes while B2 is being placed and there is
    // a page to lose.
    recording->FailAt(1);
    prompts.ExpectBox().title("Print Error").icon(ui::Icon::Exclamation);
    place("B2");
    prompts.verify();
    // Unlike the overflow above, which keeps the page, a printer failure drops the codes placed so
    // far, A1 included.
    EXPECT_EQ(w->Page().PagePending(), 0);
    ASSERT_EQ(recording->jobs.size(), 1u);
    EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Aborted);
    w->Unload();
    // With nothing pending any more, unloading must not start or deliver another document.
    EXPECT_EQ(recording->jobs.size(), 1u);
}

// Leaving a box bounds its number to 0 to 14 inches, rounds it to tenths and sets the bar. A bar
// that moves rewrites the box from its own value; a bar already at that value signals nothing, so
// the box keeps what it held. That is why the same typed text is tried from different starting
// positions.
TEST_F(FullPageWindow, TheDistanceBoxesFollowTheirScrollBarsAndAreBoundedWhenLeft) {
    struct Case {
        // The bar's value before typing, which decides whether it will move and so which form the
        // box ends with.
        int barBefore;
        const char* typed;
        const char* box;  // after leaving it
        int bar;
    };
    const Case cases[] = {
        {0, "20", "14", 140},     // the bar moves to 140 and shows its own form
        {140, "20", "14.0", 140}, // the bar stood there already: the box keeps the bound
        {0, "-3", "0.0", 0},
        {50, "-3", "0.0", 0},
        {0, "abc", "0.0", 0},
        {0, "1.5", "1.5", 15},
        {0, "2.25", "2.2", 22},   // 22.5 tenths, a half to the even one
        {0, "2.35", "2.4", 24},
        {24, "2.35", "2.35", 24}, // the bar does not move: the box is not rewritten
        {0, "3", "3", 30},
    };
    open();
    for (QLineEdit* box : {w->Text2, w->Text3}) {
        QScrollBar* bar = box == w->Text2 ? w->VScroll1 : w->HScroll1;
        // A reference, not a copy: it is bound once per box and must show the setting as it stands
        // after each case.
        const int16_t& setting = box == w->Text2 ? st.LabelSettings.DistanceFromTop : st.LabelSettings.DistanceFromLeft;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(box == w->Text2 ? "from the top: " : "from the left: ") + c.typed);
            // Moving the bar also rewrites the box, so this has to come before the typing.
            bar->setValue(c.barBefore);
            distance(box, c.typed);
            EXPECT_EQ(text(box), c.box);
            EXPECT_EQ(bar->value(), c.bar);
            EXPECT_EQ(setting, c.bar);
        }
    }
    // The bar's own changes: its value in tenths as the shortest decimal, "0.0" for 0.
    for (auto [value, shown] : std::vector<std::pair<int, const char*>>{{15, "1.5"}, {10, "1"}, {0, "0.0"}, {137, "13.7"}}) {
        w->VScroll1->setValue(value);
        EXPECT_EQ(text(w->Text2), shown);
        EXPECT_EQ(st.LabelSettings.DistanceFromTop, value);
    }
}

TEST_F(FullPageWindow, TheWindowOpensWithTheStoredDistancesAndDirectionAndBoundsWhatTheFileHeldBeyondThem) {
    st.LabelSettings.DistanceFromTop = 25;
    st.LabelSettings.DistanceFromLeft = 900;  // beyond the bar: pulled in
    st.LabelSettings.BarCodeDirection = 3;
    open();
    EXPECT_EQ(text(w->Text2), "2.5");
    EXPECT_EQ(w->VScroll1->value(), 25);
    EXPECT_EQ(text(w->Text3), "14");
    // The setting itself is corrected, not just the display, so 900 tenths cannot be used when a
    // code is placed.
    EXPECT_EQ(st.LabelSettings.DistanceFromLeft, 140);
    EXPECT_TRUE(w->Option3D[3]->isChecked());
    EXPECT_EQ(st.PrintMedia, 3);
    EXPECT_EQ(w->Label7->text().toStdString(), "Code 3 of 9");
    // With no code typed there is nothing to preview, so the bar code control starts hidden.
    EXPECT_FALSE(w->Barcode2->Control.Visible);
    EXPECT_EQ(w->Panel3D3->panelText(1), "Code Name: Vixel Bar Code Printing");
    ASSERT_EQ(w->Panel3D2->count(), 6);
    for (auto [key, shown] : std::vector<std::pair<const char*, const char*>>{
             {"Print", " Print page."}, {"Clear", " Clear current bar code."}, {"Help", " Help"}}) {
        // Hovering over a button puts its hint in the panel that showed the title. The hints start
        // with a blank, which is part of the expected text.
        w->Panel3D2->button(key)->hover();
        EXPECT_EQ(w->Panel3D3->panelText(1), shown);
    }
}

TEST_F(FullPageWindow, TypedLettersBecomeCapitalsInTheBoxAndThePreviewAndBlanksOnlyPlaceNothing) {
    open();
    // Typed without placing: the box, the preview, the text line under it and the page's print
    // control all have to follow the keys.
    data("abc");
    EXPECT_EQ(text(w->Text1), "ABC");
    EXPECT_EQ(w->Barcode2->Control.Caption, "ABC");
    EXPECT_TRUE(w->Barcode2->Control.Visible);
    EXPECT_EQ(w->Label1->text().toStdString(), "*ABC*");
    EXPECT_EQ(w->Page().PrintControl().Caption, "ABC");

    place("   ");
    EXPECT_EQ(text(w->Text1), "");
    EXPECT_FALSE(w->Barcode2->Control.Visible);
    // A code of blanks empties the box but counts as nothing placed, so no document is opened for
    // it.
    EXPECT_EQ(w->Page().PagePending(), 0);
    EXPECT_TRUE(recording->jobs.empty());

    // Clear empties the box; placed codes stay on the page.
    place("P1");
    data("X2");
    ui::Click(w->Command1);
    EXPECT_EQ(text(w->Text1), "");
    EXPECT_EQ(w->Page().PagePending(), 1);
    ASSERT_EQ(recording->jobs.size(), 1u);
    // The page is still open here; P1 is already recorded on it, and clearing X2 from the box
    // takes nothing away.
    EXPECT_EQ(ItemsOfPage<prn::RecordedBarCode>(recording->jobs[0].pages[0]).size(), 1u);
}

TEST_F(FullPageWindow, TwoPlacementsThenPrintPageGiveOneDocumentHoldingBoth) {
    open();
    place("A1");
    // Changed in the settings directly, without the box. With no offset set, 50 tenths x 144 =
    // 7200 twips, the y expected of B2.
    st.LabelSettings.DistanceFromTop = 50;
    direction(2);
    place("B2");
    // The toolbar button must end the page just as Command2 does in the other tests.
    w->Panel3D2->button("Print")->trigger();
    EXPECT_EQ(w->Page().PagePending(), 0);
    ASSERT_EQ(recording->jobs.size(), 1u);
    EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Ended);
    ASSERT_EQ(recording->jobs[0].pages.size(), 1u);
    const auto bars = ItemsOfPage<prn::RecordedBarCode>(recording->jobs[0].pages[0]);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].data, "A1");
    EXPECT_EQ(bars[1].data, "B2");
    EXPECT_EQ(bars[1].y, 7200);
}

TEST_F(FullPageWindow, PrintPageWithNothingPlacedAsksFirst) {
    open();
    // Both answers are tried on the same window: after either one the focus must be back in the
    // data box, ready for a code.
    for (int answer : {ui::vbCancel, ui::vbOK}) {
        prompts.ExpectBox("There are no Bar Codes Placed on Page!\rPress OK to Print anyway. ")
            .buttons(ui::vbOKCancel)
            .icon(ui::Icon::Exclamation)
            .title("Print")
            .answer(answer);
        ui::Click(w->Command2);
        prompts.verify();
        EXPECT_EQ(QApplication::focusWidget(), w->Text1);
    }
    EXPECT_TRUE(recording->jobs.empty());  // OK ended an empty document: nothing was printed
}

// The page with placed codes goes as a document of its own, and the next label sheet prints alone.
TEST_F(FullPageWindow, ExitPrintMediaAndTheCloseBoxDeliverAPlacedPageByItselfAndTheNextSheetPrintsAlone) {
    struct Case {
        const char* name;
        std::function<void(Form11&)> leave;
        // True where leaving ends the program, which also writes kdata.tvy; Print Media goes back
        // to the choice of media and writes nothing.
        bool ends;
    };
    const Case cases[] = {
        {"Exit", [](Form11& f) { ui::Click(f.Command5); }, true},
        {"the close box", [](Form11& f) { f.close(); }, true},
        {"Print Media", [](Form11& f) { f.Page().mnumedia_Click(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording->jobs.clear();
        // A fresh screen and no kdata.tvy, so the flags and the file checked below can come only
        // from this case's way of leaving.
        screen = labeltest::FakeLabelScreen{};
        std::filesystem::remove(kdata);
        open();
        place("P1");
        c.leave(*w);
        EXPECT_EQ(screen.ended, c.ends);
        EXPECT_EQ(screen.printMedia, c.ends ? 0 : 1);
        EXPECT_EQ(kdataBytes() != "<none>", c.ends);
        ASSERT_EQ(recording->jobs.size(), 1u);
        EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Ended);
        EXPECT_EQ(ItemsOfPage<prn::RecordedBarCode>(recording->jobs[0].pages[0]).size(), 1u);
        // The full-page window is destroyed before the editor opens; its page must already have
        // been delivered by then, as checked just above.
        w.reset();

        // The 80-up editor prints a sheet on the same printer.
        Form80 editor(st, screen, printer);
        editor.Form_Load();
        ASSERT_TRUE(ui::ShowActive(editor));
        editor.Text1->setText("S1");
        ui::Click(editor.Command2);
        prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbNo);
        ui::Click(editor.Command3);
        prompts.verify();
        // Exactly two documents, the second holding S1 alone: had P1's page stayed pending, it
        // would show up in the sheet's document.
        ASSERT_EQ(recording->jobs.size(), 2u);
        const auto sheetBars = ItemsOfPage<prn::RecordedBarCode>(recording->jobs[1].pages.at(0));
        ASSERT_EQ(sheetBars.size(), 1u);
        EXPECT_EQ(sheetBars[0].data, "S1");
        editor.Unload();
    }
}

// The first answer sets 30, and the refused ones after it must still show 30. Fractions round half
// to even, so 1.5 and 2.5 both give 2.
TEST_F(FullPageWindow, TheDefaultQuantityTakesOneTo30Only) {
    open();
    for (auto [answer, result] : std::vector<std::pair<const char*, int>>{
             {"30", 30}, {"31", 30}, {"0", 30}, {"abc", 30}, {"", 30}, {"1.5", 2}, {"2.5", 2}}) {
        SCOPED_TRACE(answer);
        prompts.ExpectInput("Enter Default Label Quantity (30 or Less):").title("Default Quantity").answer(answer);
        w->Page().Qty_Click();
        prompts.verify();
        EXPECT_EQ(st.LabelSettings.DefaultQuantity, result);
    }
}

// ---- Form2, the printer offsets

class PrinterOffsets : public labeltest::Editor {
protected:
    // The returned window is usable until OK, Cancel or its close box; after that Offsets() is
    // null and a test must call this again. It is not modal, so the call returns while the window
    // stays open.
    Form2* openOffsets() {
        w->microadjust_Click();
        Form2* f = w->Offsets();
        EXPECT_NE(f, nullptr);
        EXPECT_FALSE(f->isModal());
        return f;
    }
    static std::string boxText(const QLineEdit* box) { return box->text().toStdString(); }
};

// The limits are -1440 and 2880 twips, an inch up or left and two inches down or right. Unlike the
// distance boxes, these are bounded while typing: 5000 turns into 2880 without the box being left.
TEST_F(PrinterOffsets, TypedValuesAreBoundAtOnceAndMoveTheScrollBars) {
    open(Sheet::Up80);
    Form2* f = openOffsets();
    EXPECT_EQ(f->windowTitle().toStdString(), "Printer Adjustments");
    EXPECT_EQ(f->Text3->toPlainText().toStdString(),
              "Differences in individual printers may cause small variations in printing locations.  You may adjust "
              "for those small variations by assigning a twip value to the vertical and/or horizonal printing "
              "locations.  There are 1440 twips to an inch.  Negitive twips move printing up and to the left, while "
              "positive twips move the printing down and to the right.");
    f->Text1->selectAll();
    ui::TypeText(f->Text1, "5000");
    EXPECT_EQ(boxText(f->Text1), "2880");
    EXPECT_EQ(f->HScroll1->value(), 2880);
    EXPECT_EQ(f->HScroll1->maximum(), 2880);
    f->Text2->selectAll();
    ui::TypeText(f->Text2, "-2000");
    EXPECT_EQ(boxText(f->Text2), "-1440");
    EXPECT_EQ(f->VScroll1->value(), -1440);
    EXPECT_EQ(f->VScroll1->minimum(), -1440);
}

TEST_F(PrinterOffsets, AStoredOffsetOpensInItsBoxAndTheScrollBarShowsItsValueWithoutABlank) {
    st.LabelSettings.HorizontalOffset = 120;
    st.LabelSettings.VerticalOffset = -45;
    open(Sheet::Up30);
    Form2* f = openOffsets();
    // Trimmed because a positive number may open with a leading blank; once the bar has moved, the
    // text is compared exactly.
    EXPECT_EQ(rt::Trim(boxText(f->Text1)), "120");
    EXPECT_EQ(f->HScroll1->value(), 120);
    EXPECT_EQ(boxText(f->Text2), "-45");
    EXPECT_EQ(f->VScroll1->value(), -45);
    f->offsets.horizontal.moveBar(150);
    EXPECT_EQ(boxText(f->Text1), "150");
    f->offsets.vertical.moveBar(0);
    EXPECT_EQ(boxText(f->Text2), "0");
}

TEST_F(PrinterOffsets, ZeroTwipsThenCancelOrTheCloseBoxLeaveBothOffsets) {
    st.LabelSettings.HorizontalOffset = 120;
    st.LabelSettings.VerticalOffset = -45;
    open(Sheet::Up80);
    for (bool viaCancel : {true, false}) {
        Form2* f = openOffsets();
        // Zero Twips changes the boxes alone. The settings take the values with OK, so leaving any
        // other way keeps 120 and -45, and the second pass starts from them again.
        ui::Click(f->Command3);
        EXPECT_EQ(boxText(f->Text1), "0");
        EXPECT_EQ(boxText(f->Text2), "0");
        if (viaCancel) {
            ui::Click(f->Command2);
        } else {
            f->close();
        }
        EXPECT_EQ(w->Offsets(), nullptr);
        EXPECT_EQ(st.LabelSettings.HorizontalOffset, 120);
        EXPECT_EQ(st.LabelSettings.VerticalOffset, -45);
    }
}

TEST_F(PrinterOffsets, OffsetsTakenWithOKMoveEveryCodeAndLineOfTheNextSheetAndReachKdataOnlyAtExit) {
    open(Sheet::Up80);
    store("A1", "TOP ONE", "1.00");
    store("B2", "TOP TWO", "2.00");
    // Answering No keeps the labels in the editor, so the second call prints the same sheet and
    // the two can be compared item by item.
    auto printSheet = [this] {
        prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbNo);
        ui::Click(w->Command3);
        prompts.verify();
    };
    // Printed before any offset is taken, as the baseline for the differences below.
    printSheet();
    Form2* f = openOffsets();
    f->Text1->selectAll();
    ui::TypeText(f->Text1, "1440");
    f->Text2->selectAll();
    ui::TypeText(f->Text2, "-30.5");  // rounds half to even: -30
    ui::Click(f->Command1);
    EXPECT_EQ(w->Offsets(), nullptr);
    EXPECT_EQ(st.LabelSettings.HorizontalOffset, 1440);
    EXPECT_EQ(st.LabelSettings.VerticalOffset, -30);
    // OK changes the settings in memory; the file appears when the editor is left through
    // Command5.
    EXPECT_EQ(kdataBytes(), "<none>");
    printSheet();
    ASSERT_EQ(recording->jobs.size(), 2u);
    const prn::RecordedPage& before = recording->jobs[0].pages.at(0);
    const prn::RecordedPage& after = recording->jobs[1].pages.at(0);
    const auto bars0 = ItemsOfPage<prn::RecordedBarCode>(before);
    const auto bars1 = ItemsOfPage<prn::RecordedBarCode>(after);
    ASSERT_EQ(bars0.size(), 2u);
    ASSERT_EQ(bars1.size(), 2u);
    for (size_t i = 0; i < bars0.size(); ++i) {
        EXPECT_EQ(bars1[i].x - bars0[i].x, 1440);
        EXPECT_EQ(bars1[i].y - bars0[i].y, -30);
    }
    const auto texts0 = PrintedTexts(before);
    const auto texts1 = PrintedTexts(after);
    ASSERT_EQ(texts0.size(), texts1.size());
    // Two labels give six printed texts. The count guards the loop below, which would pass on two
    // empty lists.
    ASSERT_EQ(texts0.size(), 6u) << prn::DescribePage(before);
    for (size_t i = 0; i < texts0.size(); ++i) {
        EXPECT_EQ(texts1[i].text, texts0[i].text);
        EXPECT_EQ(texts1[i].x - texts0[i].x, 1440) << texts0[i].text;
        EXPECT_EQ(texts1[i].y - texts0[i].y, -30) << texts0[i].text;
    }
    ui::Click(w->Command5);
    // The fourth and fifth fields are the horizontal and vertical offsets just taken, 1440 and
    // -30.
    EXPECT_EQ(kdataBytes(), "1,0,3,1440,-30,0,0,0,16711680,65535,0,0,0,0\r\n");
}

// ---- On paper: PDFs read back by a scanner

// Where the PDFs of these tests are kept for a person to look at (POS_KEEP_PDF names a folder), else nowhere.
void KeepPdf(const std::string& pdf) {
    if (const char* keep = std::getenv("POS_KEEP_PDF"))
        std::filesystem::copy_file(pdf, std::filesystem::path(keep) / std::filesystem::path(pdf).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(FullPageWindow, TwoBarCodesPlacedInTwoDirectionsScanOnThePrintedPage) {
    const std::string pdf = (tmp.path() / "fullpage.pdf").string();
    prn::Printer paper(prn::QtBackend::ForPdf(pdf));
    // Built by hand instead of with open(), because this window must draw on the PDF printer
    // rather than the recording one.
    w = std::make_unique<Form11>(st, screen, paper);
    w->Form_Load();
    ASSERT_TRUE(ui::ShowActive(*w));
    distance(w->Text2, "1");
    distance(w->Text3, "1");
    direction(0);
    place("FULL-1");
    distance(w->Text2, "3");
    distance(w->Text3, "5.5");
    direction(2);
    place("FULL-2");
    ui::Click(w->Command2);
    KeepPdf(pdf);
    // Scan takes left, top, width and height in twips: 1 inch is 10 x 144 = 1440 both ways for the
    // first code. The second lies at 55 x 144 = 7920 from the left and 30 x 144 = 4320 from the
    // top, with its sides swapped because it runs downwards.
    EXPECT_EQ(labeltest::Scan(pdf, 1440, 1440, 4320, 720, (tmp.path() / "h").string()), "FULL-1");
    EXPECT_EQ(labeltest::Scan(pdf, 7920, 4320, 720, 4320, (tmp.path() / "v").string()), "FULL-2");
}

// A PDF file has no unprintable margin: a bar code placed 2.0 in. from the top and 1.0 in. from the left
// of the page is there on the paper.
TEST_F(FullPageWindow, APlacedBarCodeLandsOnAPdfPageWhereItsDistancesSay) {
    const std::string pdf = (tmp.path() / "placed.pdf").string();
    prn::Printer paper(prn::QtBackend::ForPdf(pdf));
    w = std::make_unique<Form11>(st, screen, paper);
    w->Form_Load();
    ASSERT_TRUE(ui::ShowActive(*w));
    distance(w->Text2, "2");
    distance(w->Text3, "1");
    direction(0);
    place("EDGE-1");
    ui::Click(w->Command2);
    KeepPdf(pdf);
    // The ink is measured at 100 dots per inch, so 1.0 inch is 100 and 2.0 inches 200; the
    // tolerance of 1 is a hundredth of an inch.
    const testsupport::InkBox ink = testsupport::PdfInk(pdf, (tmp.path() / "placed").string(), 100);
    EXPECT_NEAR(ink.left, 100, 1) << "1.0 in. from the paper's left edge";
    EXPECT_NEAR(ink.top, 200, 1) << "2.0 in. from the paper's top edge";
}

TEST_F(PrinterOffsets, APageSavedAndOpenedAgainPrintsAnInchToTheRightWithAnOffsetOf1440) {
    const std::string pdf = (tmp.path() / "offset80.pdf").string();
    prn::Printer paper(prn::QtBackend::ForPdf(pdf));
    const std::string file = app + "/shelf.v80";  // no barcode folder: the dialogs start in the program folder
    {
        Form80 first(st, screen, paper);
        first.Form_Load();
        ASSERT_TRUE(ui::ShowActive(first));
        first.mfileoption_click(1);
        first.Text1->setText("SHELF-1");
        first.Text3->setText("TOP SHELF");
        first.Text4->setText("3.25");
        ui::Click(first.Command2);
        prompts.ExpectSave().answer(file);
        first.mfileoption_click(3);
        prompts.verify();
        first.Unload();
    }
    Form80 again(st, screen, paper);
    again.Form_Load();
    ASSERT_TRUE(ui::ShowActive(again));
    prompts.ExpectOpen().answer(file);
    again.mfileoption_click(2);
    prompts.verify();
    // Stops here if the file did not bring the label back, since the scans below would then say
    // nothing about the offset.
    ASSERT_EQ(again.Editor().Page().Labels[0].Code, "SHELF-1");
    again.microadjust_Click();
    Form2* f = again.Offsets();
    ASSERT_NE(f, nullptr);
    f->Text1->selectAll();
    ui::TypeText(f->Text1, "1440");
    ui::Click(f->Command1);
    prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbNo);
    ui::Click(again.Command3);
    prompts.verify();
    KeepPdf(pdf);
    // Label 1 of the 80-up sheet: 400, 760, 2304 by 290 twips, an inch further right.
    EXPECT_EQ(labeltest::Scan(pdf, 400 + 1440, 760, 2304, 290, (tmp.path() / "l1").string()), "SHELF-1");
    // The old place must not read as SHELF-1. It spans 400 to 2704 twips across while the moved
    // code starts at 1840, so just a piece of the code lies in it and the scan comes back empty.
    EXPECT_EQ(labeltest::Scan(pdf, 400, 760, 2304, 290, (tmp.path() / "l0").string()), "");
    again.Unload();
}

}  // namespace
