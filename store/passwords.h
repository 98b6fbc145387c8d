// Employee passwords as the store keeps them: a salted hash of the trimmed text upper-cased as the
// runtime's UCase does it (the letters of Windows-1252, accented ones included; the hash is of its UTF-8
// bytes), so that an entry matches whatever its case or the blanks around it, and the clear text is
// never stored.
#pragma once

#include <string>
#include <string_view>

namespace store {

// The text that goes into the "Password" field. An empty entry (blanks only) gives an empty field,
// which signs the employee on with an empty password box. Throws std::runtime_error when the hash
// cannot be made (out of memory).
std::string HashPassword(std::string_view clearText);

// Whether a typed entry matches a stored field. An empty stored field matches only an empty entry; a
// stored text that is not a hash this code made matches nothing.
bool PasswordMatches(std::string_view stored, std::string_view typed);

}  // namespace store
