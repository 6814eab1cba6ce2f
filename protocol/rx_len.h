// The rule of every chip driver's read helper: a received length comes from
// the chip (or from the air), so a read takes no more than the destination
// holds and the chip's buffer can have received.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

constexpr uint8_t PROTO_RxLen(size_t reported, size_t dest, size_t chip_buffer) {
    return static_cast<uint8_t>(std::min({reported, dest, chip_buffer, size_t{255}}));
}
