// The product information window: its lines by rights and settings, notes saved to product2 (asked on
// every way out), alternates, the picture with its fall-back, and both modes, on the sample store.
#include "register/accounts/info.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fieldhelpers.h"
#include "platform/runtime/waits.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "tests/register/accounts/products_fixture.h"

// Run in a child process by NotesHeldByAnotherStationAreRetriedAndCancelKeepsTheWindowAndTheText,
// with the path of the products database as its only argument. It plays the other station: it adds
// a product2 record inside a transaction and leaves that open until the parent writes a line.
POS_TEST_CHILD(info_holding_station) {
    store::RegisterWithLayer();
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(args[0]);
    ws.BeginTrans();
    db::Recordset t = d.OpenRecordset("product2", db::dbOpenTable);
    t.AddNew();
    t.Fields("Product Code").setValue("HELD");
    t.Update();
    // Said only after Update, so a parent that has read "ok" knows the uncommitted record is
    // already in place.
    testsupport::ChildSay("ok");
    testsupport::ChildHear();
    // Undoes the added record, so HELD never stays in product2 and the parent's second save finds
    // the table free.
    ws.Rollback();
    return 0;
}

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid amount.
Money M(const char* text) { return *Money::parse(text); }

// True when some line begins with `start`: rfind from position 0 can match only at the very front.
// Text after the prefix is ignored, so a check that must cover the end of a line needs an exact
// comparison instead.
bool Has(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// Reads the rows the window really shows, in the same form InfoLines returns, so Has works on
// both.
std::vector<std::string> Lines(const info& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.List1->count(); ++i) out.push_back(w.List1->item(i)->text().toStdString());
    return out;
}

// Sets up the store with two extra products and drives the window through show(). ALT names 1001
// and NOP2 as its alternates, which lets one product cover both an alternate that can be opened
// and one that cannot.
class InfoStore : public ProductStore {
protected:
    void SetUp() override {
        open();
        st.Station.MessageTitle = "Selvo\u00ae Cash Register";
        // Products of their own: one with alternates, one without a product2 record.
        addProduct("ALT", {{"Description One", "Lantern"}, {"Type Code", int16_t{5}}},
                   {{"Alternate 1", " 1001 "}, {"Alternate 2", "NOP2"}, {"Notes", "Fragile"},
                    {"Product Image", "lantern.png"}});
        addProduct("NOP2", {{"Description One", "Rope"}, {"Date of Last Sale", rt::MakeDate(2026, 3, 7)}});
    }

    // Puts a small image into the program's images folder; the file type follows from the
    // extension in `name`. The ASSERT leaves only this helper, so a calling test runs on after a
    // failed save.
    void picture(const std::string& name) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        std::filesystem::create_directories(app + "/images");
        ASSERT_TRUE(image.save(QString::fromStdString(app + "/images/" + name)));
    }

    // Shows the window before entry of `code` (the entry box held `code` too) and runs `action` in it.
    int16_t show(const std::string& code, const std::function<void(info&)>& action, int16_t mode = 0) {
        // The mode goes in through DialogResult, so it must be set before ShowInfo: 0 is before
        // entry, -1 is the current sale line. The window's action is queued beforehand too, since
        // it has to run while ShowInfo is still showing the window.
        st.DialogExchange.DialogResult = mode;
        st.CurrentProduct.ProductCode = code;
        modals.Expect("info", [&](QDialog& d) { action(static_cast<info&>(d)); });
        return ShowInfo(st, code);
    }
};

