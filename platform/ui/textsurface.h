// A window's drawing surface of fixed-pitch text: the lines of a ui::TextLines, each in its colour, on
// the surface's back colour, from its top-left corner. What is drawn stays: the surface paints its lines
// again whenever it is uncovered or moved. The font is the one given (a fixed-pitch one, so that the
// character columns line up).
//
//   ui::TextSurface s(this);
//   s.setFont(QFont("Courier New", 9.75));
//   s.setBackColor(128 + 128 * 256 + 128 * 65536);
//   s.lines().PrintAt(3, "Total:");  s.lines().EndLine();  s.update();
//   s.showLines(lines);                                    // or replace them whole
#pragma once

#include <QWidget>

#include "platform/ui/textlines.h"

namespace ui {

class TextSurface : public QWidget {
public:
    explicit TextSurface(QWidget* parent = nullptr);

    void setBackColor(long colour);
    long backColor() const { return back_; }

    // The lines drawn; after changing them, update() shows the change.
    TextLines& lines() { return lines_; }
    const TextLines& lines() const { return lines_; }
    void showLines(const TextLines& lines);
    void Cls();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TextLines lines_;
    long back_ = 0xFFFFFF;
};

}  // namespace ui
