#pragma once
// The contract of the low-level reader's demuxers and the sample source they
// hand their decoders. A demuxer is entered by one thread at a time (the
// reader's lock); its decoders call the source back only while the reader's
// thread waits for them.

#include <cstdint>
#include <cstring>

#include "RovaFileReader.h"

struct IMCLLDemuxer : IUnknown {
  // On failure the demuxer has already closed itself.
  [[nodiscard]] virtual HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device,
                                     platform::Event* cancel) noexcept = 0;
  [[nodiscard]] virtual HRESULT Close() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept = 0;
  // The combined format of every audio stream.
  [[nodiscard]] virtual HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT UpdateAudioBitrate() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTotalFrames(INT* frames) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudioLength(INT64* sampleFrames) noexcept = 0;
  // S_FALSE when the end of the stream gave a black picture instead.
  [[nodiscard]] virtual HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                              UINT flags) noexcept = 0;
  // S_FALSE without audio; E_FAIL at or beyond the end.
  [[nodiscard]] virtual HRESULT GetAudioSamples(INT64 position, BYTE* destination, UINT wanted, UINT* delivered,
                                                INT flags) noexcept = 0;
  [[nodiscard]] virtual HRESULT Activate(INT on) noexcept = 0;
  // 1 awake, 0 asleep or closed.
  virtual INT IsActive() noexcept = 0;

 protected:
  ~IMCLLDemuxer() = default;
};
PLATFORM_INTERFACE_ID(IMCLLDemuxer, "A2C5C758-B898-4B5B-BF9D-94D38CB80E7F");

struct IMCLLDemuxer2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetVideoKeyFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                                                 INT* deliveredFrame, INT64* deliveredTime) noexcept = 0;
  // time in 27 MHz ticks from the start of the video stream.
  [[nodiscard]] virtual HRESULT GetVideoFrameByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                                                    INT64* deliveredTime) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVideoDuration(INT64* duration) noexcept = 0;

 protected:
  ~IMCLLDemuxer2() = default;
};
PLATFORM_INTERFACE_ID(IMCLLDemuxer2, "8D156B4C-3290-455B-AA21-4F00DCA7F7E3");

// One compressed sample as a demuxer hands it to a decoder: an 82-byte
// record, zero-filled by the decoder before each read.
struct McSampleRecord {
  std::uint8_t bytes[82];

  const std::uint8_t* Data() const { return Field<const std::uint8_t*>(0); }
  std::uint32_t Size() const { return Field<std::uint32_t>(8); }
  std::int64_t TimeStamp() const { return Field<std::int64_t>(32); }
  // A sample decoded only for the pictures after it: its own picture is
  // not given out.
  bool Hidden() const { return Field<std::uint8_t>(40) != 0; }
  // The sample is one whole access unit, as an MP4 sample is, and needs no
  // stream parser to find where its pictures begin and end.
  bool Whole() const { return Field<std::uint8_t>(41) != 0; }

  void SetData(const std::uint8_t* data) { SetField(0, data); }
  void SetSize(std::uint32_t size) { SetField(8, size); }
  void SetTimeStamp(std::int64_t time) { SetField(32, time); }
  void SetHidden(bool hidden) { SetField(40, std::uint8_t{hidden}); }
  void SetWhole(bool whole) { SetField(41, std::uint8_t{whole}); }

 private:
  template <typename T>
  T Field(std::size_t offset) const {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  }
  template <typename T>
  void SetField(std::size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
  }
};
static_assert(sizeof(McSampleRecord) == 82);

struct IMCLLDemuxerCallback : IUnknown {
  // 0 when the record holds the next video sample; anything else: none left.
  virtual INT ReadVideoSample(McSampleRecord* sample) noexcept = 0;
  // The same for the audio stream whose context was given to its decoder.
  virtual INT ReadAudioSample(void* streamContext, McSampleRecord* sample) noexcept = 0;

 protected:
  ~IMCLLDemuxerCallback() = default;
};
PLATFORM_INTERFACE_ID(IMCLLDemuxerCallback, "FFBF3862-E42B-40D0-A28C-30DFB6099E4E");
