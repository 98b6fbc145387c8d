/*
 * Lets the user edit the grid's query as text and run it. The constructor copies the grid's query
 * record to savedparts, then fills the boxes and lists according to the mode. Focus events keep
 * lastbox at the box last entered, and the lists insert there, since using a list takes the focus
 * away. OK strips the keywords and runs the statement, closing only when it ran; Cancel writes
 * savedparts back and runs the old query again. Clear changes the grid's record directly in select
 * mode, so Cancel depends on that copy.
 */
#include "office/dbwindow/sqlmaker.h"

#include <limits>

#include <QTimer>

#include "office/dbwindow/gridlogic.h"
#include "office/dbwindow/querybuilder.h"
#include "office/dbwindow/querybuttons.h"
#include "office/core/placement.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

void SQLmaker::refuseLongText() {
    // Said once the edit is over: the box is not asked from inside its own change.
    if (refusing_) return;
    // Keeps a single notice waiting however many edits are refused before the event loop runs. It
    // is cleared before the box opens, so a later refusal can be announced too.
    refusing_ = true;
    QTimer::singleShot(0, this, [this] {
        refusing_ = false;
        ui::MsgBox(office::BoxTooLongText(), ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
    });
}

SQLmaker::SQLmaker(OfficeState& st, office::QueryScreen& grid, QWidget* parent)
    : ui::Dialog(parent), st_(st), grid_(grid) {
    setObjectName("SQLmaker");
    setWindowTitle("Query Builder");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    KeyPreview = true;
    ui::Resize(*this, 9000, 5400);
    const char* heads[3] = {"SELECT:", "WHERE:", "ORDER BY:"};
    for (int i = 0; i < 3; ++i) {
        Label1[static_cast<size_t>(i)] = new QLabel(heads[i], this);
    }
    ui::Move(*Label1[0], 120, 120, 1200, 255);
    Text0 = new QPlainTextEdit(this);
    Text0->setObjectName("Text1_0");
    Text0->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::Move(*Text0, 120, 400, 5400, 1500);
    ui::Move(*Label1[1], 120, 2000, 1200, 255);
    Text1[1] = new QLineEdit(this);
    Text1[1]->setObjectName("Text1_1");
    ui::Move(*Text1[1], 120, 2280, 5400, 315);
    ui::Move(*Label1[2], 120, 2700, 1200, 255);
    Text1[2] = new QLineEdit(this);
    Text1[2]->setObjectName("Text1_2");
    ui::Move(*Text1[2], 120, 2980, 5400, 315);
    // A one-line box holds 32,767 characters unless told otherwise, and cuts pasted text there without a
    // word: a condition cut short is another condition. The SQL boxes hold any text whole up to what a
    // typed statement may be; a paste past it is refused whole, and said (a box holding megabytes would
    // take seconds to lay out at each repaint, outside Esc).
    for (int i = 1; i < 3; ++i) {
        QLineEdit* one = Text1[static_cast<size_t>(i)];
        // Must come before the boxes are filled below, because setText cuts at the maximum length
        // as well.
        one->setMaxLength(std::numeric_limits<int>::max());
        // textEdited does not fire for setText, so text the window loads itself is not measured
        // here. undo() comes back into this handler with the earlier text.
        connect(one, &QLineEdit::textEdited, this, [this, one] {
            if (one->text().size() <= office::MostBoxCharacters()) return;
            one->undo();
            refuseLongText();
        });
    }
    connect(Text0, &QPlainTextEdit::textChanged, this, [this] {
        // characterCount() includes the closing paragraph mark, so an empty document counts 1.
        // QPlainTextEdit has no signal for user edits alone, so settingText_ marks the window's
        // own changes.
        if (settingText_ || Text0->document()->characterCount() - 1 <= office::MostBoxCharacters()) return;
        Text0->undo();
        refuseLongText();
    });
    for (int i = 0; i < 3; ++i) ui::On(box(i)).GotFocus = [this, i] { Text1_GotFocus(i); };

    // A list under its heading panel, from `top` down.
    const auto headedList = [this](ui::Panel3D*& head, QListWidget*& list, const char* caption, const char* name,
                                   int top) {
        head = new ui::Panel3D(this);
        head->setCaption(caption);
        ui::Move(*head, 5700, top, 3100, 300);
        list = new QListWidget(this);
        list->setObjectName(name);
        ui::Move(*list, 5700, top + 300, 3100, 1900);
    };
    // Each list ends 2200 twips below its top: the first at 2320, just above the second heading,
    // and the second at 4620, clear of the buttons at 4800.
    headedList(Panel3D3, List1, "  Select Fields:", "List1", 120);
    headedList(Panel3D1, List2, "  Select Operators:", "List2", 2420);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] { List2_DblClick(); });
    ui::On(List1).KeyPress = [this](int& k) { List_KeyPress(List1, k); };
    ui::On(List2).KeyPress = [this](int& k) { List_KeyPress(List2, k); };

    // Enter in a one-line box presses Cancel, the default button.
    office::QueryButtons(*this, "Clea&r", 4800);
    // Command2 is null until QueryButtons has run; nothing else in the window sets it.
    Command2->setDefault(true);

    // Load.
    office::CenterFullScreen(*this, 0);
    const office::GridQueryRecord& q = grid_.Query();
    // A copy, not a reference: q is the grid's live record, which Clear may empty while the window
    // is open.
    savedparts = q;
    keyed = 0;
    mode = st_.FormArgs.ModeWord;
    if (mode == 1) {
        setWindowTitle("Query Builder (Update Query)");
        Label1[0]->setText("UPDATE:");
        Text1[2]->hide();
        Label1[2]->hide();
        SetBoxText(0, q.UpdatePrefix);
        SetBoxText(1, q.WherePart);
    } else {
        setWindowTitle("Query Builder (Select Query)");
        Label1[0]->setText("SELECT:");
        SetBoxText(0, q.SelectPart);
        SetBoxText(1, q.WherePart);
        SetBoxText(2, q.OrderPart);
    }
    // An empty part still shows its keyword, with a space after it, so that the user can type the
    // condition straight on. A filled one is only trimmed.
    if (rt::Trim(BoxText(1)).empty()) SetBoxText(1, "WHERE ");
    else SetBoxText(1, rt::Trim(BoxText(1)));
    if (mode != 1) {
        if (rt::Trim(BoxText(2)).empty()) SetBoxText(2, "ORDER BY ");
        else SetBoxText(2, rt::Trim(BoxText(2)));
    }
    // If the fields cannot be read, the list stays empty and the window still opens for typing.
    try {
        for (const std::string& f : grid_.GridFields()) List1->addItem(QString::fromStdString(f));
    } catch (const rt::RuntimeError&) {
    }
    for (const std::string& w : mode == 1 ? office::UpdateWords(q.TableName) : office::SelectWords(q.TableName))
        List2->addItem(QString::fromStdString(w));
}

