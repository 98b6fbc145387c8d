// Memo texts: the reference a memo field holds and the block of the table's memo file that it names.
#include <algorithm>
#include <optional>

#include "convert/dbase/engine.h"
#include "convert/dbase/internal.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/strings.h"

namespace dbase {

namespace {

using detail::RetryLocked;

constexpr int64_t kMemoHeader = 512;
// The most bytes one text is read with: a damaged length reads no further.
constexpr int64_t kLongestMemo = int64_t(1) << 20;

uint32_t Number(std::string_view b, size_t at, size_t bytes, bool bigEndian) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<uint8_t>(b[at + (bigEndian ? i : bytes - 1 - i)]);
        v = (v << 8) | byte;
    }
    return v;
}

// `n` bytes at `offset`, fewer at the end of the file.
std::string ReadAt(const files::FileHandle& file, int64_t offset, int64_t n) {
    std::string bytes(static_cast<size_t>(std::max<int64_t>(n, 0)), '\0');
    const size_t got = RetryLocked([&] { return file.readAt(offset, bytes.data(), bytes.size()); });
    bytes.resize(got);
    return bytes;
}

// The block a reference names: 4 bytes little-endian, or digits with blanks (or zero bytes) round them;
// 0 for an empty reference, nullopt for one that is neither.
std::optional<int64_t> BlockOf(const TableFormat& format, std::string_view stored) {
    if (format.BinaryMemo) return stored.size() == 4 ? std::optional<int64_t>(Number(stored, 0, 4, false)) : std::nullopt;
    std::string digits;
    for (char c : stored)
        if (c != ' ' && c != '\0') digits += c;
    if (digits.empty()) return 0;
    if (digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(digits);
}

// Opens the slot's memo file and takes its block size, once; 53 when it is not there.
bool OpenMemo(TableSlot& slot, int16_t& status) {
    if (slot.MemoFile.isOpen()) return true;
    const std::string path = MemoPath(slot);
    if (slot.MemoLooked || !DBExists(path)) {
        slot.MemoLooked = true;
        status = rt::err::kFileNotFound;
        return false;
    }
    slot.MemoFile = RetryLocked(
        [&] { return files::FileHandle::Open(path, files::Access::Read, files::Share::Default, files::Create::MustExist); });
    slot.MemoLooked = true;
    std::string head = ReadAt(slot.MemoFile, 0, kMemoHeader);
    head.resize(kMemoHeader, '\0');
    switch (slot.Format->Memo) {
    case MemoForm::Dbt512: slot.MemoBlockSize = 512; break;
    case MemoForm::DbtSized: slot.MemoBlockSize = Number(head, 20, 2, false); break;
    case MemoForm::Fpt: slot.MemoBlockSize = Number(head, 6, 2, true); break;
    }
    // dBase IV leaves the size out of the header of a file of the first form's 512-byte blocks.
    if (slot.MemoBlockSize == 0 && slot.Format->Memo == MemoForm::DbtSized) slot.MemoBlockSize = 512;
    // The header's block (block 0) holds no text: a text's mark at a 512-byte step inside it shows a size
    // that is not the file's (1024 given for blocks of 512 would hand each record the next one's text).
    if (slot.Format->Memo == MemoForm::DbtSized) {
        for (int64_t at = 512; at < slot.MemoBlockSize && !slot.MemoSizeLies; at += 512) {
            if (ReadAt(slot.MemoFile, at, 4) == std::string("\xFF\xFF\x08\x00", 4)) {
                slot.MemoSizeLies = true;
                slot.MemoProblem = "its header gives blocks of " + std::to_string(slot.MemoBlockSize) +
                                   " bytes, but a memo begins at byte " + std::to_string(at) +
                                   ", inside the header's block: the header's block size is not the file's, and no "
                                   "memo of it is read";
            }
        }
    }
    return true;
}

// The bytes of the text in block `block`; nullopt when the block lies outside the file or is no text
// (`problem` then says why, where the status does not).
std::optional<std::string> ReadBlock(const TableSlot& slot, int64_t block, std::string& problem) {
    const files::FileHandle& file = slot.MemoFile;
    const int64_t size = RetryLocked([&] { return file.size(); });
    if (slot.MemoBlockSize < 1) return std::nullopt;  // an .FPT of block size 0 gives no block
    const int64_t offset = block * slot.MemoBlockSize;
    if (offset >= size) return std::nullopt;
    const std::string head = ReadAt(file, offset, 8);
    if (slot.Format->Memo == MemoForm::Fpt) {
        if (head.size() < 8 || Number(head, 0, 4, true) != 1) return std::nullopt;
        return ReadAt(file, offset + 8, std::min<int64_t>(Number(head, 4, 4, true), kLongestMemo));
    }
    if (slot.Format->Memo == MemoForm::DbtSized) {
        // Only a marked block is a text: any other is a block of another size, a free block or damage.
        if (head.size() < 8 || head.compare(0, 4, "\xFF\xFF\x08\x00", 4) != 0) {
            problem = "block " + std::to_string(block) + " holds no memo (it does not begin FF FF 08 00)";
            return std::nullopt;
        }
        const int64_t length = Number(head, 4, 4, false);
        if (length < 8) return std::nullopt;
        return ReadAt(file, offset + 8, std::min<int64_t>(length - 8, kLongestMemo));
    }
    // The first form: the text runs to its 1A (a zero byte ends it too), or to the end of the file.
    std::string text;
    for (int64_t at = offset; text.size() < size_t(kLongestMemo) && at < size; at += 512) {
        const std::string chunk = ReadAt(file, at, 512);
        const size_t end = chunk.find_first_of(std::string_view("\x1a\0", 2));
        text += chunk.substr(0, end);
        if (end != std::string::npos || chunk.empty()) break;
    }
    if (text.size() > size_t(kLongestMemo)) text.resize(size_t(kLongestMemo));
    return text;
}

}  // namespace

