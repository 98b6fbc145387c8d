#include "register/core/numbering.h"

#include <cstdio>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/retry.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"
#include "register/core/lockretry.h"

namespace {

using files::Access;
using files::Create;
using files::FileHandle;
using files::Share;

std::string NdataPath(const RegisterState& st) { return st.Station.DataPath + std::string(suite::fn::Numbers); }

int16_t GetInt16(const std::string& image, int position) {
    const auto i = static_cast<size_t>(position - 1);
    return static_cast<int16_t>(static_cast<uint8_t>(image[i]) | (static_cast<uint8_t>(image[i + 1]) << 8));
}

void PutInt16(std::string& image, int position, int16_t value) {
    const auto i = static_cast<size_t>(position - 1);
    image[i] = static_cast<char>(value & 0xFF);
    image[i + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Reads the five values of a whole, marked image into Numbering.
void ReadValues(NumberingRecord& n, const std::string& image) {
    n.Sequence = GetInt16(image, NdataCell::Sequence);
    n.Block = GetInt16(image, NdataCell::Block);
    n.JournalBlocks = GetInt16(image, NdataCell::JournalBlocks);
    n.RegisterOpen = GetInt16(image, NdataCell::RegisterOpen);
    n.NdataDate = rt::FromAnsi(image.substr(NdataCell::Date - 1, 10));
}

// Puts Numbering's values and the marker into an image, keeping the bytes it does not use.
void WriteValues(const NumberingRecord& n, std::string& image) {
    image.resize(NdataCell::Size, '\0');
    PutInt16(image, NdataCell::Sequence, n.Sequence);
    PutInt16(image, NdataCell::Block, n.Block);
    PutInt16(image, NdataCell::JournalBlocks, n.JournalBlocks);
    PutInt16(image, NdataCell::RegisterOpen, n.RegisterOpen);
    std::string date = rt::ToAnsi(n.NdataDate);
    date.resize(10, ' ');
    image.replace(NdataCell::Date - 1, 10, date);
    PutInt16(image, NdataCell::Marker, NdataCell::MarkerValue);
}

bool InRange(int16_t v) { return v >= 0 && v <= 999; }

// A whole file of the kind: long enough, marked, and holding a number that can be.
bool Whole(const std::string& image) {
    return image.size() >= static_cast<size_t>(NdataCell::Size) &&
           GetInt16(image, NdataCell::Marker) == NdataCell::MarkerValue &&
           InRange(GetInt16(image, NdataCell::Sequence)) && InRange(GetInt16(image, NdataCell::Block));
}

[[noreturn]] void StopDamaged(RegisterState& st, const std::string& image) {
    const std::string problem = image.size() < static_cast<size_t>(NdataCell::Size)
                                    ? "it is shorter than a transaction-number file"
                                : GetInt16(image, NdataCell::Marker) != NdataCell::MarkerValue
                                    ? "it does not carry the mark of a transaction-number file"
                                    : "its transaction number is out of range";
    suite::ReportDamagedFile(std::string(suite::fn::Numbers), problem,
                      "Transaction numbers cannot be taken from it without giving out numbers twice.  "
                      "Restore the file from a backup.  The register will now close.",
                      RegisterTitle(st));
    throw RegisterStop("Ndata.tvy is damaged");
}

[[noreturn]] void StopFailed(RegisterState& st, const rt::RuntimeError& e) {
    // The folder gone (a server that cannot be reached) is said as such, not as a fault of the file.
    const std::string what = suite::FolderReachable(st.Station.DataPath)
                                 ? "The transaction-number file " + std::string(suite::fn::Numbers) +
                                       " could not be read or written:\n" + e.description() + " (Error " +
                                       std::to_string(e.number()) + ")"
                                 : suite::DataFolderUnreachableText(st.Station.DataPath);
    ui::MsgBox(what + "\n\nThe register will now close.", ui::vbOKOnly + ui::vbCritical, RegisterTitle(st));
    throw RegisterStop("Ndata.tvy failed: " + e.description());
}

// Opens the file under the file form of the lock-retry rule; Cancel ends the register.
FileHandle OpenHeld(RegisterState& st, const std::string& tag, Access access, Share share, Create create) {
    const std::string path = NdataPath(st);
    FileHandle h;
    if (RetryFileStatement(st, tag, [&] { h = FileHandle::Open(path, access, share, create); }) ==
        suite::RetryOutcome::Cancelled)
        throw RegisterStop("Ndata.tvy held by another station; cancelled");
    return h;
}

// The write through the second open of this station, which the own deny-read hold lets through. The
// write is synced before the hold is let go: no other station reads a number that may not have reached
// the disk. One that did not reach it whole puts `previous` (the file as read under the hold) back, so
// that the number it would have taken is not lost to a failed write; the error goes on to the caller.
void WriteThroughSecondOpen(RegisterState& st, const std::string& image, Create create, FileHandle* lock,
                            const std::string& previous = std::string()) {
    int64_t count = 0;
    const std::string path = NdataPath(st);
    FileHandle w = files::RetryWhileInUse(count, st.StationSettings.RetryCount + 1001, [&] {
        return FileHandle::Open(path, Access::Write, Share::Default, create);
    });
    try {
        w.writeAt(0, image);
        w.sync();
    } catch (const rt::RuntimeError&) {
        if (lock && !previous.empty()) {
            try {
                w.writeAt(0, previous);
                w.sync();
            } catch (const rt::RuntimeError&) {
            }
        }
        throw;
    }
    w.close();
    if (lock) lock->close();
}

void SetNames(RegisterState& st) {
    TransNumberText(st);
    st.Numbering.JournalName = JournalBaseName(st.Numbering.Block);
}

void KillQuietly(const std::string& path) {
    try {
        files::Kill(path);
    } catch (...) {
    }
}

}  // namespace

std::string DateText(rt::Date d) {
    const rt::DateParts p = rt::SplitDate(d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", p.month, p.day, p.year);
    return buf;
}

std::string TransNumber(int block, int sequence) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", block * 1000 + sequence);
    return buf;
}

std::string JournalBaseName(int block) { return "TF" + std::to_string(block); }

void TransNumberText(RegisterState& st) {
    st.Numbering.NumberText = TransNumber(st.Numbering.Block, st.Numbering.Sequence);
}

void FromDisk(RegisterState& st) {
    NumberingRecord& n = st.Numbering;
    std::string image;
    try {
        FileHandle h = OpenHeld(st, "  (Sub: FromDisk-Ndata.tvy)", Access::ReadWrite, Share::Exclusive,
                                Create::IfMissing);
        image = h.readAll();
        if (image.empty()) {
            // Missing or empty: a new file, made under the same hold so that no station takes a
            // number from it half-made.
            n.Sequence = 0;
            n.Block = 0;
            n.JournalBlocks = 3;
            n.RegisterOpen = 0;
            n.NdataDate = DateText(rt::Today());
            WriteValues(n, image);
            h.writeAt(0, image);
            h.sync();
        } else if (!Whole(image)) {
            h.close();
            StopDamaged(st, image);
        } else {
            ReadValues(n, image);
        }
    } catch (const rt::RuntimeError& e) {
        StopFailed(st, e);
    }
    SetNames(st);
    if (n.JournalBlocks < 1) n.JournalBlocks = 3;
}

void BumpTNum(RegisterState& st, int16_t mode, const TransactionLogWriter& putTransactionLog) {
    NumberingRecord& n = st.Numbering;
    const std::string abandoned = n.NumberText;
    bool logNotUsed = false;
    try {
        std::string image(NdataCell::Size, '\0');
        if (mode == BumpMode::Create) {
            n.RegisterOpen = 0;
            n.NdataDate = DateText(rt::Today());
            WriteValues(n, image);
            WriteThroughSecondOpen(st, image, Create::IfMissing, nullptr);
            SetNames(st);
            return;
        }
        FileHandle lock = OpenHeld(st, "  (Sub: BumpTNum)", Access::ReadWrite, Share::DenyRead, Create::MustExist);
        image = lock.readAll();
        const std::string asRead = image;
        if (!Whole(image)) {
            lock.close();
            StopDamaged(st, image);
        }
        ReadValues(n, image);
        // As at start-up: a file without a journal length keeps three blocks, never fewer (with 0 the
        // advance would delete the block just finished).
        if (n.JournalBlocks < 1) n.JournalBlocks = 3;
        if (mode == BumpMode::Take) {
            n.SavedSequence = n.Sequence;
            n.SavedBlock = n.Block;
            n.SavedRegisterOpen = n.RegisterOpen;
            n.SavedDate = n.NdataDate;
            KillTFile(st);
            n.RegisterOpen = 1;
            n.NdataDate = DateText(rt::Today());
        } else if (mode == BumpMode::GiveBack) {
            // Given back only while the file still shows the number this station took.
            if (n.Sequence - 1 == n.SavedSequence && n.Block == n.SavedBlock) {
                n.Sequence = n.SavedSequence;
                n.Block = n.SavedBlock;
                n.RegisterOpen = n.SavedRegisterOpen;
                n.NdataDate = n.SavedDate;
            } else {
                lock.close();
                logNotUsed = true;
            }
        } else if (mode == BumpMode::CloseDay) {
            n.RegisterOpen = 0;
            n.NdataDate = DateText(rt::Today());
        }
        if (!logNotUsed) {
            WriteValues(n, image);
            WriteThroughSecondOpen(st, image, Create::MustExist, &lock, asRead);
        }
    } catch (const rt::RuntimeError& e) {
        StopFailed(st, e);
    }
    if (logNotUsed) {
        // The file is let go first: the log row may wait for the store and ask the cashier.
        n.NumberText = abandoned;
        if (putTransactionLog) putTransactionLog(st, TransLogKind::NotUsed);
        return;
    }
    SetNames(st);
}

bool KeepsItsNumber(const RegisterState& st) {
    return st.TransHeader.Recalled != 0 || (st.RecordingDoubt.open() && !st.RecordingDoubt.Cleared);
}

void KillTFile(RegisterState& st) {
    NumberingRecord& n = st.Numbering;
    n.Sequence = static_cast<int16_t>(n.Sequence + 1);
    if (n.Sequence >= 1000) {
        n.Sequence = 0;
        n.Block = static_cast<int16_t>(n.Block + 1);
        if (n.Block >= 1000) n.Block = 0;
        SetNames(st);
        KillQuietly(st.Station.DataPath + suite::JournalFile(n.Block));
        KillQuietly(st.Station.DataPath + suite::JournalIndex(n.Block));
        int oldest = n.Block - (n.JournalBlocks + 1);
        if (oldest < 0) oldest += 1000;
        KillQuietly(st.Station.DataPath + suite::JournalFile(oldest));
        KillQuietly(st.Station.DataPath + suite::JournalIndex(oldest));
    }
    TransNumberText(st);
}
