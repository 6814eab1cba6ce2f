// Input sources: numbers, names and values of inputs, channels and PPM inputs.
#pragma once

void INPUT_CheckChanges();
