#include "YolFileBrowser/player/Sorvand5ClientInOut.h"

#include <map>
#include <set>
#include <vector>

#include "YolFileBrowser/player/Sorvand5ClientOverlay.h"
#include "YolFileBrowser/player/Sorvand5ClientXml.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

namespace {

constexpr LONG kLastPresetSet = 5;
constexpr LONGLONG kNoTime = -1;
constexpr ULONG kOverlayBufferLength = 1024;

// A value of -1 means "not given". ReadPoint depends on these defaults to tell an element without
// numbers from a real point.
struct TRACK_INOUT {
  LONG in = -1;
  LONG out = -1;
  LONGLONG in27MHz = kNoTime;
  LONGLONG out27MHz = kNoTime;
  std::wstring overlay;
};

// One point of a set with its overlay text whole, however long it is.
[[nodiscard]] bool GetPoint(IYolClipUserMovieInOutPresetInfo* presets, LONG set, ULONG index, LONG& track,
                            TRACK_INOUT& point) {
  std::wstring overlay(kOverlayBufferLength, L'\0');
  ULONG length = kOverlayBufferLength;
  HRESULT hr = presets->GetPresetInOut(set, index, &track, &point.in, &point.out, &point.in27MHz, &point.out27MHz,
                                       nullptr, nullptr, nullptr, nullptr, overlay.data(), &length);
  if (SUCCEEDED(hr) && length >= overlay.size()) {
    overlay.assign(length, L'\0');
    hr = presets->GetPresetInOut(set, index, &track, &point.in, &point.out, &point.in27MHz, &point.out27MHz, nullptr,
                                 nullptr, nullptr, nullptr, overlay.data(), &length);
    if (SUCCEEDED(hr) && length >= overlay.size()) return false;
  }
  if (FAILED(hr)) return false;
  overlay.resize(length);
  point.overlay = std::move(overlay);
  return true;
}

void AppendPoint(IJovLogWriter* log, tinyxml2::XMLElement* list, const TRACK_INOUT& point) {
  tinyxml2::XMLElement* inout = list->InsertNewChildElement("inout");
  AppendIntElement(inout, "in", point.in);
  AppendIntElement(inout, "out", point.out);
  // Unset 27 MHz times leave their elements out, whereas "in" and "out" are written even when they
  // are -1.
  if (point.in27MHz != kNoTime) AppendIntElement(inout, "in27MHzFromRecordStart", point.in27MHz);
  if (point.out27MHz != kNoTime) AppendIntElement(inout, "out27MHzFromRecordStart", point.out27MHz);
  AppendOverlayElement(log, inout, point.overlay);
}

// The point an "inout" element gives; false when it has no child or sets
// no number.
[[nodiscard]] bool ReadPoint(IJovLogWriter* log, const tinyxml2::XMLElement* inout, TRACK_INOUT& point) {
  const tinyxml2::XMLElement* child = inout->FirstChildElement();
  if (!child) return false;
  for (; child; child = child->NextSiblingElement()) {
    if (ElementNameIs(child, "in")) {
      point.in = ElementInt(child);
    } else if (ElementNameIs(child, "out")) {
      point.out = ElementInt(child);
    } else if (ElementNameIs(child, "in27MHzFromRecordStart")) {
      point.in27MHz = ElementInt64(child);
    } else if (ElementNameIs(child, "out27MHzFromRecordStart")) {
      point.out27MHz = ElementInt64(child);
    } else if (ElementNameIs(child, "overlay")) {
      point.overlay = OverlayElementToJson(log, child);
    }
  }
  return point.in != -1 || point.out != -1 || point.in27MHz != kNoTime || point.out27MHz != kNoTime;
}

struct InOutFaces {
  platform::ComPtr<IYolClipUserMovieInOutInfo> current;
  platform::ComPtr<IYolClipUserMovieInOutPresetInfo> presets;
};

[[nodiscard]] bool QueryInOutFaces(const CJovLog& log, IYolClipInfo* clip, InOutFaces& faces) {
  faces.current = clip ? platform::QueryAs<IYolClipUserMovieInOutInfo>(clip) : nullptr;
  if (faces.current) faces.presets = platform::QueryAs<IYolClipUserMovieInOutPresetInfo>(faces.current.Get());
  if (faces.presets) return true;
  log.Error(L"IYolClipUserMovieInOutPresetInfo QueryInterface failed");
  return false;
}

}  // namespace

