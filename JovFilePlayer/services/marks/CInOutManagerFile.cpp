// The in/out file: the XML form of all six presets of the model.

#include <algorithm>
#include <cstring>
#include <limits>

#include <tinyxml2.h>

#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "JovFilePlayer/services/marks/InOutTimeForms.h"
#include "common/xml/XmlDocFile.h"
#include "common/xml/XmlFields.h"
#include "common/xml/XmlText.h"

using tinyxml2::XMLElement;

namespace {

// Save writes this name and Load refuses a document whose root differs, so changing it makes
// existing files unloadable.
constexpr char kRootName[] = "sov5client";
constexpr char kNamespace[] = "http://schemas.vyra.local/sov5client/InOutInfo";
// Feature 16: ranges carry an image overlay.
constexpr INT kFeatureOverlay = 16;
// Numbers may be written with a plus sign.
constexpr XmlPlusSign kPlus = XmlPlusSign::Accepted;

// Gives the free functions below what they need from the model. It refers to the model's log, so
// it must not outlive the call that builds it. The two flags are read once, so one track list is
// handled under the same settings throughout.
struct FileContext {
  const CJovLog& log;
  InOutTimeForms forms;
  bool trackNumberAsID;
  bool overlays;
};

// The three further forms of a set frame; -1 for a form not written.
struct WrittenForms {
  // These values serve the log line in WriteRange; the XML elements are added separately.
  INT64 ticks = -1;
  INT64 fromStart = -1;
  INT64 ticksFromStart = -1;
};

// For the prefix "in" the elements are in27MHz, inFromRecordStart and in27MHzFromRecordStart. A
// conversion without a result leaves its element out, and an unset frame gets none of them, so on
// reading the plain frame of -1 decides.
WrittenForms WriteForms(XMLElement* inout, const std::string& prefix, INT frame, const FileContext& context) {
  WrittenForms written;
  if (frame == -1) return written;
  if (const auto ticks = context.forms.FrameTo27MHz(frame)) {
    written.ticks = *ticks;
    AddXmlNumber(inout, (prefix + "27MHz").c_str(), *ticks);
  }
  if (const auto fromStart = context.forms.FrameFromRecordStart(frame)) {
    written.fromStart = *fromStart;
    AddXmlNumber(inout, (prefix + "FromRecordStart").c_str(), *fromStart);
  }
  if (const auto ticks = context.forms.FrameTo27MHzFromRecordStart(frame)) {
    written.ticksFromStart = *ticks;
    AddXmlNumber(inout, (prefix + "27MHzFromRecordStart").c_str(), *ticks);
  }
  return written;
}

void WriteOverlay(XMLElement* inout, const RovaImageOverlayParam& overlay) {
  XMLElement* element = inout->InsertNewChildElement("overlay");
  element->InsertNewChildElement("filePath")->SetText(WideToUtf8(overlay.filePath).c_str());
  AddXmlNumber(element, "x", overlay.x);
  AddXmlNumber(element, "y", overlay.y);
  AddXmlNumber(element, "fit", overlay.fit);
  AddXmlNumber(element, "enable", overlay.enable);
}

void WriteRange(XMLElement* list, INT trackID, const _IN_OUT_W_IMAGE_INFO& range, const FileContext& context) {
  XMLElement* inout = list->InsertNewChildElement("inout");
  // The plain frames are written even when unset, so a range with just an IN point is stored with
  // an out of -1.
  AddXmlNumber(inout, "in", range.in);
  AddXmlNumber(inout, "out", range.out);
  const WrittenForms in = WriteForms(inout, "in", range.in, context);
  const WrittenForms out = WriteForms(inout, "out", range.out, context);
  // An overlay without a file path is not stored, so such a range comes back without any overlay.
  if (context.overlays && range.overlay && range.overlay->filePath[0] != L'\0') WriteOverlay(inout, *range.overlay);
  context.log.Info(
      L"TrackID : %d, IN : %d, OUT :%d, IN(27MHz) : %I64d, OUT(27MHz) : %I64d, IN(from Rec) : %I64d, "
      L"OUT(from Rec) : %I64d, IN(27MHz, from Rec) : %I64d, OUT(27MHz, from Rec) : %I64d",
      trackID, range.in, range.out, in.ticks, out.ticks, in.fromStart, out.fromStart, in.ticksFromStart,
      out.ticksFromStart);
}

void WriteTracks(XMLElement* trackList, const std::vector<TRACK_INOUT_PTR>& tracks, const FileContext& context) {
  for (size_t index = 0; index < tracks.size(); ++index) {
    const _TRACK_INOUT& track = *tracks[index];
    INT trackID = track.trackID;
    if (context.trackNumberAsID) {
      // The track at index 2 is written with ID 3, which ReadTrackList turns back into index 2
      // under the same setting.
      trackID = static_cast<INT>(index) + 1;
      context.log.Info(L"Save TrackNo as TrackID. TrackID : %d, TrackNo : %d", trackID, static_cast<INT>(index));
    }
    XMLElement* element = trackList->InsertNewChildElement("track");
    AddXmlNumber(element, "trackID", trackID);
    XMLElement* inoutList = element->InsertNewChildElement("inoutList");
    // The file keeps the list order. The time order is not stored; ReadTrackList builds it again
    // by sorting.
    for (const auto& range : track.listOrder) WriteRange(inoutList, track.trackID, *range, context);
  }
}

// Lets WriteElements leave out a preset in which no track has a range.
bool HoldsRange(const std::vector<TRACK_INOUT_PTR>& tracks) {
  return std::any_of(tracks.begin(), tracks.end(), [](const auto& track) { return !track->listOrder.empty(); });
}

std::shared_ptr<RovaImageOverlayParam> ReadOverlay(XMLElement* element, const FileContext& context) {
  auto overlay = std::make_shared<RovaImageOverlayParam>();
  // These values stand when the file has no fit or enable element.
  overlay->fit = 1;
  overlay->enable = 1;
  for (XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (XmlNameIs(child, "filePath")) {
      const std::wstring path = Utf8ToWide(child->GetText());
      // A cut path would name another file: the overlay is left out instead.
      if (path.size() >= ROVA_IMAGE_OVERLAY_PATH_LENGTH) {
        context.log.Warn(L"overlay path of %d characters is too long, overlay skipped", static_cast<INT>(path.size()));
        return nullptr;
      }
      // Clearing the whole array first leaves the copied path terminated, and removes the tail of
      // a longer one if the element occurs twice.
      std::fill(std::begin(overlay->filePath), std::end(overlay->filePath), L'\0');
      std::copy(path.begin(), path.end(), overlay->filePath);
    } else if (XmlNameIs(child, "x")) {
      overlay->x = ReadXmlInt32(child, kPlus);
    } else if (XmlNameIs(child, "y")) {
      overlay->y = ReadXmlInt32(child, kPlus);
    } else if (XmlNameIs(child, "fit")) {
      overlay->fit = ReadXmlInt32(child, kPlus);
    } else if (XmlNameIs(child, "enable")) {
      overlay->enable = ReadXmlInt32(child, kPlus);
    }
  }
  return overlay;
}

// The forms read from one inout element; absent ones stay empty.
struct ReadForms {
  // An optional keeps an absent element apart from one that holds 0 or -1, which matters because a
  // present form overrides others in Resolve.
  std::optional<INT64> frame;
  std::optional<INT64> ticks;
  std::optional<INT64> fromStart;
  std::optional<INT64> ticksFromStart;
};

// Returns true when the element is one of the four forms for the prefix, so that the caller can
// try the next prefix otherwise. Names are compared whole, so in27MHz is not taken for in. A
// repeated element overwrites the earlier value.
[[nodiscard]] bool ReadForm(XMLElement* element, const char* prefix, ReadForms& forms) {
  const std::string name(prefix);
  if (XmlNameIs(element, name)) {
    forms.frame = ReadXmlNumber(element, kPlus);
  } else if (XmlNameIs(element, name + "27MHz")) {
    forms.ticks = ReadXmlNumber(element, kPlus);
  } else if (XmlNameIs(element, name + "FromRecordStart")) {
    forms.fromStart = ReadXmlNumber(element, kPlus);
  } else if (XmlNameIs(element, name + "27MHzFromRecordStart")) {
    forms.ticksFromStart = ReadXmlNumber(element, kPlus);
  } else {
    return false;
  }
  return true;
}

// Later forms win: the 27 MHz ticks over the frame, the record-start forms
// over both. nullopt when a form does not fit 64 bits or the rate is unknown.
std::optional<INT64> Resolve(const ReadForms& forms, bool clampAtZero, const char* name, const FileContext& context) {
  // Without any form the result is -1, the mark for an unset point.
  std::optional<INT64> frame = forms.frame.value_or(-1);
  if (forms.ticks) {
    // A conversion that fails replaces a readable plain frame by an empty result, and the range is
    // then dropped unless a record-start form below supplies a frame.
    frame = context.forms.FrameOf27MHz(*forms.ticks);
    if (frame) context.log.Info(L"%hs(27MHz) -> %hs(Frame) : %I64d", name, name, *frame);
  }
  // Of the two record-start forms the ticks take precedence. With an in of 100 and an
  // inFromRecordStart of 40, the 100 is ignored and 40 is counted from the record start.
  if (forms.ticksFromStart) {
    frame = context.forms.FrameOf27MHzFromRecordStart(*forms.ticksFromStart);
    // A point before the start of the timeline, say -5, becomes 0. Without the clamp IsFrame would
    // refuse it and the whole range would be lost.
    if (frame && clampAtZero) frame = std::max<INT64>(*frame, 0);
    if (frame) context.log.Info(L"%hs(27MHz, from Rec) -> %hs(Frame) : %I64d", name, name, *frame);
  } else if (forms.fromStart) {
    frame = context.forms.FrameOfFrameFromRecordStart(*forms.fromStart);
    if (frame && clampAtZero) frame = std::max<INT64>(*frame, 0);
    if (frame) context.log.Info(L"%hs(from Rec) -> %hs(Frame) : %I64d", name, name, *frame);
  }
  return frame;
}

// Lets -1 through as an unset point. The upper bound makes the casts to INT in ReadRange lossless:
// 2147483647 passes, 2147483648 does not.
bool IsFrame(const std::optional<INT64>& frame) {
  return frame && *frame >= -1 && *frame <= std::numeric_limits<INT>::max();
}

// Null when the range is dropped: no time at all, or a frame the timeline
// cannot hold (outside 32 bits or before its start).
IN_OUT_W_IMAGE_INFO_PTR ReadRange(XMLElement* element, INT trackID, const FileContext& context) {
  ReadForms in;
  ReadForms out;
  auto range = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
  for (XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    // Elements that are neither a form nor an overlay are skipped without notice, and so is an
    // overlay when the feature is off.
    if (ReadForm(child, "in", in) || ReadForm(child, "out", out)) continue;
    if (context.overlays && XmlNameIs(child, "overlay")) range->overlay = ReadOverlay(child, context);
  }
  context.log.Info(
      L"TrackID : %d, IN : %I64d, OUT :%I64d, IN(27MHz) : %I64d, OUT(27MHz) : %I64d, IN(from Rec) : "
      L"%I64d, OUT(from Rec) :%I64d, IN(27MHz, from Rec) : %I64d, OUT(27MHz, from Rec) : %I64d",
      trackID, in.frame.value_or(-1), out.frame.value_or(-1), in.ticks.value_or(-1), out.ticks.value_or(-1),
      in.fromStart.value_or(-1), out.fromStart.value_or(-1), in.ticksFromStart.value_or(-1),
      out.ticksFromStart.value_or(-1));
  // Only IN is clamped: a range that begins before the timeline is shortened to start at 0, while
  // one whose OUT resolves to -5 is dropped as a whole.
  const auto inFrame = Resolve(in, true, "IN", context);
  const auto outFrame = Resolve(out, false, "OUT", context);
  if (!IsFrame(inFrame) || !IsFrame(outFrame)) {
    context.log.Warn(L"TrackID : %d, range outside the timeline dropped", trackID);
    return nullptr;
  }
  range->in = static_cast<INT>(*inFrame);
  range->out = static_cast<INT>(*outFrame);
  // A range with neither point is dropped without a warning.
  if (range->in == -1 && range->out == -1) return nullptr;
  // Both points must be set, because -1 is a mark and not a small frame: 80 to 50 becomes 50 to
  // 80, but an IN of 80 with an unset OUT stays as it is.
  if (range->in != -1 && range->out != -1 && range->in > range->out) {
    context.log.Warn(L"IN frame over OUT Frame. so swap");
    std::swap(range->in, range->out);
  }
  return range;
}

void ReadRanges(XMLElement* track, _TRACK_INOUT& record, INT trackID, const FileContext& context) {
  XMLElement* inoutList = FirstXmlChild(track, "inoutList");
  for (XMLElement* element = FirstXmlChild(inoutList, "inout"); element; element = element->NextSiblingElement()) {
    if (auto range = ReadRange(element, trackID, context)) {
      // Both lists get the same object, so a later change to the range shows in both. Neither is
      // sorted yet; ReadTrackList does that for the model's own tracks once all elements are read.
      record.listOrder.push_back(range);
      record.timeOrder.push_back(std::move(range));
    }
  }
}

}  // namespace

