/*
 * Compares a record's CRC with the last one stored to decide whether a write is due, and updates
 * it only after a successful write.
 */
#include "config/saved_record.h"

#include <cerrno>

#include "config/file_report.h"
#include "core/crc.h"

void CONFIG_NoteRead(SavedRecord& saved, int result, const char* path) {
    // errno counts only after -1; a refused line gives a positive result and leaves the file open
    // to later saves.
    saved.unreadable = result == -1 && errno != ENOENT;
    if (saved.unreadable) CONFIG_ReportFileError("Cannot read", path, errno);
}

int CONFIG_SaveIfChanged(SavedRecord& saved, const void* record, size_t size, const char* path,
                         int (*write)()) {
    if (!saved.loaded) return 1;
    const uint32_t crc = Crc(record, size);
    if (crc == saved.crc) return 1;
    if (saved.unreadable) {
        CONFIG_ReportFileError("Not saved (it could not be read):", path, 0);
        return 0;
    }
    // Only a save that succeeded counts: a failed one is tried again.
    if (!write()) return 0;
    saved.crc = crc;
    return 1;
}
