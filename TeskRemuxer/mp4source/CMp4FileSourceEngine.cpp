/*
 * Turns an MP4-family file into a stream of samples for the multiplexer, with at most one video
 * and one audio stream object. OpenSource fills io_ and demux_, ParseStreams builds the stream
 * objects and their parsers on them, a seek places the parsers and sets the time offset, and the
 * steps then push samples through readAhead_. The parsers, the demuxer and the read-ahead work on
 * raw pointers into io_, so teardown runs from the read-ahead back to the I/O. Times are 27 MHz
 * ticks, except that the demuxer tells durations and takes seek targets in seconds.
 */
#include "TeskRemuxer/mp4source/CMp4FileSourceEngine.h"

#include <algorithm>
#include <cstring>

#include "TeskRemuxer/inout/ParseInOut.h"
#include "TeskRemuxer/sourceio/SourceIo.h"
#include "TeskRemuxer/streams/SdkVideoInfo.h"
#include "common/log/UrlForLog.h"
#include "platform/codecsdk/engine/Mp4SampleTimes.h"
#include "platform/codecsdk/records/MediaTypeRanges.h"

namespace {

using platform::codecsdk::IsAudioType;
using platform::codecsdk::IsVideoType;
using platform::codecsdk::kMp4FourCCTwos;
using platform::codecsdk::kMp4H264;
using platform::codecsdk::Mp4Sample;
using platform::codecsdk::Mp4SeekResult;
using platform::codecsdk::Mp4StreamFormat;

constexpr double kTicksPerSecond = 27'000'000.0;
constexpr INT kPcm = 230;

// Truncates toward zero: 0.5 s gives 13,500,000, and a fraction of a tick is dropped.
std::int64_t Ticks(double seconds) { return static_cast<std::int64_t>(seconds * kTicksPerSecond); }

RemuxAudioInfo AudioInfoOf(const Mp4StreamFormat& format) {
  RemuxAudioInfo info{};
  static_assert(sizeof *format.audio <= sizeof info);
  std::memcpy(&info, format.audio, sizeof *format.audio);
  // Set after the copy, which would otherwise overwrite it.
  info.blockAlign = static_cast<std::uint16_t>(format.blockAlign);
  // "twos" samples are big-endian, "sowt" and the others little-endian.
  if (format.type == kPcm && format.fourCC == kMp4FourCCTwos) info.formatFlags |= REMUX_AUDIO_BIG_ENDIAN;
  return info;
}

}  // namespace

CMp4FileSourceEngine::CMp4FileSourceEngine(const RemuxEngineSettings& settings, Clock clock, VolumeProbe volume)
    : CSourceRemuxEngine(settings, std::move(clock), volume, L"main concept mp4") {}

CMp4FileSourceEngine::~CMp4FileSourceEngine() {
  // Called here and not left to the base class, whose destructor runs after this class's members
  // are gone.
  Stop();
  // The parsers read through the I/O, which goes last.
  FreeParsers();
  multiplexer_.Reset();
  // The demuxer was opened on *io_ and its callbacks hold io_.get(), so it has to go before the
  // I/O does.
  demux_.reset();
  io_.reset();
}

