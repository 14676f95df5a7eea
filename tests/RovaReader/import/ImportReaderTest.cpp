// The import-API readers with ffmpeg-made MPEG-2 program and transport
// streams, MP4 and MXF files: every frame index in both addressing modes
// gives the picture of ffmpeg's framemd5 line, key pictures and times give
// the pictures they name, audio equals ffmpeg's PCM placed against the
// video's start, sleeping lets go of the file and waking reads on, and a
// cancelled open gives E_ABORT.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "DecodedPictures.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaReader.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "RovaReader/import/CMCNewFileFrameReader.h"
#include "RovaReader/import/CMCNewFileTimeReader.h"
#include "RovaReader/import/ImportOpenRetry.h"
#include "platform/gfx/HostD3D11Device.h"
#include "platform/text/Utf.h"
#include "platform/win/Event.h"
#include "platform/win/Module.h"
#include "support/FfmpegReference.h"
#include "support/ForwardingVideoFrame.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr const char* kVideo = "testsrc2=size=320x240:rate=30000/1001:duration=3";
// At 30000/1001 pictures a second, three seconds hold 89.91 periods, and the picture that starts
// before the end still counts, which makes 90 with indexes 0 to 89.
constexpr INT kFrames = 90;
// 27000000 * 1001 / 30000 is exactly 900900, so index * kPeriod is a picture's start time with no
// rounding error to allow for.
constexpr INT64 kPeriod = 900900;  // 27 MHz ticks of one picture at 30000/1001

// Arguments for one three-second sine input. The layout sets the channel count, and a rate other
// than 48000 makes a track that does not match the others.
std::vector<std::string> Tone(const char* layout, int frequency, int rate = 48000) {
  return {"-f", "lavfi", "-i",
          "sine=frequency=" + std::to_string(frequency) + ":sample_rate=" + std::to_string(rate) +
              ":duration=3,aformat=channel_layouts=" + layout};
}

// Keeps the order of the parts, which matters to ffmpeg: an option applies to the input or output
// that follows it, so "-itsoffset" has to stand directly before the tone it delays.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

struct FileCase {
  const char* name;
  std::vector<std::string> inputs;    // after the video input
  std::vector<std::string> encoding;  // after the inputs
  // ffmpeg's audio tracks that the reader lays side by side, and the
  // sample format they are compared in.
  std::vector<int> audioTracks;
  std::vector<INT> trackChannels;
  const char* sampleFormat = "s16le";
  INT bytesPerSample = 2;
  UINT container = RovaContainer_Unknown;
  // ffmpeg's decoder of the audio, where its own choice is not the
  // reader's: for MPEG audio layer II it picks the fixed-point decoder,
  // whose rounding carries on from every sample before, which no decode
  // after a seek can follow. The AAC files are made without noise
  // substitution, whose noise a decode after a seek draws afresh
  // (ImportAudioStreamTest holds what it gives).
  const char* decoder = nullptr;
};

void PrintTo(const FileCase& file, std::ostream* out) { *out << file.name; }

const std::vector<FileCase>& Files() {
  static const std::vector<FileCase> files = {
      {"mpeg2_mp2.mpg",
       Tone("stereo", 440),
       {"-map", "0", "-map", "1", "-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-c:a", "mp2"},
       {0},
       {2},
       "s16le",
       2,
       RovaContainer_MpegPs,
       "mp2float"},
      {"mpeg2_mp2.ts",
       Tone("stereo", 440),
       {"-map", "0", "-map", "1", "-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-c:a", "mp2"},
       {0},
       {2},
       "s16le",
       2,
       RovaContainer_MpegTs,
       "mp2float"},
      // The audio starts half a second after the video: its first 24000
      // sample frames are silent.
      {"late_mp2.ts",
       Join({{"-itsoffset", "0.5"}, Tone("stereo", 440)}),
       {"-map", "0", "-map", "1", "-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-c:a", "mp2"},
       {0},
       {2},
       "s16le",
       2,
       RovaContainer_MpegTs,
       "mp2float"},
      {"h264_aac.ts",
       Tone("stereo", 440),
       {"-map", "0", "-map", "1", "-c:v", "libx264", "-g", "15", "-bf", "3", "-pix_fmt", "yuv420p", "-c:a", "aac",
        "-aac_pns", "0"},
       {0},
       {2},
       "s16le",
       2,
       RovaContainer_MpegTs},
      {"h264_aac.mp4",
       Tone("stereo", 440),
       {"-map", "0", "-map", "1", "-c:v", "libx264", "-g", "15", "-bf", "3", "-pix_fmt", "yuv420p", "-c:a", "aac",
        "-aac_pns", "0"},
       {0},
       {2},
       "s16le",
       2,
       RovaContainer_Mp4},
      // Two eight-channel 24-bit tracks: 48 bytes a sample frame. The third
      // track's other rate keeps it out of the block.
      {"wide_pcm.mov",
       Join({Tone("7.1", 440), Tone("7.1", 660), Tone("stereo", 880, 44100)}),
       {"-map", "0", "-map", "1", "-map", "2", "-map", "3", "-c:v", "libx264", "-g", "15", "-bf", "3", "-pix_fmt",
        "yuv420p", "-c:a", "pcm_s24le"},
       {0, 1},
       {8, 8},
       "s24le",
       3,
       RovaContainer_Mov},
      // Three channels: a shape of any channel count is laid into the block.
      {"three_channels.mov",
       Tone("2.1", 440),
       {"-map", "0", "-map", "1", "-c:v", "libx264", "-g", "15", "-bf", "3", "-pix_fmt", "yuv420p", "-c:a",
        "pcm_s16le"},
       {0},
       {3},
       "s16le",
       2,
       RovaContainer_Mov},
      {"mpeg2_pcm.mxf",
       Tone("stereo", 440),
       {"-map", "0", "-map", "1", "-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-c:a", "pcm_s16le"},
       {0},
       {2},
       "s16le",
       2,
       RovaContainer_Mxf},
  };
  return files;
}

