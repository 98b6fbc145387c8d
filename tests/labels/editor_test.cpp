// The label page editors Form80 and Form1 driven as a person would: the boxes and their rules, Add with
// the end of the page, selecting a label, the look-up in the sample store's products, the quantity and
// default quantity, printing from the editor, the ways out, and the manual connection window.
#include "platform/ui/captions.h"
#include "tests/labels/editor_fixture.h"

namespace {

using labels::Sheet;
using labeltest::Editor;

// Each case runs in a window of its own with one question expected. Captions of labels before the
// last carry two spaces ("Label  78") while the last label's has one ("Label 80"), so the two are
// checked apart.
TEST_F(Editor, AddingPastTheLastLabelAsksOnceStoresTheLastAndDropsTheRest) {
    struct Case {
        Sheet sheet;
        int from;       // 0-based
        const char* q;  // the quantity typed
        std::vector<int> numbered;
        const char* lastCaption;
    };
    // The first case starts at index 77 with 5 copies, which would reach index 81. Indexes 77 and
    // 78 get numbered captions, 79 is the last label, and the remaining two copies are dropped. In
    // the last case the starting label is itself the last one, so the list of numbered labels is
    // empty.
    const Case cases[] = {
        {Sheet::Up80, 77, "5", {77, 78}, "Label 80"},
        {Sheet::Up80, 78, "2", {78}, "Label 80"},  // exactly up to the last label
        {Sheet::Up30, 27, "5", {27, 28}, "Label 30"},
        {Sheet::Up30, 29, "1", {}, "Label 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(labels::LayoutOf(c.sheet).windowName) + " from " + std::to_string(c.from + 1));
        open(c.sheet);
        // Selecting comes before typing, because a click on a label also puts that label's stored
        // text into the boxes.
        select(c.from);
        type(w->Text1, "A1");
        type(w->Text3, "TOP");
        quantity(c.q);
        const int last = labels::LayoutOf(c.sheet).labels - 1;
        // The answer has to be waiting before add(), since the question is raised while the click
        // on Add is still being handled.
        prompts
            .ExpectBox(c.sheet == Sheet::Up80 ? " You have reached the 80th label, do you want to Print?"
                                              : " You have reached the 30th label, do you want to Print?")
            .icon(ui::Icon::Question)
            .buttons(ui::vbYesNo)
            .title("Print Labels")
            .answer(ui::vbNo);
        add();
        prompts.verify();
        for (int i : c.numbered) {
            EXPECT_EQ(caption(i), "Label  " + std::to_string(i + 1));
            EXPECT_EQ(label(i).Code, "A1");
        }
        EXPECT_EQ(caption(last), c.lastCaption);
        EXPECT_EQ(label(last).Code, "A1");
        EXPECT_EQ(label(last).ReadableText, "*A1*");
        EXPECT_EQ(label(last).TopLine, "TOP");
        // The label before the starting one keeps its blank caption, so storing begins exactly at
        // the selected label.
        EXPECT_EQ(caption(c.from - 1), "Label");
        // Label9 counts from 1 and CurrentLabel from 0. After No both still stand at the starting
        // label, for example 78 and 77 in the first case.
        EXPECT_EQ(w->Label9->text().toStdString(), std::to_string(c.from + 1));
        EXPECT_EQ(page().CurrentLabel, c.from);
        EXPECT_TRUE(page().Changed);
        // The quantity falls back to 1 but the code stays in its box, unlike an ordinary Add,
        // which empties the code and top line.
        EXPECT_EQ(text(w->Text2), "1");
        EXPECT_EQ(text(w->Text1), "A1");
        EXPECT_TRUE(recording->jobs.empty());
        w->Unload();
    }
}

TEST_F(Editor, AddStoresTheBoxesNumbersTheCaptionsAndMovesOnMarkingTheNextRangeBold) {
    open(Sheet::Up80);
    // With the current label at index 0, a quantity of 3 marks indexes 0 to 2 bold, which shows
    // the range the next Add will fill.
    quantity("3");
    EXPECT_TRUE(w->Command1[2]->font().bold());
    EXPECT_FALSE(w->Command1[3]->font().bold());
    store("AB-1", "BLUE MUG", "8.99");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(caption(i), "Label  " + std::to_string(i + 1));
        EXPECT_EQ(label(i).Code, "AB-1");
        EXPECT_EQ(label(i).ReadableText, "*AB-1*");
        EXPECT_EQ(label(i).TopLine, "BLUE MUG");
        EXPECT_EQ(label(i).Price, "8.99");
    }
    // Three labels were stored from index 0, so the current label is now index 3, shown as 4.
    EXPECT_EQ(w->Label9->text().toStdString(), "4");
    EXPECT_EQ(text(w->Text1), "");
    EXPECT_EQ(text(w->Text3), "");
    EXPECT_EQ(text(w->Text4), "");
    EXPECT_EQ(text(w->Text2), "1");
    // The quantity is back at 1, so the bold range is index 3 alone, and the labels just filled
    // have lost their bold face.
    EXPECT_TRUE(w->Command1[3]->font().bold());
    EXPECT_FALSE(w->Command1[4]->font().bold());
    EXPECT_FALSE(w->Command1[0]->font().bold());
    EXPECT_EQ(QApplication::focusWidget(), w->Text1);
    EXPECT_TRUE(page().Changed);
}

// As the page fills, every label's button keeps its whole caption, bold or not.
TEST_F(Editor, TheLabelButtonsKeepTheirWholeCaptionsAsThePageFills) {
    open(Sheet::Up80);
    // Twelve copies bring in the two-digit captions from "Label  10" on, which take more room than
    // the first nine.
    quantity("12");
    store("AB-1", "BLUE MUG", "8.99");
    EXPECT_EQ(caption(9), "Label  10");
    EXPECT_TRUE(w->Command1[12]->font().bold());
    EXPECT_EQ(ui::CutCaptions(*w), std::vector<std::string>{});
}

TEST_F(Editor, ClickingALabelWithEmptyBoxesBlanksTheCurrentRangeAndAPriceAloneIsNotStored) {
    open(Sheet::Up80);
    quantity("3");
    store("A1", "TOP", "1.00");
    // The Add before left the current label at index 3 with empty boxes, so this click can blank
    // nothing that was stored. It then loads label 1 into the boxes.
    select(0);
    EXPECT_EQ(text(w->Text1), "A1");
    EXPECT_EQ(text(w->Text4), "1.00");
    EXPECT_EQ(w->Label9->text().toStdString(), "1");

    // Only the price changed: selecting another label leaves the stored price.
    type(w->Text4, "2.00");
    // The boxes show label 2 after this click. Its own stored price of 1.00 replaces the 2.00 that
    // was typed while label 1 was current.
    select(1);
    EXPECT_EQ(label(0).Price, "1.00");
    EXPECT_EQ(text(w->Text4), "1.00");

    // Both boxes emptied: the current label and the next ones up to the quantity become blank.
    type(w->Text1, "");
    // clear() empties the box outright, whatever the typing before it left there. Code and top
    // line must both be empty for the click below to blank labels.
    w->Text1->clear();
    w->Text3->clear();
    // The current label is index 1 since the last click, so a quantity of 2 covers indexes 1 and
    // 2. Index 0 lies before the range and keeps its caption.
    quantity("2");
    select(5);
    EXPECT_EQ(label(1).Code, "");
    EXPECT_EQ(label(2).Code, "");
    EXPECT_EQ(caption(1), "Label");
    EXPECT_EQ(caption(2), "Label");
    EXPECT_EQ(caption(0), "Label  1");
    EXPECT_EQ(page().CurrentLabel, 5);
}

TEST_F(Editor, ClearAsksAndEmptiesEveryLabelWithItsPrice) {
    open(Sheet::Up80);
    store("A1", "TOP", "1.00");
    // Answered No first, to show that the stored label survives the question. The same click
    // answered Yes then empties the page.
    prompts.ExpectBox(" Do You Want To Clear All Labels?").title("Clear Label Page").icon(ui::Icon::Question).buttons(
        ui::vbYesNo).answer(ui::vbNo);
    ui::Click(w->Command4);
    EXPECT_EQ(label(0).Code, "A1");
    prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbYes);
    ui::Click(w->Command4);
    EXPECT_EQ(label(0).Code, "");
    EXPECT_EQ(caption(0), "Label");
    EXPECT_EQ(w->Label9->text().toStdString(), "1");
    // Selecting the label again reads its price back through the box. A price left behind by the
    // clearing would reappear here as 1.00.
    select(0);
    EXPECT_EQ(text(w->Text4), "");
    // An emptied page still counts as changed.
    EXPECT_TRUE(page().Changed);
}

