/*
 * Reports a picture format built from the size and pixel aspect given at creation, and stores the
 * masks added through its mask control. Masks are held in the order they were added and can be
 * read back by index until they are cleared. Opening, reading buffers and the stream queries are
 * not implemented, so it serves code that needs just the picture's geometry and the masks.
 */
#pragma once
// A file reader for the mask tests: a picture of a set size (none for an
// audio file), with or without a mask control, that keeps the masks it was
// given and counts how often they were cleared.

#include <vector>

#include "RovaReaderControls.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class MaskRecordingReader final : public platform::ComObject<IRovaFileReader, IRovaFileReaderMaskControl> {
 public:
  // width or height 0: the reader has no picture.
  static platform::ComPtr<MaskRecordingReader> Create(INT width, INT height, bool maskControl = true,
                                                      UINT64 pixelAspect = RovaMakePair(1, 1)) {
    return platform::ComPtr<MaskRecordingReader>(new MaskRecordingReader(width, height, maskControl, pixelAspect));
  }

  // Holds the masks added since the last clear, as copies of the structures passed in.
  std::vector<MASK_INFO> masks;
  int clears = 0;

  // IRovaFileReader
  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return S_OK; }
  // The path is a string literal, so the pointer stays valid even after the reader is gone.
  HRESULT GetPath(const wchar_t** path) noexcept override {
    *path = L"";
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    if (!out) return E_POINTER;
    // Negative sizes count as no picture too, and the check keeps them from turning into huge
    // values in the unsigned casts below.
    if (width_ <= 0 || height_ <= 0) return E_FAIL;
    platform::ComPtr<IRovaVideoInfo> info;
    HRESULT hr = CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    info->SetSize(RovaMakePair(static_cast<UINT>(width_), static_cast<UINT>(height_)));
    // An info object without IRovaVideoInfo2 keeps its own pixel aspect, and hr stays at the
    // success of its creation.
    if (const auto info2 = platform::QueryAs<IRovaVideoInfo2>(info.Get()))
      hr = info2->SetPixelAspectRatio(pixelAspect_);
    // Detach passes the reference on to the caller. On failure the caller's pointer is left
    // untouched and info releases the object.
    if (SUCCEEDED(hr)) *out = info.Detach();
    return hr;
  }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioInfo(IRovaAudioInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

  // IRovaFileReaderMaskControl
  HRESULT AddMask(const MASK_INFO* mask, INT) noexcept override {
    masks.push_back(*mask);
    return S_OK;
  }
  INT GetMaskCount() noexcept override { return static_cast<INT>(masks.size()); }
  HRESULT GetMask(INT index, const MASK_INFO** mask) noexcept override {
    // Valid indexes run from 0 to the count less one. The pointer handed out leads into the
    // vector, so a later AddMask or ClearMasks can make it invalid.
    if (index < 0 || index >= GetMaskCount()) return E_INVALIDARG;
    *mask = &masks[static_cast<size_t>(index)];
    return S_OK;
  }
  HRESULT RemoveMask(INT) noexcept override { return E_NOTIMPL; }
  HRESULT ClearMasks() noexcept override {
    masks.clear();
    // Counts calls, not removed masks, so clearing an empty list counts as well.
    ++clears;
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    // Without mask control the query for that interface finds nothing, although the class still
    // implements it. The flag is fixed at creation, so the answer does not change during a test.
    if (iid == platform::IidOf<IRovaFileReaderMaskControl>() && !maskControl_) return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  MaskRecordingReader(INT width, INT height, bool maskControl, UINT64 pixelAspect)
      : width_(width), height_(height), maskControl_(maskControl), pixelAspect_(pixelAspect) {}

  INT width_;
  INT height_;
  bool maskControl_;
  UINT64 pixelAspect_;
};
