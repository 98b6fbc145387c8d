// Pictures that a record names (a product's image, a product key's icon): files of the "images" folder
// under a program folder, reached through the path resolver.
#pragma once

#include <string>

namespace suite {

// The path on this machine of picture `name` in `programFolder` + "\images\" (any case of the name on
// disk). A name may lead through ".." as long as the path stays under the program folder. "" for a
// blank name and for one that cannot be a picture of this folder: a drive letter ("c:\x.bmp"), a
// server share ("\\server\x.bmp"), or a name that leads out of the program folder.
std::string ImagesPicturePath(const std::string& programFolder, const std::string& name);

}  // namespace suite
