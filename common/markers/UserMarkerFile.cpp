/*
 * Reads and writes user markers as XML, converting frame positions to 27 MHz ticks and
 * milliseconds and back. The file functions handle the document and its root, while ReadMarkerXml
 * and WriteMarkerXml work on a given element, so markers can also sit inside another document.
 * Both directions build a Rate from the timeline and pass it down to the single marker. A position
 * is stored from the timeline's frame 0 and from the recording's start; loading prefers the
 * second, so a marker keeps its moment when the timeline begins elsewhere. Loading appends to the
 * preset lists and does not empty them.
 */
#include "common/markers/UserMarkerFile.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <limits>
#include <optional>
#include <string_view>

#include "common/xml/XmlDocFile.h"
#include "common/xml/XmlFields.h"
#include "common/xml/XmlText.h"
#include "platform/text/Path.h"
#include "platform/text/WideField.h"

using tinyxml2::XMLElement;

namespace {

// Products of ticks and rate terms can pass 64 bits. __extension__ keeps pedantic builds from
// warning about the 128-bit type.
__extension__ using Wide = __int128;

// Written as the root on saving and demanded on loading, so a change here shuts out files saved
// before it.
constexpr char kRootName[] = "sov5client";
constexpr char kNamespace[] = "http://schemas.vyra.local/sov5client/MarkerInfo";
constexpr Wide kTicksPerSecond = 27000000;
constexpr Wide kMillisecondsPerSecond = 1000;

// C++ division truncates toward zero, so one is taken off when a remainder is left and the signs
// differ: -7 by 2 gives -3, then -4.
Wide FloorDiv(Wide value, Wide divisor) {
  const Wide quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The mirror case: 7 by 2 gives 3 and is raised to 4, while -7 by 2 already stands at -3.
Wide CeilDiv(Wide value, Wide divisor) {
  const Wide quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) == (divisor < 0)) ? quotient + 1 : quotient;
}

// Nullopt instead of a wrapped number; callers leave the value or the marker out.
std::optional<INT64> Narrow(Wide value) {
  if (value < std::numeric_limits<INT64>::min() || value > std::numeric_limits<INT64>::max()) return std::nullopt;
  return static_cast<INT64>(value);
}

// Exact integer forms of a rate; a zero or negative term knows only frames.
struct Rate {
  explicit Rate(const UserMarkerTimeline& timeline) : num(timeline.rateNum), den(timeline.rateDen) {
    // Rounded down to a whole frame: a recording start of 54000000, two seconds, at 30000/1001 is
    // 59.94 and becomes 59. With an unknown rate it stays 0. Writing adds this number and reading
    // subtracts it, so both must round alike.
    if (Known()) recordStartFrame = FloorDiv(Wide{timeline.recordStart27MHz} * num, Wide{den} * kTicksPerSecond);
  }
  bool Known() const { return num > 0 && den > 0; }
  // A frame in units per second, rounded up.
  std::optional<INT64> Up(Wide frame, Wide unitsPerSecond) const {
    if (!Known()) return std::nullopt;
    // Rounding up lets Down find the same frame again. Frame 1 at 30000/1001 lies at 33.37 ms and
    // is stored as 34, which Down turns back into 1; a stored 33 would come back as 0.
    return Narrow(CeilDiv(frame * unitsPerSecond * den, num));
  }
  // Units per second as a frame, truncated toward zero.
  std::optional<INT64> Down(Wide value, Wide unitsPerSecond) const {
    // As in Up, an unusable rate gives nullopt before num or den could be used as a divisor.
    if (!Known()) return std::nullopt;
    return Narrow(value * num / (Wide{den} * unitsPerSecond));
  }
  Wide num;
  Wide den;
  Wide recordStartFrame = 0;
};

