/*
 * Feeds a remux run from a file of one or more programs, read through the codec SDK's MPEG-2
 * demuxer. OpenSource makes sure that some stream is usable, ParseStreams takes its streams from
 * the first program that yields one, a seek places their parsers and sets the time offset, and the
 * steps then push units drawn from readAhead_. A parser can report times below 0 when the stream's
 * clock started again, so clockShift_ is added to times coming from the parsers and subtracted
 * from seek targets going to them. Engine times are 27 MHz ticks.
 */
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "TeskRemuxer/sourceio/SourceIo.h"
#include "TeskRemuxer/streams/SdkVideoInfo.h"
#include "common/files/NetworkPaths.h"
#include "common/log/UrlForLog.h"
#include "common/media/DisplayAspect.h"
#include "platform/codecsdk/records/MediaTypeRanges.h"

namespace {

using platform::codecsdk::IsAudioType;
using platform::codecsdk::IsVideoType;
using platform::codecsdk::Mpeg2StreamFormat;

// The video is positioned half a second before the cut, so that the
// multiplexer has the pictures the first shown one refers to.
constexpr std::int64_t kSeekMargin = 13'500'000;
// On an unmounted share every read waits its turn at the server's host, so
// more ranges only add their lead-ins: a quarter as many.
constexpr std::uint64_t kShareIndexRangeBytes = 256 << 20;

// The 90 kHz clock of the time stamps counts 33 bits: in 27 MHz ticks it
// starts again every 2^33 * 300.
constexpr std::int64_t kClockWrap = (std::int64_t{1} << 33) * 300;
// The parser's time of a unit that has none.
constexpr std::int64_t kNoTime = -1;

// Decides in OpenSource whether a stream counts: 1 and 259 pass, while 0, 129 and 260 do not.
bool IsUsableType(std::int32_t type) { return type >= 1 && type <= 259 && type != 129; }

// Copies the demuxer's audio record over the front of a zeroed engine record. The assertion keeps
// the copy within the target's size.
RemuxAudioInfo AudioInfoOf(const platform::codecsdk::McAudioFormat& format) {
  RemuxAudioInfo info{};
  static_assert(sizeof format <= sizeof info);
  std::memcpy(&info, &format, sizeof format);
  return info;
}

}  // namespace

CMp2FileSourceEngine::CMp2FileSourceEngine(const RemuxEngineSettings& settings, Clock clock, VolumeProbe volume)
    : CSourceRemuxEngine(settings, std::move(clock), volume, L"main concept mp2") {}

CMp2FileSourceEngine::~CMp2FileSourceEngine() {
  // Called while this class's members still exist; the base destructor would run after they are
  // gone.
  Stop();
  // The parsers read through the demuxer's I/O, which goes last.
  FreeParsers();
  multiplexer_.Reset();
  // The demuxer works on *io_ and its callbacks hold io_.get(), so it is released before the I/O.
  demux_.reset();
  io_.reset();
}

HRESULT CMp2FileSourceEngine::OpenSource() {
  if (const HRESULT hr = OpenSourceIo(Log(), settings_.sourcePath, io_); FAILED(hr)) return hr;
  platform::codecsdk::Mpeg2DemuxSettings demuxSettings;
  // An HTTP source keeps the range size the settings start with. A UNC path gets 256 MiB
  // (268,435,456 bytes), any other path kIndexRangeBytes.
  if (!IsHttpAddress(settings_.sourcePath.c_str()))
    demuxSettings.indexRangeBytes = IsUncPath(settings_.sourcePath) ? kShareIndexRangeBytes : kIndexRangeBytes;
  const HRESULT hr = platform::codecsdk::Mpeg2Demux::Open(*io_, settings_.sourcePath.c_str(), demuxSettings,
                                                          {&CMCExtIO::CancelInterrupt, io_.get()},
                                                          {&CMCExtIO::ReadFailed, io_.get()}, demux_);
  if (FAILED(hr)) {
    Log().Error(L"mp2DemuxOpenW error - err : %d, path : %s", static_cast<INT>(hr),
                PathForLog(settings_.sourcePath.c_str()).c_str());
    return E_FAIL;
  }
  const std::int32_t programs = demux_->ProgramCount();
  if (programs <= 0) {
    Log().Error(L"mp2DemuxGetFileInfo error - err : %d, program count %d", 0, programs);
    Log().Error(L"Neither video nor audio streams were found.");
    demux_.reset();
    return E_FAIL;
  }
  // The outer loop stops after the first program with a usable stream, but that program is read to
  // its end, so duration_ becomes the longest of its usable streams: 50 s and 60 s give
  // 1,620,000,000 ticks.
  bool usable = false;
  for (std::int32_t program = 0; program < programs && !usable; ++program) {
    std::int32_t streams = 0;
    // A program whose streams cannot be counted is passed over here; ParseStreams answers the same
    // failure with E_FAIL.
    if (FAILED(demux_->GetProgramStreamCount(program, &streams))) continue;
    Log().Info(L"program index %d, stream count %d", program, streams);
    for (std::int32_t stream = 0; stream < streams; ++stream) {
      Mpeg2StreamFormat format;
      const HRESULT got = demux_->GetStreamFormat(program, stream, format);
      if (FAILED(got)) {
        Log().Error(L"mp2DemuxGetStreamFormat error - err : %d", static_cast<INT>(got));
        return E_FAIL;
      }
      // Set for H.264 in any program looked at, whether or not ParseStreams later picks that
      // stream.
      if (format.type == platform::codecsdk::kMpeg2H264) h264_ = true;
      if (IsUsableType(format.type)) {
        usable = true;
        duration_ = std::max<std::int64_t>(duration_, format.duration);
      }
    }
  }
  if (!usable) {
    Log().Error(L"Neither video nor audio streams were found.");
    demux_.reset();
    return E_FAIL;
  }
  return S_OK;
}

