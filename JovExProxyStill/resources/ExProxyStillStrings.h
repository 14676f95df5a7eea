#pragma once
// The proxy-still exporter's string table in English and Japanese; the
// process locale chooses. Ids are those of the exporter's resources.

#include <string>

#include "platform/win/Types.h"

enum ExProxyStillStringId : UINT {
  kExProxyStillStringNameSequenceFull = 7504,
  kExProxyStillStringNoChannel = 7514,
  kExProxyStillStringNoRelatedVideo = 7515,
  kExProxyStillStringCannotOpenVideo = 7518,
  kExProxyStillStringCannotReadVideo = 7519,
  kExProxyStillStringStillFailed = 7520,
};

// Empty for an id without a string.
std::wstring LoadExProxyStillString(UINT id);
