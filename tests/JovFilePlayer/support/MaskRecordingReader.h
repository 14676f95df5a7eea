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

  std::vector<MASK_INFO> masks;
  int clears = 0;

  // IRovaFileReader
  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) override { return E_NOTIMPL; }
  HRESULT Close() override { return S_OK; }
  HRESULT GetPath(const wchar_t** path) override {
    *path = L"";
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat*) override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) override {
    if (!out) return E_POINTER;
    if (width_ <= 0 || height_ <= 0) return E_FAIL;
    platform::ComPtr<IRovaVideoInfo> info;
    HRESULT hr = CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    info->SetSize(RovaMakePair(static_cast<UINT>(width_), static_cast<UINT>(height_)));
    if (const auto info2 = platform::QueryAs<IRovaVideoInfo2>(info.Get()))
      hr = info2->SetPixelAspectRatio(pixelAspect_);
    if (SUCCEEDED(hr)) *out = info.Detach();
    return hr;
  }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT*) override { return E_NOTIMPL; }
  HRESULT GetAudioInfo(IRovaAudioInfo**) override { return E_NOTIMPL; }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) override { return E_NOTIMPL; }
  HRESULT Activate(INT) override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) override { return E_NOTIMPL; }

  // IRovaFileReaderMaskControl
  HRESULT AddMask(const MASK_INFO* mask, INT) override {
    masks.push_back(*mask);
    return S_OK;
  }
  INT GetMaskCount() override { return static_cast<INT>(masks.size()); }
  HRESULT GetMask(INT index, const MASK_INFO** mask) override {
    if (index < 0 || index >= GetMaskCount()) return E_INVALIDARG;
    *mask = &masks[static_cast<size_t>(index)];
    return S_OK;
  }
  HRESULT RemoveMask(INT) override { return E_NOTIMPL; }
  HRESULT ClearMasks() override {
    masks.clear();
    ++clears;
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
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
