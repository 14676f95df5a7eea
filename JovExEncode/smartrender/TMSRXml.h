#pragma once
// The smart renderer's job file "TMSR4Input": the stretches of one
// channel's source files that its in/out ranges keep, in frames of each
// file (the file a proxy stands for, a section's offset and a frame-rate
// converter's source frames accounted for), and the output path.

#include <string>

#include "JovExEncode/timelinesections/TimelineSections.h"
#include "JovLogWriter.h"
#include "RovaTimeLineFilePlayer.h"

class TMSRXml {
 public:
  // Writes the job file through the settings-file save. E_FAIL, writing
  // nothing, when no range covers any file of the channel.
  [[nodiscard]] static HRESULT CreateXmlFile(IJovLogWriter* log, const std::wstring& jobFile, INT channel,
                                             IRovaTimeLineFilePlayer* player, const ChannelInOutLists& inOuts,
                                             const std::wstring& outputPath);
};
