#pragma once
// The source engine over MP4 and QuickTime files, local or over HTTP(S):
// the first video and first audio stream that can be set up, the video's
// sample map for the stream object's time stamps, positioning in seconds,
// and one sample per step pushed into the stream object's write face with
// its chunk and sample records, the samples read ahead on a thread of their
// own (SourceReadAhead); while the video stream object hands out the
// samples it held back, each video step delivers one of them instead.
// A multiplexer that takes length-prefixed H.264 and HEVC units
// (ITeskRemuxMultiplexer3) gets the samples that pass to it unchanged as
// the file holds them (Mp4StreamParser::HandLengthPrefixed).
// Every source is read through the external read I/O, so a failed read is
// told from the end of the file and fails the run.

#include <memory>

#include "TeskRemuxer/sourcerun/CSourceRemuxEngine.h"
#include "TeskRemuxer/sourcerun/SourceReadAhead.h"
#include "TeskRemuxer/streams/CMcMp4VideoStream.h"
#include "platform/codecsdk/Mp4Demux.h"
#include "platform/codecsdk/Mp4StreamParser.h"

class CMp4FileSourceEngine final : public CSourceRemuxEngine {
 public:
  CMp4FileSourceEngine(const RemuxEngineSettings& settings, Clock clock, VolumeProbe volume);
  ~CMp4FileSourceEngine() override;

 private:
  struct Chosen {
    std::int32_t stream = -1;
    platform::codecsdk::Mp4StreamFormat format;
    std::unique_ptr<platform::codecsdk::Mp4StreamParser> parser;
  };

  HRESULT OpenSource() override;
  HRESULT ParseStreams() override;
  [[nodiscard]] HRESULT CreateVideoStream(std::int32_t stream, const platform::codecsdk::Mp4StreamFormat& format);
  [[nodiscard]] HRESULT CreateAudioStream(std::int32_t stream, const platform::codecsdk::Mp4StreamFormat& format);
  [[nodiscard]] HRESULT OpenParser(std::int32_t stream, std::unique_ptr<platform::codecsdk::Mp4StreamParser>& parser);
  StreamSpan VideoSpan() const override;
  StreamSpan AudioSpan() const override;
  HRESULT ParseInOut(const StreamSpan& span) override;
  std::int64_t SectionLength(std::int64_t streamLength) const override;
  HRESULT SeekInOut_VideoAudioRemux() override;
  HRESULT SeekInOut_AudioOnlyRemux() override;
  // The time reached by positioning a stream at start (27 MHz ticks).
  [[nodiscard]] HRESULT Seek(Chosen& chosen, std::int64_t start, std::int64_t* reached);
  StepResult VideoStep() override;
  StepResult AudioStep() override;
  void FreeParsers() override;
  // The read-ahead's reader of a chosen stream; empty when none is chosen.
  SourceReadAhead::ReadUnit ReaderOf(const Chosen& chosen) const;
  // Hands the stream's next sample to the stream object.
  StepResult Push(SourceReadAhead::Stream source, CEsStream& stream);

  std::unique_ptr<platform::codecsdk::Mp4Demux> demux_;
  Chosen videoSource_;
  Chosen audioSource_;
  // video_ as the MP4 video stream it is.
  std::shared_ptr<CMcMp4VideoStream> mp4Video_;
  // From the first step after a seek until the next seek or the parsers go.
  std::unique_ptr<SourceReadAhead> readAhead_;
};

// The maker the front objects use.
[[nodiscard]] HRESULT CreateMp4FileSourceEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out);
// The same with a replaced clock and volume probe, for tests.
[[nodiscard]] HRESULT CreateMp4FileSourceEngine(const RemuxEngineSettings& settings, CRemuxerEngine::Clock clock,
                                                VolumeProbe volume, ITeskFileRemuxerEngine** out);
