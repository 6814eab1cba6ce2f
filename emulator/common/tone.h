// The buzzer as a tone generator: one period of a sine in a table, a count
// of the samples left in the current tone, and the caller's `next` asked for
// the following duration when a tone ends. The audio output pulls samples
// from it on its own thread.
//
// Tones are requested from the foreground and from the 1 ms tick, which
// interrupts the foreground anywhere. A request therefore never waits, locks
// or allocates: it is written to a slot of a small ring and published with
// one atomic store; the audio thread takes the newest published request
// before it renders. Requests interrupted by newer ones lose to them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

inline constexpr int TONE_SAMPLE_RATE = 44100;
inline constexpr int TONE_TABLE_MAX = 250;  // one period of 177 Hz and above

using ToneNext = uint16_t (*)();

class ToneGenerator {
public:
    ToneGenerator() { reset(); }
    ToneGenerator(const ToneGenerator&) = delete;
    ToneGenerator& operator=(const ToneGenerator&) = delete;

    // Silence, no request pending, the table of 0 Hz.
    void reset();

    // Volume in percent (0..100); 0 Hz is silence. Called from inside `next`
    // (the audio thread) it changes the tone at once; from anywhere else it
    // sets the tone of the next start().
    void set_frequency(unsigned frequency, unsigned volume);
    // Plays the tone set last for duration_ms, then asks `next` (may be null)
    // for the next duration; 0 ends the sound. Replaces what is playing.
    void start(unsigned duration_ms, ToneNext next);
    void stop();

    // Audio thread: `frames` stereo frames, interleaved left and right.
    void render(float* out, unsigned long frames);

    // What the audio thread is playing (tests).
    int table_size() const { return size_; }
    float table_entry(int i) const { return table_[i]; }
    bool playing() const { return active_; }
    int64_t samples_left() const { return samples_left_; }

    static int64_t samples_of(unsigned duration_ms) {
        return static_cast<int64_t>(duration_ms) * TONE_SAMPLE_RATE / 1000;
    }

private:
    enum Kind : uint8_t { START, STOP };
    struct Request {
        std::atomic<uint32_t> ticket;  // 0 while being written
        std::atomic<uint8_t> kind;
        std::atomic<uint32_t> tone;  // packed frequency and volume
        std::atomic<uint32_t> duration_ms;
        std::atomic<ToneNext> next;
    };
    static constexpr int SLOTS = 4;

    void post(Kind kind, unsigned duration_ms, ToneNext next);
    bool take_request();
    void build_table(uint32_t tone);
    void end_of_tone();

    // Shared between the requesting threads and the audio thread.
    std::atomic<uint32_t> staged_tone_;
    std::atomic<uint32_t> claimed_;
    std::atomic<uint32_t> published_;
    std::array<Request, SLOTS> slots_;

    // The audio thread's own.
    uint32_t taken_ = 0;
    std::array<float, TONE_TABLE_MAX> table_{};
    int size_ = TONE_TABLE_MAX;
    int pos_ = 0;
    int64_t samples_left_ = 0;
    ToneNext next_ = nullptr;
    bool active_ = false;
};