// Picks the streams. A refused stream is logged and leaves video_ or audio_ empty, so a later
// stream of the same kind in the program can still take the place.
HRESULT CMp2FileSourceEngine::ParseStreams() {
  Log().Info(L"parse stream");
  const std::int32_t programs = demux_->ProgramCount();
  for (std::int32_t program = 0; program < programs; ++program) {
    std::int32_t streams = 0;
    HRESULT hr = demux_->GetProgramStreamCount(program, &streams);
    if (FAILED(hr)) {
      Log().Error(L"mp2DemuxGetProgramInfo error - err : %d", static_cast<INT>(hr));
      return E_FAIL;
    }
    for (std::int32_t stream = 0; stream < streams; ++stream) {
      Mpeg2StreamFormat format;
      hr = demux_->GetStreamFormat(program, stream, format);
      if (FAILED(hr)) {
        Log().Error(L"mp2DemuxGetStreamFormat error - err : %d", static_cast<INT>(hr));
        return E_FAIL;
      }
      if (IsVideoType(format.type) && !settings_.ignoreVideo && format.video && !video_) {
        hr = CreateVideoStream(program, stream, format);
        if (FAILED(hr)) Log().Warn(L"video stream is not supported : %08x", hr);
      } else if (IsAudioType(format.type) && !settings_.ignoreAudio && format.audio && !audio_) {
        hr = CreateAudioStream(program, stream, format);
        if (FAILED(hr)) {
          Log().Warn(L"audio stream is not supported : %08x", hr);
          NoteAudioRefused(hr);
        }
      }
    }
    // One stream is enough to settle on the program, so video and audio share a program and its
    // clock. A program with sound alone ends the search even if a later one has pictures.
    if (video_ || audio_) {
      program_ = program;
      break;
    }
  }
  // The audio takes its packets from the video's reading of the file, so
  // the file is read once; without the index (Follow refuses) each reads its own.
  if (videoSource_.parser && audioSource_.parser) (void)audioSource_.parser->Follow(*videoSource_.parser);
  // A first time below 0 in either stream marks a clock that started again within the source.
  const bool wrapped = (videoSource_.parser && videoSource_.format.firstTime < 0) ||
                       (audioSource_.parser && audioSource_.format.firstTime < 0);
  // Both streams get the same shift, even if only one begins below 0, so their distance stays. One
  // full period is 2,576,980,377,600 ticks, so a unit at -27,000,000 moves to 2,576,953,377,600.
  clockShift_ = wrapped ? kClockWrap : 0;
  return FinishStreamChoice();
}

// Sets the members only after the stream object and its parser both exist, so a failure leaves
// videoSource_ and video_ untouched. format.video must not be null.
HRESULT CMp2FileSourceEngine::CreateVideoStream(std::int32_t program, std::int32_t stream,
                                                const Mpeg2StreamFormat& format) {
  auto object = std::make_shared<CVideoStream>(Log().Get());
  RemuxVideoInfo info = RemuxVideoInfoOf(*format.video);
  // The stream table tells the sample aspect; the record carries the display aspect.
  const DisplayAspect display = DisplayAspectFromPixelAspect(format.video->width, format.video->height,
                                                             static_cast<UINT>(format.video->pictureAspectX),
                                                             static_cast<UINT>(format.video->pictureAspectY));
  // A 720 x 576 picture with a sample aspect of 16:15 is shown at 4:3. If no display aspect can be
  // told, the record keeps what RemuxVideoInfoOf put there.
  if (display.Known()) {
    info.aspectX = static_cast<std::uint32_t>(display.x);
    info.aspectY = static_cast<std::uint32_t>(display.y);
  }
  info.sectionLength = SectionLength(format.duration);
  // Comes after the aspect and the section length are in the record, and before a parser is asked
  // for, so a refused type costs none.
  HRESULT hr = object->Init(format.type, &info, multiplexer_.Get());
  if (FAILED(hr)) return hr;
  Chosen chosen;
  hr = demux_->NewParser(program, stream, chosen.parser);
  if (FAILED(hr)) {
    Log().Error(L"mp2DemuxAddStream(video) error - err : %d", static_cast<INT>(hr));
    return E_FAIL;
  }
  chosen.stream = stream;
  chosen.format = format;
  videoSource_ = std::move(chosen);
  video_ = std::move(object);
  return S_OK;
}