std::string MemoPath(const TableSlot& slot) {
    const std::string& path = slot.Path;
    const size_t folder = path.find_last_of("\\/");
    const size_t point = path.rfind('.');
    const std::string base = point != std::string::npos && (folder == std::string::npos || point > folder)
                                 ? path.substr(0, point)
                                 : path;
    return base + (slot.Format && slot.Format->Memo == MemoForm::Fpt ? ".FPT" : ".DBT");
}

void DBReadMemo(Engine& db, int16_t handle, int16_t& status, int16_t field, int32_t recordNumber, std::string& text) {
    text.clear();
    try {
        if (!db.Settings.Started) DBStart(db);
        TableSlot* slot = detail::OpenSlot(db, handle, status);
        if (!slot) return;
        if (!slot->Format || field < 1 || field > slot->FieldCount || slot->Fields[static_cast<size_t>(field)].Type != 'M') {
            status = status::kBadFieldType;
            return;
        }
        std::string record;
        DBReadRaw(db, handle, status, recordNumber, record);
        if (status != 0) return;
        const FieldEntry& f = slot->Fields[static_cast<size_t>(field)];
        if (int64_t(record.size()) + 1 < int64_t(f.Position) + f.Length) {
            status = status::kRecordLengthMismatch;
            return;
        }
        const std::optional<int64_t> block =
            BlockOf(*slot->Format, std::string_view(record).substr(static_cast<size_t>(f.Position - 1), static_cast<size_t>(f.Length)));
        if (!block) {
            status = status::kBadRecordNumber;
            return;
        }
        if (*block == 0) {
            status = 0;
            return;
        }
        if (!OpenMemo(*slot, status)) return;
        if (slot->MemoSizeLies) {
            status = status::kBadRecordNumber;
            return;
        }
        std::string problem;
        const std::optional<std::string> bytes = ReadBlock(*slot, *block, problem);
        if (!bytes) {
            slot->MemoProblem = problem;
            status = status::kBadRecordNumber;
            return;
        }
        text = rt::FromCodePage(*bytes, CodePageOfDriver(slot->Header.LanguageDriver));
        status = 0;
    } catch (const rt::RuntimeError& e) {
        text.clear();
        status = static_cast<int16_t>(e.number());
    }
}

}  // namespace dbase
