/*
 * Builds the windows' controls on top of Qt widgets, taking captions as std::string, colours as
 * stored numbers and events as std::function members. Setters keep the value given and then call
 * one private method (restyle, showCaption or apply) that brings the Qt side in line with it.
 * Events travel the other way: a Qt signal runs a lambda that calls the handler if one is set, so
 * handlers may be assigned at any time after construction. Tool bar buttons and status bar panels
 * are numbered from 1, tabs from 0.
 */
#include "platform/ui/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <cstring>
#include <utility>

#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"

namespace ui {

Qt::Alignment QtAlignment(int alignment, Qt::Alignment vertical) {
    switch (alignment) {
        case kAlignRight: return Qt::AlignRight | vertical;
        case kAlignCenter: return Qt::AlignHCenter | vertical;
        // A number other than the three known ones is treated as left.
        default: return Qt::AlignLeft | vertical;
    }
}

// ---- ColorButton ----

ColorButton::ColorButton(const std::string& caption, QWidget* parent)
    : QPushButton(QString::fromStdString(caption), parent),
      caption_(caption),
      back_(vbButtonFace),
      fore_(vbButtonText) {
    // Both colours must be set before this call, because the style sheet is built from them.
    restyle();
}

void ColorButton::setCaption(const std::string& caption) {
    caption_ = caption;
    showCaption();
}
// While wrapping, text() holds the added line breaks, so the caption as it was given is returned
// instead.
std::string ColorButton::caption() const { return wrap_ ? caption_ : text().toStdString(); }

void ColorButton::setWordWrap(bool on) {
    wrap_ = on;
    showCaption();
}

void ColorButton::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    // The line breaks depend on the width, so a wrapped caption is broken anew for each new size.
    if (wrap_) showCaption();
}

void ColorButton::changeEvent(QEvent* e) {
    QPushButton::changeEvent(e);
    // A smaller font fits more on a line. FitCaption relies on this: it lowers the font step by
    // step and measures the text again after each step.
    if (wrap_ && e->type() == QEvent::FontChange) showCaption();
}

void ColorButton::showCaption() {
    const QString caption = QString::fromStdString(caption_);
    if (!wrap_) {
        setText(caption);
        return;
    }
    // The room inside the 2-pixel border (the style sheet gives no padding) with a pixel to spare on
    // each side, less a picture beside the caption.
    int room = width() - 2 * (2 + 1);
    // The picture takes its own width and a gap of 4: a button 80 wide with a picture of 16 leaves
    // 80 - 6 - 16 - 4 = 54 pixels.
    if (hasPicture()) room -= iconSize().width() + 4;
    // On a very narrow button the room can be zero or negative, so at least the width of an
    // average character is used.
    setText(WrapText(caption, fontMetrics(), std::max(room, fontMetrics().averageCharWidth())));
}

// Fills each line with as many words as fit. With 10 pixels for each character and a width of 50,
// "Pay the cashier" becomes "Pay", "the", "cashi" and "er". Runs of blanks shrink to one, and a
// text of blanks alone gives an empty string.
QString WrapText(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    auto fits = [&](const QString& s) { return metrics.horizontalAdvance(s) <= width; };
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + ' ' + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty()) lines << line;
        // The word now starts a line of its own; if it fits there, the loop below simply puts it
        // together again whole.
        line.clear();
        // A word wider than a line: as many characters on each line as fit.
        for (const QChar c : word) {
            // An empty line takes its character even when that is wider than the line, so no empty
            // lines arise and the text always moves on.
            if (!line.isEmpty() && !fits(line + c)) {
                lines << line;
                line.clear();
            }
            line += c;
        }
    }
    // The last line is still open when the words run out.
    if (!line.isEmpty()) lines << line;
    return lines.join('\n');
}

void ColorButton::setBackColor(long color) {
    back_ = color;
    restyle();
}

void ColorButton::setForeColor(long color) {
    fore_ = color;
    restyle();
}

void ColorButton::setPicture(const QPixmap& picture) {
    setIcon(QIcon(picture));
    // Shows the picture at its own size instead of the style's icon size. A null picture removes
    // the icon and leaves the size alone.
    if (!picture.isNull()) setIconSize(picture.size());
    // The picture changes the room left for the words.
    if (wrap_) showCaption();
}

