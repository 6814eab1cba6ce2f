#include "model/channel_order.h"

const uint8_t EATRG[PROTO_MAP_LEN] = {2, 1, 3, 4, 16};  // ELE AIL THR RUD GEAR
const uint8_t TAERG[PROTO_MAP_LEN] = {3, 1, 2, 4, 16};
const uint8_t AETRG[PROTO_MAP_LEN] = {1, 2, 3, 4, 16};
