#pragma once
// The overlay of an in/out point: an image laid over the video. The clip
// keeps it as a compact JSON text ({"enable":1,"fit":1,"path":"...","x":0,"y":0}),
// the in/out exchange file as an "overlay" element.

#include <string>

#include <tinyxml2.h>

#include "JovLogWriter.h"
#include "platform/win/Types.h"

struct OverlayParam {
  static constexpr size_t kMaxPathLength = 1023;

  std::wstring path;
  INT x = 0;
  INT y = 0;
  // The player's fit mode.
  INT fit = 1;
  INT enable = 1;
};

// Reads the JSON text over the values param already holds; members that are
// absent keep them. false, logged, for text that is not a JSON object or a
// member of the wrong type ("fit" must be a number; "x", "y" and "enable"
// take a boolean as 0 or 1).
[[nodiscard]] bool OverlayParamFromJson(IJovLogWriter* log, const std::wstring& json, OverlayParam& param);

// The compact JSON text, members in alphabetical order; empty, logged, when
// it cannot be made.
std::wstring OverlayParamToJson(IJovLogWriter* log, const OverlayParam& param);

// Appends "overlay" for the point's JSON text to parent; nothing for an
// empty or unreadable text or an overlay without a path.
void AppendOverlayElement(IJovLogWriter* log, tinyxml2::XMLElement* parent, const std::wstring& json);

// The JSON text for an "overlay" element; the defaults for its missing
// children.
std::wstring OverlayElementToJson(IJovLogWriter* log, const tinyxml2::XMLElement* overlay);
