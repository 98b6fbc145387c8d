// The one error type of the platform layers: a number that the procedures test and the platform's text
// for it, as the message boxes show it.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace rt {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, std::string description)
        : std::runtime_error(description), number_(number), description_(std::move(description)) {}
    explicit RuntimeError(int number) : RuntimeError(number, ErrorText(number)) {}

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }

    // The platform's text for an error number ("File not found" for 53); "Application-defined or
    // object-defined error" for a number it does not know.
    static std::string ErrorText(int number);

private:
    int number_;
    std::string description_;
};

// An error as a clause of a sentence: its text, without the period a text of the file layer closes with,
// and its number: "… is not a plain file (a FIFO, a device or a socket): only a plain file is opened (error
// 75)".
std::string WithNumber(const RuntimeError& e);

// The number and the text an exception is told with: a RuntimeError's own; 7 and "Out of memory" for
// memory run out (std::bad_alloc, Qt's included), never the library's "std::bad_alloc"; else 0 and the
// exception's own text.
int NumberOf(const std::exception& e);
std::string DescriptionOf(const std::exception& e);

// The box of memory run out (std::bad_alloc) wherever a program tells it: "Out of memory (error 7).".
std::string OutOfMemoryText();

// Error numbers the procedures test.
namespace err {
inline constexpr int kInvalidCall = 5;  // invalid procedure call or argument
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kCancel = 32755;  // a common dialog's Cancel
}  // namespace err

}  // namespace rt
