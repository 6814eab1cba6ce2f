/*
 * Drives the transceiver over SPI: each access pulls chip select low, sends a command byte, moves
 * any data and releases the chip. The byte clocked back during the command is STATUS, which the
 * write functions return. Bit rate and power share RF_SETUP, so both setters edit one RAM shadow
 * and write it whole. Initialize restores that shadow without writing the register itself; a later
 * setter sends it.
 */
#include "protocol/nrf24l01.h"

#include "hal/clock.h"
#include "hal/power.h"
#include "hal/serial_bus.h"
#include "protocol/xn297.h"

namespace {
// Bits 1 and 2 hold the power and bit 3 is RF_DR_HIGH, so 0x0F means top power at 2 Mbps.
uint8_t rf_setup = 0x0F;

void select() { PROTO_CS_LO(NRF24L01); }
void release() { PROTO_CS_HI(NRF24L01); }

uint8_t command(uint8_t cmd) {
    select();
    const uint8_t status = PROTOSPI_xfer(cmd);
    release();
    return status;
}

// Chip enable runs through the module switch.
void ce_lo() { PROTOCOL_SetSwitch(NRF24L01); }
void ce_hi() {
    const unsigned a = static_cast<unsigned>(SPI_ProtoGetPinConfig(NRF24L01, 1));
    const unsigned b = static_cast<unsigned>(SPI_ProtoGetPinConfig(NRF24L01, 0));
    SPI_ConfigSwitch(a | 0x0F, (b ^ 0x0F) | a);
}
}  // namespace

void NRF24L01_Initialize() {
    rf_setup = 0x0F;
    XN297_SetScrambledMode(1);
}

uint8_t NRF24L01_WriteReg(uint8_t reg, uint8_t value) {
    select();
    // The mask keeps a register number out of the command bits: RF_CH, 0x05, becomes 0x25.
    const uint8_t status = PROTOSPI_xfer(NRF24L01_W_REGISTER | (reg & 0x1F));
    PROTOSPI_xfer(value);
    release();
    return status;
}

uint8_t NRF24L01_WriteRegisterMulti(uint8_t reg, const uint8_t* data, uint8_t len) {
    select();
    const uint8_t status = PROTOSPI_xfer(NRF24L01_W_REGISTER | (reg & 0x1F));
    // No cap here, unlike the payload helpers: data must hold len bytes.
    for (uint8_t i = 0; i < len; i++) PROTOSPI_xfer(data[i]);
    release();
    return status;
}

uint8_t NRF24L01_ReadReg(uint8_t reg) {
    select();
    PROTOSPI_xfer(NRF24L01_R_REGISTER | (reg & 0x1F));
    // The first transfer returned STATUS; the NOP only supplies clocks for the value.
    const uint8_t value = PROTOSPI_xfer(NRF24L01_NOP);
    release();
    return value;
}

uint8_t NRF24L01_ReadRegisterMulti(uint8_t reg, uint8_t* data, uint8_t len) {
    // Cut to the FIFO size, so a larger len fills just the first 32 bytes of data.
    if (len > NRF24L01_MAX_PAYLOAD) len = NRF24L01_MAX_PAYLOAD;
    select();
    const uint8_t status = PROTOSPI_xfer(NRF24L01_R_REGISTER | (reg & 0x1F));
    for (uint8_t i = 0; i < len; i++) data[i] = PROTOSPI_xfer(NRF24L01_NOP);
    release();
    return status;
}

uint8_t NRF24L01_WritePayload(const uint8_t* data, uint8_t len) {
    if (len > NRF24L01_MAX_PAYLOAD) len = NRF24L01_MAX_PAYLOAD;
    select();
    const uint8_t status = PROTOSPI_xfer(NRF24L01_W_TX_PAYLOAD);
    for (uint8_t i = 0; i < len; i++) PROTOSPI_xfer(data[i]);
    release();
    return status;
}

uint8_t NRF24L01_ReadPayload(uint8_t* data, uint8_t len) {
    if (len > NRF24L01_MAX_PAYLOAD) len = NRF24L01_MAX_PAYLOAD;
    select();
    const uint8_t status = PROTOSPI_xfer(NRF24L01_R_RX_PAYLOAD);
    for (uint8_t i = 0; i < len; i++) data[i] = PROTOSPI_xfer(NRF24L01_NOP);
    release();
    return status;
}

uint8_t NRF24L01_FlushTx() { return command(NRF24L01_FLUSH_TX); }
uint8_t NRF24L01_FlushRx() { return command(NRF24L01_FLUSH_RX); }

uint8_t NRF24L01_GetDynamicPayloadSize() {
    select();
    PROTOSPI_xfer(NRF24L01_R_RX_PL_WID);
    const uint8_t width = PROTOSPI_xfer(NRF24L01_NOP);
    release();
    return width;
}

uint8_t NRF24L01_Activate(uint8_t code) {
    select();
    const uint8_t status = PROTOSPI_xfer(NRF24L01_ACTIVATE);
    PROTOSPI_xfer(code);
    release();
    return status;
}

// The mask 0xD7 clears both rate bits and keeps the power. From 0x0F, rate 0 gives 0x07, rate 1
// gives 0x0F and rate 2 gives 0x27.
void NRF24L01_SetBitrate(uint8_t rate) {
    // RF_DR_LOW (bit 5) = rate bit 1, RF_DR_HIGH (bit 3) = rate bit 0.
    rf_setup = static_cast<uint8_t>((rf_setup & 0xD7) | ((rate & 0x02) << 4) | ((rate & 0x01) << 3));
    NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, rf_setup);
}

void NRF24L01_SetPower(uint8_t level) {
    uint8_t power;
    // Eight levels fold into the chip's four power steps; a level above 7 gets the lowest.
    switch (level) {
        case 0:
        case 1:
        case 2: power = 0; break;
        case 3:
        case 4: power = 1; break;
        case 5: power = 2; break;
        case 6:
        case 7: power = 3; break;
        default: power = 0; break;
    }
    // 0xF9 clears bits 1 and 2 and leaves the rate alone: shadow 0x27 at level 5 (power 2) becomes
    // 0x25.
    rf_setup = static_cast<uint8_t>((rf_setup & 0xF9) | (power << 1));
    NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, rf_setup);
}

void NRF24L01_SetTxRxMode(TxRxMode mode) {
    switch (mode) {
        case MODE_TX:
            // Chip enable stays low while CONFIG changes, then rises after the settling wait.
            ce_lo();
            // Writing ones clears RX_DR, TX_DS and MAX_RT, so old events are not taken for new
            // ones.
            NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
            NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
            _usleep(130);
            ce_hi();
            break;
        case MODE_RX:
            ce_lo();
            NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
            // Differs from transmit only in bit 0, PRIM_RX.
            NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0F);
            NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
            NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0F);
            _usleep(130);
            ce_hi();
            break;
        default:
            // PWR_UP is clear in 0x08, so any mode other than TX or RX powers the chip down.
            NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x08);
            ce_lo();
            break;
    }
}

int NRF24L01_Reset() {
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    command(NRF24L01_NOP);
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_SetTxRxMode(MODE_OFF);
    return 1;
}

// The flags stay set until ones are written to STATUS, so clear them before waiting for another
// packet.
bool NRF24L01_PacketSent() { return NRF24L01_TxDone(NRF24L01_ReadReg(NRF24L01_07_STATUS)); }

uint8_t NRF24L01_RfSetup() { return rf_setup; }