// The hashes stand in picture order, one for each picture, and stay empty when ffmpeg could not
// make the file.
struct MadeFile {
  std::string path;
  std::vector<std::string> hashes;
};

// Each file is made once for the whole program.
const MadeFile& Made(const FileCase& file) {
  // Static, so that the folder outlives the single test and the files stay there for the tests
  // that come later.
  static TemporaryFolder folder;
  // The file name is the key, so names in the list must be unique: a second case of the same name
  // would get the first one's file. References into a std::map stay valid when entries are added,
  // which lets callers hold on to the result.
  static std::map<std::string, MadeFile> made;
  auto found = made.find(file.name);
  if (found != made.end()) return found->second;
  // The name's extension also picks the container, because ffmpeg chooses its output format by it
  // unless told otherwise.
  MadeFile entry{folder.File(file.name).string(), {}};
  if (MakeWithFfmpeg(Join({{"-f", "lavfi", "-i", kVideo}, file.inputs, file.encoding, {entry.path}}))) {
    entry.hashes = FrameHashes(entry.path, "yuv420p");
  }
  // A failed encode is stored as well, with no hashes, so ffmpeg is not run again for it; each
  // test that uses the fixture then stops in SetUp.
  return made.emplace(file.name, std::move(entry)).first->second;
}

// Makes the reader class that belongs to the addressing flag and opens the file with it. The
// result is null when the open fails, and the exact code goes to the caller through result if
// asked for.
ComPtr<IRovaFileReader> OpenReader(const std::string& path, UINT flags, HRESULT* result = nullptr) {
  ComPtr<IRovaFileReader> reader;
  const HRESULT created = flags & RovaOpen_TimeAddressed
                              ? CMCNewFileTimeReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr)
                              : CMCNewFileFrameReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr);
  EXPECT_EQ(created, S_OK);
  const std::wstring wide = platform::Utf8ToWide(path);
  const HRESULT hr = reader->Open(wide.c_str(), flags, nullptr, nullptr);
  if (result) *result = hr;
  // Success codes other than S_OK return a reader too, so a test that cares about the difference
  // has to look at result.
  return SUCCEEDED(hr) ? reader : nullptr;
}

// Hashes the planes without row padding, as ffmpeg does for its framemd5 lines, so the two strings
// can be compared directly.
std::string Hash(IRovaVideoFrame* frame) { return Md5(PackedPlanes(frame)); }

// A little-endian signed sample of 2 or 3 bytes.
int Sample(const BYTE* bytes, INT width) {
  const int value = bytes[0] | bytes[1] << 8 | (width == 3 ? bytes[2] << 16 : 0);
  // Flipping the sign bit and subtracting it extends the sign without a branch: the bytes FF FF
  // give 65535, the flip 32767, and minus 32768 that is -1. For 00 80 the result is -32768.
  const int sign = width == 3 ? 1 << 23 : 1 << 15;
  return (value ^ sign) - sign;
}

// How many descriptors of this process have the file open.
int OpenDescriptors(const std::string& path) {
  int count = 0;
  // The links under /proc/self/fd name resolved paths, so a path that runs through a symbolic link
  // would never match without this. The file must exist, or canonical() throws.
  const auto target = std::filesystem::canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    // The error code overload keeps a descriptor that vanishes during the walk from throwing; such
    // an entry is just not counted. Sockets and pipes have link texts that are no file path and do
    // not match.
    std::error_code error;
    const auto linked = std::filesystem::read_symlink(entry.path(), error);
    if (!error && linked == target) ++count;
  }
  return count;
}

// A system-memory frame whose reader, once it asks for the frame's format,
// waits until the test lets it go on: a picture read held before it decodes.
class HeldFrame final : public ForwardingVideoFrame {
 public:
  using ForwardingVideoFrame::ForwardingVideoFrame;

  platform::Event reached{platform::Event::ResetMode::Manual};
  platform::Event release{platform::Event::ResetMode::Manual};

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return QueryInner(iid, out); }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    reached.Set();
    release.Wait();
    return inner_->GetVideoInfo(out);
  }
};

// Zero selects the frame-addressed reader in OpenReader and the flag the time-addressed one. The
// tests loop over both with the same expectations, so the two classes have to agree.
constexpr UINT kBothModes[] = {0u, UINT{RovaOpen_TimeAddressed}};

class ImportReaderFileTest : public testing::TestWithParam<FileCase> {
 protected:
  // Makes the file on first use. A failed assertion here keeps the test body from running, so the
  // bodies may index hashes_ with any picture number from 0 to 89 unchecked.
  void SetUp() override {
    const MadeFile& file = Made(GetParam());
    path_ = file.path;
    hashes_ = file.hashes;
    ASSERT_EQ(hashes_.size(), static_cast<std::size_t>(kFrames));
  }

  std::string path_;
  std::vector<std::string> hashes_;
};

