// Files shown in the desktop's own viewers: the program's help and text reports. The opener is
// injectable so that tests see what would be opened and nothing starts.
#pragma once

#include <functional>
#include <string>

namespace dev {

// Opens a file with the desktop's viewer for its type; false when nothing could be started.
using FileOpener = std::function<bool(const std::string& path)>;

// The opener of the running desktop (QDesktopServices).
FileOpener DesktopOpener();

enum class ViewStatus { Shown, NotFound, NotStarted };

// Opens a text file (a report) in the desktop's viewer.
ViewStatus OpenTextFile(const std::string& path, const FileOpener& opener);

// The message a caller shows for a status other than Shown.
std::string ViewMessage(ViewStatus status, const std::string& path);

}  // namespace dev