TEST_F(Editor, AStoredLabelSelectedIntoAnEmptyCodeBoxIsNotLookedUpAgainButOneReplacingACodeIs) {
    connectProducts();
    open(Sheet::Up80);
    // Typed codes are looked up when the box is left.
    type(w->Text1, "1001");
    // Leaving the code box is what sets off the look-up. The product's own text is then typed
    // over, so a later look-up can be told from the stored text.
    leave(w->Text1);
    EXPECT_EQ(text(w->Text3), "Coffee Mug");
    EXPECT_EQ(text(w->Text4), "8.99");
    type(w->Text3, "MY MUG");
    add();
    type(w->Text1, "1002");
    leave(w->Text1);
    type(w->Text3, "MY NOTEBOOK");
    type(w->Text4, "1.00");
    add();
    // The next step depends on an empty code box, because what the box held before the selection
    // decides whether the code is looked up on leaving.
    ASSERT_EQ(text(w->Text1), "");

    // Label 2 puts code 1002 into the empty box. Leaving the box then keeps the stored "MY
    // NOTEBOOK" and 1.00 instead of fetching the product's text.
    select(1);
    leave(w->Text1);
    EXPECT_EQ(text(w->Text3), "MY NOTEBOOK");
    EXPECT_EQ(text(w->Text4), "1.00");

    // The box held a code: the new one is looked up and replaces the top line and price.
    select(0);
    // The click alone shows the stored text. The look-up waits until the code box is left, and the
    // top line changes only then. The price is 8.99 both ways, so it is the top line that proves
    // the look-up.
    EXPECT_EQ(text(w->Text3), "MY MUG");
    leave(w->Text1);
    EXPECT_EQ(text(w->Text3), "Coffee Mug");
    EXPECT_EQ(text(w->Text4), "8.99");
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Editor, ACodeNotInTheProductsIsSaidAndEmptiesTheBoxes) {
    connectProducts();
    open(Sheet::Up80);
    // The top line and price are filled first so that their emptying can be seen. The code comes
    // last, because leaving its box starts the look-up.
    type(w->Text3, "OLD TOP");
    type(w->Text4, "3.00");
    type(w->Text1, "ZZZ");
    prompts.ExpectBox("Product was not found in database.").icon(ui::Icon::Information).buttons(ui::vbOKOnly).title(
        "Code Name: Vixel");
    leave(w->Text1);
    prompts.verify();
    EXPECT_EQ(text(w->Text1), "");
    EXPECT_EQ(text(w->Text3), "");
    EXPECT_EQ(text(w->Text4), "");
    // leave() moved the focus to the top-line box, and the failed look-up brought it back to the
    // code box for another try.
    EXPECT_EQ(QApplication::focusWidget(), w->Text1);
}

