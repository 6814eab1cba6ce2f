/*
 * Page calls that neither open a page nor react to events.
 */
#include "pages/pages.h"
void PAGE_Init() {}
void PAGE_Event() {}
void PAGE_Test() {}
