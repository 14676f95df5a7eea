// One 2 s job per composite through the factory (the Windows Media
// composite has its own job tests), over the parts of this
// build with the libavcodec test back ends in the video rows: each output
// is read clean by ffprobe, decodes without a complaint, and holds every
// frame and the sound. A composite whose multiplexer is not in this build
// yet is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine.h"
#include "TeskEncEngine/server/EngineComposites.h"
#include "TeskEncodeResult.h"
#include "TeskSourceStream.h"
#include "composite/TeeVideoEncoder.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "support/FormatRecords.h"
#include "support/LibavVideoEncoder.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// The stream the test back end of the running job pushed.
std::shared_ptr<std::vector<BYTE>> gBackEndStream;

// The signature fits the encoder slots of the parts table, one instance per codec and settings
// record. The record is ignored: the back end runs at a fixed 2000000 whatever the composite was
// given. Every encoder made replaces the shared stream, so only the latest one's output can be
// examined.
template <TeskCodecType Codec, typename Record>
HRESULT TestBackEnd(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, Record*) {
  ComPtr<ITeskVideoEncoder> encoder;
  const HRESULT hr = CreateLibavVideoEncoder(encoder.ReleaseAndGetAddressOf(), logger, format, Codec, 2000000);
  if (FAILED(hr)) return hr;
  // A new vector is made for each encoder. Clearing the old one would also empty it for an earlier
  // encoder that still shares it.
  gBackEndStream = std::make_shared<std::vector<BYTE>>();
  *out = ComPtr<ITeskVideoEncoder>(new TeeVideoEncoder(encoder.Get(), gBackEndStream)).Detach();
  return S_OK;
}

EncodeParts TestParts() {
  // The engine's own table is the base and only the video rows below are replaced, so the
  // remaining parts under test are the real ones.
  EncodeParts parts = EngineEncodeParts();
  parts.video.CQSVAvcEncoder = TestBackEnd<TeskCodec_H264, TeskAvcEncodeParam>;
  parts.video.CQSVHevcEncoder = TestBackEnd<TeskCodec_Hevc, TeskHevcEncodeParam>;
  parts.video.CQSVAv1Encoder = TestBackEnd<TeskCodec_Av1, TeskAv1EncodeParam>;
  parts.video.CQSVM2vEncoder = TestBackEnd<TeskCodec_Mpeg2Video, TeskM2vEncodeParam>;
  parts.video.CVpxEncoder = TestBackEnd<TeskCodec_Vp9, TeskVp9EncodeParam>;
  parts.video.CQSVMJpegEncoder = TestBackEnd<TeskCodec_MotionJpeg, TeskMJpegEncodeParam>;
  parts.video.CVfwEncoder = TestBackEnd<TeskCodec_GrassValleyDv, TeskVfwEncodeParam>;
  return parts;
}

ComPtr<IRovaVideoInfo> VideoFormat(UINT width, UINT height) {
  auto format = Nv12Format(width, height);
  // A 4:3 display gives square pixels at 320x240 and 16:15 pixels at 720x576. EXPECT is used
  // because ASSERT can't stand in a function that returns a value.
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK);
  return format;
}

ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index) {
  // The step of 5 takes the first byte from 0 to 245 over 50 pictures, which doesn't wrap at 256.
  // No two pictures of a run are the same, so a dropped or repeated one changes the list of
  // checksums.
  return FilledPicture(format, [index](INT i) { return static_cast<BYTE>(i / 7 + index * 5); });
}

// 40 ms of a 440 Hz tone in stereo.
std::vector<BYTE> ToneBlock(std::size_t first) {
  // 1920 samples at 48000 per second are 40 ms, with 4 bytes for each stereo sample.
  std::vector<BYTE> block(1920 * 4);
  for (std::size_t i = 0; i < 1920; ++i) {
    // The phase is counted from the start of the run, not of the block. With first = 1920 the
    // second block continues the wave where the first one ended, so there is no jump at the seam.
    const auto value =
        static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 440 * static_cast<double>(first + i) / 48000));
    for (std::size_t c = 0; c < 2; ++c) {
      // Samples are stored with the low byte first, and the same value goes to both channels.
      block[(i * 2 + c) * 2] = static_cast<BYTE>(value & 0xFF);
      block[(i * 2 + c) * 2 + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
  }
  return block;
}