HRESULT CInOutManager::Save(LPCWSTR path) {
  // Held until the file is written, so the document shows one consistent state and edits wait for
  // the save.
  CAutoLock held(&lock_);
  log_.Info(L"IN/OUT xml file save(%s)", path ? path : L"");
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration());
  XMLElement* root = document->NewElement(kRootName);
  document->InsertEndChild(root);
  root->SetAttribute("xmlns:sov5client", kNamespace);
  root->SetAttribute("version", "1.00");
  WriteElements(root);
  return XmlDocSaveToFile(log_.Get(), document, path ? path : L"");
}

HRESULT CInOutManager::SaveXml(XMLElement* element) {
  if (!element) return E_POINTER;
  CAutoLock held(&lock_);
  // Adds no declaration, root element or version; the track lists go directly below the caller's
  // element.
  WriteElements(element);
  return S_OK;
}

void CInOutManager::WriteElements(XMLElement* root) {
  const FileContext context{log_, InOutTimeForms(frameRateNum_, frameRateDen_, recordStart27MHz_), TrackNumberAsID(),
                            product_ && product_->IsPlayerFeatureEnabled(kFeatureOverlay)};
  XMLElement* trackList = root->InsertNewChildElement("trackList");
  // Preset 0 stands directly below the root and is written even when it has no ranges.
  WriteTracks(trackList, presets_[0].tracks, context);
  WriteTracks(trackList, presets_[0].foreignTracks, context);

  // Created with the first preset that has something to store. Ranges in presets 0 and 3 give one
  // trackList and a trackPresetList with a single entry, whose presetNo is 3.
  XMLElement* presetList = nullptr;
  for (INT index = 1; index < kPresetCount; ++index) {
    const Preset& preset = presets_[static_cast<size_t>(index)];
    // Leaving out an empty preset loses nothing, because loading clears all presets before it
    // reads.
    if (!HoldsRange(preset.tracks) && !HoldsRange(preset.foreignTracks)) continue;
    if (!presetList) presetList = root->InsertNewChildElement("trackPresetList");
    XMLElement* element = presetList->InsertNewChildElement("trackPreset");
    AddXmlNumber(element, "presetNo", index);
    XMLElement* list = element->InsertNewChildElement("trackList");
    WriteTracks(list, preset.tracks, context);
    WriteTracks(list, preset.foreignTracks, context);
  }
}

