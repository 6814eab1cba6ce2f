/*
 * Brings the chip up from a setup record, skipping an address whose pointer is null and a channel
 * or feature that is negative.
 */
#include "protocol/nrf24_toy_setup.h"

#include "core/records.h"
#include "protocol/xn297.h"

void NRF24TOY_ChipSetup(const Nrf24ToySetup& s) {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(MODE_TX);
    if (s.tx_addr) {
        if (s.set_addr)
            s.set_addr(s.tx_addr);
        else
            XN297_SetTXAddr(s.tx_addr, 5);
    }
    if (s.rx_addr) XN297_SetRXAddr(s.rx_addr, 5);
    if (s.channel >= 0) NRF24L01_WriteReg(NRF24L01_05_RF_CH, static_cast<uint8_t>(s.channel));
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    // Runs before the bit rate and power, whose writes replace any RF_SETUP value given in this
    // list.
    for (const auto& w : s.regs) NRF24L01_WriteReg(w.reg, w.value);
    NRF24L01_SetBitrate(s.bitrate);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    if (s.feature >= 0) NRF24TOY_SetFeature(static_cast<uint8_t>(s.feature));
}

void NRF24TOY_SetFeature(uint8_t feature) {
    // ACTIVATE toggles access, so the registers must be locked on entry.
    NRF24L01_Activate(0x73);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, feature);
    NRF24L01_Activate(0x73);
}
