// The one report of a settings or state file that exists but cannot be used (no marker, too short,
// unreadable). The file is never overwritten because of it; the caller says what happens instead.
#pragma once

#include <string>

// Shows "<file> is damaged: <problem>.  It has been left as it is." followed by the consequence, with
// the exclamation icon and an OK button.
void ReportDamagedFile(const std::string& file, const std::string& problem, const std::string& consequence,
                       const std::string& title);

// The text of that report.
std::string DamagedFileText(const std::string& file, const std::string& problem, const std::string& consequence);
