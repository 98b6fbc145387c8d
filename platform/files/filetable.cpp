#include "platform/files/filetable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include "platform/files/access.h"
#include "platform/files/create.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"

namespace files {

namespace {

constexpr size_t kCacheSize = 64 * 1024;
constexpr int kZoneWidth = 14;

// The 1-based line of the text at `offset` in a source with BytesAt (the bytes from an offset, empty at
// the end): CR LF, LF and CR each end a line.
template <class Source>
int64_t LineAt(Source& source, int64_t offset) {
    int64_t line = 1;
    bool afterCr = false;
    for (int64_t at = 0; at < offset;) {
        const std::string chunk = source.BytesAt(at, static_cast<size_t>(std::min<int64_t>(offset - at, 1 << 20)));
        if (chunk.empty()) break;
        for (const char c : chunk) {
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') ++line;
        }
        at += static_cast<int64_t>(chunk.size());
    }
    return line;
}

std::string Thousands(size_t n) {
    std::string digits = std::to_string(n);
    for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

[[noreturn]] void QuoteNeverCloses(int64_t line) {
    throw rt::RuntimeError(kQuoteNeverCloses, "The file ends inside a quoted item: the quote opened on line " +
                                                  std::to_string(line) + " is never closed.");
}

[[noreturn]] void ZeroByteInText(int64_t line) {
    throw rt::RuntimeError(kZeroByteInText, "Line " + std::to_string(line) +
                                                " of the file holds a zero byte amid its text: the file is damaged "
                                                "there (a stretch of it never written), or it is Unicode text saved "
                                                "without its mark.");
}

[[noreturn]] void TooLong(const char* what, int64_t line) {
    throw rt::RuntimeError(kItemTooLong, std::string(what) + " of the file that begins on line " +
                                             std::to_string(line) + " is longer than " + Thousands(kItemLengthLimit) +
                                             " bytes (1 MB): the file is not comma-delimited text, or a quote in it "
                                             "is never closed.");
}

// Where the bytes the file holds go on from `at`: `at` itself where it holds bytes there (or the system
// cannot tell), past a stretch never written (a hole of a sparse file, which reads as zero bytes) where
// one begins at `at`, the file's length where only such a stretch follows.
int64_t PastHole(const FileHandle& handle, int64_t at) {
    const off_t data = ::lseek(handle.fd(), static_cast<off_t>(at), SEEK_DATA);
    if (data >= 0) return std::max<int64_t>(at, data);
    if (errno != ENXIO) return at;
    return std::max(at, handle.size());
}

// Where the last stretch of written bytes from `from` on ends: the file's length, or less where the file
// ends in a stretch never written (a sparse file grown long). Found by the system's map of the file,
// without reading its zeros.
int64_t WrittenEnd(const FileHandle& handle, int64_t from) {
    const int64_t length = handle.size();
    int64_t end = from;
    for (int64_t at = from; at < length;) {
        const off_t data = ::lseek(handle.fd(), static_cast<off_t>(at), SEEK_DATA);
        if (data < 0) return errno == ENXIO ? end : length;
        const off_t hole = ::lseek(handle.fd(), data, SEEK_HOLE);
        if (hole < 0) return length;
        end = std::min<int64_t>(hole, length);
        if (hole <= data) return length;  // a map that does not move on: read it all
        at = hole;
    }
    return std::max(end, from);
}

// Whether the whole file is valid UTF-8 from `from` on, read a piece at a time: a file of any size is
// judged without being held in memory, and a stretch of it never written (zero bytes) without reading it.
bool IsValidUtf8From(const FileHandle& handle, int64_t from) {
    std::string piece;
    // A piece of at most 1 MB, no larger than the file needs: a small file (the most of them) costs no
    // megabyte laid out for it.
    std::string buffer;
    buffer.resize(static_cast<size_t>(std::clamp<int64_t>(handle.size() - from + 1, 1, 1 << 20)));
    for (int64_t at = from;;) {
        if (const int64_t data = PastHole(handle, at); data > at) {
            // Zero bytes, each a character of its own; a sequence they cut short is no character.
            piece.push_back('\0');
            if (!rt::IsValidUtf8(piece)) return false;
            piece.clear();
            at = data;
            if (at >= handle.size()) return true;
        }
        const size_t got = handle.readAt(at, buffer.data(), buffer.size());
        at += static_cast<int64_t>(got);
        piece.append(buffer.data(), got);
        if (got == 0) return rt::IsValidUtf8(piece);
        // Judge up to the last sequence that the piece holds whole; the rest waits for the next piece.
        size_t cut = piece.size();
        for (size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
            const auto lead = static_cast<unsigned char>(piece[piece.size() - back]);
            if (lead < 0xC0) continue;
            const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (length > back) cut = piece.size() - back;
            break;
        }
        if (!rt::IsValidUtf8(std::string_view(piece).substr(0, cut))) return false;
        piece.erase(0, cut);
    }
}

[[noreturn]] void BadRecordNumber() { throw rt::RuntimeError(63, "Bad record number"); }
[[noreturn]] void BadRecordLength() { throw rt::RuntimeError(59, "Bad record length"); }
[[noreturn]] void BadFileMode() { throw rt::RuntimeError(rt::err::kBadFileMode); }

template <class T>
std::string LittleEndian(T value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));  // the machines we run on are little-endian
    return out;
}

template <class T>
T FromLittleEndian(const std::string& bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

}  // namespace

// A file as it was seen: which file, how long, when it last changed.
struct Seen {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t length = 0;
    int64_t modified = 0;  // nanoseconds
    bool sameContent(const Seen& o) const { return length == o.length && modified == o.modified; }
    bool sameFile(const Seen& o) const { return device == o.device && inode == o.inode; }
};

namespace {

Seen SeenOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

Seen SeenNow(const FileHandle& handle) {
    struct stat st;
    if (::fstat(handle.fd(), &st) != 0) ThrowForErrno(errno, handle.path());
    return SeenOf(st);
}

[[noreturn]] void Changed(const std::string& path, const Seen& then, const Seen& now, int64_t read) {
    std::string what;
    if (now.length < read) {
        what = " was cut short while it was read: it is " + ThousandsText(now.length) + " bytes long now, and " +
               ThousandsText(read) + " bytes of it had been read.";
    } else if (now.length != then.length) {
        what = " changed while it was read: it was " + ThousandsText(then.length) + " bytes long when it was opened, "
               "and is " + ThousandsText(now.length) + " now.";
    } else {
        what = " was written to while it was read.";
    }
    throw rt::RuntimeError(kFileChanged, "The file " + path + what + "  Nothing more of it is read.");
}

// The bytes of the delimited forms' end mark: a DOS end-of-file mark and the zero bytes of a file whose
// tail was never written.
bool EndMarkByte(int c) { return c == 0x1A || c == 0; }
bool TailByte(int c) { return EndMarkByte(c) || c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// Where the text of a delimited file ends: at the first end-mark byte of the run of end marks, line ends
// and blanks that closes the file, when that run holds an end mark; else at the file's end. Read from the
// end back, a piece at a time.
int64_t TextEnd(const FileHandle& handle, int64_t from) {
    const int64_t length = handle.size();
    int64_t textEnd = length;
    // A stretch never written that ends the file is zero bytes, end marks all: the text ends at its start
    // or before, whatever its length.
    int64_t scanFrom = length;
    if (const int64_t written = WrittenEnd(handle, from); written < length) textEnd = scanFrom = written;
    std::string piece;
    for (int64_t at = scanFrom; at > from;) {
        const int64_t start = std::max(from, at - 65536);
        piece.resize(static_cast<size_t>(at - start));
        piece.resize(handle.readAt(start, piece.data(), piece.size()));
        for (size_t i = piece.size(); i-- > 0;) {
            const int c = static_cast<unsigned char>(piece[i]);
            if (!TailByte(c)) return textEnd;
            if (EndMarkByte(c)) textEnd = start + static_cast<int64_t>(i);
        }
        if (piece.size() != static_cast<size_t>(at - start)) break;  // shorter than its length: the run ends
        at = start;
    }
    return textEnd;
}

}  // namespace

struct FileTable::Entry {
    FileHandle handle;  // the file written and read (the temporary file of a whole-file replacement)
    Mode mode = Mode::Input;
    int64_t recordLength = 128;
    bool utf8 = false;  // read as UTF-8 rather than Windows-1252
    bool delimited = false;        // ItemForm::Delimited or DelimitedLines
    bool skipBlankLines = false;   // ItemForm::Delimited
    int64_t pos = 0;    // 0-based byte offset of the next statement
    int64_t itemEnd = 0;  // where the delimiter after the last item read begins
    int column = 1;     // Print # column
    bool eofHit = false;
    bool pendingComma = false;  // the last item ended at a comma: one more (maybe empty) item follows

