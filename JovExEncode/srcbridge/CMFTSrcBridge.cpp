/*
 * Changes the sampling rate of interleaved PCM through libsoxr, keeping the sample width and
 * channel count. SetUp decides once whether a converter is needed; with equal rates soxr_ stays
 * null, and Convert then copies blocks while Drain delivers nothing. Otherwise a block is widened
 * if libsoxr has no type for its width, run through Process into output_, and brought back to its
 * own width by Deliver. Process and Deliver share output_ and outputFrames_, so Deliver has to
 * follow the Process call whose frames it hands out. Blocks go in stream order, then Drain, then
 * Reset before another stream.
 */
#include "JovExEncode/srcbridge/CMFTSrcBridge.h"

#include <soxr.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include "platform/com/Boundary.h"

namespace {

// Bytes one sample takes inside libsoxr: 8- and 16-bit samples travel in 2 bytes, 24- and 32-bit
// ones in 4. This has to agree with the carrier SetUp picks, because Process steps through both
// buffers with it.
size_t CarrierBytes(int bytesPerSample) {
  switch (bytesPerSample) {
    case 1:
    case 2:
      return 2;
    default:
      return 4;
  }
}

// The carrier's sample from one of the format's; 8-bit samples are
// unsigned around 128, 24-bit ones signed and placed in the top bytes.
void Widen(const BYTE* from, BYTE* to, size_t samples, int bytesPerSample) {
  if (bytesPerSample == 1) {
    for (size_t i = 0; i < samples; ++i) {
      // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512, so each result fits 16 bits.
      const auto value = static_cast<std::int16_t>((from[i] - 128) * 256);
      std::memcpy(to + 2 * i, &value, 2);
    }
    return;
  }
  for (size_t i = 0; i < samples; ++i) {
    const BYTE* sample = from + 3 * i;
    // The bytes 01 02 03 become 0x03020100: the sign bit lands in bit 31 and the lowest byte is
    // zero.
    const std::uint32_t raw =
        std::uint32_t{sample[0]} << 8 | std::uint32_t{sample[1]} << 16 | std::uint32_t{sample[2]} << 24;
    std::memcpy(to + 4 * i, &raw, 4);
  }
}

// Undoes Widen by keeping the top bits and dropping the rest without rounding. For 8 bits, -32768
// gives 0 and 32767 gives 127 + 128 = 255, so no clamping is needed.
void Narrow(const BYTE* from, BYTE* to, size_t samples, int bytesPerSample) {
  if (bytesPerSample == 1) {
    for (size_t i = 0; i < samples; ++i) {
      std::int16_t value;
      std::memcpy(&value, from + 2 * i, 2);
      to[i] = static_cast<BYTE>((value >> 8) + 128);
    }
    return;
  }
  for (size_t i = 0; i < samples; ++i) {
    std::uint32_t raw;
    std::memcpy(&raw, from + 4 * i, 4);
    to[3 * i] = static_cast<BYTE>(raw >> 8);
    to[3 * i + 1] = static_cast<BYTE>(raw >> 16);
    to[3 * i + 2] = static_cast<BYTE>(raw >> 24);
  }
}

}  // namespace

HRESULT CMFTSrcBridge::CreateInstance(ITeskHQSamplingRateConverter** out, IRovaAudioInfo* format, INT targetRate, INT,
                                      ITeskLogger* logger) {
  if (!out || !format) return E_POINTER;
  if (logger) logger->InfoLog(L"CMFTSrcBridge::CreateInstance()");
  return platform::CreateComObject<CMFTSrcBridge, ITeskHQSamplingRateConverter>(
      out, [](CMFTSrcBridge& bridge) { return bridge.SetUp(); }, format, targetRate, logger);
}

CMFTSrcBridge::CMFTSrcBridge(IRovaAudioInfo* format, INT targetRate, ITeskLogger* logger)
    : log_(logger),
      format_(format),
      targetRate_(targetRate),
      bytesPerSample_((format->GetBitsPerSample() + 7) / 8),
      channels_(format->GetChannels()) {}

CMFTSrcBridge::~CMFTSrcBridge() {
  if (soxr_) soxr_delete(soxr_);
}

HRESULT CMFTSrcBridge::SetUp() {
  const INT rate = format_->GetSamplesPerSec();
  // Process divides by the source rate and sizes its frames from the width and channels, so these
  // limits must hold before it runs.
  if (rate < 1 || targetRate_ < 1 || channels_ < 1 || bytesPerSample_ < 1 || bytesPerSample_ > 4) return E_INVALIDARG;
  // The same rate needs no filter: the samples go through as they are.
  if (rate == targetRate_) return S_OK;
  soxr_datatype_t type = SOXR_INT16_I;
  switch (bytesPerSample_) {
    case 3:
      carrier_ = Carrier::Int32;
      type = SOXR_INT32_I;
      break;
    case 4:
      // 32-bit PCM is IEEE float in this system's readers.
      carrier_ = Carrier::Float32;
      type = SOXR_FLOAT32_I;
      break;
    default:
      carrier_ = Carrier::Int16;
      break;
  }
  // Input and output use the same sample type, which lets Process use one frame size for both
  // buffers.
  soxr_io_spec_t io = soxr_io_spec(type, type);
  // Without dither the same input always gives the same output, whatever
  // its blocks: two runs of a job write the same sound.
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(rate, targetRate_, static_cast<unsigned>(channels_), &error, &io, &quality, &runtime);
  if (!soxr_ || error) {
    log_.Error(L"soxr_create() failed : %S", error ? error : "no converter");
    return E_FAIL;
  }
  return S_OK;
}

