// Feeds arbitrary bus answers and lengths to the XN297 receive path.
// Input: address length, whitening flag, normal read length, enhanced read
// length (each as a signed byte), then the bytes the chip answers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/xn297.h"

namespace {
const uint8_t* answers;
size_t answers_left;
}  // namespace

// The bus and the module switch, answering from the fuzz input.
uint8_t PROTOSPI_xfer(uint8_t byte) {
    if (!answers_left) return byte;
    answers_left--;
    return *answers++;
}
void PROTO_CS_LO(int) {}
void PROTO_CS_HI(int) {}
int PROTOCOL_SetSwitch(int) { return 0; }
int SPI_ConfigSwitch(unsigned, unsigned) { return 1; }
int SPI_ProtoGetPinConfig(int, int) { return 0; }
void _usleep(uint32_t) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    answers_left = 0;  // the set-up below is answered by the echo
    XN297_Init();
    const uint8_t addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    XN297_SetScrambledMode(data[1] & 1);
    XN297_SetTXAddr(addr, data[0] & 7);
    XN297_SetRXAddr(addr, data[0] & 7);
    answers = data + 4;
    answers_left = size - 4;
    // Destinations exactly as long as asked for, so an overrun shows.
    const int len = static_cast<int8_t>(data[2]);
    std::vector<uint8_t> msg(len > 0 ? len : 0);
    XN297_ReadPayload(msg.data(), len);
    const int elen = static_cast<int8_t>(data[3]);
    std::vector<uint8_t> emsg(elen > 0 ? elen : 0);
    XN297_ReadEnhancedPayload(emsg.data(), elen);
    return 0;
}
