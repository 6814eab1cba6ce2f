// The file lists behind the load/save screen: which files count, in what
// order, how many, and which icon names fit the model record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pages/model_loadsave.h"
#include "tests/pages/shipped_copy.h"
#include "tests/support/clean_firmware.h"

namespace pagetest {
namespace {

// Each test writes its files into a copy of its own and makes that copy the current directory
// before listing, because folders are named by relative paths such as "lists".
class LoadSaveLists : public txtest::CleanFirmware {};

TEST_F(LoadSaveLists, OnlyPlainFilesWithTheExtensionCountInDirectoryOrder) {
    FileSystemCopy files;
    files.Write("lists/a.INI", "");
    files.Write("lists/b.ini", "");
    files.Write("lists/c.txt", "");
    files.Write("lists/ini", "");
    files.Write("lists/abcdefghi.ini", "");  // 13 characters: cut to 12, no ".ini" left
    fs::current_path(files.dir());
    // Index -1 without a buffer asks for the count. a.INI is in it, so case does not matter; "ini"
    // has no dot and is left out.
    EXPECT_EQ(LOADSAVE_ListDir("lists", ".ini", -1, nullptr, 0), 2);
    char name[16];
    std::vector<std::string> seen;
    // From 0 up the index picks one entry, and a return of 0 past the last one ends the loop.
    for (int i = 0; LOADSAVE_ListDir("lists", ".ini", i, name, sizeof(name)); i++) seen.push_back(name);
    // A directory yields its entries in an order the file system chooses, so the names are sorted
    // before they are compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"a.INI", "b.ini"}));
    EXPECT_EQ(LOADSAVE_ListDir("missing", ".ini", -1, nullptr, 0), 0);
    EXPECT_EQ(LOADSAVE_ListDir("lists", ".ini", 5, name, sizeof(name)), 0);
}

TEST_F(LoadSaveLists, ListsAreCappedAt255Entries) {
    FileSystemCopy files;
    for (int i = 0; i < 300; i++) files.Write("many/f" + std::to_string(i) + ".ini", "");
    fs::current_path(files.dir());
    EXPECT_EQ(LOADSAVE_ListDir("many", ".ini", -1, nullptr, 0), LOADSAVE_MAX_ENTRIES);
}

TEST_F(LoadSaveLists, ModelsAreCountedUpToTheFirstGap) {
    FileSystemCopy files;
    // Models already in the copy could fill the gap at 3 and raise the count.
    fs::remove_all(files.dir() / "models");
    files.Write("models/model1.ini", "");
    files.Write("models/model2.ini", "");
    files.Write("models/model4.ini", "");
    fs::current_path(files.dir());
    EXPECT_EQ(LOADSAVE_CountModels(), 2);
}

TEST_F(LoadSaveLists, IconNamesThatDoNotFitTheModelRecordAreLeftOut) {
    EXPECT_TRUE(LOADSAVE_IconNameFits("abcdefghij.pbm"));    // 14: "modelico/" + 14 + end = 24
    // 9 for "modelico/" + 15 + end = 25, one more than fits.
    EXPECT_FALSE(LOADSAVE_IconNameFits("abcdefghijk.pbm"));  // 15
}

}  // namespace
}  // namespace pagetest