TEST_P(ImportReaderFileTest, EveryIndexGivesFfmpegsPictureInBothAddressingModes) {
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags);
    // Starts as a failure, so the message below shows a meaningful code even if the open never
    // wrote one.
    HRESULT opened = E_FAIL;
    const ComPtr<IRovaFileReader> reader = OpenReader(path_, flags, &opened);
    ASSERT_TRUE(reader) << std::hex << opened;
    // A file with audio opens with S_OK.
    EXPECT_EQ(opened, S_OK);
    INT total = 0;
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    EXPECT_EQ(total, kFrames);
    RovaStreamFormat format{};
    ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
    EXPECT_EQ(format.container, GetParam().container);

    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    // Every index in order (forward reads), then every index shuffled
    // (seeks, with runs that read forward now and then).
    std::vector<INT> indexes(kFrames);
    for (INT i = 0; i < kFrames; ++i) indexes[static_cast<std::size_t>(i)] = i;
    std::vector<INT> shuffled = indexes;
    // The fixed seed repeats the same order from run to run, so an index that fails can be reached
    // again by the same reads before it.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261218));
    indexes.insert(indexes.end(), shuffled.begin(), shuffled.end());
    // Hand-picked moves on top of the random ones: a short forward run, a jump back, the last
    // picture followed by the first, and a single step back from 60 to 59. With both passes
    // before, that makes 90 + 90 + 15 = 195 reads in each mode.
    indexes.insert(indexes.end(), {10, 11, 12, 13, 5, 6, 89, 0, 1, 2, 30, 60, 59, 88, 89});
    for (const INT index : indexes) {
      // One frame object serves all the reads, so a read that left part of the picture unwritten
      // would leave pixels of the one before and change the hash.
      ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(index)]) << index;
    }
    // Indexes outside 0 to 89 are refused with E_FAIL and not moved to the nearest picture.
    EXPECT_EQ(reader->GetVideoBuffer(kFrames, VideoFourCC_I420, frame.Get(), 0), E_FAIL);
    EXPECT_EQ(reader->GetVideoBuffer(-1, VideoFourCC_I420, frame.Get(), 0), E_FAIL);
  }
}

TEST_P(ImportReaderFileTest, TimesAndKeyPicturesGiveThePicturesTheyName) {
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(path_, flags);
    ASSERT_TRUE(reader);
    // Addressing by time and by key picture belongs to a later interface, which both reader
    // classes have to answer for.
    const auto addressed = platform::QueryAs<IRovaFileReader6>(reader.Get());
    ASSERT_TRUE(addressed);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    // A time inside a picture's span gives that picture.
    for (const INT index : {40, 3, 4, 77, 78, 20, 0, 89}) {
      INT64 delivered = -1;
      // The 300000 ticks are about a third of a period: for picture 40 the request is 36036000 +
      // 300000 = 36336000, and the time reported back must be the picture's start, 36036000, not
      // the time asked for.
      ASSERT_EQ(addressed->GetVideoBufferByTime(INT64{index} * kPeriod + 300000, VideoFourCC_I420, frame.Get(), 0,
                                                &delivered),
                S_OK)
          << index;
      EXPECT_EQ(delivered, INT64{index} * kPeriod) << index;
      EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(index)]) << index;
    }
    // Key pictures: the last one ffprobe marks at or before the index.
    const std::vector<bool> keys = KeyPictures(path_);
    // The flags are indexed by picture number below, so there must be exactly one for each
    // picture.
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(kFrames));
    for (const INT index : {50, 7, 15, 89, 44}) {
      // Minus one is neither a valid index nor a valid time here, so a value the reader failed to
      // write cannot pass for an answer.
      INT delivered = -1;
      INT64 time = -1;
      ASSERT_EQ(addressed->GetVideoBufferByFrame(index, VideoFourCC_I420, frame.Get(), 0, &delivered, &time), S_OK);
      // The expected key picture is searched for and not computed: "-g 15" only limits the
      // distance between key pictures, and the encoder may place them elsewhere. The walk ends at
      // picture 0 whether that is marked or not.
      INT key = index;
      while (key > 0 && !keys[static_cast<std::size_t>(key)]) --key;
      EXPECT_EQ(delivered, key) << index;
      // The time belongs to the picture delivered, not to the index asked for: if the key picture
      // for 50 is 45, it is 45 * 900900 = 40540500.
      EXPECT_EQ(time, INT64{delivered} * kPeriod) << index;
      EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(delivered)]) << index;
    }
  }
}

// A picture asked for again, now from what the reader keeps, is the same
// picture however far the decoder read on in between and whatever its
// caller wrote over the frame it was given.
TEST_P(ImportReaderFileTest, APictureAskedForAgainIsUnchangedByReadsAndWritesBetween) {
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(path_, flags);
    ASSERT_TRUE(reader);
    const auto addressed = platform::QueryAs<IRovaFileReader6>(reader.Get());
    ASSERT_TRUE(addressed);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
    ASSERT_TRUE(memory);
    for (const INT index : {40, 41, 40, 41, 42, 41, 60, 3, 3, 4, 3, 89, 88, 89}) {
      if (BYTE* pixels = memory->GetBufferPointer()) std::fill_n(pixels, memory->GetBufferSize(), BYTE{0x5A});
      INT64 delivered = -1;
      ASSERT_EQ(addressed->GetVideoBufferByTime(INT64{index} * kPeriod + 300000, VideoFourCC_I420, frame.Get(), 0,
                                                &delivered),
                S_OK)
          << index;
      EXPECT_EQ(delivered, INT64{index} * kPeriod) << index;
      EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(index)]) << index;
    }
  }
}

