#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "gui/gui.h"
#include "tests/gui/display_fixture.h"

namespace {

namespace fs = std::filesystem;

class ImageTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        dir_ = fs::temp_directory_path() / ("pbm_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        LCD_ForgetImages();  // as a new page would: the file is read again
        return path;
    }
    // Header result for a file holding `bytes`.
    int Header(const std::string& bytes, uint16_t* w, uint16_t* h) {
        return LCD_ImageDimensions(Write("h.pbm", bytes).c_str(), w, h);
    }
    Points Draw(int x, int y, const std::string& path, int w, int h, int xoff, int yoff) {
        LCD_CreateMappedWindow(1, 0, 0, 18, 12);
        LCD_SetMappedWindow(1);
        LCD_DrawWindowedImageFromFile(x, y, path.c_str(), w, h, xoff, yoff);
        return ShowCanvas();
    }

    fs::path dir_;
};

// 10 x 3: row 0 1000000001, row 1 0111111110, row 2 all set. Set bits are black.
const std::string kImage = std::string("P4\n10 3\n") +
                           "\x80\x40"
                           "\x7f\x80"
                           "\xff\xc0";

}  // namespace

TEST_F(ImageTest, HeaderSizes) {
    struct Case {
        std::string bytes;
        int ok;
        uint16_t w, h;
    } cases[] = {
        {"P4\n12 8\n", 1, 12, 8},
        {"P4\n# made here\n7 3\n", 1, 7, 3},  // a comment line, then the size
        {"P4 16 2\n", 1, 16, 2},              // the size right after the magic
        {"P4\n5 6 \n", 1, 5, 6},
        {"P1\n12 8\n", 0, 0, 0},  // plain-text bitmap
        {"P5\n12 8\n", 0, 0, 0},
        {"P4\n12x8\n", 0, 0, 0},
        {"P4\n12\n", 0, 0, 0},  // no height
        {"P4\n-1 8\n", 0, 0, 0},
        {"P4\n99999 8\n", 0, 0, 0},            // beyond 16 bits
        {"P4\n# one\n# two\n1 1\n", 0, 0, 0},  // only one comment line is skipped
        {"P4", 0, 0, 0},                       // cut short
        {"P4\n", 0, 0, 0},
        {"", 0, 0, 0},
        {"P4\n" + std::string(200, '1') + "\n", 0, 0, 0},  // overlong line
    };
    for (const Case& c : cases) {
        uint16_t w = 0, h = 0;
        EXPECT_EQ(Header(c.bytes, &w, &h), c.ok) << c.bytes;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.bytes;
            EXPECT_EQ(h, c.h) << c.bytes;
        }
    }
    uint16_t w, h;
    EXPECT_EQ(LCD_ImageDimensions((dir_ / "missing.pbm").c_str(), &w, &h), 0);
    EXPECT_EQ(LCD_ImageDimensions(nullptr, &w, &h), 0);
    EXPECT_FALSE(LCD_ImageIsTransparent());
}

TEST_F(ImageTest, WhitePixelsAreLit) {
    const std::string path = Write("a.pbm", kImage);
    Points expect;
    for (int x = 1; x < 9; x++) expect.insert({5 + x, 7});  // row 0: the clear middle
    expect.insert({5, 8});
    expect.insert({14, 8});  // row 1: the clear ends
    EXPECT_EQ(Draw(5, 7, path, -1, -1, 0, 0), expect);

    LCD_SetMappedWindow(1);
    LCD_DrawImageFromFile(5, 7, path.c_str());
    LCD_SetMappedWindow(0);
    EXPECT_TRUE(CanvasLit(6, 7) && !CanvasLit(5, 7));
}

TEST_F(ImageTest, WindowOfTheImage) {
    const std::string path = Write("a.pbm", kImage);
    // Columns 8..11 of rows 1..2: column 8 of row 1 is set, 9 clear, 10 and
    // 11 lie beyond the width and count as clear.
    EXPECT_EQ(Draw(0, 0, path, 4, 5, 8, 1), (Points{{1, 0}, {2, 0}, {3, 0}, {2, 1}, {3, 1}}));
    // A row offset past the image draws nothing.
    EXPECT_EQ(Draw(0, 0, path, -1, -1, 0, 5), Points{});
}

