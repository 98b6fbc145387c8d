// The backup: the store's 22 databases, as standalone copies of one moment, and its settings files and logs
// copied from the data folder into a folder the user picks. The window (backupwin.h) asks for the folder;
// what happens on "&Backup" is here.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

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

// Copies every database and settings file into `folder` (which exists), the databases from one read of
// the whole store taken before the first copy, calling `progress` with the name
// of each database and then "Configuration Files" before it is copied. A file in use, or a database that
// is missing, is passed over and named in the list returned ("\customer.mdb, \sysdef.tvy"); a settings
// file that does not exist is passed over silently. Any other failure throws rt::RuntimeError.
std::string CopyAll(const RegisterState& st, const std::string& folder,
                    const std::function<void(const std::string&)>& progress);

enum class Outcome { Stays, Closes };

// "&Backup" for the path typed in the path box: the checks and the question, the copies and the closing
// box. Stays when the user must pick another folder (or cancelled); Closes after a backup.
Outcome Run(RegisterState& st, const std::string& path, const std::function<void(const std::string&)>& progress);

// The starting folder of the window: "Backup" under the program folder, made when missing.
std::string StartFolder(const RegisterState& st);

}  // namespace backup
