#pragma once
// Audio records: the PCM format, a stream's compression format and bitrate,
// blocks of interleaved PCM samples with their peak levels, and the bitrate
// estimator of compressed streams.
// Threads: these objects hold no locks; use each from one thread at a time. Only AddRef and Release are thread-safe.

#include "RovaBuffer.h"
#include "RovaLogger.h"
#include "platform/com/Export.h"

// Interleaved PCM. Block align is the bytes of one sample instant, whole
// bytes per channel: ((bits per sample + 7) / 8) * channels. Derived values
// that do not fit in 32 bits are reported as 0.
struct IRovaAudioInfo : IUnknown {
  virtual HRESULT SetSamplesPerSec(INT samplesPerSec) noexcept = 0;
  virtual HRESULT SetBitsPerSample(INT bitsPerSample) noexcept = 0;
  virtual HRESULT SetChannels(INT channels) noexcept = 0;
  virtual INT GetSamplesPerSec() noexcept = 0;
  virtual INT GetBitsPerSample() noexcept = 0;
  virtual INT GetChannels() noexcept = 0;
  virtual INT GetBlockAlign() noexcept = 0;
  virtual INT GetAvgBytesPerSec() noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaAudioInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IRovaAudioInfo* destination) noexcept = 0;

 protected:
  ~IRovaAudioInfo() = default;
};
PLATFORM_INTERFACE_ID(IRovaAudioInfo, "30940733-458E-451E-AF3A-ABFE5DB0A5EF");

// A stream's compression format (a RovaMediaFormatCode, 0x20000000 for none)
// and bitrate in bits per second.
struct IRovaAudioStreamInfo : IUnknown {
  virtual HRESULT SetFormatCode(INT formatCode) noexcept = 0;
  virtual HRESULT SetBitrate(INT bitsPerSecond) noexcept = 0;
  virtual INT GetFormatCode() noexcept = 0;
  virtual INT GetBitrate() noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaAudioStreamInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IRovaAudioStreamInfo* destination) noexcept = 0;

 protected:
  ~IRovaAudioStreamInfo() = default;
};
PLATFORM_INTERFACE_ID(IRovaAudioStreamInfo, "8E1E689F-5C5C-445C-89BA-394BC36F2B0A");

// A block of interleaved little-endian PCM samples in the frame's format.
// The format object is shared with its creator: changes to it are seen here.
// A format whose block align is not positive holds no whole sample: the
// sample count is then 0 and SetSampleCount refuses.
struct IRovaAudioFrame : IUnknown {
  virtual INT GetDataLength() noexcept = 0;
  virtual BYTE* GetDataPointer() noexcept = 0;
  virtual INT GetSampleCount() noexcept = 0;
  // Grows the storage (discarding its content) only past its capacity.
  // E_INVALIDARG for a negative count, a byte length past 32 bits or a
  // format without whole samples; E_FAIL without storage.
  [[nodiscard]] virtual HRESULT SetSampleCount(INT sampleCount) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUserData(IRovaUserData** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept = 0;
  // old (may be null) receives the current storage; the frame then holds
  // replacement (may be null).
  virtual HRESULT ExchangeBuffer(IRovaBuffer* replacement, IRovaBuffer** old) noexcept = 0;
  // E_FAIL without storage.
  [[nodiscard]] virtual HRESULT GetBuffer(IRovaBuffer** out) noexcept = 0;

 protected:
  ~IRovaAudioFrame() = default;
};
PLATFORM_INTERFACE_ID(IRovaAudioFrame, "ED829185-8F60-4810-981D-B5ABDF59F0C1");

// Level of a channel that was silent or never measured, in dB.
constexpr double ROVA_AUDIO_LEVEL_SILENCE = -10000000.0;

// Peak level of each channel in dB relative to full scale.
struct IRovaAudioFrame2 : IUnknown {
  // E_INVALIDARG for a channel without a level.
  [[nodiscard]] virtual HRESULT GetChannelLevel(INT channel, double* level) noexcept = 0;
  // Measures the whole block; E_NOTIMPL unless 9 to 24 bits per sample.
  [[nodiscard]] virtual HRESULT UpdateChannelLevels() noexcept = 0;

 protected:
  ~IRovaAudioFrame2() = default;
};
PLATFORM_INTERFACE_ID(IRovaAudioFrame2, "B4AB8904-3F70-439C-B8CB-2CD708D958E7");

// Estimates a compressed stream's bitrate from the bytes and decoded samples
// that pass through a decoder.
struct IRovaAudioBitrateCalc : IUnknown {
  virtual HRESULT AddSample(INT bytes, INT samples) noexcept = 0;
  // exact = samples per second * bytes * 8 / samples; nominal is exact
  // snapped to the 16 kbit/s steps from 32 to 1,152 kbit/s. Either output
  // may be null. A rate outside 0 to 2^31-1 bit/s is no value: both are 0.
  // E_INVALIDARG without a sampling rate or without samples.
  [[nodiscard]] virtual HRESULT GetBitrate(INT* nominal, INT* exact) noexcept = 0;

 protected:
  ~IRovaAudioBitrateCalc() = default;
};
PLATFORM_INTERFACE_ID(IRovaAudioBitrateCalc, "3782A6B6-92FE-4989-83FC-B7791F0C0E73");

PLATFORM_EXPORT HRESULT CreateRovaAudioBitrateCalc(IRovaAudioBitrateCalc** out, INT samplesPerSec, IRovaLogger* logger);
// One second of sample storage in the given format (kept, not copied).
// E_POINTER without a format, E_INVALIDARG when a second does not fit in 32 bits.
PLATFORM_EXPORT HRESULT CreateRovaAudioFrame(IRovaAudioFrame** out, IRovaAudioInfo* format, IRovaLogger* logger);
// The format records ignore the logger.
PLATFORM_EXPORT HRESULT CreateRovaAudioInfo(IRovaAudioInfo** out, IRovaLogger* logger);
PLATFORM_EXPORT HRESULT CreateRovaAudioStreamInfo(IRovaAudioStreamInfo** out, IRovaLogger* logger);
