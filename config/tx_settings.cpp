/*
 * Moves the transmitter settings between the global Transmitter record and tx.ini. Loading fills
 * the record with defaults, lets the parser's callback overwrite the fields named in the file,
 * then takes a CRC of the whole record. A later save compares against that CRC and writes only on
 * a difference. One table drives both reading and writing of the top-level keys, while the named
 * sections have separate code on each side, so a key added there must go into both the handler and
 * the writer.
 */
#include "config/tx_settings.h"

#include <strings.h>

#include <cstring>

#include "config/file_save.h"
#include "config/hardware.h"
#include "config/ini_values.h"
#include "config/saved_record.h"
#include "core/crc.h"
#include "core/ini.h"
#include "core/records.h"
#include "core/tfp_format.h"
#include "core/translate.h"

namespace {

constexpr char TX_FILE[] = "tx.ini";

constexpr char CURRENT_MODEL[] = "current_model";
constexpr char LANGUAGE[] = "language";
constexpr char MUSIC_SHUTD[] = "music_shutdown";
constexpr char MODE[] = "mode";
constexpr char BRIGHTNESS[] = "brightness";
constexpr char CONTRAST[] = "contrast";
constexpr char VOLUME[] = "volume";
constexpr char VIBRATION[] = "vibration";
constexpr char POWER_ALARM[] = "power_alarm";
constexpr char BATT_ALARM[] = "batt_alarm";
constexpr char BATT_CRITICAL[] = "batt_critical";
constexpr char BATT_WARNING_INTERVAL[] = "batt_warning_interval";
constexpr char SPLASH_DELAY[] = "splash_delay";
constexpr char SECTION_CALIBRATE[] = "calibrate";
constexpr char CALIBRATE_MAX[] = "max";
constexpr char CALIBRATE_MIN[] = "min";
constexpr char CALIBRATE_ZERO[] = "zero";
constexpr char SECTION_AUTODIMMER[] = "autodimmer";
constexpr char AUTODIMMER_TIME[] = "timer";
constexpr char AUTODIMMER_DIMVALUE[] = "dimvalue";
constexpr char SECTION_TIMERSETTINGS[] = "countdowntimersettings";
constexpr char TIMERSETTINGS_PREALERT_TIME[] = "prealerttime";
constexpr char TIMERSETTINGS_PREALERT_INTERVAL[] = "prealertinterval";
constexpr char TIMERSETTINGS_TIMEUP_INTERVAL[] = "timeupinterval";
constexpr char SECTION_TELEMETRY[] = "telemetry";
constexpr char TELEM_TEMP[] = "temp";
constexpr char TELEM_LENGTH[] = "length";
// The spellings are those of existing files.
constexpr const char* TELEM_TEMP_VAL[] = {"celcius", "farenheit"};
// In both unit tables the position matters: entry 0 is written when the unit bit is clear, entry 1
// when it is set.
constexpr const char* TELEM_LENGTH_VAL[] = {"meters", "feet"};

SavedRecord saved;  // of tx.ini

// The top-level keys, in file order, and how to store each.
enum class Width { U8, U16, I32 };
// The width must match the size of the field at the offset, because store and load work on raw
// bytes; too wide a value would reach into the neighbouring field.
struct TopKey {
    const char* name;
    size_t offset;
    Width width;
};
// An entry here is enough for a key to be both read and written; a default other than 0 also needs
// a line in set_defaults.
constexpr TopKey kTopKeys[] = {
    {CURRENT_MODEL, offsetof(TxConfig, current_model), Width::U8},
    {LANGUAGE, offsetof(TxConfig, language), Width::U8},
    {MUSIC_SHUTD, offsetof(TxConfig, music_shutdown), Width::U8},
    {MODE, offsetof(TxConfig, mode), Width::I32},
    {BRIGHTNESS, offsetof(TxConfig, brightness), Width::U8},
    {CONTRAST, offsetof(TxConfig, contrast), Width::U8},
    {VOLUME, offsetof(TxConfig, volume), Width::U8},
    {VIBRATION, offsetof(TxConfig, vibration), Width::U8},
    {POWER_ALARM, offsetof(TxConfig, power_alarm), Width::U8},
    {BATT_ALARM, offsetof(TxConfig, batt_alarm), Width::U16},
    {BATT_CRITICAL, offsetof(TxConfig, batt_critical), Width::U16},
    {BATT_WARNING_INTERVAL, offsetof(TxConfig, batt_warning_interval), Width::U16},
    {SPLASH_DELAY, offsetof(TxConfig, splash_delay), Width::U8},
};

uint8_t* field(const TopKey& k) { return reinterpret_cast<uint8_t*>(&Transmitter) + k.offset; }

// Narrowing keeps the low bits and checks no range: 300 stored through a U8 key becomes 44.
void store(const TopKey& k, int32_t v) {
    switch (k.width) {
        case Width::U8: *field(k) = static_cast<uint8_t>(v); break;
        case Width::U16: {
            const uint16_t w = static_cast<uint16_t>(v);
            // Copying bytes avoids writing through a pointer of the wrong type, whatever type the
            // field is declared with.
            memcpy(field(k), &w, sizeof(w));
            break;
        }
        case Width::I32: memcpy(field(k), &v, sizeof(v)); break;
    }
}

int32_t load(const TopKey& k) {
    switch (k.width) {
        case Width::U8: return *field(k);
        case Width::U16: {
            uint16_t w;
            memcpy(&w, field(k), sizeof(w));
            // Widened without a sign, so 0xFFFF comes back as 65535 and is printed that way.
            return w;
        }
        case Width::I32: {
            int32_t v;
            memcpy(&v, field(k), sizeof(v));
            return v;
        }
    }
    return 0;
}

void set_defaults() {
    // The CRC covers the whole struct, so bytes that no key sets, padding included, need a fixed
    // value too.
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.current_model = 1;
    Transmitter.mode = 2;
    Transmitter.brightness = 5;
    Transmitter.contrast = 5;
    Transmitter.volume = 10;
    Transmitter.batt_alarm = 9600;
    Transmitter.batt_critical = 3900;
    Transmitter.batt_warning_interval = 30;
    Transmitter.splash_delay = 35;
    Transmitter.auto_dimmer.timer = 20000;
    Transmitter.countdown_timer_settings.prealert_time = 30000;
    Transmitter.countdown_timer_settings.prealert_interval = 10000;
    Transmitter.countdown_timer_settings.timeup_interval = 10000;
}

// Returns 0 for an unknown key, which the parser records as a refused line before going on with
// the next.
int top_level(const char* name, const char* value) {
    for (const auto& k : kTopKeys) {
        if (strcasecmp(name, k.name) == 0) {
            store(k, ini_atoi(value));
            return 1;
        }
    }
    return 0;
}

int calibrate(const char* section, const char* name, const char* value) {
    // The number follows the nine letters of the prefix: "calibrate3" gives n = 3 and so element
    // 2.
    const int32_t n = ini_atoi(section + sizeof(SECTION_CALIBRATE) - 1);
    if (n <= 0) return 0;
    // A section for an input beyond this hardware is accepted and dropped: it does not count as a
    // refused line, and its number never becomes an index.
    if (n > INP_HAS_CALIBRATION) return 1;
    StickCalibration& cal = Transmitter.calibration[n - 1];
    const uint16_t v = static_cast<uint16_t>(ini_atoi(value));
    if (strcasecmp(name, CALIBRATE_MAX) == 0)
        cal.max = v;
    else if (strcasecmp(name, CALIBRATE_MIN) == 0)
        cal.min = v;
    else if (strcasecmp(name, CALIBRATE_ZERO) == 0)
        cal.zero = v;
    else
        return 0;
    return 1;
}

// Runs once for each name and value pair the parser finds. The section is empty until the first
// header, which is how top-level keys are told apart. Returning 1 accepts the line; 0 refuses it
// without ending the parse.
int tx_ini_handler(void*, const char* section, const char* name, const char* value) {
    if (section[0] == '\0') return top_level(name, value);
    // The length test demands something after the prefix, so a bare "calibrate" falls through the
    // other sections and is refused.
    if (strncasecmp(section, SECTION_CALIBRATE, sizeof(SECTION_CALIBRATE) - 1) == 0 &&
        strlen(section) > sizeof(SECTION_CALIBRATE) - 1)
        return calibrate(section, name, value);
    if (strcasecmp(section, SECTION_AUTODIMMER) == 0) {
        if (strcasecmp(name, AUTODIMMER_TIME) == 0) {
            Transmitter.auto_dimmer.timer = ini_atou32(value);
            return 1;
        }
        if (strcasecmp(name, AUTODIMMER_DIMVALUE) == 0) {
            Transmitter.auto_dimmer.backlight_dim_value = static_cast<uint8_t>(ini_atoi(value));
            return 1;
        }
        return 0;
    }
    if (strcasecmp(section, SECTION_TIMERSETTINGS) == 0) {
        auto& t = Transmitter.countdown_timer_settings;
        if (strcasecmp(name, TIMERSETTINGS_PREALERT_TIME) == 0) {
            t.prealert_time = ini_atou32(value);
            return 1;
        }
        if (strcasecmp(name, TIMERSETTINGS_PREALERT_INTERVAL) == 0) {
            t.prealert_interval = static_cast<uint16_t>(ini_atoi(value));
            return 1;
        }
        if (strcasecmp(name, TIMERSETTINGS_TIMEUP_INTERVAL) == 0) {
            t.timeup_interval = static_cast<uint16_t>(ini_atoi(value));
            return 1;
        }
        return 0;
    }
    if (strcasecmp(section, SECTION_TELEMETRY) == 0) {
        // The reader only sets the unit bits; the initial zeroing clears them.
        if (strcasecmp(name, TELEM_TEMP) == 0) {
            if (strcasecmp(value, TELEM_TEMP_VAL[1]) == 0) Transmitter.telem |= TELEMUNIT_FAREN;
            return 1;
        }
        if (strcasecmp(name, TELEM_LENGTH) == 0) {
            if (strcasecmp(value, TELEM_LENGTH_VAL[1]) == 0) Transmitter.telem |= TELEMUNIT_FEET;
            return 1;
        }
        return 0;
    }
    return 0;
}

void write_tx(FILE* fh, void*) {
    // These go first, while the reader's section is still empty; after a header they would be
    // taken as keys of that section.
    for (const auto& k : kTopKeys) tfp_fprintf(fh, "%s=%d\n", k.name, load(k));
    for (int i = 0; i < INP_HAS_CALIBRATION; i++) {
        const StickCalibration& cal = Transmitter.calibration[i];
        // Counts from 1 to match the n - 1 in calibrate: element 0 is written as [calibrate1].
        tfp_fprintf(fh, "[%s%d]\n", SECTION_CALIBRATE, i + 1);
        // The parser skips leading blanks, so the indent does not become part of the name.
        tfp_fprintf(fh, "  %s=%d\n", CALIBRATE_MAX, cal.max);
        tfp_fprintf(fh, "  %s=%d\n", CALIBRATE_MIN, cal.min);
        tfp_fprintf(fh, "  %s=%d\n", CALIBRATE_ZERO, cal.zero);
    }
    tfp_fprintf(fh, "[%s]\n", SECTION_AUTODIMMER);
    tfp_fprintf(fh, "%s=%u\n", AUTODIMMER_TIME, Transmitter.auto_dimmer.timer);
    tfp_fprintf(fh, "%s=%u\n", AUTODIMMER_DIMVALUE, Transmitter.auto_dimmer.backlight_dim_value);
    const auto& t = Transmitter.countdown_timer_settings;
    tfp_fprintf(fh, "[%s]\n", SECTION_TIMERSETTINGS);
    tfp_fprintf(fh, "%s=%u\n", TIMERSETTINGS_PREALERT_TIME, t.prealert_time);
    tfp_fprintf(fh, "%s=%u\n", TIMERSETTINGS_PREALERT_INTERVAL, t.prealert_interval);
    tfp_fprintf(fh, "%s=%u\n", TIMERSETTINGS_TIMEUP_INTERVAL, t.timeup_interval);
    tfp_fprintf(fh, "[%s]\n", SECTION_TELEMETRY);
    tfp_fprintf(fh, "%s=%s\n", TELEM_TEMP, TELEM_TEMP_VAL[(Transmitter.telem & TELEMUNIT_FAREN) ? 1 : 0]);
    tfp_fprintf(fh, "%s=%s\n", TELEM_LENGTH, TELEM_LENGTH_VAL[(Transmitter.telem & TELEMUNIT_FEET) ? 1 : 0]);
}

}  // namespace

