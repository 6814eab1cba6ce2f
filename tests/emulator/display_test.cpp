/*
 * Draws through the LCD calls and checks what reaches the frame buffer, the text dump, the window
 * image and the PNG file. The frame buffer is 792 x 468 RGB pixels, seen as 66 x 26 units of 12 x
 * 18; the window image is half that size each way. Drawing on a canvas stays hidden until
 * LCD_SetMappedWindow(0) closes it, which either paints it or stores a custom character. The
 * display state is global, so the fixture resets it before each test and removes the hooks
 * afterwards.
 */
#include "emulator/common/display.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/common/png_write.h"
#include "gui/lcd.h"
#include "tests/support/clean_display.h"

namespace {

namespace fs = std::filesystem;

class EmuDisplay : public ::testing::Test {
protected:
    void SetUp() override { txtest::ResetDisplay(); }
    void TearDown() override { DISPLAY_SetHooks(nullptr, nullptr); }

    static const uint8_t* Px(int x, int y) {
        // Rows are stored from the top without gaps, three bytes to a pixel.
        return DISPLAY_FrameBuffer() + (static_cast<size_t>(y) * DISPLAY_FB_WIDTH + x) * 3;
    }
    static bool Lit(int x, int y) { return Px(x, y)[0] == 255 && Px(x, y)[2] == 255; }
    static bool Blue(int x, int y) { return Px(x, y)[0] == 0 && Px(x, y)[1] == 0 && Px(x, y)[2] == 255; }
    // Each line of the dump is 66 characters and a newline, hence the stride of 67.
    static std::string Line(int y) { return DISPLAY_Text().substr(static_cast<size_t>(y) * 67, 66); }
    static std::string TempPath(const char* name) {
        // The process id keeps test processes running at the same time from using the same file.
        return (fs::temp_directory_path() / (std::to_string(::getpid()) + name)).string();
    }
};

}  // namespace

TEST_F(EmuDisplay, BlackUntilTheFirstClearThenUniformlyBlue) {
    std::vector<uint8_t> img(DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3);
    DISPLAY_Render(img.data());
    for (uint8_t b : img) ASSERT_EQ(b, 0);
    LCD_Clear(0);
    DISPLAY_Render(img.data());
    for (size_t i = 0; i < img.size(); i += 3) {
        ASSERT_EQ(img[i], 0);
        ASSERT_EQ(img[i + 1], 0);
        ASSERT_EQ(img[i + 2], 255);
    }
}

TEST_F(EmuDisplay, PixelStreamBottomUpFillsTheBottomRowFirst) {
    LCD_Clear(0);
    // DRAW_SWNE starts at the bottom left and works upward, so the first three colours go to row
    // 21 and the last three to row 20.
    LCD_DrawStart(10, 20, 12, 21, DRAW_SWNE);
    const unsigned colours[6] = {1, 0, 1, 0, 1, 1};
    for (unsigned c : colours) LCD_DrawPixel(c);
    LCD_DrawStop();
    EXPECT_TRUE(Lit(10, 21) && Blue(11, 21) && Lit(12, 21));
    EXPECT_TRUE(Blue(10, 20) && Lit(11, 20) && Lit(12, 20));
    EXPECT_TRUE(Blue(13, 21) && Blue(10, 22) && Blue(10, 19));
}

TEST_F(EmuDisplay, PixelsOffTheBufferAreDroppedInOrder) {
    LCD_Clear(0);
    LCD_DrawStart(790, 466, 793, 467, DRAW_NWSE);  // 4 x 2, two columns past the edge
    // Pixels that fall off the edge still use up their place in the stream. Pixels 2 and 3 belong
    // to columns 792 and 793 and vanish; pixel 4 then starts the next row at (790, 467).
    for (int i = 0; i < 8; i++) LCD_DrawPixel(i % 2 ? 0 : 1);
    EXPECT_TRUE(Lit(790, 466) && Blue(791, 466));
    EXPECT_TRUE(Lit(790, 467) && Blue(791, 467));
    LCD_DrawPixelXY(800, 5, 1);   // dropped
    LCD_DrawPixelXY(791, 0, 1);   // the last column
    LCD_DrawPixelXY(0, 5000, 1);  // dropped
    EXPECT_TRUE(Lit(791, 0));
}