// One format: its settings calls and PrepareEncode.
struct Job {
  const char* name;
  IID iid;
  const char* extension;
  const char* streamFormat;  // ffmpeg's demuxer of the back end's stream, null when it has none
  // Zero in the rows without video, which are given no video format at all.
  UINT width, height;
  bool video, audio;
  // Each function asks the composite for its own interface and hands back the encoder that
  // PrepareEncode makes. The first failing result is returned as it is, because the test has to
  // tell a missing multiplexer from a real failure.
  HRESULT(*prepare)
  (IUnknown* composite, IRovaVideoInfo* video, IRovaAudioInfo* audio, const wchar_t* path, ITeskEncOpeartor** out);
};

// The caller names the interface and the two settings records; the container's type is deduced
// from the last argument. This lets one caller pass a container record it has changed while the
// others use a default one.
template <typename Interface, typename VideoRecord, typename AudioRecord, typename ContainerRecord>
HRESULT SetUpVideoAudioWith(IUnknown* object, IRovaVideoInfo* video, IRovaAudioInfo* audio, const wchar_t* path,
                            ITeskEncOpeartor** out, const ContainerRecord& container) {
  const auto composite = platform::QueryAs<Interface>(object);
  VideoRecord videoRecord;
  videoRecord.EncodeDevice = 1;
  AudioRecord audioRecord;
  audioRecord.Bitrate = 128000;
  // The container first: a multiplexer missing from this build ends the job
  // before a back end is made (libsvtav1 hangs freeing an encoder that never ran).
  HRESULT hr = composite->SetContainerParam(path, 1, &container);
  // Each step runs only if the one before it succeeded, so hr holds the first failure at the end.
  if (SUCCEEDED(hr)) hr = composite->SetVideoEncodeParam(video, &videoRecord);
  if (SUCCEEDED(hr)) hr = composite->SetAudioEncodeParam(audio, &audioRecord);
  if (SUCCEEDED(hr)) hr = composite->PrepareEncode(out);
  return hr;
}

template <typename Interface, typename VideoRecord, typename AudioRecord, typename ContainerRecord>
HRESULT SetUpVideoAudio(IUnknown* object, IRovaVideoInfo* video, IRovaAudioInfo* audio, const wchar_t* path,
                        ITeskEncOpeartor** out) {
  return SetUpVideoAudioWith<Interface, VideoRecord, AudioRecord>(object, video, audio, path, out, ContainerRecord());
}

// PCM takes no settings record, so the audio call gets the format alone. The container comes after
// the encoders here, unlike in SetUpVideoAudioWith; the hang that order avoids concerns the AV1
// back end, and no AV1 job comes through this function.
template <typename Interface, typename VideoRecord, typename ContainerRecord>
HRESULT SetUpVideoPcm(IUnknown* object, IRovaVideoInfo* video, IRovaAudioInfo* audio, const wchar_t* path,
                      ITeskEncOpeartor** out) {
  const auto composite = platform::QueryAs<Interface>(object);
  VideoRecord videoRecord;
  HRESULT hr = composite->SetVideoEncodeParam(video, &videoRecord);
  if (SUCCEEDED(hr)) hr = composite->SetAudioEncodeParam(audio);
  ContainerRecord container;
  if (SUCCEEDED(hr)) hr = composite->SetContainerParam(path, 1, &container);
  if (SUCCEEDED(hr)) hr = composite->PrepareEncode(out);
  return hr;
}

HRESULT SetUpAvcLibrary(IUnknown* object, IRovaVideoInfo* video, IRovaAudioInfo* audio, const wchar_t* path,
                        ITeskEncOpeartor** out) {
  TeskMp4ContainerParam container;
  // This field is the only difference from the plain AvcAacMp4 job, which leaves it at the
  // record's default. The two rows therefore run the same codecs and settings through two
  // multiplexer choices.
  container.MultiplexerType = 1;
  return SetUpVideoAudioWith<ITeskAvcAacMp4Encoder, TeskAvcEncodeParam, TeskAacEncodeParam>(object, video, audio, path,
                                                                                            out, container);
}