TEST_P(ImportReaderFileTest, AudioEqualsFfmpegsPcmPlacedAgainstTheVideo) {
  const FileCase& file = GetParam();
  std::vector<Bytes> pcm;
  std::vector<INT64> offsets;
  const INT64 videoStart = StreamStartTicks(path_, "v:0");
  for (const int track : file.audioTracks) {
    pcm.push_back(TrackPcm(path_, track, file.sampleFormat, file.decoder));
    ASSERT_FALSE(pcm.back().empty());
    // Sample frames the track starts before the video (ffmpeg's PCM starts
    // at the track's first sample).
    const INT64 audioStart = StreamStartTicks(path_, "a:" + std::to_string(track));
    offsets.push_back((videoStart - audioStart) * 48000 / 27000000);
  }
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(path_, flags);
    ASSERT_TRUE(reader);
    ComPtr<IRovaAudioInfo> info;
    ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetSamplesPerSec(), 48000);
    EXPECT_EQ(info->GetBitsPerSample(), file.bytesPerSample * 8);
    std::vector<std::size_t> widths;
    INT channels = 0;
    for (const INT trackChannels : file.trackChannels) {
      widths.push_back(static_cast<std::size_t>(trackChannels * file.bytesPerSample));
      channels += trackChannels;
    }
    EXPECT_EQ(info->GetChannels(), channels);
    const INT blockAlign = info->GetBlockAlign();
    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    // A track that starts late counts from the video's start.
    const INT64 late = std::max<INT64>(-*std::min_element(offsets.begin(), offsets.end()), 0);
    EXPECT_NEAR(static_cast<double>(length), 3 * 48000.0 + static_cast<double>(late), 2048);

    constexpr INT kWindow = 4096;
    std::mt19937 random(7);
    std::uniform_int_distribution<INT64> pick(0, length - kWindow);
    // The first three continue one another; the others seek.
    std::vector<INT64> positions = {0, kWindow, 2 * kWindow};
    for (int i = 0; i < 8; ++i) positions.push_back(pick(random));
    positions.push_back(length - kWindow);
    Bytes window(static_cast<std::size_t>(kWindow * blockAlign));
    for (const INT64 position : positions) {
      INT delivered = 0;
      ASSERT_EQ(reader->GetAudioBuffer(position, window.data(), kWindow, &delivered, 0), S_OK) << position;
      EXPECT_EQ(delivered, kWindow) << position;
      std::size_t slice = 0;
      int worst = 0;
      for (std::size_t t = 0; t < pcm.size(); ++t) {
        for (INT f = 0; f < kWindow; ++f) {
          const INT64 streamFrame = position + f + offsets[t];
          const auto at = static_cast<std::size_t>(std::max<INT64>(streamFrame, 0)) * widths[t];
          // Past ffmpeg's end the padding of the last block is not compared.
          if (at + widths[t] > pcm[t].size()) continue;
          const BYTE* got = window.data() + static_cast<std::size_t>(f) * static_cast<std::size_t>(blockAlign) + slice;
          for (std::size_t b = 0; b < widths[t]; b += static_cast<std::size_t>(file.bytesPerSample)) {
            // Before the track starts its slice is silent.
            const int expected = streamFrame < 0 ? 0 : Sample(pcm[t].data() + at + b, file.bytesPerSample);
            worst = std::max(worst, std::abs(Sample(got + b, file.bytesPerSample) - expected));
          }
        }
        slice += widths[t];
      }
      EXPECT_EQ(worst, 0) << position;
    }
    INT delivered = -1;
    EXPECT_EQ(reader->GetAudioBuffer(length, window.data(), 1, &delivered, 0), S_FALSE);
    EXPECT_EQ(delivered, 0);
  }
}

TEST_P(ImportReaderFileTest, SleepLetsGoOfTheFileAndWakingReadsOn) {
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(path_, flags);
    ASSERT_TRUE(reader);
    const auto states = platform::QueryAs<IRovaFileReader2>(reader.Get());
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    ASSERT_EQ(reader->GetVideoBuffer(40, VideoFourCC_I420, frame.Get(), 0), S_OK);
    // Shows that the count does find the open file. Without this, the zero after sleeping would
    // prove nothing.
    EXPECT_GT(OpenDescriptors(path_), 0);
    ASSERT_EQ(reader->Activate(0), S_OK);
    EXPECT_EQ(states->IsActive(), 0);
    EXPECT_EQ(OpenDescriptors(path_), 0);
    ASSERT_EQ(reader->Activate(1), S_OK);
    EXPECT_EQ(states->IsActive(), 1);
    // The next picture after the one read before sleeping, then a step back.
    for (const INT index : {41, 42, 7}) {
      // Picture 41 would be a plain forward read had the reader not slept, so a position lost
      // while sleeping shows up as a wrong picture here.
      ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(index)]) << index;
    }
    ComPtr<IRovaAudioInfo> audio;
    ASSERT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), S_OK);
    Bytes first(static_cast<std::size_t>(1024 * audio->GetBlockAlign()));
    Bytes again(first.size());
    INT delivered = 0;
    // Position 48000 is one second in, away from both ends, so waking has to find its place again
    // in the middle of the stream.
    ASSERT_EQ(reader->GetAudioBuffer(48000, first.data(), 1024, &delivered, 0), S_OK);
    // Sleeps and wakes with no read in between, so the next audio read is the first one after
    // waking.
    ASSERT_EQ(reader->Activate(0), S_OK);
    ASSERT_EQ(reader->Activate(1), S_OK);
    ASSERT_EQ(reader->GetAudioBuffer(48000, again.data(), 1024, &delivered, 0), S_OK);
    // The reader is compared with its own earlier answer and not with ffmpeg's, so no rounding is
    // allowed, not even for the compressed files.
    EXPECT_EQ(first, again);
  }
}

