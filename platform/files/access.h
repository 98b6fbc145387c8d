// Who besides the store's own users can write a folder, and which files are the store's own.
//
// The store's users are this program's user and the users of the store's group (the group of its data
// folder, through which the stations' users share it). "Others" are every other user of the machine, and
// a folder others can write lets them plant, rename and link names between the program's steps. Counted:
//   - write for every user (the mode's last digit);
//   - write for a group other than the store's (a group this user shares with others is still theirs; the
//     user's own private group, which no other user is in, is not);
//   - an entry of the folder's access list (ACL) that grants write to a user other than its owner and this
//     user, or to a group other than the store's; and such an entry in its default list, which every file
//     made in the folder takes (that user could then write the store's own files).
//
// The store's own files (its databases and their journals and locks, its settings, state and logs, the
// server and station files) are never made or replaced by an output at a name a user chose: every creation
// of the file layer refuses them, whether the name is there yet or not, unless it is the store's own writer
// of that file (CreateOptions::storeFile). The suite tells this layer the names (SetStoreFiles); a folder
// is the store's by what it holds (the store file, the station file), never by how its path is spelled.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace files {

class Folder;

// The store's group: set when a program's data folder passes DataFolderRefusal (the data folder's own
// group); until then this process's effective group.
void SetStoreGroup(gid_t group);
gid_t StoreGroup();

// True when a file's owner (`st` its fstat) is one of the store's users: this user, the system, or a user
// who may be in the store's group (a user this system does not know, a number a share brings, included).
bool OwnedByStoreUser(const struct stat& st);

// What lets users other than the store's make, remove or rename names in the folder an open descriptor
// names (`st` is its fstat), as a refusal says it ("every user of this machine can write it (mode 0777)",
// "a group other than the store's can write it (mode 2775)", "an access list entry lets the user posother
// write it" ...); "" when nothing does. `whose`: the user a group is told apart from ("the register's
// user").
std::string OthersWriteReason(int fd, const struct stat& st, std::string_view whose = "the store's user");

// Why a folder (a resolved path) is not one only the store's users can write, as a refusal says it; ""
// when it is, or when it is not there (its own error tells that). Refused: a link, when `refuseLink` (the
// folder itself, not a folder above it); a folder that belongs to a user other than this one and the
// system's, unless it is the store group's and its owner may be one of that group's users (a folder
// another of the store's users made; an owner this system knows outside the group may give it away); what
// OthersWriteReason counts; a link on the path, the folder's own name included, that belongs to a user this
// system knows outside the store's group ("other users can replace it: the link /tmp/pos on its path
// belongs to the user pat"), whatever folder it leads to; and a folder above it, through the path as given
// and through the folders its links lead to, that belongs to a user this system knows outside the store's
// group ("other users can replace it: the folder /home/pat above it belongs to the user pat"), or that
// others can write without the sticky bit, or with it where the name below (the link itself, where it is
// one) is not a store user's ("other users can replace it: they can write the folder /srv above it (mode
// 0777)"). A group of this user alone (the user's private group, which no other user is in) is no other
// users' group.
struct FolderRule {
    bool refuseLink = false;
    std::string_view whose = "the store's user";
};
std::string FolderRefusal(const std::string& path, const FolderRule& rule = {});

// The data folder's check: FolderRefusal with the data folder's own group as the store's group (when this
// user is in it). The box that refuses a data folder says this text, the folder and the mode it needs
// (DataFolderRefusalText).
std::string DataFolderRefusal(const std::string& path);
// The refusal of the data folder `path` for `why`: what it holds and the mode it needs.
std::string DataFolderRefusalText(const std::string& path, const std::string& why);
// The data folder's group, once its check passed: the store's group from then on.
void TakeStoreGroupOf(const std::string& dataFolder);

// Takes from a file just made (open as `fd`) the access list it took from its folder's default list: an
// entry there for another user or group would let him read and write what the suite makes. The file keeps
// its mode alone (which the caller sets after this: the group's bits stood for the list's mask). Nothing
// happens where there was none, or where the file system keeps none.
void DropAccessList(int fd);

// Gives a file just made as an output (open as `fd`, its owner this user) to the store's users alone,
// whatever its folder hands on to what is made in it: an access list it took from the folder's default
// list goes (an entry for another user or group would let them read and write it), and a group other than
// the store's, which it takes in a set-group-ID folder of another group, becomes the store's group (or,
// where this user may not give it that group, the group loses its access). Then the file gets `mode`, less
// that group's access where it went. Gives the mode the file has.
mode_t KeepToStoreUsers(int fd, mode_t mode);

// ------------------------------------------------------------------------------------ the store's files

// A kind of folder of the store: a folder that holds one of `marks` (a name in any case: the store file,
// the server file, the station file), and is itself named `folderName` where one is given (in any case, as
// the folder is, not as a path to it is spelled: a station's own folder is its POSDATA, while a backup's
// folder holding a copy of the station file is no station's), and whose folder above holds one of
// `aboveMarks` where they are given (the program folder's "images", known by the POSDATA beside it), holds
// the store's files named by `names` (patterns with * and ?, any case). A kind with no marks is known by its
// name and the folder above alone.
struct StoreFolderNames {
    std::vector<std::string> marks;
    std::vector<std::string> names;
    std::string folderName{};
    std::vector<std::string> aboveMarks{};
};
void SetStoreFiles(std::vector<StoreFolderNames> kinds);

// Why `name` in `folder` may not be made or replaced by an output: the refusal's text ("/srv/posdata/store.db
// is one of the store's own files: no output is written under its name. Choose another name."), "" when the
// name is none of the store's files. Any case of a name counts.
std::string StoreFileRefusal(const Folder& folder, std::string_view name);
// The same for a resolved path (its folder opened here); "" when the folder cannot be opened.
std::string StoreFileRefusalAt(const std::string& path);
// The same for a path a user chose for an output (a file dialog's answer, a print-to-file name): taken as
// the path resolver takes it (a relative path from the current folder, "..", any case), its folders'
// links followed, and a link at its name followed to what it names; "" when it is none of the store's
// files.
std::string OutputRefusal(std::string_view chosen);
// Throws rt::RuntimeError 75 with StoreFileRefusal's text when it gives one.
void RefuseStoreFile(const Folder& folder, std::string_view name);

}  // namespace files
