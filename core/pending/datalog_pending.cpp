/*
 * Data logging that records nothing: both calls return without opening a file.
 */
#include "model/datalog.h"
void DATALOG_Init() {}
void DATALOG_Update() {}
