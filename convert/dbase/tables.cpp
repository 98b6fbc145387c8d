// Tables: opening for reading with the header and field checks, DBInfo and DBClose.
#include <algorithm>
#include <cstring>
#include <vector>

#include "convert/dbase/engine.h"
#include "convert/dbase/internal.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/strings.h"

namespace dbase {

namespace {

using detail::RetryLocked;

int32_t Int32At(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

int16_t Int16At(std::string_view b, size_t at) {
    return static_cast<int16_t>(uint16_t(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8)));
}

void PutLittleEndian(std::string& b, size_t at, uint32_t v, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// `n` bytes at a 0-based offset; what lies past the end of the file (or before its start) keeps the byte
// that `fill` gives.
std::string ReadBytes(const files::FileHandle& file, int64_t offset, size_t n, std::string fill) {
    fill.resize(n, '\0');
    if (offset < 0) {
        const auto skip = static_cast<size_t>(std::min<int64_t>(-offset, static_cast<int64_t>(n)));
        std::string rest = ReadBytes(file, 0, n - skip, fill.substr(skip));
        return fill.substr(0, skip) + rest;
    }
    std::string buffer(n, '\0');
    const size_t got = RetryLocked([&] { return file.readAt(offset, buffer.data(), n); });
    std::memcpy(fill.data(), buffer.data(), got);
    return fill;
}

// The valid modes: the action 0 (open) plus one of these. The engine only reads: the actions that create a
// table (1, 2) or open its header alone (3) are refused with the rest.
bool ValidMode(int16_t mode) {
    if (mode < 0 || mode > 63 || (mode & 3) != 0) return false;
    switch (mode & ~3) {
    case 0: case 4: case 8: case 12: case 16: case 24: case 32: case 40: case 48: case 52: case 56: case 60:
        return true;
    default:
        return false;
    }
}

files::Share ShareOf(int16_t mode) {
    switch (mode & 48) {
    case 16: return files::Share::Shared;
    case 32: return files::Share::DenyWrite;
    case 48: return files::Share::Exclusive;
    default: return files::Share::Default;
    }
}

// Opens the slot's file for reading alone, with the sharing its mode asks: the engine writes nothing, so a
// file that may only be read (one without write permission, or one that another program - the older
// product itself, say - holds denying writes) opens as any other.
void OpenFile(TableSlot& slot, const std::string& path, int16_t mode) {
    slot.Refresh = false;
    const files::Share share = ShareOf(mode);
    slot.File = RetryLocked(
        [&] { return files::FileHandle::Open(path, files::Access::Read, share, files::Create::MustExist); });
    slot.Refresh = (mode & 4) != 0;
}

void FreeSlot(TableSlot& slot) {
    if (slot.File.isOpen()) slot.File.close();
    if (slot.MemoFile.isOpen()) slot.MemoFile.close();
    slot.MemoLooked = false;
    slot.MemoBlockSize = 0;
    slot.MemoProblem.clear();
    slot.MemoRefused = false;
    slot.Format = nullptr;
    slot.Header = DbfHeader{};
    slot.Refresh = false;
    slot.Mode = 0;
    slot.Level = 0;
    slot.FieldCount = 0;
    slot.CurrentRecord = 0;
    slot.Locking = false;
    slot.Path.clear();
    slot.FileNumber = kClosedMark;
}

// The lowest file number that no slot holds.
int16_t NextFileNumber(const Engine& db) {
    for (int16_t n = 1;; ++n) {
        const bool used = std::any_of(db.Slots.begin(), db.Slots.end(), [&](const TableSlot& s) { return s.FileNumber == n; });
        if (!used) return n;
    }
}

struct OpenFailure {
    int16_t code;
    std::string why;  // for a person (Engine::OpenProblem); empty when the code says it all
};

constexpr const char* kCutHeader = "the file ends inside its header";

std::string Hex(uint8_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[v >> 4], kDigits[v & 15]};
}

bool KnownType(char type) { return type != '\0' && std::string_view("CNFLDM").find(type) != std::string_view::npos; }

bool TypeAccepts(const TableFormat& format, char type, int length) {
    switch (type) {
    case 'C': return length >= 1 && length <= 254;
    case 'N': case 'F': return length >= 1 && length <= 20;
    case 'L': return length == 1;
    case 'D': return length == 8;
    case 'M': return length == (format.BinaryMemo ? 4 : 10);
    default: return false;
    }
}

// "field 3 (QTY)": the descriptor's number and its name up to the first zero byte, for a person.
std::string FieldWords(int number, std::string_view nameBytes, int codePage) {
    const std::string name(nameBytes.substr(0, std::min(nameBytes.find('\0'), nameBytes.size())));
    return "field " + std::to_string(number) + " (" + rt::Trim(rt::FromCodePage(name, codePage)) + ")";
}

std::string TypeWords(char type) {
    const auto code = static_cast<uint8_t>(type);
    return code > 32 && code < 127 ? std::string(1, type) : "hex " + Hex(code);
}

// Action 0: the header, the descriptors up to the 0D that ends them, and their checks. Gives the level
// the fields make.
int16_t ReadFields(const Engine& db, TableSlot& slot) {
    const int64_t size = RetryLocked([&] { return slot.File.size(); });
    if (size == 0) throw OpenFailure{status::kNotDbf, "the file is empty"};
    if (size < int64_t(DbfHeader::kSize)) throw OpenFailure{status::kNotDbf, kCutHeader};
    slot.Header = DbfHeader::FromBytes(ReadBytes(slot.File, 0, DbfHeader::kSize, {}));
    const uint8_t v = slot.Header.Version;
    const TableFormat* format = TableFormatOf(v);
    if (!format)
        throw OpenFailure{status::kNotDbf,
                          "its version byte, hex " + Hex(v) + ", is not one of a table format the conversion reads"};
    const int page = CodePageOfDriver(slot.Header.LanguageDriver);

    // The header as far as it is stated and the file holds it; the descriptors follow one another until
    // the 0D that ends them, while the stated length leaves room for them.
    const int64_t headerLength = slot.Header.HeaderLength;
    const std::string head =
        ReadBytes(slot.File, 0, static_cast<size_t>(std::clamp<int64_t>(headerLength, 0, size)), {});
    std::vector<int64_t> descriptors;
    bool ended = false;
    for (int64_t at = format->DescriptorsAt; at < headerLength; at += format->DescriptorSize) {
        if (at >= size) throw OpenFailure{status::kNotDbf, kCutHeader};
        if (head[static_cast<size_t>(at)] == '\r') {
            ended = true;
            break;
        }
        if (at + format->DescriptorSize > headerLength) break;
        if (at + format->DescriptorSize > size) throw OpenFailure{status::kNotDbf, kCutHeader};
        descriptors.push_back(at);
    }
    if (int64_t(descriptors.size()) > db.Settings.MaxFlds)
        throw OpenFailure{status::kTooManyFields,
                          "it declares more than " + std::to_string(db.Settings.MaxFlds) + " fields"};

    int16_t level = 0;
    int count = 0;
    int32_t next = 2;  // the first field follows the deletion mark
    slot.Fields.resize(std::max(slot.Fields.size(), descriptors.size() + 1));
    for (size_t i = 0; i < descriptors.size(); ++i) {
        const std::string_view d(head.data() + descriptors[i], static_cast<size_t>(format->DescriptorSize));
        const char type = d[static_cast<size_t>(format->TypeAt)];
        const int length = static_cast<uint8_t>(d[static_cast<size_t>(format->LengthAt)]);
        const std::string_view name = d.substr(0, static_cast<size_t>(format->NameLength));
        const int number = static_cast<int>(i) + 1;
        if (format->FoxFlags && (static_cast<uint8_t>(d[18]) & 0x01)) {
            next += length;  // a hidden system field (the null flags): its bytes are passed over
            continue;
        }
        if (!KnownType(type))
            throw OpenFailure{status::kNotDbf, FieldWords(number, name, page) + " is of type " + TypeWords(type) +
                                                   ", which the conversion does not read"};
        if (!TypeAccepts(*format, type, length))
            throw OpenFailure{status::kBadFieldLength, FieldWords(number, name, page) + " is " +
                                                           std::to_string(length) + " bytes long, which a field of type " +
                                                           type + " cannot be"};
        if ((type == 'N' && length == 20) || type == 'F') level = 4;
        if (next > INT16_MAX) throw rt::RuntimeError(rt::err::kOverflow);
        FieldEntry& f = slot.Fields[static_cast<size_t>(++count)];
        f.Type = type;
        f.Name = std::string(name);
        f.Length = static_cast<int16_t>(length);
        f.Decimals = static_cast<uint8_t>(d[static_cast<size_t>(format->DecimalsAt)]);
        f.Position = static_cast<int16_t>(next);
        next += length;
    }
    if (count < 1) throw OpenFailure{status::kNotDbf, "it declares no fields"};
    // The record length is 1 + the field lengths, the position just past the last field less 1.
    if (next - 1 > INT16_MAX) throw rt::RuntimeError(rt::err::kOverflow);
    slot.FieldCount = static_cast<int16_t>(count);
    slot.Header.RecordLength = static_cast<int16_t>(next - 1);
    // Descriptors that fill the stated header without a 0D after them: its last byte ends them, or the
    // byte before it when that is 0D or 1A.
    if (!ended && ReadBytes(slot.File, headerLength - 1, 1, {})[0] != '\r') {
        const char before = ReadBytes(slot.File, headerLength - 2, 1, {})[0];
        if (before != '\r' && before != '\x1a') throw OpenFailure{status::kNotDbf, "its field descriptors have no end mark"};
    }
    slot.Format = format;
    return level;
}

std::string TwoDigits(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

// Whether the header says the table has a memo file: the memo bit of the dBase and FoxPro 2 version
// bytes, or Visual FoxPro's table flag 02.
bool HasMemoFile(const DbfHeader& h) {
    switch (h.Version) {
    case 0x83: case 0x8B: case 0x8C: case 0xCB: case 0xF5: return true;
    case 0x30: case 0x31: case 0x32: return (h.ProductionIndex & 0x02) != 0;
    default: return false;
    }
}

}  // namespace

const TableFormat* TableFormatOf(uint8_t version) {
    static constexpr TableFormat kDbase3{32, 32, 10, 11, 16, 17, false, false, MemoForm::Dbt512};
    static constexpr TableFormat kDbase4{32, 32, 10, 11, 16, 17, false, false, MemoForm::DbtSized};
    static constexpr TableFormat kDbase7{68, 48, 32, 32, 33, 34, false, false, MemoForm::DbtSized};
    static constexpr TableFormat kFoxPro2{32, 32, 10, 11, 16, 17, false, false, MemoForm::Fpt};
    static constexpr TableFormat kVisualFoxPro{32, 32, 10, 11, 16, 17, true, true, MemoForm::Fpt};
    switch (version) {
    case 0x03: case 0x83: return &kDbase3;
    case 0x43: case 0x63: case 0x8B: case 0xCB: return &kDbase4;
    case 0x04: case 0x8C: return &kDbase7;
    case 0xF5: return &kFoxPro2;
    case 0x30: case 0x31: case 0x32: return &kVisualFoxPro;
    default: return nullptr;
    }
}

DbfHeader DbfHeader::FromBytes(std::string_view bytes) {
    std::string b(bytes.substr(0, kSize));
    b.resize(kSize, '\0');
    DbfHeader h;
    h.Version = static_cast<uint8_t>(b[0]);
    h.UpdateYear = static_cast<uint8_t>(b[1]);
    h.UpdateMonth = static_cast<uint8_t>(b[2]);
    h.UpdateDay = static_cast<uint8_t>(b[3]);
    h.RecordCount = static_cast<uint32_t>(Int32At(b, 4));
    h.HeaderLength = Int16At(b, 8);
    h.RecordLength = Int16At(b, 10);
    std::memcpy(h.Reserved.data(), b.data() + 12, 2);
    h.IncompleteTransaction = static_cast<uint8_t>(b[14]);
    h.Encryption = static_cast<uint8_t>(b[15]);
    std::memcpy(h.MultiUser.data(), b.data() + 16, 12);
    h.ProductionIndex = static_cast<uint8_t>(b[28]);
    h.LanguageDriver = static_cast<uint8_t>(b[29]);
    std::memcpy(h.Reserved2.data(), b.data() + 30, 2);
    return h;
}

std::string DbfHeader::ToBytes() const {
    std::string b(kSize, '\0');
    b[0] = static_cast<char>(Version);
    b[1] = static_cast<char>(UpdateYear);
    b[2] = static_cast<char>(UpdateMonth);
    b[3] = static_cast<char>(UpdateDay);
    PutLittleEndian(b, 4, RecordCount, 4);
    PutLittleEndian(b, 8, static_cast<uint16_t>(HeaderLength), 2);
    PutLittleEndian(b, 10, static_cast<uint16_t>(RecordLength), 2);
    std::memcpy(b.data() + 12, Reserved.data(), 2);
    b[14] = static_cast<char>(IncompleteTransaction);
    b[15] = static_cast<char>(Encryption);
    std::memcpy(b.data() + 16, MultiUser.data(), 12);
    b[28] = static_cast<char>(ProductionIndex);
    b[29] = static_cast<char>(LanguageDriver);
    std::memcpy(b.data() + 30, Reserved2.data(), 2);
    return b;
}

void detail::ReadHeaderAgain(TableSlot& slot) {
    slot.Header = DbfHeader::FromBytes(ReadBytes(slot.File, 0, DbfHeader::kSize, slot.Header.ToBytes()));
}

void DBOpen(Engine& db, int16_t& handle, int16_t& status, std::string& path, int16_t& level, int16_t mode) {
    TableSlot* slot = nullptr;
    db.OpenProblem.clear();
    try {
        if (!db.Settings.Started) DBStart(db);
        const int16_t fileNumber = NextFileNumber(db);
        if (fileNumber > db.Settings.VbFiles) {
            status = status::kNoFileHandles;
            return;
        }
        path = rt::UCase(path);
        if (path.find('.') == std::string::npos) path = rt::Trim(path) + ".DBF";
        const int16_t slotCount = detail::SlotCount(db);
        int16_t freeSlot = 1;
        while (freeSlot <= slotCount && db.Slots[static_cast<size_t>(freeSlot)].FileNumber != kClosedMark) ++freeSlot;
        handle = freeSlot;
        if (freeSlot > slotCount) {
            status = status::kNoSlot;
            return;
        }
        slot = &db.Slots[static_cast<size_t>(freeSlot)];
        slot->FileNumber = fileNumber;  // taken from here on

        if (!ValidMode(mode)) throw OpenFailure{status::kBadMode, {}};
        if (!DBExists(path)) throw rt::RuntimeError(rt::err::kFileNotFound);
        OpenFile(*slot, path, mode);
        int16_t tableLevel = ReadFields(db, *slot);
        if (tableLevel == 0) tableLevel = 3;
        if (slot->Header.Version == 139 || slot->Header.Version == 99) tableLevel = 4;
        level = tableLevel;
        slot->Level = tableLevel;
        slot->Mode = mode;
        slot->Path = path;
        slot->CurrentRecord = 0;
        if (mode >= 16) {
            slot->Locking = true;
            DBSetConfig(db, "DELAY", status, "5");
            DBSetConfig(db, "RETRY", status, "10");
        } else {
            slot->Locking = false;
        }
        status = 0;
        return;
    } catch (const OpenFailure& f) {
        status = f.code;
        db.OpenProblem = f.why;
    } catch (const rt::RuntimeError& e) {
        status = static_cast<int16_t>(e.number());
    } catch (const std::bad_alloc&) {
        status = 7;
    }
    // A failure after the file was opened lets it go and frees the slot; before, the slot stays taken.
    if (slot && slot->File.isOpen()) FreeSlot(*slot);
}

void DBInfo(Engine& db, int16_t handle, int16_t& status, int16_t& level, int16_t& memo, int32_t& recordCount,
            int16_t& fieldCount, int16_t& recordLength, std::string& lastUpdate) {
    try {
        if (!db.Settings.Started) DBStart(db);
        TableSlot* slot = detail::OpenSlot(db, handle, status);
        if (!slot) return;
        if (slot->Refresh) detail::ReadHeaderAgain(*slot);
        const DbfHeader& h = slot->Header;
        memo = HasMemoFile(h) ? -1 : 0;
        lastUpdate = TwoDigits(h.UpdateMonth) + "-" + TwoDigits(h.UpdateDay) + "-19" + TwoDigits(h.UpdateYear);
        recordCount = static_cast<int32_t>(h.RecordCount);  // the interface's 32 bits, as stored
        fieldCount = slot->FieldCount;
        recordLength = h.RecordLength;
        level = slot->Level;
        status = 0;
    } catch (const rt::RuntimeError& e) {
        status = static_cast<int16_t>(e.number());
    }
}

void DBClose(Engine& db, int16_t handle, int16_t& status, int16_t closeOption) {
    try {
        if (!db.Settings.Started) DBStart(db);
        if (handle < 1 || handle > detail::SlotCount(db)) {
            status = status::kBadHandle;
            return;
        }
        TableSlot& slot = db.Slots[static_cast<size_t>(handle)];
        if (slot.FileNumber == kClosedMark) {
            status = status::kNotOpen;
            return;
        }
        // The engine takes no locks of its own, so the locking modes have none to release, and writes
        // nothing: the close option changes nothing.
        (void)closeOption;
        FreeSlot(slot);
        status = 0;
    } catch (const rt::RuntimeError& e) {
        status = static_cast<int16_t>(e.number());
    }
}

}  // namespace dbase
