// Jobs of the libavcodec test back ends and the engine's audio encoders
// into MP4, transport and program streams through the codec-SDK
// multiplexers, read back by ffprobe, ffmpeg, AtomicParsley and tsinfo.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "McMuxJob.h"
#include "MultiplexerResults.h"
#include "TeskEncEngine/mcmux/CMcM2psMultiplexer.h"
#include "TeskEncEngine/mcmux/CMcMp4Multiplexer.h"
#include "TeskEncEngine/mcmux/CMcMptsMultiplexer.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// The errors and warnings a job logged, for the failure messages.
std::string Complaints(RecordingTeskLogger& logger) {
  std::string text;
  for (const auto& line : logger.Lines())
    if (line.level == RecordingTeskLogger::Level::Error || line.level == RecordingTeskLogger::Level::Warn)
      text += platform::PathFromWide(line.text).string() + "\n";
  return text;
}

// The file's streams as "index,codec,kind" lines in index order (a
// transport stream lists them once more under its program).
std::string Streams(const std::string& path) {
  const ProgramResult result = RunProgram(
      {"ffprobe", "-v", "error", "-show_entries", "stream=index,codec_name,codec_type", "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::set<std::string> lines;
  std::istringstream text(result.output);
  for (std::string line; std::getline(text, line);)
    if (!line.empty()) lines.insert(line);
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

// Decodes everything; the warnings and errors ffmpeg printed.
std::string DecodeWarnings(const std::string& path) {
  const ProgramResult result = RunProgram({"ffmpeg", "-v", "warning", "-threads", "1", "-i", path, "-f", "null", "-"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.errors;
}

// What ffmpeg makes of the same elementary stream copied into the same
// container: the reference for the units our file holds.
std::string FfmpegCopy(const TemporaryFolder& folder, const std::string& videoBytes, const char* esFormat,
                       const char* container) {
  const std::string es = folder.File("video.es").string();
  std::ofstream(es, std::ios::binary) << videoBytes;
  const std::string copy = folder.File(std::string("reference.") + container).string();
  const ProgramResult result = RunProgram({"ffmpeg", "-v", "error", "-y", "-fflags", "+genpts", "-f", esFormat, "-r",
                                           "25", "-i", es, "-c", "copy", "-f", container, copy});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return copy;
}

struct Job {
  const char* name;
  TeskCodecType video;
  const char* esFormat;
  McMuxJobAudio audio;
  const char* streams;  // index,codec_name,codec_type lines
  // Whether ffmpeg's raw demuxer cuts the stream into the units as they
  // were pushed: its H.264 and HEVC units keep the first zero of the next
  // start code, which an MP4 sample does not carry.
  bool sameUnits;
};

void CheckVideo(const TemporaryFolder& folder, const std::string& path, const McMuxJobResult& job, const Job& c,
                const char* container) {
  const auto decoded = PictureSums(path);
  EXPECT_EQ(decoded.size(), 25u) << c.name;
  const std::string es = folder.File("decoded.es").string();
  std::ofstream(es, std::ios::binary) << job.videoBytes;
  EXPECT_EQ(decoded, PictureSums(es, false, c.esFormat)) << c.name;
  if (!c.sameUnits) return;
  const std::string reference = FfmpegCopy(folder, job.videoBytes, c.esFormat, container);
  EXPECT_EQ(PictureSums(path, true), PictureSums(reference, true)) << c.name;
}

TEST(McMultiplexerFile, Mp4FastStartHoldsEveryUnitWithTheIndexFirst) {
  const Job jobs[] = {
      {"hevc", TeskCodec_Hevc, "hevc", {TeskCodec_Aac, 2}, "0,aac,audio\n1,hevc,video\n", false},
      {"av1", TeskCodec_Av1, "obu", {TeskCodec_Aac, 2}, "0,aac,audio\n1,av1,video\n", true},
  };
  for (const Job& c : jobs) {
    TemporaryFolder folder;
    TeskMp4ContainerParam container;
    container.bFastStartMoov = 1;
    const auto logger = RecordingTeskLogger::Create();
    ComPtr<ITeskMultiplexer> multiplexer;
    ASSERT_EQ(CMcMp4Multiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), logger.Get(),
                                                platform::WideFromPath(folder.File("job.mp4")).c_str(), 1, &container),
              S_OK);
    const McMuxJobResult job = RunMcMuxJob(multiplexer.Get(), c.video, c.audio, 25);
    ASSERT_EQ(job.pushes, S_OK) << c.name << "\n" << Complaints(*logger);
    ASSERT_EQ(multiplexer->Close(), S_OK) << c.name << "\n" << Complaints(*logger);
    const std::string path = ResultPath(multiplexer.Get(), 0);
    EXPECT_EQ(Streams(path), c.streams) << c.name;
    const ProgramResult atoms = RunProgram({"AtomicParsley", path, "-T"});
    const std::size_t moov = atoms.output.find("Atom moov");
    const std::size_t mdat = atoms.output.find("Atom mdat");
    ASSERT_NE(moov, std::string::npos) << atoms.output;
    EXPECT_LT(moov, mdat) << atoms.output;
    EXPECT_EQ(DecodeWarnings(path), "") << c.name;
    CheckVideo(folder, path, job, c, "mp4");
  }
}

TEST(McMultiplexerFile, TransportStreamCarriesOneAudioStreamPerPairAndItsTables) {
  const Job jobs[] = {
      {"h264",
       TeskCodec_H264,
       "h264",
       {TeskCodec_Aac, 6},
       "0,aac,audio\n1,aac,audio\n2,aac,audio\n3,h264,video\n",
       true},
      // ffmpeg's raw demuxers give reordered HEVC and MPEG-2 video no times
      // a transport stream takes.
      {"hevc", TeskCodec_Hevc, "hevc", {TeskCodec_Aac, 2}, "0,aac,audio\n1,hevc,video\n", false},
      {"mpeg2", TeskCodec_Mpeg2Video, "mpegvideo", {TeskCodec_Aac, 2}, "0,aac,audio\n1,mpeg2video,video,\n", false},
  };
  for (const int vbr : {1, 0}) {
    for (const Job& c : jobs) {
      TemporaryFolder folder;
      TeskMptsContainerParam container;
      container.bUseVBR = vbr;
      const auto logger = RecordingTeskLogger::Create();
      ComPtr<ITeskMultiplexer> multiplexer;
      ASSERT_EQ(
          CMcMptsMultiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), logger.Get(),
                                             platform::WideFromPath(folder.File("job.ts")).c_str(), 1, &container),
          S_OK);
      const McMuxJobResult job = RunMcMuxJob(multiplexer.Get(), c.video, c.audio, 25);
      ASSERT_EQ(job.pushes, S_OK) << c.name << "\n" << Complaints(*logger);
      ASSERT_EQ(multiplexer->Close(), S_OK) << c.name << "\n" << Complaints(*logger);
      const std::string path = ResultPath(multiplexer.Get(), 0);
      // Audio was added first.
      EXPECT_EQ(Streams(path), c.streams) << c.name;
      const ProgramResult tables = RunProgram({"tsinfo", path});
      EXPECT_NE(tables.output.find("PAT"), std::string::npos) << tables.output;
      EXPECT_NE(tables.output.find("PMT"), std::string::npos) << tables.output;
      EXPECT_EQ(DecodeWarnings(path), "") << c.name << " vbr " << vbr;
      CheckVideo(folder, path, job, c, "mpegts");
    }
  }
}

TEST(McMultiplexerFile, ProgramStreamCarriesMpeg2VideoAndMpegAudio) {
  TemporaryFolder folder;
  TeskM2psContainerParam container;
  ComPtr<ITeskMultiplexer> multiplexer;
  ASSERT_EQ(CMcM2psMultiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                               platform::WideFromPath(folder.File("job.mpg")).c_str(), 1, &container),
            S_OK);
  const Job c{"ps", TeskCodec_Mpeg2Video, "mpegvideo", {TeskCodec_MpegAudio, 2}, "", true};
  const McMuxJobResult job = RunMcMuxJob(multiplexer.Get(), c.video, c.audio, 25);
  EXPECT_EQ(job.pushes, S_OK);
  ASSERT_EQ(multiplexer->Close(), S_OK);
  const std::string path = ResultPath(multiplexer.Get(), 0);
  EXPECT_EQ(Streams(path), "0,mp2,audio\n1,mpeg2video,video,\n");
  EXPECT_EQ(DecodeWarnings(path), "");
  CheckVideo(folder, path, job, c, "vob");
}

}  // namespace