std::wstring Replace(std::wstring text, std::wstring_view from, std::wstring_view to) {
  // The search resumes behind the inserted text. Turning "\n" into "\r\n" would otherwise find its
  // own "\n" again and never end. from must not be empty, as an empty text is found at every
  // position.
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
  // The size test has to come first, because std::equal reads as many characters of text as prefix
  // has.
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

// A still below the still root is written relative to it, so the file
// follows the root when another computer keeps its stills elsewhere.
std::wstring StoredPath(const std::wstring& path, const std::wstring& stillRoot) {
  if (stillRoot.empty() || !StartsWithIgnoringCase(path, stillRoot) || path.size() <= stillRoot.size()) return path;
  return path.substr(stillRoot.size() + 1);
}

std::wstring LoadedPath(const std::wstring& stored, const std::wstring& stillRoot) {
  // Backslashes become slashes first, so both spellings split into the same path parts.
  const std::filesystem::path path = platform::PathFromWide(Replace(stored, L"\\", L"/"));
  if (path.is_absolute()) return platform::WideFromPath(path.lexically_normal());
  // A relative path hangs below the still root of this computer, which may differ from the one it
  // was saved under. lexically_normal works on the text alone and does not touch the disk.
  return platform::WideFromPath((platform::PathFromWide(stillRoot) / path).lexically_normal());
}

void WriteMarker(const CJovLog& log, XMLElement* list, const _JOV_UI_STATE_MARKER_INFO& marker, const Rate& rate,
                 const std::wstring& stillRoot) {
  XMLElement* element = list->InsertNewChildElement("marker");
  // An empty path or comment gets no element; on reading, the field then keeps its initial state.
  if (marker.filePath[0])
    element->InsertNewChildElement("filePath")
        ->SetText(WideToUtf8(StoredPath(marker.filePath, stillRoot).c_str()).c_str());
  // Line ends are "\r\n" in memory and "\n" in the file; ReadMarker turns them back.
  if (marker.comment[0])
    element->InsertNewChildElement("comment")->SetText(
        WideToUtf8(Replace(marker.comment, L"\r\n", L"\n").c_str()).c_str());
  AddXmlNumber(element, "trackID", marker.trackID);
  AddXmlNumber(element, "trackNo", marker.trackNo);
  const INT frame = marker.markerFrame;
  // The same position counted from the recording's start: frame 10 on a timeline that begins at
  // frame 59 is 69.
  const Wide fromStart = Wide{frame} + rate.recordStartFrame;
  // A marker without a position gets no tick forms. With an unknown rate Up yields nothing, and
  // the frame forms alone carry the position.
  if (frame != -1) {
    if (const auto ticks = rate.Up(frame, kTicksPerSecond)) AddXmlNumber(element, "marker27MHz", *ticks);
    if (const auto ticks = rate.Up(fromStart, kTicksPerSecond))
      AddXmlNumber(element, "marker27MHzFromRecordStart", *ticks);
  }
  AddXmlNumber(element, "markerFrame", frame);
  // Written for frame -1 too, and needed there: with a start frame of 59 it stores 58, which
  // reading turns back into -1. The plain forms treat -1 as unset, so without this element the
  // marker would load at frame 0.
  AddXmlNumber(element, "markerFrameFromRecordStart", static_cast<INT64>(fromStart));
  if (frame == -1) {
    AddXmlNumber(element, "markerMilliSec", -1);
  } else {
    if (const auto ms = rate.Up(frame, kMillisecondsPerSecond)) AddXmlNumber(element, "markerMilliSec", *ms);
    if (const auto ms = rate.Up(fromStart, kMillisecondsPerSecond))
      AddXmlNumber(element, "markerMilliSecFromRecordStart", *ms);
  }
  AddXmlNumber(element, "markerType", marker.markerType);
  AddXmlNumber(element, "stillFileType", marker.stillFileType);
  AddXmlNumber(element, "userMarkerDetailType", marker.userMarkerDetailType);
  AddXmlNumber(element, "previewLayoutType", marker.previewLayoutType);
  // The log gets the comment's length, not its text.
  log.Info(L"save user marker. track ID : %d, track no : %d, pos : %d, comment length : %d", marker.trackID,
           marker.trackNo, frame, static_cast<INT>(std::wcslen(marker.comment)));
}

// Clip markers in the same preset are passed over: they come from the content and are not user
// data. The caller has already made the list element, so it may stay empty.
void WriteList(const CJovLog& log, XMLElement* list, const std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers,
               const Rate& rate, const std::wstring& stillRoot) {
  for (const auto& marker : markers)
    if (marker->markerType == JOV_MARKER_TYPE_USER) WriteMarker(log, list, *marker, rate, stillRoot);
}

// The position forms found in one marker element. Optional, because a missing element must be told
// apart from a stored 0.
struct Positions {
  std::optional<INT64> ticks, frame, ms, ticksFromStart, frameFromStart, msFromStart;
};

// Null when the marker is skipped.
JOV_UI_STATE_MARKER_INFO_PTR ReadMarker(const CJovLog& log, XMLElement* element, const UserMarkerTimeline& timeline,
                                        const Rate& rate, const std::wstring& stillRoot) {
  auto marker = std::make_shared<_JOV_UI_STATE_MARKER_INFO>();
  Positions read;
  // The elements may come in any order, so the loop only collects; track and position are settled
  // after it. Unknown names are ignored, and of a repeated element the last one counts.
  for (XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (XmlNameIs(child, "filePath")) {
      const std::wstring text = Utf8ToWide(child->GetText());
      // A path that does not fit drops the whole marker, since a shortened one would name another
      // file.
      if (!text.empty() && !platform::CopyToWideField(marker->filePath, LoadedPath(text, stillRoot))) {
        log.Warn(L"user marker skipped: still path of %d characters", static_cast<INT>(text.size()));
        return nullptr;
      }
    } else if (XmlNameIs(child, "comment")) {
      // The length that counts is the one after "\n" has grown to "\r\n", so a comment near the
      // limit can fail here although its stored text would fit.
      const std::wstring text = Replace(Utf8ToWide(child->GetText()), L"\n", L"\r\n");
      if (!platform::CopyToWideField(marker->comment, text)) {
        log.Warn(L"user marker skipped: comment of %d characters", static_cast<INT>(text.size()));
        return nullptr;
      }
    } else if (XmlNameIs(child, "trackNo")) {
      marker->trackNo = ReadXmlInt32(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "trackID")) {
      marker->trackID = ReadXmlInt32(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "markerType")) {
      marker->markerType = ReadXmlInt32(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "stillFileType")) {
      marker->stillFileType = ReadXmlInt32(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "userMarkerDetailType")) {
      marker->userMarkerDetailType = ReadXmlInt32(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "previewLayoutType")) {
      marker->previewLayoutType = ReadXmlInt32(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "marker27MHz")) {
      read.ticks = ReadXmlNumber(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "markerFrame")) {
      read.frame = ReadXmlNumber(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "markerMilliSec")) {
      read.ms = ReadXmlNumber(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "marker27MHzFromRecordStart")) {
      read.ticksFromStart = ReadXmlNumber(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "markerFrameFromRecordStart")) {
      read.frameFromStart = ReadXmlNumber(child, XmlPlusSign::Refused);
    } else if (XmlNameIs(child, "markerMilliSecFromRecordStart")) {
      read.msFromStart = ReadXmlNumber(child, XmlPlusSign::Refused);
    }
  }
  // A track ID other than -1 overrides the stored track number, as a track may stand elsewhere in
  // this timeline.
  if (marker->trackID != -1) {
    const INT before = marker->trackNo;
    const auto match = std::find(timeline.trackIDs.begin(), timeline.trackIDs.end(), marker->trackID);
    // With the IDs 10, 20, 30 a marker of ID 20 gets track number 1. An ID the timeline lacks ends
    // on track 0 rather than being dropped.
    marker->trackNo = match == timeline.trackIDs.end() ? 0 : static_cast<INT>(match - timeline.trackIDs.begin());
    log.Info(L"using track id, update track no : %d -> %d", before, marker->trackNo);
  }

  // A marker without any position element stands at frame 0.
  std::optional<INT64> frame = 0;
  // Ticks go before frames and frames before milliseconds; -1 counts as unset, and the next form
  // is tried.
  if (read.ticks && *read.ticks != -1)
    frame = rate.Down(*read.ticks, kTicksPerSecond);
  else if (read.frame && *read.frame != -1)
    frame = read.frame;
  else if (read.ms && *read.ms != -1)
    frame = rate.Down(*read.ms, kMillisecondsPerSecond);
  // A form counted from the recording's start replaces the result above, even a failed one. Here
  // -1 is not a sign for unset but a position like others. A stored 69 loads as frame 10 on a
  // timeline that begins at frame 59 and as 40 on one that begins at 29.
  if (read.ticksFromStart && rate.Known()) {
    // At 30000/1001 a frame lasts 900900 ticks: 62162100 ticks are 69 frames, and less a start
    // frame of 59 they give frame 10.
    frame = Narrow(CeilDiv(Wide{*read.ticksFromStart} * rate.num, rate.den * kTicksPerSecond) - rate.recordStartFrame);
  } else if (read.frameFromStart) {
    frame = Narrow(Wide{*read.frameFromStart} - rate.recordStartFrame);
  } else if (read.msFromStart && rate.Known()) {
    const auto ms = rate.Down(*read.msFromStart, kMillisecondsPerSecond);
    frame = ms ? Narrow(Wide{*ms} - rate.recordStartFrame) : std::nullopt;
  }
  // -1 passes as a marker without a position. The upper limit guards the cast to INT below; a
  // lower or higher value drops this marker and the rest of the list is still read.
  if (!frame || *frame < -1 || *frame > std::numeric_limits<INT>::max()) {
    log.Warn(L"user marker skipped: position outside the timeline. track ID : %d", marker->trackID);
    return nullptr;
  }
  marker->markerFrame = static_cast<INT>(*frame);
  log.Info(L"add user marker. track ID : %d, track no : %d, pos : %d, detail type : %08x, layout : %08x",
           marker->trackID, marker->trackNo, marker->markerFrame, static_cast<UINT>(marker->userMarkerDetailType),
           static_cast<UINT>(marker->previewLayoutType));
  return marker;
}

// Appends, so two elements naming the same preset add up in one list.
void ReadList(const CJovLog& log, XMLElement* list, const UserMarkerTimeline& timeline, const Rate& rate,
              const std::wstring& stillRoot, std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers) {
  for (XMLElement* element = FirstXmlChild(list, "marker"); element; element = element->NextSiblingElement())
    if (auto marker = ReadMarker(log, element, timeline, rate, stillRoot)) markers.push_back(std::move(marker));
}

}  // namespace

