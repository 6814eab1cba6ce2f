// Telling the user about a settings file that could not be read or saved:
// one line on standard error naming the file and the reason, kept as the
// last such message for the screens that show it.
#pragma once

// Prints "<what> <path>: <reason>" where `err` is the errno of the failure
// (FS_NOT_REGULAR included), or "<what> <path>" when `err` is 0. `what` is
// e.g. "Cannot save".
void CONFIG_ReportFileError(const char* what, const char* path, int err);
// The last message reported, without its line end; "" when none was.
const char* CONFIG_LastFileError();
// The reason text of `err`.
const char* CONFIG_FileErrorText(int err);
// Forgets the last message (as at power-on).
void CONFIG_InitFileReport();
