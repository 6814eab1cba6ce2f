// The table of all protocols: names, modules, handlers and channel order maps.
// A protocol whose module is not written yet has no handler; the manager then
// treats it as unavailable. A new module defines its NAME_Cmds in its own file;
// it is declared in interface.h and named in its row here, nothing else.
#include <array>
#include <utility>

#include "protocol/protocol.h"
#include "protocol/proto_desc.h"

const uint8_t EATRG[PROTO_MAP_LEN] = {2, 1, 3, 4, 16};  // ELE AIL THR RUD GEAR
const uint8_t TAERG[PROTO_MAP_LEN] = {3, 1, 2, 4, 16};
const uint8_t AETRG[PROTO_MAP_LEN] = {1, 2, 3, 4, 16};

const char* const RADIO_TX_POWER_VAL[TXPOWER_LAST] = {"100uW", "300uW", "1mW",   "3mW",
                                                      "10mW",  "30mW",  "100mW", "150mW"};

namespace {

constexpr TxModule NOMOD = TX_MODULE_LAST;

constexpr std::array<ProtocolRow, PROTOCOL_COUNT> rows = {{
    // 0
    {"None", NOMOD, nullptr, nullptr, nullptr},
    // 1
    {"DEVO", CYRF6936, DEVO_Cmds, EATRG, &DEVO_Desc},
    // 2
    {"WK2801", CYRF6936, nullptr, EATRG, nullptr},
    // 3
    {"WK2601", CYRF6936, nullptr, EATRG, nullptr},
    // 4
    {"WK2401", CYRF6936, nullptr, EATRG, nullptr},
    // 5
    {"DSM2", CYRF6936, DSM2_Cmds, TAERG, &DSM2_Desc},
    // 6
    {"DSMX", CYRF6936, DSM2_Cmds, TAERG, &DSM2_Desc},
    // 7
    {"J6Pro", CYRF6936, nullptr, AETRG, nullptr},
    // 8
    {"WFLY", CYRF6936, nullptr, AETRG, nullptr},
    // 9
    {"Flysky", A7105, FLYSKY_Cmds, AETRG, &FLYSKY_Desc},
    // 10
    {"AFHDS-2A", A7105, AFHDS2A_Cmds, AETRG, &AFHDS2A_Desc},
    // 11
    {"Hubsan4", A7105, nullptr, AETRG, nullptr},
    // 12
    {"Joysway", A7105, nullptr, AETRG, nullptr},
    // 13
    {"Bugs3", A7105, nullptr, AETRG, nullptr},
    // 14
    {"Frsky", CC2500, nullptr, AETRG, nullptr},
    // 15
    {"Frsky-V8", CC2500, nullptr, AETRG, nullptr},
    // 16
    {"FrskyX", CC2500, nullptr, AETRG, nullptr},
    // 17
    {"Skyartec", CC2500, nullptr, AETRG, nullptr},
    // 18
    {"S-FHSS", CC2500, nullptr, AETRG, nullptr},
    // 19
    {"Corona", CC2500, nullptr, AETRG, nullptr},
    // 20
    {"Hitec", CC2500, nullptr, AETRG, nullptr},
    // 21
    {"E010", CC2500, nullptr, AETRG, nullptr},
    // 22
    {"V202", NRF24L01, V202_Cmds, AETRG, &V202_Desc},
    // 23
    {"SLT", NRF24L01, nullptr, AETRG, nullptr},
    // 24
    {"HiSky", NRF24L01, nullptr, AETRG, nullptr},
    // 25
    {"YD717", NRF24L01, nullptr, AETRG, nullptr},
    // 26
    {"SymaX", NRF24L01, nullptr, AETRG, nullptr},
    // 27
    {"CFlie", NRF24L01, CFlie_Cmds, AETRG, &CFlie_Desc},
    // 28
    {"H377", NRF24L01, nullptr, AETRG, nullptr},
    // 29
    {"HM830", NRF24L01, HM830_Cmds, TAERG, &HM830_Desc},
    // 30
    {"KN", NRF24L01, nullptr, TAERG, nullptr},
    // 31
    {"ESky150", NRF24L01, nullptr, TAERG, nullptr},
    // 32
    {"ESky", NRF24L01, nullptr, AETRG, nullptr},
    // 33
    {"BlueFly", NRF24L01, nullptr, AETRG, nullptr},
    // 34
    {"CX10", NRF24L01, nullptr, AETRG, nullptr},
    // 35
    {"CG023", NRF24L01, nullptr, AETRG, nullptr},
    // 36
    {"HonTai", NRF24L01, nullptr, AETRG, nullptr},
    // 37
    {"FY326", NRF24L01, nullptr, AETRG, nullptr},
    // 38
    {"Bayang", NRF24L01, nullptr, AETRG, nullptr},
    // 39
    {"H8-3D", NRF24L01, nullptr, AETRG, nullptr},
    // 40
    {"MJXq", NRF24L01, nullptr, AETRG, nullptr},
    // 41
    {"MT99XX", NRF24L01, nullptr, AETRG, nullptr},
    // 42
    {"ASSAN", NRF24L01, nullptr, AETRG, nullptr},
    // 43
    {"FQ777", NRF24L01, nullptr, AETRG, nullptr},
    // 44
    {"iNAV", NRF24L01, INAV_Cmds, AETRG, &INAV_Desc},
    // 45
    {"Q303", NRF24L01, nullptr, AETRG, nullptr},
    // 46
    {"GW008", NRF24L01, nullptr, AETRG, nullptr},
    // 47
    {"DM002", NRF24L01, nullptr, AETRG, nullptr},
    // 48
    {"Bugs3Mini", NRF24L01, BUGS3MINI_Cmds, AETRG, &BUGS3MINI_Desc},
    // 49
    {"E012", NRF24L01, nullptr, AETRG, nullptr},
    // 50
    {"E015", NRF24L01, nullptr, AETRG, nullptr},
    // 51
    {"NCC1701", NRF24L01, NCC1701_Cmds, AETRG, &NCC1701_Desc},
    // 52
    {"V911S", NRF24L01, nullptr, AETRG, nullptr},
    // 53
    {"GD00X", NRF24L01, nullptr, AETRG, nullptr},
    // 54
    {"LOLI", NRF24L01, LOLI_Cmds, AETRG, &LOLI_Desc},
    // 55
    {"E016H", NRF24L01, nullptr, AETRG, nullptr},
    // 56
    {"V761", NRF24L01, nullptr, AETRG, nullptr},
    // 57
    {"PPM", NOMOD, PPMOUT_Cmds, nullptr, &PPMOUT_Desc},
    // 58
    {"USBHID", NOMOD, USBHID_Cmds, nullptr, &USBHID_Desc},
}};

// The module of a protocol follows from its place in the table.
constexpr TxModule module_by_position(size_t p) {
    if (p >= 1 && p <= 8) return CYRF6936;
    if (p >= 9 && p <= 13) return A7105;
    if (p >= 14 && p <= 21) return CC2500;
    if (p >= 22 && p <= 56) return NRF24L01;
    return NOMOD;
}
constexpr bool modules_follow_positions() {
    for (size_t p = 0; p < rows.size(); p++)
        if (rows[p].module != module_by_position(p)) return false;
    return true;
}
static_assert(modules_follow_positions());

template <size_t... I>
constexpr std::array<const char*, sizeof...(I)> names_of(std::index_sequence<I...>) {
    return {rows[I].name...};
}
template <size_t... I>
constexpr std::array<const uint8_t*, sizeof...(I)> maps_of(std::index_sequence<I...>) {
    return {rows[I].map...};
}
template <size_t... I>
constexpr std::array<ProtoHandler, sizeof...(I)> handlers_of(std::index_sequence<I...>) {
    return {rows[I].cmds...};
}

// The handler column as in use: the table's, unless a test put its own in.
constinit std::array<ProtoHandler, PROTOCOL_COUNT> handlers =
    handlers_of(std::make_index_sequence<PROTOCOL_COUNT>());

}  // namespace