HRESULT CMp4FileSourceEngine::OpenSource() {
  if (const HRESULT hr = OpenSourceIo(Log(), settings_.sourcePath, io_); FAILED(hr)) return hr;
  const HRESULT hr =
      platform::codecsdk::Mp4Demux::Open(*io_, settings_.sourcePath.c_str(), {&CMCExtIO::CancelInterrupt, io_.get()},
                                         {&CMCExtIO::ReadFailed, io_.get()}, demux_);
  // The demuxer's own code goes to the log and the caller gets E_FAIL, while a failure of
  // OpenSourceIo above is returned as it is.
  if (FAILED(hr)) {
    Log().Error(L"mp4DemuxOpenW error - ret : %d, path : %s", static_cast<INT>(hr),
                PathForLog(settings_.sourcePath.c_str()).c_str());
    return E_FAIL;
  }
  // The search ends at the first H.264 stream. It covers the whole file, so h264_ does not depend
  // on which stream ParseStreams picks later.
  for (std::int32_t stream = 0; stream < demux_->StreamCount() && !h264_; ++stream) {
    Mp4StreamFormat format;
    const HRESULT got = demux_->GetStreamFormat(stream, format);
    if (FAILED(got)) {
      Log().Error(L"mp4DemuxGetStreamFormat error - err : %d", static_cast<INT>(got));
      demux_.reset();
      return E_FAIL;
    }
    h264_ = format.type == kMp4H264;
  }
  // This is the length of the file; the spans and the section length below use the durations of
  // the single streams.
  duration_ = Ticks(demux_->FileDurationSeconds());
  return S_OK;
}

// Takes the first stream of each kind that can be set up. The two Create methods set video_ and
// audio_ only on success, so a refused stream leaves its place open: with video A refused, then
// video B and audio C, the run gets B and C. A format that cannot be read ends the parse instead.
HRESULT CMp4FileSourceEngine::ParseStreams() {
  Log().Info(L"parse stream");
  for (std::int32_t stream = 0; stream < demux_->StreamCount(); ++stream) {
    Mp4StreamFormat format;
    const HRESULT hr = demux_->GetStreamFormat(stream, format);
    if (FAILED(hr)) {
      Log().Error(L"mp4DemuxGetStreamFormat error - err : %d", static_cast<INT>(hr));
      return E_FAIL;
    }
    if (IsVideoType(format.type) && !settings_.ignoreVideo && format.video && !video_) {
      if (const HRESULT refused = CreateVideoStream(stream, format); FAILED(refused))
        Log().Warn(L"video stream %d refused : %08x", static_cast<INT>(stream), refused);
    } else if (IsAudioType(format.type) && !settings_.ignoreAudio && format.audio && !audio_)
      if (const HRESULT refused = CreateAudioStream(stream, format); FAILED(refused)) NoteAudioRefused(refused);
  }
  return FinishStreamChoice();
}

// Gives the stream a parser of its own over the shared io_. The callbacks carry io_'s raw pointer,
// so the parser must be freed before io_.
HRESULT CMp4FileSourceEngine::OpenParser(std::int32_t stream,
                                         std::unique_ptr<platform::codecsdk::Mp4StreamParser>& parser) {
  return platform::codecsdk::Mp4StreamParser::Open(*io_, settings_.sourcePath.c_str(), stream,
                                                   {&CMCExtIO::CancelInterrupt, io_.get()},
                                                   {&CMCExtIO::ReadFailed, io_.get()}, parser);
}

// Builds everything in locals and moves it into the members at the end, so a failure on the way
// leaves videoSource_, mp4Video_ and video_ as they were. Init comes first, so a type the stream
// object refuses costs neither a parser nor a sample map.
HRESULT CMp4FileSourceEngine::CreateVideoStream(std::int32_t stream, const Mp4StreamFormat& format) {
  auto object = std::make_shared<CMcMp4VideoStream>(Log().Get());
  RemuxVideoInfo info = RemuxVideoInfoOf(*format.video);
  // Filled in before Init, which is handed the record.
  info.sectionLength = SectionLength(Ticks(format.durationSeconds));
  HRESULT hr = object->Init(format.type, &info, multiplexer_.Get());
  if (FAILED(hr)) return hr;
  Chosen chosen;
  hr = OpenParser(stream, chosen.parser);
  if (FAILED(hr)) {
    Log().Error(L"mp4DemuxAddStream(video) error - err : %d", static_cast<INT>(hr));
    return E_FAIL;
  }
  // An MP4 multiplexer that takes the samples as the file holds them is
  // spared their conversion to start codes and back.
  if (platform::QueryAs<ITeskRemuxMultiplexer3>(multiplexer_.Get())) chosen.parser->HandLengthPrefixed();
  std::vector<platform::codecsdk::Mp4SampleTime> times;
  hr = platform::codecsdk::ReadMp4SampleTimes(*io_, settings_.sourcePath.c_str(), stream,
                                              {&CMCExtIO::CancelInterrupt, io_.get()},
                                              {&CMCExtIO::ReadFailed, io_.get()}, times);
  // A stream without samples has no table to place its samples by.
  if (SUCCEEDED(hr) && times.empty()) hr = E_FAIL;
  if (FAILED(hr)) {
    Log().Error(L"mp4DemuxGetSampleMap(video) error - err : %d", static_cast<INT>(hr));
    return E_FAIL;
  }
  // Entry i describes sample i of the map; the time stamp taken is the presentation time.
  std::vector<demuxer_sample_info> table(times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    table[i].timestamp = times[i].presentationTime;
    table[i].duration = times[i].duration;
  }
  object->SetSampleTable(table.data(), table.size());
  chosen.stream = stream;
  chosen.format = format;
  videoSource_ = std::move(chosen);
  // A copy, made before object is moved away on the next line: both members own the same stream
  // object, and VideoStep needs the derived type for its mode.
  mp4Video_ = object;
  video_ = std::move(object);
  return S_OK;
}