    // Whole-file replacement: the file the name held, held with the sharing request while its replacement
    // is written (not open where the name held nothing), and the new file, written through `handle`.
    FileHandle target;
    std::optional<CreatedFile> created;
    // A statement of this open failed: a file this open made that ends empty goes again at its close.
    bool failed = false;

    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry() { DropIfFailedEmpty(); }
    // A file this open made at a name that held nothing, still empty after a failed write: no empty file is
    // left in place of what the write was to make.
    void DropIfFailedEmpty() noexcept {
        if (failed) handle.removeIfMadeEmpty();
    }

    std::string cache;
    int64_t cacheStart = 0;

    // Input: the path as given at the open, and the file as it was then (OpenOptions::unchanging).
    std::string given;
    std::optional<Seen> watched;
    int64_t furthest = 0;  // the furthest byte read of it
    // The delimited forms: where the file's text ends (TextEnd).
    int64_t textEnd = INT64_MAX;
    bool userText = false;  // Encoding::UserText
    int64_t start = 0;      // where the text begins (past a byte-order mark)

    // An unchanging file as it was at its open (kFileChanged when it is not); its bytes up to `read` have
    // been read (the furthest any read went counts).
    void CheckWatched(int64_t read) {
        if (!watched) return;
        furthest = std::max(furthest, read);
        const Seen now = SeenNow(handle);
        if (!now.sameContent(*watched)) Changed(handle.path(), *watched, now, furthest);
    }

