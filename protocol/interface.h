// What every protocol module and every chip driver sees of the protocol
// manager: the command set a protocol answers, its option table, the module
// numbers, the chip-select hooks and the few manager calls a protocol makes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/records.h"
#include "core/tx_modules.h"
#include "model/channel_order.h"

// ---- the command set --------------------------------------------------------
// Numeric order is fixed: it is the order every handler is written against.
enum ProtoCommand : int {
    CMD_INIT = 0,                  // start: chip set-up, identifiers, arm the timer -> 0
    CMD_DEINIT = 1,                // stop the timer, reset the chip -> 1 ok, -1 failed (some 0)
    CMD_BIND = 2,                  // start or restart binding -> 0
    CMD_AUTOBIND_ENABLED = 3,      // binds by itself on every start? -> 1/0
    CMD_NUM_CHANNELS = 4,          // most channels carried
    CMD_DEFAULT_NUM_CHANNELS = 5,  // channel count set when the protocol is chosen
    CMD_CURRENT_ID = 6,            // identifier for the model screen, 0 none
    CMD_GET_OPTIONS = 7,           // option table (as intptr_t) or 0; may repair values first
    CMD_SET_OPTIONS = 8,           // an option changed on screen -> 0
    CMD_TELEMETRY_STATE = 9,       // -1 unsupported, 0 off, 1 on
    CMD_TELEMETRY_TYPE = 10,       // TELEM_FRSKY 0, TELEM_DEVO 1, TELEM_DSM 2 (model/telemetry.h)
    CMD_RESET_TELEMETRY = 11,      // user reset the telemetry values -> 0
    CMD_CHECK_MODULE = 12,         // stop, reset chip -> 1 present, -1 missing, 0 not checked
};

// A protocol's one entry point (`DEVO_Cmds`, `PPMOUT_Cmds`, ...). The result is
// as wide as a pointer because CMD_GET_OPTIONS answers the option table.
// A handler answers 0 to every command it does not know.
using ProtoHandler = intptr_t (*)(ProtoCommand cmd);

// ---- option tables ----------------------------------------------------------
// One flat array of strings: option name, its value strings, nullptr; repeated;
// a nullptr where a name would be ends the table. Values are a list (stored
// value = index) or, when numeric, "min", "max" and an optional packed step
// ("655361" = step 1, fast step 10). At most NUM_PROTO_OPTS options.
using ProtoOption = const char*;
using ProtoOptionTable = const char* const*;

// Casts for the CMD_GET_OPTIONS answer.
inline intptr_t PROTO_OptionsResult(ProtoOptionTable t) { return reinterpret_cast<intptr_t>(t); }
inline ProtoOptionTable PROTO_OptionsFrom(intptr_t v) { return reinterpret_cast<ProtoOptionTable>(v); }

// ---- protocols --------------------------------------------------------------
// Protocol numbers: the value of Model.protocol and the index of every table.
enum Protocols : int {
    PROTOCOL_NONE = 0,
    PROTOCOL_DEVO,
    PROTOCOL_WK2801,
    PROTOCOL_WK2601,
    PROTOCOL_WK2401,
    PROTOCOL_DSM2,
    PROTOCOL_DSMX,
    PROTOCOL_J6PRO,
    PROTOCOL_WFLY,  // 1-8  CYRF6936
    PROTOCOL_FLYSKY,
    PROTOCOL_AFHDS2A,
    PROTOCOL_HUBSAN,
    PROTOCOL_JOYSWAY,
    PROTOCOL_BUGS3,  // 9-13 A7105
    PROTOCOL_FRSKY2WAY,
    PROTOCOL_FRSKY1WAY,
    PROTOCOL_FRSKYX,
    PROTOCOL_SKYARTEC,
    PROTOCOL_SFHSS,
    PROTOCOL_CORONA,
    PROTOCOL_HITEC,
    PROTOCOL_E010,  // 14-21 CC2500
    PROTOCOL_V202,
    PROTOCOL_SLT,
    PROTOCOL_HISKY,
    PROTOCOL_YD717,
    PROTOCOL_SYMAX,
    PROTOCOL_CFLIE,
    PROTOCOL_H377,
    PROTOCOL_HM830,
    PROTOCOL_KN,
    PROTOCOL_ESKY150,
    PROTOCOL_ESKY,
    PROTOCOL_BLUEFLY,
    PROTOCOL_CX10,
    PROTOCOL_CG023,
    PROTOCOL_HONTAI,
    PROTOCOL_FY326,
    PROTOCOL_BAYANG,
    PROTOCOL_H8_3D,
    PROTOCOL_MJXQ,
    PROTOCOL_MT99XX,
    PROTOCOL_ASSAN,
    PROTOCOL_FQ777,
    PROTOCOL_INAV,
    PROTOCOL_Q303,
    PROTOCOL_GW008,
    PROTOCOL_DM002,
    PROTOCOL_BUGS3MINI,
    PROTOCOL_E012,
    PROTOCOL_E015,
    PROTOCOL_NCC1701,
    PROTOCOL_V911S,
    PROTOCOL_GD00X,
    PROTOCOL_LOLI,
    PROTOCOL_E016H,
    PROTOCOL_V761,    // 22-56 NRF24L01
    PROTOCOL_PPM,     // 57, no module
    PROTOCOL_USBHID,  // 58, no module
    PROTOCOL_COUNT,   // 59
};