void ColorButton::restyle() {
    // The sheet is replaced as a whole, with system colours resolved to fixed names at this
    // moment. The 2-pixel border is counted in showCaption and in the caption measuring of
    // captions.cpp, so its width must change in all three places together.
    setStyleSheet(QString::fromStdString("QPushButton { background-color: " + ColorName(back_) +
                                         "; color: " + ColorName(fore_) +
                                         "; border: 2px outset " + ColorName(back_) +
                                         "; } QPushButton:pressed { border-style: inset; }"
                                         " QPushButton:disabled { color: " +
                                         ColorName(vbGrayText) + "; }"));
}

// ---- Panel3D ----

Panel3D::Panel3D(QWidget* parent) : QFrame(parent), back_(vbButtonFace), fore_(vbButtonText) {
    // Made first, since setCaption, setAlignment and restyle all work through this label.
    label_ = new QLabel(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label_);
    label_->setAlignment(Qt::AlignCenter);
    // Without this the panel's back colour, kept in the Window role of its palette, would not be
    // filled in.
    setAutoFillBackground(true);
    setBevel(Raised);
    restyle();
}

void Panel3D::setCaption(const std::string& caption) { label_->setText(QString::fromStdString(caption)); }
std::string Panel3D::caption() const { return label_->text().toStdString(); }
void Panel3D::setAlignment(int alignment) { label_->setAlignment(QtAlignment(alignment)); }

void Panel3D::setBevel(Bevel bevel) {
    bevel_ = bevel;
    setFrameShape(bevel == None ? QFrame::NoFrame : QFrame::Panel);
    setFrameShadow(bevel == Inset ? QFrame::Sunken : QFrame::Raised);
    // With no bevel the line width is 0, so the frame takes no room from the caption.
    setLineWidth(bevel == None ? 0 : 1);
}

void Panel3D::setBackColor(long color) {
    back_ = color;
    restyle();
}

void Panel3D::setForeColor(long color) {
    fore_ = color;
    restyle();
}

void Panel3D::restyle() {
    // Starts from the present palette so that the other roles keep their colours.
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(back_));
    p.setColor(QPalette::WindowText, ToQColor(fore_));
    setPalette(p);
    label_->setPalette(p);
}

// ---- frames, check and option boxes ----

Frame3D::Frame3D(const std::string& caption, QWidget* parent) : QGroupBox(QString::fromStdString(caption), parent) {}

QColor Frame3D::plainGround() const {
    const QWidget* window = parentWidget();
    // An invalid colour is the answer "no plain ground", which sends paintEvent down the uncached
    // path. The parent must be the window itself: a frame inside another container does not
    // qualify.
    if (!window || !window->isWindow() || window->testAttribute(Qt::WA_StyleSheet) ||
        window->testAttribute(Qt::WA_TranslucentBackground) || window->testAttribute(Qt::WA_NoSystemBackground))
        return {};
    const QBrush& brush = window->palette().brush(window->backgroundRole());
    // A gradient, a pattern or a translucent brush cannot be stood for by one colour.
    if (brush.style() != Qt::SolidPattern || !brush.isOpaque()) return {};
    // The controls before this one in the window's list lie beneath it.
    for (const QObject* o : window->children()) {
        if (o == this) break;
        const auto* below = qobject_cast<const QWidget*>(o);
        // Hidden controls and separate windows owned by this one paint nothing beneath the frame.
        if (below && !below->isWindow() && below->isVisible() && below->geometry().intersects(geometry())) return {};
    }
    return brush.color();
}