TEST_F(Editor, AScannedCodeWithEnterIsAddedWithItsProductWhenAutoEnterIsOn) {
    connectProducts();
    for (int autoEnter : {1, 0}) {
        SCOPED_TRACE(autoEnter ? "auto enter on" : "auto enter off");
        st.LabelSettings.AutoEnter = static_cast<int16_t>(autoEnter);
        open(Sheet::Up80);
        focus(w->Text1);
        // The tilde stands for the Enter key in SendKeys. With auto enter on, that single key
        // looks the product up, stores the label and moves to the next one. With it off, the
        // product is looked up but the focus goes to the quantity box and nothing is stored.
        ui::SendKeys("1001~");
        if (autoEnter) {
            EXPECT_EQ(label(0).Code, "1001");
            EXPECT_EQ(label(0).TopLine, "Coffee Mug");
            EXPECT_EQ(label(0).Price, "8.99");
            EXPECT_EQ(caption(0), "Label  1");
            EXPECT_EQ(page().CurrentLabel, 1);
            EXPECT_EQ(QApplication::focusWidget(), w->Text1);
        } else {
            EXPECT_EQ(label(0).Code, "");
            EXPECT_EQ(text(w->Text3), "Coffee Mug");
            EXPECT_EQ(QApplication::focusWidget(), w->Text2);
        }
        w->Unload();
    }
    // Letters are typed as capitals.
    open(Sheet::Up30);
    // Typed as keys through type(), since text set directly on the box would not pass through the
    // key handling.
    type(w->Text1, "ab-1");
    EXPECT_EQ(text(w->Text1), "AB-1");
}

TEST_F(Editor, TheOnly30UpLookUpFillsTheOneLineTextOfPriceAndDescription) {
    connectProducts();
    open(Sheet::Up30);
    type(w->Text1, "1001");
    leave(w->Text1);
    // The one line holds the price, five spaces and the description. The price has no dollar sign
    // because connectProducts() sets a format without one.
    EXPECT_EQ(text(w->Text3), "8.99     Coffee Mug");
    EXPECT_EQ(w->Label7->text().toStdString(), "Code 3 of 9 (Code 39)");
}

TEST_F(Editor, TheQuantityBoxIsPulledIntoTheSheetAndRoundedHalvesToEven) {
    struct Case {
        Sheet sheet;
        const char* typed;
        const char* shown;
        int quantity;
    };
    // Numbers outside the sheet are replaced in the box itself: 0.4 and -3 become 1, and 200
    // becomes 80 or 30. A fraction within the range stays visible as typed and only the quantity
    // used is rounded, so 2.5 adds 2 labels and 3.5 adds 4.
    const Case cases[] = {
        {Sheet::Up80, "0.4", "1", 1},   {Sheet::Up80, "200", "80", 80}, {Sheet::Up30, "200", "30", 30},
        {Sheet::Up80, "2.5", "2.5", 2}, {Sheet::Up80, "3.5", "3.5", 4}, {Sheet::Up30, "-3", "1", 1},
        {Sheet::Up30, "abc", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on " + labels::LayoutOf(c.sheet).windowName);
        open(c.sheet);
        quantity(c.typed);
        EXPECT_EQ(text(w->Text2), c.shown);
        EXPECT_EQ(page().AddQuantity, c.quantity);
        // A quantity typed for one Add leaves the default for later ones alone.
        EXPECT_EQ(st.LabelSettings.DefaultQuantity, 1);
        w->Unload();
    }
}

TEST_F(Editor, TheDefaultQuantityTakesOnlyAWholeNumberOfTheSheet) {
    struct Case {
        Sheet sheet;
        const char* answer;
        int taken;  // 0: ignored
    };
    // Both limits are tried: 80 and 30 are taken on their own sheets, while 81, 31 and 0 are
    // ignored. An answer of 2.5 lies within the sheet and is taken as 2, the even neighbour.
    const Case cases[] = {
        {Sheet::Up80, "0", 0},  {Sheet::Up80, "81", 0}, {Sheet::Up30, "31", 0}, {Sheet::Up80, "many", 0},
        {Sheet::Up80, "", 0},   {Sheet::Up80, "80", 80}, {Sheet::Up30, "30", 30}, {Sheet::Up30, "2.5", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.answer + "\" on " + labels::LayoutOf(c.sheet).windowName);
        // The settings outlive each case's window. Without this reset, the 80 accepted in one case
        // would still be the default in the next, and an ignored answer could not be recognised by
        // the value 1.
        st.LabelSettings.DefaultQuantity = 1;
        st.SettingsChangedByUser = false;
        open(c.sheet);
        prompts
            .ExpectInput(c.sheet == Sheet::Up80 ? "Enter Default Label Quantity (80 or Less):"
                                                : "Enter Default Label Quantity (30 or Less):")
            .title("Default Quantity")
            .answer(c.answer);
        w->Editor().Qty_Click();
        const int expected = c.taken ? c.taken : 1;
        EXPECT_EQ(st.LabelSettings.DefaultQuantity, expected);
        EXPECT_EQ(page().AddQuantity, expected);
        EXPECT_EQ(text(w->Text2), std::to_string(expected));
        // An ignored answer must not mark the settings as changed by the user.
        EXPECT_EQ(st.SettingsChangedByUser, c.taken != 0);
        // The new default is what the next Add leaves in the box.
        if (c.taken) {
            // The bold range follows the new default at once. From index 0 a default of 80 reaches
            // index 79, so the last button of the range is checked.
            EXPECT_TRUE(w->Command1[static_cast<size_t>(c.taken - 1)]->font().bold());
        }
        w->Unload();
    }
}

TEST_F(Editor, TheTopLinePreviewShrinksWithItsLengthAndShowsAtMost48Characters) {
    struct Case {
        int length;
        double points;
        int shown;
    };
    // The lengths sit on the steps of the size: 22 characters still get 11 points and 23 drop to
    // 9.75, 27 keep 9.75 and 28 drop to 8. At 60 characters the size stays at 6 points and the
    // text is cut to 48.
    const Case cases[] = {{22, 11, 22}, {23, 9.75, 23}, {27, 9.75, 27}, {28, 8, 28}, {38, 6, 38}, {60, 6, 48}};
    open(Sheet::Up80);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string top;
        for (int i = 0; i < c.length; ++i) top += static_cast<char>('A' + i % 26);
        // The preview follows each change of the text, so the box need not be left before the
        // label is checked.
        w->Text3->setText(QString::fromStdString(top));
        EXPECT_EQ(w->Label5->font().pointSizeF(), c.points);
        EXPECT_EQ(w->Label5->text().toStdString(), top.substr(0, static_cast<size_t>(c.shown)));
    }
}

