#pragma once
// What the user is told of a failed job: "An error has occurred" with the
// reason the encode or remux engine's code names, and the result value the
// host's encode log receives for it.

#include <string>

#include "platform/com/Result.h"
#include "platform/win/Types.h"

// The result values of an export.
inline constexpr INT kExportResultDone = 0;
inline constexpr INT kExportResultAborted = -1;
inline constexpr INT kExportResultOtherFailure = -2;
inline constexpr INT kExportResultInvalidParameter = -3;

struct EncodeErrorMessage {
  std::wstring text;
  INT result = kExportResultOtherFailure;
};

EncodeErrorMessage GetEncodeErrorMessage(HRESULT code);
