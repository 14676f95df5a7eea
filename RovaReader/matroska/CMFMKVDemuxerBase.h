#pragma once
// The common body of the Matroska/WebM demuxers: two source readers on the
// file (one moved only for video, one only for audio), the video and audio
// decoders chosen by subtype and open flags, the sample supply those
// decoders pull from, the totals, the audio read and the frame-rate
// measurement for tracks whose container gives no rate. The two demuxers
// differ in how they deliver video frame N. The low-level reader serialises
// the calls; the decoders pull samples only while a call waits for them.
//
// Frame N and audio sample 0 are counted from the first video sample, so a
// stream that starts late keeps its pictures and sound in step.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "RovaReader/contract/MCLLAudioDecoder.h"
#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "common/codecsdk/CMCExtIO.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/AudioDecoder.h"
#include "platform/codecsdk/formats/PictureGrid.h"
#include "platform/codecsdk/records/VideoFormat.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/mf/SourceReader.h"

class CMFMKVDemuxerBase : public platform::ComObject<IMCLLDemuxer, IMCLLDemuxerCallback> {
 public:
  ~CMFMKVDemuxerBase() override;

  [[nodiscard]] HRESULT Init();

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT UpdateAudioBitrate() noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  HRESULT GetAudioSamples(INT64 position, BYTE* destination, UINT wanted, UINT* delivered, INT flags) noexcept override;
  HRESULT Activate(INT on) noexcept override;
  INT IsActive() noexcept override { return 1; }

  INT ReadVideoSample(McSampleRecord* sample) noexcept override;
  INT ReadAudioSample(void* streamContext, McSampleRecord* sample) noexcept override;

  // Times and counts beyond this come only from broken files; keeping them
  // below it leaves room to add to them.
  static constexpr INT64 kTimeLimit = INT64_MAX / 4;
  // value x multiplier / divisor, held within kTimeLimit either way.
  static INT64 Scale(INT64 value, INT64 multiplier, INT64 divisor);

 protected:
  explicit CMFMKVDemuxerBase(IRovaLogger* logger);

  // Forgets where the video decoder stands, so that the next read seeks.
  virtual void ForgetVideoPosition() = 0;

  // Stops the video decoder, then moves the video reader to time (100 ns
  // units, from the file's time zero).
  [[nodiscard]] HRESULT SeekVideo(INT64 time);
  // The presentation time of frame N in 27 MHz ticks from the file's time
  // zero, at the video info's rate.
  INT64 FrameTime(INT frame, UINT64 rate) const;
  // The time frame N shows a picture of: FrameTime, or in a stream with a
  // pause in its time stamps its picture's own, for the frames the pause
  // spans the last one's before it.
  INT64 ShownTime(INT frame, UINT64 rate) const;
  // Whether decoding on from frame `next` delivers frame N's picture as the
  // (N - next + 1)th, which the frames of a pause, sharing one picture, do not.
  bool DecodesOnTo(INT next, INT frame) const;
  // The video info's rate; 0 without a video decoder.
  UINT64 FrameRate();
  // The duration of the file in 27 MHz ticks; false when unknown.
  [[nodiscard]] bool EndTime(INT64* ticks);

  const CRovaLog log_;
  platform::ComPtr<IMCLLVideoDecoder> videoDecoder_;
  platform::ComPtr<IRovaVideoFrameFiller> filler_;

 private:
  // Close without the derived class's part, which the destructor no longer has.
  void CloseStreams();
  [[nodiscard]] HRESULT OpenReaders(const wchar_t* path);
  [[nodiscard]] HRESULT SetupVideo(UINT flags, ID3D11Device* device);
  [[nodiscard]] HRESULT FillVideoFormat(const platform::mf::MediaType& type, platform::codecsdk::McVideoFormat* format);
  [[nodiscard]] HRESULT DescribeColour(const platform::mf::MediaType& type, IRovaVideoColorDescriptionInfo** colour,
                                       IRovaVideoRangeInfo** range);
  INT64 ApproximateBitrate();
  // The time of the latest sample of the stream, read from the last key
  // frame on (in a cut file the latest before a picture it lacks, by the
  // frame period when the track gives one, else 0); fallback when it cannot
  // be found.
  INT64 LastSampleTime(platform::mf::SourceReader& reader, UINT stream, INT64 period, INT64 fallback);
  [[nodiscard]] HRESULT SetupAudio();
  [[nodiscard]] HRESULT CreateAudioDecoder(REFGUID subtype, const platform::codecsdk::McAudioFormat& format);
  [[nodiscard]] HRESULT ReadStartTime(platform::mf::SourceReader& reader, UINT stream, INT64* start);
  [[nodiscard]] HRESULT MeasureFrameRate();
  // Which picture each frame shows, from the pictures' times, and with a
  // pause in them the rate the frames keep; without one the times are let
  // go.
  void PlacePauses();
  // The header's duration in 100 ns units from the file's time zero.
  [[nodiscard]] HRESULT Duration(INT64* duration) const;
  // What the file holds of it: a file cut off before its segment's end
  // lasts to the end of its last picture, whatever its header says.
  [[nodiscard]] HRESULT HeldDuration(INT64* duration);
  [[nodiscard]] HRESULT ReadAudio(INT64 position, BYTE* destination, INT wanted, INT blockAlign, INT64 rate,
                                  INT* delivered);
  INT ReadSample(platform::mf::SourceReader* reader, UINT stream, std::unique_ptr<platform::mf::MediaSample>& held,
                 McSampleRecord* sample);

  std::unique_ptr<CMCExtIO> videoIo_;
  std::unique_ptr<CMCExtIO> audioIo_;
  // A decoder's thread may still read a sample as a move begins; the lock
  // keeps the two from meeting inside the reader.
  std::mutex videoReaderLock_;
  std::unique_ptr<platform::mf::SourceReader> videoReader_;
  std::unique_ptr<platform::mf::SourceReader> audioReader_;
  // The samples last handed to each decoder, held until it asks again.
  std::unique_ptr<platform::mf::MediaSample> videoSample_;
  std::unique_ptr<platform::mf::MediaSample> audioSample_;
  platform::ComPtr<IMCLLAudioDecoder> audioDecoder_;
  bool containerFrameRate_ = false;
  INT64 videoStart_ = 0;  // 100 ns units
  INT64 lastVideoTime_ = 0;
  bool cut_ = false;
  // The video blocks' times (100 ns units, in presentation order) and the
  // frames' pictures on the grid of their steps; kept for a stream with a
  // pause in its time stamps only.
  std::vector<INT64> pictureTimes_;
  platform::codecsdk::PictureGrid grid_;
  INT64 audioStart_ = 0;
  // Whether the audio reader met the end of its stream since its last move,
  // and the sample, counted from the file's time zero, where the sound was
  // found to end.
  bool audioEnded_ = false;
  INT64 audioEnd_ = kTimeLimit;
  // The sample, counted from the file's time zero, that continues the last
  // audio read; -1 when unknown.
  INT64 nextAudioSample_ = -1;
};
