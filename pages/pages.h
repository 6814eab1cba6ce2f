// The page framework: the page table, the current page and its events.
#pragma once

void PAGE_Init();
void PAGE_Event();
// Ends a running range test so that the model's own power is restored.
void PAGE_Test();