TEST_F(Editor, APriceThatIsNotANumberIsRefusedAndTheDollarSignEntryChangesThePriceLine) {
    open(Sheet::Up80);
    // The letter is let into the box while typing. The price is checked when the focus moves away,
    // so the message is expected just before that move.
    type(w->Text4, "12x");
    prompts.ExpectBox("A NonNumeric character is in the Price--Please Remove.")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbOKOnly)
        .title("Illegal Character in Price");
    focus(w->Text1);
    prompts.verify();
    EXPECT_EQ(text(w->Text4), "");
    // The refused price is emptied and the focus returns to its box, although the focus had been
    // sent to the code box.
    EXPECT_EQ(QApplication::focusWidget(), w->Text4);

    type(w->Text4, "12.5");
    // The price line is already formatted through the page's mask while the box still has the
    // focus and holds the plain 12.5.
    EXPECT_EQ(w->Label7->text().toStdString(), "$12.50");
    w->dollarsign->trigger();
    EXPECT_EQ(w->Label7->text().toStdString(), "12.50");
    EXPECT_EQ(page().PriceMask, "######0.00");
}

// The price a look-up puts in the box with the dollar sign, and a price typed in any form the program shows
// one, is kept when the box is left, and shown and printed through the page's mask; any other text is
// refused and emptied.
TEST_F(Editor, APriceIsKeptInEveryFormTheProgramShowsOne) {
    connectProducts();
    // Set after connectProducts(), which assigns a price format without the dollar sign and would
    // overwrite this one.
    st.PriceFormat = "$########0.00";
    open(Sheet::Up80);
    type(w->Text1, "1001");
    leave(w->Text1);
    ASSERT_EQ(text(w->Text4), "$8.99");
    // Entering the price box and leaving it again puts the looked-up "$8.99" through the same
    // check as a typed price.
    focus(w->Text4);
    leave(w->Text4);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(text(w->Text4), "$8.99");
    EXPECT_EQ(w->Label7->text().toStdString(), "$8.99");
    // This turns the dollar sign off in the page's mask for the rest of the test, which is why the
    // expected lines below have none even where one was typed.
    w->dollarsign->trigger();
    EXPECT_EQ(w->Label7->text().toStdString(), "8.99");
    add();
    // The label stores the text of the box as it stands, dollar sign included. The mask changes
    // how the price is shown, not what is stored.
    EXPECT_EQ(label(0).Price, "$8.99");
    // A comma is accepted where it groups three digits, as in "1,234.5", but "$1,23" is refused.
    // Spaces around the number pass, while one inside it does not.
    const struct {
        const char* typed;
        const char* line;  // nullptr: refused and emptied
    } cases[] = {{"$1,234.50", "1234.50"}, {"1,234.5", "1234.50"}, {" 2 ", "2.00"}, {"12%", nullptr},
                 {"12x", nullptr},         {"1 234", nullptr},      {"$1,23", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(w->Text4, c.typed);
        if (c.line) {
            EXPECT_EQ(w->Label7->text().toStdString(), c.line);
        } else {
            prompts.ExpectBox("A NonNumeric character is in the Price--Please Remove.").title("Illegal Character in Price");
        }
        focus(w->Text1);
        prompts.verify();
        // An accepted price stays in the box exactly as typed, spaces and commas included; just
        // the price line shows the formatted value.
        EXPECT_EQ(text(w->Text4), c.line ? c.typed : "");
    }
}

TEST_F(Editor, PrintingFromTheEditorPrintsThePageThenOffersToClearIt) {
    open(Sheet::Up80);
    // Top lines without codes: nothing to print.
    type(w->Text3, "TOP ONLY");
    // The top line alone is stored as a label, but a page without any code counts as blank when it
    // comes to printing.
    add();
    prompts.ExpectBox("There are no labels identified to print.").title("Blank Label Page").icon(ui::Icon::None);
    ui::Click(w->Command3);
    prompts.verify();
    EXPECT_TRUE(recording->jobs.empty());

    select(4);
    store("A1", "TOP", "2");
    // Printed twice with No to clearing each time. The two jobs must describe the same page, which
    // shows that printing leaves the stored labels as they were.
    for (int round = 0; round < 2; ++round) {
        prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbNo);
        ui::Click(w->Command3);
        prompts.verify();
    }
    ASSERT_EQ(recording->Delivered().size(), 2u);
    const std::string first = prn::DescribePage(recording->jobs[0].pages.at(0));
    EXPECT_EQ(first, prn::DescribePage(recording->jobs[1].pages.at(0)));
    EXPECT_NE(first.find("barcode 400,1480 2304x290"), std::string::npos) << first;
    EXPECT_NE(first.find("$2.00"), std::string::npos) << first;
    EXPECT_EQ(label(4).Code, "A1");

    // A printer that fails: the job aborted, the box, the page kept.
    recording->FailAt(2);
    // The message numbers the failing operation from the start of the recording, not from the
    // start of this job. The number is therefore worked out before the click: the count so far
    // plus the two operations until the failure.
    const std::string failure =
        "Printer error (operation " + std::to_string(recording->operations() + 2) + ") in Print80labels. (ERROR:  482)";
    prompts.ExpectBox(failure).title("Print Error").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    ui::Click(w->Command3);
    prompts.verify();
    EXPECT_EQ(recording->jobs.back().state, prn::RecordedJob::State::Aborted);
    EXPECT_EQ(label(4).Code, "A1");
    EXPECT_EQ(QApplication::focusWidget(), w->Text1);

    // Yes at the end of the page prints, and Yes to the question clears.
    select(79);
    type(w->Text1, "LAST");
    // One click on Add raises both questions in this order: Yes to the first prints the page, and
    // the printing then asks whether to clear it.
    prompts.ExpectBox(" You have reached the 80th label, do you want to Print?").answer(ui::vbYes);
    prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbYes);
    add();
    prompts.verify();
    // Two rounds and this last page make three delivered jobs. The aborted job stays in the list
    // of jobs but is not among the delivered ones.
    ASSERT_EQ(recording->Delivered().size(), 3u);
    EXPECT_NE(prn::DescribePage(recording->Delivered()[2]->pages.at(0)).find("barcode 9310,14440"), std::string::npos);
    EXPECT_EQ(label(79).Code, "");
    EXPECT_EQ(caption(79), "Label");
}

