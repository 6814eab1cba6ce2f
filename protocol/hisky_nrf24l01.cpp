// The HiSky helicopter receivers ("Default") and HK310 car receivers
// ("HK310 3Ch") on the nRF24L01: a slot sequence of calls 100 apart that
// tunes, builds and sends, with one bind packet a frame while binding.
// Entry point HiSky_Cmds (protocol/interface.h).
#include <array>
#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "protocol/bitpack.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 7;
constexpr uint8_t PACKET_SIZE = 10;
constexpr uint8_t NUM_HOPS = 20;
constexpr uint8_t BIND_CHANNEL = 81;
constexpr uint16_t SLOT_DELAY = 100;
constexpr uint8_t binding_adr_rf[5] = {0x12, 0x23, 0x23, 0x45, 0x78};

enum Format : int16_t { DEFAULT = 0, HK310 = 1 };
const char* const hisky_opts[] = {"Format", "Default", "HK310 3Ch", nullptr, nullptr};

uint8_t rf_adr_buf[5];
uint8_t hopping_frequency[NUM_HOPS];
uint8_t hopping_frequency_no;
// Four packets prepared at start and sent in rotation: the address first, then the hop list in
// three parts.
uint8_t bind_buf_arry[4][PACKET_SIZE];
uint8_t binding_idx;
int counter;
// Slot number within the frame. hisky_cb adds one on entry, so 0 here makes the next call slot 1.
uint8_t counter1ms;
uint8_t payload[PACKET_SIZE];

bool hk310() { return Model.protocol_opts[0] == HK310; }
bool binding() { return counter > 0; }

void initialize_tx_id() {
    uint32_t s = PROTO_TxIdState(TXID_SEED_ALT, TXID_FIXED_ID, 5);
    PROTO_IdBytesDrawn(&s, rf_adr_buf);
    // The results are dropped; what counts is that s moves on, because the hop list below grows
    // from it.
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    if (hk310()) {
        // Twenty neighbouring channels: s % 50 = 49 gives 49..68.
        for (int i = 0; i < NUM_HOPS; i++) hopping_frequency[i] = static_cast<uint8_t>(s % 50 + i);
        return;
    }
    // Twenty channels of the parity opposite to the seed's, at most eight in
    // each of the bands 2-26, 27-50, 51-74.
    uint32_t y = s;
    int n = 0;
    while (n < NUM_HOPS) {
        y = PROTO_Lcg(y);
        const uint8_t c = static_cast<uint8_t>((y >> 8) % 73 + 2);
        // Equal parity is skipped, so an odd seed yields even channels. s keeps its value during
        // the search, as only y steps. The band caps leave room for 3 * 8 = 24 channels, more than
        // the twenty needed.
        if (((c ^ s) & 1) == 0) continue;
        const int band = c <= 26 ? 0 : c <= 50 ? 1 : 2;
        int in_band = 0;
        bool taken = false;
        for (int i = 0; i < n; i++) {
            const uint8_t h = hopping_frequency[i];
            taken |= h == c;
            in_band += (h <= 26 ? 0 : h <= 50 ? 1 : 2) == band;
        }
        if (!taken && in_band < 8) hopping_frequency[n++] = c;
    }
}

// Needs the address and hop list from initialize_tx_id. The address sum can reach 5 * 255 = 1275,
// hence the two bytes that open each hop packet.
void build_binding_packets() {
    unsigned sum = 0;
    for (uint8_t b : rf_adr_buf) sum += b;
    const uint8_t lo = static_cast<uint8_t>(sum), hi = static_cast<uint8_t>(sum >> 8);
    std::memset(bind_buf_arry, 0, sizeof bind_buf_arry);
    bind_buf_arry[0][0] = 0xFF;
    bind_buf_arry[0][1] = 0xAA;
    bind_buf_arry[0][2] = 0x55;
    std::memcpy(&bind_buf_arry[0][3], rf_adr_buf, 5);
    for (int k = 1; k <= 3; k++) {
        bind_buf_arry[k][0] = lo;
        bind_buf_arry[k][1] = hi;
        bind_buf_arry[k][2] = static_cast<uint8_t>(k - 1);
        // The parts start at hops 0, 7 and 14. The last takes six, as 7 + 7 + 6 = 20; a seventh
        // would read past the list.
        std::memcpy(&bind_buf_arry[k][3], &hopping_frequency[7 * (k - 1)], k == 3 ? 6 : 7);
    }
}

// Packs eight 10-bit fields into the 10 payload bytes. Centre is 500 and full travel 50..950;
// fields beyond the model's channels keep 500. The third is mirrored, so 950 goes out as 50, and
// the seventh sends just 3 or 0.
void build_ch_data() {
    std::array<uint16_t, 8> v{};
    const int n = PROTO_NumChannels(MAX_CHANNELS);
    for (int i = 0; i < 8; i++) {
        int32_t x = 500;
        if (i < n) {
            x = PROTO_ScaleChannel(Channels[i], 500, 450);
            if (i == 2) x = 1000 - x;
            if (i == 6) x = Channels[i] > 0 ? 3 : 0;
        }
        v[i] = static_cast<uint16_t>(PROTO_Clamp(x, 0, 1000));
    }
    PROTO_Pack10x8(v, payload);
}

