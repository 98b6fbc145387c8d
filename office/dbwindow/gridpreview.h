// The grid's print preview: the pages the grid prints, drawn on screen one at a time, with "Page \p of
// \P" below them and buttons to page and close. Shown modally by the File menu's "Print Pre&view...".
//
//   GridPreview w(pages, this);  ui::RunModal(w);
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <vector>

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

class GridPreview : public QDialog {
public:
    GridPreview(std::vector<prn::RecordedPage> pages, double pageWidth, double pageHeight, QWidget* parent = nullptr);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    int currentPage() const { return current_; }  // 1-based
    void showPage(int page);
    // "Page \p of \P" with the numbers put in.
    std::string pageText() const;

    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblPage = nullptr;

private:
    std::vector<prn::RecordedPage> pages_;
    GridPreviewPage* view_ = nullptr;
    int current_ = 1;
};
