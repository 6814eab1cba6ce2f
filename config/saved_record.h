// What a settings record kept in a file (the model, tx.ini) knows of that
// file: the record's CRC as read or last saved, and whether the file could be
// read at all. A file that exists but could not be read is never written over.
#pragma once

#include <cstddef>
#include <cstdint>

struct SavedRecord {
    uint32_t crc;
    bool loaded;      // read: the record holds real settings
    bool unreadable;  // the file exists but could not be read
};

// After CONFIG_IniParse of `path` returned `result`: a file that exists but
// could not be read is marked and reported; a missing one is a new record.
void CONFIG_NoteRead(SavedRecord& saved, int result, const char* path);
// Writes the record with `write` (1 on success) when it changed since it was
// read or last saved; refused and reported when its file could not be read.
// Nothing before the first read. 1 when saved or nothing needed saving, 0
// when not saved; a failed save keeps the old CRC, so the next call tries
// again.
int CONFIG_SaveIfChanged(SavedRecord& saved, const void* record, size_t size, const char* path,
                         int (*write)());
