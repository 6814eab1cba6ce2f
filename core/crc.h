// CRC-32 as zlib's crc32 computes it, bit by bit so no table sits in flash.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc(const void* data, size_t len);