    int Peek() {
        if (pos >= textEnd) {
            CheckWatched(pos);
            return -1;
        }
        if (pos < cacheStart || pos >= cacheStart + static_cast<int64_t>(cache.size())) {
            cache.resize(kCacheSize);
            cache.resize(handle.readAt(pos, cache.data(), cache.size()));
            cacheStart = pos;
            // Each piece read, the last (empty) one included, finds the file as it was.
            CheckWatched(pos);
            if (cache.empty()) return -1;
        }
        return static_cast<unsigned char>(cache[static_cast<size_t>(pos - cacheStart)]);
    }
    std::string Decode(const std::string& bytes) const { return utf8 ? bytes : rt::FromAnsi(bytes); }
    std::string BytesAt(int64_t from, size_t length) {
        std::string out(length, '\0');
        out.resize(handle.readAt(from, out.data(), out.size()));
        return out;
    }
    // The bytes from `from` up to `to` (0-based, `to` excluded), from the cache when it holds them.
    std::string Bytes(int64_t from, int64_t to) {
        if (from >= cacheStart && to <= cacheStart + static_cast<int64_t>(cache.size()))
            return cache.substr(static_cast<size_t>(from - cacheStart), static_cast<size_t>(to - from));
        std::string out(static_cast<size_t>(to - from), '\0');
        out.resize(handle.readAt(from, out.data(), out.size()));
        return out;
    }

