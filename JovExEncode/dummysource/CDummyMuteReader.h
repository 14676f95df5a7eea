#pragma once
// A file reader without a file: its video is video black and its audio
// silence, in the formats it was made with, for a fixed number of frames and
// samples. The encode run reads a source's missing stream through it so that
// every source answers the same reader interface.
//
// Threads: the formats and lengths never change after creation and every
// read writes only the caller's buffer, so reads may come from any thread.

#include "RovaFileReader.h"
#include "RovaTool.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CDummyMuteReader final : public platform::ComObject<IRovaFileReader> {
 public:
  // Either format may be null; duration is in 27 MHz ticks.
  CDummyMuteReader(IRovaVideoInfo* video, IRovaAudioInfo* audio, INT64 duration);
  ~CDummyMuteReader() override;

  [[nodiscard]] HRESULT Initialize();

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT GetPath(const wchar_t** path) noexcept override;
  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  // Paints the whole destination black; the frame index, FourCC and flags
  // do not matter, as every frame is the same.
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  // Zeroes count sample frames of the buffer; E_INVALIDARG from the length
  // on, E_FAIL without audio. *delivered is 0 unless the read succeeds.
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override;
  HRESULT Activate(INT active) noexcept override;
  HRESULT GetUserData(IRovaUserData** out) noexcept override;

 private:
  platform::ComPtr<IRovaVideoInfo> video_;
  platform::ComPtr<IRovaAudioInfo> audio_;
  INT totalFrames_ = 0;
  INT64 audioLength_ = 0;
  platform::ComPtr<IRovaVideoFrameFiller> filler_;
  platform::ComPtr<IRovaUserData> userData_;
};

// The placeholder for a section of duration 27 MHz ticks: with video,
// num × duration / den / 27 000 000 frames; with audio, rate × duration /
// 27 000 000 samples (both truncated).
[[nodiscard]] HRESULT CreateDummyMuteReader(IRovaFileReader** out, IRovaVideoInfo* video, IRovaAudioInfo* audio,
                                            INT64 duration);
