#include "core/music.h"

#include <strings.h>

#include <cstdlib>

#include "core/ini.h"
#include "core/records.h"
#include "hal/sound.h"

namespace {
constexpr const char* SOUND_FILE = "media/sound.ini";
constexpr uint16_t MAX_DURATION_MS = 255 * 10;  // what a note record holds

constexpr const char* sections[MUSIC_TOTAL] = {
    "startup",      "shutdown",     "volume",       "alarm1",       "alarm2",
    "alarm3",       "alarm4",       "batt_alarm",   "done_binding", "timer_warning",
    "key_pressing", "saving",       "max_len",      "telem_alarm1", "telem_alarm2",
    "telem_alarm3", "telem_alarm4", "telem_alarm5", "telem_alarm6",
};

struct NoteName {
    char name[4];
    uint16_t frequency;
};
// Equal temperament, A = 440 Hz, rounded to the hertz.
constexpr NoteName note_map[NUM_NOTE_NAMES] = {
    {"xx", 0},    {"a", 220},    {"ax", 233},   {"b", 247},    {"c0", 262},   {"cx0", 277}, {"d0", 294},
    {"dx0", 311}, {"e0", 330},   {"f0", 349},   {"fx0", 370},  {"g0", 392},   {"gx0", 415}, {"a0", 440},
    {"ax0", 466}, {"b0", 494},   {"c1", 523},   {"cx1", 554},  {"d1", 587},   {"dx1", 622}, {"e1", 659},
    {"f1", 698},  {"fx1", 740},  {"g1", 784},   {"gx1", 831},  {"a1", 880},   {"ax1", 932}, {"b1", 988},
    {"c2", 1047}, {"cx2", 1109}, {"d2", 1175},  {"dx2", 1245}, {"e2", 1319},  {"f2", 1397}, {"fx2", 1480},
    {"g2", 1568}, {"gx2", 1661}, {"a2", 1760},  {"ax2", 1865}, {"b2", 1976},  {"c3", 2093}, {"cx3", 2217},
    {"d3", 2349}, {"dx3", 2489}, {"e3", 2637},  {"f3", 2794},  {"fx3", 2960}, {"g3", 3136}, {"gx3", 3322},
    {"a3", 3520}, {"ax3", 3729}, {"b3", 3951},  {"c4", 4186},  {"cx4", 4435}, {"d4", 4699}, {"dx4", 4978},
    {"e4", 5274}, {"f4", 5588},  {"fx4", 5920}, {"g4", 6272},  {"gx4", 6645}, {"a4", 7040}, {"ax4", 7459},
    {"b4", 7902},
};

// Two records: one may be playing while the next is read into the other.
Tune tunes[2];
std::atomic<uint8_t> current;

// Every event's section, read from the file once (on the first tune after
// MUSIC_Init) instead of once per tune: a key click must not parse a file.
struct Section {
    std::array<NoteInfo, MAX_NOTES> notes;
    uint8_t num_notes;
    int8_t volume;  // percent from the "volume" key; -1 without one
};
struct SoundFile {
    bool loaded;
    bool ok;  // parsed without an error
    std::array<Section, MUSIC_TOTAL> sections;
};
SoundFile sound;

long clamp(long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; }

// The transmitter's volume setting, 0..10.
unsigned tx_volume() { return Transmitter.volume > 10 ? 10 : Transmitter.volume; }

int ini_handler(void*, const char* section, const char* name, const char* value) {
    int m = 0;
    while (m < MUSIC_TOTAL && strcasecmp(section, sections[m]) != 0) m++;
    if (m == MUSIC_TOTAL) return 1;
    Section& s = sound.sections[m];
    if (strcasecmp(name, "volume") == 0) {
        s.volume = static_cast<int8_t>(clamp(strtol(value, nullptr, 10), 0, 100));
        return 1;
    }
    const int note = MUSIC_NoteIndex(name);
    if (note < 0 || s.num_notes >= MAX_NOTES) return 1;
    const long ms = clamp(strtol(value, nullptr, 10), 0, MAX_DURATION_MS);
    s.notes[s.num_notes++] = {static_cast<uint8_t>(note), static_cast<uint8_t>(ms / 10)};
    return 1;
}

void load_sound_file() {
    sound.loaded = true;
    for (Section& s : sound.sections) {
        s.num_notes = 0;
        s.volume = -1;
    }
    sound.ok = CONFIG_IniParse(SOUND_FILE, ini_handler, nullptr) == 0;
}

void set_tone(const Tune& t, const NoteInfo& n) { SOUND_SetFrequency(note_map[n.note].frequency, t.Volume); }
}  // namespace

void MUSIC_Init() {
    for (auto& t : tunes) {
        t.num_notes = 0;
        t.Volume = 0;
        t.next_note.store(0);
    }
    current.store(0);
    sound.loaded = false;
}

const char* MUSIC_SectionName(unsigned music) { return music < MUSIC_TOTAL ? sections[music] : ""; }

int MUSIC_NoteIndex(const char* name) {
    for (int i = 0; i < NUM_NOTE_NAMES; i++)
        if (strcasecmp(name, note_map[i].name) == 0) return i;
    return -1;
}

uint16_t MUSIC_NoteFrequency(unsigned index) {
    return index < NUM_NOTE_NAMES ? note_map[index].frequency : 0;
}

const Tune& MUSIC_CurrentTune() { return tunes[current.load()]; }

void MUSIC_Play(Music music) {
    if (music >= MUSIC_TOTAL) return;
    if (!sound.loaded) load_sound_file();
    const Section& s = sound.sections[music];
    if (!sound.ok || s.num_notes == 0) return;
    Tune& t = tunes[current.load() ^ 1];
    t.num_notes = s.num_notes;
    t.Notes = s.notes;
    t.next_note.store(0);
    t.Volume = static_cast<uint8_t>(s.volume < 0 ? tx_volume() * 10
                                                 : tx_volume() * static_cast<unsigned>(s.volume) / 10);
    current.store(static_cast<uint8_t>(&t - tunes));
    // A silent start of no length, whose `next` sets the first note's tone on
    // the buzzer's side: a tone set here could be replaced by a beep from the
    // tick before the start, and the first note would sound at its pitch.
    SOUND_SetFrequency(0, t.Volume);
    SOUND_Start(0, next_note_cb);
}

uint16_t next_note_cb() {
    Tune& t = tunes[current.load()];
    // A note of no length is over as soon as it starts: go on to the next one
    // rather than ending the tune.
    for (;;) {
        const uint8_t n = t.next_note.load();
        if (n >= t.num_notes) return 0;
        t.next_note.store(static_cast<uint8_t>(n + 1));
        if (t.Notes[n].duration == 0) continue;
        set_tone(t, t.Notes[n]);
        return static_cast<uint16_t>(t.Notes[n].duration * 10);
    }
}
