/*
 * Drives the CYRF6936 radio over SPI. Each register access is one transfer framed by chip select,
 * with bit 7 of the address byte marking a write; the functions for mode, power, codes, packets
 * and channel scan are built on those accesses. The mode switch also sets the amplifier lines,
 * which depend on how the module is wired.
 */
#include "protocol/cyrf6936.h"

#include <cstring>

#include "hal/clock.h"
#include "hal/serial_bus.h"

namespace {
constexpr uint8_t WRITE = 0x80;
constexpr uint32_t SWITCH_LINE = 0xFFFFFFFF;
constexpr int NUM_SCAN_CHANNELS = 80;

enum class ModuleKind { Standard, Awa24s, Buychina };

// How the amplifier switches are wired: only a module behind the module
// switch says, in bits 8 and up of its pin word.
ModuleKind module_kind() {
    const McuPin& pin = Transmitter.module_enable[CYRF6936];
    if (pin.port != SWITCH_LINE) return ModuleKind::Standard;
    switch (pin.pin >> 8) {
        case 1: return ModuleKind::Awa24s;
        case 2: return ModuleKind::Buychina;
        default: return ModuleKind::Standard;
    }
}

void select() { PROTO_CS_LO(CYRF6936); }
void release() { PROTO_CS_HI(CYRF6936); }
}  // namespace

void CYRF_WriteRegister(uint8_t reg, uint8_t value) {
    select();
    PROTOSPI_xfer(WRITE | reg);
    PROTOSPI_xfer(value);
    release();
}

void CYRF_WriteRegisterList(std::span<const uint8_t[2]> regs) {
    for (const auto& r : regs) CYRF_WriteRegister(r[0], r[1]);
}

void CYRF_WriteRegisterMulti(uint8_t reg, const uint8_t* data, uint8_t len) {
    select();
    PROTOSPI_xfer(WRITE | reg);
    for (uint8_t i = 0; i < len; i++) PROTOSPI_xfer(data[i]);
    release();
}

uint8_t CYRF_ReadRegister(uint8_t reg) {
    select();
    PROTOSPI_xfer(reg & 0x7F);
    const uint8_t value = PROTOSPI_xfer(0x00);
    release();
    return value;
}

void CYRF_ReadRegisterMulti(uint8_t reg, uint8_t* data, uint8_t len) {
    select();
    PROTOSPI_xfer(reg & 0x7F);
    for (uint8_t i = 0; i < len; i++) data[i] = PROTOSPI_xfer(0x00);
    release();
}

// Returns the last status read whether or not a mask bit came up, so the caller must test it; with
// reads at 0 the result is 0.
uint8_t CYRF_WaitTxIrq(uint8_t mask, int reads) {
    uint8_t reg = 0;
    for (int i = 0; i < reads; i++) {
        reg = CYRF_ReadRegister(CYRF_TX_IRQ_STATUS);
        if (reg & mask) break;
    }
    return reg;
}

// Bit 0x20 without 0x02 counts as stuck. Otherwise TX_CTRL is read: its bit 0x80, set to start a
// packet, must have cleared again.
bool CYRF_TxStuck(uint8_t tx_irq_status) {
    return (tx_irq_status & 0x22) == 0x20 || (CYRF_ReadRegister(CYRF_TX_CTRL) & 0x80);
}

// Buychina and Standard use the same two GPIO bits the other way round: 0x20 sends on one and
// receives on the other. Awa24s distinguishes just MODE_TX from the rest.
void CYRF_SetTxRxMode(TxRxMode mode) {
    CYRF_WriteRegister(CYRF_XACT_CFG, mode == MODE_TX ? 0x28 : mode == MODE_RX ? 0x2C : 0x24);
    switch (module_kind()) {
        case ModuleKind::Awa24s:
            if (mode == MODE_TX) {
                CYRF_WriteRegister(CYRF_IO_CFG, 0x40);
                SPI_ConfigSwitch(0x8F, 0x8E);
            } else {
                CYRF_WriteRegister(CYRF_IO_CFG, 0x00);
                SPI_ConfigSwitch(0x0F, 0x0E);
            }
            break;
        case ModuleKind::Buychina:
            CYRF_WriteRegister(CYRF_GPIO_CTRL, mode == MODE_TX ? 0x20 : mode == MODE_RX ? 0x80 : 0x00);
            break;
        case ModuleKind::Standard:
            CYRF_WriteRegister(CYRF_GPIO_CTRL, mode == MODE_TX ? 0x80 : mode == MODE_RX ? 0x20 : 0x00);
            break;
    }
}

void CYRF_ConfigRFChannel(uint8_t ch) { CYRF_WriteRegister(CYRF_CHANNEL, ch); }

void CYRF_SetPower(uint8_t level) {
    // Read first to keep the upper five bits. A level above 7 wraps: 9 becomes 1.
    const uint8_t cfg = CYRF_ReadRegister(CYRF_TX_CFG) & 0xF8;
    CYRF_WriteRegister(CYRF_TX_CFG, cfg | (level & 0x07));
}

