/*
 * Supplies the text for error numbers and reduces any standard exception to a number and a text.
 * RuntimeError's one-argument constructor takes its description from ErrorText, while NumberOf and
 * DescriptionOf make the same case split, so a change to one belongs in the other.
 */
#include "platform/runtime/errors.h"

#include <new>

namespace rt {

// Some numbers here, such as 9 and 57, have a text but no constant in err. An unlisted number gets
// the general text and is no failure.
std::string RuntimeError::ErrorText(int number) {
    switch (number) {
        case 5: return "Invalid procedure call or argument";
        case 6: return "Overflow";
        case 7: return "Out of memory";
        case 9: return "Subscript out of range";
        case 11: return "Division by zero";
        case 13: return "Type mismatch";
        case 52: return "Bad file name or number";
        case 53: return "File not found";
        case 54: return "Bad file mode";
        case 55: return "File already open";
        case 57: return "Device I/O error";
        case 58: return "File already exists";
        case 61: return "Disk full";
        case 62: return "Input past end of file";
        case 67: return "Too many files";
        case 68: return "Device unavailable";
        case 70: return "Permission denied";
        case 71: return "Disk not ready";
        case 75: return "Path/File access error";
        case 76: return "Path not found";
        case 32755: return "Cancel was selected.";
        default: return "Application-defined or object-defined error";
    }
}

std::string WithNumber(const RuntimeError& e) {
    // The closing period would otherwise stand before the bracket: "Cancel was selected." becomes
    // "Cancel was selected (error 32755)".
    std::string text = e.description();
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text + " (error " + std::to_string(e.number()) + ")";
}

int NumberOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const RuntimeError*>(&e)) return error->number();
    // The cast also matches classes derived from std::bad_alloc.
    if (dynamic_cast<const std::bad_alloc*>(&e)) return err::kOutOfMemory;
    return 0;
}

std::string DescriptionOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const RuntimeError*>(&e)) return error->description();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return RuntimeError::ErrorText(err::kOutOfMemory);
    return e.what();
}

std::string OutOfMemoryText() { return WithNumber(RuntimeError(err::kOutOfMemory)) + "."; }

}  // namespace rt
