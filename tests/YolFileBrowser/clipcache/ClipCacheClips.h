#pragma once
// Clip records for the clip cache's tests: one with every field the cache
// keeps, and what a loaded clip gives back, as comparable text.

#include <string>

#include "YolClipInfo.h"
#include "platform/com/ComPtr.h"

// A record with check sum checkSum and project path path, and with every
// field the cache stores set to values derived from seed: two channels of
// movie files, record, user and scene chapters, in/out ranges of presets
// 0, 2 and 5 (the others keep their placeholder), copy paths, tags, medical
// data and DICOM data with two scheduled steps.
platform::ComPtr<IYolClipInfo> MakeFullClip(LONG checkSum, const std::wstring& path, int seed);
// A record with only its identity, movie files of channel 0 and validity.
platform::ComPtr<IYolClipInfo> MakePlainClip(LONG checkSum, const std::wstring& path, LONG valid = kClipValid);

// The clip's face of the interface, or null.
template <typename Interface>
platform::ComPtr<Interface> As(IYolClipInfo* clip) {
  return platform::QueryAs<Interface>(clip);
}

// Every stored field of the clip, one per line, in a fixed order.
std::wstring DescribeStoredFields(IYolClipInfo* clip);
