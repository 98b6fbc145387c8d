// Thin controls for the add-on controls the windows use, with the properties the windows set.
//
//   auto* b = new ui::ColorButton("F5 Delete", this);   b->setBackColor(settings.KeyColour);
//   b->setPicture(QPixmap(":/cash.png"));  QObject::connect(b, &QPushButton::clicked, ...);
//   auto* p = new ui::Panel3D(this);  p->setCaption("Total");  p->setBevel(ui::Panel3D::Inset);
//   auto* f = new ui::Frame3D("Customer", this);
//   auto* c = new ui::Check3D("Taxable", this);  c->setValue(1);
//   ui::Timer t;  t.setInterval(500);  t.OnTimer = [&] { ... };  t.setEnabled(true);
//   ui::Hourglass busy;                                  // the wait pointer until it goes (cursor.h)
//   QAction* a = ui::AddMenuItem(menu, "&Delete Line", "F5", [&] { ... });  a->setChecked(true);
//   ui::SetClipboardText("123");
//   auto* s = new ui::SpinButton(this);  s->SpinUp = [&] { ... };  s->SpinDown = [&] { ... };
//   auto* t = new ui::TabStrip(this);  t->addTab(page, "Tab 0");  t->Click = [&](int previous) { ... };
// Colours are stored colour values (colors.h).
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/cursor.h"

