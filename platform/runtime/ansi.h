// Windows-1252 on disk, UTF-8 in memory. Every character of the code page maps both ways; a character
// the code page cannot hold is written as "?".
#pragma once

#include <string>
#include <string_view>

namespace rt {

// UTF-8 text to Windows-1252 bytes.
std::string ToAnsi(std::string_view utf8);
// Windows-1252 bytes to UTF-8 text (the five unassigned bytes keep their C1 code points).
std::string FromAnsi(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
// Text a user brought (an import, a statement text): UTF-8 when it is valid UTF-8, Windows-1252 otherwise.
// A UTF-8 byte-order mark is dropped.
std::string FromUserText(std::string_view bytes);

// One character: the Windows-1252 code (0-255) of the first character of a UTF-8 text, and back.
int AnsiCode(std::string_view utf8Char);
std::string AnsiChar(int code);

}  // namespace rt
