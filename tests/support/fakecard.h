// A stand-in for the station's card program: it watches a card folder and answers the register's
// requests as the three card programs do. A fixed-record request (<base>.INP, 256 bytes) gets a 128-byte
// <base>.OUT; a one-line request (<name>.REQ, also in the folder's action\ subfolder) gets <name>.ANS.
// It reports each request it read on its standard output ("read NAME BYTES", a NUL as \0) and writes
// nothing into the folders but its answers and, at start, its marker files (an empty Sys.PCC and a
// mcup.txt holding "1"), unless told not to.
//
// Answers, one per request in turn (the last one repeats):
//   approve   record: result "APPROVED", authorisation "AUTH01"; line: "Y123456"
//   decline   record: result "DECLINED"; line: "NCard declined"
//   empty     line: an empty item (record: as decline)
//   short     record: stops at 127 bytes; line: as never
//   long      record: 130 bytes (the first 128 an approval)
//   never     no answer
//   text:XYZ  line: the item "XYZ"; record: result XYZ
//   ahead     the file .ahead.OUT (record) or .ahead.ANS (line) of the card folder, made by someone before
//             the request, renamed into the answer's name
// Options: late=SECONDS waits that long before answering; markers=0 lays no marker files; modes=1 reports
// each request's name and permission bits ("mode NAME 600") before reading it.
#pragma once

#include <string>
#include <vector>

namespace fakecard {

// Runs until the process is killed. `args`: the card folder, then answers and options.
int Run(const std::vector<std::string>& args);

}  // namespace fakecard
