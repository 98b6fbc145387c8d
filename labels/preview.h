// The bar-code control on screen: its caption's bars across the widget on its back colour, hidden with
// Visible. The symbol and the numbered properties are the logic library's Barcod; this only paints.
#pragma once

#include <QWidget>

#include "labels/barcode.h"

class BarcodePreview : public QWidget {
public:
    explicit BarcodePreview(QWidget* parent = nullptr);

    // The control's values; Refresh shows what they hold.
    labels::Barcod Control;
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
};
