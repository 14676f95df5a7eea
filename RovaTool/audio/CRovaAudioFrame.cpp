/*
 * Holds a block of PCM audio with its format and measures the peak level of each channel. Create
 * builds the object and lets Initialize allocate one second of storage, the user data and the
 * silent levels. The data methods then work on whatever buffer is current, which ExchangeBuffer
 * can replace or take away. Levels do not follow the data: GetChannelLevel returns what the last
 * UpdateChannelLevels found.
 */
#include "RovaTool/audio/CRovaAudioFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "RovaTool/records/CRovaBuffer.h"
#include "RovaTool/records/CRovaUserData.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

namespace {

constexpr INT kBufferAlignment = 16;

bool FitsLength(INT64 value) { return value >= 0 && std::in_range<INT>(value); }

// The cast restores the sign: bytes 00 80 make 0x8000, which becomes -32768.
INT ReadSample16(const BYTE* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

INT ReadSample24(const BYTE* p) {
  const INT value = p[0] | p[1] << 8 | p[2] << 16;
  // Extends the sign from bit 23: 0xFFFFFF minus 0x1000000 is -1.
  return value & 0x800000 ? value - 0x1000000 : value;
}

constexpr INT kMostChannels = 65535;

}  // namespace

HRESULT CRovaAudioFrame::Create(IRovaAudioFrame** out, IRovaAudioInfo* format, IRovaLogger* logger) {
  // Refused here because the other methods use format_ without checking it.
  if (!format) return E_POINTER;
  return platform::CreateComObject<CRovaAudioFrame>(
      out, [](CRovaAudioFrame& frame) { return frame.Initialize(); }, format, logger);
}

CRovaAudioFrame::CRovaAudioFrame(IRovaAudioInfo* format, IRovaLogger* logger) : log_(logger), format_(format) {}

HRESULT CRovaAudioFrame::Initialize() {
  // Every audio format of the system counts its channels in 16 bits; a
  // record claiming more would cost a level entry for each.
  if (format_->GetChannels() > kMostChannels) return E_INVALIDARG;
  // One second of sound: a block align of 4 at 48,000 Hz asks for 192,000 bytes. The product is
  // formed in 64 bits so that FitsLength can see an overflow.
  const INT64 bytesPerSecond = INT64{format_->GetBlockAlign()} * format_->GetSamplesPerSec();
  if (!FitsLength(bytesPerSecond)) return E_INVALIDARG;
  HRESULT hr = CRovaBuffer::Create(storage_.ReleaseAndGetAddressOf(), static_cast<INT>(bytesPerSecond),
                                   kBufferAlignment, log_.Get());
  if (FAILED(hr)) return hr;
  hr = CRovaUserData::Create(userData_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  // The creation routine would report a refused allocation as E_FAIL.
  return platform::GuardResult([&] {
    ResetLevels(format_->GetChannels());
    return S_OK;
  });
}

// A negative count is raised to zero, since converted to a size it would become huge.
void CRovaAudioFrame::ResetLevels(INT channels) { levels_.assign(std::max(channels, 0), ROVA_AUDIO_LEVEL_SILENCE); }

INT CRovaAudioFrame::GetDataLength() noexcept { return storage_ ? storage_->GetLength() : 0; }

BYTE* CRovaAudioFrame::GetDataPointer() noexcept { return storage_ ? storage_->GetPointer() : nullptr; }

INT CRovaAudioFrame::GetSampleCount() noexcept {
  const INT blockAlign = format_->GetBlockAlign();
  return blockAlign > 0 ? GetDataLength() / blockAlign : 0;
}

HRESULT CRovaAudioFrame::SetSampleCount(INT sampleCount) noexcept try {
  const INT blockAlign = format_->GetBlockAlign();
  if (blockAlign <= 0) return E_INVALIDARG;
  // Widened before multiplying, so an oversized or negative count is refused instead of wrapping:
  // 1,024 samples of 4 bytes set 4,096.
  const INT64 length = INT64{sampleCount} * blockAlign;
  if (!FitsLength(length)) return E_INVALIDARG;
  if (!storage_) return E_FAIL;
  return storage_->SetLength(static_cast<INT>(length));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaAudioFrame::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  userData_.CopyTo(out);
  return S_OK;
}

HRESULT CRovaAudioFrame::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  format_.CopyTo(out);
  return S_OK;
}

HRESULT CRovaAudioFrame::ExchangeBuffer(IRovaBuffer* replacement, IRovaBuffer** old) noexcept {
  if (old) storage_.CopyTo(old);
  // A null replacement leaves the frame without storage. The length is then 0, the pointer null,
  // and GetBuffer and SetSampleCount fail with E_FAIL.
  if (replacement != storage_.Get()) storage_ = platform::ComPtr<IRovaBuffer>(replacement);
  return S_OK;
}

HRESULT CRovaAudioFrame::GetBuffer(IRovaBuffer** out) noexcept {
  if (!out) return E_POINTER;
  if (!storage_) return E_FAIL;
  storage_.CopyTo(out);
  return S_OK;
}

HRESULT CRovaAudioFrame::GetChannelLevel(INT channel, double* level) noexcept {
  if (channel < 0 || static_cast<std::size_t>(channel) >= levels_.size()) return E_INVALIDARG;
  return platform::WriteOut(level, levels_[static_cast<std::size_t>(channel)]);
}

HRESULT CRovaAudioFrame::UpdateChannelLevels() noexcept {
  return platform::GuardResult([&] { return MeasureChannelLevels(); });
}

HRESULT CRovaAudioFrame::MeasureChannelLevels() {
  const INT bits = format_->GetBitsPerSample();
  // Samples of 17 to 24 bits are read as three bytes, those of 9 to 16 bits as two.
  const bool wide = bits >= 17 && bits <= 24;
  if (!wide && !(bits >= 9 && bits <= 16)) return E_NOTIMPL;

  const std::size_t channels = static_cast<std::size_t>(std::max(format_->GetChannels(), 0));
  const std::size_t sampleBytes = wide ? 3 : 2;
  // Counted from the sample size itself, so that a format object whose block
  // align disagrees can never make the walk leave the storage.
  const std::size_t blockAlign = sampleBytes * channels;
  const std::size_t instants = blockAlign ? static_cast<std::size_t>(GetDataLength()) / blockAlign : 0;
  std::vector<INT> peaks(channels, 0);
  // May be null without storage; the length is then 0 too, so the loop never reads through it.
  const BYTE* sample = GetDataPointer();
  for (std::size_t instant = 0; instant < instants; ++instant) {
    for (std::size_t channel = 0; channel < channels; ++channel, sample += sampleBytes) {
      const INT value = wide ? ReadSample24(sample) : ReadSample16(sample);
      peaks[channel] = std::max(peaks[channel], std::abs(value));
    }
  }

  // For 16 bits this is 32,768: a peak of 16,384 gives about -6.02 dB, and a sample of -32,768
  // gives exactly 0 dB.
  const double fullScale = std::trunc(std::ldexp(1.0, bits) * 0.5);
  // Sized again from the format, whose channel count may have changed since the last measurement.
  ResetLevels(static_cast<INT>(channels));
  for (std::size_t channel = 0; channel < channels; ++channel) {
    // A zero peak has no finite logarithm, so a silent channel keeps the value ResetLevels gave
    // it.
    if (peaks[channel] != 0) levels_[channel] = 20.0 * std::log10(peaks[channel] / fullScale);
  }
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaAudioFrame(IRovaAudioFrame** out, IRovaAudioInfo* format, IRovaLogger* logger) {
  return CRovaAudioFrame::Create(out, format, logger);
}
