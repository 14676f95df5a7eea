#pragma once
// One encoder preset file of the "EncodePreset" folder turned into a preset
// object. The files come from a shared folder, so a damaged or hostile file
// is refused with one Error or Warn line naming the first fault (after the
// Info lines of what was read before it), never more: a file that is not a
// regular file, or larger than a preset file can be, is refused before it
// is parsed, and so is a document of more elements than a preset needs.
//
// Threads: a load runs on the caller's thread and shares only the logger;
// loads of different files may run at once.

#include <string_view>

#include "TeskDBEncoderSetting.h"
#include "TeskLogger.h"

// S_OK with the preset in *out (one reference). E_FAIL when the file is
// missing, cannot be loaded, has the wrong structure, an unrecognised format,
// lacks an element its format needs or holds a value out of range; E_NOTIMPL
// when a format identifier is missing or unreadable; E_POINTER for a null
// logger or out. *out is not written on failure.
[[nodiscard]] HRESULT LoadEncoderPresetFile(ITeskLogger* logger, std::wstring_view path, ITeskDBEncoderSetting** out);
