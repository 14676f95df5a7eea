#pragma once
// Content documents of the export's tests, made by the content parser
// beside the program: the open clip's content with one channel per movie
// file, and the transport streams the exports "produced".

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "PaxContentParser.h"
#include "platform/com/ComPtr.h"

// The time of every movie item of a host content.
inline constexpr SYSTEMTIME kHostItemTime{2024, 5, 1, 6, 10, 0, 0, 0};

platform::ComPtr<IPaxContentParser> NewContentDocument();

// {channel id, channel name, movie file} per channel.
platform::ComPtr<IPaxContentParser> HostContent(
    const std::vector<std::tuple<LONG, std::wstring, std::wstring>>& channels);

// Seconds of MPEG-2 video at 25 fps in a transport stream at path.
std::wstring MakeTransportStream(const std::filesystem::path& path, int seconds);
