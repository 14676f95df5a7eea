#pragma once
// The low-level reader's demuxer for MPEG program and transport streams:
// the first program that yields a video decoder, one decoder per decodable
// stream of it, the audio aligned to the video's first time stamp and read
// as one interleaved block. Picture access by index, key picture and time
// belongs to the frame- and time-addressed classes. Time stamps are in
// 27 MHz ticks.

#include <memory>
#include <vector>

#include "RovaReader/demuxing/DecoderFedDemuxer.h"
#include "RovaReader/mpeg2/MetTimeStampPauses.h"
#include "RovaReader/mpeg2/Mpeg2AudioStream.h"

class CMCLLMpeg2DemuxerBase : public DecoderFedDemuxer<Mpeg2AudioStream> {
 public:
  ~CMCLLMpeg2DemuxerBase() override;

  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT Activate(INT on) noexcept override;
  HRESULT GetVideoDuration(INT64* duration) noexcept override;

  INT ReadVideoSample(McSampleRecord* sample) noexcept override;

 protected:
  explicit CMCLLMpeg2DemuxerBase(IRovaLogger* logger);

  // What the access class forgets when the demuxer sleeps or wakes.
  virtual void OnActivate() = 0;

  // Moves the video parser to where decoding resumes for target; the
  // result and the reference time of the SDK's seek (negative: failed).
  [[nodiscard]] HRESULT SeekVideoParser(INT64 target, INT64* reference, const wchar_t* timerName);
  // The stream ends for the decoder at the first picture after the one
  // shown at target, so that the decoder gives that one out without first
  // decoding the pictures after it (the next reference picture above all).
  void EndAfterPictureAt(INT64 target);
  // Whether the stream ended there; if not, it goes on as usual. An ended
  // stream stays so until the next seek.
  [[nodiscard]] bool StopEndingAfterTarget();
  // Until the next seek, the decoder is not handed the B pictures a search
  // for target would not write: nothing refers to them.
  void SkipBidirectionalBefore(INT64 target);
  // Whether a seek to stream frame `wanted` would start decoding at a key
  // picture shown after stream frame `next`, so that it decodes fewer
  // pictures than reading on from `next`. False when only a seek can tell.
  bool SeekStartsAfter(INT wanted, INT next) const;
  // The time of the picture shown at target: target itself, or, inside a
  // time-stamp gap, which a search for target would pass over, the time of
  // the last picture before the gap.
  INT64 ShownPictureTime(INT64 target) const;
  // Whether stream frames from to to each have a picture of their own, so
  // that decoding on from `from` gives `to`'s picture: false when a
  // time-stamp gap leaves some without one; true when only a seek can tell.
  bool EachFrameHasItsPicture(INT from, INT to) const;
  // Without an index: whether the picture delivered for target lies past a
  // pause in the time stamps not met before, which the samples read since
  // the last move show; the search for target's picture is then made again.
  [[nodiscard]] bool MeetsPause(INT64 target, INT64 delivered);
  // The frame takes the decoder's format with fourCC and is painted black.
  [[nodiscard]] HRESULT FillBlackFrame(UINT fourCC, IRovaVideoFrame* frame);
  INT Numerator() const;
  INT Denominator() const;
  // The time stamp of a stream frame index.
  INT64 TimeOfStreamIndex(INT index) const;
  INT ToStreamFrameIndex(INT presented);
  INT ToPresentedFrameIndex(INT stream);

  INT64 videoStart_ = 0;
  // The presented frame the decoder delivers next without a seek; -1 unknown.
  INT nextFrame_ = -1;

 private:
  [[nodiscard]] HRESULT OpenLocked(const wchar_t* path, UINT flags, ID3D11Device* device,
                                   platform::Event* cancel) override;
  [[nodiscard]] HRESULT OpenSdkDemuxer(const wchar_t* path, UINT flags, platform::Event* cancel);
  void SetUpProgram(INT program, UINT flags, ID3D11Device* device);
  void SetUpVideo(INT program, INT stream, const platform::codecsdk::Mpeg2StreamFormat& format, UINT formatCode,
                  UINT flags, ID3D11Device* device);
  void SetUpAudio(INT program, INT stream, const platform::codecsdk::Mpeg2StreamFormat& format);
  [[nodiscard]] HRESULT AddStreams();
  void SearchStartPts();
  void CloseLocked() override;
  // The exact rate of the video info when it carries one.
  [[nodiscard]] bool ExactFrameRate(RovaExactFrameRate* rate);
  // Whether a sample at time ends the stream set by EndAfterPictureAt.
  [[nodiscard]] bool EndsStreamAt(INT64 time);

  std::unique_ptr<platform::codecsdk::Mpeg2Demux> demux_;

  INT videoProgram_ = -1;
  INT videoStream_ = -1;
  platform::codecsdk::Mpeg2StreamFormat videoFormat_{};
  // The SDK's video details with the display aspect in place of the sample
  // aspect, as the decoder is made from them.
  platform::codecsdk::McVideoFormat videoDetails_{};
  std::unique_ptr<platform::codecsdk::Mpeg2StreamParser> videoParser_;
  bool videoEndSent_ = false;
  // The time of the picture the stream ends after; -1 for none.
  INT64 endAfter_ = -1;
  INT64 endTolerance_ = 0;
  bool endPictureRead_ = false;
  bool endedAfterTarget_ = false;
  // B pictures shown up to this time are not handed to the decoder; -1
  // for none.
  INT64 skipBidirectionalUpTo_ = -1;
  MetTimeStampPauses metPauses_;

  std::vector<std::unique_ptr<Mpeg2AudioStream>> candidates_;
};