namespace ui {

// Alignment of captions: 0 left, 1 right, 2 centre (the text grid uses the same numbers).
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignRight = 1;
inline constexpr int kAlignCenter = 2;
Qt::Alignment QtAlignment(int alignment, Qt::Alignment vertical = Qt::AlignVCenter);

// A push button with its own back and fore colours and an optional picture beside the caption.
class ColorButton : public QPushButton {
public:
    explicit ColorButton(const std::string& caption = "", QWidget* parent = nullptr);
    void setCaption(const std::string& caption);
    std::string caption() const;
    // A caption wider than the button shows on as many lines as it needs, broken at blanks (a word
    // longer than a line is broken inside), instead of being cut at both ends.
    void setWordWrap(bool on);
    void setBackColor(long color);
    void setForeColor(long color);
    long backColor() const { return back_; }
    long foreColor() const { return fore_; }
    void setPicture(const QPixmap& picture);
    bool hasPicture() const { return !icon().isNull(); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    void showCaption();
    std::string caption_;
    bool wrap_ = false;
    long back_;
    long fore_;
};

// A text broken into lines of at most `width` pixels in the font: at blanks, and inside a word only
// where the word alone is wider than a line.
QString WrapText(const QString& text, const QFontMetrics& metrics, int width);

// A 3-D panel: a bevelled area with a caption, its colours and font.
class Panel3D : public QFrame {
public:
    enum Bevel { None = 0, Raised = 1, Inset = 2 };
    explicit Panel3D(QWidget* parent = nullptr);
    void setCaption(const std::string& caption);
    std::string caption() const;
    void setAlignment(int alignment);   // kAlignLeft / kAlignRight / kAlignCenter
    void setBevel(Bevel bevel);
    Bevel bevel() const { return bevel_; }
    void setBackColor(long color);
    void setForeColor(long color);
    long backColor() const { return back_; }
    long foreColor() const { return fore_; }
    QLabel* label() { return label_; }

private:
    void restyle();
    QLabel* label_;
    Bevel bevel_ = Raised;
    long back_;
    long fore_;
};

// A 3-D frame with a caption. Standing on a window of one plain colour, its frame and caption are drawn
// once, onto that colour, into a picture that each repaint copies from until anything they are drawn
// from changes: a control repainted on the frame (a box typed into, a label set) repaints the frame
// behind it, which the style would otherwise draw whole every time.
class Frame3D : public QGroupBox {
public:
    explicit Frame3D(const std::string& caption = "", QWidget* parent = nullptr);
    void setCaption(const std::string& caption) { setTitle(QString::fromStdString(caption)); }
    std::string caption() const { return title().toStdString(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything the style draws the frame from.
    struct Look {
        QSize size;
        qreal ratio = 0;
        int state = 0, direction = 0, alignment = 0, features = 0, controls = 0, active = 0;
        int lineWidth = 0, midLineWidth = 0;
        QString text;
        QRgb textColor = 0;
        qint64 palette = 0;
        QFont font;
        const QStyle* style = nullptr;
        QRgb ground = 0;
        int hints = 0;
        bool operator==(const Look&) const = default;
    };
    // The window's colour beneath the frame when nothing else is: a window with no style sheet, filled
    // with a plain colour, with no control under the frame. Null otherwise.
    QColor plainGround() const;
    QImage drawn_;
    Look drawnLook_;
};

// A 3-D check box: value 0 unchecked, 1 checked, 2 greyed.
class Check3D : public QCheckBox {
public:
    explicit Check3D(const std::string& caption = "", QWidget* parent = nullptr);
    int value() const;
    void setValue(int value);
};

// A 3-D option button: one of a group (the option buttons of one parent) is on.
class Option3D : public QRadioButton {
public:
    explicit Option3D(const std::string& caption = "", QWidget* parent = nullptr);
    bool value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }
};

// A spin button: an up and a down arrow (repeating while held) that run SpinUp / SpinDown.
class SpinButton : public QWidget {
public:
    explicit SpinButton(QWidget* parent = nullptr);
    std::function<void()> SpinUp;
    std::function<void()> SpinDown;
    QToolButton* upButton() { return up_; }
    QToolButton* downButton() { return down_; }

private:
    QToolButton* up_;
    QToolButton* down_;
};

// A tab strip: the tab shown counts from 0; Click gets the tab shown before (also when the program
// changes the tab).
class TabStrip : public QTabWidget {
public:
    explicit TabStrip(QWidget* parent = nullptr);
    int tab() const { return currentIndex(); }
    void setTab(int index) { setCurrentIndex(index); }
    void setTabCaption(int index, const std::string& caption) { setTabText(index, QString::fromStdString(caption)); }
    std::string tabCaption(int index) const { return tabText(index).toStdString(); }
    std::function<void(int previousTab)> Click;

private:
    int shown_ = -1;
};

// A timer: OnTimer runs every Interval milliseconds while Enabled; an Interval of 0 stops it.
class Timer {
public:
    Timer();
    std::function<void()> OnTimer;  // the Timer event
    void setInterval(int ms);
    int interval() const { return interval_; }
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    bool running() const { return timer_.isActive(); }
    // Runs the handler now, as a tick would (tests).
    void fire();

private:
    void apply();
    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = true;
};

// A menu item: caption with "&" for its access key, a shortcut ("F5", "Ctrl+F5", "" for none) and its
// action. Checked items become checkable.
QAction* AddMenuItem(QMenu* menu, const std::string& caption, const std::string& shortcut,
                     std::function<void()> action);
void SetChecked(QAction* item, bool checked);

// A tool bar of buttons named by key; ButtonClick gets the key and the 1-based index.
class ToolBar : public QToolBar {
public:
    explicit ToolBar(QWidget* parent = nullptr);
    QAction* addButton(const std::string& key, const std::string& toolTip, const QIcon& icon = QIcon(),
                       const std::string& caption = "");
    QAction* button(const std::string& key) const;
    QAction* button(int index) const;  // 1-based
    int count() const { return static_cast<int>(buttons_.size()); }
    std::function<void(const std::string& key, int index)> ButtonClick;

private:
    std::vector<std::pair<std::string, QAction*>> buttons_;
};

// A status bar of text panels (1-based, as the windows number them).
class StatusBar : public QStatusBar {
public:
    explicit StatusBar(QWidget* parent = nullptr);
    // Adds a panel of the given width in twips (0: it stretches).
    int addPanel(int widthTwips = 0, const std::string& text = "");
    void setPanelText(int index, const std::string& text);
    std::string panelText(int index) const;
    int panels() const { return static_cast<int>(panels_.size()); }

private:
    std::vector<QLabel*> panels_;
};

// The most of a memo a box shows and takes.
inline constexpr int kMemoShownCharacters = 32767;
// Shows a stored memo in a box: whole, or when longer than kMemoShownCharacters its beginning, the box
// then read only (nothing typed there can stand for the whole memo) and its tool tip saying so. True when
// the memo was cut.
bool ShowMemo(QPlainTextEdit& box, const std::string& memo);
// The caption that says a memo shows only its beginning.
std::string MemoCutText();

// The clipboard's text.
void SetClipboardText(const std::string& text);
std::string ClipboardText();
void ClearClipboard();

}  // namespace ui