TEST_F(InfoStore, LinesFollowTheRightsAndTheAverageCostSetting) {
    InfoProductValues v;
    v.TypeCode = 5;
    v.InventoryQty = M("12.5");
    v.CurrentCost = M("3.5");
    v.AverageCost = M("3.25");
    v.DateOfLastSale = rt::MakeDate(2026, 3, 7);
    // One stored field feeds two lines: a lower-case "c" gives KITTED: No and CARRY ALONG: Yes.
    v.KittedCarryAlong = "c";
    st.CurrentProduct.StandardPrice = M("8.99");
    struct Case {
        int level;
        int noAverageCost;
        bool inventory, cost, average;
    };
    // Level 9 meets the level of 5 set below for inventory and cost, level 1 does not. The second
    // case shows that NoAverageCost takes away the average line alone, even for a cashier with the
    // right.
    const Case cases[] = {
        {9, 0, true, true, true},
        {9, 1, true, true, false},
        {1, 0, false, false, false},
    };
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::ShowInventoryCost] = 5;
    for (const Case& c : cases) {
        // Labels a failure with level and setting in one number: 90, 91 and 10 for the three
        // cases.
        SCOPED_TRACE(c.level * 10 + c.noAverageCost);
        st.Cashier.Level = static_cast<int16_t>(c.level);
        st.Settings.Cells[SysDefCell::NoAverageCost] = static_cast<uint8_t>(c.noAverageCost);
        const std::vector<std::string> lines = InfoLines(st, v);
        EXPECT_EQ(Has(lines, "CURRENT INVENTORY:  12.5"), c.inventory);
        EXPECT_EQ(Has(lines, "CURRENT COST:  $3.50"), c.cost);
        EXPECT_EQ(Has(lines, "AVERAGE COST:  $3.25"), c.average);
        // Each bool adds 0 or 1 to the 46 lines that are always there, giving 49, 48 and 46. This
        // also catches a withheld line that is left behind as a blank one.
        EXPECT_EQ(lines.size(), 46u + c.inventory + c.cost + c.average);
        // No picture name was set in `v`, so the last line ends right after its two spaces.
        EXPECT_EQ(lines.back(), "IMAGE FILE NAME:  ");
    }
    // A missing right drops the lines silently; the cashier is not prompted for it.
    EXPECT_TRUE(prompts.shown().empty());
    // The loop's last case still holds here, so these lines are built for level 1: they must
    // appear without the cost right.
    const std::vector<std::string> lines = InfoLines(st, v);
    EXPECT_TRUE(Has(lines, "TYPE:  Product  (CODE:   5)"));
    EXPECT_TRUE(Has(lines, "STANDARD PRICE:  $8.99"));
    EXPECT_TRUE(Has(lines, "DATE OF LAST SALE:  7 Mar 2026"));
    EXPECT_TRUE(Has(lines, "KITTED:  No"));
    EXPECT_TRUE(Has(lines, "CARRY ALONG:  Yes"));
    // The code is right-aligned to a fixed width, so "-1" takes one of the blanks that stood
    // before "5". An unlisted negative code is still named Product.
    v.TypeCode = -1;
    EXPECT_TRUE(Has(InfoLines(st, v), "TYPE:  Product  (CODE:  -1)"));
}

TEST_F(InfoStore, TypeNamesAndPictureNames) {
    // Codes without a name of their own, here 5 and 9, fall back to Product.
    const std::pair<int16_t, const char*> types[] = {{0, "Product"}, {1, "Service"}, {2, "Rental"}, {3, "Payment"},
                                                     {4, "Gift Certificate"}, {5, "Product"}, {9, "Product"}};
    for (const auto& [code, name] : types) EXPECT_EQ(InfoTypeName(code), name) << code;
    EXPECT_EQ(InfoPicturePath(st, "  "), "");
    // Names are resolved from the images folder, with backslashes taken as separators. Two steps
    // up from there leave the program folder, so the result is empty.
    EXPECT_EQ(InfoPicturePath(st, "..\\..\\etc\\passwd"), "");
    EXPECT_EQ(InfoPicturePath(st, "pics/../../x.bmp"), app + "/x.bmp");  // still under the program folder
    // One step up cancels "pics", the second leaves images and the third leaves the program
    // folder; the case above stops one step earlier and is accepted.
    EXPECT_EQ(InfoPicturePath(st, "pics/../../../x.bmp"), "");
    EXPECT_EQ(InfoPicturePath(st, "\\\\server\\x.bmp"), "");
    EXPECT_EQ(InfoPicturePath(st, "c:\\x.bmp"), "");
    EXPECT_EQ(InfoPicturePath(st, "pics\\a.bmp"), app + "/images/pics/a.bmp");
}