namespace UserMarkerFileHelper {

HRESULT LoadUserMarkerFile(const CJovLog& log, const std::wstring& path, const UserMarkerTimeline& timeline,
                           const std::wstring& stillRootFolder, MarkerPresetLists& presets) {
  log.Info(L"UserMarkerFileHelper::LoadUserMarkerFile(%s)", path.c_str());
  XmlDocumentHolder document;
  // Nothing has been written to presets yet, so a file that cannot be loaded leaves them as they
  // were.
  const HRESULT hr = XmlDocLoadFromFile(log.Get(), document, path);
  if (FAILED(hr)) return hr;
  XMLElement* root = document->RootElement();
  // The name has to match exactly, case included; the version and namespace attributes are not
  // looked at.
  if (!root || std::strcmp(root->Name(), kRootName) != 0) {
    log.Error(L"user marker file has no sov5client root");
    return E_FAIL;
  }
  return ReadMarkerXml(log, root, timeline, stillRootFolder, presets);
}

HRESULT ReadMarkerXml(const CJovLog& log, XMLElement* element, const UserMarkerTimeline& timeline,
                      const std::wstring& stillRootFolder, MarkerPresetLists& presets) {
  if (!element) return E_POINTER;
  const Rate rate(timeline);
  // The first preset sits directly below the element, outside markerPresetList, where
  // WriteMarkerXml puts it.
  ReadList(log, FirstXmlChild(element, "markerList"), timeline, rate, stillRootFolder, presets[0]);
  XMLElement* presetList = FirstXmlChild(element, "markerPresetList");
  for (XMLElement* preset = FirstXmlChild(presetList, "markerPreset"); preset; preset = preset->NextSiblingElement()) {
    XMLElement* presetNo = FirstXmlChild(preset, "presetNo");
    // A preset without a number adds its markers to the first one.
    const INT64 index = presetNo ? ReadXmlNumber(presetNo, XmlPlusSign::Refused) : 0;
    // Tested in 64 bits before the cast to size_t, which would turn a negative number into a huge
    // index. Only this preset is skipped.
    if (index < 0 || index >= static_cast<INT64>(presets.size())) {
      log.Warn(L"markerPreset with presetNo %I64d skipped", index);
      continue;
    }
    ReadList(log, FirstXmlChild(preset, "markerList"), timeline, rate, stillRootFolder,
             presets[static_cast<size_t>(index)]);
  }
  return S_OK;
}

HRESULT SaveUserMarkerFile(const CJovLog& log, const std::wstring& path, const UserMarkerTimeline& timeline,
                           const std::wstring& stillRootFolder, const MarkerPresetLists& presets) {
  log.Info(L"CMarkerManager::SaveUserMarkerFile(%s)", path.c_str());
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration());
  XMLElement* root = document->NewElement(kRootName);
  // The document owns the root from here on; WriteMarkerXml fills it in place.
  document->InsertEndChild(root);
  root->SetAttribute("xmlns:sov5client", kNamespace);
  root->SetAttribute("version", "1.00");
  const HRESULT written = WriteMarkerXml(log, root, timeline, stillRootFolder, presets);
  if (FAILED(written)) return written;
  return XmlDocSaveToFile(log.Get(), document, path);
}

