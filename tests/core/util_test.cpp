// CRC, generator, UTF-8, string helpers and the compact formatter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if __has_include(<zlib.h>)
#include <zlib.h>
// Set where the zlib header is found. The cross-check against zlib is built only then; without it
// the fixed values alone cover the CRC.
#define HAVE_ZLIB 1
#else
#define HAVE_ZLIB 0
#endif

#include "core/crc.h"
#include "core/rand.h"
#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/utf8.h"

namespace {

// ---- CRC-32 ------------------------------------------------------------------

TEST(Crc, KnownValues) {
    EXPECT_EQ(Crc("abc", 3), 0x352441C2u);
    // An empty input gives 0, and a null pointer is accepted when the length is 0.
    EXPECT_EQ(Crc("", 0), 0u);
    EXPECT_EQ(Crc(nullptr, 0), 0u);
    EXPECT_EQ(Crc("123456789", 9), 0xCBF43926u);  // the usual check value
}

#if HAVE_ZLIB
// Compares with zlib over prefixes of one random buffer. The step grows with the length: 0 to 8
// one by one, then 10, 12, 14, 16, 19 and so on, so short lengths are covered densely without
// trying all 1025.
TEST(Crc, MatchesZlibOnRandomBuffers) {
    // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 gen(1234);
    std::vector<uint8_t> buf(1024);
    for (auto& b : buf) b = static_cast<uint8_t>(gen());
    for (size_t len = 0; len <= buf.size(); len += 1 + len / 8) {
        // The inner call with Z_NULL returns zlib's starting value, which the outer call then
        // carries over the data.
        const uLong ref = crc32(crc32(0L, Z_NULL, 0), buf.data(), static_cast<uInt>(len));
        ASSERT_EQ(Crc(buf.data(), len), static_cast<uint32_t>(ref)) << "length " << len;
    }
}
#endif

// ---- generator ---------------------------------------------------------------
// Expected values were computed once with a separate script from the feedback
// rule; protocols derive their identifiers from exactly this sequence.

class Rand : public ::testing::Test {
protected:
    // The seed is a global that draws change, so it is put back before each test; otherwise the
    // expected values would depend on which tests ran earlier.
    void SetUp() override { RAND_Init(); }
};

// A draw returns the new state itself, which is why the result and rand_seed are compared with the
// same number. Calling RAND_Init again must bring back the power-on seed after any number of
// draws.
TEST_F(Rand, SequenceFromPowerOnSeed) {
    EXPECT_EQ(rand_seed, 0xB2C54A2Fu);
    const uint32_t expected[] = {0x9DBF054A, 0x8A95BF05, 0x9384D5BF, 0xAD9244D5};
    for (uint32_t e : expected) {
        EXPECT_EQ(rand32(), e);
        EXPECT_EQ(rand_seed, e);
    }
    RAND_Init();
    EXPECT_EQ(rand_seed, 0xB2C54A2Fu);
}

// With a null state the call advances rand_seed and gives the same first value as rand32() does
// from the power-on seed.
TEST_F(Rand, NullStateMeansSharedSeed) {
    EXPECT_EQ(rand32_r(nullptr, 0), 0x9DBF054Au);
    EXPECT_EQ(rand_seed, 0x9DBF054Au);
}

TEST_F(Rand, LocalStateFedWithIdentifierBytes) {
    // How the emulated serial number is derived: seed, four id bytes (LSB
    // first), then draws with 0.
    uint32_t s = 0x4D3AB5D0;
    const uint32_t txid = 0x12345678;
    // The cast keeps the low byte after the shift, so 0x12345678 is fed as 0x78, 0x56, 0x34, 0x12.
    // The results of these four calls are ignored; only their effect on s matters.
    for (int k = 0; k < 4; k++) rand32_r(&s, static_cast<uint8_t>(txid >> (8 * k)));
    const uint32_t expected[] = {0xBFC31CF9, 0xB7B8831C, 0x20953880, 0xA4231538};
    for (uint32_t e : expected) EXPECT_EQ(rand32_r(&s, 0), e);
    EXPECT_EQ(rand_seed, 0xB2C54A2Fu) << "a local state must leave the shared seed alone";

    // Two extreme states: all zeros must still be changed by the bytes fed in, and all ones is
    // combined with an all-ones byte.
    uint32_t z = 0;
    for (char c : std::string("abc")) update_lfsr(&z, static_cast<uint8_t>(c));
    EXPECT_EQ(z, 0x71057DE0u);
    uint32_t f = 0xFFFFFFFF;
    update_lfsr(&f, 0xFF);
    EXPECT_EQ(f, 0x92CE3FFDu);
}

// ---- UTF-8 -------------------------------------------------------------------

struct Utf8Case {
    // The terminator is written out in each case, so size() counts it and the heap block made from
    // it ends exactly there.
    std::vector<char> bytes;  // terminated
    uint32_t code_point;
    // Counts the bytes consumed. For an empty text it is 1, because the terminator itself decodes
    // as code point 0 and is stepped over.
    int advance;  // -1: null result
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, Decodes) {
    const Utf8Case& c = GetParam();
    // The bytes live in an exactly sized heap block, so the sanitizer sees any
    // read past the terminator.
    char* text = static_cast<char*>(malloc(c.bytes.size()));
    memcpy(text, c.bytes.data(), c.bytes.size());
    // Starts as a junk value, so the check for 0 on a null result proves that the decoder wrote
    // it.
    uint32_t cp = 0xDEADBEEF;
    const char* next = utf8_to_u32(text, &cp);
    if (c.advance < 0) {
        EXPECT_EQ(next, nullptr);
        EXPECT_EQ(cp, 0u);
    } else {
        // Stops the test here on null, since the subtraction below needs a pointer into text.
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next - text, c.advance);
        EXPECT_EQ(cp, c.code_point);
    }
    free(text);
}