// Init's own error goes back unchanged, because ParseStreams passes it to NoteAudioRefused; a
// parser that cannot be made gives E_FAIL.
HRESULT CMp2FileSourceEngine::CreateAudioStream(std::int32_t program, std::int32_t stream,
                                                const Mpeg2StreamFormat& format) {
  std::shared_ptr<CAudioStream> object = MakeAudioStream(format.type);
  const RemuxAudioInfo info = AudioInfoOf(*format.audio);
  HRESULT hr = object->Init(format.type, &info, multiplexer_.Get());
  if (FAILED(hr)) return hr;
  Chosen chosen;
  hr = demux_->NewParser(program, stream, chosen.parser);
  if (FAILED(hr)) {
    Log().Error(L"mp2DemuxAddStream(audio) error - err : %d", static_cast<INT>(hr));
    return E_FAIL;
  }
  chosen.stream = stream;
  chosen.format = format;
  audioSource_ = std::move(chosen);
  audio_ = std::move(object);
  return S_OK;
}

// Uses the stream's own duration, not duration_, which may come from a longer stream.
CSourceRemuxEngine::StreamSpan CMp2FileSourceEngine::VideoSpan() const {
  return {FirstTime(videoSource_), FirstTime(videoSource_) + videoSource_.format.duration};
}

CSourceRemuxEngine::StreamSpan CMp2FileSourceEngine::AudioSpan() const {
  return {FirstTime(audioSource_), FirstTime(audioSource_) + audioSource_.format.duration};
}

// Translates between the engine's time line and the parser's. With a shift of 2,576,980,377,600, a
// time of 2,576,953,377,600 asks the parser for -27,000,000, and the time reached is shifted back
// the same way. On failure no shift is added to *reached.
HRESULT CMp2FileSourceEngine::SeekStream(Chosen& chosen, std::int64_t time, bool video, std::int64_t* reached) const {
  const HRESULT hr = chosen.parser->Seek(time - clockShift_, video, reached);
  if (SUCCEEDED(hr)) *reached += clockShift_;
  return hr;
}

HRESULT CMp2FileSourceEngine::SeekInOut_VideoAudioRemux() {
  // Its thread reads through the parsers that are about to be moved, so it has to end first; the
  // next step starts a new one.
  readAhead_.reset();
  std::int64_t t = start_;
  std::int64_t found = 0;
  // If the video cannot be positioned, t stays at the start that was asked for.
  if (SUCCEEDED(SeekStream(videoSource_, start_, true, &found))) t = found;
  if (!BreakSignalled()) {
    Log().Info(L"video seek result - %I64d", t);
    if (audio_) {
      std::int64_t a = 0;
      // From the source's start the audio is taken from its own start, also
      // where it begins before the first picture.
      const std::int64_t audioStart = FirstTime(audioSource_);
      // Past the source's start the audio follows the time the video reached, but not to before
      // its own first unit: video at 54,000,000 and audio beginning at 81,000,000 give 81,000,000.
      const std::int64_t target = start_ <= FirstTime(videoSource_) ? audioStart : std::max(t, audioStart);
      if (FAILED(SeekStream(audioSource_, target, false, &a))) a = 0;
      // The earlier of the two times is the base for the offset that both streams share.
      t = std::min(t, a);
      Log().Info(L"audio seek result - %I64d", a);
    }
    // Leaves half a second of room below the earliest time and does not go under 0: 27,000,000
    // gives 13,500,000, and 5,000,000 gives 0.
    const std::int64_t offset = std::max<std::int64_t>(t - kSeekMargin, 0);
    video_->SetTimeOffset(offset);
    if (audio_) audio_->SetTimeOffset(offset);
    if (!BreakSignalled()) return S_OK;
  }
  Log().Info(L"thread break command detected in SeekInOut_VideoAudioRemux()");
  return E_ABORT;
}

