/*
 * Translates text between single-byte code pages and UTF-8, going through one code point at a
 * time. Reading looks a byte up in a table and encodes the result; writing decodes a UTF-8
 * sequence and searches the Windows-1252 table backwards. The validity checks, the lossless test
 * and the import path share the same strict decoder, whose length of 0 marks bytes that are not
 * UTF-8.
 */
#include "platform/runtime/ansi.h"

#include <algorithm>
#include <cstdint>

#include "platform/runtime/codepage_tables.h"
#include "platform/runtime/errors.h"

namespace rt {

namespace {

// Code points of bytes 0x80 to 0x9F; the others are the same as Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t ByteToCodePoint(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char32_t(b); }

// Gives -1 for a code point without a byte. The range 0x80 to 0x9F goes through the table, so
// U+0081 is found there but U+0080 is not.
int CodePointToByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; gives its length in *len, or 0 when it is not valid UTF-8.
char32_t DecodeUtf8(std::string_view s, size_t i, size_t* len) {
    auto b0 = static_cast<unsigned char>(s[i]);
    int n;
    char32_t cp;
    if (b0 < 0x80) { *len = 1; return b0; }
    // C0 and C1 could start only overlong forms, and leads above F4 only values past U+10FFFF, so
    // neither range is accepted.
    if (b0 >= 0xC2 && b0 <= 0xDF) { n = 2; cp = b0 & 0x1F; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { n = 3; cp = b0 & 0x0F; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { n = 4; cp = b0 & 0x07; }
    else { *len = 0; return 0; }
    // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
    // inside the view.
    if (i + n > s.size()) { *len = 0; return 0; }
    for (int k = 1; k < n; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { *len = 0; return 0; }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the Unicode limit. E0 80 80, for
    // instance, decodes to 0, which needs no three bytes.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
        *len = 0;
        return 0;
    }
    *len = static_cast<size_t>(n);
    return cp;
}

}  // namespace

bool CodePageHeld(int codePage) { return codePage == 1252 || detail::CodePageHighHalf(codePage) != nullptr; }

std::string FromCodePage(std::string_view bytes, int codePage) {
    if (codePage == 1252) return FromAnsi(bytes);
    const char16_t* high = detail::CodePageHighHalf(codePage);
    if (!high) throw RuntimeError(err::kInvalidCall);
    // Pure ASCII, and empty text, is the same in UTF-8 and is copied as it stands. The page was
    // looked up first, so an unknown page throws even then.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(high[b - 0x80]));
    }
    return out;
}

std::string ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        size_t len;
        char32_t cp = DecodeUtf8(utf8, i, &len);
        if (len == 0) {  // not UTF-8: keep the byte as it is
            // Moving on by one byte lets decoding pick up again at the next valid sequence.
            out += utf8[i++];
            continue;
        }
        int b = CodePointToByte(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

size_t FirstNotInAnsi(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        size_t len;
        const char32_t cp = DecodeUtf8(utf8, i, &len);
        // A stray byte counts as a failure although ToAnsi keeps it, because FromAnsi would turn
        // it into a UTF-8 sequence.
        if (len == 0 || CodePointToByte(cp) < 0) return i;
        i += len;
    }
    return std::string_view::npos;
}

std::string FromAnsi(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        size_t len;
        DecodeUtf8(bytes, i, &len);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string FromUserText(std::string_view bytes) {
    // The mark goes before the validity test, so it is dropped even when the rest turns out to be
    // Windows-1252.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return IsValidUtf8(bytes) ? std::string(bytes) : FromAnsi(bytes);
}

int AnsiCode(std::string_view utf8Char) {
    if (utf8Char.empty()) return -1;
    size_t len;
    char32_t cp = DecodeUtf8(utf8Char, 0, &len);
    // A first byte that starts no valid sequence is its own code, matching what ToAnsi writes for
    // it.
    if (len == 0) return static_cast<unsigned char>(utf8Char[0]);
    int b = CodePointToByte(cp);
    return b < 0 ? '?' : b;
}

std::string AnsiChar(int code) {
    std::string out;
    // The mask wraps codes outside a byte: 256 gives character 0 and -1 gives 255.
    AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(code & 0xFF)));
    return out;
}

}  // namespace rt
