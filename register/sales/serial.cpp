#include "register/sales/serial.h"

#include "common/posboth.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void SetTextColour(QWidget* w, long colour) {
    w->setStyleSheet(Q(std::string(w->metaObject()->className()) + " { color: " + ui::ColorName(colour) + "; }"));
}

}  // namespace

std::string SerialNumberOf(const std::string& typed) {
    // Characters, not bytes: a typed "é" is one character of the number.
    const QString first = QString::fromStdString(typed).left(kSerialNumberLength);
    return rt::Trim(first.toStdString());
}

std::string SerialCaption(int16_t typeCode) {
    return typeCode == LineType::GiftCertificate ? "Gift Certificate Serial Number Required" : "Serial Number Required";
}

serial::serial(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("serial");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    ui::Resize(*this, 9480, 5820);

    auto label = [this](int top, int points, bool bold) {
        auto* l = new QLabel(this);
        QFont f = l->font();
        f.setPointSize(points);
        f.setBold(bold);
        l->setFont(f);
        ui::Move(*l, 150, top, 9180, 330);
        return l;
    };
    Label1 = label(120, 11, true);
    Label2 = label(450, 11, false);
    Label3 = label(840, 12, true);
    Label3->setText("Enter Serial Number:");

    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    QFont big = Text1->font();
    big.setPointSize(16);
    Text1->setFont(big);
    ui::Move(*Text1, 150, 1200, 9180, 480);
    ui::On(Text1).KeyPress = [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); };
    ui::On(Text1).KeyDown = [this](int& KeyCode, int Shift) { Text1_KeyDown(KeyCode, Shift); };

    auto key = [this](const std::string& caption, int left, int top, int width) {
        auto* b = new ui::ColorButton(caption, this);
        QFont f = b->font();
        f.setPointSize(12);
        f.setBold(true);
        b->setFont(f);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        ui::Move(*b, left, top, width, 660);
        return b;
    };
    // Letters in three rows of ten, nine and seven, then SPACE and "<<"; digits in a block on the right.
    constexpr int kKey = 690;
    for (int i = 0; i < 26; ++i) {
        const int row = i < 10 ? 0 : i < 19 ? 1 : 2;
        const int col = row == 0 ? i : row == 1 ? i - 10 : i - 19;
        auto* b = key(std::string(1, static_cast<char>('A' + i)), 150 + row * 240 + col * kKey, 1800 + row * kKey, 660);
        QObject::connect(b, &QPushButton::clicked, this, [this, i] { Letters1_Click(i); });
        Letters1[static_cast<size_t>(i)] = b;
    }
    Letters1[26] = key("SPACE", 150 + 240 * 3, 1800 + 3 * kKey, 3420);
    Letters1[27] = key("<<", 150 + 240 * 3 + 3480, 1800 + 3 * kKey, 1350);
    for (int i = 26; i < 28; ++i)
        QObject::connect(Letters1[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { Letters1_Click(i); });

    const char* digits[14] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "<", ">"};
    struct Place {
        int col, row;
    };
    const Place places[14] = {{0, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1},
                              {0, 0}, {1, 0}, {2, 0}, {1, 3}, {2, 3}, {0, 4}, {2, 4}};
    for (int i = 0; i < 14; ++i) {
        const Place& p = places[i];
        auto* b = key(digits[i], 7200 + p.col * kKey, 1800 + p.row * kKey, 660);
        QObject::connect(b, &QPushButton::clicked, this, [this, i] { Tnumber1_Click(i); });
        Tnumber1[static_cast<size_t>(i)] = b;
    }
    Tnumber1[12]->setToolTip("Cursor left");
    Tnumber1[13]->setToolTip("Cursor right");

    auto button = [this](const char* caption, int left) {
        auto* b = new ui::ColorButton(caption, this);
        b->setAutoDefault(false);
        ui::Move(*b, left, 5040, 1440, 600);
        return b;
    };
    vaBtn1 = button("&OK", 150);
    vaBtn2 = button("&Cancel", 1650);
    vaBtn3 = button("&Erase", 3150);
    QObject::connect(vaBtn1, &QPushButton::clicked, this, [this] { vaBtn1_Click(); });
    QObject::connect(vaBtn2, &QPushButton::clicked, this, [this] { vaBtn2_Click(); });
    QObject::connect(vaBtn3, &QPushButton::clicked, this, [this] { vaBtn3_Click(); });
}

void serial::Form_Activate() {
    stored_ = false;
    const int line = st_.TransHeader.CurrentLine;
    const bool hasLine = line >= 1 && line < kLineSlots;
    const auto l = static_cast<size_t>(hasLine ? line : 0);
    // 1. Colours, the line and the emptied box.
    const long text = st_.StationSettings.TextColour;
    SetTextColour(Text1, text);
    SetTextColour(Label1, text);
    SetTextColour(Label2, text);
    Label1->setText(Q(hasLine ? st_.SaleLine.ProductCode[l] : std::string()));
    Label2->setText(Q(hasLine ? st_.SaleLine.DescriptionOne[l] : std::string()));
    Text1->clear();
    // 2. Caption.
    setWindowTitle(Q(SerialCaption(st_.SaleLine.TypeCode[l])));
    // 3. Key colours.
    const long letter = st_.TouchSettings.LetterKeyColour;
    const long function = st_.TouchSettings.FunctionKeyColour;
    for (int i = 0; i < 14; ++i) Tnumber1[static_cast<size_t>(i)]->setBackColor(i <= 10 ? letter : function);
    for (int i = 0; i < 28; ++i) Letters1[static_cast<size_t>(i)]->setBackColor(i <= 25 ? letter : function);
    Text1->setFocus();
}

void serial::vaBtn1_Click() {
    const int line = st_.TransHeader.CurrentLine;
    if (line >= 1 && line < kLineSlots) {
        st_.SaleLine.SerialNumber[static_cast<size_t>(line)] = SerialNumberOf(Text1->text().toStdString());
        stored_ = true;
    }
    Text1->clear();
    done(QDialog::Accepted);
}

void serial::vaBtn2_Click() {
    Text1->clear();
    done(QDialog::Rejected);
}

void serial::vaBtn3_Click() {
    Text1->clear();
    Text1->setFocus();
}

void serial::Letters1_Click(int index) {
    if (index < 0 || index > 27) return;
    Text1->setFocus();
    ui::DoEvents();
    if (index <= 25) {
        ui::SendChar(Text1, std::string(1, static_cast<char>('A' + index)));
    } else if (index == 26) {
        ui::SendChar(Text1, " ");
    } else {
        ui::SendKey(Text1, ui::vbKeyBack);
    }
}

void serial::Tnumber1_Click(int index) {
    if (index < 0 || index > 13) return;
    Text1->setFocus();
    ui::DoEvents();
    if (index <= 9) {
        ui::SendChar(Text1, std::string(1, static_cast<char>('0' + index)));
    } else if (index == 10) {
        ui::SendChar(Text1, ".");
    } else if (index == 11) {
        ui::SendChar(Text1, "-");
    } else {
        ui::SendKey(Text1, index == 12 ? ui::vbKeyLeft : ui::vbKeyRight);
    }
}

void serial::Text1_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        vaBtn1_Click();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        vaBtn2_Click();
    }
}

void serial::Text1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF5) vaBtn3_Click();
}

bool ShowSerial(RegisterState& st, QWidget* owner) {
    serial w(st, owner);
    ::CenterFullScreen(w, owner ? ui::Top(*owner->window()) : 0);
    ui::RunModal(w);
    return w.stored();
}
