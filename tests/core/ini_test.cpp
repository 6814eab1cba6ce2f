// The INI reader's line rules, error reporting and the translation switch.
#include "core/ini.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/system_reset.h"
#include "core/tr_state.h"

namespace {

// Feeds small inputs to the INI reader and checks which section, name and value reach the handler
// and which number comes back. For the rule tables, parse_text copies a text into a temporary file
// and hands it to ini_parse_file, with record as the handler and a fresh Recorder as its user
// pointer. The IniFile tests go through a real path instead, to cover ini_parse and
// CONFIG_IniParse, and they share the global tr_enabled, so the fixture sets it up before and puts
// it back after each test. A result of 0 means no error, a positive one is the line of the first
// error, and -1 means the file could not be opened.
struct Recorder {
    std::vector<std::string> pairs;  // "section|name|value"
    // Result for a pair whose name is `refuse_name`; every other pair gets 1.
    std::string refuse_name;
    int refuse_result = 0;
    std::vector<int> tr_seen;
};

// The pair is stored before the answer is chosen, so a refused pair still shows up in pairs. A
// pair ahead of any section header has an empty section and is stored as "|k|v".
int record(void* user, const char* section, const char* name, const char* value) {
    auto* r = static_cast<Recorder*>(user);
    r->pairs.push_back(std::string(section) + "|" + name + "|" + value);
    r->tr_seen.push_back(tr_enabled);
    return (!r->refuse_name.empty() && r->refuse_name == name) ? r->refuse_result : 1;
}

// Parses `text` (which may hold any bytes) as a file.
int parse_text(const std::string& text, Recorder& r) {
    FILE* fh = tmpfile();
    EXPECT_NE(fh, nullptr);
    // EXPECT_NE records the failure but goes on, so this return keeps the null handle away from
    // fwrite. No table expects -2.
    if (!fh) return -2;
    // The length comes from the string's size, so a zero byte inside the text reaches the file
    // like any other.
    fwrite(text.data(), 1, text.size(), fh);
    // After writing, the position is at the end of the file; without the rewind the reader would
    // find no lines.
    rewind(fh);
    const int result = ini_parse_file(fh, record, &r);
    fclose(fh);
    return result;
}

struct IniCase {
    const char* what;
    std::string text;
    std::vector<std::string> pairs;
    int result;
};

// The first piece is 2 + 197 = 199 characters, the second 2 + 49 = 51. Both count as lines, so in
// the case that adds "c=d" and "bad", the bad line is number 4 although it is the third in the
// text. Must stay above kCases, which copies from it during start-up in order of definition.
const std::string kLong = [] {
    // 250 characters: the reader takes 199 at once, the rest is a line of its own.
    std::string s = "a=" + std::string(197, 'x') + "b=" + std::string(49, 'y');
    return s;
}();

const IniCase kCases[] = {
    {"section and pair", "[radio]\nkey=value\n", {"radio|key|value"}, 0},
    {"no final line end", "k=v", {"|k|v"}, 0},
    {"empty file", "", {}, 0},
    {"byte-order mark", "\xEF\xBB\xBF[radio]\nkey=value\n", {"radio|key|value"}, 0},
    {"byte-order mark before a pair", "\xEF\xBB\xBFk=v\n", {"|k|v"}, 0},
    {"byte-order mark only on line 1", "k=v\n\xEF\xBB\xBFx=y\n", {"|k|v", "|\xEF\xBB\xBFx|y"}, 0},
    {"lone byte-order mark start", "\xEF", {}, 1},
    {"key before any section", "k=v\n[s]\nk2=v2\n", {"|k|v", "s|k2|v2"}, 0},
    {"blanks around name and value", "  k \t=  v w \t\n", {"|k|v w"}, 0},
    {"blank and empty lines", "\n   \n\t\nk=v\n\n", {"|k|v"}, 0},
    {"CRLF line ends", "[s]\r\nk=v\r\n", {"s|k|v"}, 0},
    {"inline comment after blank", "k=v ;remark\n", {"|k|v"}, 0},
    {"inline comment after tab", "k=v\t; remark ; more\n", {"|k|v"}, 0},
    {"semicolon inside value", "k=v;remark ;cut\n", {"|k|v;remark"}, 0},
    {"semicolon right after separator", "k=;x\n", {"|k|;x"}, 0},
    {"comment after separator and blank", "k= ;x\n", {"|k|"}, 0},
    {"hash inside value", "k=v # not a comment\n", {"|k|v # not a comment"}, 0},
    {"comment lines", "; one\n# two\n   ; three\n\t# four\nk=v\n", {"|k|v"}, 0},
    {"colon separator", "k:v\n", {"|k|v"}, 0},
    {"colon before equals is in the name", "a:b=c\n", {"|a:b|c"}, 0},
    {"colon and equals in value", "k=v:w=x\n", {"|k|v:w=x"}, 0},
    {"empty value", "k=\n", {"|k|"}, 0},
    {"empty name", "=v\n", {"||v"}, 0},
    {"case kept", "[Radio]\nKey=Value\n", {"Radio|Key|Value"}, 0},
    {"section untrimmed", "[ a b ]\nk=v\n", {" a b |k|v"}, 0},
    {"text after section ignored", "[a] rest\nk=v\n", {"a|k|v"}, 0},
    {"semicolon inside section", "[a;b]\nk=v\n", {"a;b|k|v"}, 0},
    {"long section cut to 49", "[" + std::string(60, 's') + "]\nk=v\n", {std::string(49, 's') + "|k|v"}, 0},
    {"section of 49 kept", "[" + std::string(49, 't') + "]\nk=v\n", {std::string(49, 't') + "|k|v"}, 0},
    {"unterminated section", "[s]\n[abc\nk=v\n", {"s|k|v"}, 2},
    {"comment before closing bracket", "[ab ;c]\nk=v\n", {"|k|v"}, 1},
    {"no separator", "k=v\njunk\nx=y\nmore junk\n", {"|k|v", "|x|y"}, 2},
    {"comment hides separator", "a ;b=c\n", {}, 1},
    {"250-character line",
     kLong + "\nc=d\nbad\n",
     {"|a|" + std::string(197, 'x'), "|b|" + std::string(49, 'y'), "|c|d"},
     4},
    {"high bytes", "k=\xC3\xA9 ;c\n\xFF\xFE=\xA0\n", {"|k|\xC3\xA9", "|\xFF\xFE|\xA0"}, 0},
    {"zero byte ends the line's text", std::string("k=v\0junk\nx=y\n", 13), {"|k|v", "|x|y"}, 0},
};

class IniRules : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniRules, Pairs) {
    const IniCase& c = GetParam();
    Recorder r;
    EXPECT_EQ(parse_text(c.text, r), c.result) << c.what;
    EXPECT_EQ(r.pairs, c.pairs) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Lines, IniRules, ::testing::ValuesIn(kCases));

