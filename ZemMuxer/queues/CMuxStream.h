#pragma once
// One input stream of a muxer instance: its kind, a private copy of the
// caller's description, and the queue that carries its samples to the
// writer thread, which also keeps here the sample it holds.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ZemMuxer.h"
#include "ZemMuxer/queues/CMediaDataQueue.h"

class CMuxStream {
 public:
  enum Kind : std::int32_t { kAudio = 1, kVideo = 2 };
  static constexpr int kVideoQueue = 200;
  static constexpr int kAudioQueue = 10;

  // Copies at most the record's own size of it over the defaults; with
  // frameJoining video goes through the frame-joining queue.
  static std::shared_ptr<CMuxStream> MakeVideo(const tagZemVideoStreamInfo& record, int number, bool frameJoining);
  static std::shared_ptr<CMuxStream> MakeAudio(const tagZemAudioStreamInfo& record, int number);
  // Gives a taken sample back to the queue.
  ~CMuxStream();

  // Queues the sample; null ends the stream. ADTS audio is split into
  // single frames: E_INVALIDARG when the sample does not start with a
  // header (nothing queued), E_OUTOFMEMORY when the queue is full — put the
  // same sample again and the frames already queued are skipped.
  [[nodiscard]] HRESULT Push(UMC::MediaData* sample);

  Kind kind() const { return kind_; }
  int number() const { return number_; }
  bool IsAdts() const { return kind_ == kAudio && (audio_.AudioType & kZemAudioTypeAdts) != 0; }
  const tagZemVideoStreamInfo& video() const { return video_; }
  const tagZemAudioStreamInfo& audio() const { return audio_; }
  CMediaDataQueue& queue() { return *queue_; }
  std::uint32_t SampleCount() const { return sampleCount_; }
  void ClearSampleCount() { sampleCount_ = 0; }

  // The last decoding-order time put (90 kHz), owned by the producer.
  std::int64_t lastInputTime = -1;
  // Owned by the writer thread.
  bool live = true;
  bool buffered = false;
  UMC::MediaData* taken = nullptr;
  std::int64_t time = -1;  // 90 kHz, of the taken sample
  // Gives the taken sample back (emptied), if any.
  void GiveBack();

 private:
  CMuxStream() = default;
  [[nodiscard]] HRESULT PushAdts(UMC::MediaData& sample);

  Kind kind_ = kAudio;
  int number_ = 0;
  tagZemVideoStreamInfo video_{};
  tagZemAudioStreamInfo audio_{};
  std::unique_ptr<CMediaDataQueue> queue_;
  // Puts from the caller's threads and the end mark of Flush come one at a
  // time: the frame-joining queue assembles across puts.
  std::mutex pushLock_;
  std::atomic<std::uint32_t> sampleCount_{0};
  // The ADTS sample a full queue interrupted, and how many of its frames
  // went in.
  struct AdtsResume {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    double time = 0;
    std::uint32_t frames = 0;
  } resume_;
};