TEST_F(InfoStore, AProductFoundByItsSkuIsShownSavedAndEnteredUnderItsCode) {
    // With this setting on, the entered number may be a product's SKU. The window then works under
    // the code of the product it found, 1002, and that code is also what ends up in
    // CurrentProduct.
    st.Settings.Cells[SysDefCell::TrySku] = 1;
    prompts.ExpectBox("Save changes to Product Notes?").buttons(ui::vbYesNoCancel).icon(ui::Icon::Question)
        .title("Selvo\u00ae Cash Register").answer(ui::vbYes);
    const int16_t r = show("012345678905", [](info& w) {
        EXPECT_EQ(w.Label2->text().toStdString(), "Product Code:  1002");
        EXPECT_TRUE(w.vaBtn1[0]->isVisible());
        EXPECT_EQ(w.List1->item(0)->text().toStdString(), "DESCRIPTION:  Notebook");
        w.Text1->setFocus();
        ui::TypeText(w.Text1, "Top shelf");
        // What Enter does depends on the focus, so the order of these keys matters: the first goes
        // into the notes, and only after Page Up has moved the focus does the second one enter the
        // product.
        ui::SendKey(nullptr, ui::vbKeyReturn);  // in the notes: a new line
        ui::TypeText(w.Text1, "Left");
        ui::SendKey(nullptr, ui::vbKeyPageUp);  // out of the notes
        ui::SendKey(nullptr, ui::vbKeyReturn);  // Enter Product
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(st.CurrentProduct.ProductCode, "1002");
    // The line break typed in the notes is stored as CR LF.
    EXPECT_EQ(product2("1002", "Notes").toText(), "Top shelf\r\nLeft");
}

TEST_F(InfoStore, OneTypedCharacterIsAskedForOnCloseAndCancelKeepsTheWindowAndTheText) {
    // The two answers are used in order: Cancel for the button click, which keeps the window open,
    // then No for Escape, which closes it without saving.
    prompts.ExpectBox("Save changes to Product Notes?").answer(ui::vbCancel);
    prompts.ExpectBox("Save changes to Product Notes?").answer(ui::vbNo);
    const int16_t r = show("1001", [](info& w) {
        EXPECT_EQ(w.Text1->toPlainText().toStdString(), "");
        w.Text1->setFocus();
        ui::TypeText(w.Text1, "x");
        ui::Click(w.vaBtn1[1]);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Text1->toPlainText().toStdString(), "x");
        ui::SendKey(nullptr, ui::vbKeyEscape);
    });
    EXPECT_EQ(r, -1);
    // NullToText lets a Null field and an empty one both count as no notes.
    EXPECT_EQ(suite::NullToText(product2("1001", "Notes")), "");
}

TEST_F(InfoStore, TheTitleBarCloseAsksTooAndKeepsTheResult) {
    prompts.ExpectBox("Save changes to Product Notes?").answer(ui::vbYes);
    const int16_t r = show("ALT", [](info& w) {
        EXPECT_EQ(w.Text1->toPlainText().toStdString(), "Fragile");
        w.Text1->setFocus();
        // Moves the cursor behind the loaded text, so the result is "Fragile!" and not "!Fragile".
        ui::SendKey(w.Text1, ui::vbKeyEnd);
        ui::TypeText(w.Text1, "!");
        w.close();
    });
    EXPECT_EQ(r, 0);  // before entry: the product goes in
    EXPECT_EQ(product2("ALT", "Notes").toText(), "Fragile!");
}

TEST_F(InfoStore, WithoutAProduct2RecordAlternatesAreOffAndSavingAddsTheRecord) {
    // The fall-back picture: NOP2 names none of its own, so the window shows this one.
    picture("nofile.bmp");
    prompts.ExpectBox("Save changes to Product Notes?").answer(ui::vbYes);
    show("NOP2", [this](info& w) {
        EXPECT_FALSE(w.vaBtn1[2]->isEnabled());
        EXPECT_FALSE(w.vaBtn1[3]->isEnabled());
        EXPECT_EQ(w.PictureFile, app + "/images/nofile.bmp");
        EXPECT_TRUE(Has(Lines(w), "DATE OF LAST SALE:  7 Mar 2026"));
        ui::SendKey(nullptr, ui::vbKeyF2);  // disabled: nothing
        EXPECT_EQ(w.Label2->text().toStdString(), "Product Code:  NOP2");
        // Page Down puts the focus into the notes; the typing after it names no widget and relies
        // on that.
        ui::SendKey(nullptr, ui::vbKeyPageDown);
        ui::TypeText(nullptr, "Coil");
        ui::SendKey(nullptr, ui::vbKeyEscape);
    });
    EXPECT_EQ(product2("NOP2", "Notes").toText(), "Coil");
    // The record made by saving holds the notes but leaves the other fields Null, not filled with
    // empty text.
    EXPECT_TRUE(product2("NOP2", "Alternate 1").IsNull());
    EXPECT_TRUE(product2("NOP2", "Product Image").IsNull());
}

// Another station's change to the product's second record while the window is open (between the read and
// Yes to saving): the notes are not written over it. Changed or added notes are told and shown as they
// stand, the window staying open for the cashier's changes again; a deleted record is told and the window
// goes, the record not made again.
TEST_F(InfoStore, NotesChangedAtAnotherStationAreNeverWrittenOver) {
    struct Case {
        const char* code;
        const char* other;  // the other station's statement, the code bound
        const char* box;
        bool staysOpen;
        const char* shown;  // the notes in the window after the box
        bool stored;        // whether the record is there after
        const char* notes;  // its notes then
    };
    const Case cases[] = {
        {"ALT", "UPDATE [product2] SET [Notes] = 'Cracked' WHERE [Product Code] = ?",
         "The notes of product ALT were changed at another station.  Your changes were not saved; the notes are "
         "shown as they stand now.",
         true, "Cracked", true, "Cracked"},
        {"NOP2", "INSERT INTO [product2] ([Product Code], [Notes]) VALUES (?, 'Coil')",
         "The notes of product NOP2 were changed at another station.  Your changes were not saved; the notes are "
         "shown as they stand now.",
         true, "Coil", true, "Coil"},
        {"LAMP", "DELETE FROM [product2] WHERE [Product Code] = ?",
         "The record of product LAMP was deleted at another station.  The notes were not saved.", false, "", false, ""},
    };
    // LAMP starts with a product2 record, so that there is one to delete while the window is open.
    addProduct("LAMP", {{"Description One", "Lamp"}}, {{"Notes", "Bright"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        prompts.ExpectBox("Save changes to Product Notes?").answer(ui::vbYes);
        prompts.ExpectBox(c.box).title("Selvo\u00ae Cash Register").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        show(c.code, [&](info& w) {
            w.Text1->setFocus();
            ui::TypeText(w.Text1, "Mine");
            // Runs inside the window's action, after the notes were read and before they are
            // saved, which is the moment the window must notice. The connection is closed again
            // before the click, so that the save meets a changed record and not a busy one.
            db::Database other =
                db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Products));
            other.Execute(c.other, {std::string(c.code)});
            other.Close();
            ui::Click(w.vaBtn1[1]);
            EXPECT_EQ(w.isVisible(), c.staysOpen);
            if (!c.staysOpen) return;
            EXPECT_EQ(w.Text1->toPlainText().toStdString(), c.shown);
            ui::SendKey(nullptr, ui::vbKeyEscape);  // nothing changed since: no question
        });
        // Checked per case, so a box that never came is reported under its own trace and cannot be
        // taken up by the next case.
        prompts.verify();
        const db::Variant notes = product2(c.code, "Notes");
        // The record's presence is judged by its notes not being Null, so a case that keeps its
        // record must also leave notes in it.
        EXPECT_EQ(!notes.IsNull(), c.stored);
        EXPECT_EQ(suite::NullToText(notes), c.notes);
        // A change made elsewhere does not count as a failed post, unlike the held table in the
        // test further down, which sets this to 1.
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    }
}

TEST_F(InfoStore, MovingToAnAlternateEntersTheAlternate) {
    picture("lantern.png");
    const int16_t r = show("ALT", [this](info& w) {
        EXPECT_EQ(w.PictureFile, app + "/images/lantern.png");
        EXPECT_TRUE(w.vaBtn1[2]->isEnabled());
        EXPECT_FALSE(w.vaBtn1[3]->isEnabled()) << "NOP2 has no product2 record";
        EXPECT_TRUE(Has(Lines(w), "TYPE:  Product  (CODE:   5)"));
        // The button for the second alternate is disabled, so its key must leave the window on
        // ALT.
        ui::SendKey(nullptr, ui::vbKeyF3);
        EXPECT_EQ(w.Label2->text().toStdString(), "Product Code:  ALT");
        // Alternate 1 is stored as " 1001 "; the blanks are trimmed before the product is looked
        // up.
        ui::SendKey(nullptr, ui::vbKeyF2);
        EXPECT_EQ(w.Label2->text().toStdString(), "Product Code:  1001");
        EXPECT_EQ(w.List1->item(0)->text().toStdString(), "DESCRIPTION:  Coffee Mug");
        EXPECT_EQ(w.Text1->toPlainText().toStdString(), "");
        EXPECT_EQ(w.PictureFile, app + "/images/lantern.png") << "no picture and no fall-back: it stays";
        ui::Click(w.vaBtn1[0]);
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(st.CurrentProduct.ProductCode, "1001");
}

TEST_F(InfoStore, ACodeNotFoundSaysSoAndNothingIsEntered) {
    prompts.ExpectBox("XYZ does not exist.").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    // The action presses nothing and only lets pending events run, so the message and the -1 come
    // from the window itself.
    const int16_t r = show("XYZ", [](info&) { ui::DoEvents(); });
    EXPECT_EQ(r, -1);
}

TEST_F(InfoStore, InCurrentLineModeEnterProductIsHiddenAndEnterDoesNothing) {
    st.TransHeader.LineCount = 2;
    st.TransHeader.CurrentLine = 2;
    // Two lines with different products, so that showing 1003 proves the window follows
    // CurrentLine and not the first line. The code handed to show is empty and plays no part in
    // this mode.
    st.SaleLine.ProductCode[1] = "1001";
    st.SaleLine.ProductCode[2] = "1003";
    const int16_t r = show("", [](info& w) {
        EXPECT_FALSE(w.vaBtn1[0]->isVisible());
        EXPECT_EQ(w.Label2->text().toStdString(), "Product Code:  1003");
        EXPECT_TRUE(Has(Lines(w), "QUANTITY A PRICE:  $4.49"));
        EXPECT_TRUE(Has(Lines(w), "ABOVE QUANTITY A:  5"));
        ui::SendKey(nullptr, ui::vbKeyReturn);
        EXPECT_TRUE(w.isVisible());
        ui::SendKey(nullptr, ui::vbKeyEscape);
    }, -1);
    EXPECT_EQ(r, -1);
}

TEST_F(InfoStore, NotesHeldByAnotherStationAreRetriedAndCancelKeepsTheWindowAndTheText) {
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t) { ++waits; });
    // Shortens the database layer's wait for a held table to 50 ms, so the refused save comes back
    // quickly.
    db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    testsupport::Child other("info_holding_station", {data + "/" + std::string(suite::fn::Products)});
    // The window may open only once the other station holds its record; otherwise the first save
    // could succeed.
    ASSERT_EQ(other.readLine(), "ok");
    prompts.ExpectBox("Save changes to Product Notes?").answer(ui::vbYes);
    // The refused save offers Retry or Cancel. Cancel returns to the window with the text intact,
    // so the next attempt to leave asks about the notes again.
    prompts.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
    prompts.ExpectBox("Save changes to Product Notes?").answer(ui::vbYes);
    const int16_t r = show("1001", [&](info& w) {
        w.Text1->setFocus();
        ui::TypeText(w.Text1, "Chipped");
        ui::Click(w.vaBtn1[1]);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Text1->toPlainText().toStdString(), "Chipped");
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        EXPECT_EQ(waits, 0);  // the layer waited its bound already: no quiet retries on top
        // The line ends the child's wait and lets it roll back. Waiting for the process to finish
        // makes sure the table is free before the second click saves.
        other.writeLine("go");
        other.wait();
        db::ResetWaitBounds();
        ui::Click(w.vaBtn1[1]);
    });
    // Repeated outside the action, so the short bounds do not reach later tests if the action
    // never got to its own reset.
    db::ResetWaitBounds();
    // Guards the index below: the refusal is the second box, after the question about saving.
    ASSERT_GE(prompts.shown().size(), 2u);
    const std::string& box = prompts.shown()[1].text;
    // The last 10 characters are the two blanks and the 8 of "(INFO-1)", so only the tag that ends
    // the message is compared.
    EXPECT_EQ(box.substr(box.size() - 10), "  (INFO-1)");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(product2("1001", "Notes").toText(), "Chipped");
}

TEST_F(InfoStore, AProductThatCannotBeReadIsReportedAndNothingIsEntered) {
    // Closing the shared product table before the window opens makes its first read fail.
    st.DbHandles.Product1.Close();
    prompts.ExpectBox().icon(ui::Icon::Information);
    EXPECT_EQ(show("1001", [](info&) { ui::DoEvents(); }), -1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    // Only the fixed part, naming the place of the failure, is compared; the error text that
    // follows it is left open.
    EXPECT_NE(prompts.shown()[0].text.find("\nIn Sub INFO, Form_Activate.  ERROR: "), std::string::npos);
}

}  // namespace