void Frame3D::paintEvent(QPaintEvent* event) {
    // A style sheet may draw from more than the style option holds: the style draws every time.
    const QColor ground = plainGround();
    if (!ground.isValid() || testAttribute(Qt::WA_StyleSheet) ||
        std::strcmp(style()->metaObject()->className(), "QStyleSheetStyle") == 0) {
        // Frees the picture; if the ground becomes plain again, the null image forces a new
        // drawing.
        drawn_ = QImage();
        return QGroupBox::paintEvent(event);
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    Look look;
    look.size = size();
    // Changes when the window moves to a screen with another scale, where the old picture would
    // have the wrong number of pixels.
    look.ratio = devicePixelRatioF();
    look.state = static_cast<int>(option.state);
    look.direction = static_cast<int>(option.direction);
    look.alignment = static_cast<int>(option.textAlignment);
    look.features = static_cast<int>(option.features);
    look.controls = static_cast<int>(option.subControls);
    look.active = static_cast<int>(option.activeSubControls);
    look.lineWidth = option.lineWidth;
    look.midLineWidth = option.midLineWidth;
    look.text = option.text;
    look.textColor = option.textColor.rgba();
    // The key stands in for the whole palette, so comparing looks stays cheap.
    look.palette = option.palette.cacheKey();
    look.font = font();
    look.style = style();
    look.ground = ground.rgba();
    QPainter onWindow(this);
    look.hints = static_cast<int>(onWindow.renderHints());
    // Whatever affects the drawing must be a field of Look; a value left out would leave an old
    // picture on the screen after it changed.
    if (drawn_.isNull() || !(look == drawnLook_)) {
        // Drawn as QGroupBox draws itself, onto the colour the window fills in beneath it; the style's
        // stretched frame pieces come out point for point as on the window only when smoothed.
        QImage picture(size() * look.ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(look.ratio);
        picture.fill(ground);
        QPainter p(&picture);
        p.setRenderHints(onWindow.renderHints() | QPainter::SmoothPixmapTransform);
        p.setFont(font());
        p.setPen(QPen(palette().brush(foregroundRole()), 1));
        p.setBackground(palette().brush(backgroundRole()));
        p.setLayoutDirection(layoutDirection());
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &p, this);
        // The painter must end before the picture is kept, since copying an image still being
        // painted on makes a full copy.
        p.end();
        drawn_ = picture;
        drawnLook_ = look;
    }
    onWindow.drawImage(0, 0, drawn_);
}

Check3D::Check3D(const std::string& caption, QWidget* parent) : QCheckBox(QString::fromStdString(caption), parent) {}

int Check3D::value() const {
    switch (checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
    }
}

void Check3D::setValue(int value) {
    // Stays on afterwards, so the user's clicks then pass through the grey state too.
    if (value == 2) setTristate(true);
    // Numbers other than 1 and 2 uncheck the box.
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

Option3D::Option3D(const std::string& caption, QWidget* parent)
    : QRadioButton(QString::fromStdString(caption), parent) {}

// ---- SpinButton, TabStrip ----

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // A held arrow sends clicked again and again, so the handler runs once for each repeat.
        b->setAutoRepeat(true);
        // Pressing an arrow leaves the keyboard focus where it was, such as in the box being
        // counted up or down.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    QObject::connect(up_, &QToolButton::clicked, this, [this] {
        if (SpinUp) SpinUp();
    });
    QObject::connect(down_, &QToolButton::clicked, this, [this] {
        if (SpinDown) SpinDown();
    });
}

TabStrip::TabStrip(QWidget* parent) : QTabWidget(parent) {
    QObject::connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // Going from tab 0 to tab 2 stores 2 and calls Click(0). The new index is stored before
        // the call, so a handler that changes the tab itself still gets the right previous one.
        // The first page added moves from -1 to 0 and runs no Click.
        const int previous = shown_;
        shown_ = index;
        if (previous >= 0 && Click) Click(previous);
    });
}

// ---- Timer ----