TEST_F(EmuDisplay, ColourZeroLeavesTheCanvasAsItIs) {
    LCD_Clear(0);
    LCD_CreateMappedWindow(1, 2, 1, 18, 12);
    LCD_SetMappedWindow(1);
    LCD_DrawMappedPixelXY(5, 5, 1);
    // Colour 0 must not erase the pixel just set, and neither must the full 72 x 72 pass of zeros
    // below.
    LCD_DrawMappedPixelXY(5, 5, 0);
    LCD_DrawMappedStart(0, 0, 71, 71, DRAW_NWSE);
    for (int i = 0; i < 72 * 72; i++) LCD_DrawMappedPixel(0);
    EXPECT_EQ(LCD_GetMappedWindow(), 1u);
    EXPECT_TRUE(Blue(24 + 16, 18 + 16));  // nothing shows before the canvas closes
    LCD_SetMappedWindow(0);
    EXPECT_EQ(LCD_GetMappedWindow(), 0u);
    // Canvas pixel (5, 5) is the 3 x 3 block at (24 + 15, 18 + 15).
    for (int k = 0; k < 3; k++)
        for (int l = 0; l < 3; l++) EXPECT_TRUE(Lit(24 + 15 + l, 18 + 15 + k));
    // The block covers columns 39 to 41, so 38 and 42 must be background.
    EXPECT_TRUE(Blue(24 + 14, 18 + 15) && Blue(24 + 18, 18 + 15));
}

// The 72 x 72 canvas is made of 6 x 4 glyphs of 12 x 18 pixels. Shown threefold it covers 216 x
// 216 pixels, which is 18 x 12 units.
TEST_F(EmuDisplay, ClosingCanvasOnePaintsAllTwentyFourGlyphsThreeFold) {
    LCD_PrintStringXY(0, 0, std::string(33, 'W').c_str());
    LCD_PrintStringXY(0, 12, std::string(33, 'W').c_str());
    LCD_CreateMappedWindow(1, 6, 0, 18, 12);
    LCD_SetMappedWindow(1);
    LCD_DrawMappedPixelXY(0, 0, 1);    // glyph 0
    LCD_DrawMappedPixelXY(71, 71, 1);  // glyph 23, its last pixel
    LCD_DrawMappedPixelXY(72, 0, 1);   // outside: dropped
    LCD_DrawMappedPixelXY(-1, 3, 1);
    LCD_SetMappedWindow(0);
    const int x0 = 72, y0 = 0;  // unit (6, 0)
    EXPECT_TRUE(Lit(x0, y0) && Lit(x0 + 2, y0 + 2) && Blue(x0 + 3, y0));
    // Canvas pixel (71, 71) becomes the block from 213 to 215 in both directions; 212 belongs to
    // its unlit neighbour.
    EXPECT_TRUE(Lit(x0 + 215, y0 + 215) && Lit(x0 + 213, y0 + 213) && Blue(x0 + 212, y0 + 215));
    // The whole 216 x 216 block is now canvas: 18 x 12 units of '#'.
    for (int y = 0; y < 12; y++) EXPECT_EQ(Line(y).substr(6, 18), std::string(18, '#')) << y;
    EXPECT_EQ(Line(0).substr(0, 6), "W W W ");
    EXPECT_EQ(Line(0).substr(24, 4), "W W ");
    EXPECT_EQ(Line(12).substr(6, 4), "W W ");
}

