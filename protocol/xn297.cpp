/*
 * Builds and decodes XN297 and HS6200 frames in software and moves them through the nRF24L01's
 * payload buffer. The configure and address calls store CRC choice, address and address length in
 * module variables, and the size limits, writes and reads work from these, so setup comes first.
 * Normal XN297 writes go through XN297_EncodeFrame, which depends only on its arguments, while
 * enhanced and HS6200 writes shift their bits into place themselves. Reads begin after the
 * address, which the chip has already matched, and undo whitening and bit order.
 */
#include "protocol/xn297.h"

#include <cstring>

namespace {
// Fixed by the emulated chips.
constexpr uint8_t xn297_scramble[] = {
    0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
    0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
    0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F,
};
constexpr uint16_t xn297_crc_xorout[] = {
    0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2, 0xE0EB, 0x0821, 0xBE07,
    0x5F1A, 0xAF15, 0x4F0A, 0xAD24, 0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36,
    0x129D, 0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E,
};
constexpr uint16_t xn297_crc_xorout_scrambled[] = {
    0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E, 0x18E6, 0x6B24, 0xE7AB,
    0x3828, 0x814B, 0xD461, 0xF494, 0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920,
    0x8B5F, 0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988,
};
constexpr uint8_t hs6200_scramble[HS6200_MAX_PAYLOAD] = {
    0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC, 0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0,
};
constexpr int SCRAMBLE_LEN = sizeof(xn297_scramble);
constexpr int XOROUT_LEN = sizeof(xn297_crc_xorout) / sizeof(xn297_crc_xorout[0]);
// One bounds check on the index serves both tables, so they need the same length.
static_assert(XOROUT_LEN == sizeof(xn297_crc_xorout_scrambled) / sizeof(xn297_crc_xorout_scrambled[0]));
constexpr uint16_t XN297_CRC_INITIAL = 0xB5D2;
constexpr int MAX_ADDR = 5;
constexpr int FRAME = NRF24L01_MAX_PAYLOAD;

uint8_t xn297_scramble_enabled;
// Set by XN297_SetTXAddr and also used for whitening on receive, so both directions share one
// length.
int xn297_addr_len;
uint8_t xn297_tx_addr[MAX_ADDR];
uint8_t xn297_rx_addr[MAX_ADDR];
uint8_t xn297_crc;
int xn297_pid;

uint8_t hs6200_crc;
// The CRC already run over the address, so that each payload can continue from it.
uint16_t hs6200_crc_init;
uint8_t hs6200_tx_addr[MAX_ADDR];
uint8_t hs6200_address_length;
uint8_t hs6200_pid;

int clamp_addr_len(int len) { return len > 5 ? 5 : len < 3 ? 3 : len; }

// Does no range check: the size limits below keep i under SCRAMBLE_LEN. With whitening off the 0
// makes the XOR do nothing.
uint8_t scramble(int i) { return xn297_scramble_enabled ? xn297_scramble[i] : 0; }

// The leading 0x55 a 3-byte address needs to make up the nRF24L01's shortest
// address.
int preamble_len() { return xn297_addr_len == 3 ? 1 : 0; }

// The address, last byte first, whitened from index 0; answers the bytes written.
int put_address(uint8_t* buf) {
    int n = 0;
    // The pad byte is sent unwhitened and does not use up a whitening index.
    if (preamble_len()) buf[n++] = 0x55;
    for (int i = 0; i < xn297_addr_len; i++) buf[n++] = xn297_tx_addr[xn297_addr_len - 1 - i] ^ scramble(i);
    return n;
}
}  // namespace

void XN297_Init() {
    xn297_scramble_enabled = 1;
    xn297_addr_len = MAX_ADDR;
    memset(xn297_tx_addr, 0, sizeof xn297_tx_addr);
    memset(xn297_rx_addr, 0, sizeof xn297_rx_addr);
    xn297_crc = 0;
    xn297_pid = 0;
    hs6200_crc = 0;
    hs6200_crc_init = 0xFFFF;
    memset(hs6200_tx_addr, 0, sizeof hs6200_tx_addr);
    hs6200_address_length = MAX_ADDR;
    hs6200_pid = 0;
}

namespace {
// Runs XN297_Init during static initialisation. Plain zeroed variables would mean an address
// length of 0 and whitening off.
struct PowerOn {
    PowerOn() { XN297_Init(); }
} power_on;
}  // namespace

void XN297_SetScrambledMode(uint8_t on) { xn297_scramble_enabled = on ? 1 : 0; }