void CYRF_ConfigCRCSeed(uint16_t seed) {
    CYRF_WriteRegister(CYRF_CRC_SEED_LSB, seed & 0xFF);
    CYRF_WriteRegister(CYRF_CRC_SEED_MSB, seed >> 8);
}

void CYRF_ConfigSOPCode(const uint8_t* code) { CYRF_WriteRegisterMulti(CYRF_SOP_CODE, code, 8); }

void CYRF_ConfigDataCode(const uint8_t* code, uint8_t len) {
    CYRF_WriteRegisterMulti(CYRF_DATA_CODE, code, len);
}

void CYRF_WritePreamble(uint32_t preamble) {
    // Low byte first: 0x123456 goes out as 0x56, 0x34, 0x12. Bits 24 and up are dropped.
    const uint8_t bytes[3] = {static_cast<uint8_t>(preamble), static_cast<uint8_t>(preamble >> 8),
                              static_cast<uint8_t>(preamble >> 16)};
    CYRF_WriteRegisterMulti(CYRF_PREAMBLE, bytes, 3);
}

void CYRF_WriteDataPacketLen(const uint8_t* data, uint8_t len) {
    CYRF_WriteRegister(CYRF_TX_LENGTH, len);
    // 0x40 clears the transmit buffer and must precede the load; 0x80 starts sending and must
    // follow it.
    CYRF_WriteRegister(CYRF_TX_CTRL, 0x40);
    CYRF_WriteRegisterMulti(CYRF_TX_BUFFER, data, len);
    CYRF_WriteRegister(CYRF_TX_CTRL, 0x80);
}

void CYRF_WriteDataPacket(const uint8_t* data) { CYRF_WriteDataPacketLen(data, 16); }

uint8_t CYRF_ReadDataPacketLen(uint8_t* data, uint8_t len) {
    // A longer request is cut to the buffer size, so callers have to go by the returned count.
    if (len > CYRF_RX_BUFFER_SIZE) len = CYRF_RX_BUFFER_SIZE;
    CYRF_ReadRegisterMulti(CYRF_RX_BUFFER, data, len);
    return len;
}

// data must have room for 6 bytes on both paths. The chip's own ID is readable between the 0xFF
// and 0x00 writes, which switch that access on and off.
void CYRF_GetMfgData(uint8_t* data) {
    if (Transmitter.txid) {
        MCU_SerialNumber(data, 6);
        return;
    }
    CYRF_WriteRegister(CYRF_MFG_ID, 0xFF);
    CYRF_ReadRegisterMulti(CYRF_MFG_ID, data, 6);
    CYRF_WriteRegister(CYRF_MFG_ID, 0x00);
}

void CYRF_FindBestChannels(uint8_t* channels, uint8_t len, uint8_t minspace, uint8_t min, uint8_t max) {
    if (min < 4) min = 4;
    if (max > NUM_SCAN_CHANNELS) max = NUM_SCAN_CHANNELS;
    // Keeps the first pick inside the table even for a range that starts
    // beyond the scanned channels.
    if (min > NUM_SCAN_CHANNELS - 1) min = NUM_SCAN_CHANNELS - 1;
    memset(channels, 0, len);

    uint8_t rssi[NUM_SCAN_CHANNELS];
    CYRF_ConfigCRCSeed(0x0000);
    CYRF_SetTxRxMode(MODE_RX);
    _usleep(1000);
    for (int i = 0; i < NUM_SCAN_CHANNELS; i++) {
        CYRF_ConfigRFChannel(static_cast<uint8_t>(i));
        _usleep(270);
        // A receiver that isn't running is started here, and its first RSSI reading is thrown
        // away.
        if (!(CYRF_ReadRegister(CYRF_RX_CTRL) & 0x80)) {
            CYRF_WriteRegister(CYRF_RX_CTRL, 0x80);
            _usleep(10);
            CYRF_ReadRegister(CYRF_RSSI);
            _usleep(15);
        }
        // Five bits, so at most 31: the 0xFF mark set below ranks worse than any reading.
        rssi[i] = CYRF_ReadRegister(CYRF_RSSI) & 0x1F;
    }

    // The search stops before max, and ties go to the lowest channel. With minspace 4, a pick of
    // 20 rules out 16..23. Once the whole range is marked, min comes back again, so distinct
    // results need a range wide enough for len picks.
    for (int k = 0; k < len; k++) {
        channels[k] = min;
        for (int j = min; j < max; j++)
            if (rssi[j] < rssi[channels[k]]) channels[k] = static_cast<uint8_t>(j);
        // Marked unevenly on purpose: minspace below the pick, minspace - 1 above.
        for (int j = channels[k] - minspace; j < channels[k] + minspace; j++)
            if (j >= 0 && j < NUM_SCAN_CHANNELS) rssi[j] = 0xFF;
    }
    CYRF_SetTxRxMode(MODE_TX);
}
