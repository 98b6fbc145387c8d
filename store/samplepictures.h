// The sample store's pictures in the program folder's "images": the customer display's open and closed
// pictures and three slides, and the receipt logos (the tape logo poslogo.bmp, the laser logo logo.bmp),
// which lie under the server root: on the machine that holds the data, the program folder.
#pragma once

#include <cstdint>
#include <string>

namespace store {

// Writes open.bmp, closed.bmp, Slide1.bmp to Slide3.bmp, poslogo.bmp and logo.bmp (24-bit BMP files)
// into programFolder + "/images", the folder the maker lays there; a picture that is already there is kept.
// Throws rt::RuntimeError when a file cannot be written (the folder missing included).
void WriteSamplePictures(const std::string& programFolder);

// One picture as BMP bytes: `text` in capitals (letters, digits and blanks) drawn centred in blocks of
// `scale` pixels, on a plain background. Colours are 0xRRGGBB. A character it has no letter for throws
// std::invalid_argument.
std::string SamplePicture(int width, int height, const std::string& text, int scale, uint32_t ink, uint32_t paper);

}  // namespace store