// The lead byte gives the length and the top bits, and each further byte adds six. For C3 A9 that
// is 3 << 6 = 0xC0 plus 0x29, giving 0xE9; for C3 'A' the low six bits of 0x41 are 1, giving 0xC1.
// The five and six byte forms are decoded as well.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8,
    ::testing::Values(Utf8Case{{'A', 0}, 0x41, 1}, Utf8Case{{0}, 0, 1},
                      Utf8Case{{'\xC3', '\xA9', 0}, 0xE9, 2},
                      Utf8Case{{'\xE2', '\x82', '\xAC', 0}, 0x20AC, 3},
                      Utf8Case{{'\xF0', '\x9F', '\x98', '\x80', 0}, 0x1F600, 4},
                      Utf8Case{{'\xF8', '\x88', '\x80', '\x80', '\x80', 0}, 0x200000, 5},
                      Utf8Case{{'\xFC', '\x84', '\x80', '\x80', '\x80', '\x80', 0}, 0x4000000, 6},
                      // continuation bytes are not checked, only their low 6 bits used
                      Utf8Case{{'\xC3', 'A', 0}, 0xC1, 2},
                      // bytes that cannot start a sequence
                      Utf8Case{{'\x9F', 0}, 0, -1}, Utf8Case{{'\x80', 0}, 0, -1},
                      Utf8Case{{'\xBF', 0}, 0, -1}, Utf8Case{{'\xFE', 0}, 0, -1},
                      Utf8Case{{'\xFF', 0}, 0, -1},
                      // cut short by the terminator: the end of the text, nothing read past it
                      Utf8Case{{'\xC3', 0}, 0, -1}, Utf8Case{{'\xE2', '\x82', 0}, 0, -1},
                      Utf8Case{{'\xF0', '\x9F', '\x98', 0}, 0, -1},
                      Utf8Case{{'\xFC', '\x84', '\x80', '\x80', '\x80', 0}, 0, -1}));

TEST(Utf8Walk, MixedTextEndsAtTerminator) {
    // The literal is split because a hex escape takes in all hex digits that follow, and 'b' is
    // one: "\xACb" would be a single escape.
    const char text[] =
        "a\xC3\xA9\xE2\x82\xAC"
        "b";
    std::vector<uint32_t> cps;
    const char* p = text;
    // The terminator must be tested before decoding. Decoding it succeeds and returns the address
    // after it, so a loop waiting for null would run off the end of the text.
    while (*p) {
        uint32_t cp;
        p = utf8_to_u32(p, &cp);
        ASSERT_NE(p, nullptr);
        cps.push_back(cp);
    }
    EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 'b'}));
}

// ---- strings -----------------------------------------------------------------

struct StrlcpyCase {
    const char* src;
    // The whole room in the destination, terminator included: size 5 stores four characters.
    size_t size;
    const char* stored;  // null: nothing written
};