    // ItemForm::Delimited, where a line begins (no item pending after a comma): passes over the lines
    // that are empty or hold only blanks (zero bytes among them: a stretch of a file never written is no
    // record), and over blanks that end the file.
    void SkipBlankLines() {
        if (!skipBlankLines || pendingComma) return;
        for (;;) {
            const int64_t lineStart = pos;
            while (Peek() == ' ' || Peek() == '\t' || Peek() == 0) ++pos;
            const int c = Peek();
            if (c == '\r') {
                ++pos;
                if (Peek() == '\n') ++pos;
            } else if (c == '\n') {
                ++pos;
            } else {
                if (c >= 0) pos = lineStart;
                return;
            }
        }
    }
};

FileTable::FileTable() = default;

FileTable::~FileTable() {
    // A whole-file replacement not closed goes with its entry, leaving the old file.
}

int FileTable::FreeFile() const {
    for (int n = 1; n <= 255; ++n)
        if (!open_.count(n)) return n;
    throw rt::RuntimeError(rt::err::kTooManyFiles);
}

bool FileTable::IsOpen(int fileNo) const { return open_.count(fileNo) != 0; }

void FileTable::Open(std::string_view path, Mode mode, int fileNo, const OpenOptions& options, seam::Site site) {
    const seam::ScopedSite scope(site);
    if (fileNo < 1 || fileNo > 511) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    if (open_.count(fileNo)) throw rt::RuntimeError(rt::err::kFileAlreadyOpen);

    auto e = std::make_unique<Entry>();
    e->mode = mode;
    // Every open that may make or write the file at a name given to it (a typed port, a chosen export, an
    // append): refused before anything is opened at a name of the store's own files, there yet or not,
    // unless it is the store's own writer of that file.
    const bool writes = mode == Mode::Output || mode == Mode::Append ||
                        ((mode == Mode::Binary || mode == Mode::Random) && options.access != Access::Read);
    if (writes && !options.storeFile) {
        const std::string why = OutputRefusal(path);
        if (!why.empty()) throw rt::RuntimeError(rt::err::kPathFileAccess, why);
    }
    switch (mode) {
        case Mode::Input:
            e->handle = FileHandle::Open(path, Access::Read, options.share, Create::MustExist);
            if (const int64_t length = e->handle.size(); length > options.maxLength)
                FileTooLarge(e->handle.path(), length, options.maxLength);
            e->given = std::string(path);
            if (options.unchanging) e->watched = SeenNow(e->handle);
            StartInput(*e, options, nullptr);
            break;
        case Mode::Output:
            if (options.replaceWhole) {
                // A name held by anything but a plain file (a link, a FIFO, a folder) is refused with 58 and
                // nothing is written through it: the way for every file at a name the user chose.
                const std::string resolved = ResolvePath(path);
                RefuseUnlessPlainFile(resolved);
                // The file the name holds is held with the sharing request while its replacement is written.
                // A name that holds nothing is given nothing until the new file is whole: no empty file stands
                // under it meanwhile, and none is left when the write fails or the program ends first.
                e->target = OpenIfThere(path, Access::Write, options.share);
                const std::string at = e->target.isOpen() ? e->target.path() : resolved;
                e->created = CreatedFile::At(at, {.way = Way::ReplaceWhole, .keepReplacedMode = true,
                                                  .storeFile = options.storeFile});
                e->handle = FileHandle::Over(e->created->fd(), at, Access::Write);
            } else if (options.afresh) {
                e->handle = FileHandle::Open(path, Access::Write, options.share, Create::Afresh);
            } else {
                e->handle = FileHandle::Open(path, Access::Write, options.share, Create::IfMissing);
                // Emptied only once the sharing is granted: a refused open leaves the file as it was.
                if (e->handle.size() > 0) e->handle.truncate(0);
            }
            break;
        case Mode::Append: {
            // Not the system's appending mode, which other machines sharing the file do not honour: each
            // statement finds the end under the file's append lock (Emit).
            e->handle = FileHandle::Open(path, Access::Write, options.share, Create::IfMissing);
            e->pos = e->handle.size();
            break;
        }
        case Mode::Binary:
        case Mode::Random: {
            if (mode == Mode::Random) {
                if (options.recordLength < 1) BadRecordLength();
                e->recordLength = options.recordLength;
            }
            if (options.afresh) {
                e->handle = FileHandle::Open(path, options.access.value_or(Access::ReadWrite), options.share,
                                             Create::Afresh);
            } else if (options.access) {
                Create c = *options.access == Access::Read ? Create::MustExist : Create::IfMissing;
                e->handle = FileHandle::Open(path, *options.access, options.share, c);
            } else {
                try {
                    e->handle = FileHandle::Open(path, Access::ReadWrite, options.share, Create::IfMissing);
                } catch (const rt::RuntimeError& err) {
                    if (err.number() != rt::err::kPathFileAccess) throw;
                    e->handle = FileHandle::Open(path, Access::Read, options.share, Create::MustExist);
                }
            }
            break;
        }
    }
    open_[fileNo] = std::move(e);
}

void FileTable::StartInput(Entry& e, const OpenOptions& options, const Entry* judged) {
    e.delimited = options.items == ItemForm::Delimited || options.items == ItemForm::DelimitedLines;
    e.skipBlankLines = options.items == ItemForm::Delimited;
    e.userText = options.encoding == Encoding::UserText;
    // The same open file read again as it was read before (and watched against change): judged once.
    if (judged && judged->userText == e.userText && judged->delimited == e.delimited) {
        e.start = e.pos = judged->start;
        e.utf8 = judged->utf8;
        e.textEnd = judged->textEnd;
        return;
    }
    if (e.userText) {
        if (e.BytesAt(0, 3) == "\xEF\xBB\xBF") e.pos = 3;  // whatever follows it
        e.utf8 = IsValidUtf8From(e.handle, e.pos);
    }
    e.start = e.pos;
    if (e.delimited) e.textEnd = TextEnd(e.handle, e.pos);
}

void FileTable::OpenAgain(int of, int fileNo, Mode mode, const OpenOptions& options) {
    if (fileNo < 1 || fileNo > 511) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    if (open_.count(fileNo)) throw rt::RuntimeError(rt::err::kFileAlreadyOpen);
    if (mode != Mode::Input && mode != Mode::Binary) BadFileMode();
    Entry& source = Get(of);
    if (source.mode != Mode::Input) BadFileMode();
    auto e = std::make_unique<Entry>();
    e->mode = mode;
    e->handle = FileHandle::Over(source.handle.fd(), source.handle.path(), Access::Read);
    e->given = source.given;
    e->watched = source.watched;
    if (mode == Mode::Input) {
        e->CheckWatched(0);
        StartInput(*e, options, &source);
    }
    open_[fileNo] = std::move(e);
}

void FileTable::CheckUnchanged(int fileNo) {
    Entry& e = GetSequential(fileNo, false);
    e.CheckWatched(e.pos);
}

std::optional<std::string> FileTable::ChangedSinceOpen(int fileNo) {
    Entry& e = GetSequential(fileNo, false);
    const Seen now = SeenNow(e.handle);
    struct stat named;
    std::string path;
    try {
        path = ResolvePath(e.given);
    } catch (const rt::RuntimeError&) {
        path.clear();
    }
    if (path.empty() || ::stat(path.c_str(), &named) != 0 || !SeenOf(named).sameFile(now))
        return "The file " + e.handle.path() + " has been moved, deleted or saved over since it was opened.";
    if (e.watched && !now.sameContent(*e.watched))
        return "The file " + e.handle.path() + " has been changed since it was opened.";
    return std::nullopt;
}

ReadAgain::ReadAgain(FileTable& table, int of, Mode mode, const OpenOptions& options)
    : table_(table), fileNo_(table.FreeFile()) {
    table_.OpenAgain(of, fileNo_, mode, options);
}

ReadAgain::~ReadAgain() {
    try {
        table_.Close(fileNo_);
    } catch (const rt::RuntimeError&) {
    }
}

void FileTable::Finish(int fileNo, bool commit) {
    auto it = open_.find(fileNo);
    if (it == open_.end()) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    std::unique_ptr<Entry> e = std::move(it->second);
    open_.erase(it);
    if (!e->created) return;  // closing the handle lets the file go (a made file that ends empty after a failed write goes)
    e->handle.close();
    if (!commit || e->failed) {
        e->created->abandon();
        return;
    }
    e->created->commit();
}

void FileTable::Close(int fileNo) { Finish(fileNo, true); }
void FileTable::Abandon(int fileNo) { Finish(fileNo, false); }

void FileTable::CloseAll() {
    // A clean-up while an exception is handled or unwinds (a catch's CloseAll): a whole-file replacement
    // still open was left part way by its writer, and is abandoned.
    const bool leaving = std::current_exception() != nullptr || std::uncaught_exceptions() > 0;
    std::optional<rt::RuntimeError> first;
    while (!open_.empty()) {
        try {
            Finish(open_.begin()->first, !leaving);
        } catch (const rt::RuntimeError& err) {
            if (!first) first = err;
        }
    }
    if (first) throw *first;
}

FileTable::Entry& FileTable::Get(int fileNo) {
    auto it = open_.find(fileNo);
    if (it == open_.end()) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    return *it->second;
}

FileTable::Entry& FileTable::GetSequential(int fileNo, bool writing) {
    Entry& e = Get(fileNo);
    bool ok = writing ? (e.mode == Mode::Output || e.mode == Mode::Append) : e.mode == Mode::Input;
    if (!ok) BadFileMode();
    return e;
}

FileTable::Entry& FileTable::GetPositioned(int fileNo) {
    Entry& e = Get(fileNo);
    if (e.mode != Mode::Binary && e.mode != Mode::Random) BadFileMode();
    return e;
}

const FileHandle& FileTable::Handle(int fileNo) {
    Entry& e = Get(fileNo);
    return e.target.isOpen() ? e.target : e.handle;
}

bool FileTable::Eof(int fileNo) {
    Entry& e = Get(fileNo);
    switch (e.mode) {
        case Mode::Input:
            e.SkipBlankLines();
            return e.Peek() < 0;
        case Mode::Output:
        case Mode::Append: return true;
        default: return e.eofHit;
    }
}

int64_t FileTable::Lof(int fileNo) { return Get(fileNo).handle.size(); }

int64_t FileTable::Seek(int fileNo) {
    Entry& e = Get(fileNo);
    if (e.mode == Mode::Random) return e.pos / e.recordLength + 1;
    return e.pos + 1;
}

void FileTable::Seek(int fileNo, int64_t position) {
    Entry& e = Get(fileNo);
    if (position < 1) BadRecordNumber();
    e.pos = e.mode == Mode::Random ? (position - 1) * e.recordLength : position - 1;
    e.pendingComma = false;
    e.eofHit = false;
}

FileTable::ReadPoint FileTable::GetReadPoint(int fileNo) {
    Entry& e = GetSequential(fileNo, false);
    return {e.pos + 1, e.pendingComma};
}

void FileTable::SetReadPoint(int fileNo, const ReadPoint& point) {
    Seek(fileNo, point.position);
    GetSequential(fileNo, false).pendingComma = point.pendingComma;
}

int64_t FileTable::Loc(int fileNo) {
    Entry& e = Get(fileNo);
    switch (e.mode) {
        case Mode::Random: return e.pos / e.recordLength;
        case Mode::Binary: return e.pos;
        default: return e.pos / 128;
    }
}

// ---- sequential output ----

void FileTable::Emit(Entry& e, std::string_view bytes) {
    try {
        if (e.mode == Mode::Append) {
            e.pos = e.handle.append(bytes);
        } else {
            e.handle.writeAt(e.pos, bytes);
            e.pos += static_cast<int64_t>(bytes.size());
        }
    } catch (...) {
        e.failed = true;
        // A file written in place ends where the statement began (an append cuts itself back): never a
        // part of a line that the disk took before it filled.
        if (e.mode == Mode::Output && !e.created) {
            try {
                e.handle.truncate(e.pos);
            } catch (const rt::RuntimeError&) {
            }
        }
        throw;
    }
    e.cache.clear();
}

void FileTable::Write(int fileNo, const std::vector<Value>& items) {
    Entry& e = GetSequential(fileNo, true);
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        if (const auto* text = std::get_if<std::string>(&items[i].storage())) (void)KeptText(*text, items[i].field());
        out += rt::ToAnsi(WriteItemText(items[i]));
    }
    out += "\r\n";
    Emit(e, out);
    e.column = 1;
}

void FileTable::PrintLine(int fileNo, const Value& value) {
    Entry& e = GetSequential(fileNo, true);
    Emit(e, LineBytes(value));
    e.column = 1;
}

void FileTable::Print(int fileNo, const std::vector<PrintItem>& items) {
    Entry& e = GetSequential(fileNo, true);
    std::string out;
    int col = e.column;
    auto emit = [&](const std::string& bytes) {
        out += bytes;
        size_t nl = bytes.find_last_of("\r\n");
        col = nl == std::string::npos ? col + static_cast<int>(bytes.size()) : static_cast<int>(bytes.size() - nl);
    };
    bool endLine = true;
    for (const auto& item : items) {
        endLine = true;
        switch (item.kind()) {
            case PrintItem::Kind::Value: emit(rt::ToAnsi(PrintItemText(item.value()))); break;
            case PrintItem::Kind::Semicolon: endLine = false; break;
            case PrintItem::Kind::Zone: {
                int next = ((col - 1) / kZoneWidth + 1) * kZoneWidth + 1;
                emit(std::string(static_cast<size_t>(next - col), ' '));
                endLine = false;
                break;
            }
            case PrintItem::Kind::Tab: {
                int to = item.n() < 1 ? 1 : item.n();
                if (col > to) emit("\r\n");
                emit(std::string(static_cast<size_t>(to - col), ' '));
                break;
            }
            case PrintItem::Kind::Spc: emit(std::string(static_cast<size_t>(item.n() > 0 ? item.n() : 0), ' ')); break;
        }
    }
    if (endLine) emit("\r\n");
    Emit(e, out);
    e.column = col;
}

// ---- sequential input ----

namespace {

// Whether the source's line goes on from `from` to its end (a line end, or the end of the source) in zero
// bytes and blanks alone, read a piece at a time.
template <class Source>
bool BlankOrZeroToLineEnd(Source& e, int64_t from) {
    for (int64_t at = from;;) {
        const std::string piece = e.BytesAt(at, 65536);
        for (const char c : piece) {
            if (c == '\r' || c == '\n') return true;
            if (c != 0 && c != ' ' && c != '\t') return false;
        }
        if (piece.size() < 65536) return true;
        at += static_cast<int64_t>(piece.size());
    }
}

// One Input # item from a source with Peek() (the next byte, -1 at the end), a byte offset `pos`, the
// pending-comma state and `itemEnd` (set to where the delimiter after the item begins); `decode` turns
// the item's bytes into UTF-8; `delimited`: a quoted item runs over line ends and a doubled quote inside
// it is one quote. The file statements and LineItems read with this one scanner, so an item is the same
// wherever it is read.
template <class Source, class Decode>
InputItem ScanItem(Source& e, Decode decode, bool delimited) {
    if (e.Peek() < 0) {
        if (!e.pendingComma) throw rt::RuntimeError(rt::err::kInputPastEnd);
        e.pendingComma = false;
        e.itemEnd = e.pos;
        return {};
    }
    const bool beginsLine = !e.pendingComma;
    e.pendingComma = false;
    while (e.Peek() == ' ' || e.Peek() == '\t') ++e.pos;

    auto atDelimiter = [&] {
        int c = e.Peek();
        return c < 0 || c == ',' || c == '\r' || c == '\n';
    };
    InputItem item;
    std::string raw;
    const int64_t start = e.pos;
    // An item is bounded: a quote that never closes in a file of any size, or a file of no delimiters,
    // ends here rather than in memory.
    auto append = [&](int c) {
        if (raw.size() >= kItemLengthLimit) TooLong("An item", LineAt(e, start));
        if (c == 0 && delimited) ZeroByteInText(LineAt(e, e.pos));
        raw += static_cast<char>(c);
    };
    if (e.Peek() == '"') {
        ++e.pos;
        bool closed = false;
        for (int c = e.Peek(); c >= 0 && (delimited || (c != '\r' && c != '\n')); c = e.Peek()) {
            ++e.pos;
            if (c == '"') {
                closed = e.Peek() != '"';
                if (closed) break;  // the closing quote
                ++e.pos;            // two quotes stand for one (Write # doubles a quote inside a text)
            }
            append(c);
        }
        // In the delimited forms a quoted item runs over line ends, so one whose quote never closes
        // would take the rest of the file as its text: the file is refused instead.
        if (delimited && !closed) QuoteNeverCloses(LineAt(e, start));
        while (!atDelimiter()) ++e.pos;  // anything after the closing quote is dropped
        item.kind = InputItem::Kind::Quoted;
        item.text = decode(raw);
    } else if (delimited && beginsLine && e.Peek() == 0 && BlankOrZeroToLineEnd(e, e.pos)) {
        // A line of zero bytes and blanks alone (a stretch never written), which the Delimited form passes
        // over as no record: the DelimitedLines form reads it as a line of its own.
        while (!atDelimiter()) {
            if (raw.size() >= kItemLengthLimit) TooLong("An item", LineAt(e, start));
            raw += static_cast<char>(e.Peek());
            ++e.pos;
        }
    } else {
        while (!atDelimiter()) {
            append(e.Peek());
            ++e.pos;
        }
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) raw.pop_back();
        if (raw.size() >= 2 && raw.front() == '#' && raw.back() == '#') {
            item.kind = InputItem::Kind::Hash;
            item.text = decode(raw.substr(1, raw.size() - 2));
        } else if (!raw.empty()) {
            item.kind = InputItem::Kind::Text;
            item.text = decode(raw);
        }
    }
    e.itemEnd = e.pos;
    int c = e.Peek();
    if (c == ',') {
        ++e.pos;
        e.pendingComma = true;
    } else if (c == '\r') {
        ++e.pos;
        if (e.Peek() == '\n') ++e.pos;
    } else if (c == '\n') {
        ++e.pos;
    }
    return item;
}

// A line in memory as an Input # source.
struct TextSource {
    std::string_view text;
    int64_t pos = 0;
    bool pendingComma = false;
    int64_t itemEnd = 0;
    int Peek() const {
        return pos < static_cast<int64_t>(text.size()) ? static_cast<unsigned char>(text[static_cast<size_t>(pos)]) : -1;
    }
    std::string BytesAt(int64_t from, size_t length) const {
        return std::string(text.substr(std::min(static_cast<size_t>(from), text.size()), length));
    }
};

// An allocation that fails while a file is read ends the statement as the platform's error 7, which the
// runs' boxes tell, never as an exception that escapes them.
template <class Read>
auto OutOfMemoryAsError(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw rt::RuntimeError(7);
    }
}

}  // namespace