TEST_F(EmuDisplay, ClosingACanvasAboveThreeDefinesACustomCharacter) {
    LCD_Clear(0);
    // A canvas number above three paints nothing when closed. Its first 12 x 18 pixels become
    // character 0x300 plus the number, here 0x305.
    LCD_SetMappedWindow(5);
    LCD_DrawMappedPixelXY(3, 7, 1);
    LCD_DrawMappedPixelXY(20, 7, 1);  // outside the first glyph: not stored
    LCD_SetMappedWindow(0);
    // Defining the character must leave the screen as it was; it appears only when printed.
    for (int y = 0; y < DISPLAY_FB_HEIGHT; y++)
        for (int x = 0; x < DISPLAY_FB_WIDTH; x++) ASSERT_TRUE(Blue(x, y));
    std::string blank;
    for (int i = 0; i < 26; i++) blank += std::string(66, ' ') + "\n";
    EXPECT_EQ(DISPLAY_Text(), blank);
    // Shown as a character: tiny font 1:1, default 2:2.
    LCD_SetFont(FONT_TINY);
    LCD_PrintCharXY(1, 1, 0x305);  // custom characters are not snapped to the grid
    EXPECT_TRUE(Lit(12 + 3, 18 + 7));
    EXPECT_TRUE(Blue(12 + 20, 18 + 7) && Blue(12 + 2, 18 + 7));
    LCD_SetFont(FONT_DEFAULT);
    LCD_PrintCharXY(10, 4, 0x305);
    // The default font doubles the glyph, so pixel (3, 7) covers columns 6 to 7 and rows 14 to 15
    // from (120, 72).
    EXPECT_TRUE(Lit(120 + 6, 72 + 14) && Lit(120 + 7, 72 + 15) && Blue(120 + 8, 72 + 14));
    EXPECT_EQ(Line(1).substr(0, 3), " # ");
    // The dump marks a custom character with one '#' in its first unit and leaves the other units
    // it covers blank.
    EXPECT_EQ(Line(4).substr(10, 2), "# ");
    EXPECT_EQ(Line(5).substr(10, 2), "  ");
}

TEST_F(EmuDisplay, ACustomCharacterDoesNotMoveTheCanvas) {
    LCD_Clear(0);
    LCD_CreateMappedWindow(1, 30, 10, 18, 12);
    LCD_PrintCharXY(0, 0, 0x306);
    // The canvas must still open at unit (30, 10), which is pixel (360, 180), although a custom
    // character was printed at (0, 0) in between.
    LCD_SetMappedWindow(1);
    LCD_DrawMappedPixelXY(0, 0, 1);
    LCD_SetMappedWindow(0);
    EXPECT_TRUE(Lit(360, 180));
    EXPECT_TRUE(Blue(0, 0));
}

TEST_F(EmuDisplay, CustomGlyphBitLayout) {
    // Pixel (c, r) is bit 4 (r mod 2) + 3 - (c mod 4) of byte 3 (r div 2) + (c div 4).
    const std::pair<int, int> pixels[] = {{0, 0}, {11, 17}, {4, 1}, {7, 10}};
    // Each pixel makes the round trip through the stored glyph. By the formula, (11, 17) is bit 4
    // of byte 26 and (4, 1) is bit 7 of byte 1.
    for (auto [c, r] : pixels) {
        LCD_Clear(0);
        LCD_SetMappedWindow(9);
        LCD_DrawMappedPixelXY(c, r, 1);
        LCD_SetMappedWindow(0);
        LCD_SetFont(FONT_TINY);
        LCD_PrintCharXY(0, 0, 0x309);
        // Counting over the whole glyph shows that no second pixel was set by a wrong bit
        // position.
        int lit = 0;
        for (int y = 0; y < 18; y++)
            for (int x = 0; x < 12; x++) lit += Lit(x, y);
        EXPECT_EQ(lit, 1);
        EXPECT_TRUE(Lit(c, r)) << c << "," << r;
    }
}