HRESULT CInOutManager::Load(LPCWSTR path) {
  {
    CAutoLock held(&lock_);
    log_.Info(L"IN/OUT xml file load(%s)", path ? path : L"");
    // The document is read and checked before the model changes, so a file
    // that does not load leaves the ranges and the undo history as they were.
    XmlDocumentHolder document;
    const HRESULT hr = XmlDocLoadFromFile(log_.Get(), document, path ? path : L"");
    if (FAILED(hr)) return hr;
    XMLElement* root = document->RootElement();
    if (!root) {
      log_.Error(L"file is broken");
      return E_FAIL;
    }
    if (std::strcmp(root->Name(), kRootName) != 0) {
      log_.Error(L"root name is not match : %s", Utf8ToWide(root->Name()).c_str());
      return E_FAIL;
    }
    ReplaceByElements(root);
  }
  // Sent after the block above has released this function's hold on the lock, when the new ranges
  // are complete.
  PostInOutChanged(0);
  return S_OK;
}

HRESULT CInOutManager::LoadXml(XMLElement* element) {
  if (!element) return E_POINTER;
  {
    CAutoLock held(&lock_);
    // The element's name is not checked here, since it belongs to the caller's document.
    ReplaceByElements(element);
  }
  PostInOutChanged(0);
  return S_OK;
}

