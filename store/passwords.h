// Employee passwords as the store keeps them: a salted hash of the trimmed text upper-cased as the
// runtime's UCase does it (the letters of Windows-1252, accented ones included; the hash is of its UTF-8
// bytes), so that an entry matches whatever its case or the blanks around it, and the clear text is
// never stored.
#pragma once

#include <string>
#include <string_view>

namespace store {

// How much work and memory a hash takes: a store's hashes take Interactive; Least is for throwaway
// copies of a store (tests), where checking a password at sign-on must not cost a fifth of a second.
enum class HashCost { Interactive, Least };

// The text that goes into the "Password" field. An empty entry (blanks only) gives an empty field,
// which signs the employee on with an empty password box. Throws std::runtime_error when the hash
// cannot be made (out of memory). The cost goes into the hash's text, so PasswordMatches checks either.
std::string HashPassword(std::string_view clearText, HashCost cost = HashCost::Interactive);

// Whether a typed entry matches a stored field. An empty stored field matches only an empty entry; a
// stored text that is not a hash this code made matches nothing.
bool PasswordMatches(std::string_view stored, std::string_view typed);

}  // namespace store
