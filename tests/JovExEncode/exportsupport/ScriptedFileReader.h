/*
 * A test fills in public fields and the reader answers from them, without opening or decoding a
 * file. The optional fields also decide which interfaces the object admits to: FindInterface hides
 * an interface while its field is unset, so code under test sees a plain reader until the test
 * says otherwise. The methods behind those interfaces count on this and use their field without
 * checking it. Calls that would need real media return E_NOTIMPL or E_FAIL.
 */
#pragma once
// A file reader on a test's timeline: its path, stream format, frame count
// and video format as the test sets them, and, only when set, the faces of
// a proxy reader (the original's path), a section reader (its offset) and
// a frame-rate converter (its source frames), and the channel map, timed
// image overlays and masks of a reader that has them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RovaImageOverlay.h"
#include "RovaReader.h"
#include "RovaReaderControls.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class ScriptedFileReader final
    : public platform::ComObject<IRovaFileReader, IRovaProxyFileInfo, IRovaSectionFileReader,
                                 IRovaFrameRateConvertReader, IRovaFileReaderAudioChannelMap,
                                 IRovaFileReaderImageOverlayControl, IRovaFileReaderMaskControl> {
 public:
  static platform::ComPtr<ScriptedFileReader> Create(std::wstring path) {
    return platform::ComPtr<ScriptedFileReader>(new ScriptedFileReader(std::move(path)));
  }

  // Fields may be changed after Create, and the next call answers with the new value.
  std::wstring path;
  RovaStreamFormat format{RovaVideo_H264, RovaAudio_Aac, RovaContainer_Mp4};
  INT totalFrames = 0;
  platform::ComPtr<IRovaVideoInfo> videoInfo;
  // From here on, an unset value means that the reader lacks the matching interface. For overlays
  // and masks, an empty list differs from an unset one: the interface is there and counts 0.
  std::optional<std::wstring> originalPath;
  std::optional<INT> sectionOffset;
  // Maps a frame of the converted stream to a frame of the source. It is called from a noexcept
  // method, so a function that throws ends the program.
  std::function<INT(INT)> sourceFrameOf;
  std::optional<AUDIO_CHANNEL_MAP> channelMap;
  struct Overlay {
    // The frames are handed out as they are; nothing here orders them or checks them against
    // totalFrames.
    INT start = 0;
    INT end = 0;
    platform::ComPtr<IRovaImageOverlay> image;
  };
  std::optional<std::vector<Overlay>> overlays;
  std::optional<std::vector<MASK_INFO>> masks;

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return S_OK; }
  // Hands out the string's own buffer, which is valid only while the reader lives and path is not
  // changed.
  HRESULT GetPath(const wchar_t** out) noexcept override {
    *out = path.c_str();
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat* out) noexcept override {
    *out = format;
    return S_OK;
  }
  // Fails until the test sets videoInfo, which lets a test play a file whose video format cannot
  // be told.
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    if (!videoInfo) return E_FAIL;
    videoInfo.CopyTo(out);
    return S_OK;
  }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT* frames) noexcept override {
    *frames = totalFrames;
    return S_OK;
  }
  HRESULT GetAudioInfo(IRovaAudioInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

  HRESULT SetProxyFilePath(const wchar_t*) noexcept override { return E_NOTIMPL; }
  // Dereferences originalPath unchecked. That holds for callers that came through the interface
  // query; a test calling it directly on the class must set the path first.
  HRESULT GetProxyFilePath(const wchar_t** out) noexcept override {
    *out = originalPath->c_str();
    return S_OK;
  }

  HRESULT GetOffsetFrame(INT* frame) noexcept override {
    *frame = *sectionOffset;
    return S_OK;
  }
  HRESULT GetSourceTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioOffset(INT64*) noexcept override { return E_FAIL; }
  HRESULT GetSourceAudioLength(INT64*) noexcept override { return E_FAIL; }

  UINT64 GetFrameRate() noexcept override { return 0; }
  // With a sourceFrameOf that doubles its argument, frame 10 gives source frame 20. No range is
  // checked.
  HRESULT ConvertFrameIndex(INT frame, INT* sourceFrame) noexcept override {
    *sourceFrame = sourceFrameOf(frame);
    return S_OK;
  }

  HRESULT SetChannelMap(const AUDIO_CHANNEL_MAP*) noexcept override { return E_NOTIMPL; }
  HRESULT GetChannelMap(AUDIO_CHANNEL_MAP* map) noexcept override {
    *map = *channelMap;
    return S_OK;
  }
  HRESULT Reset() noexcept override { return E_NOTIMPL; }

  HRESULT AddOverlay(INT, INT, IRovaImageOverlay*, UINT64) noexcept override { return E_NOTIMPL; }
  INT GetOverlayCount() noexcept override { return static_cast<INT>(overlays->size()); }
  // An index outside 0 to count - 1 is refused before the outputs are touched. With two overlays,
  // 0 and 1 are valid and 2 gives E_INVALIDARG.
  HRESULT GetOverlay(INT index, INT* start, INT* end, IRovaImageOverlay** image, UINT64*) noexcept override {
    if (index < 0 || index >= GetOverlayCount()) return E_INVALIDARG;
    const Overlay& overlay = (*overlays)[static_cast<size_t>(index)];
    *start = overlay.start;
    *end = overlay.end;
    overlay.image.CopyTo(image);
    return S_OK;
  }
  HRESULT FindOverlay(UINT64, INT*, INT*, IRovaImageOverlay**) noexcept override { return E_NOTIMPL; }
  HRESULT RemoveOverlay(INT) noexcept override { return E_NOTIMPL; }
  HRESULT RemoveOverlayById(UINT64) noexcept override { return E_NOTIMPL; }
  HRESULT ClearOverlays() noexcept override { return E_NOTIMPL; }

  // Appends a copy of the mask and ignores the second argument, so the list can be inspected
  // afterwards through masks.
  HRESULT AddMask(const MASK_INFO* mask, INT) noexcept override {
    masks->push_back(*mask);
    return S_OK;
  }
  INT GetMaskCount() noexcept override { return static_cast<INT>(masks->size()); }
  // The pointer leads into the vector itself. Adding or clearing masks may invalidate it, so it
  // must not be kept across such calls.
  HRESULT GetMask(INT index, const MASK_INFO** mask) noexcept override {
    if (index < 0 || index >= GetMaskCount()) return E_INVALIDARG;
    *mask = &(*masks)[static_cast<size_t>(index)];
    return S_OK;
  }
  HRESULT RemoveMask(INT) noexcept override { return E_NOTIMPL; }
  HRESULT ClearMasks() noexcept override {
    masks->clear();
    return S_OK;
  }

 protected:
  // Each optional interface is tied to one field here. An interface added to the base list needs
  // its own line, or it is visible even when its field is unset. Other interfaces go straight to
  // ComObject.
  void* FindInterface(REFIID iid) noexcept override {
    if ((iid == platform::IidOf<IRovaProxyFileInfo>() && !originalPath) ||
        (iid == platform::IidOf<IRovaSectionFileReader>() && !sectionOffset) ||
        (iid == platform::IidOf<IRovaFrameRateConvertReader>() && !sourceFrameOf) ||
        (iid == platform::IidOf<IRovaFileReaderAudioChannelMap>() && !channelMap) ||
        (iid == platform::IidOf<IRovaFileReaderImageOverlayControl>() && !overlays) ||
        (iid == platform::IidOf<IRovaFileReaderMaskControl>() && !masks))
      return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  // Private, so that readers are made through Create and are held by a ComPtr from the start.
  explicit ScriptedFileReader(std::wstring filePath) : path(std::move(filePath)) {}
};
