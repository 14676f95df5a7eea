#pragma once
// The source engine that reads MP4-family sources through the Media
// Foundation source reader instead of the codec SDK's demuxers: one reader
// for the video and one for the audio over the same file, the first video
// and first audio stream described from their native media types, and one
// sample per step, for which the engine builds the records the stream
// objects expect and turns 100 ns times into 27 MHz ticks. The video
// begins (at the start and after every split) at the first sample holding
// parameter sets. It always writes through the codec SDK's multiplexers.
//
// The ignore-video flag leaves the video out, and a source without video
// (an M4A file) is remuxed as audio only. A failed read fails the run; the
// end of a stream ends that stream.

#include <memory>
#include <optional>

#include "TeskRemuxer/mfsource/ParameterSetNal.h"
#include "TeskRemuxer/sourcerun/CSourceRemuxEngine.h"
#include "platform/mf/SourceReader.h"

class CMFFileSourceEngine final : public CSourceRemuxEngine {
 public:
  CMFFileSourceEngine(const RemuxEngineSettings& settings, Clock clock, VolumeProbe volume);
  ~CMFFileSourceEngine() override;

 private:
  // The readers and the duration. h264_ stays false: only the codec SDK's
  // multiplexers, the transport stream's, else MP4, take this output.
  HRESULT OpenSource() override;
  HRESULT ParseStreams() override;
  [[nodiscard]] HRESULT SetupVideoStream();
  [[nodiscard]] HRESULT ReadVideoMediaType(const platform::mf::MediaType& type, RemuxVideoInfo& info);
  std::uint32_t EstimateVideoBitrate();
  [[nodiscard]] HRESULT MapVideoSubtype(const platform::mf::MediaType& type, INT* mediaType);
  [[nodiscard]] HRESULT MapAudioSubtype(const platform::mf::MediaType& type, INT* mediaType);
  [[nodiscard]] HRESULT SetupAudioStream();
  StreamSpan VideoSpan() const override;
  StreamSpan AudioSpan() const override;
  HRESULT ParseInOut(const StreamSpan& span) override;
  // The time (100 ns) of the first sample at or after the start with
  // parameter sets; the reader is left positioned at the start.
  std::int64_t FindVideoStartTimeStamp();
  std::optional<std::int64_t> FindAudioStartTimeStamp(std::int64_t position);
  HRESULT SeekInOut_VideoAudioRemux() override;
  HRESULT SeekInOut_AudioOnlyRemux() override;
  StepResult VideoStep() override;
  StepResult AudioStep() override;
  void FreeParsers() override;
  // A sample of the reader's stream; a read through the reader that failed
  // earlier fails it too.
  [[nodiscard]] HRESULT ReadChecked(platform::mf::SourceReader& reader, std::uint32_t stream, std::uint32_t* flags,
                                    std::int64_t* time, std::unique_ptr<platform::mf::MediaSample>* sample);
  // Hands a sample's bytes and records to the stream object.
  static void Deliver(CEsStream& stream, const std::uint8_t* data, std::uint32_t length, std::int64_t start,
                      std::int64_t stop, std::uint32_t chunkFlags);

  std::unique_ptr<platform::mf::SourceReader> videoReader_;
  std::unique_ptr<platform::mf::SourceReader> audioReader_;  // none with the ignore-audio flag
  NalCodec videoCodec_ = NalCodec::Other;
  RemuxAudioInfo audioInfo_{};
  bool parameterSetsFound_ = false;
};

// The maker the MP4 remuxer uses for FileReaderType 2.
[[nodiscard]] HRESULT CreateMFFileSourceEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out);
// The same with a replaced clock and volume probe, for tests.
[[nodiscard]] HRESULT CreateMFFileSourceEngine(const RemuxEngineSettings& settings, CRemuxerEngine::Clock clock,
                                               VolumeProbe volume, ITeskFileRemuxerEngine** out);
