// Sound events: the tune of an event's section in media/sound.ini, and the
// notes the buzzer is handed one after another.
#include "core/music.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/records.h"
#include "emulator/common/tone.h"
#include "emulator/headless/headless.h"
#include "hal/sound.h"

namespace fs = std::filesystem;

namespace {
// Checks how a sound event turns into a tune and how its notes reach the buzzer. A test writes a
// small media/sound.ini into a temporary directory that the fixture makes current, calls
// MUSIC_Play, then looks at MUSIC_CurrentTune or pulls notes through next_note_cb until it gives
// 0. The working directory, the loaded sound file, the current tune and Transmitter.volume are
// shared by the whole process, so SetUp prepares them for each test. A test that changes the file
// after a tune has played must call MUSIC_Init before the change counts.
struct Played {
    uint16_t frequency;
    uint16_t ms;
};

class MusicTest : public ::testing::Test {
protected:
    fs::path old, root;
    void SetUp() override {
        // Taken before the directory changes, so TearDown can return to it.
        old = fs::current_path();
        char tmpl[] = "/tmp/txemu-music-XXXXXX";
        root = mkdtemp(tmpl);
        fs::create_directories(root / "media");
        fs::current_path(root);
        // Makes the next MUSIC_Play read this test's file instead of one loaded by an earlier
        // test.
        MUSIC_Init();
        // 10 is the full setting: a tune's volume then comes through unscaled, so volume=50 stays
        // 50.
        Transmitter.volume = 10;
    }
    void TearDown() override {
        // Leaves the directory before deleting it; otherwise the next SetUp would ask for a
        // current directory that no longer exists.
        fs::current_path(old);
        fs::remove_all(root);
    }
    // The stream is a temporary, so it is flushed and closed by the end of the statement and
    // MUSIC_Play sees the whole text. Earlier contents are replaced.
    void write(const std::string& text) { std::ofstream(root / "media/sound.ini") << text; }

    // The notes of the tune published last, as the buzzer gets them from
    // next_note_cb until it gives 0.
    static std::vector<Played> notes() {
        const Tune& t = MUSIC_CurrentTune();
        std::vector<Played> v;
        if (t.num_notes == 0) return v;
        // The limit is twice the 100 notes a tune can hold, so a callback that never gives 0 ends
        // in a failed comparison instead of a hang.
        for (int guard = 0; guard < 200; guard++) {
            const uint16_t ms = next_note_cb();
            if (ms == 0) break;
            // next_note already points past the note just handed out, hence the minus one. This
            // also finds the right note when the callback has skipped some of zero length.
            const NoteInfo& played = t.Notes[t.next_note.load() - 1];
            v.push_back({MUSIC_NoteFrequency(played.note), ms});
        }
        return v;
    }
    // Pulling the notes uses the tune up, so a second call needs another MUSIC_Play first. A wrong
    // count returns from this helper before the loop can index past the shorter list.
    static void expect_notes(const std::vector<Played>& want) {
        const auto got = notes();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ(got[i].frequency, want[i].frequency) << "note " << i;
            EXPECT_EQ(got[i].ms, want[i].ms) << "note " << i;
        }
    }
};

// Index 0 is the rest "xx" with frequency 0, 63 is the last note, and -1 marks an unknown name.
// Each octave doubles the pitch: "a" without a digit is 220, "a0" 440, "a1" 880.
TEST_F(MusicTest, NoteTable) {
    struct Case {
        const char* name;
        uint16_t hz;
    } cases[] = {{"xx", 0},    {"a", 220},   {"ax", 233},  {"b", 247},   {"c0", 262},
                 {"a0", 440},  {"c1", 523},  {"a1", 880},  {"a2", 1760}, {"a3", 3520},
                 {"b3", 3951}, {"a4", 7040}, {"b4", 7902}, {"C1", 523},  {"Fx2", 1480}};
    for (const auto& c : cases) {
        const int i = MUSIC_NoteIndex(c.name);
        ASSERT_GE(i, 0) << c.name;
        EXPECT_EQ(MUSIC_NoteFrequency(i), c.hz) << c.name;
    }
    EXPECT_EQ(MUSIC_NoteIndex("xx"), 0);
    EXPECT_EQ(MUSIC_NoteIndex("b4"), 63);
    for (const char* bad : {"h1", "c5", "", "a00", "volume"}) EXPECT_EQ(MUSIC_NoteIndex(bad), -1) << bad;
    EXPECT_EQ(MUSIC_NoteFrequency(64), 0);
    // Each semitone up is higher than the last.
    for (int i = 2; i < NUM_NOTE_NAMES; i++) EXPECT_GT(MUSIC_NoteFrequency(i), MUSIC_NoteFrequency(i - 1));
}