void XN297_Configure(uint8_t flags) {
    xn297_crc = (flags & 0x08) ? 1 : 0;
    // 0xF3 clears bits 2 and 3, the chip's own CRC settings. Flags of 0x0E therefore write 0x02
    // and turn the software CRC on.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, flags & 0xF3);
}

void XN297_SetTXAddr(const uint8_t* addr, int len) {
    // The adjusted length is also the number of bytes copied, so addr must hold at least 3 bytes
    // even if len is smaller.
    len = clamp_addr_len(len);
    static constexpr uint8_t preamble5[MAX_ADDR] = {0x55, 0x0F, 0x71, 0x0C, 0x00};
    static constexpr uint8_t preamble3[MAX_ADDR] = {0x0F, 0x71, 0x0C, 0x00, 0x00};
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, static_cast<uint8_t>(len - 2));
    // The chip sends the highest address byte first, so five bytes go out as 00 0C 71 0F 55. With
    // a width of 3 only 0C 71 0F fits, and the 0x55 follows as the pad byte of the payload.
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, len == 3 ? preamble3 : preamble5, MAX_ADDR);
    xn297_addr_len = len;
    memcpy(xn297_tx_addr, addr, len);
}

void XN297_SetRXAddr(const uint8_t* addr, int len) {
    len = clamp_addr_len(len);
    memcpy(xn297_rx_addr, addr, len);
    uint8_t buf[MAX_ADDR] = {};
    // Mirrors the transmit order, where the last address byte goes first with whitening index 0.
    // The loop uses the length stored by XN297_SetTXAddr, so call that first and with the same
    // length.
    for (int i = 0; i < xn297_addr_len; i++) buf[i] = xn297_rx_addr[i] ^ scramble(xn297_addr_len - 1 - i);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, static_cast<uint8_t>(len - 2));
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, buf, MAX_ADDR);
}

int XN297_MaxPayload() {
    // A 5-byte address with CRC leaves 32 - 5 - 2 = 25 bytes; a 3-byte one leaves 26, as the pad
    // byte costs one more.
    int max = FRAME - preamble_len() - xn297_addr_len - (xn297_crc ? 2 : 0);
    if (xn297_crc && max > XOROUT_LEN - 1 - (xn297_addr_len - 3)) max = XOROUT_LEN - 1 - (xn297_addr_len - 3);
    return max;
}

int XN297_MaxEnhancedPayload() {
    // Address, two control bytes, len - 1 shifted bytes, the last partial byte.
    int max = FRAME - preamble_len() - xn297_addr_len - 2 - (xn297_crc ? 2 : 0);
    // The last partial byte uses whitening index address length + len + 1, which has to stay
    // inside the table.
    const int by_scramble = SCRAMBLE_LEN - xn297_addr_len - 2;
    return max < by_scramble ? max : by_scramble;
}

int XN297_MaxReadPayload() {
    const int by_scramble = SCRAMBLE_LEN - xn297_addr_len;
    return FRAME < by_scramble ? FRAME : by_scramble;
}

int XN297_MaxEnhancedReadPayload() {
    // Two received bytes are not payload: the control field and the bit shift it causes take them
    // up.
    const int by_frame = FRAME - 2;
    const int by_scramble = SCRAMBLE_LEN - xn297_addr_len - 2;
    return by_frame < by_scramble ? by_frame : by_scramble;
}

int XN297_EncodeFrame(std::span<const uint8_t> addr, std::span<const uint8_t> msg, bool scrambled, bool crc,
                      std::span<uint8_t> out) {
    const int alen = static_cast<int>(addr.size());
    const int len = static_cast<int>(msg.size());
    // All refusals come before the first write, so out is untouched when the answer is 0.
    if (alen < 3 || alen > MAX_ADDR) return 0;
    if (alen + len + (crc ? 2 : 0) > static_cast<int>(out.size()) || alen + len > SCRAMBLE_LEN) return 0;
    if (crc && alen - 3 + len >= XOROUT_LEN) return 0;
    auto white = [scrambled](int i) { return scrambled ? xn297_scramble[i] : uint8_t{0}; };
    int n = 0;
    for (int i = 0; i < alen; i++) out[n++] = addr[alen - 1 - i] ^ white(i);
    for (int i = 0; i < len; i++) out[n++] = bit_reverse(msg[i]) ^ white(alen + i);
    if (crc) {
        uint16_t c = XN297_CRC_INITIAL;
        // Runs over the bytes as sent, that is whitened and with the address included.
        for (int i = 0; i < n; i++) c = crc16_update(c, out[i], 8);
        // The final XOR depends on the combined length: a 5-byte address and 8 payload bytes use
        // entry 10.
        const int idx = alen - 3 + len;
        c ^= scrambled ? xn297_crc_xorout_scrambled[idx] : xn297_crc_xorout[idx];
        out[n++] = static_cast<uint8_t>(c >> 8);
        out[n++] = static_cast<uint8_t>(c);
    }
    return n;
}