// The sound of a file is read while one of its pictures is being read:
// the sound read does not wait for it, and neither read is disturbed.
TEST_P(ImportReaderFileTest, SoundIsReadBesideAPictureRead) {
  constexpr INT kWindow = 2048;
  constexpr INT64 kPositions[] = {48000, 48000 + kWindow, 96000, 12000};
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> alone = OpenReader(path_, flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(path_, flags);
    ASSERT_TRUE(alone && reader);
    ComPtr<IRovaAudioInfo> audio;
    ASSERT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), S_OK);
    const auto bytes = static_cast<std::size_t>(kWindow * audio->GetBlockAlign());
    std::vector<Bytes> expected;
    for (const INT64 position : kPositions) {
      expected.emplace_back(bytes);
      INT delivered = 0;
      ASSERT_EQ(alone->GetAudioBuffer(position, expected.back().data(), kWindow, &delivered, 0), S_OK);
    }

    const ComPtr<HeldFrame> held(new HeldFrame(MakeFrame(reader.Get())));
    HRESULT pictureResult = E_FAIL;
    std::thread picture([&] { pictureResult = reader->GetVideoBuffer(40, VideoFourCC_I420, held.Get(), 0); });
    ASSERT_EQ(held->reached.Wait(10000), WAIT_OBJECT_0);
    // The first window while the picture read is held, the others while it
    // decodes.
    platform::Event firstRead(platform::Event::ResetMode::Manual);
    std::vector<Bytes> got(std::size(kPositions), Bytes(bytes));
    std::vector<HRESULT> results(std::size(kPositions), E_FAIL);
    std::thread sound([&] {
      for (std::size_t i = 0; i < std::size(kPositions); ++i) {
        INT delivered = 0;
        results[i] = reader->GetAudioBuffer(kPositions[i], got[i].data(), kWindow, &delivered, 0);
        firstRead.Set();
      }
    });
    const DWORD firstWait = firstRead.Wait(10000);
    held->release.Set();
    sound.join();
    picture.join();

    EXPECT_EQ(firstWait, WAIT_OBJECT_0) << "the sound read waited for the picture read";
    EXPECT_EQ(pictureResult, S_OK);
    EXPECT_EQ(Hash(held.Get()), hashes_[40]);
    for (std::size_t i = 0; i < std::size(kPositions); ++i) {
      EXPECT_EQ(results[i], S_OK) << kPositions[i];
      EXPECT_EQ(got[i], expected[i]) << kPositions[i];
    }
  }
}

// A texture's rows are longer than a system-memory frame's: the picture
// reaches it row by row in both addressing modes.
TEST_P(ImportReaderFileTest, PicturesReachTextures) {
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(path_, flags);
    ASSERT_TRUE(reader);
    ComPtr<IRovaVideoInfo> format;
    ASSERT_EQ(reader->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    // The same picture read into system memory serves as the reference for the texture, in the
    // same NV12 layout.
    const ComPtr<IRovaVideoFrame> memory = MakeFrame(reader.Get());
    ASSERT_EQ(reader->GetVideoBuffer(10, VideoFourCC_NV12, memory.Get(), 0), S_OK);
    const Bytes packed = PackedPlanes(memory.Get());
    ComPtr<IRovaVideoFrame> texture;
    ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(texture.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
              S_OK);
    ASSERT_EQ(reader->GetVideoBuffer(10, VideoFourCC_NV12, texture.Get(), 0), S_OK);
    // The raw buffer interface gives access to the texture's bytes; the pointer and pitch from
    // Lock are used only until Unlock, so the rows are copied out in between.
    const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(texture.Get());
    ASSERT_TRUE(raw);
    BYTE* pixels = nullptr;
    INT pitch = 0;
    ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
    const INT width = format->GetWidth();
    const INT height = format->GetHeight();
    // The test needs padded rows: with a pitch equal to the width, a reader that ignored the pitch
    // would pass as well.
    ASSERT_GT(pitch, width);
    Bytes luma;
    // Takes the visible bytes of each row and steps by the pitch, which leaves the padding out of
    // the comparison.
    for (INT row = 0; row < height; ++row) luma.insert(luma.end(), pixels + row * pitch, pixels + row * pitch + width);
    raw->Unlock();
    // In NV12 the full-size luma plane comes first, so it is the first 320 * 240 = 76800 bytes.
    // Comparing inside EXPECT_TRUE keeps a failure from printing them all.
    EXPECT_TRUE(luma == Bytes(packed.begin(), packed.begin() + width * height));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ImportReaderFileTest, testing::ValuesIn(Files()),
                         [](const testing::TestParamInfo<FileCase>& param) {
                           // GoogleTest takes only letters, digits and underscores in a
                           // parameter's name, so "h264_aac.ts" becomes "h264_aac_ts". The
                           // extension stays in, which keeps the .ts and .mp4 cases apart.
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// A reader opened on another file gives that file's pictures, none its
// first file left behind: the second file has the first one's times and
// other pictures, and picture 1 is the one the open's own check reads.
TEST(ImportReaderOpenTest, AReaderOpenedAgainGivesTheNewFilesPictures) {
  const auto h264 = [](const char* name, std::vector<std::string> filter) {
    return FileCase{name,
                    Tone("stereo", 440),
                    Join({{"-map", "0", "-map", "1"},
                          filter,
                          {"-c:v", "libx264", "-g", "15", "-bf", "3", "-pix_fmt", "yuv420p", "-c:a", "aac"}}),
                    {0},
                    {2}};
  };
  const MadeFile& first = Made(h264("plain_h264.mp4", {}));
  const MadeFile& second = Made(h264("negated_h264.mp4", {"-vf", "negate"}));
  ASSERT_EQ(first.hashes.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(second.hashes.size(), static_cast<std::size_t>(kFrames));
  constexpr INT kIndex = 1;
  ASSERT_NE(first.hashes[kIndex], second.hashes[kIndex]);
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(first.path, flags);
    ASSERT_TRUE(reader);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    ASSERT_EQ(reader->GetVideoBuffer(kIndex, VideoFourCC_I420, frame.Get(), 0), S_OK);
    EXPECT_EQ(Hash(frame.Get()), first.hashes[kIndex]);
    const std::wstring wide = platform::Utf8ToWide(second.path);
    ASSERT_EQ(reader->Open(wide.c_str(), flags, nullptr, nullptr), S_OK);
    ASSERT_EQ(reader->GetVideoBuffer(kIndex, VideoFourCC_I420, frame.Get(), 0), S_OK);
    EXPECT_EQ(Hash(frame.Get()), second.hashes[kIndex]);
  }
}

TEST(ImportReaderOpenTest, CancelledOpenGivesAbort) {
  const MadeFile& file = Made(Files().front());
  for (const UINT flags : kBothModes) {
    ComPtr<IRovaFileReader> reader;
    // Takes the reader from the engine's factory table, whose entries are found by ReaderKind, so
    // this also checks that the two import kinds stand at their places.
    ASSERT_EQ(
        EngineReaderFactories()[static_cast<std::size_t>(
            flags ? ReaderKind::SdkImportTime : ReaderKind::SdkImportFrame)](reader.ReleaseAndGetAddressOf(), nullptr),
        S_OK);
    // Set from the start, so the open finds the cancellation at its first look. A manual reset
    // event stays set however often it is checked.
    platform::Event cancel(platform::Event::ResetMode::Manual, true);
    const std::wstring wide = platform::Utf8ToWide(file.path);
    EXPECT_EQ(reader->Open(wide.c_str(), flags, nullptr, &cancel), E_ABORT);
    INT total = -1;
    // A reader whose open was cancelled still answers, with zero pictures in place of the -1.
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    EXPECT_EQ(total, 0);
    // Nothing is open to sleep or wake.
    EXPECT_EQ(reader->Activate(1), E_FAIL);
    // The same reader opens the file once nothing cancels.
    EXPECT_EQ(reader->Open(wide.c_str(), flags, nullptr, nullptr), S_OK);
  }
}

TEST(ImportReaderOpenTest, AudioOnlyFilesOpenWithAPlaceholderPictureOnlyWhenAsked) {
  TemporaryFolder folder;
  const std::string path = folder.File("tone.mp2").string();
  ASSERT_TRUE(MakeWithFfmpeg(Join({Tone("stereo", 440), {"-c:a", "mp2", path}})));
  for (const UINT flags : kBothModes) {
    HRESULT opened = S_OK;
    EXPECT_FALSE(OpenReader(path, flags, &opened));
    EXPECT_EQ(opened, E_FAIL);
    const ComPtr<IRovaFileReader> reader = OpenReader(path, flags | RovaOpen_AudioOnly, &opened);
    ASSERT_TRUE(reader) << std::hex << opened;
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetWidth(), 1920);
    EXPECT_EQ(info->GetHeight(), 1080);
    EXPECT_EQ(info->GetFrameRate(), RovaMakePair(30000, 1001));
    INT total = 0;
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    EXPECT_EQ(total, 90);
    // The channel map answers for the reader once there is sound.
    EXPECT_TRUE(platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader.Get()));
    RovaStreamFormat format{};
    ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
    EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_None));
    EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_Mpeg));
    // Every picture is black: Y at 16, chroma at 128.
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    ASSERT_EQ(reader->GetVideoBuffer(45, VideoFourCC_I420, frame.Get(), 0), S_OK);
    const Bytes planes = PackedPlanes(frame.Get());
    ASSERT_EQ(planes.size(), std::size_t{1920 * 1080 * 3 / 2});
    EXPECT_TRUE(std::all_of(planes.begin(), planes.begin() + 1920 * 1080, [](std::uint8_t y) { return y == 16; }));
    EXPECT_TRUE(std::all_of(planes.begin() + 1920 * 1080, planes.end(), [](std::uint8_t c) { return c == 128; }));
    const Bytes pcm = TrackPcm(path, 0, "s16le", "mp2float");
    Bytes window(4096);
    INT delivered = 0;
    ASSERT_EQ(reader->GetAudioBuffer(0, window.data(), 1024, &delivered, 0), S_OK);
    EXPECT_EQ(delivered, 1024);
    EXPECT_TRUE(std::equal(window.begin(), window.end(), pcm.begin()));
  }
}

