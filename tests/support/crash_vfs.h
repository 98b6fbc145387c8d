// For crash tests: a SQLite file system that passes everything to the default one and counts the
// operations that change files (xWrite, xSync, xTruncate of a file, xDelete of a file), calling a
// function before each, where a test may stop the process. Installed as the default, so every database
// the process opens afterwards goes through it.
#pragma once

#include <string>

namespace testsupport {

enum class VfsOp { Write, Sync, Truncate, Delete };

const char* VfsOpName(VfsOp op);

// Called before each counted operation with the file's path (as SQLite named it).
using VfsHook = void (*)(VfsOp op, const char* path);

// Registers the counting file system as the default (once) and sets the function; null stops calling.
void InstallCountingVfs(VfsHook hook);

}  // namespace testsupport
