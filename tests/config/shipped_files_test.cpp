// The file-system directory that ships with the program: every file is read by
// its reader without a refused line, and the set is complete (ready models,
// templates, a layout for this display, a tune for every event, icons, two
// languages, the data log). Runs on a copy; the shipped directory is never
// changed.
#include <set>

#include "config/display_config.h"
#include "config/hardware.h"
#include "config/language.h"
#include "config/model_config.h"
#include "config/model_file.h"
#include "config/tx_settings.h"
#include "config_fixture.h"
#include "core/ini.h"
#include "core/music.h"
#include "core/tr_state.h"
#include "core/utf8.h"
#include "emulator/common/display.h"
#include "gui/lcd.h"
#include "model/mixer.h"
#include "model/standard.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"
#include "tests/support/clean_firmware.h"

namespace {

// Runs the program's own readers over a copy of the shipped directory and checks that they accept
// its files and that the set is complete. SetUp switches to the copy before it loads hardware and
// settings, so the tests start from what a new user would have. Model, Transmitter and the loaded
// language are global, which is why TearDown resets them. Many tests list a directory instead of
// naming files, so a newly shipped model, template or language is covered without a change here.
// The last part scans the program's sources and compares the texts found there with the language
// files.
class Shipped : public ShippedRoot {
protected:
    void SetUp() override {
        ShippedRoot::SetUp();
        txtest::ResetFirmware();
        CONFIG_InitTx();
        CONFIG_InitModel();
        CONFIG_LoadTx();  // the shipped hardware.ini: all four modules
    }
    void TearDown() override {
        CONFIG_ReadLang(0);
        CONFIG_InitModel();
        CONFIG_InitTx();
        ShippedRoot::TearDown();
    }
    static std::vector<std::string> files(const std::string& dir, const std::string& ext) {
        // The extension includes the dot and is compared exactly, so an upper-case one is left
        // out. Sorting is needed because a directory listing has no defined order, and failures
        // should appear in the same order on each machine.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ext)
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Parses a model file with the model reader over the defaults.
    static int parse_model(const std::string& path) {
        CONFIG_ReadModel(250);  // no such file: the defaults
        // The defaults may include the shipped default layout. Without clearing it, the file's own
        // elements would be added behind those.
        memset(&Model.layout, 0, sizeof(Model.layout));
        return CONFIG_IniParse(path.c_str(), model_file::model_ini_handler, nullptr);
    }
};

TEST_F(Shipped, EveryNameFoundByListingADirectoryFitsTwelveCharacters) {
    // Goes through subdirectories too, and directory names are measured like file names. Twelve
    // characters are the length of a full 8.3 name: eight, the dot and three.
    for (const auto& e : fs::recursive_directory_iterator(root))
        EXPECT_LE(e.path().filename().string().size(), 12u) << e.path();
}

TEST_F(Shipped, HardwareFitsAllFourModulesWithAmplifiers) {
    EXPECT_EQ(CONFIG_LoadHardware(), 0);
    // Relies on the four chips having consecutive numbers from CYRF6936 to NRF24L01, the same
    // numbers that select a bit in module_poweramp. A module added between them is checked
    // automatically.
    for (int m = CYRF6936; m <= NRF24L01; m++) {
        EXPECT_NE(Transmitter.module_enable[m].port, PORT_NONE) << MODULE_NAME[m];
        EXPECT_TRUE(Transmitter.module_poweramp & (1u << m)) << MODULE_NAME[m];
    }
    EXPECT_EQ(Transmitter.module_enable[MULTIMOD].port, PORT_NONE);
    for (int p = 1; p < PROTOCOL_COUNT; p++) EXPECT_TRUE(PROTOCOL_HasModule(p)) << ProtocolNames[p];
}

TEST_F(Shipped, ModelsLoadWithoutARefusedLine) {
    const auto models = files("models", ".ini");
    // An empty list would let the loop pass without testing anything.
    ASSERT_FALSE(models.empty());
    for (const auto& m : models) EXPECT_EQ(parse_model("models/" + m), 0) << m;
}

TEST_F(Shipped, ReadyModelsAreNumberedFromOneWithoutGaps) {
    // Counts up to the first missing number. With model1, model2 and model4 the count is 2 while
    // the directory holds four files with default.ini, so the comparison of 4 with 2 + 1 reports
    // the gap.
    int n = 0;
    while (fs::exists("models/model" + std::to_string(n + 1) + ".ini")) n++;
    EXPECT_GE(n, 3);
    EXPECT_EQ(files("models", ".ini").size(), static_cast<size_t>(n) + 1);  // and default.ini
    EXPECT_TRUE(fs::exists("models/default.ini"));
}

TEST_F(Shipped, APlaneAHelicopterWithSwashMixingAndAMultirotor) {
    struct Expect {
        int num;
        const char* name;
        ModelType type;
    } expect[] = {
        {1, "Trainer", MODELTYPE_PLANE}, {2, "Heli 450", MODELTYPE_HELI}, {3, "Quad", MODELTYPE_MULTI}};
    for (const auto& e : expect) {
        CONFIG_ReadModel(static_cast<uint8_t>(e.num));
        EXPECT_STREQ(Model.name, e.name);
        EXPECT_EQ(Model.type, e.type) << e.name;
        EXPECT_NE(Model.protocol, PROTOCOL_NONE) << e.name;
        EXPECT_GT(Model.mixers[0].src, 0) << e.name;
        // Loading must not leave a save pending, or a ready model would be rewritten although the
        // user changed nothing.
        EXPECT_FALSE(CONFIG_IsModelChanged()) << e.name;
        EXPECT_EQ(Model.safety[0], 1) << e.name;  // throttle low at start
        // The sticks drive the channels in the order the protocol's receivers expect.
        const uint8_t* order = ProtocolChannelMap[static_cast<size_t>(Model.protocol)];
        ASSERT_NE(order, nullptr) << e.name;
        for (unsigned c = 0; c < 4; c++) {
            if (Model.templates[c] >= MIXERTEMPLATE_CYC1) continue;  // fed by the swash mixer
            // The first line that feeds the channel decides, since further lines may add to it or
            // replace it under a switch. Unused entries have to be skipped by their src, because
            // their dest of 0 would otherwise pass for Ch1. The later comparison also fails for an
            // inverted stick, as inversion is part of src.
            const Mixer* first = nullptr;
            for (const Mixer& m : Model.mixers)
                if (m.src && m.dest == c && !first) first = &m;
            ASSERT_NE(first, nullptr) << e.name << ": Ch" << c + 1;
            EXPECT_EQ(first->src, order[c]) << e.name << ": Ch" << c + 1;
        }
    }
    CONFIG_ReadModel(2);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_120);
    // A 120 degree swash is moved by three servos, so the three cyclic templates must be spread
    // over exactly three output channels.
    int cyclic = 0;
    for (int c = 0; c < NUM_OUT_CHANNELS; c++)
        if (Model.templates[c] >= MIXERTEMPLATE_CYC1 && Model.templates[c] <= MIXERTEMPLATE_CYC3) cyclic++;
    EXPECT_EQ(cyclic, 3);
}

TEST_F(Shipped, TheDefaultModelIsWhatAResetGives) {
    CONFIG_ReadModel(1);
    CONFIG_ResetModel();
    EXPECT_STREQ(Model.name, "Model1");
    EXPECT_NE(Model.protocol, PROTOCOL_NONE);
    EXPECT_GT(Model.mixers[0].src, 0);
}

TEST_F(Shipped, TemplatesApplyWithoutARefusedLine) {
    const auto templates = files("template", ".ini");
    EXPECT_GE(templates.size(), 4u);
    for (const auto& t : templates) {
        // The model is loaded afresh for each template, so mixers left by the previous one cannot
        // make the check below succeed.
        CONFIG_ReadModel(1);
        EXPECT_EQ(CONFIG_ReadTemplate(t.c_str()), 1) << t;
        EXPECT_GT(Model.mixers[0].src, 0) << t;
        // The load list names each template by its "template" key.
        EXPECT_NE(read_file("template/" + t).find("\ntemplate="), std::string::npos) << t;
    }
}

TEST_F(Shipped, TheStandardHeliTemplateFitsTheStandardScreens) {
    // Starts from the helicopter and validates the model as the template leaves it. A change to
    // the template's channels or mixers that the standard screens cannot represent shows up here.
    CONFIG_ReadModel(2);
    ASSERT_EQ(CONFIG_ReadTemplate("heli_std.ini"), 1);
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    EXPECT_TRUE(STDMIXER_ValidateTraditionModel());
}

TEST_F(Shipped, TheThemeIsReadWithoutARefusedLine) {
    EXPECT_EQ(CONFIG_ReadDisplay(), 0);
    EXPECT_EQ(Display.labels[DEFAULT_FONT_INDEX].font_color, 0xFFFF);
    // The selection marker must stay visible on ordinary labels.
    EXPECT_NE(Display.labels[DEFAULT_FONT_INDEX].style, LABEL_FILL);
    EXPECT_EQ(Display.labels[BIGBOXNEG_FONT].style, LABEL_INVERTED);
}

int strict_sound(void* user, const char* section, const char* name, const char* value) {
    auto* notes = static_cast<std::map<std::string, int>*>(user);
    bool known = false;
    for (unsigned m = 0; m < MUSIC_TOTAL; m++) known |= strcasecmp(section, MUSIC_SectionName(m)) == 0;
    if (!known) return 0;
    char* end;
    const long v = strtol(value, &end, 10);
    // An empty value reads as 0 and is refused by the second condition; "12x" stops before its end
    // and is refused by the first.
    if (*end || v <= 0) return 0;
    if (strcasecmp(name, "volume") == 0) return v <= 100;
    if (MUSIC_NoteIndex(name) < 0 || v > 2550) return 0;
    (*notes)[section]++;
    return 1;
}

TEST_F(Shipped, EveryEventHasATuneAndEveryLineIsValid) {
    std::map<std::string, int> notes;
    EXPECT_EQ(CONFIG_IniParse("media/sound.ini", strict_sound, &notes), 0);
    for (unsigned m = 0; m < MUSIC_TOTAL; m++) {
        const char* section = MUSIC_SectionName(m);
        // A section missing from the file gets a count of 0 through the map and fails. The key is
        // the spelling used in the file, so a section in other letter case passes the handler but
        // is not found here.
        EXPECT_GT(notes[section], 0) << section;
        EXPECT_LE(notes[section], MAX_NOTES) << section;
        // Starts from a fresh state for each event, so a tune left over from the previous one
        // cannot hide an empty section.
        MUSIC_Init();
        MUSIC_Play(static_cast<Music>(m));
        EXPECT_GT(MUSIC_CurrentTune().num_notes, 0) << section;
    }
}

// Width and height of a binary PBM, or false.
bool pbm_size(const std::string& path, int* w, int* h) {
    const std::string data = read_whole_file(path);
    if (data.compare(0, 3, "P4\n") != 0) return false;
    size_t pos = 3;
    // Accepts one comment line between the magic number and the size, as image editors often write
    // one there.
    if (data[pos] == '#') pos = data.find('\n', pos) + 1;
    if (sscanf(data.c_str() + pos, "%d %d", w, h) != 2) return false;
    pos = data.find('\n', pos) + 1;
    // Rows are padded to full bytes, so a 72 x 72 image needs 9 * 72 = 648 bytes. The size must
    // match exactly, which catches cut files as well as trailing data.
    return data.size() - pos == static_cast<size_t>((*w + 7) / 8 * *h);
}

TEST_F(Shipped, IconsArePbmImagesOfTheRightSize) {
    int w, h;
    for (const char* icon :
         {"modelico/heli.pbm", "modelico/plane.pbm", "modelico/multi.pbm", "media/noicon.pbm"}) {
        ASSERT_TRUE(pbm_size(icon, &w, &h)) << icon;
        EXPECT_EQ(w, 72) << icon;  // the 6 x 4-unit canvas of the model icon
        EXPECT_EQ(h, 72) << icon;
    }
    int icons = 0;
    for (int i = 0; i < 4; i++) {
        const std::string sheet = "media/toggle" + std::to_string(i) + ".pbm";
        if (!fs::exists(sheet)) continue;
        ASSERT_TRUE(pbm_size(sheet, &w, &h)) << sheet;
        EXPECT_EQ(h, 11) << sheet;
        EXPECT_EQ(w % 8, 0) << sheet;
        // An icon is 8 pixels wide, so the width of a sheet gives its number of icons. The sum
        // runs over the sheets present, and the layouts below must use numbers under it.
        icons += w / 8;
    }
    EXPECT_GE(icons, 20);  // every toggle icon the shipped layouts use
    for (const std::string& m : {std::string("layout/default.ini"), std::string("models/model1.ini"),
                                 std::string("models/model2.ini"), std::string("models/model3.ini")}) {
        CONFIG_ReadModel(1);
        CONFIG_ReadLayout(m.c_str());
        for (const LayoutElement& e : Model.layout.elem) {
            // Leaves out other element types and free slots, which have both coordinates at 0;
            // their extra bytes are not icon numbers.
            if (e.type != ELEM_TOGGLE || !(e.x || e.y)) continue;
            for (uint8_t icon : e.extra) EXPECT_LT(icon, icons) << m;
        }
    }
}

TEST_F(Shipped, TheDataLogIsZeroFilled) {
    const std::string log = read_file("datalog.bin");
    EXPECT_GE(log.size(), 65536u);
    // Searches for the first byte that is not zero; finding none means the log holds no data yet.
    EXPECT_EQ(log.find_first_not_of('\0'), std::string::npos);
}

// The pairs of a language file as the loader reads them.
std::vector<std::pair<std::string, std::string>> language_pairs(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    FILE* fh = fopen(path.c_str(), "r");
    char line[LANG_LINE];
    while (fh && fgets(line, sizeof(line), fh)) {
        if (line[0] != ':') continue;
        // fgets leaves out the newline when a line does not fit the buffer. The rest would then be
        // taken for the translation and the pairs would be wrong from there on.
        EXPECT_NE(strchr(line, '\n'), nullptr) << path << ": line too long: " << line;
        fix_crlf(line + 1);
        // The English text must be copied before the next fgets, since both lines share one
        // buffer. A file ending after the English line yields no pair for it.
        std::string en = line + 1;
        if (!fgets(line, sizeof(line), fh)) break;
        fix_crlf(line);
        out.emplace_back(en, line);
    }
    if (fh) fclose(fh);
    return out;
}

TEST_F(Shipped, LanguagesTranslateTheirWholeFile) {
    const int n = CONFIG_NumLanguages();
    ASSERT_GE(n, 2);
    for (int k = 1; k <= n; k++) {
        char name[64];
        CONFIG_LanguageName(name, sizeof(name), k);
        EXPECT_STRNE(name, "Unknown");
        CONFIG_ReadLang(static_cast<uint8_t>(k));
        ASSERT_EQ(Transmitter.language, k);
        // Find the file of language k by its name line.
        std::string file;
        for (const auto& f : files("language", ".txt"))
            if (read_file("language/" + f).compare(0, strlen(name), name) == 0) file = "language/" + f;
        ASSERT_FALSE(file.empty()) << name;
        const auto pairs = language_pairs(file);
        EXPECT_GE(pairs.size(), 150u) << file;
        EXPECT_LE(pairs.size(), static_cast<size_t>(MAX_TRANSLATIONS)) << file;
        size_t pool = 0;
        std::set<uint16_t> hashes;
        for (const auto& [en, tr] : pairs) {
            // Each translation takes its bytes plus a terminator. The sum has to fit the fixed
            // pool, just as the number of pairs has to fit the table.
            pool += tr.size() + 1;
            // Texts are looked up by a 16-bit hash, so two English texts with the same hash could
            // not be told apart. insert reports a repeated hash through its second member, and the
            // remedy is to reword one text.
            EXPECT_TRUE(hashes.insert(fnv_16_str(en.c_str())).second) << file << ": hash shared by " << en;
            EXPECT_EQ(std::string(_tr(en.c_str())), tr) << file << ": " << en;
            EXPECT_FALSE(tr.empty()) << file << ": " << en;
        }
        EXPECT_LE(pool, TRANSLATION_POOL) << file;
        // The texts a pilot meets first.
        for (const char* text : {"Main menu", "Model menu", "Transmitter menu", "Model setup", "Mixer",
                                 "Timers", "Transmitter config", "Channel monitor"})
            EXPECT_STRNE(_tr(text), text) << file << ": " << text;
    }
}

// The texts the program passes to _tr (or marks with _tr_noop) as literals in
// its sources, adjacent literals joined and the C escapes resolved.
void collect_texts(const std::string& src, std::set<std::string>& texts) {
    const auto skip_blanks = [&](size_t p) {
        while (p < src.size() && isspace(static_cast<unsigned char>(src[p]))) p++;
        return p;
    };
    for (size_t at = src.find("_tr"); at != std::string::npos; at = src.find("_tr", at + 3)) {
        size_t p = at + 3;
        if (src.compare(p, 5, "_noop") == 0) p += 5;
        // The parenthesis must follow directly, which passes over longer identifiers that merely
        // contain "_tr".
        if (p >= src.size() || src[p] != '(') continue;
        p = skip_blanks(p + 1);
        std::string text;
        bool any = false;
        // Adjacent literals form one string in C++, so they are joined until something other than
        // a quote follows. Long texts split over several source lines are found this way.
        while (p < src.size() && src[p] == '"') {
            for (p++; p < src.size() && src[p] != '"'; p++) {
                if (src[p] == '\\' && p + 1 < src.size()) {
                    const char c = src[++p];
                    // Besides \n and \t an escape stands for its own character, which covers \"
                    // and \\. Numeric escapes would not be resolved, so such a text would not
                    // match its entry.
                    text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
                } else {
                    text += src[p];
                }
            }
            p = skip_blanks(p + 1);
            any = true;
        }
        // The literal must be the complete argument. Calls with a variable have no text to collect
        // and are skipped.
        if (any && p < src.size() && src[p] == ')') texts.insert(text);
    }
}

std::set<std::string> shown_texts() {
    std::set<std::string> texts;
    for (const char* dir : {"core", "model", "config", "protocol", "gui", "pages", "emulator"}) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(TX_SOURCE_DIR) / dir)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".cpp" || ext == ".h") collect_texts(read_whole_file(e.path().string()), texts);
        }
    }
    return texts;
}