TEST(ImportReaderOpenTest, OnlySmallFilesAndRawStreamsAreOpenedASecondTime) {
  struct Case {
    const wchar_t* path;
    std::uint64_t size;
    bool retried;
  };
  // The limit is 0x40000000 bytes, 1 GiB: one byte less is retried and the limit itself is not.
  // Names ending in .264 or .265 are retried at any size listed, even 16 GiB, and only the last
  // extension counts, so "a.264.mp4" is treated as an MP4.
  const Case cases[] = {
      {L"/media/a.mpg", 4096, true},
      {L"/media/a.mp4", 0x3FFFFFFF, true},
      {L"/media/a.mp4", 0x40000000, false},
      {L"/media/a.MXF", 0x80000000, false},
      {L"/media/a.264", 0x40000000, true},
      {L"/media/A.265", 0x400000000, true},
      {L"/M\u00fcller/\u5c71\u7530.264", 0x40000000, true},
      {L"/media/a.264.mp4", 0x40000000, false},
      {L"/media/noextension", 0x40000000, false},
  };
  for (const Case& c : cases) {
    // The path is turned into UTF-8 for the message, since the wide string cannot be written to it
    // as text.
    EXPECT_EQ(RetriesOpenWithoutIndexMode(c.path, c.size), c.retried) << platform::WideToUtf8(c.path) << " " << c.size;
  }
}

