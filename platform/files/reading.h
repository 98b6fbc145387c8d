// Reading a file the suite did not write this minute: opened as OpenForReading opens it (a regular file
// only, never through a link at its name, never waiting on a FIFO or a device), and read within a bound.
// A settings file, a station file, a list of choices: every whole-file read of the suite is of a small
// file, so a file grown huge (a sparse file of 64 GB, a device's endless bytes) is refused with its
// length, never taken into memory.
//
//   const std::string bytes = files::ReadWholeFile(files::ResolvePath(path));   // 53, 58, kFileTooLarge ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/seam.h"

namespace files {

// The most bytes a whole-file read takes unless its caller gives another bound: far above any file the
// suite reads whole.
inline constexpr int64_t kWholeFileLimit = int64_t(16) << 20;

// A file longer than its read's bound; the text names the file, its length and the bound.
inline constexpr int kFileTooLarge = 517;
// A file that changed while it was read, or since it was opened for a run (files::FileTable's watch);
// the text names the file and what became of it.
inline constexpr int kFileChanged = 518;

[[noreturn]] void FileTooLarge(const std::string& path, int64_t length, int64_t limit);

// The whole of the regular file a resolved path names, as OpenForReading opens it: 53 when it is
// missing, 58 ("… is not a plain file") for a link, a FIFO, a folder or a device, kFileTooLarge past
// `limit` bytes (told by its length before anything is read, and by the bytes themselves for a file whose
// length the system does not tell), and the system's errors with their reason.
std::string ReadWholeFile(const std::string& resolvedPath, int64_t limit = kWholeFileLimit,
                          seam::Site site = seam::Site::current());

// The same from a descriptor open for reading (the name is not opened again); `path` names it in errors.
std::string ReadWholeDescriptor(int fd, const std::string& path, int64_t limit = kWholeFileLimit,
                                seam::Site site = seam::Site::current());

// A file that should hold text a person keeps and holds a byte no text holds (a zero byte, a control
// character): random bytes, a database, a file damaged on the disk. The text names the file and the byte.
inline constexpr int kNotText = 522;

// The lines of a text a person keeps with an editor (a statement printed on receipts), read whole as
// ReadWholeFile reads it (one open, within `limit`) and checked to be text: a byte below 32 other than a
// tab, a line end or a form feed, or a DEL, is kNotText; DOS end marks (1A) that close the file are no
// text of it. The lines end at CR LF, LF or CR (the last one need not end); after a UTF-8 byte-order
// mark the text is UTF-8 when it is valid UTF-8, else Windows-1252, as FileTable's Encoding::UserText
// reads it. An empty file is no lines.
std::vector<std::string> ReadTextLines(const std::string& resolvedPath, int64_t limit = kWholeFileLimit,
                                       seam::Site site = seam::Site::current());
// The same from the bytes of a file already read (one opened under a sharing request); `path` names it.
std::vector<std::string> TextLines(std::string bytes, const std::string& path);

// A number with its thousands marked ("68,719,476,736"), for the texts of this layer.
std::string ThousandsText(int64_t n);

}  // namespace files