TEST(Strlcpy, CopiesCutsAndTerminates) {
    const StrlcpyCase cases[] = {
        {"abcdefg", 5, "abcd"}, {"abcdefg", 8, "abcdefg"}, {"abcdefg", 7, "abcdef"},
        {"abcdefg", 1, ""},     {"abcdefg", 0, nullptr},   {"", 4, ""},
        {"ab", 100, "ab"},
    };
    for (const auto& c : cases) {
        char buf[128];
        // The filler occurs in none of the sources, so any byte that strlcpy touched shows up.
        memset(buf, 'X', sizeof(buf));
        // The result is the full source length even when the copy is cut. "abcdefg" into 5 bytes
        // returns 7, and a result not below the size tells the caller that text was lost.
        EXPECT_EQ(strlcpy(buf, c.src, c.size), strlen(c.src)) << c.src << " / " << c.size;
        // With size 0 not even a terminator may be written.
        if (!c.stored) {
            EXPECT_EQ(buf[0], 'X');
            continue;
        }
        EXPECT_STREQ(buf, c.stored);
        // nothing written beyond the terminator
        EXPECT_EQ(buf[strlen(c.stored) + 1], 'X') << c.src << " / " << c.size;
    }
}

TEST(Strings, TempstringCopyIsCut) {
    EXPECT_EQ(sizeof(tempstring), 400u);
    const std::string longtext(500, 'q');
    EXPECT_EQ(tempstring_cpy(longtext.c_str()), tempstring);
    // 500 characters are cut to 399, which leaves the last of the 400 bytes for the terminator.
    EXPECT_EQ(strlen(tempstring), 399u);
    // A short text after a long one shows that the copy ends its own text and leaves no old
    // characters visible.
    tempstring_cpy("hello");
    EXPECT_STREQ(tempstring, "hello");
}

// The number must reach the end of the text, so "12a" and "12 " give 0, while leading blanks, a
// sign and leading zeros are accepted. Values beyond 32 bits are clamped to the nearest limit and
// do not wrap.
TEST(Strings, ExactAtoi) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"12", 12},
        {"12a", 0},
        {"", 0},
        {"-5", -5},
        {"+3", 3},
        {" 7", 7},
        {"12 ", 0},
        {"0x10", 0},
        {"abc", 0},
        {"-", 0},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(exact_atoi(c.text), c.value) << '"' << c.text << '"';
}

TEST(Strings, Fexists) {
    // A writable array, because mkstemp replaces the X characters in place with the name it chose.
    char path[] = "/tmp/fexists_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the file's existence is needed, so the descriptor is closed at once and the empty file
    // stays until unlink.
    close(fd);
    EXPECT_EQ(fexists(path), 1);
    unlink(path);
    EXPECT_EQ(fexists(path), 0);
}

// ---- formatter ---------------------------------------------------------------

void put_string(void* user, char c) { static_cast<std::string*>(user)->push_back(c); }

// Formats through the core routine with no compile-time format check, so the
// deliberately unusual formats below build without warnings.
std::string fmt(int max, const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    // The address of out travels as the untyped user pointer, and put_string casts it back to
    // std::string, so the two must agree on the type. A max of -1 sets no limit.
    tfp_format(&out, put_string, max, format, args);
    va_end(args);
    return out;
}

struct FmtCase {
    const char* what;
    // Already formatted when the table is built; the loop only compares.
    std::string result;
    std::string expected;
};