uint8_t XN297_WritePayload(const uint8_t* msg, int len) {
    if (len < 0 || len > XN297_MaxPayload()) return 0;
    uint8_t buf[FRAME];
    // A 3-byte address needs the pad byte to make up the nRF24L01's shortest
    // address; it stays out of the CRC.
    const int pad = preamble_len();
    if (pad) buf[0] = 0x55;
    const int n = XN297_EncodeFrame({xn297_tx_addr, static_cast<size_t>(xn297_addr_len)},
                                    {msg, static_cast<size_t>(len)}, xn297_scramble_enabled != 0,
                                    xn297_crc != 0, std::span<uint8_t>(buf + pad, FRAME - pad));
    if (n == 0) return 0;
    return NRF24L01_WritePayload(buf, static_cast<uint8_t>(n + pad));
}

uint8_t XN297_WriteEnhancedPayload(const uint8_t* msg, int len, int noack, uint16_t crc_xor) {
    // An empty payload is refused because msg[0] already supplies six bits of the second control
    // byte.
    if (len < 1 || len > XN297_MaxEnhancedPayload()) return 0;
    uint8_t buf[FRAME];
    int n = put_address(buf);
    // Two control bytes, len bytes of shifted payload, the CRC.
    if (n + 2 + len + (xn297_crc ? 2 : 0) > FRAME) return 0;
    int s = xn297_addr_len;
    // Seven length bits and the high bit of the packet identifier. Length 10 with identifier 2
    // gives 0x15 before whitening.
    buf[n++] = static_cast<uint8_t>((len << 1) | (xn297_pid >> 1)) ^ scramble(s++);
    // The identifier's low bit and the no-acknowledge bit come first, which puts the whole payload
    // two bits off the byte grid.
    buf[n++] = static_cast<uint8_t>((xn297_pid << 7) | ((noack ? 1 : 0) << 6) | (bit_reverse(msg[0]) >> 2)) ^
               scramble(s++);
    for (int i = 0; i < len - 1; i++)
        buf[n++] =
            static_cast<uint8_t>((bit_reverse(msg[i]) << 6) | (bit_reverse(msg[i + 1]) >> 2)) ^ scramble(s++);
    // Only the top two bits are payload. Masking the whitening keeps the other six at zero, so the
    // CRC can be ORed into them.
    buf[n++] = static_cast<uint8_t>(bit_reverse(msg[len - 1]) << 6) ^ (scramble(s++) & 0xC0);
    if (xn297_crc) {
        const int last = n - 1;
        uint16_t crc = XN297_CRC_INITIAL;
        for (int i = preamble_len(); i < last; i++) crc = crc16_update(crc, buf[i], 8);
        // Just the two payload bits of the last byte enter the CRC; the pad byte was left out by
        // the loop's start.
        crc = crc16_update(crc, buf[last] & 0xC0, 2);
        crc ^= crc_xor;
        // The CRC continues at the same bit offset, split 6, 8 and 2: 0xABCD goes out as 0x2A,
        // 0xF3, 0x40.
        buf[last] |= static_cast<uint8_t>(crc >> 10);
        buf[n++] = static_cast<uint8_t>(((crc >> 8) << 6) | ((crc & 0xFF) >> 2));
        buf[n++] = static_cast<uint8_t>((crc & 0xFF) << 6);
    }
    // The identifier runs 0 to 3 and stays put when a length is refused.
    xn297_pid = (xn297_pid + 1) % 4;
    return NRF24L01_WritePayload(buf, static_cast<uint8_t>(n));
}

uint8_t XN297_ReadPayload(uint8_t* msg, int len) {
    if (len < 0 || len > XN297_MaxReadPayload()) return 0;
    const uint8_t status = NRF24L01_ReadPayload(msg, static_cast<uint8_t>(len));
    // The sender reversed first and whitened after, so the whitening byte has to be reversed as
    // well before it cancels out.
    for (int i = 0; i < len; i++) msg[i] = bit_reverse(msg[i]) ^ bit_reverse(scramble(xn297_addr_len + i));
    return status;
}

