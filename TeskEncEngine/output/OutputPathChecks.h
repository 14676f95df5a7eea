#pragma once
// The argument and target checks the output-file helpers share.

#include "TeskLogger.h"

// False, with one error line, for a null or empty path or a negative file number.
bool CheckOutputPathArguments(ITeskLogger* logger, const wchar_t* path, INT fileNumber);

// True when path names a regular file (not through a link); otherwise one
// error line. A path that does not exist is not a regular file.
bool IsRegularOutputFile(ITeskLogger* logger, const wchar_t* path);
