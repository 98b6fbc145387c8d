#include <gtest/gtest.h>

#include <filesystem>

#include "common/pictures.h"
#include "tests/support/support.h"

namespace {

// Names as records give them, in a program folder whose images folder holds MUG.BMP under another case.
TEST(Pictures, NamesResolveInTheImagesFolderAndNeverLeaveTheProgramFolder) {
    testsupport::TempDir tmp;
    const std::string app = tmp / "app";
    std::filesystem::create_directories(app + "/images/Pics");
    std::filesystem::create_directories(app + "/logos");
    testsupport::WriteBytes(app + "/images/mug.bmp", "BM");
    struct Case {
        const char* name;
        std::string path;  // "" = refused
    } cases[] = {
        {"MUG.BMP", app + "/images/mug.bmp"},
        {"  mug.bmp ", app + "/images/mug.bmp"},
        {"pics\\new.bmp", app + "/images/Pics/new.bmp"},
        {"pics/../mug.bmp", app + "/images/mug.bmp"},
        {"..\\logos\\shop.bmp", app + "/logos/shop.bmp"},
        {"pics/../../logos/shop.bmp", app + "/logos/shop.bmp"},
        {"..\\..\\app\\images\\mug.bmp", app + "/images/mug.bmp"},  // out and back in
        {"..\\..\\etc\\passwd", ""},
        {"pics/../../../x.bmp", ""},
        {"..", ""},
        {"..\\..", ""},
        {"c:\\x.bmp", ""},
        {"C:x.bmp", ""},
        {"\\\\server\\share\\x.bmp", ""},
        {"//server/share/x.bmp", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(suite::ImagesPicturePath(app, c.name), c.path) << c.name;
    // The program folder as the register keeps it, in Windows form with any case, gives the same.
    EXPECT_EQ(suite::ImagesPicturePath(app + "\\", "..\\logos\\shop.bmp"), app + "/logos/shop.bmp");
    EXPECT_EQ(suite::ImagesPicturePath(tmp.str() + "\\APP", "mug.bmp"), app + "/images/mug.bmp");
    EXPECT_EQ(suite::ImagesPicturePath(tmp.str() + "\\APP", "..\\..\\x.bmp"), "");
}

}  // namespace