TEST_F(Editor, AHandedOverPartialSheetRefillsThePageOnceAndAnIdleEditorRefillsNothing) {
    open(Sheet::Up80);
    select(6);
    store("KEEP", "KEPT");
    w->Unload();

    // One handed-over label (LastIndex 0) is placed; labels after it keep what the page held.
    st.PreparedLabels.Slots[0] = {"P0", "*P0*", "FIRST", "1.50"};
    // Slot 1 is filled although LastIndex stops at 0, so a refill that ran past the last index
    // would show up in label 2.
    st.PreparedLabels.Slots[1] = {"P1", "*P1*", "NOT HANDED OVER", "2"};
    st.PreparedLabels.LastIndex = 0;
    st.PreparedLabels.HandedOver = true;
    open(Sheet::Up80);
    EXPECT_EQ(label(0).Code, "P0");
    EXPECT_EQ(label(1).Code, "");
    EXPECT_EQ(caption(0), "Label  1");
    EXPECT_EQ(caption(1), "Label");
    EXPECT_EQ(text(w->Text1), "P0");
    EXPECT_EQ(text(w->Text3), "FIRST");
    EXPECT_EQ(text(w->Text4), "1.50");
    EXPECT_EQ(w->Label1->text().toStdString(), "P0");
    // Taking the labels lowers the flag, and that keeps a later activation of the same editor from
    // refilling the page again.
    EXPECT_FALSE(st.PreparedLabels.HandedOver);

    // Back from a modal window (the About window): the refill was taken, the user's edits stay.
    select(0);
    store("MINE", "MY TOP");
    select(5);
    store("X5", "FIFTH");
    modals.Expect("About", [](QDialog& d) { d.accept(); });
    // Closing the About window makes the editor active once more, the moment at which a second
    // refill would overwrite the labels stored above.
    w->mhelp_Click(4);
    EXPECT_EQ(page().CurrentLabel, 6);  // after the last Add, not label 1
    EXPECT_EQ(w->Label9->text().toStdString(), "7");
    EXPECT_EQ(label(0).Code, "MINE");
    EXPECT_EQ(label(0).TopLine, "MY TOP");
    EXPECT_EQ(label(5).Code, "X5");
    EXPECT_EQ(caption(5), "Label  6");
    w->Unload();

    // No hand-over: nothing is refilled.
    st.PreparedLabels.LastIndex = 0;
    open(Sheet::Up80);
    // A LastIndex of 0 also means one prepared label, so it cannot tell an idle editor from a
    // waiting sheet. The HandedOver flag decides, and it is down here.
    EXPECT_EQ(label(0).Code, "");
    EXPECT_EQ(caption(0), "Label");
}