InputItem FileTable::Input(int fileNo) {
    Entry& e = GetSequential(fileNo, false);
    return OutOfMemoryAsError([&] {
        e.SkipBlankLines();
        return ScanItem(e, [&e](const std::string& raw) { return e.Decode(raw); }, e.delimited);
    });
}

std::string FileTable::RecordItem(int fileNo, int item, int items) {
    std::string text = InputText(fileNo);
    Entry& e = GetSequential(fileNo, false);
    const bool lineGoesOn = e.pendingComma;  // the item ended at a comma, not at its line's end
    if (item < items && !lineGoesOn)
        throw rt::RuntimeError(kRecordOutOfLine, "Line " + std::to_string(LineAt(e, e.itemEnd)) + " of the file holds " +
                                                     std::to_string(item) + (item == 1 ? " item" : " items") +
                                                     ", fewer than the " + std::to_string(items) +
                                                     " of each record: an item or a comma is missing there.");
    if (item == items && lineGoesOn)
        throw rt::RuntimeError(kRecordOutOfLine, "Line " + std::to_string(LineAt(e, e.itemEnd)) +
                                                     " of the file holds more than the " + std::to_string(items) +
                                                     " items of each record: an item or a comma too many there.");
    return text;
}

std::vector<InputItem> LineItems(std::string_view line, size_t limit, ItemForm form) {
    return OutOfMemoryAsError([&] {
        // As a file holding the line and its line end: an empty line is one empty item.
        const std::string withEnd = std::string(line) + "\r\n";
        TextSource src{withEnd};
        std::vector<InputItem> items;
        const bool delimited = form != ItemForm::Statement;
        while (items.size() < limit && (src.Peek() >= 0 || src.pendingComma))
            items.push_back(ScanItem(src, [](const std::string& raw) { return raw; }, delimited));
        return items;
    });
}

