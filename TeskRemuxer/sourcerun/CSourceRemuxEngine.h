#pragma once
// What the source engines share: the multiplexer chosen and opened at
// creation, the remux thread that chooses the streams, turns IN and OUT into
// a start and a stop time, positions the source and pulls video and audio
// interleaved by time until the stop time, splits the output by size,
// checks the output folders every 10 seconds and closes the output. A
// derived engine supplies the source: its streams, their begin and end, the
// positioning and one step of each stream.
//
// A step that fails ends the run with status 9 and the step's error, so a
// cut or damaged source is never reported done.
//
// Threads: the caller's thread creates, starts and stops; the remux thread
// does all source, stream and multiplexer work. The derived engine's
// destructor must call Stop before its members go.
// Creation: CreateSourceEngine below makes an engine and runs Create.

#include <cstdint>
#include <memory>
#include <utility>

#include "TeskRemuxer/engine/CRemuxerEngine.h"
#include "TeskRemuxer/engine/ITeskRemuxMultiplexer.h"
#include "TeskRemuxer/engine/RemuxEngineSettings.h"
#include "TeskRemuxer/inout/ParseInOut.h"
#include "TeskRemuxer/streams/CAudioStream.h"
#include "TeskRemuxer/streams/CVideoStream.h"
#include "common/codecsdk/CMCExtIO.h"
#include "common/files/VolumeProbe.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CSourceRemuxEngine : public CRemuxerEngine {
 public:
  HRESULT GetDuration(INT64* duration) noexcept override;
  HRESULT Start() noexcept override;
  HRESULT Stop() noexcept override;

  // The source opened, then the multiplexer for it.
  [[nodiscard]] HRESULT Create();

 protected:
  // A step's answer: bytes read, 0 at the stream's end, or a failure.
  struct StepResult {
    HRESULT hr;
    std::uint64_t bytes;
  };
  // The begin and end of a chosen stream on the source's time line.
  struct StreamSpan {
    std::int64_t begin;
    std::int64_t end;
  };

  // kind names the engine in the log of its creation.
  CSourceRemuxEngine(const RemuxEngineSettings& settings, Clock clock, VolumeProbe volume, const wchar_t* kind);

  // The table of the audio choice an engine follows: the MPEG-2 engine's,
  // or the MP4 family's, which transcodes PCM and ADPCM too and declares
  // AAC as 143.
  enum class AudioTable { Mpeg2, Mp4Family };

  // The audio stream object for a media type of the source: pass-through
  // or transcoding to AAC.
  std::shared_ptr<CAudioStream> MakeAudioStream(INT mediaType, AudioTable table = AudioTable::Mpeg2) const;
  // The media type the stream object is initialised with.
  static INT DeclaredAudioType(INT mediaType, AudioTable table);

  // An audio stream of the source that could not be set up; unless another
  // audio stream is taken, the stream choice fails with the first such
  // failure instead of leaving the audio out.
  void NoteAudioRefused(HRESULT hr);
  // Ends the stream choice: E_FAIL without streams, the refused audio's
  // failure, else the multiplexer's Start.
  [[nodiscard]] HRESULT FinishStreamChoice();
  // The length of the section that IN and OUT leave of a stream of the
  // given length, as the run's start and stop time will be, 27 MHz ticks.
  [[nodiscard]] virtual std::int64_t SectionLength(std::int64_t streamLength) const;

  // IN and OUT turned into the run's start and stop time over the chosen
  // stream's span: the begin-based form unless an engine takes another. A
  // failure ends the run.
  [[nodiscard]] virtual HRESULT ParseInOut(const StreamSpan& span);
  // Keeps the run's start and stop time; a stop at OUT becomes the streams'
  // cut time.
  void TakeRange(const RemuxRange& range);

  const RemuxEngineSettings settings_;
  // The source is read through it; what reads through it goes first.
  std::unique_ptr<CMCExtIO> io_;
  // Set by OpenSource: the source's video is H.264, which the multiplexer
  // library's MP4 output may take.
  bool h264_ = false;
  std::int64_t duration_ = 0;
  // Set by Stop, before the run thread is joined; the multiplexer's waits end on it.
  platform::Event stopEvent_{platform::Event::ResetMode::Manual};
  platform::ComPtr<ITeskRemuxMultiplexer> multiplexer_;
  std::shared_ptr<CVideoStream> video_;
  std::shared_ptr<CAudioStream> audio_;
  std::int64_t start_ = 0;
  std::int64_t stop_ = 0;
  // The stop is OUT's: the streams drop what is shown from it on.
  bool cut_ = false;

 private:
  // The multiplexer for the output kind, opened.
  [[nodiscard]] HRESULT OpenMultiplexer();
  void RunThread() override;
  [[nodiscard]] HRESULT RemuxVideoAudio();
  [[nodiscard]] HRESULT RemuxAudioOnly();
  // The current part has reached the split size.
  [[nodiscard]] bool SplitDue();
  // The video's next key picture, at keyTime, begins the next part.
  [[nodiscard]] HRESULT SplitAtKey(std::int64_t keyTime);
  // Audio only: the next part begins at the audio's position for that
  // time. S_FALSE when no split was due.
  [[nodiscard]] HRESULT SplitAudioIfDue(std::int64_t audioTime);
  [[nodiscard]] HRESULT CheckOutputFolders();
  [[nodiscard]] HRESULT CheckTargetFolder(const std::wstring& folder);
  [[nodiscard]] HRESULT CloseOutput(bool abort);
  // The multiplexer's closing progress, sent on as the engine's status.
  [[nodiscard]] static HRESULT ForwardStatus(DWORD status, INT value, INT64 parameter, void* context);
  void ReportProgress(std::int64_t time, std::int64_t rangeStart, std::int64_t& lastProgress);

  // The source's part of creation: its I/O, demuxer or readers, and duration_.
  [[nodiscard]] virtual HRESULT OpenSource() = 0;
  // The source's part of a run, on the remux thread.
  [[nodiscard]] virtual HRESULT ParseStreams() = 0;
  virtual StreamSpan VideoSpan() const = 0;
  virtual StreamSpan AudioSpan() const = 0;
  [[nodiscard]] virtual HRESULT SeekInOut_VideoAudioRemux() = 0;
  [[nodiscard]] virtual HRESULT SeekInOut_AudioOnlyRemux() = 0;
  virtual StepResult VideoStep() = 0;
  virtual StepResult AudioStep() = 0;
  // Lets go of the stream objects and the source's parsers after a run.
  virtual void FreeParsers() = 0;

  VolumeProbe volume_;
  HRESULT audioRefused_ = S_OK;
};

// The multiplexer a source engine writes through: the transport-stream one
// when mpts is given, the multiplexer library's MP4 output for H.264 with
// MultiplexerType 1, else the codec SDK's MP4 one.
[[nodiscard]] HRESULT CreateRemuxMultiplexer(const RemuxEngineSettings& settings, bool h264, platform::Event* stop,
                                             ITeskRemuxMultiplexer** out);

// Makes a source engine of the type Engine and runs its Create.
template <typename Engine>
[[nodiscard]] HRESULT CreateSourceEngine(const RemuxEngineSettings& settings, CRemuxerEngine::Clock clock,
                                         VolumeProbe volume, ITeskFileRemuxerEngine** out) {
  return platform::CreateComObject<Engine>(
      out, [](Engine& engine) { return engine.Create(); }, settings, std::move(clock), volume);
}
