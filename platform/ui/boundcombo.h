// A drop-down list bound to a query, with a box the user may also type into: it offers one field of each
// row, reading its rows a page at a time from a source as the list scrolls (ui::BoundListModel), and its
// text is whatever the box holds: a row chosen from the list, or what was typed. Typing completes the
// box with the first row that begins with what was typed (small and capital letters alike), the rest of
// it marked, found by a keyed read of the source wherever it lies; the list opens on that row.
//
//   ui::BoundCombo combo(this);
//   combo.setSource(&customers);           // not owned; reads the first page, the box left empty
//   std::string code = combo.Text();       // the box's text
#pragma once

#include <QComboBox>
#include <QString>
#include <string>

#include "platform/ui/boundlist.h"

namespace ui {

class BoundCombo : public QComboBox {
public:
    explicit BoundCombo(QWidget* parent = nullptr);

    // Reads the rows anew from `source` (not owned; nullptr empties the list); the box's text stays.
    // Errors of the first read are thrown.
    void setSource(BoundSource* source);
    std::string Text() const;
    void setText(const std::string& text);
    // Rows held, and whether the last of them is the list's last.
    int loadedRows() const { return model_->loaded(); }
    bool complete() const { return model_->complete(); }
    const BoundRow& row(int i) const { return model_->row(i); }

private:
    // The box's text as the user edited it: completed from the source when it grew.
    void Typed(const QString& text);

    BoundListModel* model_;
    QString typed_;
    bool placing_ = false;  // typing is putting the box on its row  // the text the user typed, without the completion marked after it
};

}  // namespace ui