// A file the library cannot open without its index mode is opened once more
// with it, and both failures are logged; a large one is not, nor one opened
// in index mode already, which would only be read again to fail alike.
TEST(ImportReaderOpenTest, AFailedOpenIsLoggedWithItsRetry) {
  struct Case {
    const char* name;
    std::uintmax_t size;
    UINT flags;
    bool retried;
  };
  // The first and last rows differ only in the flag, so the missing retry in the last one is due
  // to the flag and not to the file.
  const Case cases[] = {{"noise.mpg", 4096, RovaOpen_NoIndexMode, true},
                        {"noise.mp4", 0x40000000, RovaOpen_NoIndexMode, false},
                        {"noise.mpg", 4096, 0, false}};
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(c.name).string();
    {
      // The stream lives in a block of its own, so its data is written and the file closed before
      // the size is changed below.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      // A fixed byte pattern that starts 0, 239, 222 and repeats after 256 bytes: the content is
      // the same in each run, and the open has to fail on it.
      for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) & 0xFF));
    }
    // Grows the file to 1 GiB for the large case; the added part reads as zeros and need not be
    // written byte by byte. For a size of 4096 nothing changes.
    std::filesystem::resize_file(path, c.size);
    // A new logger for each row, so a message from the row before cannot answer for this one.
    const auto logger = RecordingLogger::Create();
    ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(CMCNewFileFrameReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
    const std::wstring wide = platform::Utf8ToWide(path);
    EXPECT_EQ(reader->Open(wide.c_str(), c.flags, nullptr, nullptr), E_FAIL);
    // Compared with the expected flag and not just looked for, so a retry that should not have
    // happened fails the test too.
    EXPECT_EQ(logger->Contains(RecordingLogger::Level::Warn, L"mfimportFileOpenW() retry - no fast mode"), c.retried);
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"file open failed."));
  }
}

// A recording whose samples are spaced at 60000/1001 with one picture left
// out after every 25: the header's mean rate is lower, the recorder flag
// measures the real one, and presented frames at that rate map onto the
// stored pictures.
TEST(ImportReaderOpenTest, RecorderFlagTakesTheRateOfTheSampleIndex) {
  TemporaryFolder folder;
  const std::string path = folder.File("recorder.mp4").string();
  // The filter moves picture N to slot N + floor(N/25): 24 stays at 24, 25 goes to 26 and the
  // last, 179, to 186. Passthrough keeps ffmpeg from filling the gaps with copies, and at a
  // timescale of 60000 a slot is a whole 1001 ticks.
  ASSERT_TRUE(
      MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=60000/1001:duration=3", "-vf",
                      "setpts='(N+floor(N/25))/(60000/1001)/TB'", "-fps_mode", "passthrough", "-video_track_timescale",
                      "60000", "-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p", path}));
  const std::vector<std::string> hashes = FrameHashes(path, "yuv420p");
  ASSERT_EQ(hashes.size(), 180u);
  const auto logger = RecordingLogger::Create();
  ComPtr<IRovaFileReader> nominal;
  ASSERT_EQ(CMCNewFileFrameReader::CreateInstance(nominal.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
  const std::wstring wide = platform::Utf8ToWide(path);
  // The file has no sound, so any success code is accepted here, not only S_OK.
  ASSERT_TRUE(SUCCEEDED(nominal->Open(wide.c_str(), 0, nullptr, nullptr)));
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(nominal->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(info->GetFrameRate(), RovaMakePair(60000, 1001));
  // Both readers write to the same logger, so this check has to come before the second open, which
  // does log the message.
  EXPECT_FALSE(logger->Contains(RecordingLogger::Level::Info, L"compute display frame rate for vyra-1 mp4"));

  ComPtr<IRovaFileReader> corrected;
  ASSERT_EQ(CMCNewFileFrameReader::CreateInstance(corrected.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
  ASSERT_TRUE(SUCCEEDED(corrected->Open(wide.c_str(), RovaOpen_RecorderFrameRate, nullptr, nullptr)));
  ASSERT_EQ(corrected->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(60000, 1001));
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"compute display frame rate for vyra-1 mp4"));
  // 180 pictures over the 186 picture periods of the samples' times,
  // counted at the measured rate.
  INT total = 0;
  ASSERT_EQ(corrected->GetTotalFrames(&total), S_OK);
  EXPECT_EQ(total, 186);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(corrected.Get());
  for (const INT presented : {0, 25, 26, 100, 150, total - 1}) {
    ASSERT_EQ(corrected->GetVideoBuffer(presented, VideoFourCC_I420, frame.Get(), 0), S_OK) << presented;
    // Presented frames are scaled onto the stored ones: 25 gives 24.19 and so picture 24, 26 gives
    // 25.16 and so 25, and the last, 185, gives 179.03 and so 179, the last hash there is.
    const auto stored = static_cast<std::size_t>(std::lround(presented * 180.0 / 186.0));
    EXPECT_EQ(Hash(frame.Get()), hashes[stored]) << presented;
  }
}

// A 10-bit HEVC stream: its pictures are delivered as P010 by default and
// equal ffmpeg's.
TEST(ImportReaderOpenTest, TenBitHevcKeepsItsDepth) {
  TemporaryFolder folder;
  const std::string path = folder.File("hevc10.mp4").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", kVideo, "-c:v", "libx265", "-x265-params",
                              "log-level=error:keyint=12:bframes=2", "-pix_fmt", "yuv420p10le", path}));
  // The hashes are taken in P010 and not in the format encoded: P010 keeps the ten bits at the top
  // of each 16-bit word and interleaves the chroma, so the same picture has other bytes.
  const std::vector<std::string> hashes = FrameHashes(path, "p010le");
  ASSERT_EQ(hashes.size(), static_cast<std::size_t>(kFrames));
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(path, flags);
    ASSERT_TRUE(reader);
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetBitDepth(), 10);
    EXPECT_EQ(info->GetChromaFormat(), 1);
    EXPECT_EQ(info->GetFourCC(), static_cast<UINT>(VideoFourCC_P010));
    // The file has no audio, so the reader must not offer the channel map interface.
    EXPECT_FALSE(platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader.Get()));
    RovaStreamFormat format{};
    ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
    EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_Hevc));
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    for (const INT index : {5, 40, 13, 89}) {
      // A format of 0 asks for the reader's default, which GetFourCC has just named as P010.
      ASSERT_EQ(reader->GetVideoBuffer(index, 0, frame.Get(), 0), S_OK) << index;
      // Hash() does not fit here: P010 samples take two bytes, which PackedPlanes is told by its
      // second argument.
      EXPECT_EQ(Md5(PackedPlanes(frame.Get(), 2)), hashes[static_cast<std::size_t>(index)]) << index;
    }
  }
}