void put_pulse(int at, int32_t pulse_us) {
    // Counts of 3/4 us, inverted, low byte first: 1900 us gives 2533 = 0x09E5, inverted 0xF61A,
    // stored as 1A F6.
    const uint16_t w = static_cast<uint16_t>(~(pulse_us * 4 / 3));
    payload[at] = static_cast<uint8_t>(w);
    payload[at + 1] = static_cast<uint8_t>(w >> 8);
}

void build_hk310_ch_data(bool failsafe) {
    std::memset(payload, 0, sizeof payload);
    if (!failsafe) {
        for (int i = 0; i < 3; i++) put_pulse(2 * i, PROTO_ScaleChannel(Channels[i], 1500, 400));
        payload[7] = 0x55;
        payload[8] = 0x67;
        return;
    }
    bool any = false;
    for (int i = 0; i < 3; i++) {
        if (Model.limits[i].flags & CH_FAILSAFE_EN) {
            put_pulse(2 * i, 1500 + 4 * Model.limits[i].failsafe);
            any = true;
        } else if (i < 2) {
            put_pulse(2 * i, 1500);  // 0xF82F
        } else {
            // Without a setting of its own the third channel repeats the second, whose bytes the
            // pass before has just written.
            payload[4] = payload[2];
            payload[5] = payload[3];
        }
    }
    payload[7] = 0xAA;
    payload[8] = any ? 0x5A : 0x5B;
}

void set_power() { NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power)); }

// Default walks slots 1 to 9. For HK310 the first switch moves counter1ms ahead, and the second
// switch then runs the slot it was moved to: 2, 3, 6, 8, 9, which makes five calls a frame.
uint16_t hisky_cb() {
    counter1ms++;
    if (hk310()) {
        switch (counter1ms) {
            case 1:
                set_power();
                counter1ms = 2;
                break;
            case 3:
                // Outside binding this repeats the payload that slot 9 of the previous frame sent,
                // with channel and address still the same, so HK310 data goes out twice per hop.
                if (!binding()) NRF24L01_WritePayload(payload, PACKET_SIZE);
                break;
            case 4: counter1ms = 6; break;
            case 7:
                // Slot 6 has already stepped the index, so 0 here means the last hop is tuned: one
                // failsafe packet in every twenty.
                build_hk310_ch_data(hopping_frequency_no == 0);
                counter1ms = 8;
                break;
            default: break;
        }
    }
    switch (counter1ms) {
        case 1: NRF24L01_FlushTx(); break;
        case 2:
            if (binding()) {
                NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, binding_adr_rf, 5);
                NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
            }
            break;
        case 3:
            if (binding()) {
                // The bind state ends just before the last bind packet is written. Starting from
                // 5, the frames send packets 0, 1, 2, 3, 0.
                if (--counter == 0) PROTOCOL_SetBindState(0);
                NRF24L01_WritePayload(bind_buf_arry[binding_idx], PACKET_SIZE);
                binding_idx = static_cast<uint8_t>((binding_idx + 1) & 3);
            }
            break;
        case 4:
            if (binding()) NRF24L01_FlushTx();
            break;
        case 5: set_power(); break;
        case 6:
            // Puts back the own address and a data channel, which slot 2 replaces while binding.
            NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, rf_adr_buf, 5);
            NRF24L01_WriteReg(NRF24L01_05_RF_CH, hopping_frequency[hopping_frequency_no]);
            hopping_frequency_no = static_cast<uint8_t>((hopping_frequency_no + 1) % NUM_HOPS);
            break;
        case 7: build_ch_data(); break;
        case 8: break;
        default:
            counter1ms = 0;
            NRF24L01_WritePayload(payload, PACKET_SIZE);
            break;
    }
    return SLOT_DELAY;
}

void chip_setup() {
    NRF24L01_Initialize();
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, rf_adr_buf, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, rf_adr_buf, 5);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, PACKET_SIZE);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_SetBitrate(hk310() ? NRF24L01_BR_250K : NRF24L01_BR_1M);
    set_power();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
}

void initialize(bool bind) {
    // No callback may run while the tables and the slot state are rebuilt.
    CLOCK_StopTimer();
    initialize_tx_id();
    build_binding_packets();
    hopping_frequency_no = 0;
    counter1ms = 0;
    binding_idx = 0;
    std::memset(payload, 0, sizeof payload);
    chip_setup();
    // A model without a fixed id binds at each start.
    if (bind || Model.fixed_id == 0) {
        counter = 5;
        PROTOCOL_SetBindState(8000);
    } else {
        counter = 0;
    }
    CLOCK_StartTimer(1000, hisky_cb);
}
}  // namespace

constexpr ProtoDesc HiSky_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 6,
    .options = hisky_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t HiSky_Cmds(ProtoCommand cmd) { return PROTO_Command(HiSky_Desc, cmd); }
