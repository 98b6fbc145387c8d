/*
 * Turns a resolved path into an image, folding an empty path, a runtime error and exhausted memory
 * into one null QImage.
 */
#include "platform/ui/picturefile.h"

#include <new>

#include "platform/files/reading.h"
#include "platform/runtime/errors.h"

namespace ui {

QImage ReadPicture(const std::string& resolvedPath) {
    if (resolvedPath.empty()) return QImage();
    try {
        const std::string bytes = files::ReadWholeFile(resolvedPath, kPictureFileLimit);
        // The limit of 67,108,864 bytes fits an int, so the cast keeps the size.
        return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    } catch (const rt::RuntimeError&) {
        return QImage();
    } catch (const std::bad_alloc&) {
        return QImage();
    }
}

}  // namespace ui
