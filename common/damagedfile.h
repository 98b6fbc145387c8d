// The one report of a settings or state file that exists but cannot be used (no marker, too short,
// unreadable). The file is never overwritten because of it; the caller says what happens instead.
#pragma once

#include <string>

namespace suite {

// Shows "<file> is damaged: <problem>.  It has been left as it is." followed by the consequence, with
// the exclamation icon and an OK button.
void ReportDamagedFile(const std::string& file, const std::string& problem, const std::string& consequence,
                       const std::string& title);

// A file's path as a box shows it: with this machine's separators alone when it mixes them.
std::string ShownPath(const std::string& file);

// The text of that report.
std::string DamagedFileText(const std::string& file, const std::string& problem, const std::string& consequence);

// A file that this station may not open (its permissions; error 75) is not damaged: "<file> cannot be
// opened: this station has no access to it (Path/File access error).  It has been left as it is."
// followed by the consequence.
std::string NoAccessFileText(const std::string& file, const std::string& consequence);

// The report of a file that could not be used: NoAccessFileText when `error` is 75 for want of a right,
// else the damaged file's report with `problem` (a name holding no plain file, a FIFO for one, included).
std::string UnusableFileText(const std::string& file, int error, const std::string& problem,
                             const std::string& consequence);
// That report in its box (exclamation icon, OK). Memory that ran out while the file was read (error 7)
// says nothing about the file: no box calls it damaged, and the error goes on to end the work (its box is
// the program's "Out of memory (error 7).").
void ReportUnusableFile(const std::string& file, int error, const std::string& problem,
                        const std::string& consequence, const std::string& title);

// A settings or state file whose writing failed (a full disk, a folder gone) is not damaged either: "<file>
// was not saved: <reason> (error <n>).  It keeps what it had." followed by the consequence; NoAccessFileText
// when `error` is 75. The writers replace a file whole or not at all, so what it had is still there.
std::string NotSavedFileText(const std::string& file, int error, const std::string& reason,
                             const std::string& consequence);
void ReportUnsavedFile(const std::string& file, int error, const std::string& reason, const std::string& consequence,
                       const std::string& title);

// A folder that cannot be reached is not a damaged file. FolderReachable: whether `folder` exists here as
// a folder (a drive letter or a server share never does on this machine).
bool FolderReachable(const std::string& folder);
// "The data folder <folder> cannot be reached." and, after two line feeds, the network-setup hint
// "Use Selvo's Network Setup Program to establish the Path to the Server/Data Files.".
std::string DataFolderUnreachableText(const std::string& folder);

}  // namespace suite
