/*
 * Supplies the muxer tests with input and measures their output. Generated has ffmpeg encode a
 * short clip once per kind and splits it into units, the record builders describe that clip, and
 * PutUnit feeds a unit to a muxer. StatusRecorder meanwhile collects the muxer's reports, under a
 * lock because a test may read them while more arrive. Afterwards PacketCount and VideoChecksums
 * run ffprobe and ffmpeg on the written file.
 */
#include "InstanceFixture.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

int StatusRecorder::Callback(void* context, std::int32_t status, std::uint64_t value) {
  auto& recorder = *static_cast<StatusRecorder*>(context);
  std::lock_guard hold(recorder.lock);
  // Checked before the flag is set below, so the completing status does not count itself, only
  // calls that come after it.
  if (recorder.completed) ++recorder.afterCompleted;
  recorder.values.emplace_back(status, value);
  // From this status upwards the value is the address of a wide text. It is copied during the
  // call, so the address need not stay valid afterwards.
  if (status >= MuxStatus_LogDetail) {
    recorder.texts.emplace_back(reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(value)));
  }
  if (status == MuxStatus_ClosingCompleted) recorder.completed = true;
  return 0;
}

std::vector<std::int32_t> StatusRecorder::Statuses() {
  std::lock_guard hold(lock);
  std::vector<std::int32_t> statuses;
  for (const auto& [status, value] : values) {
    // Texts are left out, so tests can compare the order of events whatever is logged between
    // them.
    if (status < MuxStatus_LogDetail) statuses.push_back(status);
  }
  return statuses;
}

std::vector<std::wstring> StatusRecorder::Texts() {
  std::lock_guard hold(lock);
  return texts;
}

std::vector<std::pair<std::int32_t, std::uint64_t>> StatusRecorder::Values() {
  std::lock_guard hold(lock);
  return values;
}

tagZemSystemStreamInfo SystemInfo(const std::wstring& path, std::uint32_t flags, StatusRecorder* recorder) {
  tagZemSystemStreamInfo info{};
  // Only the pointer is kept, so the caller's string must live as long as the record is in use.
  info.pOutputPath = path.c_str();
  info.OutputType = ZemOutput_Mp4;
  info.Flags = flags;
  info.pfnStatus = recorder != nullptr ? &StatusRecorder::Callback : nullptr;
  info.pStatusContext = recorder;
  // 4194303 KiB, just under 4 GiB, which the four-second clips never reach, so no split comes from
  // it.
  info.SplitSizeKB = 0x3fffff;
  info.Mp4ExtraValue = 0x10000;
  return info;
}

tagZemVideoStreamInfo VideoInfo() {
  tagZemVideoStreamInfo video{};
  video.Size = sizeof video;
  video.VideoType = 384;
  video.VideoSubtype = 2;
  video.Unused16 = -1;
  video.CodedWidth = video.DisplayWidth = 320;
  video.CodedHeight = video.DisplayHeight = 240;
  video.BitRate = 1000000;
  video.AspectX = video.AspectY = 1;
  video.FrameRateNumerator = 25;
  video.FrameRateDenominator = 1;
  return video;
}

tagZemAudioStreamInfo AudioInfo() {
  tagZemAudioStreamInfo audio{};
  audio.Size = sizeof audio;
  audio.StreamId = 1;
  audio.Channels = 1;
  audio.BitsPerSample = 16;
  audio.SamplingRate = 48000;
  audio.BitRate = 128000;
  audio.AudioType = kZemAudioTypeAdts;
  return audio;
}

const GeneratedStream& Generated(const std::string& kind) {
  static const TemporaryFolder folder;
  static std::mutex lock;
  static std::vector<std::pair<std::string, GeneratedStream>> made;
  // Held while ffmpeg runs as well, so two callers cannot both make the same stream.
  std::lock_guard hold(lock);
  for (const auto& [name, stream] : made) {
    if (name == kind) return stream;
  }
  GeneratedStream stream;
  stream.path = folder.File(kind + ".ts").string();
  const std::string bFrames = kind == "plain" ? "0" : "2";
  if (RunFfmpeg({"-f",   "lavfi",   "-i",       "testsrc2=duration=4:size=320x240:rate=25",
                 "-f",   "lavfi",   "-i",       "sine=frequency=440:duration=4:sample_rate=48000",
                 "-c:v", "libx264", "-preset",  "veryfast",
                 "-bf",  bFrames,   "-g",       "25",
                 "-c:a", "aac",     "-ac",      "1",
                 "-f",   "mpegts",  stream.path})) {
    stream.units = DemuxUnits(stream.path);
  }
  // Kept even when ffmpeg failed: the empty unit list stops further tries and makes the fixtures
  // skip their tests.
  made.emplace_back(kind, std::move(stream));
  return made.back().second;
}

HRESULT PutUnit(CZemMuxerImpl& muxer, const StreamUnit& unit) {
  tagZemMediaSample sample{};
  sample.Size = sizeof sample;
  const bool video = unit.track == UnitTrack::Video;
  sample.FrameType = video ? 0 : 8;
  // Seconds are rounded to the nearest tick, so 0.04 becomes 3600. A negative time means none and
  // goes out as -1, as does the decoding time of audio.
  sample.Pts = unit.presentationTime < 0 ? -1 : std::llround(unit.presentationTime * 90000);
  sample.Dts = video && unit.decodingTime >= 0 ? std::llround(unit.decodingTime * 90000) : -1;
  sample.pData = unit.data.data();
  sample.Length = static_cast<std::int32_t>(unit.data.size());
  // Starts as a full queue so that the loop runs at least once; any other answer ends it, and so
  // does the hundredth try.
  HRESULT put = E_OUTOFMEMORY;
  for (int attempt = 0; attempt < 100 && put == E_OUTOFMEMORY; ++attempt) {
    put = video ? muxer.PutVideo(0, &sample) : muxer.PutAudio(0, &sample);
  }
  return put;
}

int PacketCount(const std::filesystem::path& path, const char* stream) {
  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-select_streams", std::string(stream) + ":0", "-count_packets",
                  "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path.string()});
  if (probe.exitCode != 0) return -1;
  std::istringstream lines(probe.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) return std::stoi(line);
  }
  return -1;
}

std::vector<std::string> VideoChecksums(const std::filesystem::path& path) {
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path.string(), "-map", "0:v",
                                           "-fps_mode", "passthrough", "-f", "framemd5", "-"});
  std::vector<std::string> checksums;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    // Lines with # are headers, and the checksum is the last field. The times before it are
    // dropped, so files with different time bases can still compare equal.
    if (!line.empty() && line[0] != '#') checksums.push_back(line.substr(line.rfind(',') + 1));
  }
  return checksums;
}

std::size_t CountOf(const std::vector<StreamUnit>& units, UnitTrack track) {
  std::size_t count = 0;
  for (const StreamUnit& unit : units) count += unit.track == track ? 1 : 0;
  return count;
}