// Index 0 is the multi-line box, which is not a QLineEdit; Text1[0] stays null, so code that works
// by index has to branch on 0 as this does.
QWidget* SQLmaker::box(int i) const { return i == 0 ? static_cast<QWidget*>(Text0) : Text1[static_cast<size_t>(i)]; }

std::string SQLmaker::BoxText(int i) const {
    return i == 0 ? Text0->toPlainText().toStdString() : Text1[static_cast<size_t>(i)]->text().toStdString();
}

void SQLmaker::SetBoxText(int i, const std::string& text) {
    if (i == 0) {
        settingText_ = true;  // the window's own text stands as it is
        Text0->setPlainText(QString::fromStdString(text));
        settingText_ = false;
    } else {
        Text1[static_cast<size_t>(i)]->setText(QString::fromStdString(text));
    }
}

void SQLmaker::caretend() {
    if (lastbox == 0) Text0->moveCursor(QTextCursor::End);
    else Text1[static_cast<size_t>(lastbox)]->end(false);
}

void SQLmaker::Form_Activate() {
    Text1[1]->setFocus();
    // Set by hand as well, since caretend() on the next line relies on it and the focus event may
    // not have arrived yet.
    lastbox = 1;
    caretend();
    // The window system's own focus-in may select the whole text afterwards: the caret goes back to the end,
    // so that a word inserted from a list follows the keyword instead of replacing it.
    QTimer::singleShot(0, this, [this] {
        if (box(lastbox)->hasFocus()) caretend();
    });
    ui::SetMousePointer(ui::vbDefault);
}

// Makes Cancel ask first. Words inserted from a list by double-click do not set it, so after using
// only the mouse Cancel closes without a question.
void SQLmaker::Form_KeyPress(int&) { keyed = 1; }

