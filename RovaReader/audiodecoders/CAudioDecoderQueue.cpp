/*
 * Queues decoded packets as time-stamped PCM blocks and serves reads and target searches from the
 * front of that queue. Both entry points pull packets through DecodeUntilQueued() when the queue
 * is empty and copy through CopyFromQueue(). A search first drops blocks or notes silence in
 * silentFrames_, and later reads carry on from the state it leaves. CreateAudioInfo() has to
 * succeed first, because frame size and rate come from audioInfo_.
 */
#include "RovaReader/audiodecoders/CAudioDecoderQueue.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "RovaReader/audiodecoders/AudioSpanRules.h"
#include "platform/com/Boundary.h"

HRESULT CAudioDecoderQueue::CreateAudioInfo(INT formatCode, INT samplesPerSec, INT bitsPerSample, INT channels) {
  log_.Info(L"CreateAudioInfoFromMCFormat()");
  HRESULT hr = CreateRovaAudioInfo(audioInfo_.ReleaseAndGetAddressOf(), log_.Get());
  if (SUCCEEDED(hr)) {
    audioInfo_->SetSamplesPerSec(samplesPerSec);
    audioInfo_->SetBitsPerSample(bitsPerSample);
    audioInfo_->SetChannels(channels);
    // A missing stream record does not change hr; GetAudioStreamInfo() then returns E_FAIL and
    // UpdateBitrate() does nothing.
    if (SUCCEEDED(CreateRovaAudioStreamInfo(streamInfo_.ReleaseAndGetAddressOf(), log_.Get()))) {
      streamInfo_->SetFormatCode(formatCode);
      streamInfo_->SetBitrate(0);
    }
    hr = CreateRovaAudioBitrateCalc(bitrate_.ReleaseAndGetAddressOf(), samplesPerSec, log_.Get());
  }
  if (FAILED(hr)) {
    log_.Error(L"CreateAudioInfoFromMCFormat() failed");
    // Without audioInfo_, both read methods return E_FAIL before they would use the block align or
    // the rate.
    audioInfo_.Reset();
    streamInfo_.Reset();
  }
  return hr;
}

HRESULT CAudioDecoderQueue::ReadPacket(McSampleRecord* sample) {
  *sample = McSampleRecord{};
  if (source_->ReadAudioSample(streamContext_, sample) != 0 || sample->Size() == 0 || !sample->Data()) return E_FAIL;
  return S_OK;
}

// Needs a positive block align and rate, since both are divisors here.
void CAudioDecoderQueue::Queue(INT64 start, std::vector<BYTE> pcm, std::uint32_t packetBytes) {
  const auto blockAlign = static_cast<size_t>(BlockAlign());
  const INT64 frames = static_cast<INT64>(pcm.size() / blockAlign);
  // Cuts off an incomplete last frame: 4099 bytes at a block align of 4 become 1024 frames, or
  // 4096 bytes.
  pcm.resize(static_cast<size_t>(frames) * blockAlign);
  // The end is exclusive. 1024 frames at 48000 Hz last 576000 ticks.
  const INT64 end = start + frames * kAudioTicksPerSecond / SamplesPerSec();
  queue_.push_back(DecodeBuffer{start, end, std::move(pcm)});
  bitrate_->AddSample(static_cast<INT>(std::min<std::uint32_t>(packetBytes, std::numeric_limits<INT>::max())),
                      static_cast<INT>(frames));
}

