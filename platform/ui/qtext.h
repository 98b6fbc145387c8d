// The windows' one conversion of the procedures' text (UTF-8 std::string) into Qt's.
#pragma once

#include <QString>
#include <string>

namespace ui {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace ui
