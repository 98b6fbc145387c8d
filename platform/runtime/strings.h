// Text and number helpers with the semantics the procedures rely on. Texts are UTF-8 in memory; positions
// and lengths count characters, not bytes (one character is one byte on disk, in Windows-1252). Positions
// are 1-based. Misuse that the platform refuses (a start below 1, a negative length, a code outside
// 0-255) throws rt::RuntimeError 5; a whole-number conversion out of range throws 6; a text that is no
// number throws 13.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

namespace rt {

template <typename T>
concept WholeNumber = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

// The leading number of a text: blanks (spaces, tabs, line feeds) are ignored wherever they stand, an
// optional sign, digits with one point and an exponent ("1.5E3", "2D2"); "&H1F" is hex and "&O17" (or
// "&17") octal, where up to four hex digits read as a signed 16-bit value ("&HFFFF" is -1) and up to
// eight as a signed 32-bit one. Reading stops at the first character that cannot continue the number;
// nothing readable gives 0. Val(" 12 34abc") is 1234, Val("1,000") is 1. A number beyond the range of a
// double ("1E400") is error 6.
double Val(std::string_view text);

// A number's text with a leading blank for a non-negative number: Str(5) = " 5", Str(-5) = "-5",
// Str(7.25) = " 7.25", Str(0.5) = " .5" (no zero before the point). A double shows at most 15
// significant digits, a float 7.
std::string Str(double value);
std::string Str(float value);
std::string Str(Money value);
std::string StrWhole(int64_t value);
template <WholeNumber T>
std::string Str(T value) { return StrWhole(static_cast<int64_t>(value)); }

// The same text without the leading blank and with the zero before the point: "5", "-5", "0.5".
std::string CStr(double value);
std::string CStr(float value);
std::string CStr(Money value);
std::string CStr(Date value);  // the general date form, as Format(value) gives it
std::string CStrWhole(int64_t value);
template <WholeNumber T>
std::string CStr(T value) { return CStrWhole(static_cast<int64_t>(value)); }

// True when the whole text, blanks round it aside, is one number: an optional sign, digits with at most
// one point (at least one digit), an optional exponent ("1E5", "1.5e-3", "2D2"), or "&H"/"&O" digits.
// Thousands separators, currency signs and trailing signs are not numbers here, nor is a number beyond
// the range of a double.
bool IsNumeric(std::string_view text);

// A number typed in a form a window shows numbers in, read back as plain number text ("-1234.57"): a
// plain number (IsNumeric, given back trimmed), or digits with thousands separators in groups of three
// ("1,234.57"), a currency sign before or after them ("$" or the one set), a negative as parentheses
// round it or a minus before or after it ("(2.50)", "$-5", "5-"), and a percent sign after it (a
// hundredth: "12%" is "0.12", "( 2.5%)" is "-0.025"). Blanks round each part are ignored. Nothing when the
// text is none of these ("1 234", "1,23", "12abc", "" and blanks alone).
std::optional<std::string> ReadShownNumber(std::string_view text);

// Blanks (spaces only) off both ends, the left or the right.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Number of characters.
int64_t Len(std::string_view s);
// From character `start` (1-based) to the end, or `length` characters. A start past the end gives "".
std::string Mid(std::string_view s, int64_t start);
std::string Mid(std::string_view s, int64_t start, int64_t length);
std::string Left(std::string_view s, int64_t length);
std::string Right(std::string_view s, int64_t length);
// Position (1-based, in characters) of `find` in `s` from character `start` on, 0 when absent. An empty
// `find` gives `start` when start lies within the text (or just past it), else 0.
int64_t InStr(std::string_view s, std::string_view find);
int64_t InStr(int64_t start, std::string_view s, std::string_view find);
// Every occurrence of `find` replaced, left to right; an empty `find` changes nothing.
std::string Replace(std::string_view s, std::string_view find, std::string_view with);

// Upper and lower case of every letter of the code page (é and É, š and Š, ÿ and Ÿ); others unchanged.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
// The lower case of one character (a code point) as LCase maps it.
char32_t LCaseChar(char32_t c);

std::string Space(int64_t count);
// `count` copies of the first character of `ch` (error 5 when empty), or of the character with that code.
std::string String(int64_t count, std::string_view ch);
std::string String(int64_t count, int code);

// Windows-1252: Chr(233) is "é", Asc("é") is 233, Asc("€") is 128. Asc of "" is error 5.
std::string Chr(int code);
int Asc(std::string_view s);

// Whole-number conversion: halves round to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). CInt gives a 16-bit
// value, CLng a 32-bit one; a result outside that range is error 6. A text must be numeric (error 13).
int16_t CInt(double value);
int16_t CInt(Money value);
int16_t CInt(std::string_view text);
int32_t CLng(double value);
int32_t CLng(Money value);
int32_t CLng(std::string_view text);

// Int rounds down (Int(-2.5) = -3), Fix toward zero (Fix(-2.5) = -2).
double Int(double value);
Money Int(Money value);
double Fix(double value);
Money Fix(Money value);

}  // namespace rt
