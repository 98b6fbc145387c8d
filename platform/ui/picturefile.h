// A picture file a setting or a record names (a product's image, a key's icon, a receipt's logo): read as
// the file layer reads a file the suite did not write (files::ReadWholeFile: a plain file only, never
// waiting on a FIFO or a device, within a bound), then decoded from the bytes in memory. Qt's own loading
// by name would open whatever the name holds and wait on it.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

namespace ui {

// The most bytes a picture file may hold: far above any image a key, a product or a receipt shows.
inline constexpr int64_t kPictureFileLimit = int64_t(64) << 20;

// The picture in the file a resolved path names; a null image for a missing file, one that cannot be read
// (a FIFO, a folder, a file past the bound) and one that is no picture.
QImage ReadPicture(const std::string& resolvedPath);

}  // namespace ui
