#pragma once
// A window of frames of an opened reader presented as a reader of its own:
// frame 0 is the source's offset frame, and the audio is windowed to match
// through the 27 MHz clock. Formats, path, stream codes and activation pass
// through to the source.
// Threads: no lock of its own; every media call is one call on the source.

#include "RovaReader.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CSectionFileReader final : public platform::ComObject<IRovaFileReader, IRovaFileReader2, IRovaSectionFileReader> {
 public:
  // The reader is ready at once. E_INVALIDARG for a negative offset or
  // duration, or an offset at or past the source's last frame.
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, INT offset, INT duration, IRovaFileReader* source,
                                              IRovaLogger* logger);

  CSectionFileReader(IRovaFileReader* source, IRovaLogger* logger);

  // Every interface it does not have comes from the source, so masks and
  // overlays set through it count source frames.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  // Drops the section's user data only; the window stays readable.
  HRESULT Close() noexcept override;
  HRESULT GetPath(const wchar_t** path) noexcept override;
  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override;
  HRESULT Activate(INT active) noexcept override;
  // E_FAIL after Close.
  HRESULT GetUserData(IRovaUserData** out) noexcept override;

  INT IsActive() noexcept override;

  HRESULT GetOffsetFrame(INT* frame) noexcept override;
  HRESULT GetSourceTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioOffset(INT64* sampleFrames) noexcept override;
  HRESULT GetSourceAudioLength(INT64* sampleFrames) noexcept override;

 private:
  static constexpr INT64 kNotSet = -1;

  [[nodiscard]] HRESULT SetWindow(INT offset, INT duration);
  [[nodiscard]] HRESULT SetAudioWindow(IRovaVideoInfo* videoFormat, INT offset, INT duration);

  const CRovaLog log_;
  const platform::ComPtr<IRovaFileReader> source_;
  platform::ComPtr<IRovaUserData> userData_;
  INT offsetFrame_ = 0;
  INT durationFrames_ = 0;
  // Not set when the source has no audio.
  INT64 audioOffset_ = kNotSet;
  INT64 audioDuration_ = kNotSet;
};