std::string FileTable::LineInput(int fileNo) {
    Entry& e = GetSequential(fileNo, false);
    return OutOfMemoryAsError([&] { return ReadLine(e); });
}

std::string FileTable::ReadLine(Entry& e) {
    e.SkipBlankLines();
    if (e.Peek() < 0) throw rt::RuntimeError(rt::err::kInputPastEnd);
    e.pendingComma = false;
    const int64_t start = e.pos;
    if (e.delimited) {
        // The record's items as Input # reads them, up to the one that ends its line; the record is
        // bounded as its items are.
        do {
            (void)ScanItem(e, [](const std::string&) { return std::string(); }, true);
            if (e.itemEnd - start > static_cast<int64_t>(kItemLengthLimit)) TooLong("A record", LineAt(e, start));
        } while (e.pendingComma);
        return e.Decode(e.Bytes(start, e.itemEnd));
    }
    std::string raw;
    for (int c = e.Peek(); c >= 0 && c != '\r' && c != '\n'; c = e.Peek()) {
        if (raw.size() >= kItemLengthLimit) TooLong("A line", LineAt(e, start));
        raw += static_cast<char>(c);
        ++e.pos;
    }
    if (e.Peek() == '\r') {
        ++e.pos;
        if (e.Peek() == '\n') ++e.pos;
    } else if (e.Peek() == '\n') {
        ++e.pos;
    }
    return e.Decode(raw);
}