// ---- transceiver modules ----------------------------------------------------
// Module numbers (`TxModule`: CYRF6936 0, A7105 1, CC2500 2, NRF24L01 3,
// MULTIMOD 4 the module switch, TX_MODULE_LAST 5 = no module) and MODULE_NAME
// come with the hardware settings. The chip drivers pass their number to
// PROTO_CS_LO/PROTO_CS_HI.

// Direction of a chip, shared by all chip drivers.
enum TxRxMode : int { MODE_OFF = 0, MODE_TX = 1, MODE_RX = 2 };

// Power level names 0..7 (Model.tx_power): "100uW" ... "150mW".
extern const char* const RADIO_TX_POWER_VAL[TXPOWER_LAST];

// ---- channel order maps -----------------------------------------------------
// EATRG, TAERG and AETRG are in model/channel_order.h.
// Per protocol: one of the maps above, or nullptr (None, PPM, USBHID).
extern const std::array<const uint8_t*, PROTOCOL_COUNT> ProtocolChannelMap;
// The map of protocol number `protocol`; nullptr outside the table too.
inline const uint8_t* PROTOCOL_ChannelMap(int protocol) {
    if (protocol < 0 || protocol >= PROTOCOL_COUNT) return nullptr;
    return ProtocolChannelMap[static_cast<size_t>(protocol)];
}

// ---- the protocol table -----------------------------------------------------
struct ProtoDesc;  // protocol/proto_desc.h

struct ProtocolRow {
    const char* name;       // as shown and as stored in model files
    TxModule module;        // TX_MODULE_LAST for none
    ProtoHandler cmds;      // nullptr while the protocol is not available
    const uint8_t* map;     // channel order map or nullptr
    const ProtoDesc* desc;  // the handler's constants, nullptr with no handler
};
// The row of protocol p; out-of-range numbers give the "None" row.
ProtocolRow PROTOCOL_Row(int protocol);
// Module of protocol p (TX_MODULE_LAST for none and for out-of-range numbers).
int PROTOCOL_GetModule(int protocol);

// ---- handlers ---------------------------------------------------------------
// Written protocol modules, each with the descriptor of its constants
// (protocol/proto_desc.h). Rows of modules not written yet hold nullptr.
extern const ProtoDesc DEVO_Desc;
extern const ProtoDesc DSM2_Desc;
extern const ProtoDesc FLYSKY_Desc;
extern const ProtoDesc AFHDS2A_Desc;
extern const ProtoDesc PPMOUT_Desc;
extern const ProtoDesc USBHID_Desc;
extern const ProtoDesc V202_Desc;
intptr_t DEVO_Cmds(ProtoCommand cmd);
intptr_t DSM2_Cmds(ProtoCommand cmd);
intptr_t FLYSKY_Cmds(ProtoCommand cmd);
intptr_t AFHDS2A_Cmds(ProtoCommand cmd);
intptr_t PPMOUT_Cmds(ProtoCommand cmd);
intptr_t USBHID_Cmds(ProtoCommand cmd);
intptr_t V202_Cmds(ProtoCommand cmd);

