#include "platform/files/cells.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

#include "platform/files/create.h"
#include "platform/files/folders.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"

namespace files {

namespace {
[[noreturn]] void OutOfLayout() { throw rt::RuntimeError(63, "Bad record number"); }
}  // namespace

CellFile CellFile::Open(std::string_view path, const CellLayout& layout, Access access, Share share,
                        bool createWhenMissing, seam::Site site) {
    const seam::ScopedSite scope(site);
    CellFile f;
    f.layout_ = layout;
    Access a = createWhenMissing && access == Access::Read ? Access::ReadWrite : access;
    try {
        f.handle_ = FileHandle::Open(path, a, share, createWhenMissing ? Create::IfMissing : Create::MustExist);
    } catch (const rt::RuntimeError& e) {
        if (e.number() != rt::err::kFileNotFound) throw;
        f.state_ = CellState::Missing;
        return f;
    }
    if (access == Access::Write) {
        f.state_ = CellState::Unread;
        return f;
    }
    // No more than the layout: whatever lies past it is never read (a file grown huge is read no further).
    f.bytes_.resize(static_cast<size_t>(std::clamp<int64_t>(f.handle_.size(), 0, layout.size)));
    f.bytes_.resize(f.handle_.readAt(0, f.bytes_.data(), f.bytes_.size()));
    if (f.bytes_.empty()) {
        if (!createWhenMissing) {
            f.state_ = CellState::Missing;
            return f;
        }
        std::string fresh(static_cast<size_t>(layout.size), '\0');
        std::memcpy(fresh.data() + layout.markerPosition - 1, &layout.marker, 2);
        // Laid beside and renamed into place, so a crash leaves the file empty or whole, never short; the
        // handle then moves to the file in place, still holding it against the others.
        try {
            // The empty file this open made holds the name against the others; the new file replaces it as
            // though the name held nothing (CreateOptions::holdingEmpty).
            std::optional<FileKey> holding;
            struct stat st {};
            if (f.handle_.made() && ::fstat(f.handle_.fd(), &st) == 0) holding = FileKey{st.st_dev, st.st_ino};
            CreatedFile out = CreatedFile::At(f.handle_.path(), {.way = Way::ReplaceWhole, .keepReplacedMode = true,
                                                                 .storeFile = true, .holdingEmpty = holding});
            out.write(fresh);
            out.commit();
        } catch (...) {
            // The empty file this open made at a name that held nothing goes again: none is left in its place.
            f.handle_.removeIfMadeEmpty();
            throw;
        }
        f.handle_ = FileHandle::Open(path, a, share, Create::MustExist);
        f.bytes_ = fresh;
        f.state_ = CellState::Created;
        return f;
    }
    if (static_cast<int64_t>(f.bytes_.size()) < layout.size) {
        f.state_ = CellState::Short;
    } else {
        f.state_ = f.Int16(layout.markerPosition) == layout.marker ? CellState::Read : CellState::NoMarker;
    }
    return f;
}

uint8_t CellFile::Byte(int64_t position) const {
    if (position < 1) OutOfLayout();
    size_t i = static_cast<size_t>(position - 1);
    return i < bytes_.size() ? static_cast<uint8_t>(bytes_[i]) : 0;
}

int16_t CellFile::Int16(int64_t position) const {
    return static_cast<int16_t>(Byte(position) | (Byte(position + 1) << 8));
}

std::string CellFile::Text(int64_t position, int length) const {
    std::string raw;
    for (int i = 0; i < length; ++i) raw += static_cast<char>(Byte(position + i));
    return rt::FromAnsi(raw);
}

void CellFile::Put(int64_t position, const std::string& bytes) {
    if (state_ != CellState::Read && state_ != CellState::Created && state_ != CellState::Unread)
        throw rt::RuntimeError(rt::err::kPathFileAccess);
    if (position < 1 || position - 1 + static_cast<int64_t>(bytes.size()) > layout_.size) OutOfLayout();
    handle_.writeAt(position - 1, bytes);
    if (state_ != CellState::Unread) {
        if (bytes_.size() < static_cast<size_t>(position - 1) + bytes.size())
            bytes_.resize(static_cast<size_t>(position - 1) + bytes.size(), '\0');
        bytes_.replace(static_cast<size_t>(position - 1), bytes.size(), bytes);
    }
}

void CellFile::SetByte(int64_t position, uint8_t value) { Put(position, std::string(1, static_cast<char>(value))); }

void CellFile::SetInt16(int64_t position, int16_t value) {
    std::string b(2, '\0');
    b[0] = static_cast<char>(value & 0xFF);
    b[1] = static_cast<char>((value >> 8) & 0xFF);
    Put(position, b);
}

void CellFile::SetInt16s(int64_t position, std::initializer_list<int16_t> values) {
    std::string b;
    for (int16_t value : values) {
        b += static_cast<char>(value & 0xFF);
        b += static_cast<char>((value >> 8) & 0xFF);
    }
    Put(position, b);
}

void CellFile::SetText(int64_t position, std::string_view utf8, int length) {
    std::string b = rt::ToAnsi(utf8);
    b.resize(static_cast<size_t>(length < 0 ? 0 : length), ' ');
    Put(position, b);
}

}  // namespace files