// ---- binary and random access ----

int64_t FileTable::Offset(Entry& e, int64_t position, size_t length) {
    if (position < 0) BadRecordNumber();
    if (e.mode == Mode::Random) {
        if (static_cast<int64_t>(length) > e.recordLength) BadRecordLength();
        return position == kHere ? e.pos : (position - 1) * e.recordLength;
    }
    return position == kHere ? e.pos : position - 1;
}

std::string FileTable::ReadRaw(int fileNo, int64_t position, size_t length) {
    Entry& e = GetPositioned(fileNo);
    int64_t off = Offset(e, position, length);
    std::string out(length, '\0');
    size_t got = e.handle.readAt(off, out.data(), length);
    e.eofHit = got < length;
    if (got < length) std::memset(out.data() + got, 0, length - got);
    e.pos = e.mode == Mode::Random ? off + e.recordLength : off + static_cast<int64_t>(length);
    return out;
}

void FileTable::WriteRaw(int fileNo, int64_t position, std::string_view bytes) {
    Entry& e = GetPositioned(fileNo);
    int64_t off = Offset(e, position, bytes.size());
    const int64_t length = e.handle.size();
    try {
        e.handle.writeAt(off, bytes);
    } catch (...) {
        e.failed = true;
        // A write past the end that the disk took in part is cut back: the file ends where it ended.
        try {
            if (e.handle.size() > length) e.handle.truncate(length);
        } catch (const rt::RuntimeError&) {
        }
        throw;
    }
    e.pos = e.mode == Mode::Random ? off + e.recordLength : off + static_cast<int64_t>(bytes.size());
}

