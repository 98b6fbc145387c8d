// The label program's own picture: a sheet of bar-code labels, drawn for the splash window's background
// and the print-media window.
#pragma once

#include <QImage>
#include <QSize>

namespace labels {

QImage ProductPicture(QSize size);

}  // namespace labels