// Follows the order of CreateVideoStream, without a sample map. The maker and the declared type
// both use the MP4-family table, so the object and the type it is initialised with come from the
// same rules.
HRESULT CMp4FileSourceEngine::CreateAudioStream(std::int32_t stream, const Mp4StreamFormat& format) {
  std::shared_ptr<CAudioStream> object = MakeAudioStream(format.type, AudioTable::Mp4Family);
  const RemuxAudioInfo info = AudioInfoOf(format);
  HRESULT hr = object->Init(DeclaredAudioType(format.type, AudioTable::Mp4Family), &info, multiplexer_.Get());
  if (FAILED(hr)) return hr;
  Chosen chosen;
  hr = OpenParser(stream, chosen.parser);
  if (FAILED(hr)) {
    Log().Error(L"mp4DemuxAddStream(audio) error - err : %d", static_cast<INT>(hr));
    return E_FAIL;
  }
  chosen.stream = stream;
  chosen.format = format;
  audioSource_ = std::move(chosen);
  audio_ = std::move(object);
  return S_OK;
}

// A stream's time line starts at its first sample, which a file made with
// copied times puts well after 0.
CSourceRemuxEngine::StreamSpan CMp4FileSourceEngine::VideoSpan() const {
  // The start time is in ticks already and only the duration is converted: a start of 27,000,000
  // and a length of 10 s span 27,000,000 to 297,000,000.
  const std::int64_t begin = videoSource_.format.startTime;
  return {begin, begin + Ticks(videoSource_.format.durationSeconds)};
}

CSourceRemuxEngine::StreamSpan CMp4FileSourceEngine::AudioSpan() const {
  const std::int64_t begin = audioSource_.format.startTime;
  return {begin, begin + Ticks(audioSource_.format.durationSeconds)};
}

// The cut is resolved against a length counted from 0 and then moved onto the stream's own time
// line. With a begin of 27,000,000, a resolved range of 0 to 54,000,000 becomes 27,000,000 to
// 81,000,000.
HRESULT CMp4FileSourceEngine::ParseInOut(const StreamSpan& span) {
  RemuxRange range = ParseInOutOverDuration(Log(), settings_, span.end - span.begin, DurationText::Seconds);
  range.start += span.begin;
  range.stop += span.begin;
  TakeRange(range);
  return S_OK;
}

// Resolves the cut as ParseInOut does, but leaves the stream's begin out, since moving both ends
// by the same amount does not change their distance.
std::int64_t CMp4FileSourceEngine::SectionLength(std::int64_t streamLength) const {
  const RemuxRange range = ParseInOutOverDuration(CTeskLog(), settings_, streamLength, DurationText::Seconds);
  return range.stop - range.start;
}

