#include "testing/Test_Fonts.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "testing/Paths.h"

namespace cgtest {

std::filesystem::path dejavu_dir() { return "/usr/share/fonts/truetype/dejavu"; }
std::filesystem::path liberation_dir() { return "/usr/share/fonts/truetype/liberation"; }

std::filesystem::path use_test_fonts()
{
    static std::filesystem::path const file = [] {
        auto const dir = std::filesystem::temp_directory_path() / ("cg-fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        auto const conf = dir / "fonts.conf";
        std::ofstream out(conf);
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
            << "  <dir>" << dejavu_dir().string() << "</dir>\n"
            << "  <dir>" << liberation_dir().string() << "</dir>\n"
            << "  <dir>" << (testdataDir() / "fonts").string() << "</dir>\n"
            << "  <cachedir>" << (dir / "cache").string() << "</cachedir>\n"
            << "</fontconfig>\n";
        out.close();
        ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        static std::filesystem::path const remove_at_exit = dir;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(remove_at_exit, ignored);
        });
        return conf;
    }();
    return file;
}

}  // namespace cgtest
