/*
 * Builds the suite's file paths and picks the title of its message boxes from the shared state.
 */
#include "common/suitestate.h"

#include "common/filenames.h"

namespace suite {

std::string StationFilePath(const SuiteState& st, std::string_view name) {
    return st.Station.AppPath + "\\" + std::string(suite::fn::StationFolder) + "\\" + std::string(name);
}

std::string DataFilePath(const SuiteState& st, std::string_view name) {
    // No separator is added here: DataPath must already end in a backslash, unlike AppPath.
    return st.Station.DataPath + std::string(name);
}

std::string BoxTitle(const SuiteState& st) {
    return st.Station.MessageTitle.empty() ? st.ProgramTitle : st.Station.MessageTitle;
}

}  // namespace suite
