// Tables: opening with the header and field checks, DBInfo and DBClose.
#include <algorithm>
#include <cstring>

#include "convert/dbase/engine.h"
#include "convert/dbase/internal.h"
#include "platform/runtime/dates.h"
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

// The valid modes: an action (0 to 3) plus one of these.
bool ValidMode(int16_t mode) {
    if (mode < 0 || mode > 63) return false;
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

// Opens the slot's file as its mode asks. An open for reading and writing falls back to reading alone for a
// file that may only be read: one without write permission, or one that another program (the older
// product itself, say) holds denying writes. The engine writes only the tables it created.
void OpenFile(TableSlot& slot, const std::string& path, int16_t mode, files::Create create) {
    slot.Refresh = false;
    const bool readOnly = (mode & 8) != 0;
    const files::Share share = ShareOf(mode);
    slot.File = RetryLocked([&] {
        if (readOnly) return files::FileHandle::Open(path, files::Access::Read, share, files::Create::MustExist);
        try {
            return files::FileHandle::Open(path, files::Access::ReadWrite, share, create);
        } catch (const rt::RuntimeError& e) {
            if (e.number() != rt::err::kPathFileAccess && e.number() != rt::err::kPermissionDenied) throw;
            return files::FileHandle::Open(path, files::Access::Read, share, files::Create::MustExist);
        }
    });
    slot.Refresh = (mode & 4) != 0;
}

void FreeSlot(TableSlot& slot) {
    if (slot.File.isOpen()) slot.File.close();
    slot.Modified = false;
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
};

bool TypeAccepts(char type, int length) {
    switch (type) {
    case 'C': return length >= 1 && length <= 254;
    case 'N': case 'F': return length >= 1 && length <= 20;
    case 'L': return length == 1;
    case 'D': return length == 8;
    case 'M': return length == 10;
    default: return false;
    }
}

// Action 0: the header, the descriptors and the terminator. Gives the level the fields make.
int16_t ReadFields(const Engine& db, TableSlot& slot) {
    const std::string head = ReadBytes(slot.File, 0, DbfHeader::kSize, {});
    slot.Header = DbfHeader::FromBytes(head);
    const uint8_t v = slot.Header.Version;
    if (v != 3 && v != 99 && v != 131 && v != 139) throw OpenFailure{status::kNotDbf};
    const int count = (int(slot.Header.HeaderLength) - 32) / 32;
    if (count > db.Settings.MaxFlds) throw OpenFailure{status::kTooManyFields};
    int16_t level = 0;
    int32_t next = 2;  // the first field follows the deletion mark
    if (count >= 1) slot.Fields.resize(std::max(slot.Fields.size(), static_cast<size_t>(count) + 1));
    for (int i = 1; i <= count; ++i) {
        const std::string d = ReadBytes(slot.File, 32 + int64_t(i - 1) * 32, 32, {});
        const char type = d[11];
        if (std::string_view("CNFLDM").find(type) == std::string_view::npos || type == '\0') throw OpenFailure{status::kNotDbf};
        const int length = static_cast<uint8_t>(d[16]);
        if (!TypeAccepts(type, length)) throw OpenFailure{status::kBadFieldLength};
        if ((type == 'N' && length == 20) || type == 'F') level = 4;
        if (next > INT16_MAX) throw rt::RuntimeError(rt::err::kOverflow);
        FieldEntry& f = slot.Fields[static_cast<size_t>(i)];
        f.Type = type;
        f.Name = d.substr(0, 10);
        f.Length = static_cast<int16_t>(length);
        f.Decimals = static_cast<uint8_t>(d[17]);
        f.Position = static_cast<int16_t>(next);
        next += length;
    }
    if (count < 1) throw OpenFailure{status::kNotDbf};
    // The record length is 1 + the field lengths, the position just past the last field less 1.
    if (next - 1 > INT16_MAX) throw rt::RuntimeError(rt::err::kOverflow);
    slot.FieldCount = static_cast<int16_t>(count);
    slot.Header.RecordLength = static_cast<int16_t>(next - 1);
    const int64_t end = slot.Header.HeaderLength;
    if (ReadBytes(slot.File, end - 1, 1, {})[0] != '\r') {
        const char before = ReadBytes(slot.File, end - 2, 1, {})[0];
        if (before != '\r' && before != '\x1a') throw OpenFailure{status::kNotDbf};
    }
    return level;
}

// Actions 1 and 2: an empty file, opened as the mode says, whose header DBClose writes.
void CreateTable(TableSlot& slot, const std::string& path, int16_t mode, int16_t& level) {
    if (level != 3 && level != 4) level = 3;
    files::FileHandle made =
        RetryLocked([&] { return files::FileHandle::Open(path, files::Access::ReadWrite, files::Share::Default, files::Create::IfMissing); });
    made.truncate(0);
    made.close();
    OpenFile(slot, path, mode, files::Create::MustExist);
    slot.Header.Version = 3;
    slot.Modified = true;
}

std::string TwoDigits(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

}  // namespace

DbfHeader DbfHeader::FromBytes(std::string_view bytes) {
    std::string b(bytes.substr(0, kSize));
    b.resize(kSize, '\0');
    DbfHeader h;
    h.Version = static_cast<uint8_t>(b[0]);
    h.UpdateYear = static_cast<uint8_t>(b[1]);
    h.UpdateMonth = static_cast<uint8_t>(b[2]);
    h.UpdateDay = static_cast<uint8_t>(b[3]);
    h.RecordCount = Int32At(b, 4);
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
    PutLittleEndian(b, 4, static_cast<uint32_t>(RecordCount), 4);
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

        if (!ValidMode(mode)) throw OpenFailure{status::kBadMode};
        int16_t tableLevel = 0;
        switch (mode & 3) {
        case 0:
            if (!DBExists(path)) throw rt::RuntimeError(rt::err::kFileNotFound);
            OpenFile(*slot, path, mode, files::Create::MustExist);
            tableLevel = ReadFields(db, *slot);
            break;
        case 1:
            if (DBExists(path)) throw rt::RuntimeError(rt::err::kFileAlreadyExists);
            tableLevel = level;
            CreateTable(*slot, path, mode, tableLevel);
            break;
        case 2:
            tableLevel = level;
            CreateTable(*slot, path, mode, tableLevel);
            break;
        case 3:
            OpenFile(*slot, path, mode, files::Create::IfMissing);
            slot->Header = DbfHeader::FromBytes(ReadBytes(slot->File, 0, DbfHeader::kSize, {}));
            slot->FieldCount = 0;
            break;
        }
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
        memo = (h.Version == 131 || h.Version == 139) ? -1 : 0;
        lastUpdate = TwoDigits(h.UpdateMonth) + "-" + TwoDigits(h.UpdateDay) + "-19" + TwoDigits(h.UpdateYear);
        recordCount = h.RecordCount;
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
        if (slot.File.isOpen()) {
            // The engine takes no locks of its own, so the locking modes have none to release.
            if (slot.Refresh) detail::ReadHeaderAgain(slot);
            if (closeOption < 2 && slot.Modified) {
                const rt::Date today = rt::Today();
                slot.Header.UpdateYear = static_cast<uint8_t>(rt::Year(today) % 100);
                slot.Header.UpdateMonth = static_cast<uint8_t>(rt::Month(today));
                slot.Header.UpdateDay = static_cast<uint8_t>(rt::Day(today));
                const std::string bytes = slot.Header.ToBytes();
                RetryLocked([&] { slot.File.writeAt(0, bytes); });
            }
        }
        FreeSlot(slot);
        status = 0;
    } catch (const rt::RuntimeError& e) {
        status = static_cast<int16_t>(e.number());
    }
}

}  // namespace dbase