void SQLmaker::Text1_GotFocus(int index) { lastbox = static_cast<int16_t>(index); }

void SQLmaker::insertAtCaret(const std::string& text) {
    // The focus goes back to the box first, and DoEvents lets its focus handlers finish before the
    // text goes in. The word travels through the clipboard, so whatever the user had copied is
    // replaced. Selected text in the box is replaced too.
    box(lastbox)->setFocus();
    ui::DoEvents();
    ui::ClearClipboard();
    ui::SetClipboardText(text);
    const QString pasted = QString::fromStdString(ui::ClipboardText());
    if (lastbox == 0) Text0->textCursor().insertText(pasted);
    else Text1[static_cast<size_t>(lastbox)]->insert(pasted);
}

void SQLmaker::List1_DblClick() {
    if (!List1->currentItem()) return;
    // The brackets keep a name with a space in it together as one field, as in [Unit Price]. The
    // words of List2 go in as they stand.
    insertAtCaret("[" + List1->currentItem()->text().toStdString() + "]");
}

void SQLmaker::List2_DblClick() {
    if (!List2->currentItem()) return;
    insertAtCaret(List2->currentItem()->text().toStdString());
}

void SQLmaker::List_KeyPress(QListWidget* list, int& KeyAscii) {
    // Zeroing the key keeps Enter from reaching the default button, which is Cancel, and Esc from
    // closing the window. In a list, Enter inserts the current row and Esc only returns to the
    // box.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        if (list == List1) List1_DblClick();
        else List2_DblClick();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        box(lastbox)->setFocus();
        caretend();
    }
}

void SQLmaker::Command1_Click() {
    // The stripped text is written back to the boxes and stays there if the run fails, so a second
    // OK passes text that no longer has its keyword.
    SetBoxText(1, office::WithoutKeyword(BoxText(1), "WHERE"));
    if (mode != 1) SetBoxText(2, office::WithoutKeyword(BoxText(2), "ORDER BY"));
    const office::QueryRun r =
        mode == 1 ? office::RunUpdateQuery(st_, grid_, BoxText(0), BoxText(1), savedparts)
                  : office::RunSelectQuery(st_, grid_, {BoxText(0), BoxText(1), BoxText(2)}, savedparts);
    // Any other result leaves the window open with the text in place and the caret at its end,
    // ready to be corrected.
    if (r == office::QueryRun::Ran) {
        done(QDialog::Accepted);
        ui::DoEvents();
        return;
    }
    ui::SetMousePointer(ui::vbDefault);
    box(lastbox)->setFocus();
    caretend();
}

void SQLmaker::Command2_Click() {
    if (keyed == 1 &&
        ui::MsgBox("Cancel Query?", ui::vbYesNo + ui::vbQuestion, "Cancel Button Is Default") == ui::vbNo)
        return;
    // Restored in both modes, and before runquery(), which runs from the grid's record.
    office::GridQueryRecord& q = grid_.Query();
    q.SelectPart = savedparts.SelectPart;
    q.WherePart = savedparts.WherePart;
    q.OrderPart = savedparts.OrderPart;
    ui::SetMousePointer(ui::vbHourglass);
    // The query the grid had, run again under its bounds and Esc; one stopped is said, and the grid keeps
    // its rows.
    try {
        grid_.runquery();
    } catch (const rt::RuntimeError& e) {
        // Other errors pass without a box, and the window closes in either case. done() is used
        // because reject() leads back to this method.
        if (office::IsStoppedQuery(e.number())) office::ShowQueryError(st_, e.number(), e.description());
    }
    ui::SetMousePointer(ui::vbDefault);
    done(QDialog::Rejected);
}

void SQLmaker::Command3_Click() {
    // Update mode only resets the boxes. Select mode also empties the WHERE and ORDER BY parts in
    // the grid's own record, though nothing is run until OK or Cancel. The keywords are not put
    // back, unlike when the window opens.
    if (mode == 1) {
        SetBoxText(0, grid_.Query().UpdatePrefix);
        SetBoxText(1, "");
    } else {
        office::GridQueryRecord& q = grid_.Query();
        q.SelectPart = savedparts.SelectPart;
        q.WherePart.clear();
        q.OrderPart.clear();
        SetBoxText(0, q.SelectPart);
        SetBoxText(1, "");
        SetBoxText(2, "");
    }
    box(lastbox)->setFocus();
}