HRESULT CMp2FileSourceEngine::SeekInOut_AudioOnlyRemux() {
  readAhead_.reset();
  std::int64_t a = 0;
  if (FAILED(SeekStream(audioSource_, start_, false, &a))) a = 0;
  // Without video there are no reference pictures to leave room for, so the reached time is used
  // without the margin.
  audio_->SetTimeOffset(a);
  Log().Info(L"audio seek result - %I64d", a);
  if (BreakSignalled()) {
    Log().Info(L"thread break command detected in SeekInOut_AudioOnlyRemux()");
    return E_ABORT;
  }
  return S_OK;
}

CSourceRemuxEngine::StepResult CMp2FileSourceEngine::VideoStep() { return Push(Mp2ReadAhead::kVideo, *video_); }

CSourceRemuxEngine::StepResult CMp2FileSourceEngine::AudioStep() { return Push(Mp2ReadAhead::kAudio, *audio_); }

// Moves one unit to the stream object and then writes its records through the write face. S_OK
// with a count of 0 tells the caller that the stream has ended.
CSourceRemuxEngine::StepResult CMp2FileSourceEngine::Push(Mp2ReadAhead::Stream source, CEsStream& stream) {
  if (!readAhead_) {
    try {
      // One read-ahead serves both streams; a stream that was not chosen passes a null parser. It
      // keeps to these raw pointers, so it must go before the parsers do.
      readAhead_ = std::make_unique<Mp2ReadAhead>(*io_, videoSource_.parser.get(), audioSource_.parser.get());
    } catch (const std::exception&) {
      // No thread or no memory for it: the run ends with an error instead
      // of taking the process down.
      Log().Error(L"source read-ahead start error");
      return {E_OUTOFMEMORY, 0};
    }
  }
  Mp2ReadAhead::Unit unit = readAhead_->Next(source);
  // A read that failed ends the run with its own error; a stream that
  // cannot be parsed has only the parser's answer.
  if (FAILED(unit.hr)) {
    Log().Error(L"source read error - err : %08x", unit.hr);
    return {unit.hr, 0};
  }
  if (unit.hr == S_FALSE) return {S_OK, 0};
  const bool video = source == Mp2ReadAhead::kVideo;
  // Read before the move below, which leaves the vector's size unspecified.
  const auto size = static_cast<std::uint32_t>(unit.bytes.size());
  readAhead_->Recycle(source, stream.TakeUnit(std::move(unit.bytes)));
  platform::codecsdk::BufferStream* face = stream.WriteFace();
  if (video) {
    DMUX_CHUNK_INFO chunk{};
    chunk.length = size;
    chunk.flags = unit.key ? DMUX_CHUNK_RANDOM_ACCESS : 0;
    face->auxInfo(face, 0, AUX_DMUX_CHUNK_INFO, &chunk, sizeof chunk);
  }
  SAMPLE_INFO info{};
  info.cbSize = size;
  // Tested before the shift is added: with a shift in force, -1 would otherwise turn into an
  // ordinary looking time.
  const bool timed = unit.presentationTime != kNoTime;
  info.bTimeValid = timed ? 1 : 0;
  info.rtStart = timed ? unit.presentationTime + clockShift_ : kNoTime;
  // The frame duration is given in 100 ns units.
  const Mpeg2StreamFormat& format = video ? videoSource_.format : audioSource_.format;
  // Ten units of 100 ns are 27 ticks, so a frame of 400,000 becomes 1,080,000 ticks. The result is
  // cut to a whole tick: 333,667 gives 900,900. Audio has no length here, so its stop equals its
  // start.
  const std::int64_t length = video && format.video ? format.video->averageTimePerFrame * 27 / 10 : 0;
  info.rtStop = info.rtStart + length;
  face->auxInfo(face, 0, AUX_SAMPLE_INFO, &info, sizeof info);
  // An empty unit is still data: only the parser's end ends the stream.
  return {S_OK, std::max<std::uint64_t>(size, 1)};
}

// Ends the read-ahead thread before the parsers it uses are freed. The demuxer and the I/O stay
// for the destructor.
void CMp2FileSourceEngine::FreeParsers() {
  readAhead_.reset();
  video_.reset();
  audio_.reset();
  videoSource_ = Chosen{};
  audioSource_ = Chosen{};
}

HRESULT CreateMp2FileSourceEngine(const RemuxEngineSettings& settings, CRemuxerEngine::Clock clock, VolumeProbe volume,
                                  ITeskFileRemuxerEngine** out) {
  return CreateSourceEngine<CMp2FileSourceEngine>(settings, std::move(clock), volume, out);
}

// Delegates with an empty clock and a default probe, so the engine is built in one place.
HRESULT CreateMp2FileSourceEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out) {
  return CreateMp2FileSourceEngine(settings, nullptr, VolumeProbe(), out);
}