TEST_F(MusicTest, SectionNames) {
    struct Case {
        Music m;
        const char* name;
    } cases[] = {{MUSIC_STARTUP, "startup"},
                 {MUSIC_SHUTDOWN, "shutdown"},
                 {MUSIC_VOLUME, "volume"},
                 {MUSIC_ALARM1, "alarm1"},
                 {MUSIC_ALARM4, "alarm4"},
                 {MUSIC_BATT_ALARM, "batt_alarm"},
                 {MUSIC_DONE_BINDING, "done_binding"},
                 {MUSIC_TIMER_WARNING, "timer_warning"},
                 {MUSIC_KEY_PRESSING, "key_pressing"},
                 {MUSIC_SAVING, "saving"},
                 {MUSIC_MAXLEN, "max_len"},
                 {MUSIC_TELEMALARM1, "telem_alarm1"},
                 {MUSIC_TELEMALARM6, "telem_alarm6"}};
    for (const auto& c : cases) EXPECT_STREQ(MUSIC_SectionName(c.m), c.name);
    // The value past the last event gives an empty name, not a null pointer.
    EXPECT_STREQ(MUSIC_SectionName(MUSIC_TOTAL), "");
}

// The sections before and after must add nothing to the tune, and a repeated key such as c1 adds
// another note instead of replacing the first.
TEST_F(MusicTest, AlarmWithVolumeRestAndRepeat) {
    write("[startup]\nc0=100\n[alarm1]\nvolume=50\nc1=200\nxx=100\nc1=200\n[alarm2]\na=100\n");
    MUSIC_Play(MUSIC_ALARM1);
    EXPECT_EQ(MUSIC_CurrentTune().Volume, 50);
    expect_notes({{523, 200}, {0, 100}, {523, 200}});
}

// The result is the section's volume times the setting over 10: 50 at setting 7 gives 35. A
// section without a volume line counts as 100, so setting 4 gives 40, and a negative volume counts
// as 0.
TEST_F(MusicTest, VolumeScalesWithTheTransmitterSetting) {
    write(
        "[alarm1]\nvolume=50\nc1=200\n[alarm2]\nc1=200\n[alarm3]\nvolume=250\nc1=200\n"
        "[alarm4]\nvolume=-5\nc1=200\n");
    struct Case {
        uint8_t tx;
        Music m;
        uint8_t volume;
    } cases[] = {
        {10, MUSIC_ALARM1, 50}, {7, MUSIC_ALARM1, 35},   {3, MUSIC_ALARM1, 15},
        {0, MUSIC_ALARM1, 0},   {10, MUSIC_ALARM2, 100}, {4, MUSIC_ALARM2, 40},
        {0, MUSIC_ALARM2, 0},   {10, MUSIC_ALARM3, 100},  // larger values count as 100
        {10, MUSIC_ALARM4, 0},  {50, MUSIC_ALARM2, 100},  // a setting out of range counts as 10
    };
    for (const auto& c : cases) {
        Transmitter.volume = c.tx;
        MUSIC_Play(c.m);
        EXPECT_EQ(MUSIC_CurrentTune().Volume, c.volume)
            << "tx " << int(c.tx) << " " << MUSIC_SectionName(c.m);
        EXPECT_EQ(MUSIC_CurrentTune().num_notes, 1) << "a silent tune still plays";
    }
}

// Durations are cut down to whole tens and held between 0 and 255: 95 is stored as 9 and plays for
// 90 ms, while 3000 is stored as 255 and plays for 2550 ms. Negative and non-numeric values become
// 0. Nine notes are stored, but only seven are heard.
TEST_F(MusicTest, DurationsInTensOfMillisecondsClamped) {
    write("[alarm1]\nc1=95\nc1=10\nc1=2550\nc1=2559\nc1=3000\nc1=70000\nc1=-20\nc1=abc\nc1=120\n");
    MUSIC_Play(MUSIC_ALARM1);
    const Tune& t = MUSIC_CurrentTune();
    const uint8_t want[] = {9, 1, 255, 255, 255, 255, 0, 0, 12};
    ASSERT_EQ(t.num_notes, sizeof want);
    for (size_t i = 0; i < sizeof want; i++) EXPECT_EQ(t.Notes[i].duration, want[i]) << "note " << i;
    // Notes of no length pass at once: the tune goes on to the last note.
    expect_notes({{523, 90}, {523, 10}, {523, 2550}, {523, 2550}, {523, 2550}, {523, 2550}, {523, 120}});
}

