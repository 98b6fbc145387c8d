// The grid's print preview: the pages the grid prints, drawn on screen one at a time, with "Page \p of
// \P" below them and buttons to page and close. Shown modally by the File menu's "Print Pre&view...".
// Each page is made when it is shown and only the shown one is held, so a preview of any size takes the
// memory of one page; a page that cannot be made (memory run out) is its box and the shown page stays.
//
//   GridPreview w(pages, width, height, title, this);  ui::RunModal(w);
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <string>

#include "platform/print/recording.h"

class GridPreviewPage : public QWidget {
public:
    explicit GridPreviewPage(QWidget* parent = nullptr) : QWidget(parent) {}
    void setPage(const prn::RecordedPage* page) {
        page_ = page;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const prn::RecordedPage* page_ = nullptr;
};

// The pages a preview shows, made one at a time.
class GridPreviewPages {
public:
    // Page `page` (1-based) alone; `pages` gets the page count. A failure throws as a print's does.
    virtual prn::RecordedPage Make(int page, int& pages) = 0;

protected:
    ~GridPreviewPages() = default;
};

class GridPreview : public QDialog {
public:
    // Makes the first page: a failure there passes on (nothing is shown).
    GridPreview(GridPreviewPages& pages, double pageWidth, double pageHeight, std::string boxTitle,
                QWidget* parent = nullptr);

    int pageCount() const { return pageCount_; }
    int currentPage() const { return current_; }  // 1-based
    const prn::RecordedPage& shownPage() const { return page_; }
    // Makes and shows the page; one that cannot be made is told in a box and the shown page stays.
    void showPage(int page);
    // "Page \p of \P" with the numbers put in.
    std::string pageText() const;

    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblPage = nullptr;

private:
    void load(int page);  // throws
    void shown();

    GridPreviewPages& pages_;
    std::string boxTitle_;
    prn::RecordedPage page_;
    int pageCount_ = 1;
    GridPreviewPage* view_ = nullptr;
    int current_ = 1;
};
