#pragma once
// The caption of the in/out tab: "Video", followed once a track is current
// by that track's name as the timeline header shows it: the channel's name,
// or "CH %d" with the track's number when the channel has none.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win/Types.h"

inline constexpr wchar_t kInOutTabCaption[] = L"Video";

// A channel's name, or "CH %d" with its number when it has none.
std::wstring ChannelName(const std::vector<std::wstring>& channelNames, std::size_t channel);

// track < 0: no track is current.
std::wstring InOutTabTitle(const std::vector<std::wstring>& channelNames, INT track);
