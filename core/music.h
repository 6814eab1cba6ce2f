// Sound events and the tunes of media/sound.ini: each event is a section of
// notes and durations that users can edit. The file is read once, on the
// first MUSIC_Play after MUSIC_Init; MUSIC_Play takes the event's section and
// plays it through the buzzer, which asks for each next note in turn.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

enum Music : uint16_t {
    MUSIC_STARTUP = 0,
    MUSIC_SHUTDOWN,
    MUSIC_VOLUME,
    MUSIC_ALARM1,
    MUSIC_ALARM2,
    MUSIC_ALARM3,
    MUSIC_ALARM4,
    MUSIC_BATT_ALARM,
    MUSIC_DONE_BINDING,
    MUSIC_TIMER_WARNING,
    MUSIC_KEY_PRESSING,
    MUSIC_SAVING,
    MUSIC_MAXLEN,
    MUSIC_TELEMALARM1,
    MUSIC_TELEMALARM2,
    MUSIC_TELEMALARM3,
    MUSIC_TELEMALARM4,
    MUSIC_TELEMALARM5,
    MUSIC_TELEMALARM6,
    MUSIC_TOTAL,
};

inline constexpr int MAX_NOTES = 100;
inline constexpr int NUM_NOTE_NAMES = 64;  // "xx" (a rest) and 63 semitones from 220 Hz

struct NoteInfo {
    uint8_t note;      // index into the note table
    uint8_t duration;  // in 10 ms
};

// One tune as read from its section. The audio thread reads it while it
// plays and advances next_note; a new tune is built in the other record and
// published whole.
struct Tune {
    std::array<NoteInfo, MAX_NOTES> Notes;
    uint8_t num_notes;
    uint8_t Volume;  // percent of full amplitude
    std::atomic<uint8_t> next_note;
};

// Stops nothing; forgets the tunes and the sound file read (a fresh start).
void MUSIC_Init();
// Plays the tune of `music`, replacing one that still plays. A missing file or
// section, a section without notes or a malformed sound file plays nothing.
void MUSIC_Play(Music music);

// The section name of an event, or "" for a number that is none.
const char* MUSIC_SectionName(unsigned music);
// The note table: index of a note name (without regard to case), -1 if none;
// frequency in Hz of an index (0 for the rest and for unknown indexes).
int MUSIC_NoteIndex(const char* name);
uint16_t MUSIC_NoteFrequency(unsigned index);
// The tune published last (what plays or played last).
const Tune& MUSIC_CurrentTune();

// The buzzer's `next`: the duration in ms of the next note after setting its
// tone, 0 at the end of the tune; its first call gives the tune's first note.
// Runs on the audio thread.
uint16_t next_note_cb();
