// Every path the suite names goes through one resolver: the system writes Windows paths ("\POSDATA\",
// AppPath + "\Sdata.tvy"); here backslashes become slashes and each component is matched
// case-insensitively against what exists, so POSDATA and posdata are one folder. A new name keeps the
// spelling given.
#pragma once

#include <string>
#include <string_view>

namespace files {

// The path on this machine. A drive-letter path ("c:\pos") or a server share ("\\server\share")
// cannot be reached here and throws rt::RuntimeError 76 (path not found).
std::string ResolvePath(std::string_view path);

}  // namespace files
