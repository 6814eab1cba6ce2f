// A copy of the shipped file system for the screens tests, and txemu-headless
// run on it with a script of button presses (what a user runs). Needs no
// firmware in this process.
#pragma once

#include "tests/support/headless_run.h"
#include "tests/support/screen_text.h"

namespace pagetest {
namespace fs = std::filesystem;

using txtest::ReadFile;
using txtest::ScreenHas;
using txtest::ScreenLine;
using txtest::Spaced;

// A temporary copy of filesystem/vevid12a-DOR, entered for the test.
class FileSystemCopy : public txtest::FileSystemCopy {
public:
    FileSystemCopy() : txtest::FileSystemCopy(true) {}
};

using txtest::RunHeadless;
using txtest::RunResult;
}  // namespace pagetest