void CInOutManager::ReplaceByElements(XMLElement* root) {
  currentPreset_ = 0;
  // Old commands refer to ranges and list positions that vanish below, so undoing them would no
  // longer fit. A new object is set instead of emptying the old one, so a pointer taken earlier
  // still refers to the old history.
  commandManager = std::make_shared<CCommandInOutManager>();
  for (Preset& preset : presets_) {
    // The records are emptied, not replaced, so track IDs and sort settings survive a load and
    // pointers from GetTrackInOut keep referring to the live tracks.
    for (const auto& track : preset.tracks) {
      track->listOrder.clear();
      track->timeOrder.clear();
    }
    preset.foreignTracks.clear();
  }

  ReadTrackList(0, FirstXmlChild(root, "trackList"));
  XMLElement* presetList = FirstXmlChild(root, "trackPresetList");
  for (XMLElement* element = FirstXmlChild(presetList, "trackPreset"); element;
       element = element->NextSiblingElement()) {
    XMLElement* presetNo = FirstXmlChild(element, "presetNo");
    // An entry without a number counts as preset 0, and its ranges join those already read from
    // the main track list.
    const INT64 index = presetNo ? ReadXmlNumber(presetNo, kPlus) : 0;
    if (index < 0 || index >= kPresetCount) {
      log_.Warn(L"trackPreset with presetNo %I64d skipped", index);
      continue;
    }
    ReadTrackList(static_cast<INT>(index), FirstXmlChild(element, "trackList"));
  }
}