int CreatePresetInOutList(IJovLogWriter* log, tinyxml2::XMLElement* parent, LONG set,
                          IYolClipUserMovieInOutPresetInfo* presets) {
  // The map gives the tracks in ascending id order, and the points within a track keep their index
  // order.
  std::map<LONG, std::vector<TRACK_INOUT>> tracks;
  const LONG count = presets->GetPresetInOutCount(set);
  for (LONG index = 0; index < count; ++index) {
    LONG track = 0;
    TRACK_INOUT point;
    if (GetPoint(presets, set, static_cast<ULONG>(index), track, point)) tracks[track].push_back(std::move(point));
  }
  // Tested on the collected points rather than on the count, so a set whose points all failed to
  // read leaves no empty "trackList" behind either.
  if (tracks.empty()) return 0;
  tinyxml2::XMLElement* trackList = parent->InsertNewChildElement("trackList");
  for (const auto& [id, points] : tracks) {
    tinyxml2::XMLElement* track = trackList->InsertNewChildElement("track");
    // Ids below 1 are written as 1. Points of tracks 0 and 1 therefore end up in two "track"
    // elements that both carry the id 1.
    AppendIntElement(track, "trackID", id < 1 ? 1 : id);
    tinyxml2::XMLElement* list = track->InsertNewChildElement("inoutList");
    for (const TRACK_INOUT& point : points) AppendPoint(log, list, point);
  }
  return 0;
}

int ReadPresetInOutList(IJovLogWriter* log, const tinyxml2::XMLElement* element, LONG set,
                        IYolClipUserMovieInOutPresetInfo* presets) {
  const tinyxml2::XMLElement* trackList = element->FirstChildElement("trackList");
  if (!trackList) return 1;
  for (const tinyxml2::XMLElement* track = trackList->FirstChildElement("track"); track;
       track = track->NextSiblingElement()) {
    const tinyxml2::XMLElement* id = track->FirstChildElement("trackID");
    const LONG trackId = id ? ElementInt(id) : -1;
    const tinyxml2::XMLElement* list = track->FirstChildElement("inoutList");
    if (!list) continue;
    for (const tinyxml2::XMLElement* inout = list->FirstChildElement("inout"); inout;
         inout = inout->NextSiblingElement()) {
      TRACK_INOUT point;
      if (!ReadPoint(log, inout, point)) continue;
      if (FAILED(presets->AddPresetInOut(set, trackId, point.in, point.out, point.in27MHz, point.out27MHz, L"", L"",
                                         point.overlay.c_str())))
        CJovLog(log).Warn(L"in/out point of set %d not taken", static_cast<int>(set));
    }
  }
  return 0;
}

namespace Sorvand5ClientInOut {

HRESULT DownloadInOut(IJovLogWriter* log, IYolClipInfo* clip, const std::wstring& path) {
  const CJovLog logger(log);
  logger.Info(L"Sorvand5ClientInOut::DownloadInOut(%s)", path.c_str());
  InOutFaces faces;
  if (!QueryInOutFaces(logger, clip, faces)) return E_NOINTERFACE;

  tinyxml2::XMLElement* root = nullptr;
  const XmlDocumentHolder document = NewSorvand5ClientDocument("/sov5client/InOutInfo", &root);
  CreatePresetInOutList(log, root, 0, faces.presets.Get());
  tinyxml2::XMLElement* presetList = root->InsertNewChildElement("presetList");
  for (LONG set = 1; set <= kLastPresetSet; ++set) {
    // A preset without points gets no element. UploadInOut clears only presets it finds in the
    // file, so reading this file back leaves such a preset as it is in the clip.
    if (faces.presets->GetPresetInOutCount(set) <= 0) continue;
    tinyxml2::XMLElement* preset = presetList->InsertNewChildElement("preset");
    AppendIntElement(preset, "presetNo", set);
    CreatePresetInOutList(log, preset, set, faces.presets.Get());
  }
  return XmlDocSaveToFile(log, document, path);
}

HRESULT UploadInOut(IJovLogWriter* log, IYolClipInfo* clip, const std::wstring& path) {
  const CJovLog logger(log);
  logger.Info(L"Sorvand5ClientInOut::UploadInOut(%s)", path.c_str());
  InOutFaces faces;
  if (!QueryInOutFaces(logger, clip, faces)) return E_NOINTERFACE;

  XmlDocumentHolder document;
  if (const HRESULT hr = XmlDocLoadFromFile(log, document, path); FAILED(hr)) return hr;
  const tinyxml2::XMLElement* root = Sorvand5ClientRoot(*document);
  if (!root) return E_FAIL;

  // A set the file carries replaces what the clip held in it, so points the
  // player removed go and repeated sessions leave one copy of each.
  faces.current->Clear();
  std::set<LONG> replaced{0};
  ReadPresetInOutList(log, root, 0, faces.presets.Get());
  const tinyxml2::XMLElement* presetList = root->FirstChildElement("presetList");
  if (!presetList) return S_OK;
  for (const tinyxml2::XMLElement* preset = presetList->FirstChildElement("preset"); preset;
       preset = preset->NextSiblingElement()) {
    const tinyxml2::XMLElement* number = preset->FirstChildElement("presetNo");
    const LONG set = number ? ElementInt(number) : 0;
    // A set the clip has no place for is left out.
    if (replaced.insert(set).second && FAILED(faces.presets->ClearPreset(set))) continue;
    ReadPresetInOutList(log, preset, set, faces.presets.Get());
  }
  return S_OK;
}

}  // namespace Sorvand5ClientInOut
