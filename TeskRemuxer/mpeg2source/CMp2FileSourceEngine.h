#pragma once
// The source engine over MPEG-2 program and transport streams, local or
// over HTTP(S): the first program holding a usable stream, its first video
// and first audio stream that can be set up, positioning by the demuxer's
// packet index, and one access unit per step pushed into the stream
// object's write face with its chunk and sample records. Every source is
// read through the external read I/O, so a failed read is told from the
// end of the file and fails the run.

#include <cstdint>
#include <memory>

#include "TeskRemuxer/mpeg2source/Mp2ReadAhead.h"
#include "TeskRemuxer/sourcerun/CSourceRemuxEngine.h"
#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/codecsdk/Mpeg2StreamParser.h"

class CMp2FileSourceEngine final : public CSourceRemuxEngine {
 public:
  // A local transport stream has its index pass read over ranges of at
  // least this size at once (each range's input also reads a lead-in before
  // it); over HTTP each range would be a request of its own.
  static constexpr std::uint64_t kIndexRangeBytes = 64 << 20;

  CMp2FileSourceEngine(const RemuxEngineSettings& settings, Clock clock, VolumeProbe volume);
  ~CMp2FileSourceEngine() override;

 private:
  struct Chosen {
    std::int32_t stream = -1;
    platform::codecsdk::Mpeg2StreamFormat format;
    std::unique_ptr<platform::codecsdk::Mpeg2StreamParser> parser;
  };

  HRESULT OpenSource() override;
  HRESULT ParseStreams() override;
  [[nodiscard]] HRESULT CreateVideoStream(std::int32_t program, std::int32_t stream,
                                          const platform::codecsdk::Mpeg2StreamFormat& format);
  [[nodiscard]] HRESULT CreateAudioStream(std::int32_t program, std::int32_t stream,
                                          const platform::codecsdk::Mpeg2StreamFormat& format);
  StreamSpan VideoSpan() const override;
  StreamSpan AudioSpan() const override;
  HRESULT SeekInOut_VideoAudioRemux() override;
  HRESULT SeekInOut_AudioOnlyRemux() override;
  StepResult VideoStep() override;
  StepResult AudioStep() override;
  void FreeParsers() override;
  // Pushes the stream's next unit into the stream object.
  StepResult Push(Mp2ReadAhead::Stream source, CEsStream& stream);
  // Where a chosen stream begins on the run's time line.
  std::int64_t FirstTime(const Chosen& chosen) const { return chosen.format.firstTime + clockShift_; }
  // A seek of a chosen stream to time on the run's time line: the time
  // reached there, or failed.
  [[nodiscard]] HRESULT SeekStream(Chosen& chosen, std::int64_t time, bool video, std::int64_t* reached) const;

  std::unique_ptr<platform::codecsdk::Mpeg2Demux> demux_;
  std::int32_t program_ = -1;
  Chosen videoSource_;
  Chosen audioSource_;
  // The demuxer gives the times before a wrap of the stream's 33-bit clock
  // as negative ones; the run's time line adds one wrap to every time of
  // such a stream, so that no output sees a time below 0 or going back.
  std::int64_t clockShift_ = 0;
  // Reads the parsers' units from the first step after a seek until the
  // next seek or the end of the run.
  std::unique_ptr<Mp2ReadAhead> readAhead_;
};

// The maker the front objects use.
[[nodiscard]] HRESULT CreateMp2FileSourceEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out);
// The same with a replaced clock and volume probe, for tests.
[[nodiscard]] HRESULT CreateMp2FileSourceEngine(const RemuxEngineSettings& settings, CRemuxerEngine::Clock clock,
                                                VolumeProbe volume, ITeskFileRemuxerEngine** out);
