#pragma once
// The plain lines that describe a preset on the export page: what video,
// audio and file it makes, at which bitrate, with which encoder, in which
// frame size, and roughly how large the checked channels' files will be.

#include <string>
#include <vector>

#include "JovExEncode/presetdetails/SizeEstimate.h"
#include "TeskDBEncoderSetting.h"

struct PresetDetails {
  std::vector<std::wstring> lines;
  bool videoShown = false;
};

// The label, " : " and the value, or the label alone for an empty value.
void AddDetailLine(std::vector<std::wstring>& lines, const std::wstring& label, const std::wstring& value);

// h264Encoder is the exporter's setting of that name, which the estimate
// of a transport stream weighs.
PresetDetails FillPresetDetails(ITeskDBEncoderSetting& preset, const ExportSelection& selection, INT h264Encoder);