// Some accented letters fall back to a plain one, such as 0x10C to 'C', and characters with no
// substitute give '?'. Codes from 0x300 up pass through unchanged.
TEST_F(EmuDisplay, CharacterMap) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {'A', 'A'},   {'z', 'z'},   {'*', 130},   {'\\', 128},  {'^', '?'},     {'_', '-'},
        {'`', '?'},   {'{', '('},   {'|', '!'},   {'}', ')'},   {'~', 134},     {28, 28},
        {0x85, 0x85}, {0xA0, ' '},  {0xB0, 137},  {0xB7, 0},    {0xBF, 132},    {0xC0, 175},
        {0xC5, 201},  {0xD1, 125},  {0xD7, 'x'},  {0xDF, 's'},  {0xE1, 42},     {0xE9, 92},
        {0xF1, 126},  {0xF7, 124},  {0xFF, 'y'},  {0x102, 185}, {0x103, 165},   {0x10C, 'C'},
        {0x150, 188}, {0x151, 168}, {0x160, 'S'}, {0x218, 'S'}, {0x21B, 't'},   {0x170, 184},
        {0x17E, 'z'}, {0x141, '?'}, {0x100, '?'}, {0x2FF, '?'}, {0x300, 0x300}, {0x4E2D, 0x4E2D},
    };
    for (auto [in, out] : cases) EXPECT_EQ(TW8816_map_char(in), out) << std::hex << in;
    // Every mapped code below the custom range has a glyph place.
    for (uint32_t c = 0; c < 0x300; c++) EXPECT_LT(TW8816_map_char(c), 202u) << c;
}

TEST_F(EmuDisplay, TextDumpIsTwentySixLinesOfSixtySixCharacters) {
    LCD_Clear(0);
    LCD_PrintStringXY(0, 0, "Hi");
    // The characters are two units wide: 'e' and 'n' take columns 62 to 65, and whatever starts at
    // 66 or later is off the screen.
    LCD_PrintStringXY(62, 24, "end!");  // the last character is cut off at the edge
    const std::string text = DISPLAY_Text();
    ASSERT_EQ(text.size(), 26u * 67);
    for (int y = 0; y < 26; y++) EXPECT_EQ(text[y * 67 + 66], '\n');
    EXPECT_EQ(Line(0).substr(0, 5), "H i  ");
    EXPECT_EQ(Line(1).substr(0, 5), "     ");
    EXPECT_EQ(Line(24).substr(60), "  e n ");
    FILE* f = std::tmpfile();
    DISPLAY_WriteText(f);
    // The position after writing equals the number of bytes written, 26 x 67 = 1742.
    EXPECT_EQ(std::ftell(f), static_cast<long>(text.size()));
    std::fclose(f);
    DISPLAY_WriteText(nullptr);
}

TEST_F(EmuDisplay, ResampleIsTheRoundedAreaMean) {
    // 2:1, the window's ratio: a 2 x 2 block averages exactly.
    const uint8_t src[4 * 2 * 3] = {255, 0, 0, 0, 0, 0, 10, 10, 10, 11, 11, 11,
                                    255, 0, 0, 0, 0, 1, 10, 10, 10, 11, 11, 10};
    uint8_t dst[2 * 3];
    // Each channel is averaged on its own, and halves round up: the first block's red values 255,
    // 0, 255, 0 give 127.5, stored as 128.
    resample(src, 4, 2, dst, 2, 1);
    const uint8_t expect[] = {128, 0, 0, 11, 11, 10};  // 127.5, 0.25, 10.5, 10.25 to nearest
    for (int i = 0; i < 6; i++) EXPECT_EQ(dst[i], expect[i]) << i;
    // 3:2 in one direction: the middle source pixel is shared half and half.
    const uint8_t row[3 * 3] = {0, 0, 0, 90, 90, 90, 200, 200, 200};
    uint8_t two[2 * 3];
    resample(row, 3, 1, two, 2, 1);
    EXPECT_EQ(two[0], 30);   // (2 * 0 + 1 * 90) / 3
    EXPECT_EQ(two[3], 163);  // (1 * 90 + 2 * 200) / 3 = 163.3
    // Enlarging repeats pixels.
    uint8_t big[4 * 3];
    resample(row, 3, 1, big, 4, 1);
    EXPECT_EQ(big[0], 0);
    EXPECT_EQ(big[9], 200);
}

