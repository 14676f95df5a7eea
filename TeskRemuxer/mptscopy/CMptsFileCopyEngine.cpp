/*
 * Turns the IN and OUT times into two file offsets and has the base class copy the bytes between
 * them. Create opens the I/O and the demuxer, and Start relies on both. On the caller's thread
 * Start lets ParseStream choose the program and its streams, then Analyse fills begin_ and end_.
 * Only after that is the run launched, and RunThread does no more than copy the range. Each Start
 * repeats the analysis, so nothing carries over from an earlier run.
 */
#include "TeskRemuxer/mptscopy/CMptsFileCopyEngine.h"

#include <algorithm>

#include "TeskRemuxer/inout/ParseInOut.h"
#include "TeskRemuxer/mptscopy/NearestPat.h"
#include "TeskRemuxer/sourceio/SourceIo.h"
#include "common/log/UrlForLog.h"
#include "platform/codecsdk/records/MediaTypeRanges.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/OutValue.h"
#include "platform/win/Thread.h"

namespace {

using platform::codecsdk::IsAudioType;
using platform::codecsdk::IsVideoType;
using platform::codecsdk::Mpeg2Sample;
using platform::codecsdk::Mpeg2StreamFormat;
using platform::codecsdk::Mpeg2StreamParser;

// The copy's blocks, between which a split may fall: 348 packets of 188 bytes.
constexpr std::size_t kBlockBytes = 0xFF90;

}  // namespace

CMptsFileCopyEngine::CMptsFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system)
    : CFileCopyEngine(settings, system), settings_(settings) {}

CMptsFileCopyEngine::~CMptsFileCopyEngine() {
  // The run is stopped while this class's members still exist, because RunThread reads begin_ and
  // end_.
  Stop();
  // The demuxer reads through the I/O, which goes last.
  demux_.reset();
  io_.reset();
}

HRESULT CMptsFileCopyEngine::Create() {
  io_ = MakeSourceIo(Log());
  Log().Info(L"mp2DemuxNew success");
  return OpenSource();
}

HRESULT CMptsFileCopyEngine::OpenSource() {
  HRESULT hr = io_->Init(sourcePath_.c_str());
  // Only the head is read now; Start reads around IN and OUT.
  platform::codecsdk::Mpeg2DemuxSettings demuxSettings;
  demuxSettings.noIndexMode = true;
  // The demuxer keeps working through io_, also for cancelling and for asking whether a read
  // failed, so io_ has to outlive demux_.
  if (SUCCEEDED(hr))
    hr = platform::codecsdk::Mpeg2Demux::Open(*io_, sourcePath_.c_str(), demuxSettings,
                                              {&CMCExtIO::CancelInterrupt, io_.get()},
                                              {&CMCExtIO::ReadFailed, io_.get()}, demux_);
  // A failed Init skips the open and lands here too. The caller sees E_FAIL in both cases; the
  // exact code is only in the log.
  if (FAILED(hr)) {
    Log().Error(L"mp2DemuxOpenW error - err : %d, path : %s", static_cast<INT>(hr),
                PathForLog(sourcePath_.c_str()).c_str());
    return E_FAIL;
  }
  Log().Info(L"mp2DemuxOpenW success");
  Log().Info(L"mp2DemuxGetFileInfo success");
  packetSize_ = demux_->TransportPacketSize();
  // A source without transport packets or without a program leaves this at 0, so the one test
  // below refuses it and drops the demuxer.
  std::int32_t streams = 0;
  if (packetSize_ == 0) {
    Log().Error(L"file_info.ts_packet_size == 0. not TS stream");
  } else if (demux_->ProgramCount() == 0) {
    Log().Error(L"file_info.program_count == 0. no program");
  } else if (FAILED(hr = demux_->GetProgramStreamCount(0, &streams))) {
    Log().Error(L"mp2DemuxGetProgramInfo error - err : %d", static_cast<INT>(hr));
  } else {
    Log().Info(L"mp2DemuxGetProgramInfo success");
    if (streams == 0) Log().Error(L"program_info.stream_count == 0. no stream");
  }
  if (streams == 0) {
    demux_.reset();
    return E_FAIL;
  }
  // The program lasts as long as its longest stream.
  for (std::int32_t stream = 0; stream < streams; ++stream) {
    Mpeg2StreamFormat format;
    // A stream whose format cannot be read is passed over. Durations of 900 and 1200 give 1200.
    if (SUCCEEDED(demux_->GetStreamFormat(0, stream, format))) duration_ = std::max(duration_, format.duration);
  }
  return S_OK;
}

