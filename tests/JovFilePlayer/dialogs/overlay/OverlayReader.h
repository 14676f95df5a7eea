#pragma once
// A reader of one file on a track that only keeps its image overlay list,
// as the reader engine's overlay control does: entries in order, each with
// its span, overlay object and id.

#include <vector>

#include "RovaReaderControls.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class OverlayReader final : public platform::ComObject<IRovaFileReader, IRovaFileReaderImageOverlayControl> {
 public:
  struct Entry {
    INT start;
    INT end;
    platform::ComPtr<IRovaImageOverlay> image;
    UINT64 id;
  };
  const std::vector<Entry>& Entries() const { return entries_; }

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT GetPath(const wchar_t**) noexcept override { return E_NOTIMPL; }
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

  HRESULT AddOverlay(INT start, INT end, IRovaImageOverlay* image, UINT64 id) noexcept override {
    entries_.push_back({start, end, platform::ComPtr<IRovaImageOverlay>(image), id});
    return S_OK;
  }
  INT GetOverlayCount() noexcept override { return static_cast<INT>(entries_.size()); }
  HRESULT GetOverlay(INT index, INT* start, INT* end, IRovaImageOverlay** image, UINT64* id) noexcept override {
    if (index < 0 || index >= GetOverlayCount()) return E_INVALIDARG;
    const Entry& entry = entries_[static_cast<std::size_t>(index)];
    if (start) *start = entry.start;
    if (end) *end = entry.end;
    if (image) *image = platform::ComPtr<IRovaImageOverlay>(entry.image).Detach();
    if (id) *id = entry.id;
    return S_OK;
  }
  HRESULT FindOverlay(UINT64, INT*, INT*, IRovaImageOverlay**) noexcept override { return E_NOTIMPL; }
  HRESULT RemoveOverlay(INT index) noexcept override {
    if (index < 0 || index >= GetOverlayCount()) return E_INVALIDARG;
    entries_.erase(entries_.begin() + index);
    return S_OK;
  }
  HRESULT RemoveOverlayById(UINT64 id) noexcept override {
    for (auto at = entries_.begin(); at != entries_.end(); ++at) {
      if (at->id != id) continue;
      entries_.erase(at);
      return S_OK;
    }
    return E_INVALIDARG;
  }
  HRESULT ClearOverlays() noexcept override {
    entries_.clear();
    return S_OK;
  }

 private:
  std::vector<Entry> entries_;
};
