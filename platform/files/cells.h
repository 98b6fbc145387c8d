// Settings and state files of fixed positions: one-byte and 16-bit little-endian cells at 1-based
// positions, with a 16-bit marker at a fixed position that tells a file of the kind from anything else.
//
// A missing or empty file is created zero-filled with its marker when asked. An existing file that is
// short or has no marker is damaged: it is reported through state() and never written through this
// object, so that a station can never replace its settings or its numbers with zeros.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/files/handle.h"

namespace files {

struct CellLayout {
    int64_t size;            // bytes of a whole file
    int64_t markerPosition;  // 1-based position of the 16-bit marker
    int16_t marker = 1212;
};

enum class CellState {
    Read,      // read, with its marker
    Created,   // was missing or empty; now zero-filled with the marker
    Missing,   // missing or empty, and not to be created
    Short,     // exists, shorter than the layout: damaged
    NoMarker,  // exists, whole length, without the marker: damaged
    Unread,    // opened for writing only
};

class CellFile {
public:
    CellFile() = default;
    // Opens the file with an access and a sharing request and reads its layout's bytes (unless the access
    // is Write; what lies past the layout is never read). Sharing conflicts and other open failures throw as FileHandle::Open does; a missing file
    // that is not to be created gives state Missing.
    static CellFile Open(std::string_view path, const CellLayout& layout, Access access, Share share,
                         bool createWhenMissing, seam::Site site = seam::Site::current());

    CellState state() const { return state_; }
    bool damaged() const { return state_ == CellState::Short || state_ == CellState::NoMarker; }
    bool isOpen() const { return handle_.isOpen(); }

    // Values as read (zeros past a short file's end). bytes() holds no more than the layout.
    uint8_t Byte(int64_t position) const;
    int16_t Int16(int64_t position) const;
    std::string Text(int64_t position, int length) const;  // Windows-1252 bytes as UTF-8
    const std::string& bytes() const { return bytes_; }

    // Written in place at once. 75 on a damaged or missing file; 63 outside the layout.
    void SetByte(int64_t position, uint8_t value);
    void SetInt16(int64_t position, int16_t value);
    void SetText(int64_t position, std::string_view utf8, int length);  // cut or filled with blanks
    // Consecutive 16-bit cells from `position`, in one write: a disk that fails it leaves none of them.
    void SetInt16s(int64_t position, std::initializer_list<int16_t> values);

    void Close() { handle_.close(); }
    const FileHandle& handle() const { return handle_; }

private:
    void Put(int64_t position, const std::string& bytes);

    FileHandle handle_;
    CellLayout layout_{0, 0};
    CellState state_ = CellState::Missing;
    std::string bytes_;
};

}  // namespace files
