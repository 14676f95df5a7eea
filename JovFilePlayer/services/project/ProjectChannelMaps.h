#pragma once
// The audio channel maps of a project file: the attribute text of a map and
// the map an attribute text gives.

#include <string>

#include "RovaReaderControls.h"

// The source byte of each of the map's channels as two upper-case hex
// digits; empty for a map in mode 0.
std::wstring ChannelMapText(const AUDIO_CHANNEL_MAP& map);

enum class ChannelMapParse {
  Applied,
  // Not exactly two hex digits per channel of the map: ignored.
  Malformed,
  // A source channel the file does not have.
  UnknownSource,
};

// The map current with the text's sources in force (mode 1) into parsed,
// when the text reads as Applied.
ChannelMapParse ParseChannelMapText(const AUDIO_CHANNEL_MAP& current, const std::string& text,
                                    AUDIO_CHANNEL_MAP& parsed);
