/*
 * Defines the string; the header's extern gives the const array external linkage.
 */
#include "pages/version.h"

const char VolantrixVersion[] = "emu_vevid12a-DOR-v5.0.0-2019-08-26";
