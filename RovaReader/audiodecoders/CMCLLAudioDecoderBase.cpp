/*
 * Drives a codec SDK decoder and serves its PCM by time stamp. Init() sets up the audio info
 * before the decoder, because the decoder's sample width is taken from it. DecodeNextBlocks() then
 * feeds packets to the SDK and queues the PCM blocks it gets back. Sequential reads and target
 * searches both refill the queue that way and deliver through CopyFromQueue(), sharing the queue,
 * the front block's offset and silentFrames_. Flush() clears that state and reinitialises the
 * SDK's parsing.
 */
#include "RovaReader/audiodecoders/CMCLLAudioDecoderBase.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "RovaReader/audiodecoders/AudioSpanRules.h"
#include "platform/com/Boundary.h"

namespace codecsdk = platform::codecsdk;

namespace {

// Sample frames one PCM block holds.
constexpr INT kBlockFrames = 2048;

}  // namespace

CMCLLAudioDecoderBase::CMCLLAudioDecoderBase(INT formatCode, IMCLLDemuxerCallback* source, void* streamContext,
                                             IRovaLogger* logger)
    : log_(logger), formatCode_(formatCode), source_(source), streamContext_(streamContext) {}

CMCLLAudioDecoderBase::~CMCLLAudioDecoderBase() {
  audioInfo_.Reset();
  streamInfo_.Reset();
  ReleaseDecoder();
  bitrate_.Reset();
  queue_.clear();
}

// Does nothing without a decoder, and clears the pointer after freeing it, so the destructor can
// follow a failed Init() without a second release.
void CMCLLAudioDecoderBase::ReleaseDecoder() {
  if (!decoder_) return;
  decoder_->done(decoder_, 0);
  codecsdk::freeAudioDecoder(decoder_);
  decoder_ = nullptr;
}

// Reads format without a null check. Any failure to set up the SDK decoder is returned as E_FAIL.
HRESULT CMCLLAudioDecoderBase::Init(const codecsdk::McAudioFormat* format) {
  log_.Info(L"CMCLLAudioDecoderBase::Init()");
  log_.Info(L"CreateAudioInfoFromMCFormat()");
  HRESULT hr = CreateRovaAudioInfo(audioInfo_.ReleaseAndGetAddressOf(), log_.Get());
  if (SUCCEEDED(hr)) {
    audioInfo_->SetSamplesPerSec(static_cast<INT>(format->samplesPerSec));
    // A format that gives no sample size or channel count is taken as 16-bit stereo. The log line
    // below prints the values as given, so it may show 0.
    audioInfo_->SetBitsPerSample(format->bitsPerSample ? static_cast<INT>(format->bitsPerSample) : 16);
    audioInfo_->SetChannels(format->channels ? format->channels : 2);
    log_.Info(L"samples_per_sec : %d, bits_per_sample : %d, channels : %d", format->samplesPerSec,
              format->bitsPerSample, static_cast<INT>(format->channels));
    // Failing to make the stream record is tolerated and only makes GetAudioStreamInfo() fail; the
    // bitrate calculator made next is required.
    if (SUCCEEDED(CreateRovaAudioStreamInfo(streamInfo_.ReleaseAndGetAddressOf(), log_.Get()))) {
      streamInfo_->SetFormatCode(formatCode_);
      streamInfo_->SetBitrate(0);
    }
    hr = CreateRovaAudioBitrateCalc(bitrate_.ReleaseAndGetAddressOf(), static_cast<INT>(format->samplesPerSec),
                                    log_.Get());
  }
  if (FAILED(hr)) {
    log_.Error(L"CreateAudioInfoFromMCFormat() failed");
    return hr;
  }
  if (FAILED(CreateDecodeBufStream())) {
    log_.Error(L"CreateDecodeBufStream() failed");
    audioInfo_.Reset();
    streamInfo_.Reset();
    ReleaseDecoder();
    return E_FAIL;
  }
  log_.Info(L"CMCLLAudioDecoderBase::Init() done");
  return S_OK;
}

// Leaves a decoder that fails part way in decoder_; Init() releases it.
HRESULT CMCLLAudioDecoderBase::CreateDecodeBufStream() {
  log_.Info(L"%s::CreateDecodeBufStream()", ClassName());
  decoder_ = CreateSdkDecoder();
  if (!decoder_) {
    log_.Error(L"%s() failed", CreatorName());
    return E_FAIL;
  }
  if (decoder_->auxInfo(decoder_, 0, codecsdk::kAudioParseInit, nullptr, 0) != 0) {
    log_.Error(L"m_pDecoderBufStream->auxinfo(PARSE_INIT) failed");
    return E_FAIL;
  }
  void* data = nullptr;
  std::uint32_t size = 0;
  InitFrameParserData(&data, &size);
  if (decoder_->auxInfo(decoder_, 0, codecsdk::kAudioInitFrameParser, data, size) != 0) {
    log_.Error(L"m_pDecoderBufStream->auxinfo(INIT_FRAME_PARSER) failed");
    return E_FAIL;
  }
  // The blocks are measured in the audio info's sample frames, so the SDK
  // must write samples of that width.
  std::uint32_t bits = static_cast<std::uint32_t>(audioInfo_->GetBitsPerSample());
  if (decoder_->auxInfo(decoder_, 0, codecsdk::kAudioSetSampleBits, &bits, sizeof bits) != 0) {
    log_.Error(L"m_pDecoderBufStream->auxinfo(SET_SAMPLE_BITS) failed : %d", static_cast<INT>(bits));
    return E_FAIL;
  }
  return S_OK;
}

