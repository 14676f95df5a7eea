#pragma once
// The low-level reader's demuxer for MP4 and QuickTime files: the first
// decodable video stream and every audio stream that can share one block,
// one decoder each, the audio aligned to the video's start and read as one
// interleaved block, and the recorder frame-rate correction. Picture access
// by index, key picture and time belongs to the frame- and time-addressed
// classes.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "RovaReader/demuxing/DecoderFedDemuxer.h"
#include "RovaReader/mp4/FrameIndexMap.h"
#include "RovaReader/mp4/Mp4AudioTrack.h"
#include "platform/codecsdk/formats/PictureGrid.h"

namespace platform::codecsdk {
class Mp4PictureTimes;
}  // namespace platform::codecsdk

class CMCLLMp4DemuxerBase : public DecoderFedDemuxer<Mp4AudioTrack> {
 public:
  ~CMCLLMp4DemuxerBase() override;

  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT Activate(INT on) noexcept override;
  HRESULT GetVideoDuration(INT64* duration) noexcept override;

  INT ReadVideoSample(McSampleRecord* sample) noexcept override;

 protected:
  explicit CMCLLMp4DemuxerBase(IRovaLogger* logger);

  // What the access class forgets when the demuxer sleeps or wakes.
  virtual void OnActivate() = 0;

  struct VideoSeek {
    // The sync sample decoding starts from, and the picture shown at the
    // target, in 27 MHz ticks.
    INT64 referenceTime;
    INT64 targetTime;
  };

  // Flushes the decoder and moves the parser to the sync sample that the
  // picture shown at time depends on.
  [[nodiscard]] HRESULT SeekVideo(INT64 time, VideoSeek* seek);
  // Decodes from a seek to its target picture. Pictures that no other
  // picture references and that are shown before the target are not
  // decoded at all. With endAfterTarget the stream ends for the decoder
  // right after the target's sample, so that it hands the target out
  // without being fed the pictures after it; the decoder then needs a
  // seek before it can decode on.
  [[nodiscard]] HRESULT DecodeToTarget(const VideoSeek& seek, UINT fourCC, IRovaVideoFrame* destination,
                                       bool endAfterTarget = false);
  // The black picture with S_FALSE when a failed request lies near the end
  // of the stream; the failure otherwise.
  [[nodiscard]] HRESULT EndOfStreamAnswer(HRESULT failure, INT containerIndex, INT frame, UINT fourCC,
                                          IRovaVideoFrame* destination);
  UINT64 FrameRate() const { return rate_; }
  INT Numerator() const;
  INT Denominator() const;
  // The container index of the picture shown at a time stamp.
  INT ContainerIndexAt(INT64 time) const;
  // When the picture of a container index is shown: the pictures counted in
  // presentation order, as forward decoding delivers them. The
  // time-addressed access goes by the container's mean rate instead.
  [[nodiscard]] HRESULT TimeOfFrame(INT containerIndex, INT64* time);
  // The time the time-addressed access looks for: by the container's mean
  // rate, or, in a stream with a time-stamp gap, when the picture of the
  // container index is shown, the one before the gap for its frames.
  [[nodiscard]] HRESULT TimeToShow(INT containerIndex, INT64* time);
  // Whether decoding on from container index `next` delivers the picture of
  // containerIndex as the (containerIndex - next + 1)th, which the frames of
  // a time-stamp gap, sharing one picture, do not.
  bool DecodesOnTo(INT next, INT containerIndex) const;
  // E_FAIL without a video stream or for an index past the end; the
  // container index otherwise.
  [[nodiscard]] HRESULT CheckFrame(INT frame, INT* containerIndex);

  FrameIndexMap map_{0, std::nullopt, 0};
  INT64 videoStart_ = 0;
  // The container index the decoder delivers next; -1 unknown.
  INT nextFrame_ = -1;

 private:
  // Whether a sample before the target may be left undecoded.
  bool IsDisposable(std::span<const std::uint8_t> sample) const;
  [[nodiscard]] HRESULT OpenLocked(const wchar_t* path, UINT flags, ID3D11Device* device,
                                   platform::Event* cancel) override;
  [[nodiscard]] HRESULT SetUpStreams(UINT flags, ID3D11Device* device);
  [[nodiscard]] HRESULT SetUpVideo(std::int32_t stream, const platform::codecsdk::Mp4StreamFormat& format,
                                   UINT formatCode, UINT flags, ID3D11Device* device);
  [[nodiscard]] HRESULT SetUpAudio(std::int32_t stream, const platform::codecsdk::Mp4StreamFormat& format);
  [[nodiscard]] HRESULT OpenParsers();
  // The sample index's decoding times place a time-stamp gap up to the
  // stream's reordering depth away from where its pictures' presentation
  // times do: those are read, once, for a stream that has one.
  void PlaceGapsByPictureTimes();
  void SearchStartTimes();
  [[nodiscard]] HRESULT CorrectFrameRate(UINT flags);
  void BuildIndexMap();
  void CloseLocked() override;
  // The video's container indexes: a sample each, and one for every frame
  // a time-stamp gap spans.
  UINT ContainerFrames() const;

  std::unique_ptr<platform::codecsdk::Mp4Demux> demux_;

  std::int32_t videoStream_ = -1;
  platform::codecsdk::Mp4StreamFormat videoFormat_{};
  platform::codecsdk::PictureGrid grid_;
  std::unique_ptr<platform::codecsdk::Mp4StreamParser> videoParser_;
  // Only for pictures that are not evenly spaced.
  std::unique_ptr<platform::codecsdk::Mp4PictureTimes> pictureTimes_;
  bool videoEndSent_ = false;
  // Disposable samples shown before this time are not handed to the
  // decoder; INT64 minimum hands over every sample.
  INT64 skipDisposableBefore_;
  bool skipDisposable_ = false;
  // HEVC: the sub-layer whose non-reference pictures nothing refers to.
  int hevcHighestTemporalId_ = -1;
  // The presentation time of the last sample handed to the decoder before
  // the stream is made to end; INT64 minimum for none.
  INT64 endAfter_;
  bool videoEnded_ = false;
  UINT64 rate_ = 0;
};