Timer::Timer() {
    // Capturing this needs no further guard: the QTimer is a member, so the connection ends with
    // the object.
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

void Timer::setInterval(int ms) {
    // A negative interval counts as 0, which stops the timer.
    interval_ = ms < 0 ? 0 : ms;
    apply();
}

void Timer::setEnabled(bool on) {
    enabled_ = on;
    apply();
}

void Timer::apply() {
    // Both conditions are needed to run. As a timer begins enabled, setting an interval above 0 is
    // enough to start it. Any call that ends here with the timer running starts its wait afresh.
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

void Timer::fire() {
    // Does not look at enabled or the interval, so a direct call works on a stopped timer too.
    if (OnTimer) OnTimer();
}

// ---- menus ----

QAction* AddMenuItem(QMenu* menu, const std::string& caption, const std::string& shortcut,
                     std::function<void()> action) {
    QAction* a = menu->addAction(QString::fromStdString(caption));
    if (!shortcut.empty()) {
        a->setShortcut(QKeySequence(QString::fromStdString(shortcut)));
        // The key works while the menu's window is active, without the menu being open.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    // The item is also the context of the connection, so the action goes when the item does. The
    // lambda drops the checked flag that triggered sends.
    if (action) QObject::connect(a, &QAction::triggered, a, [fn = std::move(action)] { fn(); });
    return a;
}

void SetChecked(QAction* item, bool checked) {
    // Made checkable before the mark is set, so the mark can show. Clearing the mark leaves the
    // item checkable.
    if (checked) item->setCheckable(true);
    item->setChecked(checked);
}

// ---- ToolBar ----

ToolBar::ToolBar(QWidget* parent) : QToolBar(parent) { setMovable(false); }

QAction* ToolBar::addButton(const std::string& key, const std::string& toolTip, const QIcon& icon,
                            const std::string& caption) {
    QAction* a = addAction(icon, QString::fromStdString(caption));
    a->setToolTip(QString::fromStdString(toolTip));
    buttons_.emplace_back(key, a);
    // Taken after the button is added, so the first one gets 1, the same number that button(int)
    // accepts.
    const int index = static_cast<int>(buttons_.size());
    QObject::connect(a, &QAction::triggered, this, [this, key, index] {
        if (ButtonClick) ButtonClick(key, index);
    });
    return a;
}

QAction* ToolBar::button(const std::string& key) const {
    // With a key used twice, the first button added is found.
    for (const auto& [k, a] : buttons_)
        if (k == key) return a;
    return nullptr;
}

QAction* ToolBar::button(int index) const {
    if (index < 1 || index > count()) return nullptr;
    return buttons_[static_cast<std::size_t>(index - 1)].second;
}

// ---- StatusBar ----

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(false); }

int StatusBar::addPanel(int widthTwips, const std::string& text) {
    auto* l = new QLabel(QString::fromStdString(text), this);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    if (widthTwips > 0) l->setFixedWidth(tw(widthTwips));
    // A panel without a fixed width gets a stretch of 1 and shares the room left over. Permanent
    // widgets are not covered by the bar's temporary messages.
    addPermanentWidget(l, widthTwips > 0 ? 0 : 1);
    panels_.push_back(l);
    return static_cast<int>(panels_.size());
}

void StatusBar::setPanelText(int index, const std::string& text) {
    // An index outside 1 to panels() is ignored here and gives an empty text in panelText.
    if (index < 1 || index > panels()) return;
    panels_[static_cast<std::size_t>(index - 1)]->setText(QString::fromStdString(text));
}

std::string StatusBar::panelText(int index) const {
    if (index < 1 || index > panels()) return "";
    return panels_[static_cast<std::size_t>(index - 1)]->text().toStdString();
}

// ---- clipboard ----

std::string MemoCutText() {
    return "Only the first " + std::to_string(kMemoShownCharacters) +
           " characters are shown; the notes are too long to change here.";
}

bool ShowMemo(QPlainTextEdit& box, const std::string& memo) {
    const QString whole = QString::fromStdString(memo);
    // Counted in QString's UTF-16 units, not in the bytes of the stored text: 32767 is still shown
    // whole, 32768 is cut.
    const bool cut = whole.size() > kMemoShownCharacters;
    box.setPlainText(cut ? whole.left(kMemoShownCharacters) : whole);
    // Set on both paths, as is the tool tip, so a box that showed a cut memo can be typed in again
    // once a shorter one is loaded.
    box.setReadOnly(cut);
    box.setToolTip(cut ? QString::fromStdString(MemoCutText()) : QString());
    return cut;
}

// The clipboard belongs to the running QGuiApplication, so one must exist before these three are
// called.
void SetClipboardText(const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); }
std::string ClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }
void ClearClipboard() { QGuiApplication::clipboard()->clear(); }

}  // namespace ui