TEST_F(Editor, PrintSetupMakesTheChosenPrinterTheOneTheSheetsGoTo) {
    auto other = std::make_shared<prn::Recording>();
    prn::Printer printers(
        [&](const prn::PrinterInfo& info) -> std::unique_ptr<prn::Backend> {
            // Each device gets its own recording, so the place where a job turns up tells which
            // printer it was sent to.
            return std::make_unique<prn::RecordingBackend>(info.deviceName == "Labels" ? other : recording);
        },
        {prn::PrinterInfo{"Office", "", "", true}, prn::PrinterInfo{"Labels", "", "", false}});
    // open() would give the window the fixture's printer, so the steps are done by hand here,
    // including the media number that open() sets for the 80-up sheet.
    st.PrintMedia = 4;
    w = std::make_unique<Form80>(st, screen, printers);
    w->Form_Load();
    ASSERT_TRUE(ui::ShowActive(*w));
    store("A1", "TOP");
    prompts.ExpectPrinter().answer(ui::PrinterChoice{"Labels", 1, 1});
    w->printsetup_Click();
    prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbNo);
    ui::Click(w->Command3);
    EXPECT_TRUE(recording->jobs.empty());
    EXPECT_EQ(other->Delivered().size(), 1u);
    // Cancelled: nothing changes.
    prompts.ExpectPrinter();
    w->printsetup_Click();
    // The printer chosen earlier stays selected, rather than falling back to the default "Office".
    EXPECT_EQ(printers.DeviceName(), "Labels");
    // The window belongs to the fixture and would otherwise outlive the printers declared in this
    // test, so it is unloaded and destroyed before they go out of scope.
    w->Unload();
    w.reset();  // before the printer it was given
}

TEST_F(Editor, ExitWritesTheSettingsAndPrintMediaAsksFirst) {
    open(Sheet::Up30);
    // The question comes even though no label has been stored on this page. Cancel keeps the
    // editor on screen and asks nothing of the backdrop.
    prompts.ExpectBox("This will clear any unsaved labels.  To save labels, click Cancel, then File, Save.")
        .title("Exiting")
        .icon(ui::Icon::None)
        .buttons(ui::vbOKCancel)
        .answer(ui::vbCancel);
    w->Editor().mnumedia_Click();
    EXPECT_EQ(screen.printMedia, 0);
    EXPECT_TRUE(w->isVisible());
    prompts.ExpectBox("This will clear any unsaved labels.  To save labels, click Cancel, then File, Save.")
        .answer(ui::vbOK);
    w->Editor().mnumedia_Click();
    EXPECT_EQ(screen.printMedia, 1);
    EXPECT_FALSE(w->isVisible());
    // Going back to the print media window writes no settings; the record appears after Exit
    // below.
    EXPECT_EQ(kdataBytes(), "<none>");

    open(Sheet::Up30);
    store("A1", "TOP");
    ui::Click(w->Command5);  // no page file was begun: no question
    EXPECT_TRUE(screen.ended);
    EXPECT_FALSE(w->isVisible());
    // The ninth and tenth values are the entry box and bar code box colours that WorkWindowTest
    // puts into the settings.
    EXPECT_EQ(kdataBytes(), "1,0,3,0,0,0,0,0,16711680,65535,0,0,0,0\r\n");
}

TEST_F(Editor, TheManualConnectionConnectsOnEitherButtonAndOKTakesTheBoxes) {
    testsupport::CopyStore(testsupport::StoreKind::SampleData, app);
    st.LabelSettings.DollarSign = 0;
    st.LabelSettings.AutoEnter = 0;
    st.LabelSettings.ContentMode = 3;
    open(Sheet::Up30);
    w->selvodb_Click(1);
    // The connection window is not modal, so the click returns at once and the window is found
    // among the visible top-level widgets.
    selvodmp* m = manual();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle().toStdString(), "Selvo 2000\xc2\xae Database Connection");
    EXPECT_FALSE(m->isModal());
    EXPECT_TRUE(m->Option1[0]->value());  // content mode 3 has no option here
    EXPECT_FALSE(m->Check2->isEnabled());
    m->Check1->setValue(1);
    EXPECT_TRUE(m->Check2->isEnabled());
    m->Check4->setValue(1);
    // The option and auto enter are changed before Cancel so that the checks below can tell the
    // dropped choices from the connection, which is made anyway.
    m->Option1[1]->setValue(true);
    ui::Click(m->Command1[1]);  // Cancel: connected all the same, the rest as it was
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(st.LabelSettings.ProductDbConnected, 1);
    EXPECT_EQ(st.LabelSettings.AutoEnter, 0);
    EXPECT_EQ(st.LabelSettings.ContentMode, 3);
    EXPECT_EQ(st.PriceFormat, "########0.00");
    // Looked up now: content mode 3 leaves no text.
    ASSERT_TRUE(ui::ShowActive(*w));
    type(w->Text3, "MINE");
    type(w->Text1, "1001");
    leave(w->Text1);
    // The look-up replaced the typed "MINE" with nothing, which shows that the connection works
    // even though this content mode gives no text.
    EXPECT_EQ(text(w->Text3), "");

    // OK with the box unchecked: the connection goes off, the table stays open.
    w->selvodb_Click(1);
    m = manual();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Check1->value(), 1);
    m->Check1->setValue(0);
    EXPECT_FALSE(m->Check4->isEnabled());
    ui::Click(m->Command1[0]);
    EXPECT_EQ(st.LabelSettings.ProductDbConnected, 0);
    // The window had again shown its first option for content mode 3, and OK stores what the
    // window shows, so the mode becomes 0.
    EXPECT_EQ(st.LabelSettings.ContentMode, 0);
    // The look-up reports a missing product by changing the code passed to it, so a variable is
    // handed over and compared afterwards.
    std::string code = "1001";
    labels::GetLabelProduct(st, code);
    EXPECT_NE(code, labels::kNotFound);
}

