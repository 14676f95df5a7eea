#pragma once
// The reader of one preset format: the common elements, then the format's
// "video", "audio" and "container" settings from the records' starting
// values, then the preset object.

#include <tinyxml2.h>

#include <string_view>

#include "JovExEncode/presetfile/PresetFormats.h"
#include "TeskLogger.h"

namespace presetfile {

// S_OK with the preset in *out (one reference). E_FAIL, with an Error line,
// when an element the format needs is missing or a value is refused; *out is
// not written then. E_OUTOFMEMORY.
[[nodiscard]] HRESULT ReadPreset(ITeskLogger& log, const tinyxml2::XMLElement& encodePreset, const PresetFormat& format,
                                 std::wstring_view path, ITeskDBEncoderSetting** out);

}  // namespace presetfile
