#pragma once
// Recording stand-ins of the open clip for the player core's tests: file
// readers with an optional audio channel map, the timeline's tracks, and
// in/out and marker managers that write and read one element each. Every
// manager call lands in one shared list, in order.

#include <tinyxml2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/services/clipservices/ClipServices.h"
#include "JovMarkerManager.h"
#include "RovaReaderControls.h"
#include "common/xml/XmlDocFile.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

using CallList = std::vector<std::wstring>;

// Writes text (a document of one root element when empty) as the real
// managers write their files.
inline HRESULT SaveSmallXml(LPCWSTR path, const char* root, const std::string& text = {}) {
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  // With no text the file holds a single empty root element. Otherwise root is ignored and text
  // must be a whole document; if it does not parse, E_FAIL is returned and nothing is written.
  if (text.empty())
    document->InsertEndChild(document->NewElement(root));
  else if (document->Parse(text.c_str()) != tinyxml2::XML_SUCCESS)
    return E_FAIL;
  return XmlDocSaveToFile(nullptr, document, path);
}

class FakeFileReader final : public platform::ComObject<IRovaFileReader, IRovaFileReaderAudioChannelMap> {
 public:
  // channels < 0: the reader has no channel map.
  static platform::ComPtr<FakeFileReader> Create(std::wstring path, INT channels = -1) {
    return platform::ComPtr<FakeFileReader>(new FakeFileReader(std::move(path), channels));
  }
  AUDIO_CHANNEL_MAP map{};
  // Counts SetChannelMap calls, so a test can tell writing an equal map again from not writing at
  // all.
  int setCount = 0;

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT GetPath(const wchar_t** path) noexcept override {
    *path = path_.c_str();
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioInfo(IRovaAudioInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

  HRESULT SetChannelMap(const AUDIO_CHANNEL_MAP* value) noexcept override {
    map = *value;
    ++setCount;
    return S_OK;
  }
  HRESULT GetChannelMap(AUDIO_CHANNEL_MAP* value) noexcept override {
    *value = map;
    return S_OK;
  }
  HRESULT Reset() noexcept override { return S_OK; }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    if (iid == platform::IidOf<IRovaFileReaderAudioChannelMap>() && !hasMap_) return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  FakeFileReader(std::wstring path, INT channels) : path_(std::move(path)), hasMap_(channels >= 0) {
    map.channelCount = channels;
    // Starts with the identity map: output i takes source i alone, so outputs 0, 1 and 2 hold the
    // bits 1, 2 and 4. An entry is one byte, so the pattern works for eight outputs at most.
    for (int i = 0; i < AUDIO_CHANNEL_MAP_OUTPUTS; ++i) map.sourceBits[i] = static_cast<BYTE>(1u << i);
  }
  std::wstring path_;
  bool hasMap_;
};

class FakeTimeline final : public TimelineFileService {
 public:
  std::vector<std::vector<platform::ComPtr<FakeFileReader>>> tracks;

  INT GetTrackCount() override { return static_cast<INT>(tracks.size()); }
  INT GetFileCount(INT track) override {
    // A track outside the range counts as having no files. GetFileReader relies on this: its check
    // of the file index against the count also rejects a bad track, before tracks is indexed.
    return track >= 0 && track < GetTrackCount() ? static_cast<INT>(tracks[static_cast<std::size_t>(track)].size()) : 0;
  }
  platform::ComPtr<IRovaFileReader> GetFileReader(INT track, INT file) override {
    if (file < 0 || file >= GetFileCount(track)) return {};
    return platform::ComPtr<IRovaFileReader>(
        tracks[static_cast<std::size_t>(track)][static_cast<std::size_t>(file)].Get());
  }
};

class RecordingInOutManager final : public InOutManagerService {
 public:
  explicit RecordingInOutManager(CallList& calls) : calls_(calls) {}
  HRESULT result = S_OK;
  // What Save writes; a bare root when empty.
  std::string fileText;

  HRESULT Save(LPCWSTR path) override {
    calls_.push_back(L"InOut.Save");
    // The call is recorded before result is looked at, so a save set to fail still shows in the
    // list but leaves no file behind.
    return FAILED(result) ? result : SaveSmallXml(path, "inout", fileText);
  }
  HRESULT SaveXml(tinyxml2::XMLDocument&, tinyxml2::XMLElement* element) override {
    calls_.push_back(L"InOut.SaveXml");
    // Unlike Save, this writes its element even when result is a failure, so a test can see what
    // the caller does with a partly filled document.
    element->InsertNewChildElement("trackList")->InsertNewChildElement("track")->SetAttribute("no", 0);
    return result;
  }
  HRESULT LoadXml(tinyxml2::XMLDocument&, tinyxml2::XMLElement* element) override {
    // The recorded name tells whether the element passed in holds the trackList that SaveXml
    // writes, and so whether the caller found the right part of the document.
    calls_.push_back(element->FirstChildElement("trackList") ? L"InOut.LoadXml(trackList)" : L"InOut.LoadXml()");
    return result;
  }

 private:
  CallList& calls_;
};

class RecordingMaskPresetManager final : public MaskPresetManagerService {
 public:
  explicit RecordingMaskPresetManager(CallList& calls) : calls_(calls) {}
  // Load and save have separate results, so one can fail while the other succeeds.
  HRESULT loadResult = S_OK;
  HRESULT saveResult = S_OK;

  HRESULT Load() override {
    calls_.push_back(L"MaskPreset.Load");
    return loadResult;
  }
  HRESULT Save() override {
    calls_.push_back(L"MaskPreset.Save");
    return saveResult;
  }
  void ResetDocument() override { calls_.push_back(L"MaskPreset.ResetDocument"); }

 private:
  CallList& calls_;
};

class RecordingMarkerManager final : public platform::ComObject<IJovMarkerManager> {
 public:
  static platform::ComPtr<RecordingMarkerManager> Create(CallList& calls) {
    return platform::ComPtr<RecordingMarkerManager>(new RecordingMarkerManager(calls));
  }
  HRESULT result = S_OK;
  // What SaveUserMarkerFile writes; a bare root when empty.
  std::string fileText;
  // Sees the file LoadUserMarkerFile is given.
  std::function<void(const std::wstring&)> onLoadFile;

  HRESULT LoadFromContentParser(IPaxContentParser*, LPCWSTR) noexcept override { return E_NOTIMPL; }
  HRESULT LoadUserMarkerFile(LPCWSTR path) noexcept override {
    calls_.push_back(L"Marker.LoadUserMarkerFile");
    if (onLoadFile) onLoadFile(path);
    return result;
  }
  HRESULT SaveUserMarkerFile(LPCWSTR path) noexcept override {
    calls_.push_back(L"Marker.SaveUserMarkerFile");
    return FAILED(result) ? result : SaveSmallXml(path, "sov5client", fileText);
  }
  HRESULT LoadUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>&,
                            tinyxml2::XMLElement* element) noexcept override {
    calls_.push_back(element->FirstChildElement("markerList") ? L"Marker.LoadUserMarkerXml(markerList)"
                                                              : L"Marker.LoadUserMarkerXml()");
    return result;
  }
  HRESULT SaveUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>&,
                            tinyxml2::XMLElement* element) noexcept override {
    calls_.push_back(L"Marker.SaveUserMarkerXml");
    element->InsertNewChildElement("markerList")->InsertNewChildElement("marker")->SetText("Müller");
    return result;
  }
  HRESULT AddMarker(INT, INT, INT, INT, LPCWSTR, INT, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Refresh() noexcept override { return S_OK; }
  INT GetMarkerCount() noexcept override { return 0; }
  HRESULT GetMarker(INT, JOV_UI_STATE_MARKER_INFO_PTR&) noexcept override { return E_INVALIDARG; }
  HRESULT DeleteMarker(INT, BOOL) noexcept override { return E_INVALIDARG; }
  HRESULT SetSortOrder(INT, INT) noexcept override { return S_OK; }
  INT GetSortKey() noexcept override { return 0; }
  INT IsSortAscending() noexcept override { return 1; }
  MarkerPositions GetMarkerPositions() noexcept override {
    return std::make_shared<const std::vector<MarkerPosition>>(positions_);
  }
  HRESULT MakeStillFilePath(INT, INT, INT, INT, std::wstring&) noexcept override { return E_NOTIMPL; }
  std::wstring GetStillFolder() noexcept override { return {}; }

 private:
  explicit RecordingMarkerManager(CallList& calls) : calls_(calls) {}
  CallList& calls_;
  std::vector<MarkerPosition> positions_;
};
