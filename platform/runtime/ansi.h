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
// Where a UTF-8 text first holds what Windows-1252 cannot (a character beyond the code page, or a byte
// that is no UTF-8), as a byte offset; npos when FromAnsi(ToAnsi(text)) gives the text back whole.
size_t FirstNotInAnsi(std::string_view utf8);
bool IsValidUtf8(std::string_view bytes);
// Text a user brought (an import, a statement text): UTF-8 when it is valid UTF-8, Windows-1252 otherwise.
// A UTF-8 byte-order mark is dropped.
std::string FromUserText(std::string_view bytes);

// Bytes in another single-byte code page to UTF-8 text. The pages held are the DOS pages 437, 737, 850,
// 852, 857, 860, 861, 863, 865 and 866, the Windows pages 874 and 1250 to 1257, and the Macintosh's
// 10000 (Roman), 10006 (Greek), 10007 (Cyrillic) and 10029 (Central European); bytes below 0x80 are
// ASCII in all of them. A page not held throws rt::RuntimeError 5.
std::string FromCodePage(std::string_view bytes, int codePage);
bool CodePageHeld(int codePage);

// One character: the Windows-1252 code (0-255) of the first character of a UTF-8 text, and back.
int AnsiCode(std::string_view utf8Char);
std::string AnsiChar(int code);

}  // namespace rt
