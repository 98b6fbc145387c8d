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

// Why a memo file is refused whole, from its size and its header's first 512 bytes with the block size
// taken; "" when its memos may be read. The header's first four bytes give the block its next memo would
// go into (big-endian in an .FPT): the blocks before it hold the memos written, so a file that ends before
// the last of them begins was cut short, or is no memo file.
std::string MemoFileRefusal(const files::FileHandle& file, const TableFormat& format, int64_t size,
                            const std::string& head, int64_t blockSize) {
    if (size == 0) return "the file is empty";
    // The header's block (block 0) holds no text: a text's mark at a 512-byte step inside it shows a size
    // that is not the file's (1024 given for blocks of 512 would hand each record the next one's text).
    if (format.Memo == MemoForm::DbtSized) {
        for (int64_t at = 512; at < blockSize; at += 512) {
            if (ReadAt(file, at, 4) == std::string("\xFF\xFF\x08\x00", 4))
                return "its header gives blocks of " + std::to_string(blockSize) + " bytes, but a memo begins at byte " +
                       std::to_string(at) +
                       ", inside the header's block: the header's block size is not the file's, and no memo of it is read";
        }
    }
    if (blockSize < 1) return "its header gives blocks of 0 bytes";
    const int64_t next = Number(head, 0, 4, format.Memo == MemoForm::Fpt);
    if (next >= 2 && (next - 1) * blockSize >= size)
        return "its header counts memo blocks up to block " + std::to_string(next - 1) + ", of " +
               std::to_string(blockSize) + " bytes, but the file ends after " + std::to_string(size) +
               " bytes, before that block: it is cut short, or it is no memo file of this table";
    return {};
}

// Opens the slot's memo file and takes its block size, once; 53 when it is not there. A file refused whole
// stays open with MemoRefused and its reason.
bool OpenMemo(TableSlot& slot, int16_t& status) {
    if (slot.MemoFile.isOpen()) return true;
    const std::string path = MemoPath(slot);
    if (slot.MemoLooked || !DBExists(path)) {
        slot.MemoLooked = true;
        status = rt::err::kFileNotFound;
        return false;
    }
    files::FileHandle file = RetryLocked(
        [&] { return files::FileHandle::Open(path, files::Access::Read, files::Share::Default, files::Create::MustExist); });
    const int64_t size = RetryLocked([&] { return file.size(); });
    std::string head = ReadAt(file, 0, kMemoHeader);
    head.resize(kMemoHeader, '\0');
    int64_t blockSize = 0;
    switch (slot.Format->Memo) {
    case MemoForm::Dbt512: blockSize = 512; break;
    case MemoForm::DbtSized: blockSize = Number(head, 20, 2, false); break;
    case MemoForm::Fpt: blockSize = Number(head, 6, 2, true); break;
    }
    // dBase IV leaves the size out of the header of a file of the first form's 512-byte blocks.
    if (blockSize == 0 && slot.Format->Memo == MemoForm::DbtSized) blockSize = 512;
    const std::string refusal = MemoFileRefusal(file, *slot.Format, size, head, blockSize);
    slot.MemoFile = std::move(file);
    slot.MemoLooked = true;
    slot.MemoBlockSize = blockSize;
    slot.MemoRefused = !refusal.empty();
    slot.MemoProblem = refusal;
    return true;
}

// The bytes of the text in block `block`; nullopt (and `problem` says why) when the block lies outside the
// file, is no text, or holds a text the file's end cuts short: half a text is none.
std::optional<std::string> ReadBlock(const TableSlot& slot, int64_t block, std::string& problem) {
    const files::FileHandle& file = slot.MemoFile;
    const int64_t size = RetryLocked([&] { return file.size(); });
    const std::string name = "block " + std::to_string(block);
    const int64_t offset = block * slot.MemoBlockSize;
    if (offset >= size) {
        problem = name + " lies past the file's end (" + std::to_string(size) + " bytes)";
        return std::nullopt;
    }
    const std::string cut = ": the file is cut short";
    if (slot.Format->Memo == MemoForm::Dbt512) {
        // The first form: the text runs to its 1A (a zero byte ends it too).
        std::string text;
        bool ended = false;
        for (int64_t at = offset; !ended && text.size() < size_t(kLongestMemo); at += 512) {
            const std::string chunk = ReadAt(file, at, 512);
            const size_t end = chunk.find_first_of(std::string_view("\x1a\0", 2));
            text += chunk.substr(0, end);
            ended = end != std::string::npos;
            if (!ended && chunk.size() < 512) {
                problem = "the memo in " + name + " runs to the file's end without its end mark (1A)" + cut;
                return std::nullopt;
            }
        }
        if (text.size() > size_t(kLongestMemo)) text.resize(size_t(kLongestMemo));
        return text;
    }
    const std::string head = ReadAt(file, offset, 8);
    if (head.size() < 8) {
        problem = "the file ends inside the head of " + name + cut;
        return std::nullopt;
    }
    int64_t length = 0;
    if (slot.Format->Memo == MemoForm::Fpt) {
        if (const uint32_t type = Number(head, 0, 4, true); type != 1) {
            problem = name + " holds no text (its type is " + std::to_string(type) + ")";
            return std::nullopt;
        }
        length = Number(head, 4, 4, true);
    } else {
        // Only a marked block is a text: any other is a block of another size, a free block or damage.
        if (head.compare(0, 4, "\xFF\xFF\x08\x00", 4) != 0) {
            problem = name + " holds no memo (it does not begin FF FF 08 00)";
            return std::nullopt;
        }
        length = Number(head, 4, 4, false);
        if (length < 8) {
            problem = name + " gives its memo a length of " + std::to_string(length) + ", less than its own 8 bytes";
            return std::nullopt;
        }
        length -= 8;
    }
    const int64_t wanted = std::min<int64_t>(length, kLongestMemo);
    std::string text = ReadAt(file, offset + 8, wanted);
    if (int64_t(text.size()) < wanted) {
        problem = "the memo in " + name + " is " + std::to_string(length) + " bytes long, but the file ends after " +
                  std::to_string(text.size()) + " of them" + cut;
        return std::nullopt;
    }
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
        if (slot->MemoRefused) {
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