// Clears the CRC and both flags but leaves Transmitter as it is.
void CONFIG_InitTx() { saved = {}; }

int CONFIG_LoadTx() {
    // Must come first: it zeroes the whole record and would wipe whatever the later steps had put
    // there.
    set_defaults();
    MCU_InitModules();
    CONFIG_LoadHardware();
    const int result = CONFIG_IniParse(TX_FILE, tx_ini_handler, nullptr);
    // Follows the parse directly because it reads errno, which another call in between could
    // change.
    CONFIG_NoteRead(saved, result, TX_FILE);
    // Model 0 is models/default.ini, which only a reset reads: never the model in use.
    if (Transmitter.current_model == 0) Transmitter.current_model = 1;
    // Taken after the model correction, so that correction alone does not count as a change: a
    // file with current_model=0 is not rewritten until some other setting differs.
    saved.crc = Crc(&Transmitter, sizeof(Transmitter));
    // Set even when the read failed. With a missing file the CRC is that of the starting values,
    // so tx.ini is created only once a setting changes.
    saved.loaded = true;
    return result;
}

// Leaves the stored CRC alone, so after a direct call with changed settings CONFIG_SaveTxIfNeeded
// still sees a difference and writes again.
int CONFIG_WriteTx() {
    // Has to be a named object: it then lives until the return and spans the whole save, where a
    // temporary would end on this line.
    TranslationOff untranslated;
    return CONFIG_SaveFile(TX_FILE, write_tx, nullptr);
}

int CONFIG_SaveTxIfNeeded() {
    return CONFIG_SaveIfChanged(saved, &Transmitter, sizeof(Transmitter), TX_FILE, CONFIG_WriteTx);
}