struct HandlerCase {
    const char* what;
    const char* text;
    const char* refuse_name;
    int refuse_result;
    int result;
    std::vector<std::string> pairs;
};

TEST(IniHandler, ResultsOtherThanOne) {
    const HandlerCase cases[] = {
        {"-1 on the first pair stops after it", "a=1\nb=2\n", "a", -1, 1, {"|a|1"}},
        {"refused lines counted, parsing goes on",
         "ok=1\n\nbad=2\nok=3\nbad=4\n",
         "bad",
         0,
         3,
         {"|ok|1", "|bad|2", "|ok|3", "|bad|4"}},
        {"first error kept when a later pair stops",
         "junk\nok=1\nstop=2\nnever=3\n",
         "stop",
         -1,
         1,
         {"|ok|1", "|stop|2"}},
        {"any other result is an error", "a=1\nx=2\nb=3\n", "x", 2, 2, {"|a|1", "|x|2", "|b|3"}},
    };
    for (const auto& c : cases) {
        Recorder r;
        r.refuse_name = c.refuse_name;
        r.refuse_result = c.refuse_result;
        EXPECT_EQ(parse_text(c.text, r), c.result) << c.what;
        EXPECT_EQ(r.pairs, c.pairs) << c.what;
    }
}

// ---- files and the translation switch -------------------------------------------

