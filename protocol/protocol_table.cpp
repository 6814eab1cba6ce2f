// The table of all protocols: names, modules, handlers and channel order maps.
// A protocol whose module is not written yet has no handler; the manager then
// treats it as unavailable. A new module defines its NAME_Cmds in its own file;
// it is declared in interface.h and named in its row here, nothing else.
#include <array>
#include <utility>

#include "protocol/proto_desc.h"
#include "protocol/protocol.h"

const char* const RADIO_TX_POWER_VAL[TXPOWER_LAST] = {"100uW", "300uW", "1mW",   "3mW",
                                                      "10mW",  "30mW",  "100mW", "150mW"};

namespace {

// Marks the rows that need no transceiver: 0, 57 and 58.
constexpr TxModule NOMOD = TX_MODULE_LAST;

// The index is the protocol number that Model.protocol holds, so moving a row changes what a
// stored number selects. Row 0 has neither handler nor descriptor, which makes the manager's
// send() fall back to its default answer. Rows may share a handler or a descriptor: 2 to 4 use one
// handler with three descriptors, 5 and 6 share both. A null map, as in rows 57 and 58, makes
// PROTOCOL_MapChannel return its default.
constexpr std::array<ProtocolRow, PROTOCOL_COUNT> rows = {{
    // 0
    {"None", NOMOD, nullptr, nullptr, nullptr},
    // 1
    {"DEVO", CYRF6936, DEVO_Cmds, EATRG, &DEVO_Desc},
    // 2
    {"WK2801", CYRF6936, WK2x01_Cmds, EATRG, &WK2801_Desc},
    // 3
    {"WK2601", CYRF6936, WK2x01_Cmds, EATRG, &WK2601_Desc},
    // 4
    {"WK2401", CYRF6936, WK2x01_Cmds, EATRG, &WK2401_Desc},
    // 5
    {"DSM2", CYRF6936, DSM2_Cmds, TAERG, &DSM2_Desc},
    // 6
    {"DSMX", CYRF6936, DSM2_Cmds, TAERG, &DSM2_Desc},
    // 7
    {"J6Pro", CYRF6936, J6PRO_Cmds, AETRG, &J6PRO_Desc},
    // 8
    {"WFLY", CYRF6936, WFLY_Cmds, AETRG, &WFLY_Desc},
    // 9
    {"Flysky", A7105, FLYSKY_Cmds, AETRG, &FLYSKY_Desc},
    // 10
    {"AFHDS-2A", A7105, AFHDS2A_Cmds, AETRG, &AFHDS2A_Desc},
    // 11
    {"Hubsan4", A7105, HUBSAN_Cmds, AETRG, &HUBSAN_Desc},
    // 12
    {"Joysway", A7105, JOYSWAY_Cmds, AETRG, &JOYSWAY_Desc},
    // 13
    {"Bugs3", A7105, BUGS3_Cmds, AETRG, &BUGS3_Desc},
    // 14
    {"Frsky", CC2500, FRSKY2WAY_Cmds, AETRG, &FRSKY2WAY_Desc},
    // 15
    {"Frsky-V8", CC2500, FRSKY1WAY_Cmds, AETRG, &FRSKY1WAY_Desc},
    // 16
    {"FrskyX", CC2500, FRSKYX_Cmds, AETRG, &FRSKYX_Desc},
    // 17
    {"Skyartec", CC2500, SKYARTEC_Cmds, AETRG, &SKYARTEC_Desc},
    // 18
    {"S-FHSS", CC2500, SFHSS_Cmds, AETRG, &SFHSS_Desc},
    // 19
    {"Corona", CC2500, Corona_Cmds, AETRG, &Corona_Desc},
    // 20
    {"Hitec", CC2500, Hitec_Cmds, AETRG, &Hitec_Desc},
    // 21
    {"E010", CC2500, E010_Cmds, AETRG, &E010_Desc},
    // 22
    {"V202", NRF24L01, V202_Cmds, AETRG, &V202_Desc},
    // 23
    {"SLT", NRF24L01, SLT_Cmds, AETRG, &SLT_Desc},
    // 24
    {"HiSky", NRF24L01, HiSky_Cmds, AETRG, &HiSky_Desc},
    // 25
    {"YD717", NRF24L01, YD717_Cmds, AETRG, &YD717_Desc},
    // 26
    {"SymaX", NRF24L01, SYMAX_Cmds, AETRG, &SYMAX_Desc},
    // 27
    {"CFlie", NRF24L01, CFlie_Cmds, AETRG, &CFlie_Desc},
    // 28
    {"H377", NRF24L01, H377_Cmds, AETRG, &H377_Desc},
    // 29
    {"HM830", NRF24L01, HM830_Cmds, TAERG, &HM830_Desc},
    // 30
    {"KN", NRF24L01, KN_Cmds, TAERG, &KN_Desc},
    // 31
    {"ESky150", NRF24L01, ESKY150_Cmds, TAERG, &ESKY150_Desc},
    // 32
    {"ESky", NRF24L01, ESKY_Cmds, AETRG, &ESKY_Desc},
    // 33
    {"BlueFly", NRF24L01, BlueFly_Cmds, AETRG, &BlueFly_Desc},
    // 34
    {"CX10", NRF24L01, CX10_Cmds, AETRG, &CX10_Desc},
    // 35
    {"CG023", NRF24L01, CG023_Cmds, AETRG, &CG023_Desc},
    // 36
    {"HonTai", NRF24L01, HonTai_Cmds, AETRG, &HonTai_Desc},
    // 37
    {"FY326", NRF24L01, FY326_Cmds, AETRG, &FY326_Desc},
    // 38
    {"Bayang", NRF24L01, Bayang_Cmds, AETRG, &Bayang_Desc},
    // 39
    {"H8-3D", NRF24L01, H8_3D_Cmds, AETRG, &H8_3D_Desc},
    // 40
    {"MJXq", NRF24L01, MJXq_Cmds, AETRG, &MJXq_Desc},
    // 41
    {"MT99XX", NRF24L01, MT99XX_Cmds, AETRG, &MT99XX_Desc},
    // 42
    {"ASSAN", NRF24L01, ASSAN_Cmds, AETRG, &ASSAN_Desc},
    // 43
    {"FQ777", NRF24L01, FQ777_Cmds, AETRG, &FQ777_Desc},
    // 44
    {"iNAV", NRF24L01, INAV_Cmds, AETRG, &INAV_Desc},
    // 45
    {"Q303", NRF24L01, Q303_Cmds, AETRG, &Q303_Desc},
    // 46
    {"GW008", NRF24L01, GW008_Cmds, AETRG, &GW008_Desc},
    // 47
    {"DM002", NRF24L01, DM002_Cmds, AETRG, &DM002_Desc},
    // 48
    {"Bugs3Mini", NRF24L01, BUGS3MINI_Cmds, AETRG, &BUGS3MINI_Desc},
    // 49
    {"E012", NRF24L01, E012_Cmds, AETRG, &E012_Desc},
    // 50
    {"E015", NRF24L01, E015_Cmds, AETRG, &E015_Desc},
    // 51
    {"NCC1701", NRF24L01, NCC1701_Cmds, AETRG, &NCC1701_Desc},
    // 52
    {"V911S", NRF24L01, V911S_Cmds, AETRG, &V911S_Desc},
    // 53
    {"GD00X", NRF24L01, GD00X_Cmds, AETRG, &GD00X_Desc},
    // 54
    {"LOLI", NRF24L01, LOLI_Cmds, AETRG, &LOLI_Desc},
    // 55
    {"E016H", NRF24L01, E016H_Cmds, AETRG, &E016H_Desc},
    // 56
    {"V761", NRF24L01, V761_Cmds, AETRG, &V761_Desc},
    // 57
    {"PPM", NOMOD, PPMOUT_Cmds, nullptr, &PPMOUT_Desc},
    // 58
    {"USBHID", NOMOD, USBHID_Cmds, nullptr, &USBHID_Desc},
}};

// The module of a protocol follows from its place in the table.
constexpr TxModule module_by_position(size_t p) {
    // These ranges state a second time what the module column says, so that the two can be
    // compared at compile time. A protocol added inside a block moves the end of that block and
    // both ends of the blocks after it.
    if (p >= 1 && p <= 8) return CYRF6936;
    if (p >= 9 && p <= 13) return A7105;
    if (p >= 14 && p <= 21) return CC2500;
    if (p >= 22 && p <= 56) return NRF24L01;
    return NOMOD;
}
// Finds a row that landed in another chip's block, for instance rows 8 and 9 exchanged. Two rows
// exchanged within one block pass, since their module is the same.
constexpr bool modules_follow_positions() {
    for (size_t p = 0; p < rows.size(); p++)
        if (rows[p].module != module_by_position(p)) return false;
    return true;
}
// A mismatch stops the build, so the check costs nothing at run time.
static_assert(modules_follow_positions());

// The index sequence 0, 1, 2 and so on expands into rows[0].name, rows[1].name and so on, giving
// an array with one element per protocol in table order. As a constant expression it can
// initialise the constinit arrays below, which are therefore ready before any constructor or
// start-up code runs.
template <size_t... I>
constexpr std::array<const char*, sizeof...(I)> names_of(std::index_sequence<I...>) {
    return {rows[I].name...};
}
// Same expansion for the map column; rows without a map contribute a null pointer.
template <size_t... I>
constexpr std::array<const uint8_t*, sizeof...(I)> maps_of(std::index_sequence<I...>) {
    return {rows[I].map...};
}
// Same expansion for the handler column. It fills the writable copy at start and again in
// PROTOCOL_RestoreHandlers, while rows itself stays constant.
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
// Entries 0, 57 and 58 are null, so a reader has to test the pointer before indexing the map.
constinit const std::array<const uint8_t*, PROTOCOL_COUNT> ProtocolChannelMap =
    maps_of(std::make_index_sequence<PROTOCOL_COUNT>());

// A number outside the table, such as -1 or 59, is answered with row 0, so callers may pass an
// unchecked Model.protocol. The result is a copy: changing it does not affect the table.
ProtocolRow PROTOCOL_Row(int protocol) {
    if (protocol < 0 || protocol >= PROTOCOL_COUNT) protocol = PROTOCOL_NONE;
    ProtocolRow row = rows[static_cast<size_t>(protocol)];
    // The handler comes from the writable column, so a replacement made with PROTOCOL_SetHandler
    // is seen by everyone who looks up the row. The descriptor stays the table's own.
    row.cmds = handlers[static_cast<size_t>(protocol)];
    return row;
}

// Row 0 cannot be replaced, which keeps "no protocol" without a handler. A null answer means
// either a refused number or a row that held no handler. A handler the manager has already loaded
// stays in use until it next looks up the row.
ProtoHandler PROTOCOL_SetHandler(int protocol, ProtoHandler cmds) {
    if (protocol <= PROTOCOL_NONE || protocol >= PROTOCOL_COUNT) return nullptr;
    const ProtoHandler old = handlers[static_cast<size_t>(protocol)];
    handlers[static_cast<size_t>(protocol)] = cmds;
    return old;
}

// Rewrites the whole column, so it does not matter which rows were replaced or how often.
// PROTOCOL_Reset relies on this.
void PROTOCOL_RestoreHandlers() { handlers = handlers_of(std::make_index_sequence<PROTOCOL_COUNT>()); }

// Numbers outside the table answer NOMOD, by way of row 0.
int PROTOCOL_GetModule(int protocol) { return PROTOCOL_Row(protocol).module; }