TEST_F(ImageTest, BadFilesDrawNothingAndDoNotCrash) {
    const std::string cases[] = {
        "P4\n10 3\n\x80",                 // data cut short: row 0 is incomplete
        "P1\n10 3\n" + kImage.substr(8),  // wrong kind
        "P4\n10\n\xff\xff",
        "P4\n400 1\n" + std::string(50, '\0'),  // wider than one row buffer
        "P4\n0 0\n",
        "",
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(Draw(0, 0, Write("bad.pbm", bytes), -1, -1, 0, 0), Points{}) << bytes.substr(0, 10);
        EXPECT_EQ(Draw(0, 0, Write("bad.pbm", bytes), 50, 50, 3, 3), Points{}) << bytes.substr(0, 10);
    }
    // A truncated image draws its whole rows and stops.
    EXPECT_EQ(Draw(0, 0, Write("cut.pbm", kImage.substr(0, 8 + 3)), -1, -1, 0, 0).size(), 8u);
    // Missing: the box is cleared with colour 0, which leaves the canvas as it is.
    EXPECT_EQ(Draw(0, 0, (dir_ / "missing.pbm").string(), 10, 10, 0, 0), Points{});
}

TEST_F(ImageTest, ReadOnceUntilThePageGoes) {
    const std::string path = Write("icon.pbm", kImage);
    const Points first = Draw(5, 7, path, -1, -1, 0, 0);
    // Changed on disk while the page stands: the page keeps what it read.
    std::string inverted = "P4\n10 3\n";
    for (char c : kImage.substr(8)) inverted += static_cast<char>(~c);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(inverted.data(), 1, inverted.size(), f);
    std::fclose(f);
    LCD_Clear(0);
    EXPECT_EQ(Draw(5, 7, path, -1, -1, 0, 0), first);
    uint16_t w = 0, h = 0;
    EXPECT_EQ(LCD_ImageDimensions(path.c_str(), &w, &h), 1);
    // The page's objects go: the next page reads the file again.
    GUI_RemoveAllObjects();
    LCD_Clear(0);
    EXPECT_NE(Draw(5, 7, path, -1, -1, 0, 0), first);

    // More images than the cache keeps, and a name too long to keep: each
    // still draws what its file holds.
    for (int i = 0; i < 12; i++) {
        const std::string name =
            i == 11 ? std::string(80, 'n') + ".pbm" : "many" + std::to_string(i) + ".pbm";
        const std::string p = Write(name, kImage);
        LCD_Clear(0);
        EXPECT_EQ(Draw(5, 7, p, -1, -1, 0, 0), first) << name;
    }
}

TEST_F(ImageTest, AFifoInAnIconsPlaceDrawsNothing) {
    const std::string path = (dir_ / "fifo.pbm").string();
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    LCD_ForgetImages();
    uint16_t w, h;
    EXPECT_EQ(LCD_ImageDimensions(path.c_str(), &w, &h), 0);
    EXPECT_EQ(Draw(0, 0, path, -1, -1, 0, 0), Points{});
}

TEST_F(ImageTest, IconBecomesACustomCharacter) {
    // 16 x 11 icon sheet: the left icon clear (lit) everywhere, the right one black.
    std::string sheet = "P4\n16 11\n";
    for (int r = 0; r < 11; r++) sheet += std::string("\x00\xff", 2);
    const std::string path = Write("icons.pbm", sheet);
    LCD_LoadFont(3, path.c_str(), 0, 0);  // custom character 7
    LCD_LoadFont(4, path.c_str(), 8, 0);  // custom character 8
    EXPECT_EQ(LCD_GetMappedWindow(), 0u);
    EXPECT_EQ(LitIn(0, 0, DISPLAY_FB_WIDTH, DISPLAY_FB_HEIGHT), 0);  // defining shows nothing

    LCD_PrintCharXY(0, 0, 0x300 + 7);  // default font: each glyph pixel is 2 x 2
    LCD_PrintCharXY(2, 0, 0x300 + 8);
    const int frame = 2 * 12 + 2 * 16;  // rows 0 and 17, columns 0 and 11
    EXPECT_EQ(LitIn(0, 0, 24, 36), 4 * (frame + 8 * 11));
    EXPECT_EQ(LitIn(24, 0, 24, 36), 4 * frame);
    EXPECT_TRUE(Lit(4, 10) && Lit(24, 0) && !Lit(28, 10));  // (2, 5) lit in icon 7 only
    EXPECT_EQ(Line(0).substr(0, 4), U"# # ");
}
