#pragma once
// The user markers of all six marker presets as an XML document: a file of
// its own (the browser's exchange file) or the children of an element of a
// caller's document (the project file). Positions are written as timeline
// frames, 27 MHz ticks and milliseconds, each also counted from the record
// start, rounded up; they are read truncated, so a frame survives a save and
// a load at the same rate. Comments are patient text: only their length is
// logged, and they are held with CR LF and written with LF.

#include <array>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "JovMarkerManager.h"
#include "common/log/JovLog.h"

using MarkerPresetLists = std::array<std::vector<JOV_UI_STATE_MARKER_INFO_PTR>, 6>;

// What the document's positions and tracks refer to: the timeline player's
// rate and the IDs of its tracks in track order.
struct UserMarkerTimeline {
  INT rateNum = 0;
  INT rateDen = 0;
  INT64 recordStart27MHz = 0;
  std::vector<INT> trackIDs;
};

namespace UserMarkerFileHelper {

// Appends the markers of the file to their presets. The failure of the
// shared XML load, or E_FAIL when the root element is not "sov5client";
// then nothing is added.
[[nodiscard]] HRESULT LoadUserMarkerFile(const CJovLog& log, const std::wstring& path,
                                         const UserMarkerTimeline& timeline, const std::wstring& stillRootFolder,
                                         MarkerPresetLists& presets);
// Appends the markers below element. A marker whose position the timeline
// cannot hold and a preset numbered outside 0-5 are skipped with a warning.
[[nodiscard]] HRESULT ReadMarkerXml(const CJovLog& log, tinyxml2::XMLElement* element,
                                    const UserMarkerTimeline& timeline, const std::wstring& stillRootFolder,
                                    MarkerPresetLists& presets);

// Writes the user markers (type 2) of all presets; the result of the shared XML save.
[[nodiscard]] HRESULT SaveUserMarkerFile(const CJovLog& log, const std::wstring& path,
                                         const UserMarkerTimeline& timeline, const std::wstring& stillRootFolder,
                                         const MarkerPresetLists& presets);
[[nodiscard]] HRESULT WriteMarkerXml(const CJovLog& log, tinyxml2::XMLElement* element,
                                     const UserMarkerTimeline& timeline, const std::wstring& stillRootFolder,
                                     const MarkerPresetLists& presets);

}  // namespace UserMarkerFileHelper