class IniFile : public ::testing::Test {
protected:
    void SetUp() override {
        SYSTEM_Reset();  // translation on
        char tmpl[] = "/tmp/ini_test_XXXXXX";
        const int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        const char text[] = "[s]\nk=v\n";
        // The size less one leaves out the terminating zero, so the file holds just the 8 bytes of
        // text.
        ASSERT_EQ(write(fd, text, sizeof(text) - 1), static_cast<ssize_t>(sizeof(text) - 1));
        close(fd);
        path = tmpl;
    }
    void TearDown() override {
        unlink(path.c_str());
        // The restore test ends with the switch at 0, which would otherwise leak into later tests.
        tr_enabled = 1;
    }
    std::string path;
};

TEST_F(IniFile, ParsesByPath) {
    Recorder r;
    EXPECT_EQ(ini_parse(path.c_str(), record, &r), 0);
    EXPECT_EQ(r.pairs, (std::vector<std::string>{"s|k|v"}));
}

TEST_F(IniFile, MissingFile) {
    Recorder r;
    EXPECT_EQ(ini_parse("/nonexistent/dir/none.ini", record, &r), -1);
    EXPECT_EQ(CONFIG_IniParse("/nonexistent/dir/none.ini", record, &r), -1);
    EXPECT_TRUE(r.pairs.empty());
    // The switch must come back on the path where the file does not open as well.
    EXPECT_EQ(tr_enabled, 1);
}

TEST_F(IniFile, TranslationOffDuringParseAndRestored) {
    // Starting from 0 as well as 1 tells a true restore from code that just turns translation on
    // at the end.
    for (uint8_t before : {1, 0}) {
        tr_enabled = before;
        Recorder r;
        EXPECT_EQ(CONFIG_IniParse(path.c_str(), record, &r), 0);
        EXPECT_EQ(r.tr_seen, (std::vector<int>{0}));
        EXPECT_EQ(tr_enabled, before);
    }
}

// ---- helpers -----------------------------------------------------------------

TEST(IniHelpers, StripSkipFind) {
    char a[] = "ab \t\r\n";
    EXPECT_STREQ(rstrip(a), "ab");
    char b[] = " \t ";
    EXPECT_STREQ(rstrip(b), "");
    char e[] = "";
    EXPECT_STREQ(rstrip(e), "");
    EXPECT_STREQ(lskip(" \t\v\fx y"), "x y");
    EXPECT_STREQ(lskip("   "), "");

    // `at` is the offset of the returned pointer. In "ab ;c=d" the search ends at 3, the semicolon
    // after a blank, before it reaches the '='; in "ab;c=d" the semicolon belongs to the text and
    // '=' is found at 4. With no match the result is the terminating zero, as in "abc" at 3.
    const struct {
        const char* s;
        char c;
        size_t at;
    } finds[] = {
        {"abc=d", '=', 3}, {"ab ;c=d", '=', 3}, {"ab;c=d", '=', 4},
        {"abc", 'x', 3},   {";abc", 'x', 4},    {"a\t;", '\0', 2},
    };
    for (const auto& f : finds)
        EXPECT_EQ(static_cast<size_t>(find_char_or_comment(f.s, f.c) - f.s), f.at) << f.s;
}

// Every stored input (crashes the fuzzer once found among them) must parse quietly.
TEST(IniFixtures, ParseWithoutFault) {
    const std::filesystem::path dir = std::filesystem::path(TX_SOURCE_DIR) / "tests/fixtures/ini";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        Recorder r;
        const int result = ini_parse(entry.path().c_str(), record, &r);
        // A stored input may well hold bad lines, so a positive line number passes; only a
        // negative result fails.
        EXPECT_GE(result, 0) << entry.path();
        files++;
    }
    // Keeps an empty directory from passing with nothing parsed.
    EXPECT_GT(files, 0);
}

}  // namespace