// -- FrSky on the CC2500 --
extern const ProtoDesc FRSKY2WAY_Desc;
intptr_t FRSKY2WAY_Cmds(ProtoCommand cmd);
extern const ProtoDesc FRSKYX_Desc;
intptr_t FRSKYX_Cmds(ProtoCommand cmd);
extern const ProtoDesc FRSKY1WAY_Desc;
intptr_t FRSKY1WAY_Cmds(ProtoCommand cmd);

// -- Hubsan, Joysway, Bugs3 (A7105); WK2x01, J6Pro, WFLY (CYRF6936) --
extern const ProtoDesc HUBSAN_Desc;
intptr_t HUBSAN_Cmds(ProtoCommand cmd);
extern const ProtoDesc WK2801_Desc;
extern const ProtoDesc WK2601_Desc;
extern const ProtoDesc WK2401_Desc;
intptr_t WK2x01_Cmds(ProtoCommand cmd);
extern const ProtoDesc BUGS3_Desc;
intptr_t BUGS3_Cmds(ProtoCommand cmd);
extern const ProtoDesc JOYSWAY_Desc;
intptr_t JOYSWAY_Cmds(ProtoCommand cmd);
extern const ProtoDesc WFLY_Desc;
intptr_t WFLY_Cmds(ProtoCommand cmd);
extern const ProtoDesc J6PRO_Desc;
intptr_t J6PRO_Cmds(ProtoCommand cmd);

// -- S-FHSS, Skyartec, Corona, Hitec, E010 (CC2500); SymaX, MJXq, YD717 (nRF24L01) --
extern const ProtoDesc SYMAX_Desc;
intptr_t SYMAX_Cmds(ProtoCommand cmd);
extern const ProtoDesc MJXq_Desc;
intptr_t MJXq_Cmds(ProtoCommand cmd);
extern const ProtoDesc E010_Desc;
intptr_t E010_Cmds(ProtoCommand cmd);
extern const ProtoDesc YD717_Desc;
intptr_t YD717_Cmds(ProtoCommand cmd);
extern const ProtoDesc Hitec_Desc;
intptr_t Hitec_Cmds(ProtoCommand cmd);
extern const ProtoDesc SFHSS_Desc;
intptr_t SFHSS_Cmds(ProtoCommand cmd);
extern const ProtoDesc SKYARTEC_Desc;
intptr_t SKYARTEC_Cmds(ProtoCommand cmd);
extern const ProtoDesc Corona_Desc;
intptr_t Corona_Cmds(ProtoCommand cmd);

// -- Bayang, CX10, MT99XX, H8-3D, HonTai, Q303 (XN297) --
extern const ProtoDesc Bayang_Desc;
intptr_t Bayang_Cmds(ProtoCommand cmd);
extern const ProtoDesc CX10_Desc;
intptr_t CX10_Cmds(ProtoCommand cmd);
extern const ProtoDesc MT99XX_Desc;
intptr_t MT99XX_Cmds(ProtoCommand cmd);
extern const ProtoDesc H8_3D_Desc;
intptr_t H8_3D_Cmds(ProtoCommand cmd);
extern const ProtoDesc HonTai_Desc;
intptr_t HonTai_Cmds(ProtoCommand cmd);
extern const ProtoDesc Q303_Desc;
intptr_t Q303_Cmds(ProtoCommand cmd);

// -- CFlie, iNAV, LOLI, Bugs3Mini, HM830, NCC1701 (two-way nRF24L01) --
extern const ProtoDesc HM830_Desc;
extern const ProtoDesc NCC1701_Desc;
extern const ProtoDesc BUGS3MINI_Desc;
extern const ProtoDesc LOLI_Desc;
extern const ProtoDesc INAV_Desc;
extern const ProtoDesc CFlie_Desc;
intptr_t HM830_Cmds(ProtoCommand cmd);
intptr_t NCC1701_Cmds(ProtoCommand cmd);
intptr_t BUGS3MINI_Cmds(ProtoCommand cmd);
intptr_t LOLI_Cmds(ProtoCommand cmd);
intptr_t INAV_Cmds(ProtoCommand cmd);
intptr_t CFlie_Cmds(ProtoCommand cmd);

