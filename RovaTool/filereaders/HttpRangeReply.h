#pragma once
// The check that a 206 reply really carries the bytes that were asked for.

#include "platform/win/Types.h"

// Why a 206 reply to a request for the range that begins at start may not be
// taken as the resource's bytes, or null when it may. The reply must name in
// its Content-Range ("bytes first-last/complete") the start that was asked
// for and, when both are known, the size the reader knows; it must not be
// encoded (compressed bytes are not the file's). knownSize is -1 when the
// size is unknown; a header that is absent is null.
const wchar_t* RangeReplyRefusal(const char* contentRange, const char* contentEncoding, INT64 start, INT64 knownSize);
