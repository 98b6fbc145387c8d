/*
 * Turns a picture name from a record into a path by resolving both it and the program folder, then
 * comparing the two as text. Every refusal, a failed resolve included, comes back as an empty
 * string.
 */
#include "common/pictures.h"

#include "common/filenames.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace suite {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string ImagesPicturePath(const std::string& programFolder, const std::string& name) {
    const std::string trimmed = rt::Trim(name);
    if (trimmed.empty() || trimmed.find(':') != std::string::npos) return "";
    if (trimmed.size() >= 2 && IsSeparator(trimmed[0]) && IsSeparator(trimmed[1])) return "";
    try {
        // The resolver takes ".." by the names, so the two paths share the program folder's spelling.
        std::string root = programFolder.empty() ? std::string("/") : files::ResolvePath(programFolder);
        // The closing slash keeps a sibling folder out: with root "/app/", a resolved
        // "/app2/x.bmp" fails the prefix test, which "/app" alone would let pass.
        if (root.back() != '/') root += '/';
        const std::string path =
            files::ResolvePath(programFolder + "\\" + std::string(suite::fn::Images) + "\\" + trimmed);
        if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return "";
        return path;
    } catch (const rt::RuntimeError&) {
        return "";
    }
}

}  // namespace suite
