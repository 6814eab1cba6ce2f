/*
 * Whitens outgoing packets and undoes the same on answers with one XOR table; XOR is its own
 * inverse, so one kind of pass does both. The two directions mirror each other: sending whitens
 * first and takes the CRC over the whitened bytes, receiving checks the CRC first and de-whitens
 * after.
 */
#include "protocol/ncc1701_crypt.h"

#include "model/telemetry.h"
#include "protocol/checksum.h"

namespace {
constexpr uint8_t NCC_xor[14] = {0x80, 0x44, 0x64, 0x75, 0x6C, 0x71, 0x2A,
                                 0x36, 0x7C, 0xF1, 0x6E, 0x52, 0x09, 0x9D};
constexpr uint8_t ANSWER_DATA = 11;
}  // namespace

void NCC1701_CryptPacket(std::span<uint8_t, NCC1701_PACKET_SIZE> packet) {
    for (int i = 0; i < 14; i++) packet[i] ^= NCC_xor[i];
    const uint16_t crc = PROTO_Crc16(CRC16_NCC_TX, packet.first(14));
    packet[14] = static_cast<uint8_t>(crc >> 8);
    packet[15] = static_cast<uint8_t>(crc);
}

bool NCC1701_DecryptAnswer(std::span<uint8_t> answer) {
    if (answer.size() < NCC1701_ANSWER_SIZE) return false;
    // The CRC runs over the bytes as received.
    const uint16_t crc = PROTO_Crc16(CRC16_NCC_RX, answer.first(ANSWER_DATA));
    if (answer[11] != static_cast<uint8_t>(crc >> 8) || answer[12] != static_cast<uint8_t>(crc)) return false;
    // Eleven data bytes use the first eleven table bytes; the last three serve sending only.
    for (int i = 0; i < ANSWER_DATA; i++) answer[i] ^= NCC_xor[i];
    return true;
}

void NCC1701_UpdateTelemetry(std::span<const uint8_t> answer) {
    if (answer.size() < 7) return;
    Telemetry.value[TELEM_FRSKY_RSSI] = answer[6] ? 0 : 100;
    TELEMETRY_SetUpdated(TELEM_FRSKY_RSSI);
}
