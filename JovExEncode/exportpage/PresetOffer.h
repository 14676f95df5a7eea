#pragma once
// Which presets the export page offers and in which order: the user's
// preset list first (hidden rows left out), presets the list does not name
// yet after them; re-multiplexing only when every file is a transport
// stream, the smart renderer only when its program is known, neither of
// them while masks are set (they pass the pictures on without painting
// them), and each preset with the encode device this machine can use.

#include <string>
#include <string_view>
#include <vector>

#include "JovExEncode/exportpage/HardwareEncoder.h"
#include "RovaTimeLineFilePlayer.h"
#include "TeskDBEncoderSetting.h"
#include "common/exporters/CExSetting.h"
#include "platform/com/ComPtr.h"

using PresetList = std::vector<platform::ComPtr<ITeskDBEncoderSetting>>;

inline constexpr INT kSmartRendererTable = 1000;

// The enumerated presets in the order of the rows, matched by preset file
// name ignoring case; presets no row names come last in enumeration order.
PresetList OrderPresets(const PresetList& enumerated, const std::vector<ExPresetRow>& rows);

// Whether two preset file names are the same, as the file system of the
// preset folder compares them: without regard to case.
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b);

// Every file of every track is a transport stream (and there is a file).
[[nodiscard]] bool AllFilesAreTransportStreams(IRovaTimeLineFilePlayer& player);

struct OfferRules {
  bool allTransportStreams = false;
  bool smartRendererKnown = false;
  // A channel of the export has masks.
  bool masksSet = false;
  INT h264Encoder = 0;
  INT hevcEncoder = 0;
  HardwareEncoders hardware;
};
// withheldForMasks, when given, tells whether a preset was left out only
// because masks are set.
PresetList OfferedPresets(const PresetList& ordered, const OfferRules& rules, bool* withheldForMasks = nullptr);

// The preset to select: the last one named like the one used last
// (ignoring case), else the first.
size_t PresetToSelect(const PresetList& offered, const std::wstring& lastEncodePreset);