// The INI reader hands names over with their case kept, so the matching without case has to happen
// on the music side, for sections, the volume key and notes alike.
TEST_F(MusicTest, NamesWithoutRegardToCase) {
    write("[ALARM2]\nVolume=20\nA0=100\nXX=50\nCx1=30\n");
    MUSIC_Play(MUSIC_ALARM2);
    EXPECT_EQ(MUSIC_CurrentTune().Volume, 20);
    expect_notes({{440, 100}, {0, 50}, {554, 30}});
}

TEST_F(MusicTest, UnknownNotesAndOtherKeysAreIgnored) {
    write("[saving]\nh2=100\nc1=100\ntempo=3\nc9=100\nd1=100\n");
    MUSIC_Play(MUSIC_SAVING);
    expect_notes({{523, 100}, {587, 100}});
}

TEST_F(MusicTest, AtMostOneHundredNotes) {
    std::string s = "[shutdown]\n";
    // The last line differs from the other hundred, so the check on the final slot can tell a
    // dropped note from one that overwrote it.
    for (int i = 0; i < 101; i++) s += (i == 100 ? "b4" : "a") + std::string("=10\n");
    write(s);
    MUSIC_Play(MUSIC_SHUTDOWN);
    const Tune& t = MUSIC_CurrentTune();
    EXPECT_EQ(t.num_notes, MAX_NOTES);
    EXPECT_EQ(t.Notes[MAX_NOTES - 1].note, MUSIC_NoteIndex("a")) << "the 101st note is dropped";
    EXPECT_EQ(notes().size(), 100u);
}

// One malformed line anywhere in the file silences every event, even one whose own section is
// complete and comes earlier.
TEST_F(MusicTest, NothingPlays) {
    struct Case {
        const char* file;  // null: no file
        Music m;
        const char* why;
    } cases[] = {
        {nullptr, MUSIC_ALARM1, "no sound file"},
        {"[alarm2]\nc1=100\n", MUSIC_ALARM1, "no such section"},
        {"[alarm1]\nvolume=50\nfoo=1\n", MUSIC_ALARM1, "a section without notes"},
        {"[alarm1]\nc1=100\n[alarm2]\nthis line is broken\n", MUSIC_ALARM1, "a malformed line elsewhere"},
        {"[alarm2\n[alarm1]\nc1=100\n", MUSIC_ALARM1, "an unclosed section header"},
    };
    for (const auto& c : cases) {
        // Each case changes the file, and without this the text loaded for an earlier case would
        // be used again.
        MUSIC_Init();
        fs::remove(root / "media/sound.ini");
        if (c.file) write(c.file);
        MUSIC_Play(c.m);
        EXPECT_EQ(MUSIC_CurrentTune().num_notes, 0) << c.why;
        EXPECT_EQ(next_note_cb(), 0) << c.why;
    }
}

TEST_F(MusicTest, ColonSeparatesToo) {
    write("[alarm1]\nc1: 100\n");
    MUSIC_Play(MUSIC_ALARM1);
    expect_notes({{523, 100}});
}

// The long tune has reached position 3 when the one-note tune takes over. If that position were
// kept, it would lie beyond the new tune's end and its note would be lost.
TEST_F(MusicTest, NewTuneReplacesOneThatPlays) {
    write("[alarm1]\na=100\na0=100\na1=100\na2=100\na3=100\n[alarm2]\nc1=50\n[alarm3]\n");
    MUSIC_Play(MUSIC_ALARM1);
    next_note_cb();
    next_note_cb();
    next_note_cb();  // three notes of five played
    MUSIC_Play(MUSIC_ALARM2);
    // The short tune starts from its beginning and ends after its one note,
    // whatever the long one had reached.
    EXPECT_EQ(MUSIC_CurrentTune().num_notes, 1);
    EXPECT_EQ(next_note_cb(), 50);
    EXPECT_EQ(next_note_cb(), 0);
    EXPECT_EQ(next_note_cb(), 0);
    // A new event with nothing to play leaves the last tune as it was.
    MUSIC_Play(MUSIC_ALARM3);
    EXPECT_EQ(MUSIC_CurrentTune().num_notes, 1);
}