bool CInOutManager::TrackNumberAsID() { return product_ && product_->GetPlayerExtraValue() != 0; }

void CInOutManager::ReadTrackList(INT presetIndex, tinyxml2::XMLElement* trackList) {
  if (!trackList) return;
  const FileContext context{log_, InOutTimeForms(frameRateNum_, frameRateDen_, recordStart27MHz_), TrackNumberAsID(),
                            product_ && product_->IsPlayerFeatureEnabled(kFeatureOverlay)};
  Preset& preset = presets_[static_cast<size_t>(presetIndex)];
  for (XMLElement* track = FirstXmlChild(trackList, "track"); track; track = track->NextSiblingElement()) {
    XMLElement* idElement = FirstXmlChild(track, "trackID");
    // Without an ID the ranges cannot be assigned to a track, so the element is passed over.
    if (!idElement) continue;
    const INT trackID = ReadXmlInt32(idElement, kPlus);
    if (context.trackNumberAsID) {
      // With three tracks, IDs 1 to 3 select indexes 0 to 2, while 0 and 4 are skipped. The test
      // against 1 comes first because a negative ID would turn into a huge number in the cast.
      if (trackID < 1 || static_cast<size_t>(trackID) > preset.tracks.size()) {
        log_.Warn(L"Read TrackID as TrackNo. TrackID : %d is greater than track count", trackID);
        continue;
      }
      log_.Info(L"Read TrackID as TrackNo. TrackID : %d -> TrackNo : %d", trackID, trackID - 1);
      ReadRanges(track, *preset.tracks[static_cast<size_t>(trackID - 1)], trackID, context);
      continue;
    }
    // If two tracks share an ID, the first one receives the ranges.
    auto match = std::find_if(preset.tracks.begin(), preset.tracks.end(),
                              [trackID](const auto& record) { return record->trackID == trackID; });
    if (match != preset.tracks.end()) {
      ReadRanges(track, **match, trackID, context);
    } else {
      // A track of another content: kept as it is and written back on save.
      auto foreign = std::make_shared<_TRACK_INOUT>();
      foreign->trackID = trackID;
      ReadRanges(track, *foreign, trackID, context);
      preset.foreignTracks.push_back(std::move(foreign));
    }
  }
  // Needed because ranges were appended in file order. SortTrack takes the lock again, which its
  // re-entrance allows. Foreign tracks are left out and keep the order of the file.
  for (INT track = 0; track < static_cast<INT>(preset.tracks.size()); ++track) (void)SortTrack(presetIndex, track);
}
