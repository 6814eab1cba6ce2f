// The FrSky V8 one-way protocol ("Frsky-V8") on the CC2500.
#pragma once

enum Frsky1wayOption : int {
    FRSKY1WAY_OPT_FINE = 0,
    FRSKY1WAY_OPT_COARSE = 1,
};