TEST(Formatter, Conversions) {
    // Padding is counted over the number with its sign but goes in front of both, so -12 in "%05d"
    // gets two zeros and reads "00-12". An unknown letter is dropped without taking an argument:
    // in "%-5d" the '-' is that letter, and "5d" follows as plain text. The limit counts literals,
    // padding and converted text alike.
    const FmtCase cases[] = {
        {"plain text", fmt(-1, "abc"), "abc"},
        {"signed", fmt(-1, "%d|%d|%d", 0, 42, -7), "0|42|-7"},
        {"int32 min", fmt(-1, "%d", INT32_MIN), "-2147483648"},
        {"unsigned", fmt(-1, "%u", 4294967295u), "4294967295"},
        {"hex lower", fmt(-1, "%x", 0xDEADBEEFu), "deadbeef"},
        {"hex upper", fmt(-1, "%X", 255), "FF"},
        {"hex zero", fmt(-1, "%x", 0), "0"},
        {"char", fmt(-1, "%c%c", 'a', 'b'), "ab"},
        {"text", fmt(-1, "<%s>", "hi"), "<hi>"},
        {"empty text", fmt(-1, "<%s>", ""), "<>"},
        {"null text", fmt(-1, "<%s>", static_cast<const char*>(nullptr)), "<>"},
        {"percent", fmt(-1, "100%%"), "100%"},
        {"width text", fmt(-1, "%5s", "ab"), "   ab"},
        {"width wider than text", fmt(-1, "%2s", "abcdef"), "abcdef"},
        {"zero pad", fmt(-1, "%03u", 7), "007"},
        {"blank pad", fmt(-1, "%4d", 42), "  42"},
        {"zeros before sign", fmt(-1, "%05d", -12), "00-12"},
        {"blanks before sign", fmt(-1, "%5d", -12), "  -12"},
        {"zero pad hex", fmt(-1, "%08X", 0xBEEF), "0000BEEF"},
        {"width char", fmt(-1, "%3c", 'x'), "  x"},
        {"long ignored", fmt(-1, "%ld %lu %lx", 5, 6u, 255u), "5 6 ff"},
        {"unknown letter keeps argument", fmt(-1, "%q%d", 5), "5"},
        {"minus is not a flag", fmt(-1, "%-5d", 3), "5d"},
        {"plus is not a flag", fmt(-1, "%+d", 3), "d"},
        {"no precision", fmt(-1, "%.2d", 3), "2d"},
        {"trailing percent", fmt(-1, "abc%"), "abc"},
        {"trailing flag and width", fmt(-1, "abc%05"), "abc"},
        {"trailing l", fmt(-1, "abc%l"), "abc"},
        {"limit cuts a number", fmt(3, "%d", 12345), "123"},
        {"limit counts literals", fmt(5, "ab%5s", "x"), "ab   "},
        {"limit drops the rest", fmt(4, "%d%s", 123, "xyz"), "123x"},
        {"limit zero", fmt(0, "abc"), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Formatter, HugeWidthIsBounded) {
    // The requested width does not fit in 32 bits. The output must still be exactly TFP_MAX_WIDTH
    // characters, the digit included.
    EXPECT_EQ(fmt(-1, "%99999999999d", 1).size(), static_cast<size_t>(TFP_MAX_WIDTH));
}

TEST(Formatter, SprintfTerminatesAlways) {
    char buf[16];
    memset(buf, 'X', sizeof(buf));
    tfp_sprintf(buf, "%s", "");
    EXPECT_STREQ(buf, "");
    tfp_sprintf(buf, "%s=%d", "k", -3);
    EXPECT_STREQ(buf, "k=-3");
    // Filled again because the previous text "k=-3" is as long as "007z"; its old terminator would
    // hide a missing new one.
    memset(buf, 'X', sizeof(buf));
    tfp_sprintf(buf, "%03u%c", 7u, 'z');
    EXPECT_STREQ(buf, "007z");
}

// The size includes the terminator, so 4 leaves room for "123" and 1 gives an empty text. Bytes
// from index size onward must keep the filler.
TEST(Formatter, SnprintfStaysInside) {
    const struct {
        size_t size;
        const char* expected;
    } cases[] = {{4, "123"}, {1, ""}, {6, "12345"}, {10, "12345"}};
    for (const auto& c : cases) {
        char buf[16];
        memset(buf, 'X', sizeof(buf));
        tfp_snprintf(buf, c.size, "%d", 12345);
        EXPECT_STREQ(buf, c.expected) << "size " << c.size;
        for (size_t i = c.size; i < sizeof(buf); i++)
            ASSERT_EQ(buf[i], 'X') << "size " << c.size << " wrote byte " << i;
    }
    // Size 0 writes nothing at all, so even a single byte without room for a terminator is left
    // alone.
    char untouched = 'X';
    tfp_snprintf(&untouched, 0, "%d", 1);
    EXPECT_EQ(untouched, 'X');
}

TEST(Formatter, FprintfWritesToFile) {
    FILE* fh = tmpfile();
    ASSERT_NE(fh, nullptr);
    tfp_fprintf(fh, "[%s]\n%s=%03d\n", "radio", "num", 7);
    // C requires a repositioning call between writing to a stream and reading from it; this one
    // also goes back to the first byte.
    rewind(fh);
    char buf[64] = {};
    // Reads one byte less than the buffer holds, and the string is built from the count returned.
    const size_t n = fread(buf, 1, sizeof(buf) - 1, fh);
    fclose(fh);
    EXPECT_EQ(std::string(buf, n), "[radio]\nnum=007\n");
    tfp_fprintf(nullptr, "%d", 1);  // no file: nothing happens
    tfp_printf("%d %s", 1, "discarded");
}

}  // namespace
