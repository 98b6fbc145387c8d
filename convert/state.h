// The conversion program's shared state: the suite's state, the dBase file engine that reads the older
// product family's tables, and the conversion's own values (folders, the table being converted, the counts
// of the results and the meter's total). A fresh object holds a fresh engine, not yet started, and zeros:
// the program makes one run per start, so nothing is ever reset.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/suitestate.h"
#include "convert/dbase/engine.h"
#include "platform/runtime/money.h"

// The old tables in the order they are converted (OldTable): 1 products, 2 customers, 3 employees,
// 4 layaways, 5 receivables, 6 sales totals.
inline constexpr int kOldTables = 7;  // slots 0 to 6; slot 0 unused

struct ConvertState : suite::SuiteState {
    dbase::Engine Dbf;  // settings, the table of open tables and their field entries

    std::string OldFolder;  // the old files' folder, ending in a separator
    std::string NewFolder;  // the store's data folder, ending in a separator
    int16_t OldTable = 0;
    std::array<int32_t, kOldTables> ConvertedCount{};  // main row stored
    std::array<int32_t, kOldTables> SkippedCount{};    // key already in the store
    std::array<int32_t, kOldTables> FailedCount{};     // live records not stored: a field unreadable, the row refused
    std::array<int32_t, kOldTables> StoppedAt{};       // the record that could not be read at all, 0 when none
    // The first and last record of the batch whose save the store's server did not tell about (0: none):
    // not counted as converted, nor as not converted.
    std::array<int32_t, kOldTables> InDoubtFrom{}, InDoubtTo{};
    // A file that ends before the records its header counts: the first record it does not hold whole
    // (0 when it holds them all), the header's count, and whether the file's end cuts that record short.
    std::array<int32_t, kOldTables> FileEndsAt{};
    std::array<int64_t, kOldTables> HeaderCount{};  // unsigned 32 bits as the header holds it
    std::array<bool, kOldTables> FileEndsInRecord{};
    // A header that counts no record although whole records follow it: how many (none is read).
    std::array<int64_t, kOldTables> UncountedRecords{};
    // A header that gives its records a length of 0: no record can be read.
    std::array<bool, kOldTables> NoRecordLength{};
    // The old file of each table as the run opened it, for the results' sentences that name it.
    std::array<std::string, kOldTables> OldFile{};
    // An old file that could not be read at all: the results' sentence that names it and says why.
    std::array<std::string, kOldTables> ReadProblem{};
    // Records of nothing but zero bytes (a file's tail never written): no record, never converted; how many,
    // and the first of them.
    std::array<int32_t, kOldTables> ZeroRecords{};
    std::array<int32_t, kOldTables> FirstZeroRecord{};
    // Records not converted because the memo file did not give a memo text of theirs, and the sentence of
    // the last failure, which names the memo file.
    std::array<int32_t, kOldTables> MemoLost{};
    std::array<std::string, kOldTables> MemoProblem{};
    // 1 once the sales totals were committed; 2 when the store's server did not say whether it saved them.
    int16_t SalesDone = 0;
    std::vector<std::string> FieldText;                // element 0 the raw record, 1.. the fields untrimmed
    std::array<Money, 88> OldSales{};                  // slot n: old sales value n (1 to 87)
    int32_t MeterTotal = 0;
    int32_t MeterPercent = 0;                          // the bar's width, in percent of the meter
};
