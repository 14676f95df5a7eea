#pragma once
// The MP4 output of a muxer instance as one multiplexer over a series of
// files: it feeds the current file's MP4MuxerEx, counts the video and audio
// bytes given, and when they reach the split size ends that file's tracks
// and opens the next file under a numbered name. File events go to the
// parameters' status callback. Used from the instance's writer thread;
// only the position query may come from another thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "ZemMuxer/framework/Muxer.h"
#include "ZemMuxer/mp4muxer/MP4MuxerEx.h"
#include "ZemMuxer/mp4muxer/MP4MuxerExParams.h"
#include "ZemMuxer/writers/CFileCacheWriter.h"

namespace UMC {

// Extra option flags the manager reads.
constexpr std::uint32_t kMp4CloseAtSplit = 0x2;
constexpr std::uint32_t kMp4NoSplit = 0x40;

class CMP4MuxerExMan : public Muxer {
 public:
  static const char* ClassName() { return "CMP4MuxerExMan"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || Muxer::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || Muxer::IsKindOf(name);
  }

  CMP4MuxerExMan() = default;
  ~CMP4MuxerExMan() override { CMP4MuxerExMan::Close(); }

  // Finishes every file still open in creation order; the last failure.
  Status Close() override;
  Status Init(MuxerParams* params) override;
  Status LockBuffer(MediaData* data, std::int32_t track) override;
  Status UnlockBuffer(MediaData* data, std::int32_t track) override;
  Status PutData(MediaData* data, std::int32_t track) override;
  Status PutEndOfStream(std::int32_t track) override;
  // A failure of the current file's muxer, or of the split the sample
  // brought on, is the result. Once the byte counts reach the split size
  // the next file begins with the next video key picture (at once without
  // video).
  Status PutVideoData(MediaData* data, std::int32_t n) override;
  Status PutAudioData(MediaData* data, std::int32_t n) override;
  Status Flush() override;
  std::int32_t GetTrackIndex(std::int32_t type, std::int32_t n) const override;
  Status GetOutputTime(std::int32_t, double&) override { return UMC_OK; }

  Status SetChapter(double seconds, std::wstring_view title);
  // The current file's shown start (MP4MuxerEx::SetShownFrom).
  void SetShownFrom(double seconds);
  // The current file's shown end (MP4MuxerEx::SetShownUntil).
  void SetShownUntil(double seconds);
  // For files opened from now on.
  void SetTimeScale(std::uint32_t unitsPerSecond) { timeScale_ = unitsPerSecond; }
  std::uint32_t GetTimeScale() const { return timeScale_; }
  // Where the current file's writer stands; UMC_ERR_FAILED without one.
  Status GetPosition(std::uint32_t* low, std::uint32_t* high);

  Status OpenSegment();
  Status SplitSegment();
  std::size_t FileCount() const { return segments_.size(); }

 protected:
  // The writer of a further file; tests put in one that fails.
  virtual std::unique_ptr<CFileCacheWriter> MakeWriter() { return std::make_unique<CFileCacheWriter>(); }

 private:
  struct Segment {
    std::shared_ptr<MP4MuxerEx> muxer;
    std::shared_ptr<MP4MuxerExParams> params;
    std::uint32_t videoBytes = 0;
    std::uint32_t audioBytes = 0;
    std::uint32_t otherBytes = 0;
  };

  void Notify(std::uint32_t kind, const wchar_t* path, std::uint32_t a = 1, std::uint32_t b = 1) const;
  Status PutSample(MediaData* data, std::int32_t n, bool video);
  Status SplitIfDue();
  const sVideoStreamInfo* VideoTrack() const;
  // Whether a video sample may begin a file: a key picture, or one whose
  // type nobody can tell.
  bool StartsFile(const MediaData& sample) const;
  Segment* Last() { return segments_.empty() ? nullptr : &segments_.back(); }

  std::unique_ptr<MP4MuxerExParams> managerParams_;
  std::vector<Segment> segments_;
  std::vector<std::unique_ptr<CFileCacheWriter>> writers_;
  // The current file's writer, which the position query reads from other
  // threads.
  std::mutex writerLock_;
  DataWriter* currentWriter_ = nullptr;
  std::uint32_t timeScale_ = 48000;
  // The split size is reached; the next key picture begins the next file.
  bool splitDue_ = false;
};

}  // namespace UMC