// Adds to the element without removing children it already has. A null element is the one failure.
HRESULT WriteMarkerXml(const CJovLog& log, XMLElement* element, const UserMarkerTimeline& timeline,
                       const std::wstring& stillRootFolder, const MarkerPresetLists& presets) {
  if (!element) return E_POINTER;
  const Rate rate(timeline);
  // Written even when the first preset has no markers.
  WriteList(log, element->InsertNewChildElement("markerList"), presets[0], rate, stillRootFolder);
  // Made at the first preset that needs it. With markers in presets 0 and 3 the element gets a
  // markerList and a markerPresetList holding one markerPreset of number 3.
  XMLElement* presetList = nullptr;
  for (size_t index = 1; index < presets.size(); ++index) {
    // The test counts markers of every type, so a preset with clip markers alone still gets its
    // element, with an empty markerList.
    if (presets[index].empty()) continue;
    if (!presetList) presetList = element->InsertNewChildElement("markerPresetList");
    XMLElement* preset = presetList->InsertNewChildElement("markerPreset");
    AddXmlNumber(preset, "presetNo", static_cast<INT64>(index));
    WriteList(log, preset->InsertNewChildElement("markerList"), presets[index], rate, stillRootFolder);
  }
  return S_OK;
}

}  // namespace UserMarkerFileHelper