TEST_F(Shipped, EveryLanguageTranslatesEveryTextTheProgramShows) {
    const std::set<std::string> texts = shown_texts();
    ASSERT_GE(texts.size(), 200u);  // the scan found the sources
    for (const auto& f : files("language", ".txt")) {
        std::set<std::string> translated;
        for (const auto& [en, tr] : language_pairs("language/" + f)) translated.insert(en);
        // Looks for the exact text, so changing a single character of a message in the sources
        // requires the same change in each language file.
        for (const std::string& text : texts) EXPECT_TRUE(translated.count(text)) << f << ": " << text;
    }
}

TEST_F(Shipped, EveryTranslationShowsOnThisDisplayAsWritten) {
    for (const auto& f : files("language", ".txt")) {
        for (const auto& [en, tr] : language_pairs("language/" + f)) {
            // utf8_to_u32 returns the position after the character, or null for invalid input. The
            // assertion stops the test in that case, before the null pointer could be used.
            for (const char* p = tr.c_str(); p && *p;) {
                uint32_t c;
                p = utf8_to_u32(p, &c);
                ASSERT_NE(p, nullptr) << f << ": not UTF-8: " << tr;
                if (c == '\n' || c == '\t') continue;
                // A character the font lacks is shown as another one, or as "?".
                EXPECT_EQ(DISPLAY_CharOf(TW8816_map_char(c)), static_cast<char32_t>(c)) << f << ": " << tr;
            }
        }
    }
}

TEST_F(Shipped, NoSettingsFileIsNeededForTheFirstStart) {
    // Without tx.ini the defaults start model 1, and nothing is written until
    // something changes.
    EXPECT_FALSE(fs::exists("tx.ini"));
    // SetUp has already loaded the settings from a directory without tx.ini, so this number comes
    // from the defaults.
    EXPECT_EQ(Transmitter.current_model, 1);
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(fs::exists("tx.ini"));
}

}  // namespace
