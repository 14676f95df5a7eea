/*
 * Converts an audio channel map to the hex text kept in a project file and back. Writing clamps an
 * impossible channel count, while reading refuses it and checks the text against the map the
 * reader has now.
 */
#include "JovFilePlayer/services/project/ProjectChannelMaps.h"

#include <cwchar>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A channel count a map can hold.
int UsableChannels(const AUDIO_CHANNEL_MAP& map) {
  return map.channelCount < 0                           ? 0
         : map.channelCount > AUDIO_CHANNEL_MAP_OUTPUTS ? AUDIO_CHANNEL_MAP_OUTPUTS
                                                        : map.channelCount;
}

}  // namespace

std::wstring ChannelMapText(const AUDIO_CHANNEL_MAP& map) {
  if (map.mode == 0) return {};
  std::wstring text;
  wchar_t pair[3];
  for (int i = 0; i < UsableChannels(map); ++i) {
    std::swprintf(pair, 3, L"%02X", static_cast<unsigned>(map.sourceBits[i]));
    text += pair;
  }
  return text;
}

ChannelMapParse ParseChannelMapText(const AUDIO_CHANNEL_MAP& current, const std::string& text,
                                    AUDIO_CHANNEL_MAP& parsed) {
  // Also keeps a negative count from turning into a huge size in the cast below.
  if (current.channelCount < 0 || current.channelCount > AUDIO_CHANNEL_MAP_OUTPUTS) return ChannelMapParse::Malformed;
  const auto channels = static_cast<std::size_t>(current.channelCount);
  if (text.size() != 2 * channels) return ChannelMapParse::Malformed;
  AUDIO_CHANNEL_MAP map = current;
  map.mode = 1;
  for (std::size_t i = 0; i < channels; ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return ChannelMapParse::Malformed;
    // With 2 channels, "02" gives 2, and 2 >> 2 is 0, so it passes; "04" leaves 1 and is refused.
    const unsigned sources = static_cast<unsigned>(high * 16 + low);
    // Each set bit names a source channel of the file.
    if ((sources >> channels) != 0) return ChannelMapParse::UnknownSource;
    map.sourceBits[i] = static_cast<BYTE>(sources);
  }
  // Assigned only after every digit pair has passed, so a refused text leaves parsed untouched.
  parsed = map;
  return ChannelMapParse::Applied;
}
