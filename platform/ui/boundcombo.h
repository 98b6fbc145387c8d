// A drop-down list bound to a query, with a box the user may also type into: it offers one field of each
// row, reading its rows a page at a time from a source as the list scrolls (ui::BoundListModel), and its
// text is whatever the box holds: a row chosen from the list, or what was typed.
//
//   ui::BoundCombo combo(this);
//   combo.setSource(&customers);           // not owned; reads the first page, the box left empty
//   std::string code = combo.Text();       // the box's text
#pragma once

#include <QComboBox>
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
    // Rows read so far.
    int loadedRows() const { return model_->loaded(); }

private:
    BoundListModel* model_;
};

}  // namespace ui