HRESULT CAudioDecoderQueue::DecodeUntilQueued() {
  // A packet may succeed without queuing anything, hence the loop.
  while (queue_.empty()) {
    const HRESULT hr = DecodePacket();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The caller sets *written to 0. Frames copied before a failure or a gap stay counted in it, so an
// error can come with a partial read.
HRESULT CAudioDecoderQueue::CopyFromQueue(BYTE* destination, INT wanted, INT* written) {
  const auto blockAlign = static_cast<size_t>(BlockAlign());
  const INT64 threshold = kAudioGapFrames * kAudioTicksPerSecond / SamplesPerSec();
  // -1 means that no block has been copied in this call, so its first block is never checked for a
  // gap, not even after silence.
  INT64 previousEnd = -1;
  if (silentFrames_ > 0 && wanted > 0) {
    // Silence longer than the read is spread over several calls; silentFrames_ keeps the rest.
    const INT frames = static_cast<INT>(std::min<INT64>(silentFrames_, wanted));
    const size_t bytes = static_cast<size_t>(frames) * blockAlign;
    std::memset(destination, 0, bytes);
    destination += bytes;
    silentFrames_ -= frames;
    *written += frames;
    wanted -= frames;
  }
  while (wanted > 0) {
    const HRESULT hr = DecodeUntilQueued();
    if (FAILED(hr)) return hr;
    DecodeBuffer& front = queue_.front();
    // At 48000 Hz the threshold is 5625 ticks: a block starting 5625 ticks after the previous end
    // still continues it, one starting at 5626 does not.
    if (previousEnd != -1 && front.start - previousEnd > threshold) {
      log_.Info(L"audio gap detected. gap duration %.3fsec",
                static_cast<double>(front.start - previousEnd) / static_cast<double>(kAudioTicksPerSecond));
      queue_.pop_front();
      return S_FALSE;
    }
    previousEnd = front.end;
    const size_t frames = std::min(front.Remaining() / blockAlign, static_cast<size_t>(wanted));
    const size_t bytes = frames * blockAlign;
    if (bytes > 0) std::memcpy(destination, front.pcm.data() + front.offset, bytes);
    front.offset += bytes;
    destination += bytes;
    *written += static_cast<INT>(frames);
    wanted -= static_cast<INT>(frames);
    // A block that is only partly read stays in front, and its offset marks where the next read
    // continues.
    if (front.Remaining() < blockAlign) queue_.pop_front();
  }
  return S_OK;
}

HRESULT CAudioDecoderQueue::GetNextAudioSample(BYTE* destination, INT wanted, INT* written) noexcept {
  if (!written) return E_POINTER;
  *written = 0;
  if (wanted < 0) return E_INVALIDARG;
  if (!destination && wanted > 0) return E_POINTER;
  if (!audioInfo_) return E_FAIL;
  return platform::GuardResult([&] { return CopyFromQueue(destination, wanted, written); });
}

HRESULT CAudioDecoderQueue::InsertSilence(INT64 from, INT64 until, INT64 budget) {
  // A hole of 2700000 ticks at 48000 Hz is 4800 frames, which a budget of 4000 refuses. The second
  // limit keeps the silence's byte count within an INT.
  const INT64 frames = AudioFramesIn(from, until, SamplesPerSec());
  // Silence counts against the budget like dropped blocks, so a target far
  // before the stream is not found.
  if (frames > budget || frames > kMostSilenceBytes / BlockAlign()) {
    log_.Error(L"target samples couldn't be found");
    return E_FAIL;
  }
  silentFrames_ = frames;
  return S_OK;
}

HRESULT CAudioDecoderQueue::GetTargetAudioFrame(INT64 target, INT64 budget, BYTE* destination, INT wanted,
                                                INT* written) noexcept {
  if (!written) return E_POINTER;
  *written = 0;
  if (wanted < 0) return E_INVALIDARG;
  if (!destination && wanted > 0) return E_POINTER;
  if (!audioInfo_) return E_FAIL;
  // Silence left from an earlier search would otherwise be written ahead of the new target.
  silentFrames_ = 0;
  return platform::GuardResult([&] {
    const auto blockAlign = static_cast<size_t>(BlockAlign());
    for (;;) {
      const HRESULT hr = DecodeUntilQueued();
      if (FAILED(hr)) return hr;
      DecodeBuffer& front = queue_.front();
      // The end belongs to the next block, so a target equal to front.end drops this one.
      if (target < front.end) {
        if (target < front.start) {
          const HRESULT silence = InsertSilence(target, front.start, budget);
          if (FAILED(silence)) return silence;
        } else {
          // From the start of the block, whatever was read of it before.
          const auto frames = static_cast<size_t>(AudioFramesIn(front.start, target, SamplesPerSec()));
          // 270000 ticks into a block at 48000 Hz skip 480 frames. The clamp keeps the offset
          // inside the PCM.
          front.offset = std::min(frames * blockAlign, front.pcm.size());
        }
        return CopyFromQueue(destination, wanted, written);
      }
      // Only frames not yet read are charged. A budget of exactly 0 lets the search go on.
      budget -= static_cast<INT64>(front.Remaining() / blockAlign);
      queue_.pop_front();
      if (budget < 0) {
        log_.Error(L"target samples couldn't be found");
        return E_FAIL;
      }
    }
  });
}

HRESULT CAudioDecoderQueue::Flush() noexcept {
  queue_.clear();
  silentFrames_ = 0;
  return S_OK;
}

HRESULT CAudioDecoderQueue::UpdateBitrate() noexcept {
  if (!bitrate_ || !streamInfo_) return S_OK;
  INT nominal = 0;
  // If no bitrate can be calculated, the stream record keeps its last value and the call still
  // succeeds.
  if (SUCCEEDED(bitrate_->GetBitrate(&nominal, nullptr))) streamInfo_->SetBitrate(nominal);
  return S_OK;
}

HRESULT CAudioDecoderQueue::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!audioInfo_) return E_INVALIDARG;
  audioInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CAudioDecoderQueue::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!streamInfo_) return E_FAIL;
  streamInfo_.CopyTo(out);
  return S_OK;
}