uint8_t FileTable::GetByte(int n, int64_t p) { return static_cast<uint8_t>(ReadRaw(n, p, 1)[0]); }
int16_t FileTable::GetInt16(int n, int64_t p) { return FromLittleEndian<int16_t>(ReadRaw(n, p, 2)); }
int32_t FileTable::GetInt32(int n, int64_t p) { return FromLittleEndian<int32_t>(ReadRaw(n, p, 4)); }
float FileTable::GetSingle(int n, int64_t p) { return FromLittleEndian<float>(ReadRaw(n, p, 4)); }
double FileTable::GetDouble(int n, int64_t p) { return FromLittleEndian<double>(ReadRaw(n, p, 8)); }
Money FileTable::GetMoney(int n, int64_t p) { return Money::fromRaw(FromLittleEndian<int64_t>(ReadRaw(n, p, 8))); }
std::string FileTable::GetBytes(int n, int64_t p, int length) {
    if (length < 0) BadRecordLength();
    return ReadRaw(n, p, static_cast<size_t>(length));
}
std::string FileTable::GetText(int n, int64_t p, int length) { return rt::FromAnsi(GetBytes(n, p, length)); }

void FileTable::PutByte(int n, int64_t p, uint8_t v) { WriteRaw(n, p, std::string(1, static_cast<char>(v))); }
void FileTable::PutInt16(int n, int64_t p, int16_t v) { WriteRaw(n, p, LittleEndian(v)); }
void FileTable::PutInt32(int n, int64_t p, int32_t v) { WriteRaw(n, p, LittleEndian(v)); }
void FileTable::PutSingle(int n, int64_t p, float v) { WriteRaw(n, p, LittleEndian(v)); }
void FileTable::PutDouble(int n, int64_t p, double v) { WriteRaw(n, p, LittleEndian(v)); }
void FileTable::PutMoney(int n, int64_t p, Money v) { WriteRaw(n, p, LittleEndian(v.raw())); }
void FileTable::PutBytes(int n, int64_t p, std::string_view bytes) { WriteRaw(n, p, bytes); }
void FileTable::PutText(int n, int64_t p, std::string_view utf8, int length) {
    std::string bytes = rt::ToAnsi(utf8);
    if (length >= 0) bytes.resize(static_cast<size_t>(length), ' ');
    WriteRaw(n, p, bytes);
}

}  // namespace files
