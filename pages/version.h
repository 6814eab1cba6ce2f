// The firmware's build string, shown on the welcome and About screens.
#pragma once

extern const char VolantrixVersion[];
