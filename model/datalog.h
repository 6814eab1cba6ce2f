// The data logger (datalog.bin).
#pragma once

void DATALOG_Init();
void DATALOG_Update();
