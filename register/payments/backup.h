// The backup: the store's 22 databases, as standalone copies of one moment, and its settings files and logs
// copied from the data folder into a folder the user picks. The window (backupwin.h) asks for the folder;
// what happens on "&Backup" is here.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "register/core/state.h"

namespace backup {

// The databases in the order they are copied.
extern const std::array<std::string_view, 22> kDatabases;
// The settings files and logs copied after them.
extern const std::array<std::string_view, 17> kSettingsFiles;

// A destination the backup must not write: the program folder or its POSDATA folder (in any letter case
// or under any other path that reaches them), the data folder, or any folder that holds a store (a store
// file or a server file).
bool Refused(const RegisterState& st, const std::string& folder);

// A file the backup passed over, as the closing box names it ("\customer.mdb") and why.
struct NotCopied {
    std::string name;
    std::string reason;  // what failed and why; for a file in use, that it was in use
    bool inUse = false;  // held by another station, user or application
    bool operator==(const NotCopied&) const = default;
};

// Copies every database and settings file into `folder` (which exists), the databases from one read of
// the whole store taken before the first copy, calling `progress` with the name
// of each database and then "Configuration Files" before it is copied. A file in use, a database that is
// missing, a file the folder refuses access to (another user's name there in a sticky folder, its temporary
// file replaced) is passed over and listed with its reason, in order; a settings file that does not exist
// is passed over silently. A settings file whose copy is damaged (empty, cut short, holding more than its
// items, of the wrong length) is passed over and listed with what is wrong with it. The copies are made
// privately and put in the folder together at the end: any other failure (a full disk, a link at a name:
// 58) throws rt::RuntimeError and leaves the folder as it was.
std::vector<NotCopied> CopyAll(const RegisterState& st, const std::string& folder,
                               const std::function<void(const std::string&)>& progress);

// The closing box's text for the files passed over: the files in use alone keep the box's own words ("The
// following files could not be copied because they were in use by another station …"); any other reason
// lists each file with what failed and why.
std::string NotCopiedText(const std::vector<NotCopied>& files);

enum class Outcome { Stays, Closes };

// "&Backup" for the path typed in the path box: the checks and the question, the copies and the closing
// box. Stays when the user must pick another folder (or cancelled); Closes after a backup.
Outcome Run(RegisterState& st, const std::string& path, const std::function<void(const std::string&)>& progress);

// The starting folder of the window: "Backup" under the program folder, made when missing; the program folder
// itself, after a box naming the folder, when it cannot be made.
std::string StartFolder(const RegisterState& st);

}  // namespace backup
