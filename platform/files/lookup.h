// The file layer's own look-ups, shared by its parts and used by no caller outside it.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace files {

// ResolvePath, also telling what the look-ups met at the end of the path, so that the caller need not
// look again: Missing when no entry of some name was found (the path names nothing), Stat when `st`
// holds the lstat of the path as resolved, Unknown otherwise.
struct Lookup {
    enum What { Missing, Stat, Unknown } what = Unknown;
    struct stat st {};
};
std::string ResolvePath(std::string_view path, Lookup* lookup);

// The path as ResolvePath gives it when every name is on disk as spelled (absolute, with slashes,
// "." and doubled separators dropped); "" for a path that ResolvePath must see whole (empty, a drive
// letter or share, "..", a trailing separator).
std::string SpelledPath(std::string_view path);

}  // namespace files