// The table's name and map columns under the names the rest of the firmware uses.
constinit const std::array<const char*, PROTOCOL_COUNT> ProtocolNames =
    names_of(std::make_index_sequence<PROTOCOL_COUNT>());
constinit const std::array<const uint8_t*, PROTOCOL_COUNT> ProtocolChannelMap =
    maps_of(std::make_index_sequence<PROTOCOL_COUNT>());

ProtocolRow PROTOCOL_Row(int protocol) {
    if (protocol < 0 || protocol >= PROTOCOL_COUNT) protocol = PROTOCOL_NONE;
    ProtocolRow row = rows[static_cast<size_t>(protocol)];
    row.cmds = handlers[static_cast<size_t>(protocol)];
    return row;
}

ProtoHandler PROTOCOL_SetHandler(int protocol, ProtoHandler cmds) {
    if (protocol <= PROTOCOL_NONE || protocol >= PROTOCOL_COUNT) return nullptr;
    const ProtoHandler old = handlers[static_cast<size_t>(protocol)];
    handlers[static_cast<size_t>(protocol)] = cmds;
    return old;
}

void PROTOCOL_RestoreHandlers() { handlers = handlers_of(std::make_index_sequence<PROTOCOL_COUNT>()); }

int PROTOCOL_GetModule(int protocol) { return PROTOCOL_Row(protocol).module; }
