// Private to platform/runtime: the tables behind FromCodePage (ansi.h).
#pragma once

namespace rt::detail {

// The code points of bytes 0x80 to 0xFF in a single-byte code page, or null for a page not held.
const char16_t* CodePageHighHalf(int codePage);

}  // namespace rt::detail