// A beep from the tick (a mixer line or a trim) may come between any two
// steps of MUSIC_Play: the tune's first note must still sound at its pitch.
TEST_F(MusicTest, ABeepDuringTheStartDoesNotTakeTheFirstNotesPitch) {
    write("[alarm1]\nc1=200\na0=100\n");
    HEADLESS_Reset(0);
    ToneGenerator& tone = HEADLESS_Tone();
    // The hook has no captures, so the counter it shares with the test must be static; it is set
    // to 0 separately because a static keeps its value when the test is repeated in one process.
    static int beeps;
    beeps = 0;
    HEADLESS_SetSoundHook([] {
        if (beeps++) return;  // the beep's own tone setting calls the hook too
        // 3951 Hz is far from the tune's 523 Hz, so the table size checked below shows which of
        // the two pitches won.
        SOUND_SetFrequency(3951, 100);
        SOUND_StartWithoutVibrating(100, nullptr);
    });
    MUSIC_Play(MUSIC_ALARM1);
    // Removed before rendering, so the hook cannot act on the notes that follow.
    HEADLESS_SetSoundHook(nullptr);
    // Without a beep the checks below would pass without testing the interruption.
    ASSERT_GE(beeps, 1) << "the beep never came";
    // Two floats for each frame.
    std::vector<float> frames(2 * 64);
    tone.render(frames.data(), 64);
    EXPECT_TRUE(tone.playing());
    EXPECT_EQ(tone.table_size(), TONE_SAMPLE_RATE / 523) << "the first note plays at c1";
    // It lasts its own 200 ms, then the second note follows.
    EXPECT_EQ(tone.samples_left(), ToneGenerator::samples_of(200) - 63);
    std::vector<float> rest(2 * ToneGenerator::samples_of(200));
    // Renders exactly what is left of the first note, after which the generator must have moved on
    // to a0 at 440 Hz.
    tone.render(rest.data(), ToneGenerator::samples_of(200) - 63);
    EXPECT_EQ(tone.table_size(), TONE_SAMPLE_RATE / 440);
}

TEST_F(MusicTest, ShippedSoundFileHasATunePerEvent) {
    // copy_file without options fails if the target already exists.
    fs::remove(root / "media/sound.ini");
    const fs::path shipped = fs::path(TX_SOURCE_DIR) / "filesystem/vevid12a-DOR/media/sound.ini";
    if (!fs::exists(shipped)) GTEST_SKIP() << "no sound file shipped";
    fs::copy_file(shipped, root / "media/sound.ini");
    for (unsigned m = 0; m < MUSIC_TOTAL; m++) {
        MUSIC_Init();
        MUSIC_Play(static_cast<Music>(m));
        EXPECT_GT(MUSIC_CurrentTune().num_notes, 0) << MUSIC_SectionName(m);
        const auto v = notes();
        // The callback skips notes of zero length, so equal counts also show that each stored note
        // has a duration.
        EXPECT_EQ(v.size(), MUSIC_CurrentTune().num_notes) << MUSIC_SectionName(m);
    }
}
}  // namespace

namespace {
// The file is read once: a changed file counts from the next MUSIC_Init on,
// while the volume setting counts at every tune.
TEST_F(MusicTest, SoundFileReadOnceVolumeTakenPerTune) {
    write("[alarm1]\nvolume=50\nc1=100\n");
    MUSIC_Play(MUSIC_ALARM1);
    EXPECT_EQ(MUSIC_CurrentTune().Volume, 50);
    write("[alarm1]\nvolume=50\nd1=100\n");
    Transmitter.volume = 4;
    MUSIC_Play(MUSIC_ALARM1);
    // 50 at setting 4 gives 20, so the new setting is already in use while the notes still come
    // from the first text.
    EXPECT_EQ(MUSIC_CurrentTune().Volume, 20);
    expect_notes({{523, 100}});
    // From here on the second text counts, and d1 at 587 Hz replaces c1.
    MUSIC_Init();
    MUSIC_Play(MUSIC_ALARM1);
    expect_notes({{587, 100}});
}
}  // namespace
