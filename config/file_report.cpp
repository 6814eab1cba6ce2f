/*
 * Formats each file problem into one static buffer, prints it on standard error and keeps it for
 * later display, so a new report replaces the previous one.
 */
#include "config/file_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/tfp_format.h"
#include "hal/filesystem.h"

namespace {
char last[160];
}

const char* CONFIG_FileErrorText(int err) {
    if (err == FS_NOT_REGULAR) return "not a regular file";
    return strerror(err);
}

void CONFIG_ReportFileError(const char* what, const char* path, int err) {
    if (err)
        tfp_snprintf(last, sizeof(last), "%s %s: %s", what, path, CONFIG_FileErrorText(err));
    else
        tfp_snprintf(last, sizeof(last), "%s %s", what, path);
    tfp_fprintf(stderr, "%s\n", last);
}

// Points into the shared buffer, whose text changes with the next report.
const char* CONFIG_LastFileError() { return last; }

void CONFIG_InitFileReport() { last[0] = '\0'; }