uint8_t XN297_ReadEnhancedPayload(uint8_t* msg, int len) {
    if (len < 0 || len > XN297_MaxEnhancedReadPayload()) return 0;
    uint8_t r[FRAME];
    NRF24L01_ReadPayload(r, static_cast<uint8_t>(len + 2));
    // Drops the identifier bit and leaves the seven length bits, so 0x15 reads as 10. The loop
    // still decodes the len bytes the caller asked for, whatever this field says.
    const uint8_t field = static_cast<uint8_t>((r[0] ^ scramble(xn297_addr_len)) >> 1);
    for (int i = 0; i < len; i++) {
        const int s = xn297_addr_len + i + 1;
        const uint8_t w = static_cast<uint8_t>((scramble(s) << 2) | (scramble(s + 1) >> 6));
        // Joins the low six bits of one byte with the top two of the next; w joins the whitening
        // bytes in the same way.
        msg[i] = bit_reverse(static_cast<uint8_t>((r[i + 1] << 2) | (r[i + 2] >> 6))) ^ bit_reverse(w);
    }
    return field;
}

void HS6200_Configure(uint8_t flags) {
    hs6200_crc = (flags & 0x08) ? 1 : 0;
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, flags & 0xF3);
}

void HS6200_SetTXAddr(const uint8_t* addr, uint8_t len) {
    if (len < 4) len = 4;
    if (len > 5) len = 5;
    // A preamble whose last bit runs into the address's first bit.
    uint8_t preamble[MAX_ADDR];
    // The last address byte is sent first, so its bit 7 follows the preamble: 0x55 ends in a 1 and
    // is chosen for a 1, 0xAA ends in a 0.
    memset(preamble, (addr[len - 1] & 0x80) ? 0x55 : 0xAA, sizeof preamble);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, preamble, MAX_ADDR);
    hs6200_crc_init = 0xFFFF;
    // Runs in sending order, last byte first. The guard bytes are not part of it.
    for (int i = 0; i < len; i++) hs6200_crc_init = crc16_update(hs6200_crc_init, addr[len - 1 - i], 8);
    memcpy(hs6200_tx_addr, addr, len);
    hs6200_address_length = len;
}

void HS6200_WritePayload(const uint8_t* msg, uint8_t len) {
    if (len > HS6200_MAX_PAYLOAD) len = HS6200_MAX_PAYLOAD;
    // Address, 2 guard bytes, control, len + 1 payload bytes, 2 CRC bytes.
    uint8_t buf[MAX_ADDR + 2 + 1 + HS6200_MAX_PAYLOAD + 1 + 2];
    int n = 0;
    for (int i = 0; i < hs6200_address_length; i++) buf[n++] = hs6200_tx_addr[hs6200_address_length - 1 - i];
    buf[n++] = hs6200_tx_addr[0];
    buf[n++] = hs6200_tx_addr[0];
    const int control = n;
    // Length in the upper six bits, identifier in the lower two: length 10 with identifier 2 gives
    // 0x2A. The counter may wrap at 256, a multiple of 4, without a jump in the sequence.
    buf[n++] = static_cast<uint8_t>((len << 2) | (hs6200_pid & 3));
    hs6200_pid++;
    // The no-acknowledge bit, then the whitened payload one bit to the right;
    // the last byte holds one bit only (the no-acknowledge bit itself for len 0).
    uint8_t w[HS6200_MAX_PAYLOAD] = {};
    for (int i = 0; i < len; i++) w[i] = msg[i] ^ hs6200_scramble[i];
    buf[n++] = static_cast<uint8_t>(0x80 | (len ? w[0] >> 1 : 0));
    for (int i = 1; i < len; i++) buf[n++] = static_cast<uint8_t>((w[i - 1] << 7) | (w[i] >> 1));
    if (len) buf[n++] = static_cast<uint8_t>(w[len - 1] << 7);
    if (hs6200_crc) {
        const int last = n - 1;
        uint16_t crc = hs6200_crc_init;
        for (int i = control; i < last; i++) crc = crc16_update(crc, buf[i], 8);
        // Counts only the single used bit of the last byte. For an empty payload that is the
        // no-acknowledge bit.
        crc = crc16_update(crc, buf[last] & 0x80, 1);
        // Split 7, 8 and 1 to follow that bit directly: 0xABCD goes out as 0x55, 0xE6, 0x80.
        buf[last] |= static_cast<uint8_t>((crc >> 8) >> 1);
        buf[n++] = static_cast<uint8_t>(((crc >> 8) << 7) | ((crc & 0xFF) >> 1));
        buf[n++] = static_cast<uint8_t>((crc & 0xFF) << 7);
    }
    NRF24L01_WritePayload(buf, static_cast<uint8_t>(n));
}