TEST_F(Editor, TheManualConnectionOnAn80UpPageLeavesTheDollarSignToTheConfigureMenuAndStaysOpenWhenItCannotConnect) {
    // No store: the products cannot be opened.
    st.LabelSettings.DollarSign = 1;
    open(Sheet::Up80);
    w->selvodb_Click(1);
    selvodmp* m = manual();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Check2->text().toStdString(), "Set Dollar Sign on Configure Menu");
    m->Check1->setValue(1);
    // On a 30-up page the same check box becomes enabled at this point. Here it stays disabled and
    // its caption points to the Configure menu instead.
    EXPECT_FALSE(m->Check2->isEnabled());
    prompts.ExpectBox().title("Open Database Error");
    ui::Click(m->Command1[0]);
    prompts.verify();
    EXPECT_TRUE(m->isVisible());
    // The failed attempt unchecks the box, so the second click on the same button has nothing to
    // connect and closes the window.
    EXPECT_EQ(m->Check1->value(), 0);
    EXPECT_EQ(st.LabelSettings.ProductDbConnected, 0);
    ui::Click(m->Command1[0]);
    EXPECT_FALSE(m->isVisible());
    // The price format follows the dollar sign setting even though no connection was made.
    EXPECT_EQ(st.PriceFormat, "$########0.00");
}

TEST_F(Editor, AutomaticPrintingFromTheDatabaseMenuHandsThePartialSheetToTheEditorOnce) {
    copyStore();
    products({{"A1", "First", 0}, {"B2", "Second", 0}});
    // Order 77 asks for 30 + 1 = 31 labels, one more than a 30-up sheet. The five of order 78 must
    // stay out of the count.
    orders({{"77", "A1", 30}, {"77", "B2", 1}, {"78", "A1", 5}});
    st.LabelSettings.ContentMode = 1;
    open(Sheet::Up30);
    select(4);
    // A label at index 4 lies beyond the single label handed over later, so it shows that the
    // refill leaves the rest of the page alone.
    store("OLD", "EARLIER");
    // Connected beforehand, so that the setting found at 0 after the run is known to have been
    // switched off by it.
    st.LabelSettings.ProductDbConnected = 1;
    ASSERT_TRUE(labels::OpenProducts(st));

    w->selvodb->actions().at(0)->trigger();
    selvodata* a = automatic();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isModal());
    EXPECT_EQ(a->windowTitle().toStdString(), "Selvo 2000\xc2\xae Database Connection");
    EXPECT_EQ(a->Label2->text().toStdString(), "Database Connection");
    EXPECT_EQ(a->SSFrame1->title().toStdString(), "Bar Code Data Source:");
    EXPECT_EQ(a->SSOption1[1]->text().toStdString(),
              "Print Labels from a Purchase Order's \"Quantity &Ordered\" Field");
    EXPECT_EQ(a->SSOption1[3]->text().toStdString(),
              "Print Labels from Product1 Database's \"Bar Code Labels\" Field");
    EXPECT_EQ(a->Option1[3]->text().toStdString(), "P&lace neither description nor price on labels.");
    // The connect box unchecked: every option disabled until it is checked.
    EXPECT_EQ(a->Check1->value(), 0);
    for (QWidget* option : std::initializer_list<QWidget*>{a->Check2, a->Option1[0], a->Option1[3], a->SSFrame1,
                                                           a->SSOption1[1], a->SSOption1[3]})
        EXPECT_FALSE(option->isEnabled());
    EXPECT_TRUE(a->SSOption1[3]->value());
    EXPECT_TRUE(a->Option1[1]->value());
    a->Check1->setValue(1);
    EXPECT_TRUE(a->SSOption1[1]->isEnabled());
    ui::Click(a->SSOption1[1]);

    // An empty answer, and Cancel, leave the window open.
    const std::string prompt =
        "Select Purchase Order\n\nEnter the Purchase Order Number to Select.  Enter 'ALL' for all Purchase Orders.";
    prompts.ExpectInput(prompt).answer("  ");
    ui::Click(a->Command1);
    prompts.ExpectInput(prompt).cancel();
    ui::Click(a->Command1);
    EXPECT_TRUE(a->isVisible());
    // Neither the blank answer nor Cancel got as far as opening the printing window.
    EXPECT_TRUE(modals.history().empty());

    // 31 labels: one sheet printed, one label handed over; a second activation of prntform runs nothing.
    prompts.ExpectInput(prompt).answer(" 77 ");
    prompts.ExpectBox(
        "The last 1 labels were placed on the current label page.  They may be printed, additional labels may be "
        "added to complete the page, or they may be saved.")
        .title("Partial Label Page")
        .icon(ui::Icon::Information);
    // The printing window runs inside the click on Command1, so its script and the message about
    // the partial sheet must both be in place before that click.
    runPrintWindow([](prntform& p) {
        EXPECT_FALSE(p.isVisible());
        EXPECT_EQ(p.Label5->text().toStdString(), "PO -77- 'Quanity Ordered' field.");
        EXPECT_EQ(p.Label3->text().toStdString(), " 31");
        EXPECT_EQ(p.Label4->text().toStdString(), " 31");
    });
    ui::Click(a->Command1);
    modals.verify();
    prompts.verify();
    EXPECT_EQ(automatic(), nullptr);
    EXPECT_EQ(recording->Delivered().size(), 1u);
    // The script activates the window a second time. A single job in the whole list shows that
    // this started no further run.
    EXPECT_EQ(recording->jobs.size(), 1u);
    // The 30 labels of A1 filled the printed sheet, so the 31st, the one of B2, becomes label 1 of
    // the page.
    EXPECT_EQ(label(0).Code, "B2");
    EXPECT_EQ(label(0).TopLine, "Second");
    EXPECT_EQ(caption(0), "Label  1");
    EXPECT_EQ(caption(1), "Label");
    EXPECT_EQ(label(4).Code, "OLD");
    EXPECT_EQ(text(w->Text1), "B2");
    EXPECT_EQ(text(w->Text3), "Second");
    EXPECT_EQ(w->Label9->text().toStdString(), "1");
    EXPECT_FALSE(st.PreparedLabels.HandedOver);
    EXPECT_EQ(st.LabelSettings.ProductDbConnected, 0);

    // The user's later edits stay when the editor is activated again.
    select(0);
    store("MINE", "MY TOP");
    modals.Expect("About", [](QDialog& d) { d.accept(); });
    w->mhelp_Click(4);
    EXPECT_EQ(label(0).Code, "MINE");
    EXPECT_EQ(label(0).TopLine, "MY TOP");
    EXPECT_EQ(caption(0), "Label  1");

    // The look-up is off after the run, until "Selvo 2000 &Manual" connects again.
    type(w->Text3, "TYPED");
    type(w->Text1, "A1");
    leave(w->Text1);
    // With the connection off, leaving the code box keeps the typed top line, although A1 is a
    // product in the store.
    EXPECT_EQ(text(w->Text3), "TYPED");
    w->selvodb->actions().at(1)->trigger();
    selvodmp* m = manual();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Check1->value(), 0);
    m->Check1->setValue(1);
    ui::Click(m->Command1[0]);
    ASSERT_TRUE(ui::ShowActive(*w));
    type(w->Text1, "A1");
    leave(w->Text1);
    EXPECT_EQ(text(w->Text3), "First");
}