HRESULT CMptsFileCopyEngine::GetDuration(INT64* duration) noexcept { return platform::WriteOut(duration, duration_); }

HRESULT CMptsFileCopyEngine::Start() noexcept try {
  Log().Info(L"start remux");
  // The earlier run ends first, so that its final state cannot follow this
  // run's first statuses.
  Stop();
  SetState(TeskRemuxerEngineState_Starting);
  SendStatus(TeskRemuxerEngineStatus_FileParseStart);
  HRESULT hr = ParseStream();
  if (FAILED(hr)) return FailAnalysis(hr);
  SendStatus(TeskRemuxerEngineStatus_FileParseDone);
  SendStatus(TeskRemuxerEngineStatus_InOutSearchStart);
  // The done status follows the search whether it succeeded or not, and comes before any error
  // status. A failed ParseStream, in contrast, returns without FileParseDone.
  hr = Analyse();
  SendStatus(TeskRemuxerEngineStatus_InOutSearchDone);
  if (FAILED(hr)) return FailAnalysis(hr);
  return LaunchRun();
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Reports the real code in the status but returns E_FAIL whatever hr was, so a listener learns
// more than the caller of Start.
HRESULT CMptsFileCopyEngine::FailAnalysis(HRESULT hr) {
  Log().Error(L"copy error stop - result : %08x", hr);
  SendStatus(TeskRemuxerEngineStatus_RemuxErrorStop, hr);
  // Left at 0 the state would tell a polling caller that the run is still
  // to come.
  SetState(TeskRemuxerEngineState_Error);
  return E_FAIL;
}

HRESULT CMptsFileCopyEngine::ParseStream() {
  Log().Info(L"parse stream");
  // Cleared first, because the loop below stops on program_ and keeps a stream that is already
  // set.
  program_ = -1;
  video_.reset();
  audio_.reset();
  const std::int32_t programs = demux_->ProgramCount();
  // Stops at the first program with a video or audio stream and takes the first of each kind. If
  // program 0 has neither and program 1 has video at 0 and audio at 1 and 2, the choice is program
  // 1, video 0, audio 1.
  for (std::int32_t program = 0; program < programs && program_ < 0; ++program) {
    std::int32_t streams = 0;
    HRESULT hr = demux_->GetProgramStreamCount(program, &streams);
    if (FAILED(hr)) {
      Log().Error(L"mp2DemuxGetProgramInfo error - err : %d", static_cast<INT>(hr));
      return E_FAIL;
    }
    for (std::int32_t stream = 0; stream < streams; ++stream) {
      Mpeg2StreamFormat format;
      hr = demux_->GetStreamFormat(program, stream, format);
      // An unreadable format fails the whole analysis here, while OpenSource merely skips such a
      // stream.
      if (FAILED(hr)) {
        Log().Error(L"mp2DemuxGetStreamFormat error - err : %d", static_cast<INT>(hr));
        return E_FAIL;
      }
      if (IsVideoType(format.type) && !video_) video_ = ChosenStream{stream, format};
      if (IsAudioType(format.type) && !audio_) audio_ = ChosenStream{stream, format};
    }
    if (video_ || audio_) program_ = program;
  }
  if (program_ < 0) {
    Log().Error(L"video and audio stream nou found");
    return E_FAIL;
  }
  Log().Info(L"parse stream succeeded - video : %d, audio : %d", video_ ? 1 : 0, audio_ ? 1 : 0);
  return S_OK;
}

HRESULT CMptsFileCopyEngine::Analyse() {
  const bool video = video_.has_value();
  if (video)
    Log().Info(L"parse in/out, video and audio, (or video only)");
  else
    Log().Info(L"parse in/out, audio only");
  // Video leads when there is any. Otherwise audio_ is set, because ParseStream fails when it
  // finds neither.
  const ChosenStream& stream = video ? *video_ : *audio_;
  // The range is given on the stream's own time line: a first time of 1000 and a duration of 9000
  // give 1000 to 10000.
  const RemuxRange range =
      ParseInOutFromBegin(Log(), settings_, stream.format.firstTime, stream.format.firstTime + stream.format.duration);
  return SearchInOutFilePos(stream, video, range.start, range.stop);
}

HRESULT CMptsFileCopyEngine::SearchInOutFilePos(const ChosenStream& stream, bool video, std::int64_t inTime,
                                                std::int64_t outTime) {
  // The whole file is the starting range. Each search below that succeeds narrows one side, and
  // one that fails leaves its side as it is.
  std::int64_t begin = 0;
  std::int64_t end = static_cast<std::int64_t>(io_->fileSize);
  std::unique_ptr<Mpeg2StreamParser> parser;
  const HRESULT hr = demux_->NewParser(program_, stream.index, parser);
  if (FAILED(hr)) {
    Log().Error(L"mp2DemuxAddStream error - err : %d", static_cast<INT>(hr));
    return E_FAIL;
  }
  FilePositions in;
  if (SUCCEEDED(SearchPtsFilePos(*parser, video, inTime, in))) {
    if (in.start != -1) begin = in.start;
  } else {
    Log().Warn(L"SearchPtsFilePos(m_InPTS) failed. instead of IN cut pos, file begin pos is used");
  }
  // Searched from the begin found above, so this must follow the IN search. With the IN unit at
  // 1880000 and the table ten 188-byte packets earlier, begin becomes 1878120.
  std::int64_t pat = -1;
  if (SUCCEEDED(SearchNearestPatFilePos(Log(), sourcePath_, packetSize_, begin, &pat)))
    begin = pat;
  else
    Log().Warn(L"SearchNearestPatFilePos() failed. instead of PAT pos, IN cut pos is used");
  FilePositions out;
  // The same parser is used again; SearchPtsFilePos seeks first, so where the IN search stopped
  // does not matter. With the OUT unit at 5000000 and the next key frame at 5640000, end becomes
  // 5640000.
  if (SUCCEEDED(SearchPtsFilePos(*parser, video, outTime, out))) {
    if (out.nextKeyFrame != -1) end = out.nextKeyFrame;
  } else {
    Log().Warn(L"SearchPtsFilePos(m_OutPTS) failed. instead of OUT cut pos, file end pos is used");
  }
  begin_ = begin;
  end_ = end;
  Log().Info(L"parse in/out file pos done - begin : %I64d, end : %I64d", begin_, end_);
  return S_OK;
}

// Seeks to time, then reads units until both positions are known or the file ends. Reaching the
// end is a success with -1 left in what was not found, which the caller takes as a reason to keep
// its default.
HRESULT CMptsFileCopyEngine::SearchPtsFilePos(Mpeg2StreamParser& parser, bool video, std::int64_t time,
                                              FilePositions& positions) {
  Log().Info(L"search PTS : %I64d", time);
  std::int64_t reached = 0;
  const HRESULT sought = parser.Seek(time, video, &reached);
  if (FAILED(sought)) {
    Log().Error(L"mp2DemuxSeekTime error : %d", static_cast<INT>(sought));
    return E_FAIL;
  }
  Log().Info(L"seek result PTS : %I64d", reached);
  positions = {};
  while (positions.nextKeyFrame == -1) {
    Mpeg2Sample sample{};
    const HRESULT read = parser.ReadSample(sample);
    // S_FALSE is a success code, so the FAILED test below would not catch the end of the file.
    if (read == S_FALSE) {
      Log().Info(L"mp2DemuxPush() reach file end");
      break;
    }
    if (FAILED(read)) {
      Log().Error(L"mp2DemuxPush() error");
      return E_FAIL;
    }
    // A unit without a file position can serve neither as the start nor as the key frame.
    if (sample.position < 0) continue;
    // The first unit with a position is the start even if it is a key frame; only a later one
    // counts as the next. Positions -1, 376 and 9400 (key) give start 376 and next key frame 9400.
    if (positions.start == -1)
      positions.start = sample.position;
    else if (sample.key)
      positions.nextKeyFrame = sample.position;
  }
  Log().Info(L"file pos detected. start file pos : %I64d, next key frame file pos : %I64d", positions.start,
             positions.nextKeyFrame);
  return S_OK;
}

void CMptsFileCopyEngine::RunThread() {
  platform::SetCurrentThreadName(L"CopyThread");
  Log().Info(L"start copy thread");
  SetState(TeskRemuxerEngineState_Running);
  // The casts keep the values: begin_ and end_ come from 0, the file size or found positions, and
  // units with negative positions were skipped.
  FinishRun(StartFileCopy(static_cast<std::uint64_t>(begin_), static_cast<std::uint64_t>(end_), kBlockBytes),
            RunKind::Copy);
  Log().Info(L"end copy thread");
}

HRESULT CreateMptsFileCopyEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out) {
  return CreateMptsFileCopyEngine(settings, CopyEngineSystem{}, out);
}

HRESULT CreateMptsFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system,
                                 ITeskFileRemuxerEngine** out) {
  return platform::CreateComObject<CMptsFileCopyEngine>(
      out, [](CMptsFileCopyEngine& engine) { return engine.Create(); }, settings, system);
}