// The stream must have a parser. *reached is written only on success, and it holds the time the
// parser reports, which the callers use instead of the one they asked for.
HRESULT CMp4FileSourceEngine::Seek(Chosen& chosen, std::int64_t start, std::int64_t* reached) {
  // Nothing lies before a stream's first sample: a time before it is that
  // sample's.
  const std::int64_t target = std::max(start, chosen.format.startTime);
  Mp4SeekResult result{};
  const HRESULT hr = chosen.parser->Seek(static_cast<double>(target) / kTicksPerSecond, result);
  if (FAILED(hr)) {
    // The time stamps of the run would be moved by a time the seek never reached.
    Log().Error(L"mp4DemuxSeek() error - stream : %d, time : %I64d, err : %08x", chosen.stream, target, hr);
    return hr;
  }
  *reached = result.referenceTime;
  return S_OK;
}

HRESULT CMp4FileSourceEngine::SeekInOut_VideoAudioRemux() {
  // The read-ahead draws on the same parsers from its own thread, so it must be gone before they
  // are moved. Samples it had read belong to the old position.
  readAhead_.reset();
  std::int64_t v = 0;
  // The video goes first because the audio is aimed at the time the video reached: if a start of
  // 10 s lands on a picture at 8 s, the audio is sought at 8 s too.
  HRESULT hr = Seek(videoSource_, start_, &v);
  if (FAILED(hr)) return hr;
  std::int64_t offset = v;
  if (audio_) {
    std::int64_t a = 0;
    // From the source's start the audio is taken from its own start, also
    // where it begins before the first picture.
    hr = Seek(audioSource_, start_ <= videoSource_.format.startTime ? audioSource_.format.startTime : v, &a);
    if (FAILED(hr)) return hr;
    // One offset for both streams keeps their distance, and the earlier time is taken: 54,000,000
    // for the video and 53,000,000 for the audio give 53,000,000.
    offset = std::min(v, a);
    Log().Info(L"audio seek result - %I64d", a);
    audio_->SetTimeOffset(offset);
  }
  video_->SetTimeOffset(offset);
  if (BreakSignalled()) {
    Log().Info(L"thread break command detected in SeekInOut_VideoAudioRemux()");
    return E_ABORT;
  }
  return S_OK;
}

HRESULT CMp4FileSourceEngine::SeekInOut_AudioOnlyRemux() {
  readAhead_.reset();
  std::int64_t a = 0;
  const HRESULT hr = Seek(audioSource_, start_, &a);
  if (FAILED(hr)) return hr;
  // There is no video to line up with, so the audio's own reached time is the offset.
  audio_->SetTimeOffset(a);
  Log().Info(L"audio seek result - %I64d", a);
  if (BreakSignalled()) {
    Log().Info(L"thread break command detected in SeekInOut_AudioOnlyRemux()");
    return E_ABORT;
  }
  return S_OK;
}

// Needs a video stream. Holding and Passing read the next sample from the file, while TimesApplied
// takes one the stream object held back and leaves the parser alone. S_OK with a count of 0 means
// the stream has ended, hence the floor of 1 below.
CSourceRemuxEngine::StepResult CMp4FileSourceEngine::VideoStep() {
  switch (mp4Video_->CurrentMode()) {
    case CMcMp4VideoStream::Mode::Holding:
    case CMcMp4VideoStream::Mode::Passing:
      return Push(SourceReadAhead::kVideo, *video_);
    case CMcMp4VideoStream::Mode::TimesApplied:
      // An empty held sample is still one.
      return {S_OK, std::max<std::uint64_t>(mp4Video_->DeliverPreserved(), 1)};
  }
  return {S_OK, 0};
}

CSourceRemuxEngine::StepResult CMp4FileSourceEngine::AudioStep() { return Push(SourceReadAhead::kAudio, *audio_); }