// The first capacity for 1024 frames from 44100 to 48000 is 2229 + 64 = 2293 frames. With null
// input the count is 0, so draining starts with room for 64 and grows from there.
HRESULT CMFTSrcBridge::Process(const void* in, size_t count) {
  const size_t frameBytes = CarrierBytes(bytesPerSample_) * static_cast<size_t>(channels_);
  const double ratio = static_cast<double>(targetRate_) / format_->GetSamplesPerSec();
  // Room for twice the block's share, and more whenever libsoxr fills it:
  // what it holds back from earlier blocks may come out now.
  size_t capacity = static_cast<size_t>(2.0 * ratio * static_cast<double>(count)) + 64;
  outputFrames_ = 0;
  size_t taken = 0;
  for (;;) {
    // Growing the vector keeps the frames already collected; the next ones are written after them.
    if (output_.size() < capacity * frameBytes) output_.resize(capacity * frameBytes);
    size_t used = 0, made = 0;
    const auto* from = static_cast<const BYTE*>(in);
    const soxr_error_t error =
        soxr_process(soxr_, from ? from + taken * frameBytes : nullptr, from ? count - taken : 0, &used,
                     output_.data() + outputFrames_ * frameBytes, capacity - outputFrames_, &made);
    if (error) {
      log_.Error(L"soxr_process() failed : %S", error);
      return E_FAIL;
    }
    taken += used;
    outputFrames_ += made;
    const bool full = outputFrames_ == capacity;
    // A full buffer may mean that more output is waiting, so the loop goes on even when all input
    // is taken. With room left, a block is done once its input is used up, and a drain once a call
    // makes nothing.
    if (!full && (from ? taken == count : made == 0)) return S_OK;
    if (full) capacity *= 2;
  }
}

HRESULT CMFTSrcBridge::Deliver(IRovaBuffer* destination, INT* outSampleCount) {
  // Counted in the format's own width, not the carrier's: 100 stereo frames of 24 bits are 600
  // bytes here but 800 in output_.
  const size_t bytes = outputFrames_ * static_cast<size_t>(bytesPerSample_ * channels_);
  if (bytes > static_cast<size_t>(std::numeric_limits<INT>::max())) return E_OUTOFMEMORY;
  if (const HRESULT hr = destination->SetLength(static_cast<INT>(bytes)); FAILED(hr)) return hr;
  (void)destination->SetOffset(0);  // refuses only a negative offset
  const size_t samples = outputFrames_ * static_cast<size_t>(channels_);
  // The Int16 carrier serves both 8- and 16-bit samples, so the width is tested too; Int32 is used
  // for 24 bits only.
  if (carrier_ == Carrier::Int16 && bytesPerSample_ == 1)
    Narrow(output_.data(), destination->GetPointer(), samples, 1);
  else if (carrier_ == Carrier::Int32)
    Narrow(output_.data(), destination->GetPointer(), samples, 3);
  else if (bytes)
    std::memcpy(destination->GetPointer(), output_.data(), bytes);
  *outSampleCount = static_cast<INT>(outputFrames_);
  return S_OK;
}

HRESULT CMFTSrcBridge::Convert(INT sampleCount, IRovaBuffer* source, IRovaBuffer* destination,
                               INT* outSampleCount) noexcept try {
  if (!source || !destination || !outSampleCount) return E_POINTER;
  *outSampleCount = 0;
  if (sampleCount < 0) return E_INVALIDARG;
  // The product is formed in 64 bits so that it cannot wrap. Once it is found no larger than the
  // source's INT length, the casts below lose nothing.
  const INT64 inBytes = INT64{sampleCount} * bytesPerSample_ * channels_;
  if (inBytes > source->GetLength()) return E_INVALIDARG;
  if (!soxr_) {
    if (const HRESULT hr = destination->SetLength(static_cast<INT>(inBytes)); FAILED(hr)) return hr;
    (void)destination->SetOffset(0);  // refuses only a negative offset
    if (inBytes) std::memcpy(destination->GetPointer(), source->GetPointer(), static_cast<size_t>(inBytes));
    *outSampleCount = sampleCount;
    return S_OK;
  }
  const void* in = source->GetPointer();
  // 16- and 32-bit samples already have their carrier's layout and are read straight from the
  // source.
  if (bytesPerSample_ == 1 || bytesPerSample_ == 3) {
    const size_t samples = static_cast<size_t>(sampleCount) * static_cast<size_t>(channels_);
    input_.resize(samples * CarrierBytes(bytesPerSample_));
    Widen(source->GetPointer(), input_.data(), samples, bytesPerSample_);
    in = input_.data();
  }
  if (const HRESULT hr = Process(in, static_cast<size_t>(sampleCount)); FAILED(hr)) return hr;
  return Deliver(destination, outSampleCount);
} catch (...) {
  // Growing the buffers can throw, and this function is noexcept, so exceptions become an HRESULT
  // here.
  return platform::ResultOfCurrentException();
}

HRESULT CMFTSrcBridge::Drain(IRovaBuffer* destination, INT* outSampleCount) noexcept try {
  if (!destination || !outSampleCount) return E_POINTER;
  *outSampleCount = 0;
  // Without a converter Process is not called, so this zero is what makes Deliver set an empty
  // destination.
  outputFrames_ = 0;
  if (soxr_) {
    if (const HRESULT hr = Process(nullptr, 0); FAILED(hr)) return hr;
  }
  return Deliver(destination, outSampleCount);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The converter keeps its rates and settings. The buffers need no clearing, since Process starts
// its frame count at 0 each time.
HRESULT CMFTSrcBridge::Reset() noexcept {
  if (soxr_) soxr_clear(soxr_);
  return S_OK;
}
