// Language files: loading into the fixed table, the lookup by hash, the limits
// of the table and the pool, and the language list.
#include "config/language.h"

#include <map>
#include <set>

#include "config_fixture.h"
#include "core/records.h"
#include "core/strings.h"
#include "core/system_reset.h"
#include "core/tr_state.h"

namespace {

// Loads small language files from a scratch directory and checks the translations that _tr then
// returns, the limits of the table and the naming of the available languages. CONFIG_ReadLang
// picks a file by number, 0 being English, and fills one table shared by the whole process; _tr
// finds an entry by the 16-bit hash of the English text and otherwise returns the pointer it was
// given. Because that table outlives a test, TearDown goes back to English before the scratch root
// is removed.
class Language : public ScratchRoot {
protected:
    void SetUp() override {
        ScratchRoot::SetUp();
        SYSTEM_Reset();  // no translation, translation on
    }
    void TearDown() override {
        CONFIG_ReadLang(0);
        ScratchRoot::TearDown();
    }
};

// `count` English texts whose 16-bit hashes are all different.
std::vector<std::string> distinct_texts(size_t count) {
    std::vector<std::string> out;
    std::set<uint16_t> seen;
    // The loop runs until enough texts are kept, not for a fixed number of tries, since a text
    // whose hash was already seen is skipped. A shared hash would return another entry's
    // translation and upset the index checks.
    for (int i = 0; out.size() < count; i++) {
        std::string s = "text " + std::to_string(i);
        if (seen.insert(fnv_16_str(s.c_str())).second) out.push_back(s);
    }
    return out;
}

TEST(LanguageHash, FoldedFnv1) {
    // The 32-bit FNV-1 hash is folded by XOR of its halves. Empty text leaves the start value
    // 0x811C9DC5, and 0x811C ^ 0x9DC5 is 0x1CD9.
    EXPECT_EQ(fnv_16_str(""), 0x1CD9);
    EXPECT_EQ(fnv_16_str("a"), 0x5872);
    EXPECT_EQ(fnv_16_str("Main page"), 0x7225);
}

TEST(LanguageLines, EscapesAndLineEnds) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain\n", "plain"},           {"crlf\r\n", "crlf"},
        {"two\\nlines", "two\nlines"},  {"tab\\there", "tab\there"},
        {"back\\slash", "back\\slash"}, {"end\\", "end\\"},
        {"cut\rhere", "cut"},           {"", ""},
    };
    for (const auto& c : cases) {
        char buf[64];
        strlcpy(buf, c.in, sizeof(buf));
        // The text is rewritten in place and its new length returned. Only \n and \t are decoded;
        // another backslash, even a last one, stays, and the text ends at the first CR or LF.
        EXPECT_EQ(fix_crlf(buf), strlen(c.out)) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST_F(Language, WithoutALanguageTheTextItselfIsReturned) {
    const char* text = "Main page";
    // This compares pointers, not characters: the caller gets its own string back.
    EXPECT_EQ(_tr(text), text);
}

TEST_F(Language, PairsAreLoadedAndLookedUp) {
    // The first line names the language, and each line with a leading colon holds an English text
    // whose translation follows on the next line. Escapes are decoded before hashing, so a lookup
    // with a real newline or tab finds its entry.
    write_file("language/lang_de.txt",
               "\xEF\xBB\xBF"
               "Deutsch\n"
               "comment lines are skipped\n"
               ":Main page\n"
               "Hauptseite\n"
               ":Binding %s...\\nPress ENT to stop\n"
               "Binde %s...\\nENT beendet\n"
               ":Tab\\tstop\r\n"
               "Tab\\tStopp\r\n");
    CONFIG_ReadLang(1);
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_STREQ(_tr("Main page"), "Hauptseite");
    EXPECT_STREQ(_tr("Binding %s...\nPress ENT to stop"), "Binde %s...\nENT beendet");
    EXPECT_STREQ(_tr("Tab\tstop"), "Tab\tStopp");
    const char* other = "Model setup";
    EXPECT_EQ(_tr(other), other);
    // Switched off (as while a settings file is read or written): untranslated.
    {
        // The guard turns translation off for its scope only; the loaded table stays, so the
        // lookup after the block works without another read.
        TranslationOff off;
        EXPECT_STREQ(_tr("Main page"), "Main page");
    }
    EXPECT_STREQ(_tr("Main page"), "Hauptseite");
    CONFIG_EnableLanguage(0);
    EXPECT_STREQ(_tr("Main page"), "Main page");
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Main page"), "Hauptseite");
    // Back to English.
    CONFIG_ReadLang(0);
    EXPECT_EQ(Transmitter.language, 0);
    EXPECT_STREQ(_tr("Main page"), "Main page");
}

TEST_F(Language, TextsSharingAHashShareTheFirstTranslation) {
    std::map<uint16_t, std::string> by_hash;
    std::string a, b;
    // A 16-bit hash has 65536 values, so two words must share one by the 65537th at the latest.
    for (int i = 0; a.empty(); i++) {
        std::string s = "word" + std::to_string(i);
        auto [it, fresh] = by_hash.emplace(fnv_16_str(s.c_str()), s);
        if (!fresh) {
            a = it->second;
            b = s;
        }
    }
    // Both pairs are in the file, but a lookup sees only the hash and stops at the earlier entry.
    write_file("language/lang1", "Test\n:" + a + "\nfirst\n:" + b + "\nsecond\n");
    CONFIG_ReadLang(1);
    EXPECT_STREQ(_tr(a.c_str()), "first");
    EXPECT_STREQ(_tr(b.c_str()), "first");
}

TEST_F(Language, The430thPairIsNotLoaded) {
    const auto texts = distinct_texts(MAX_TRANSLATIONS + 1);
    std::string file = "Many\n";
    for (size_t i = 0; i < texts.size(); i++) file += ":" + texts[i] + "\nT" + std::to_string(i) + "\n";
    write_file("language/langmany", file);
    CONFIG_ReadLang(1);
    EXPECT_STREQ(_tr(texts[0].c_str()), "T0");
    EXPECT_STREQ(_tr(texts[MAX_TRANSLATIONS - 1].c_str()),
                 ("T" + std::to_string(MAX_TRANSLATIONS - 1)).c_str());
    // A full table drops the extra pair, yet the language stays selected and the earlier entries
    // remain usable.
    EXPECT_EQ(_tr(texts[MAX_TRANSLATIONS].c_str()), texts[MAX_TRANSLATIONS].c_str());
    EXPECT_EQ(Transmitter.language, 1);
}

TEST_F(Language, ThePoolLimitStopsTheRestOfTheFile) {
    const auto texts = distinct_texts(40);
    const std::string long_text(250, 'x');  // 251 bytes in the pool each
    std::string file = "Long\n";
    for (size_t i = 0; i < texts.size(); i++) file += ":" + texts[i] + "\n" + long_text + "\n";
    write_file("language/langlong", file);
    CONFIG_ReadLang(1);
    // Each translation takes its 250 characters plus the terminating zero, so index 31 is the last
    // that fits and index 32 comes back untranslated.
    const size_t fit = TRANSLATION_POOL / (long_text.size() + 1);  // 32
    EXPECT_STREQ(_tr(texts[fit - 1].c_str()), long_text.c_str());
    EXPECT_EQ(_tr(texts[fit].c_str()), texts[fit].c_str());
}

TEST_F(Language, AnOverlongLineIsCutToTheBuffer) {
    write_file("language/langcut", "Cut\n:Main page\n" + std::string(400, 'y') + "\n:Mixer\nMischer\n");
    CONFIG_ReadLang(1);
    EXPECT_EQ(std::string(_tr("Main page")), std::string(LANG_LINE - 1, 'y'));
    // The rest of the long line is discarded, not taken as a further line; otherwise the pair
    // after it would be lost.
    EXPECT_STREQ(_tr("Mixer"), "Mischer");
}

TEST_F(Language, AMissingLanguageLeavesEnglish) {
    // The literal is split after \xA7 because a hex escape would otherwise swallow the following
    // "a".
    write_file("language/lang_fr.txt",
               "Fran\xC3\xA7"
               "ais\n:Main page\nPage principale\n");
    write_file("language/readme.txt", "not a language\n");
    CONFIG_ReadLang(1);
    EXPECT_STREQ(_tr("Main page"), "Page principale");
    // Numbers count only files whose names begin with "lang", so readme.txt is no second language.
    // The failed read also drops the French table loaded before.
    CONFIG_ReadLang(2);  // only one "lang" file
    EXPECT_EQ(Transmitter.language, 0);
    EXPECT_STREQ(_tr("Main page"), "Main page");
    fs::remove_all("language");
    CONFIG_ReadLang(1);
    EXPECT_EQ(Transmitter.language, 0);
}

TEST_F(Language, TheListNamesEachFileByItsFirstLine) {
    write_file("language/lang_a", "\xEF\xBB\xBFSvenska\r\n:Main page\nHuvudsida\n");
    write_file("language/lang_b", ":Main page\nX\n");
    write_file("language/lang_c", "");
    write_file("language/other", "Other\n");
    EXPECT_EQ(CONFIG_NumLanguages(), 3);
    char buf[32];
    EXPECT_STREQ(CONFIG_LanguageName(buf, sizeof(buf), 0), "English");
    // A multiset leaves the order of the directory listing open. The byte order mark and CR are
    // stripped from the first name; a first line that is already a pair, or an empty file, gives
    // Unknown.
    std::multiset<std::string> names;
    for (int i = 1; i <= 3; i++) names.insert(CONFIG_LanguageName(buf, sizeof(buf), i));
    EXPECT_EQ(names, (std::multiset<std::string>{"Svenska", "Unknown", "Unknown"}));
    EXPECT_STREQ(CONFIG_LanguageName(buf, sizeof(buf), 4), "Unknown");
    EXPECT_STREQ(CONFIG_LanguageName(buf, 4, 0), "Eng");  // cut to the buffer
}

}  // namespace