// The SDK writes a pointer into info, hence the address of the pointer and its size. The result is
// null when the query fails.
const codecsdk::McAudioFrameInfo* CMCLLAudioDecoderBase::FrameInfo() {
  const codecsdk::McAudioFrameInfo* info = nullptr;
  if (decoder_->auxInfo(decoder_, 0, codecsdk::kAudioGetFrameInfo, static_cast<void*>(&info), sizeof info) != 0)
    return nullptr;
  return info;
}

INT CMCLLAudioDecoderBase::BlockAlign() const { return audioInfo_->GetBlockAlign(); }

INT64 CMCLLAudioDecoderBase::SamplesPerSec() const { return audioInfo_->GetSamplesPerSec(); }

// Reads packets until at least one block is queued. A packet is fed to the SDK to its last byte,
// so one call may queue several blocks, and a packet without PCM leads on to the next one.
HRESULT CMCLLAudioDecoderBase::DecodeNextBlocks() {
  const INT blockAlign = BlockAlign();
  const INT64 rate = SamplesPerSec();
  if (blockAlign <= 0 || rate <= 0) return E_FAIL;
  while (queue_.empty()) {
    McSampleRecord sample{};
    if (source_->ReadAudioSample(streamContext_, &sample) != 0 || sample.Size() == 0) return E_FAIL;
    const std::uint8_t* data = sample.Data();
    std::uint32_t left = sample.Size();
    while (left > 0) {
      // Each pass gets its own buffer, because a queued block keeps the one it was decoded into.
      // Without output the block is not queued and is released at the end of the pass.
      auto block = std::make_shared<DecodeBuffer>();
      HRESULT hr = CreateRovaBuffer(block->pcm.ReleaseAndGetAddressOf(), blockAlign * kBlockFrames, log_.Get());
      if (FAILED(hr)) return hr;
      codecsdk::McAudioOutput output{block->pcm->GetPointer(), static_cast<std::uint32_t>(block->pcm->GetLength())};
      if (decoder_->auxInfo(decoder_, 0, codecsdk::kAudioSetOutput, &output, 12) != 0) return E_FAIL;
      const std::uint32_t taken = decoder_->copy(decoder_, const_cast<std::uint8_t*>(data), left);
      // After the copy, output.capacity is read as the number of bytes produced, and the buffer is
      // shortened to it.
      if (output.capacity > 0) {
        const auto produced = static_cast<INT64>(output.capacity);
        hr = block->pcm->SetLength(static_cast<INT>(produced));
        if (FAILED(hr)) return hr;
        block->start = sample.TimeStamp();
        // 8192 bytes at a block align of 4 and 48000 Hz are 2048 frames, or 1152000 ticks.
        block->end = block->start + (produced * kAudioTicksPerSecond / blockAlign) / rate;
        queue_.push_back(std::move(block));
      }
      OnBlockDecoded();
      // A decoder that takes nothing would be handed the same bytes for ever.
      if (taken == 0) return E_FAIL;
      // Limited to what is left, so a decoder that reports more than it was given cannot wrap the
      // unsigned counter or move data past the packet.
      data += std::min(taken, left);
      left -= std::min(taken, left);
    }
  }
  return S_OK;
}

