// The firmware wiring of the hooks for every test of this folder.
#include "tests/support/firmware_hooks.h"