// Of two video streams only the first is read.
TEST(ImportReaderOpenTest, TheFirstOfTwoVideoStreamsIsRead) {
  TemporaryFolder folder;
  const std::string path = folder.File("two_videos.mp4").string();
  // The second stream is plain red but has the same size, rate and length, so only the pictures
  // can show that the wrong stream was read.
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", kVideo, "-f", "lavfi", "-i",
                              "color=c=red:size=320x240:rate=30000/1001:duration=3", "-map", "0", "-map", "1", "-c:v",
                              "libx264", "-pix_fmt", "yuv420p", path}));
  const std::vector<std::string> hashes = FrameHashes(path, "yuv420p");
  ASSERT_EQ(hashes.size(), static_cast<std::size_t>(kFrames));
  const ComPtr<IRovaFileReader> reader = OpenReader(path, 0);
  ASSERT_TRUE(reader);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
  for (const INT index : {0, 45, 89}) {
    ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
    EXPECT_EQ(Hash(frame.Get()), hashes[static_cast<std::size_t>(index)]) << index;
  }
}

// Native file access reads through the system's generic file reader.
TEST(ImportReaderOpenTest, NativeFileAccessReadsTheSamePictures) {
  const MadeFile& file = Made(Files().front());
  for (const UINT flags : kBothModes) {
    const auto logger = RecordingLogger::Create();
    ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(CMCNewFileFrameReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
    const std::wstring wide = platform::Utf8ToWide(file.path);
    ASSERT_EQ(reader->Open(wide.c_str(), flags | RovaOpen_NativeFileAccess, nullptr, nullptr), S_OK);
    // The pictures would be the same through the usual file access, so only the log shows that the
    // flag took effect.
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"use native file access"));
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    for (const INT index : {60, 3, 4, 89}) {
      ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Hash(frame.Get()), file.hashes[static_cast<std::size_t>(index)]) << index;
    }
  }
}

}  // namespace

namespace {

// Raw H.264 and HEVC elementary streams carry no time stamps; with
// reordered pictures only decoding tells their order. Through the engine,
// in every mode, each frame is the picture ffmpeg shows at that place.
TEST(ImportReaderOpenTest, RawElementaryStreamsReadFrameByFrameInEveryMode) {
  // A file name and the encoder options for it; the format is named in the options, so the output
  // is the bare stream with no container around it.
  struct RawCase {
    const char* name;
    std::vector<std::string> encoding;
  };
  // The first and last cases use B-pictures, so the order in the file differs from the order
  // shown. The plain one has none and tells a fault in the reordering from a fault in reading raw
  // streams at all.
  const RawCase cases[] = {
      {"reordered.264", {"-c:v", "libx264", "-bf", "2", "-g", "12", "-f", "h264"}},
      {"plain.264", {"-c:v", "libx264", "-bf", "0", "-g", "12", "-f", "h264"}},
      {"reordered.265", {"-c:v", "libx265", "-x265-params", "log-level=error:keyint=12:bframes=3", "-f", "hevc"}},
  };
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  // The reader is made by the library's exported function, as a program that loads it would do,
  // and not by a class linked into the test.
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  // The code behind create and the readers it makes lies in the library, so it has to stay loaded
  // until the last of them is released.
  library.Leak();
  TemporaryFolder folder;
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(c.name).string();
    std::vector<std::string> arguments{"-f",       "lavfi",  "-i", "testsrc2=size=160x120:rate=25:duration=2",
                                       "-pix_fmt", "yuv420p"};
    arguments.insert(arguments.end(), c.encoding.begin(), c.encoding.end());
    arguments.push_back(path);
    ASSERT_TRUE(MakeWithFfmpeg(arguments));
    const std::vector<std::string> hashes = FrameHashes(path, "yuv420p");
    // Two seconds at 25 pictures a second.
    ASSERT_EQ(hashes.size(), 50u);
    // Each flag value gets a new reader, and all of them are held to the same hashes, so no mode
    // may number the pictures differently.
    for (const UINT flags : {0u, 0x4u, 0x800u, 0x8u}) {
      SCOPED_TRACE(flags);
      ComPtr<IRovaFileReader> bridge;
      ASSERT_EQ(create(bridge.ReleaseAndGetAddressOf(), nullptr), S_OK);
      ASSERT_EQ(bridge->Open(platform::Utf8ToWide(path).c_str(), flags, nullptr, nullptr), S_OK);
      INT total = 0;
      ASSERT_EQ(bridge->GetTotalFrames(&total), S_OK);
      ASSERT_EQ(total, 50);
      std::vector<INT> order(50);
      for (INT i = 0; i < 50; ++i) order[static_cast<std::size_t>(i)] = i;
      std::mt19937 random(3);
      // After the 50 reads in order come 25 jumps. The seed is fixed and the standard defines the
      // generator's output, so the jumps are the same everywhere.
      for (int k = 0; k < 25; ++k) order.push_back(static_cast<INT>(random() % 50));
      const ComPtr<IRovaVideoFrame> frame = MakeFrame(bridge.Get());
      for (const INT i : order) {
        ASSERT_EQ(bridge->GetVideoBuffer(i, VideoFourCC_I420, frame.Get(), 0), S_OK) << i;
        // Stops at the first wrong picture: in a stream without time stamps one misplaced picture
        // tends to shift those after it as well.
        ASSERT_EQ(Hash(frame.Get()), hashes[static_cast<std::size_t>(i)]) << i;
      }
    }
  }
}

}  // namespace
