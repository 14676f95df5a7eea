#pragma once
// Whether a path can be used as a file name on every system a clip may be
// copied to: the characters and device names Windows refuses stay refused,
// since recordings travel on shares and media that Windows machines read.

#include <string_view>

#include "platform/win/Types.h"

// TRUE when a component after the path's root holds one of : * ? " < > |
// or its base name (up to the first dot) is a reserved device name (AUX,
// CON, NUL, PRN, CLOCK$, COM1-COM9, LPT1-LPT9, in any case). Components are
// split at '/', and also at '\' in a path given in the UNC form "\\server\share".
BOOL IsInvalidPathName(std::wstring_view path);