TEST_F(Editor, AutomaticPrintingWithTheOptionsLeftDisabledPrintsAsTheyShowAndAsksNoPurchaseOrder) {
    copyStore();
    // The "Bar Code Labels" counts give 1 + 0 + 2 = 3 labels: A1 at index 0 and C3 at indexes 1
    // and 2. B2 with its count of 0 gets none.
    products({{"A1", "First", 1}, {"B2", "Second", 0}, {"C3", "Third", 2}});
    st.LabelSettings.ContentMode = 2;
    st.LabelSettings.DollarSign = 1;
    open(Sheet::Up80);
    w->selvodb->actions().at(0)->trigger();
    selvodata* a = automatic();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->Option1[2]->isEnabled());
    EXPECT_TRUE(a->Option1[2]->value());
    EXPECT_EQ(a->Check2->value(), 1);
    // No purchase order number is scripted, because the source left selected takes its counts from
    // the products themselves.
    prompts.ExpectBox(
        "The last 3 labels were placed on the current label page.  They may be printed, additional labels may be "
        "added to complete the page, or they may be saved.");
    runPrintWindow([](prntform& p) {
        EXPECT_EQ(p.Label5->text().toStdString(), "Product1 database 'Bar Code Labels' field.");
    });
    ui::Click(a->Command1);
    modals.verify();
    prompts.verify();
    EXPECT_EQ(st.AutoPrintRequest.Source, 3);
    EXPECT_EQ(st.LabelSettings.ContentMode, 2);
    EXPECT_EQ(st.PriceFormat, "$########0.00");
    // Three labels do not fill a sheet of 80, so nothing goes to the printer and all of them are
    // handed to the editor.
    EXPECT_TRUE(recording->jobs.empty());
    EXPECT_EQ(label(0).Code, "A1");
    EXPECT_EQ(label(2).Code, "C3");
    // Content mode 2 puts the price on the label without the description. The store's price of 1
    // appears as $1.00 because the dollar sign setting is on.
    EXPECT_EQ(label(2).TopLine, "");
    EXPECT_EQ(label(2).Price, "$1.00");
    EXPECT_EQ(caption(2), "Label  3");
    EXPECT_EQ(text(w->Text4), "$1.00");

    // Cancel of the window: nothing runs, nothing is handed over.
    w->selvodb->actions().at(0)->trigger();
    a = automatic();
    ASSERT_NE(a, nullptr);
    ui::Click(a->Command2);
    EXPECT_EQ(automatic(), nullptr);
    EXPECT_EQ(st.PreparedLabels.LastIndex, 0);
    // The labels from the earlier run are still on the page after the cancelled window.
    EXPECT_EQ(label(0).Code, "A1");
}

}  // namespace