// The callback carries over the fields particular to MP4 samples; Push makes the stop time and the
// chunk flags from them.
SourceReadAhead::ReadUnit CMp4FileSourceEngine::ReaderOf(const Chosen& chosen) const {
  return SampleReader<Mp4Sample>(*io_, chosen.parser.get(), [](const Mp4Sample& sample, SourceReadAhead::Unit& unit) {
    unit.duration = sample.duration;
    unit.key = sample.sync;
    unit.lengthPrefixed = sample.lengthPrefixed;
  });
}

// Hands over the bytes first and then the records describing them: the chunk record for video, and
// the sample record for both kinds. A failed read returns its own error.
CSourceRemuxEngine::StepResult CMp4FileSourceEngine::Push(SourceReadAhead::Stream source, CEsStream& stream) {
  // Whichever stream steps first after a seek creates the read-ahead, with the readers of both
  // streams.
  if (!readAhead_) {
    try {
      readAhead_ = std::make_unique<SourceReadAhead>(ReaderOf(videoSource_), ReaderOf(audioSource_));
    } catch (const std::exception&) {
      // No thread or no memory for it: the run ends with an error instead
      // of taking the process down.
      Log().Error(L"source read-ahead start error");
      return {E_OUTOFMEMORY, 0};
    }
  }
  SourceReadAhead::Unit sample = readAhead_->Next(source);
  if (FAILED(sample.hr)) {
    Log().Error(L"source read error - err : %08x", sample.hr);
    return {sample.hr, 0};
  }
  if (sample.hr == S_FALSE) return {S_OK, 0};
  // Taken before the bytes are moved out, after which the vector's size can no longer be relied
  // on.
  const auto size = static_cast<std::uint32_t>(sample.bytes.size());
  // The buffer that TakeUnit gives back returns to the read-ahead of the same stream.
  readAhead_->Recycle(source, stream.TakeUnit(std::move(sample.bytes)));
  platform::codecsdk::BufferStream* face = stream.WriteFace();
  if (source == SourceReadAhead::kVideo) {
    DMUX_CHUNK_INFO chunk{};
    chunk.length = size;
    chunk.flags =
        (sample.key ? DMUX_CHUNK_RANDOM_ACCESS : 0) | (sample.lengthPrefixed ? DMUX_CHUNK_LENGTH_PREFIXED : 0);
    face->auxInfo(face, 0, AUX_DMUX_CHUNK_INFO, &chunk, sizeof chunk);
  }
  SAMPLE_INFO info{};
  info.cbSize = size;
  // The two times below mean something only when this is 1. A sample at 2,700,000 lasting
  // 1,080,000 ticks gets a stop of 3,780,000.
  info.bTimeValid = sample.presentationTime != AV_NOPTS_VALUE ? 1 : 0;
  info.rtStart = sample.presentationTime;
  info.rtStop = sample.presentationTime + sample.duration;
  face->auxInfo(face, 0, AUX_SAMPLE_INFO, &info, sizeof info);
  // An empty sample is still data: only the parser's end ends the stream.
  return {S_OK, std::max<std::uint64_t>(size, 1)};
}

// The read-ahead goes first, as its thread uses the parsers freed below. mp4Video_ and video_
// share one object, which lives until both are reset. demux_ and io_ stay open.
void CMp4FileSourceEngine::FreeParsers() {
  readAhead_.reset();
  mp4Video_.reset();
  video_.reset();
  audio_.reset();
  videoSource_ = Chosen{};
  audioSource_ = Chosen{};
}

HRESULT CreateMp4FileSourceEngine(const RemuxEngineSettings& settings, CRemuxerEngine::Clock clock, VolumeProbe volume,
                                  ITeskFileRemuxerEngine** out) {
  return CreateSourceEngine<CMp4FileSourceEngine>(settings, std::move(clock), volume, out);
}

// Goes through the longer overload with an empty clock and a default probe, so both ways build the
// engine alike.
HRESULT CreateMp4FileSourceEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out) {
  return CreateMp4FileSourceEngine(settings, nullptr, VolumeProbe(), out);
}
