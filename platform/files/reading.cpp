/*
 * Reads whole files into memory within a byte bound and turns text files into lines of UTF-8.
 * ReadTextLines passes through ReadWholeFile, which owns the descriptor, and ReadWholeDescriptor,
 * which does the reading; TextLines then checks and decodes the bytes. Failures are thrown, so no
 * caller gets part of a file after an error.
 */
#include "platform/files/reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/create.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"

namespace files {

std::string ThousandsText(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Goes from the right, so the places still to come do not shift: 1234567 gets its commas at 4
    // and then 1, giving "1,234,567". Stopping at 3 keeps "123" free of a leading comma.
    for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return (n < 0 ? "-" : "") + digits;
}

void FileTooLarge(const std::string& path, int64_t length, int64_t limit) {
    // A length not above the limit means the true one is not known, and the text then says only
    // "more than" the limit.
    throw rt::RuntimeError(kFileTooLarge, path + " is " + (length > limit ? ThousandsText(length) : "more than " + ThousandsText(limit)) +
                                              " bytes long, more than the " + ThousandsText(limit) +
                                              " bytes a file of its kind holds: it is damaged, or not the file its "
                                              "name says.");
}

std::string ReadWholeDescriptor(int fd, const std::string& path, int64_t limit, seam::Site site) {
    const seam::ScopedSite scope(site);
    struct stat st;
    if (::fstat(fd, &st) != 0) ThrowWithReason(errno, path);
    // Checked before the buffer is made, so a huge length is never allocated.
    if (st.st_size > limit) FileTooLarge(path, st.st_size, limit);
    // The length told is where the read begins; a file that grows meanwhile, or one whose length the
    // system does not tell, is read on to its end, never past the bound.
    std::string out(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    for (;;) {
        // A full buffer does not prove the end of the file; only a read of 0 bytes does, so there
        // must be room to ask for more. A file of 100 bytes grows the buffer to 100 + 4096 + 50 =
        // 4246 and ends on the next read.
        if (done == out.size()) {
            if (static_cast<int64_t>(done) > limit) FileTooLarge(path, static_cast<int64_t>(done), limit);
            // One byte past the limit is enough to show that a file is too long, while a file of
            // exactly the limit still reaches its end.
            out.resize(std::min<size_t>(static_cast<size_t>(limit) + 1, done + 4096 + done / 2));
        }
        if (const int error = seam::At(seam::Event::Read, path, static_cast<int64_t>(done)); error != 0)
            ThrowWithReason(error, path);
        // Reads at an explicit offset, so the descriptor's own position neither matters nor moves.
        const ssize_t got = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowWithReason(errno, path);
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    if (static_cast<int64_t>(done) > limit) FileTooLarge(path, static_cast<int64_t>(done), limit);
    // Drops the unused room, also when the file turned out shorter than its length told.
    out.resize(done);
    return out;
}

std::string ReadWholeFile(const std::string& resolvedPath, int64_t limit, seam::Site site) {
    const seam::ScopedSite scope(site);
    const int fd = OpenForReading(resolvedPath);
    // Closes the descriptor on every way out, a throw from the read included.
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closing{fd};
    return ReadWholeDescriptor(fd, resolvedPath, limit);
}

std::vector<std::string> ReadTextLines(const std::string& resolvedPath, int64_t limit, seam::Site site) {
    return TextLines(ReadWholeFile(resolvedPath, limit, site), resolvedPath);
}

std::vector<std::string> TextLines(std::string bytes, const std::string& resolvedPath) {
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\x1A') --end;
    bytes.resize(end);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Bytes from 0x80 up pass, since they may be UTF-8 or Windows-1252 letters. An end mark
        // that is not at the close of the file is refused here like other control characters.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) {
            static const char* const hex = "0123456789ABCDEF";
            throw rt::RuntimeError(kNotText, resolvedPath + " is not a text file: it holds the byte " + hex[c >> 4] +
                                                 hex[c & 15] + " (hex) at byte " + ThousandsText(static_cast<int64_t>(i) + 1) +
                                                 ", which no text holds.  It is damaged, or not the file its name says.");
        }
    }
    std::string_view text(bytes);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Decided once for the whole text: a single invalid sequence sends every line through
    // FromAnsi, so one file never mixes two readings.
    const bool utf8 = rt::IsValidUtf8(text);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t stop = text.find_first_of("\r\n", at);
        if (stop == std::string_view::npos) stop = text.size();
        const std::string_view line = text.substr(at, stop - at);
        lines.push_back(utf8 ? std::string(line) : rt::FromAnsi(line));
        at = stop;
        // CR LF is taken as one end, so it makes no empty line between. "a", CR LF, CR LF, "b"
        // gives three lines, the middle one empty; an end after the last line adds none.
        if (at < text.size() && text[at] == '\r') {
            ++at;
            if (at < text.size() && text[at] == '\n') ++at;
        } else if (at < text.size()) {
            ++at;  // LF
        }
    }
    return lines;
}

}  // namespace files
