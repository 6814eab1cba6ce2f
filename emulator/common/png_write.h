// PNG output of RGB images (screenshots).
#pragma once

#include <cstdint>

// Writes w x h pixels of 3 bytes (R, G, B), rows top to bottom. 1 on success;
// 0 when the file cannot be written (a partial file is removed).
int PNG_WriteRgb(const char* path, const uint8_t* rgb, int w, int h);
