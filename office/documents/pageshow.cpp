/*
 * Shows a report as text in a window with a File menu, a Sort menu and a row of page buttons. The
 * window owns report_ and hands itself to it; the page buttons ask the report for the page before
 * or after its current one. SetPreview shows a text without paging, while SetPreviewPage also sets
 * up the page row. Form_Load must run after construction, since it starts the report.
 */
#include "office/documents/pageshow.h"

#include <QFont>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "office/documents/previewbox.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtext.h"

PageShow::PageShow(OfficeState& st, prn::Printer& printer, int16_t mode, QWidget* parent)
    : ui::Dialog(parent), report_(st, *this, printer, mode) {
    setObjectName("PageShow");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::tw(120), 0, ui::tw(120), ui::tw(90));
    MenuBar = new QMenuBar(this);
    layout->setMenuBar(MenuBar);
    mfile = MenuBar->addMenu("&File");
    menufile[0] = mfile->addAction("&Print");
    // The separator takes slot 1, which keeps Print at 0 and Exit at 2; only these two are
    // connected.
    menufile[1] = mfile->addSeparator();
    menufile[2] = mfile->addAction("E&xit");
    for (int i : {0, 2}) connect(menufile[static_cast<size_t>(i)], &QAction::triggered, this, [this, i] { menufile_Click(i); });
    msort = MenuBar->addMenu("&Sort");
    const char* sorts[] = {"Sort by &Name", "Sort by &Company", "&Sort by Customr Code"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = msort->addAction(sorts[i]);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { menusort_Click(i); });
        menusort[static_cast<size_t>(i)] = a;
    }
    menusort[0]->setChecked(true);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    QFont title("MS Sans Serif");
    title.setPointSizeF(13.5);
    Label1->setFont(title);
    Label1->setStyleSheet("color: #0000ff;");
    layout->addWidget(Label1);
    RText1 = office::MakePreviewBox(this);
    layout->addWidget(RText1, 1);
    PageRow = new QWidget(this);
    auto* row = new QHBoxLayout(PageRow);
    row->setContentsMargins(0, ui::tw(60), 0, 0);
    cmdPrevPage = new QPushButton("&Previous Page", PageRow);
    cmdPrevPage->setObjectName("cmdPrevPage");
    cmdNextPage = new QPushButton("&Next Page", PageRow);
    cmdNextPage->setObjectName("cmdNextPage");
    lblPage = new QLabel(PageRow);
    lblPage->setObjectName("lblPage");
    lblPage->setAlignment(Qt::AlignCenter);
    row->addWidget(cmdPrevPage);
    row->addWidget(lblPage, 1);
    row->addWidget(cmdNextPage);
    // The page number is not checked here. SetPreviewPage disables the button at either end, which
    // keeps the request within the report.
    connect(cmdPrevPage, &QPushButton::clicked, this, [this] { report_.ShowPreviewPage(report_.PreviewPage() - 1); });
    connect(cmdNextPage, &QPushButton::clicked, this, [this] { report_.ShowPreviewPage(report_.PreviewPage() + 1); });
    layout->addWidget(PageRow);
    PageRow->setVisible(false);
    // preparing_ owns the object, and Preparing is only a plain pointer to it that must not be
    // deleted.
    preparing_ = std::make_unique<ui::Preparing>(*this);
    Preparing = preparing_.get();
    ui::Move(*this, 0, 0, 9030, 5955);
}

void PageShow::Prepare(std::function<bool(const std::function<bool()>& stop)> tally, std::function<void()> show) {
    preparing_->Start(std::move(tally), std::move(show));
}

void PageShow::Form_Load() {
    ui::CenterFullScreen(*this);
    report_.Form_Load();
}

void PageShow::SetPreview(const std::string& text) {
    // Hides the row that an earlier paged preview may have left visible.
    PageRow->setVisible(false);
    RText1->setPlainText(ui::Q(text));
}
void PageShow::SetPreviewPage(const std::string& text, int page, bool hasNext) {
    RText1->setPlainText(ui::Q(text));
    // A report of one page shows no page row, as a short preview always did.
    PageRow->setVisible(page > 1 || hasNext);
    lblPage->setText(ui::Q("Page " + std::to_string(page) + (hasNext ? "" : " (last)")));
    cmdPrevPage->setEnabled(page > 1);
    cmdNextPage->setEnabled(hasNext);
}
void PageShow::SetTitles(const std::string& caption, const std::string& label) {
    setWindowTitle(ui::Q(caption));
    Label1->setText(ui::Q(label));
}
void PageShow::CheckSort(int index) {
    // The sort actions are checkable but not in an exclusive group, so the others must be cleared
    // here. setChecked does not emit triggered, so this starts no new sort.
    for (int i = 0; i < 3; ++i) menusort[static_cast<size_t>(i)]->setChecked(i == index);
}
// The entry in the menu bar belongs to the menu's action; hiding the QMenu itself would only
// affect its popup.
void PageShow::HideSortMenu() { msort->menuAction()->setVisible(false); }
void PageShow::CloseWindow() { reject(); }

namespace office {

void ShowPageShow(OfficeState& st, prn::Printer& printer, int16_t mode, QWidget* owner) {
    // The mode stays in FormArgs after the window has closed.
    st.FormArgs.ModeWord = mode;
    PageShow w(st, printer, st.FormArgs.ModeWord, owner);
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
