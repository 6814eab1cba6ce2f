// Feeds arbitrary bytes to the model file reader, writes the model back and
// reads that again: whatever was read, the writer's file must be accepted by
// the reader without a refused line, and from then on reading and writing
// must give the same file. The protocol manager, mixer and pages are stand-ins here; the
// names of sources, curves and telemetry values are the real ones.
#include <cstring>
#include <string>

#include "config/model_config.h"
#include "config/model_file.h"
#include "core/ini.h"
#include "fuzz/fuzz_root.h"
#include "gui/gui.h"
#include "gui/textsel.h"
#include "model/datalog.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/standard.h"
#include "model/telemetry.h"
#include "model/timer.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

// ---- stand-ins for the modules around the model file -------------------------
namespace {
const char* const kOptions[] = {"Telemetry", "On",  "X350",   "Off",   nullptr, "Freq Tune",
                                "-300",      "300", "655361", nullptr, nullptr};
}
const std::array<const char*, PROTOCOL_COUNT> ProtocolNames = [] {
    std::array<const char*, PROTOCOL_COUNT> names{};
    static const char* const known[] = {"None", "DEVO", "WK2801", "WK2601", "WK2401", "DSM2", "DSMX"};
    static char others[PROTOCOL_COUNT][8];
    for (int i = 0; i < PROTOCOL_COUNT; i++) {
        if (i < 7) {
            names[i] = known[i];
        } else {
            snprintf(others[i], sizeof(others[i]), "P%d", i);
            names[i] = others[i];
        }
    }
    return names;
}();
const char* const RADIO_TX_POWER_VAL[TXPOWER_LAST] = {"100uW", "300uW", "1mW",   "3mW",
                                                      "10mW",  "30mW",  "100mW", "150mW"};
const uint8_t EATRG[PROTO_MAP_LEN] = {2, 1, 3, 4, 16};
void PROTOCOL_Load(int) {
    TELEMETRY_SetType(Model.protocol % 3);  // every telemetry kind gets its turn
}
void PROTOCOL_DeInit() {}
int PROTOCOL_HasPowerAmp(int protocol) { return protocol == 1; }
ProtoOptionTable PROTOCOL_GetOptions() { return Model.protocol == 1 ? kOptions : nullptr; }
int MIXER_SetMixers(const Mixer*, unsigned) { return 1; }
void MIXER_SetDefaultLimit(Limit* l) {
    l->max = 150;
    l->min = 150;
    l->servoscale = 100;
    l->servoscale_neg = 0;
}
void MIXER_RegisterTrimButtons() {}
void RemapChannelsForProtocol(const uint8_t*) {}
void STDMIXER_Preset() {}
void STDMIXER_SetChannelOrderByProtocol() {}
void TIMER_Init() {}
const char* TIMER_Name(char* buf, unsigned i) {
    snprintf(buf, 24, "Timer%u", i + 1);
    return buf;
}
const char* PAGE_GetName(int id) {
    static const char* const names[] = {"None", "None", "Reverse", "Mixer", "Model setup", "Timers"};
    return (id >= 0 && id < 6) ? names[id] : "Other";
}
int PAGE_GetNumPages() { return 6; }
void GUI_HandleInput(int, int) {}
int32_t GUI_TextSelectHelper(int32_t value, int32_t, int32_t, int, uint32_t, uint32_t, bool* changed) {
    if (changed) *changed = false;
    return value;
}
int MIXER_MapChannel(int n) { return n; }
int32_t MIXER_GetChannel(unsigned, int) { return 0; }
const char* DATALOG_Source(char* buf, unsigned item) {
    if (item < 4) return TIMER_Name(buf, item);
    if (item < 62) return TELEMETRY_Name(buf, item - 3);
    if (item < 118) return INPUT_SourceName(buf, item - 61);
    strcpy(buf, item < 122 ? "GPS" : "");
    if (item < 122) buf[3] = static_cast<char>('0' + item - 118), buf[4] = '\0';
    return buf;
}
const char* DATALOG_RateString(unsigned rate) {
    static const char* const rates[] = {"1 sec", "5 sec", "10 sec", "30 sec", "60 sec"};
    return rate < 5 ? rates[rate] : "";
}
void PPMin_Start() {}
void PPMin_Stop() {}
void CLOCK_ResetWatchdog() {}
int32_t CHAN_ReadInput(int) { return 0; }

// ---- the target -----------------------------------------------------------------
namespace {
std::string slurp(const char* path) {
    std::string s;
    FILE* fh = fopen(path, "rb");
    if (!fh) return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fh)) > 0) s.append(buf, n);
    fclose(fh);
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_root();
    fuzz_make_dir("models");
    memset(&Transmitter, 0, sizeof(Transmitter));
    fuzz_write("models/model1.ini", data, size);
    CONFIG_InitModel();
    CONFIG_ReadModel(1);
    if (strlen(Model.name) > 22) __builtin_trap();
    if (!CONFIG_WriteModel(2)) __builtin_trap();
    // The written file is read without a refused line ...
    CONFIG_ReadModel(3);
    if (CONFIG_IniParse("models/model2.ini", model_file::model_ini_handler, nullptr) != 0) __builtin_trap();
    // ... and, once written from what it reads (a value the writer leaves out
    // comes back as its default), it stays the same.
    CONFIG_ReadModel(2);
    if (!CONFIG_WriteModel(4)) __builtin_trap();
    CONFIG_ReadModel(4);
    if (!CONFIG_WriteModel(5)) __builtin_trap();
    if (slurp("models/model4.ini") != slurp("models/model5.ini")) __builtin_trap();
    return 0;
}
