// Every path the suite names goes through one resolver: the system writes Windows paths ("\POSDATA\",
// AppPath + "\Sdata.tvy"); here backslashes become slashes and each component is matched
// case-insensitively against what exists, so POSDATA and posdata are one folder. A new name keeps the
// spelling given.
#pragma once

#include <string>
#include <string_view>

namespace files {

// The path on this machine. A drive-letter path ("c:\pos") or a server share ("\\server\share")
// cannot be reached here and throws rt::RuntimeError 76 (path not found). A relative path is taken
// from the current folder; the result is absolute, and keeps a trailing separator when one was given
// (so that a folder with its separator can still be joined to a name). An empty path gives "".
std::string ResolvePath(std::string_view path);
// True when `path` is already in the form ResolvePath gives back unchanged for a path whose every name
// is on disk as spelled: absolute, with '/' alone between its names, none of them empty, "." or "..",
// and no separator at the end.
bool InResolvedForm(std::string_view path);

// The current folder, which relative paths start from (the process's working folder).
// ChDir resolves its argument; a folder that does not exist throws 76.
void ChDir(std::string_view path);
std::string CurDir();

// Case-insensitive comparison of two names as the file system of the system compared them: ASCII and
// the letters of Windows-1252 (À-Þ, Š, Œ, Ž, Ÿ) match their small forms.
bool SameName(std::string_view a, std::string_view b);

// True when a name matches a pattern of "*" (any run) and "?" (one character), ignoring case.
// "*.*" matches every name, also one without a point.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace files