// -- SLT, KN, HiSky, ESky, ESky150, BlueFly, ASSAN, H377, FY326 (nRF24L01) --
extern const ProtoDesc SLT_Desc;
intptr_t SLT_Cmds(ProtoCommand cmd);
extern const ProtoDesc KN_Desc;
intptr_t KN_Cmds(ProtoCommand cmd);
extern const ProtoDesc HiSky_Desc;
intptr_t HiSky_Cmds(ProtoCommand cmd);
extern const ProtoDesc H377_Desc;
intptr_t H377_Cmds(ProtoCommand cmd);
extern const ProtoDesc BlueFly_Desc;
intptr_t BlueFly_Cmds(ProtoCommand cmd);
extern const ProtoDesc ESKY_Desc;
intptr_t ESKY_Cmds(ProtoCommand cmd);
extern const ProtoDesc ESKY150_Desc;
intptr_t ESKY150_Cmds(ProtoCommand cmd);
extern const ProtoDesc FY326_Desc;
intptr_t FY326_Cmds(ProtoCommand cmd);
extern const ProtoDesc ASSAN_Desc;
intptr_t ASSAN_Cmds(ProtoCommand cmd);

// -- GW008, DM002, E016H, V911S, GD00X, V761, E012, E015, CG023, FQ777 (XN297, HS6200) --
extern const ProtoDesc GW008_Desc;
extern const ProtoDesc DM002_Desc;
extern const ProtoDesc E016H_Desc;
extern const ProtoDesc V911S_Desc;
extern const ProtoDesc GD00X_Desc;
extern const ProtoDesc V761_Desc;
extern const ProtoDesc E012_Desc;
extern const ProtoDesc E015_Desc;
extern const ProtoDesc CG023_Desc;
extern const ProtoDesc FQ777_Desc;
intptr_t GW008_Cmds(ProtoCommand cmd);
intptr_t DM002_Cmds(ProtoCommand cmd);
intptr_t E016H_Cmds(ProtoCommand cmd);
intptr_t V911S_Cmds(ProtoCommand cmd);
intptr_t GD00X_Cmds(ProtoCommand cmd);
intptr_t V761_Cmds(ProtoCommand cmd);
intptr_t E012_Cmds(ProtoCommand cmd);
intptr_t E015_Cmds(ProtoCommand cmd);
intptr_t CG023_Cmds(ProtoCommand cmd);
intptr_t FQ777_Cmds(ProtoCommand cmd);

// ---- what protocols and chip drivers call -----------------------------------
// Chip-select around every register transfer of module `module` (0..3): LO
// before, HI after. They drive the emulated select line (PROTOSPI_Select) and
// give a short settle time when the module is routed through the switch.
void PROTO_CS_HI(int module);
void PROTO_CS_LO(int module);

// Binding indication: msec > 0 starts it for msec milliseconds
// (0xFFFFFFFF: until ended), 0 ends it.
void PROTOCOL_SetBindState(uint32_t msec);
// 0 not binding, -1 binding until told, else ms left (at least 1).
int PROTOCOL_Binding();
// start != 0 remembers the sticks and answers 0; start == 0 answers 1 once the
// elevator and aileron moved more than 15 % of full range in total.
int PROTOCOL_SticksMoved(int start);
// Selects module `module` on the module switch; 0 when there is no switch.
int PROTOCOL_SetSwitch(int module);
// Restart the model's protocol (force 0: the safety check may hold it).
void PROTOCOL_Init(uint8_t force);
int PROTOCOL_GetTelemetryState();
// 1 when protocol p needs no module or its module is fitted.
int PROTOCOL_HasModule(int protocol);
int PROTOCOL_HasPowerAmp(int protocol);

// Model.num_channels limited to 0..min(max, NUM_OUT_CHANNELS): the number of
// Channels entries a protocol carrying at most `max` channels may read.
int PROTO_NumChannels(int max);
