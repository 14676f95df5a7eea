/*
 * Serves audio from a byte vector through the file reader interface, so that the waveform code can
 * be run without a decoder. Tests shape it before use with a stop position, a declared length, a
 * path or overlays, then hand it to the code under test, which asks for the format and length and
 * pulls samples by position. Calls that have no role here answer E_NOTIMPL, while opening, closing
 * and activating succeed without doing anything.
 */
#pragma once
// A reader of interleaved PCM held in memory, for the waveform tests. A
// stop position lets a test set an event when the writer reads there.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "RovaAudio.h"
#include "RovaFileReader.h"
#include "RovaImageOverlay.h"
#include "RovaReaderControls.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Result.h"

class FixedAudioInfo final : public platform::ComObject<IRovaAudioInfo> {
 public:
  FixedAudioInfo(INT rate, INT bits, INT channels) : rate_(rate), bits_(bits), channels_(channels) {}
  HRESULT SetSamplesPerSec(INT) noexcept override { return E_NOTIMPL; }
  HRESULT SetBitsPerSample(INT) noexcept override { return E_NOTIMPL; }
  HRESULT SetChannels(INT) noexcept override { return E_NOTIMPL; }
  INT GetSamplesPerSec() noexcept override { return rate_; }
  INT GetBitsPerSample() noexcept override { return bits_; }
  INT GetChannels() noexcept override { return channels_; }
  // Bytes of one sample across all channels: 16-bit stereo gives 2 * 16 / 8 = 4.
  INT GetBlockAlign() noexcept override { return channels_ * bits_ / 8; }
  INT GetAvgBytesPerSec() noexcept override { return rate_ * GetBlockAlign(); }
  HRESULT Clone(IRovaAudioInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT CopyTo(IRovaAudioInfo*) noexcept override { return E_NOTIMPL; }

 private:
  INT rate_, bits_, channels_;
};

class FixedOverlay final : public platform::ComObject<IRovaImageOverlay> {
 public:
  FixedOverlay(const wchar_t* path, INT enable) : param_{} {
    // wcsncpy adds no terminator when the path fills the count; stopping one short keeps the zero
    // that param_{} put in the last place.
    std::wcsncpy(param_.filePath, path, ROVA_IMAGE_OVERLAY_PATH_LENGTH - 1);
    param_.enable = enable;
  }
  HRESULT SetParam(const RovaImageOverlayParam*) noexcept override { return E_NOTIMPL; }
  // The caller gets a pointer into this object, valid only as long as the overlay lives.
  HRESULT GetParam(const RovaImageOverlayParam** param) noexcept override {
    *param = &param_;
    return S_OK;
  }
  HRESULT Clone(IRovaImageOverlay**) noexcept override { return E_NOTIMPL; }
  HRESULT CopyTo(IRovaImageOverlay*) noexcept override { return E_NOTIMPL; }

 private:
  RovaImageOverlayParam param_;
};

class PcmFileReader final : public platform::ComObject<IRovaFileReader, IRovaFileReaderImageOverlayControl> {
 public:
  PcmFileReader(INT rate, INT bits, INT channels, std::vector<std::uint8_t> pcm)
      : rate_(rate), bits_(bits), channels_(channels), pcm_(std::move(pcm)) {}

  // The event is set when a read reaches this sample.
  void StopAt(INT64 sample, platform::Event* event) {
    // The event is borrowed and must outlive the reads. StopAt(-1, nullptr) disarms the stop.
    stopSample_ = sample;
    stopEvent_ = event;
  }
  int Reads() const { return reads_; }
  // The length told, longer than the PCM: a decoder that ends early.
  void DeclareLength(INT64 frames) { declaredFrames_ = frames; }
  void SetPath(std::wstring path) { path_ = std::move(path); }

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT GetPath(const wchar_t** path) noexcept override {
    // Without SetPath the reader acts as one that has no path. The pointer given otherwise goes
    // stale with the next SetPath.
    if (path_.empty()) return E_FAIL;
    *path = path_.c_str();
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
  // Each call makes a new info object; Detach passes its reference on to the caller, who has to
  // release it.
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override {
    platform::ComPtr<IRovaAudioInfo> info(new FixedAudioInfo(rate_, bits_, channels_));
    *out = info.Detach();
    return S_OK;
  }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  // In frames, not bytes. A declared length of 0 counts too, as only a negative value means none
  // was declared.
  HRESULT GetAudioLength(INT64* length) noexcept override {
    *length = declaredFrames_ >= 0 ? declaredFrames_ : static_cast<INT64>(pcm_.size()) / BlockAlign();
    return S_OK;
  }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) noexcept override {
    ++reads_;
    // The range is half open: a read of 100 from 900 covers 999 but not 1000. The event is set
    // before the copy and the read still delivers its samples, so stopping is left to the caller.
    if (stopEvent_ && position <= stopSample_ && stopSample_ < position + count) stopEvent_->Set();
    const INT64 total = static_cast<INT64>(pcm_.size()) / BlockAlign();
    // A read across the end is cut short and one past it delivers 0, both with S_OK. With 661500
    // frames held, asking for 441000 at 441000 delivers 220500, and the rest of the buffer keeps
    // what the caller had in it.
    const INT64 n = std::clamp<INT64>(total - position, 0, count);
    std::memcpy(buffer, pcm_.data() + position * BlockAlign(), static_cast<std::size_t>(n * BlockAlign()));
    *delivered = static_cast<INT>(n);
    return S_OK;
  }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

  // A null image is accepted and counted; GetOverlay then fails for that index, which lets a test
  // place an unreadable range among good ones.
  HRESULT AddOverlay(INT start, INT end, IRovaImageOverlay* image, UINT64) noexcept override {
    overlays_.push_back({start, end, platform::ComPtr<IRovaImageOverlay>(image)});
    return S_OK;
  }
  INT GetOverlayCount() noexcept override { return static_cast<INT>(overlays_.size()); }
  HRESULT GetOverlay(INT index, INT* start, INT* end, IRovaImageOverlay** image, UINT64*) noexcept override {
    if (index < 0 || index >= GetOverlayCount()) return E_INVALIDARG;
    const Overlay& overlay = overlays_[static_cast<std::size_t>(index)];
    if (!overlay.image) return E_FAIL;  // a range that cannot be read
    // Each output is optional. The last argument, the id, is neither stored by AddOverlay nor
    // filled in here.
    if (start) *start = overlay.start;
    if (end) *end = overlay.end;
    if (image) overlay.image.CopyTo(image);
    return S_OK;
  }
  HRESULT FindOverlay(UINT64, INT*, INT*, IRovaImageOverlay**) noexcept override { return E_NOTIMPL; }
  HRESULT RemoveOverlay(INT) noexcept override { return E_NOTIMPL; }
  HRESULT RemoveOverlayById(UINT64) noexcept override { return E_NOTIMPL; }
  HRESULT ClearOverlays() noexcept override { return E_NOTIMPL; }

 private:
  struct Overlay {
    INT start, end;
    platform::ComPtr<IRovaImageOverlay> image;
  };
  std::vector<Overlay> overlays_;

  INT64 BlockAlign() const { return channels_ * bits_ / 8; }

  INT rate_, bits_, channels_;
  std::vector<std::uint8_t> pcm_;
  std::wstring path_;
  INT64 stopSample_ = -1;
  INT64 declaredFrames_ = -1;
  platform::Event* stopEvent_ = nullptr;
  // Atomic, so a test may ask for Reads() while another thread is reading.
  std::atomic<int> reads_{0};
};
