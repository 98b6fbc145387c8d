// The card folder's names, handled so that nobody else's file passes for the register's request or for the
// card program's answer.
//
// The card folder is where a card's number goes to the card program and its approval comes back, so
// nothing in it is taken by its name alone:
// - The folder is used only when no user but the store's user and group can write it: not a link, owned by
//   the register's user (or the system), no write access for others (a shared sticky folder such as /tmp
//   included), group write only for the store's group, no access list entry that lets another user or
//   group write it, and no folder above it that others can write without the sticky bit (where another
//   user could put a folder of his own in its place): files::FolderRefusal counts them.
//   CardFolderRefusal says why one is refused; RefuseCardFolder shows that in a box.
// - A request is made new through the one creating helper (files::CreatedFile): never through what held
//   its name, for the register's user alone, whole under its name or not at all.
// - Nothing in the folder is opened but a regular file, and nothing is opened in a way that can wait: an old
//   request or answer is removed as a name (a FIFO, a link or a file alike), never opened to be judged.
// - An answer is taken only from the name the register freed before sending its request (FreeCardName
//   says when it could not: then nothing is sent), and only when the file there was made after the request
//   was sent (its birth time, or its change time where the file system keeps no birth time): a file made
//   ahead and renamed in, a link, a FIFO, are removed as names and the wait goes on.
#pragma once

#include <ctime>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Why the card folder (as the settings name it) is not used, as the refusal box says it; "" when it may be
// used, or when it is not there at all (the request's own path error tells that). No folder at all, or one
// that is no full path (damaged settings), is refused too: the exchange's names would fall wherever the
// register runs.
std::string CardFolderRefusal(const std::string& folder);
// Shows the refusal ("Card Folder", critical) when CardFolderRefusal gives one; true then.
bool RefuseCardFolder(const std::string& folder);

// Removes whatever holds a name in the card folder (a file, a link, a FIFO: never opened) and any other
// spelling of it that the path resolver would find. False when the name is held by what cannot be removed
// (a folder, another user's file in a sticky folder); true when the name is free.
bool FreeCardName(const std::string& path);

// Makes a request in the card folder: its name freed first (FreeCardName), then the file made new for the
// register's user alone (0600) under a temporary name of its own, written through its own descriptor, synced
// and put under its name whole, never over what appeared there meanwhile (files::CreatedFile, NewWhole).
// Throws rt::RuntimeError: 58 when the name cannot be freed or is taken again, 76 when the folder is not
// there, others as the file layer gives them; nothing is left under the name or a temporary name then.
void WriteCardRequest(const std::string& path, std::string_view bytes);

// The moment a request is sent: answers made before it are not its answers. Taken after the answer's name
// was freed and before the request is made.
struct CardSendMark {
    timespec at{};
};
CardSendMark MarkCardSend();

// The answer at `path` when a regular file of at least `least` bytes made after `sent` is there: its first
// `most` bytes. Nothing while there is none; what stands at the name otherwise (a link, a FIFO, an older
// file) is removed as a name. An answer that holds bytes no answer holds (a zero byte, a control character:
// random bytes, a file damaged on its way) is not taken. `refused`, where given, gets why what stood at the
// name was not taken, naming the file, for the box of an answer that never came.
std::optional<std::string> TakeCardAnswer(const std::string& path, int64_t least, int64_t most,
                                          const CardSendMark& sent, std::string* refused = nullptr);