// Expects *written to be 0 on entry, because it also serves as the write position in destination.
// Frames delivered before an error stay counted.
HRESULT CMCLLAudioDecoderBase::CopyFromQueue(BYTE* destination, INT wanted, INT* written) {
  const INT blockAlign = BlockAlign();
  // Ten sample frames in ticks: 5625 at 48000 Hz.
  const INT64 threshold = 270'000'000 / SamplesPerSec();
  INT64 previousEnd = -1;
  bool consumed = false;
  if (silentFrames_ > 0 && wanted > 0) {
    const INT frames = static_cast<INT>(std::min<INT64>(silentFrames_, wanted));
    std::memset(destination, 0, static_cast<size_t>(frames) * static_cast<size_t>(blockAlign));
    silentFrames_ -= frames;
    *written += frames;
    wanted -= frames;
  }
  while (wanted > 0) {
    bool decoded = false;
    if (queue_.empty()) {
      const HRESULT hr = DecodeNextBlocks();
      if (FAILED(hr)) return hr;
      decoded = true;
    }
    DecodeBuffer& front = *queue_.front();
    // Only a block decoded during this call, after another block was copied, is checked. Blocks
    // already waiting in the queue are joined without a check, and silence does not count as
    // consumed.
    if (decoded && consumed && front.start - previousEnd > threshold) {
      log_.Info(L"audio gap detected. gap duration %.3fsec",
                static_cast<double>(front.start - previousEnd) / static_cast<double>(kAudioTicksPerSecond));
      queue_.pop_front();
      return S_FALSE;
    }
    previousEnd = front.end;
    // Rounds down to whole frames: with 4098 bytes left and a block align of 4, 4096 are copied.
    // The 2 bytes left over are less than a frame, so the block is then dropped.
    const INT bytes = std::min(front.pcm->GetLength(), wanted * blockAlign) / blockAlign * blockAlign;
    if (bytes > 0)
      std::memcpy(destination + *written * blockAlign, front.pcm->GetPointer(), static_cast<size_t>(bytes));
    (void)front.pcm->SetOffset(front.pcm->GetOffset() + bytes);  // moves forward, never below 0
    *written += bytes / blockAlign;
    wanted -= bytes / blockAlign;
    consumed = true;
    if (front.pcm->GetLength() < blockAlign) queue_.pop_front();
  }
  return S_OK;
}

HRESULT CMCLLAudioDecoderBase::GetNextAudioSample(BYTE* destination, INT wanted, INT* written) noexcept {
  return platform::GuardResult([&] {
    if (!written || (!destination && wanted > 0)) return E_POINTER;
    *written = 0;
    return CopyFromQueue(destination, wanted, written);
  });
}

HRESULT CMCLLAudioDecoderBase::GetTargetAudioFrame(INT64 target, INT64 budget, BYTE* destination, INT wanted,
                                                   INT* written) noexcept {
  return platform::GuardResult([&] {
    if (!written || (!destination && wanted > 0)) return E_POINTER;
    *written = 0;
    // A new search discards the silence an earlier one had still to deliver.
    silentFrames_ = 0;
    const INT blockAlign = BlockAlign();
    const INT64 rate = SamplesPerSec();
    // Shifts the target by the decoder's delay before it is compared with any block: 480 frames at
    // 48000 Hz move it 270000 ticks later.
    target += DecoderDelayFrames() * kAudioTicksPerSecond / rate;
    for (;;) {
      if (queue_.empty()) {
        const HRESULT hr = DecodeNextBlocks();
        if (FAILED(hr)) return hr;
      }
      DecodeBuffer& front = *queue_.front();
      // The end is exclusive, so a target equal to it lies in a later block.
      if (target >= front.end) {
        // Offset and length together charge the whole block, including frames already read from
        // it.
        budget -= (front.pcm->GetOffset() + front.pcm->GetLength()) / blockAlign;
        queue_.pop_front();
        if (budget < 0) {
          log_.Error(L"target samples couldn't be found");
          return E_FAIL;
        }
        continue;
      }
      // The offset is set from the block's start, so a search can go back within the front block.
      // 270000 ticks at 48000 Hz and a block align of 4 give 480 frames, or byte 1920.
      if (target >= front.start) {
        // The target lies at or after the block's start, so the offset is not negative.
        (void)front.pcm->SetOffset(static_cast<INT>((target - front.start) * rate / kAudioTicksPerSecond) * blockAlign);
      } else {
        // A hole before the first block: silence up to it, if the budget
        // allows that much.
        const INT64 frames = AudioFramesIn(target, front.start, rate);
        // The budget is what the dropped blocks have left. The second limit keeps the silence's
        // byte count within an INT.
        if (frames > budget || frames > kMostSilenceBytes / blockAlign) {
          log_.Error(L"target samples couldn't be found");
          return E_FAIL;
        }
        silentFrames_ = frames;
      }
      return CopyFromQueue(destination, wanted, written);
    }
  });
}

// The function-level try turns an exception into a result code, since one leaving a noexcept
// method would end the process.
HRESULT CMCLLAudioDecoderBase::Flush() noexcept try {
  queue_.clear();
  silentFrames_ = 0;
  // Parsing starts afresh along with the empty queue; the result of this call is not checked.
  decoder_->auxInfo(decoder_, 0, codecsdk::kAudioParseInit, nullptr, 0);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMCLLAudioDecoderBase::Close() noexcept { return Flush(); }

HRESULT CMCLLAudioDecoderBase::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  // Before Init() has made the audio info, the result is E_INVALIDARG, while a missing stream
  // record below gives E_FAIL.
  if (!audioInfo_) return E_INVALIDARG;
  audioInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CMCLLAudioDecoderBase::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!streamInfo_) return E_FAIL;
  streamInfo_.CopyTo(out);
  return S_OK;
}
