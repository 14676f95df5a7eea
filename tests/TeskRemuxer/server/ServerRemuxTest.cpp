// Sources made by ffmpeg remuxed through the loaded server's front objects,
// as the encode exporter does it, into MP4 through the multiplexer library
// and through the codec SDK with its index in front, and into a transport
// stream; the files are read back by ffprobe and ffmpeg.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "MediaProbe.h"
#include "TeskRemuxer.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerClient.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

constexpr INT64 kSecond = 27'000'000;
// IN and OUT in seconds, inside sources 4 seconds long. At 25 pictures a second IN is picture 25:
// a key picture with groups of 25, but one past the key picture 24 (0.96 s) with groups of 12.
constexpr double kIn = 1.0;
constexpr double kOut = 3.0;

// Asks ffprobe for bare comma-separated values, without section names. A failed run is reported
// but its output is still returned, so the caller's own checks go on.
std::string Probe(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"ffprobe", "-v", "error"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  command.insert(command.end(), {"-of", "csv=p=0", path});
  const ProgramResult result = RunProgram(command);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

// The start of the first stream that the specifier selects, in seconds; -1 when nothing is listed.
double StartTime(const std::string& path, const char* stream) {
  const std::vector<std::string> lines =
      Lines(Probe(path, {"-select_streams", stream, "-show_entries", "stream=start_time"}));
  return lines.empty() ? -1 : std::stod(lines.front());
}

// A source to make and what its remuxed files are checked against. The group length bounds how far
// before IN an output may begin: 25 pictures are 1.0 s, 12 are 0.48 s.
struct SourceFile {
  const char* name;
  std::vector<std::string> ffmpeg;  // what makes it, less the output path
  bool h264;
  double groupSeconds;  // the distance of its key pictures
  const char* audioCodec;
};

enum class Output { Mp4ThroughLibrary, Mp4FastStart, TransportStream };

// Runs one remux of source between kIn and kOut through the front object
// of the output; the files written, empty after a failure (reported).
std::vector<std::wstring> Remux(IClassFactory* factory, const std::string& source, Output output,
                                const std::wstring& path) {
  // Declared outside the branches because the front object is released at the end of its branch,
  // while the engine it prepared has to run on without it.
  ComPtr<ITeskFileRemuxerEngine> engine;
  const std::wstring wideSource = platform::Utf8ToWide(source);
  const auto in = static_cast<INT64>(kIn * kSecond);
  const auto out = static_cast<INT64>(kOut * kSecond);
  if (output == Output::TransportStream) {
    ComPtr<ITeskMptsFileRemuxer> remuxer;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITeskMptsFileRemuxer, remuxer.ReleaseAndGetVoidAddress()), S_OK);
    // EXPECT_EQ only reports a failure and goes on, so a null pointer has to be caught here before
    // it is used.
    if (!remuxer) return {};
    EXPECT_EQ(remuxer->SetSourceFile(wideSource.c_str(), in, out), S_OK);
    TeskMptsContainerParam container{};
    EXPECT_EQ(remuxer->SetOutputParam(path.c_str(), 0, &container), S_OK);
    EXPECT_EQ(remuxer->PrepareFileRemux(engine.ReleaseAndGetAddressOf()), S_OK);
  } else {
    ComPtr<ITeskMp4FileRemuxer> remuxer;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITeskMp4FileRemuxer, remuxer.ReleaseAndGetVoidAddress()), S_OK);
    if (!remuxer) return {};
    EXPECT_EQ(remuxer->SetSourceFile(wideSource.c_str(), in, out), S_OK);
    TeskMp4ContainerParam container{};
    // Type 1 chooses the multiplexer library and 0 the codec SDK; the index goes in front only in
    // the second case.
    container.MultiplexerType = output == Output::Mp4ThroughLibrary ? 1 : 0;
    container.bFastStartMoov = output == Output::Mp4FastStart ? 1 : 0;
    EXPECT_EQ(remuxer->SetOutputParam(path.c_str(), 0, &container), S_OK);
    EXPECT_EQ(remuxer->PrepareFileRemux(engine.ReleaseAndGetAddressOf()), S_OK);
  }
  if (!engine) return {};
  INT64 duration = 0;
  EXPECT_EQ(engine->GetDuration(&duration), S_OK);
  // The duration is that of the whole 4 second source, not the 2 seconds between IN and OUT.
  EXPECT_NEAR(static_cast<double>(duration) / kSecond, 4.0, 0.2);
  EXPECT_EQ(engine->Start(), S_OK);
  EXPECT_TRUE(WaitForEnd(engine.Get()));
  // The end of the wait alone does not tell success, as a run can also end in failure; the state
  // does.
  EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
  return OutputFiles(engine.Get());
}