// The video format is left unnamed because the table gives this job none; the parameter is there
// only to fit the function pointer in Job.
HRESULT SetUpAacM4a(IUnknown* object, IRovaVideoInfo*, IRovaAudioInfo* audio, const wchar_t* path,
                    ITeskEncOpeartor** out) {
  const auto composite = platform::QueryAs<ITeskAacM4aEncoder>(object);
  TeskAacEncodeParam record;
  record.Bitrate = 128000;
  TeskMp4ContainerParam container;
  HRESULT hr = composite->SetAudioEncodeParam(audio, &record);
  if (SUCCEEDED(hr)) hr = composite->SetContainerParam(path, 1, &container);
  if (SUCCEEDED(hr)) hr = composite->PrepareEncode(out);
  return hr;
}

HRESULT SetUpPcmWave(IUnknown* object, IRovaVideoInfo*, IRovaAudioInfo* audio, const wchar_t* path,
                     ITeskEncOpeartor** out) {
  // Neither call before the container takes a settings record, as PCM has nothing to set beyond
  // the audio format.
  const auto composite = platform::QueryAs<ITeskPcmWaveEncoder>(object);
  TeskWaveContainerParam container;
  HRESULT hr = composite->SetAudioEncodeParam(audio);
  if (SUCCEEDED(hr)) hr = composite->SetContainerParam(path, 1, &container);
  if (SUCCEEDED(hr)) hr = composite->PrepareEncode(out);
  return hr;
}

// A row without a stream format skips the comparison with the back end's pictures but still has
// its frames counted if it has video. The DV row is 720x576 because DV exists only in fixed
// picture sizes.
const Job kJobs[] = {
    {"AvcAacMp4Library", IID_ITeskAvcAacMp4Encoder, ".mp4", "h264", 320, 240, true, true, SetUpAvcLibrary},
    {"AvcAacMp4", IID_ITeskAvcAacMp4Encoder, ".mp4", "h264", 320, 240, true, true,
     SetUpVideoAudio<ITeskAvcAacMp4Encoder, TeskAvcEncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam>},
    {"HevcAacMp4", IID_ITeskHevcAacMp4Encoder, ".mp4", "hevc", 320, 240, true, true,
     SetUpVideoAudio<ITeskHevcAacMp4Encoder, TeskHevcEncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam>},
    {"Av1AacMp4", IID_ITeskAv1AacMp4Encoder, ".mp4", "obu", 320, 240, true, true,
     SetUpVideoAudio<ITeskAv1AacMp4Encoder, TeskAv1EncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam>},
    {"AvcAacMpts", IID_ITeskAvcAacMptsEncoder, ".ts", "h264", 320, 240, true, true,
     SetUpVideoAudio<ITeskAvcAacMptsEncoder, TeskAvcEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam>},
    {"HevcAacMpts", IID_ITeskHevcAacMptsEncoder, ".ts", "hevc", 320, 240, true, true,
     SetUpVideoAudio<ITeskHevcAacMptsEncoder, TeskHevcEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam>},
    {"M2vAacMpts", IID_ITeskM2vAacMptsEncoder, ".ts", "mpegvideo", 320, 240, true, true,
     SetUpVideoAudio<ITeskM2vAacMptsEncoder, TeskM2vEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam>},
    {"M2vMpaM2ps", IID_ITeskM2vMpaM2psEncoder, ".mpg", "mpegvideo", 320, 240, true, true,
     SetUpVideoAudio<ITeskM2vMpaM2psEncoder, TeskM2vEncodeParam, TeskMpaEncodeParam, TeskM2psContainerParam>},
    {"Vp9OpusWebm", IID_ITeskVp9OpusWebmEncoder, ".webm", nullptr, 320, 240, true, true,
     SetUpVideoAudio<ITeskVp9OpusWebmEncoder, TeskVp9EncodeParam, TeskOpusEncodeParam, TeskWebmContainerParam>},
    {"MJpegPcmAvi", IID_ITeskMJpegPcmAviEncoder, ".avi", "mjpeg", 320, 240, true, true,
     SetUpVideoPcm<ITeskMJpegPcmAviEncoder, TeskMJpegEncodeParam, TeskWmvContainerParam>},
    {"VfwPcmAvi", IID_ITeskVfwPcmAviEncoder, ".avi", "dv", 720, 576, true, true,
     SetUpVideoPcm<ITeskVfwPcmAviEncoder, TeskVfwEncodeParam, TeskWmvContainerParam>},
    {"AacM4a", IID_ITeskAacM4aEncoder, ".m4a", nullptr, 0, 0, false, true, SetUpAacM4a},
    {"PcmWave", IID_ITeskPcmWaveEncoder, ".wav", nullptr, 0, 0, false, true, SetUpPcmWave},
};

