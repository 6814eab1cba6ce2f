// The tone generator without a sound device: the test pulls the samples the
// audio thread would.
#include "emulator/common/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
ToneGenerator* gen;
std::vector<uint16_t> durations;  // what `next` hands out, in order
std::vector<unsigned> frequencies;
int next_calls;

uint16_t scripted_next() {
    const int i = next_calls++;
    if (i >= static_cast<int>(durations.size())) return 0;
    gen->set_frequency(frequencies[i], 100);
    return durations[i];
}

class Tone : public ::testing::Test {
protected:
    ToneGenerator tone;
    void SetUp() override {
        gen = &tone;
        durations.clear();
        frequencies.clear();
        next_calls = 0;
    }
    // Renders n frames; returns the left channel and checks right == left.
    std::vector<float> pull(size_t n) {
        std::vector<float> out(2 * n);
        tone.render(out.data(), n);
        std::vector<float> left(n);
        for (size_t i = 0; i < n; i++) {
            EXPECT_EQ(out[2 * i], out[2 * i + 1]);
            left[i] = out[2 * i];
        }
        return left;
    }
    static bool silent(const std::vector<float>& v) {
        for (float s : v)
            if (s != 0.0f) return false;
        return true;
    }
};

TEST_F(Tone, TableSizeIsOnePeriod) {
    struct Case {
        unsigned frequency;
        int size;
    } cases[] = {
        {1000, 44},  // 1002.3 Hz in fact
        {220, 200}, {3951, 11},
        {7902, 5},  {0, TONE_TABLE_MAX},    // silence
        {177, 249}, {100, TONE_TABLE_MAX},  // below the table's range: its lowest tone
        {30000, 1}, {100000, 1},
    };
    for (const auto& c : cases) {
        tone.reset();
        tone.set_frequency(c.frequency, 100);
        tone.start(10, nullptr);
        pull(1);
        EXPECT_EQ(tone.table_size(), c.size) << c.frequency << " Hz";
    }
}

TEST_F(Tone, TableIsASineScaledByVolume) {
    tone.set_frequency(1000, 50);
    tone.start(100, nullptr);
    const auto s = pull(44);
    for (int i = 0; i < 44; i++) EXPECT_NEAR(s[i], 0.5 * std::sin(2 * M_PI * i / 44), 1e-6) << i;
    const auto again = pull(44);  // the next period repeats it
    for (int i = 0; i < 44; i++) EXPECT_FLOAT_EQ(again[i], s[i]);
}

TEST_F(Tone, ZeroHertzAndZeroVolumeAreSilent) {
    for (auto [f, v] : {std::pair{0u, 80u}, std::pair{1000u, 0u}}) {
        tone.reset();
        tone.set_frequency(f, v);
        tone.start(50, nullptr);
        EXPECT_TRUE(silent(pull(1000)));
        EXPECT_TRUE(tone.playing()) << "the generator still runs";
    }
}

TEST_F(Tone, NothingRequestedIsSilence) { EXPECT_TRUE(silent(pull(256))); }

TEST_F(Tone, DurationInSamplesThenTheEnd) {
    tone.set_frequency(1000, 100);
    tone.start(10, nullptr);  // 441 samples, no next
    const auto s = pull(600);
    EXPECT_FALSE(silent({s.begin(), s.begin() + 441}));
    EXPECT_TRUE(silent({s.begin() + 441, s.end()}));
    EXPECT_FALSE(tone.playing());
}

TEST_F(Tone, ThreeNotesAskNextThreeTimes) {
    // The first note is started; next gives the second and third, then 0.
    durations = {20, 30};
    frequencies = {440, 880};
    tone.set_frequency(220, 100);
    tone.start(10, scripted_next);
    pull(441 - 1);
    EXPECT_EQ(next_calls, 0);
    pull(1);
    EXPECT_EQ(next_calls, 1);
    EXPECT_EQ(tone.table_size(), 44100 / 440) << "next changed the tone at once";
    EXPECT_EQ(tone.samples_left(), 882);
    pull(882);
    EXPECT_EQ(next_calls, 2);
    EXPECT_EQ(tone.table_size(), 44100 / 880);
    pull(1323);
    EXPECT_EQ(next_calls, 3);
    EXPECT_FALSE(tone.playing());
    EXPECT_TRUE(silent(pull(500)));
    EXPECT_EQ(next_calls, 3);
}

TEST_F(Tone, ToneOfNoLengthEnds) {
    tone.set_frequency(1000, 100);
    tone.start(0, nullptr);
    pull(10);
    EXPECT_FALSE(tone.playing());
    EXPECT_TRUE(silent(pull(100)));

    // With a next, a tone of no length hands over to the next note.
    durations = {10};
    frequencies = {440};
    tone.start(0, scripted_next);
    pull(1);
    EXPECT_EQ(next_calls, 1);
    EXPECT_TRUE(tone.playing());
}

TEST_F(Tone, LongDurationsCountIn64Bits) {
    tone.set_frequency(1000, 100);
    tone.start(100000, nullptr);  // 100000 x 44100 would wrap in 32 bits
    pull(1);
    EXPECT_EQ(tone.samples_left(), 4410000 - 1);
    EXPECT_EQ(ToneGenerator::samples_of(0xffffffffu), 0xffffffffLL * 44100 / 1000);
}

TEST_F(Tone, NewestRequestWins) {
    tone.set_frequency(440, 100);
    tone.start(1000, nullptr);
    tone.set_frequency(3951, 100);
    tone.start(100, nullptr);  // a beep from the tick replaces the tune
    pull(1);
    EXPECT_EQ(tone.table_size(), 44100 / 3951);
    EXPECT_EQ(tone.samples_left(), 4410 - 1);

    tone.stop();
    EXPECT_TRUE(silent(pull(64)));
    EXPECT_FALSE(tone.playing());

    // Many requests between two buffers (more than the ring's slots).
    for (unsigned f = 300; f < 320; f++) {
        tone.set_frequency(f, 100);
        tone.start(f, nullptr);
    }
    pull(1);
    EXPECT_EQ(tone.table_size(), static_cast<int>(44100 / 319));
    EXPECT_EQ(tone.samples_left(), ToneGenerator::samples_of(319) - 1);
}

TEST_F(Tone, FrequencyOutsideNextWaitsForTheNextStart) {
    tone.set_frequency(1000, 100);
    tone.start(1000, nullptr);
    pull(1);
    tone.set_frequency(500, 100);
    pull(1);
    EXPECT_EQ(tone.table_size(), 44);
    tone.start(1000, nullptr);
    pull(1);
    EXPECT_EQ(tone.table_size(), 88);
}

TEST_F(Tone, VolumeAboveFullIsFull) {
    tone.set_frequency(1000, 250);
    tone.start(100, nullptr);
    const auto s = pull(44);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.99f);
}
}  // namespace
