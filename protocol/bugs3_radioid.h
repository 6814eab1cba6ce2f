// The Bugs3 receivers' radio identifier: a fixed mapping from the 16-bit
// receiver identifier they answer a bind with to the 32-bit chip identifier
// both sides then use.
#pragma once

#include <cstdint>

uint32_t BUGS3_RxidToRadioid(uint16_t rxid);
// The two candidates of the mapping (exposed for tests).
uint32_t BUGS3_MostPopular(uint8_t a);
uint32_t BUGS3_SecondMostPopular(uint8_t a);