TEST(ServerRemuxTest, TheFrontObjectsRemuxEachSourceIntoEachOutput) {
  // Declared before the factory, so it is destroyed after it: releasing the factory still runs
  // code of the library.
  platform::Module server;
  ASSERT_EQ(server.Load(L"TeskRemuxer.dll"), S_OK);
  const auto getClassObject = server.Export<DllGetClassObjectFunction>("DllGetClassObject");
  ASSERT_NE(getClassObject, nullptr);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(CLSID_TeskRemuxer, IID_IClassFactory, factory.ReleaseAndGetVoidAddress()), S_OK);

  TemporaryFolder folder;
  const std::string blob = folder.File("data.bin").string();
  // Filler for the data stream of the first source.
  std::ofstream(blob, std::ios::binary) << std::string(20000, '\x5A');
  const std::vector<std::string> video{"-f", "lavfi", "-i", "testsrc2=duration=4:size=320x240:rate=25"};
  const std::vector<std::string> tone{"-f", "lavfi", "-i", "sine=frequency=440:duration=4:sample_rate=48000"};
  const std::vector<std::string> h264{"-c:v", "libx264", "-preset", "ultrafast", "-g", "25"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const SourceFile sources[] = {
      // The first program carries only data; the second the pictures and sound.
      {"two-programs.ts",
       join({video,
             tone,
             {"-f", "data", "-i", blob, "-map", "2", "-map", "0", "-map", "1"},
             h264,
             {"-c:a", "aac", "-c:d", "copy", "-program", "program_num=1:st=0", "-program", "program_num=2:st=1:st=2",
              "-f", "mpegts"}}),
       true, 1.0, "aac"},
      {"two-audio.ts",
       join({video,
             tone,
             {"-f", "lavfi", "-i", "sine=frequency=880:duration=4:sample_rate=44100", "-map", "0", "-map", "1", "-map",
              "2"},
             h264,
             {"-c:a", "aac", "-f", "mpegts"}}),
       true, 1.0, "aac"},
      {"program.mpg", join({video, tone, {"-c:v", "mpeg2video", "-g", "12", "-c:a", "mp2", "-f", "vob"}}), false, 0.48,
       "mp2"},
  };
  const struct {
    const char* name;
    Output output;
    const char* extension;
  } outputs[] = {
      {"through the multiplexer library", Output::Mp4ThroughLibrary, ".mp4"},
      {"through the codec SDK, index in front", Output::Mp4FastStart, ".mp4"},
      {"transport stream", Output::TransportStream, ".m2ts"},
  };

  for (const SourceFile& source : sources) {
    const std::string sourcePath = folder.File(source.name).string();
    std::vector<std::string> arguments = source.ffmpeg;
    arguments.push_back(sourcePath);
    ASSERT_TRUE(RunFfmpegQuietly(arguments)) << source.name;
    const std::vector<std::string> sourcePictures = VideoPacketHashes(sourcePath);
    // 4 seconds at 25 pictures make about 100; far fewer would mean a bad source and make the
    // search below worthless.
    ASSERT_GT(sourcePictures.size(), 90u) << source.name;
    // Starts again for each source, so out-0.mp4, out-1.mp4 and out-2.m2ts are written over by the
    // next one.
    int index = 0;
    for (const auto& output : outputs) {
      SCOPED_TRACE(std::string(source.name) + ", " + output.name);
      const std::wstring path =
          platform::WideFromPath(folder.File("out-" + std::to_string(index++) + output.extension));
      const std::vector<std::wstring> files = Remux(factory.Get(), sourcePath, output.output, path);
      ASSERT_EQ(files.size(), 1u);
      // The file read back is the one the engine reports, not the path that was asked for.
      const std::string written = platform::WideToUtf8(files[0]);

      const std::string format = Probe(written, {"-show_entries", "format=format_name"});
      EXPECT_NE(format.find(output.output == Output::TransportStream ? "mpegts" : "mp4"), std::string::npos) << format;
      // One video and one audio stream: MPEG audio goes out as AAC, and only
      // the first audio track is taken. ffprobe lists a transport stream's
      // streams once more under its program.
      EXPECT_EQ(Probe(written, {"-show_entries", "format=nb_streams"}), "2\n");
      const std::string codecs = Probe(written, {"-show_entries", "stream=codec_type,codec_name"});
      // Each line is cut before its second comma, leaving for example "h264,video". Sorting brings
      // the repeated lines of a transport stream together, since unique drops neighbours only, and
      // fixes the order for the comparison.
      std::vector<std::string> streams;
      for (const std::string& line : Lines(codecs))
        streams.push_back(line.substr(0, line.find(',', line.find(',') + 1)));
      std::sort(streams.begin(), streams.end());
      streams.erase(std::unique(streams.begin(), streams.end()), streams.end());
      EXPECT_EQ(streams,
                (std::vector<std::string>{"aac,audio", std::string(source.h264 ? "h264" : "mpeg2video") + ",video"}))
          << codecs;
      if (output.output == Output::Mp4FastStart) {
        const std::string bytes = ReadWholeFile(written);
        // If there is no moov at all, find gives npos, the largest value, and the check fails as
        // well.
        EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "the index is in front";
      }

      const std::vector<std::string> flags =
          Lines(Probe(written, {"-select_streams", "v", "-show_entries", "packet=flags"}));
      ASSERT_FALSE(flags.empty());
      EXPECT_EQ(flags.front().substr(0, 1), "K") << "the first video packet is a key picture";
      // From the key picture at or before IN, to just past OUT.
      const double seconds = static_cast<double>(flags.size()) / 25;
      EXPECT_GE(seconds, kOut - kIn);
      // Starting at the key picture can add up to one group. The limits are 2.0 to 3.2 seconds for
      // the H.264 sources and 2.0 to 2.68 for the MPEG-2 one.
      EXPECT_LE(seconds, kOut - kIn + source.groupSeconds + 0.2);
      EXPECT_NEAR(StartTime(written, "a"), StartTime(written, "v"), 0.1) << "the sound starts with the pictures";

      // The pictures are the source's own, a run of them from the key
      // picture before IN; the last few may lack the picture they refer to.
      std::vector<std::string> pictures = VideoPacketHashes(written);
      // Guards the resize below: with fewer than 3 pictures the unsigned size would wrap around.
      ASSERT_GT(pictures.size(), 10u);
      pictures.resize(pictures.size() - 3);
      // Looks for all the hashes as one unbroken run, so a picture that was re-encoded, dropped or
      // moved makes the search fail.
      const auto found = std::search(sourcePictures.begin(), sourcePictures.end(), pictures.begin(), pictures.end());
      ASSERT_NE(found, sourcePictures.end()) << "the pictures are not a run of the source's";
      // The place of the run in the source gives the time it starts: picture 24 is 0.96 s.
      const double first = static_cast<double>(found - sourcePictures.begin()) / 25;
      EXPECT_LE(first, kIn);
      // No more than one group before IN, with 0.05 s to spare, a little over one picture. For the
      // MPEG-2 source the start has to be later than 0.47 s, so beginning at the first picture of
      // the file would fail.
      EXPECT_GT(first, kIn - source.groupSeconds - 0.05);
    }
  }
}

}  // namespace
