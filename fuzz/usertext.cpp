// Text decoding: the suite's own Windows-1252 bytes and the texts users bring (UTF-8 when valid, else
// Windows-1252), both from memory and as a file read line by line, and the text helpers over what
// comes out.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support.h"
#include "platform/files/filetable.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace {

using fuzzsupport::Refusal;

void Helpers(const std::string& s) {
    int64_t len = 0;
    Refusal([&] { len = rt::Len(s); }, {});
    FUZZ_CHECK(len <= static_cast<int64_t>(s.size()), "more characters than bytes");
    Refusal([&] { (void)rt::Mid(s, 2, 3); }, {});
    Refusal([&] { (void)rt::Left(s, len / 2); }, {});
    Refusal([&] { (void)rt::Right(s, len / 3); }, {});
    Refusal([&] { (void)rt::UCase(s); }, {});
    Refusal([&] { (void)rt::LCase(s); }, {});
    Refusal([&] { (void)rt::Trim(s); }, {});
    Refusal([&] { (void)rt::InStr(s, "a"); }, {});
    if (!s.empty()) Refusal([&] { (void)rt::Asc(s); }, {});
    Refusal([&] { (void)rt::Replace(s, "e", "\xc3\xa9"); }, {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Windows-1252 bytes: every byte is a character, and writing them back gives the same bytes.
    std::string fromAnsi;
    Refusal([&] { fromAnsi = rt::FromAnsi(bytes); }, {});
    FUZZ_CHECK(rt::IsValidUtf8(fromAnsi), "Windows-1252 decoded to text that is not UTF-8");
    FUZZ_CHECK(rt::ToAnsi(fromAnsi) == bytes, "Windows-1252 bytes did not survive a round trip");
    FUZZ_CHECK(rt::Len(fromAnsi) == static_cast<int64_t>(size), "a Windows-1252 byte is not one character");

    // A user's text: its byte-order mark dropped, valid UTF-8 stays as it is, else it is Windows-1252.
    std::string user;
    Refusal([&] { user = rt::FromUserText(bytes); }, {});
    FUZZ_CHECK(rt::IsValidUtf8(user), "a user's text decoded to text that is not UTF-8");
    const std::string_view bom = "\xEF\xBB\xBF";
    const std::string_view body = bytes.substr(0, 3) == bom ? bytes.substr(3) : bytes;
    if (rt::IsValidUtf8(body))
        FUZZ_CHECK(user == body, "valid UTF-8 was changed");
    else
        FUZZ_CHECK(user == rt::FromAnsi(body), "text that is not UTF-8 was not read as Windows-1252");
    // Writing a user's text in the code page never fails: what it cannot hold becomes "?".
    std::string ansi;
    Refusal([&] { ansi = rt::ToAnsi(user); }, {});
    FUZZ_CHECK(static_cast<int64_t>(ansi.size()) == rt::Len(user), "one byte a character on disk");
    Helpers(user);
    Helpers(fromAnsi);

    // The same bytes as a file a user brought, read line by line.
    const std::string path = fuzzsupport::DataFolder() + "/import.txt";
    fuzzsupport::WriteBytes(path, bytes);
    files::FileTable t;
    Refusal(
        [&] {
            t.Open(path, files::Mode::Input, 1, {.encoding = files::Encoding::UserText});
            std::string all;
            while (!t.Eof(1)) {
                const std::string line = t.LineInput(1);
                FUZZ_CHECK(rt::IsValidUtf8(line), "a line read from a user's file is not UTF-8");
                FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, "a line holds its line end");
                all += line;
            }
            t.Close(1);
            // The file reads as the bytes in memory do, its byte-order mark dropped whatever follows it.
            std::string unbroken = user;
            std::erase_if(unbroken, [](char c) { return c == '\r' || c == '\n'; });
            FUZZ_CHECK(all == unbroken, "a user's file read otherwise than its bytes in memory");
        },
        {});
    return 0;
}