std::string RunClean(const std::vector<std::string>& arguments) {
  const ProgramResult result = RunProgram(arguments);
  // These are EXPECT checks, so the output is returned even after a failure and the caller's own
  // checks still run. The error text is judged as well as the exit code, since ffmpeg can report
  // damage and still end with 0.
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(result.errors.empty()) << result.errors;
  return result.output;
}

// The pictures' checksums of a framemd5 listing: the last field of each
// line that is not a header ('#').
std::vector<std::string> FrameSums(const std::string& listing) {
  std::vector<std::string> sums;
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = listing.find('\n', at);
    // A last line without a newline is still taken: its end becomes the end of the listing, and
    // the step past it stops the loop.
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(at, end - at);
    // For a line "0, 0, 0, 1, 115200, abc" the result is " abc", with its leading space. That does
    // no harm because both sides of the comparison are cut the same way. An empty line is dropped
    // before its first character is looked at.
    if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(',') + 1));
    at = end + 1;
  }
  return sums;
}

std::size_t FrameLines(const std::string& listing) { return FrameSums(listing).size(); }

class CompositeJob : public testing::TestWithParam<Job> {};

// Each job runs the way a caller would use it: create the composite, set it up, start, feed, stop.
// The finished file is then judged by ffprobe and ffmpeg, and where the back end's stream can be
// read alone, its decoded pictures must equal those from the file.
TEST_P(CompositeJob, WritesAFileThatReadsAndDecodesClean) {
  const Job& job = GetParam();
  TemporaryFolder folder;
  ComPtr<IUnknown> composite;
  ASSERT_EQ(CreateEngineComposite(job.iid, composite.ReleaseAndGetVoidAddress(), TestParts()), S_OK);
  // Jobs with sound only get a null format, which their setup functions don't touch.
  const auto videoFormat = job.video ? VideoFormat(job.width, job.height) : ComPtr<IRovaVideoInfo>();
  const auto audioFormat = MakeAudioFormat(48000, 16, 2);
  const std::wstring path = platform::WideFromPath(folder.File(std::string("job") + job.extension));
  ComPtr<ITeskEncOpeartor> encoder;
  const HRESULT prepared = job.prepare(composite.Get(), videoFormat.Get(), audioFormat.Get(), path.c_str(),
                                       encoder.ReleaseAndGetAddressOf());
  // Only this code leads to a skip. Every other failure goes on to the assertion and fails the
  // job.
  if (prepared == TESK_E_LIBRARY_NOT_FOUND) GTEST_SKIP() << "its multiplexer is not in this build";
  ASSERT_EQ(prepared, S_OK);
  ASSERT_EQ(encoder->StartEncode(), S_OK);
  for (int i = 0; i < 50; ++i) {
    // As the encode exporter feeds a job: the picture, then its sound.
    if (job.video) {
      ASSERT_EQ(
          encoder->SetVideoFrame(Picture(videoFormat.Get(), i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
          S_OK);
    }
    // The offset i * 1920 keeps the tone continuous from block to block. Fifty blocks make 96000
    // samples, exactly 2 s.
    const auto block = ToneBlock(static_cast<std::size_t>(i) * 1920);
    ASSERT_EQ(encoder->SetAudioBuffer(block.data(), static_cast<UINT>(block.size()), TESK_SOURCE_NO_TIMEOUT), S_OK);
  }
  ASSERT_EQ(encoder->StopEncode(), S_OK);
  const wchar_t* written = nullptr;
  // The file is looked up by the path the encoder reports, so a wrong answer here fails the checks
  // that follow.
  ASSERT_EQ(encoder->GetResultOutputFilePath(0, &written), S_OK);
  const std::string file = platform::PathFromWide(written).string();

  RunClean({"ffprobe", "-v", "error", "-show_streams", "-show_packets", file});
  if (job.video) {
    const std::string frames = RunClean({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"});
    // Only the first 400 characters of the listing go into the message, to keep a failure
    // readable.
    EXPECT_EQ(FrameLines(frames), 50u) << frames.substr(0, 400);
    if (job.streamFormat) {
      const auto stream = folder.File("backend.es");
      // The stream object is a temporary that is closed at the end of this statement, so all the
      // bytes are on disk before ffmpeg opens the file.
      std::ofstream(stream, std::ios::binary)
          .write(reinterpret_cast<const char*>(gBackEndStream->data()),
                 static_cast<std::streamsize>(gBackEndStream->size()));
      // The raw DV demuxer warns about the stream's time codes, which the
      // back end leaves empty: only its pictures count here.
      const ProgramResult backEnd =
          RunProgram({"ffmpeg", "-v", "error", "-f", job.streamFormat, "-i", stream.string(), "-f", "framemd5", "-"});
      ASSERT_EQ(backEnd.exitCode, 0) << backEnd.errors;
      // The lists must agree in order and in length. A container that lost, doubled or reordered a
      // picture, or damaged its data, would differ from the bare stream.
      EXPECT_EQ(FrameSums(frames), FrameSums(backEnd.output));
    }
  }
  const ProgramResult sound = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "s16le", "-"});
  ASSERT_EQ(sound.exitCode, 0) << sound.errors;
  EXPECT_TRUE(sound.errors.empty()) << sound.errors;
  // Decoded sound is 4 bytes per stereo sample, so 2 s are 384000 bytes. The margin of 0.1 s is
  // 19200 bytes and leaves room for the padding that lossy audio coders add at the ends.
  EXPECT_NEAR(static_cast<double>(sound.output.size()) / 4 / 48000, 2.0, 0.1);
}

// The job's name becomes the test's name, so the names in the table must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(EveryFormat, CompositeJob, testing::ValuesIn(kJobs),
                         [](const testing::TestParamInfo<Job>& job) { return std::string(job.param.name); });

// The jobs above are registered under EveryFormat/CompositeJob, so this plain test can use the
// suite name without clashing with their fixture.
TEST(CompositeJob, ASplitRunGivesTwoCompleteFiles) {
  TemporaryFolder folder;
  ComPtr<IUnknown> composite;
  ASSERT_EQ(CreateEngineComposite(IID_ITeskAvcAacMp4Encoder, composite.ReleaseAndGetVoidAddress(), TestParts()), S_OK);
  const auto videoFormat = VideoFormat(320, 240);
  const auto audioFormat = MakeAudioFormat(48000, 16, 2);
  ComPtr<ITeskEncOpeartor> encoder;
  ASSERT_EQ(SetUpAvcLibrary(composite.Get(), videoFormat.Get(), audioFormat.Get(),
                            platform::WideFromPath(folder.File("split.mp4")).c_str(), encoder.ReleaseAndGetAddressOf()),
            S_OK);
  ASSERT_EQ(encoder->StartEncode(), S_OK);
  for (int part = 0; part < 2; ++part) {
    if (part == 1) {
      // The split falls between two complete runs of 50 pictures and 2 s of sound, with the
      // encoder neither stopped nor started again.
      ASSERT_EQ(encoder->ResetForSplit(), S_OK);
    }
    for (int i = 0; i < 50; ++i) {
      // Each part starts its tone and its pictures again from zero. The sound goes in before the
      // picture here, the reverse of the single file jobs, so both feeding orders are covered.
      const auto block = ToneBlock(static_cast<std::size_t>(i) * 1920);
      ASSERT_EQ(encoder->SetAudioBuffer(block.data(), static_cast<UINT>(block.size()), TESK_SOURCE_NO_TIMEOUT), S_OK);
      ASSERT_EQ(
          encoder->SetVideoFrame(Picture(videoFormat.Get(), i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
          S_OK);
    }
  }
  ASSERT_EQ(encoder->StopEncode(), S_OK);
  // The parts are counted after StopEncode, when the second file is finished too.
  ASSERT_EQ(encoder->GetResultOutputFileCount(), 2);
  for (INT index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    const wchar_t* written = nullptr;
    ASSERT_EQ(encoder->GetResultOutputFilePath(index, &written), S_OK);
    const std::string file = platform::PathFromWide(written).string();
    RunClean({"ffprobe", "-v", "error", "-show_streams", "-show_packets", file});
    // Each file must hold exactly its own 50 pictures. A picture that slipped over the split would
    // show as 49 in one file and 51 in the other.
    EXPECT_EQ(FrameLines(RunClean({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"})), 50u);
  }
}

}  // namespace
