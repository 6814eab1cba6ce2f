// Feeds arbitrary bytes to the tx.ini reader, then writes the record and reads
// it back: a written file must be read without a refused line and give the
// same record.
#include <cstring>

#include "config/tx_settings.h"
#include "core/records.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_enter_root();
    fuzz_write("tx.ini", data, size);
    CONFIG_InitTx();
    CONFIG_LoadTx();
    if (Transmitter.current_model == 0) __builtin_trap();
    const TxConfig read = Transmitter;
    if (!CONFIG_WriteTx()) __builtin_trap();
    if (CONFIG_LoadTx() != 0) __builtin_trap();
    if (memcmp(&read, &Transmitter, sizeof(read)) != 0) __builtin_trap();
    return 0;
}