TEST_F(EmuDisplay, TextIsSharpInTheWindowImage) {
    LCD_Clear(0);
    LCD_PrintStringXY(0, 0, "Aa@%&Mwé");
    LCD_SetFont(FONT_LARGE);
    LCD_PrintStringXY(0, 4, "Ag");
    LCD_SetFont(FONT_TINY);
    LCD_PrintStringXY(0, 10, "Ag");
    std::vector<uint8_t> img(DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3);
    DISPLAY_Render(img.data());
    int white = 0;
    // The image is half the frame buffer's size, so a 2 x 2 block with both colours in it would
    // come out as a mixture. Only pure white and pure blue may occur.
    for (size_t i = 0; i < img.size(); i += 3) {
        const bool w = img[i] == 255 && img[i + 1] == 255 && img[i + 2] == 255;
        const bool b = img[i] == 0 && img[i + 1] == 0 && img[i + 2] == 255;
        ASSERT_TRUE(w || b) << "pixel " << i / 3 << " is a blend";
        white += w;
    }
    // Without this an image with no text in it would pass the loop above.
    EXPECT_GT(white, 100);
}

TEST_F(EmuDisplay, PngIsTheWindowImage) {
    LCD_Clear(0);
    LCD_PrintStringXY(2, 2, "PNG");
    LCD_CreateMappedWindow(1, 20, 4, 18, 12);
    LCD_SetMappedWindow(1);
    LCD_DrawLine(0, 0, 71, 40, 1);
    LCD_SetMappedWindow(0);
    const std::string path = TempPath("display_test.png");
    ASSERT_TRUE(DISPLAY_WritePng(path.c_str()));

    png_image image{};
    // libpng's simplified reader expects a zeroed structure with the version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 396u);
    EXPECT_EQ(image.height, 234u);
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it: 396
    // x 234 x 3 bytes here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    std::vector<uint8_t> shown(DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3);
    DISPLAY_Render(shown.data());
    EXPECT_EQ(read, shown);
    fs::remove(path);

    // A path that cannot be created and a null path are both reported as false, and a width of 0
    // makes PNG_WriteRgb return 0.
    EXPECT_FALSE(DISPLAY_WritePng("/nonexistent-dir/x.png"));
    EXPECT_FALSE(DISPLAY_WritePng(nullptr));
    EXPECT_EQ(PNG_WriteRgb(path.c_str(), shown.data(), 0, 10), 0);
}

namespace {
// The hooks take no arguments, so they count in variables at file level, which the test sets to
// zero before it installs them.
int updates, draw_starts;
void CountUpdate() { updates++; }
void CountDrawStart() { draw_starts++; }
}  // namespace

TEST_F(EmuDisplay, UpdateHookRunsOnlyWhenSomethingChanged) {
    updates = draw_starts = 0;
    DISPLAY_SetHooks(CountDrawStart, CountUpdate);
    // Nothing has been drawn since the reset, so this update must not reach the hook.
    LCD_ForceUpdate();
    EXPECT_EQ(updates, 0);
    const uint32_t g = DISPLAY_Generation();
    LCD_Clear(0);
    EXPECT_NE(DISPLAY_Generation(), g);
    LCD_ForceUpdate();
    // The first call used up the change made by the clear; this second one finds nothing new, and
    // the count stays at 1.
    LCD_ForceUpdate();
    EXPECT_EQ(updates, 1);
    LCD_PrintCharXY(0, 0, 'A');
    // Only a lower bound is checked, so printing one character may start drawing more than once.
    EXPECT_GE(draw_starts, 1);
    LCD_ForceUpdate();
    EXPECT_EQ(updates, 2);
    // A canvas shown is a change too.
    LCD_SetMappedWindow(1);
    // Nothing was drawn on the canvas, yet closing it still counts as a change.
    LCD_SetMappedWindow(0);
    LCD_ForceUpdate();
    EXPECT_EQ(updates, 3);
}
