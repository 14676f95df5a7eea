/*
 * Builds waveform caches from generated tones and checks the file byte by byte, through the
 * reader, and through the check that decides whether a cache may be used. A cache is a 116-byte
 * header followed by chunks of ten seconds, each with a 64-byte header and a lowest and highest
 * value per channel for every hundredth of a second. Create starts a cache, Resume goes on from
 * the chunks already counted, and Regrow redoes the last chunk when the movie has become longer.
 * E_ABORT means the cache is unfinished but can be resumed. Many tests therefore interrupt the
 * work in some way and compare the outcome with a cache built undisturbed.
 */
#include "JovFilePlayer/timeline/waveform/CWaveformCacheWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <tuple>

#include "JovFilePlayer/services/fileutil/CHashSHA256.h"
#include "JovFilePlayer/timeline/waveform/CWaveformReader.h"
#include "JovFilePlayer/timeline/waveform/WaveformCacheCheck.h"
#include "WaveformTestMedia.h"
#include "platform/com/Result.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using Level = RecordingLogWriter::Level;

class WaveformCacheWriterTest : public ::testing::Test {
 protected:
  std::wstring Movie() const { return platform::WideFromPath(folder_.File("Müller 山田.wav")); }
  std::wstring Cache() const { return Movie() + L".ylfc"; }

  // A movie file on disk whose bytes are the PCM itself.
  platform::ComPtr<PcmFileReader> MakeMovie(int rate, int channels, double seconds) {
    // The PCM is kept in pcm_ as well, since tests later compute expected values from it or write
    // altered copies of the movie.
    pcm_ = MakeTonePcm16(rate, channels, seconds);
    WriteBytes(platform::PathFromWide(Movie()), pcm_);
    return MakeReader(rate, 16, channels, pcm_);
  }

  // A pass may end with E_ABORT even without a stop event, so it is resumed until another result
  // comes back. S_OK means that every chunk is in place.
  HRESULT BuildAll(IRovaFileReader* reader) {
    CWaveformCacheWriter writer(log_.Get(), nullptr);
    HRESULT hr = writer.Create(Movie(), Cache(), reader, nullptr);
    while (hr == E_ABORT) hr = writer.Resume(Cache(), reader, nullptr);
    return hr;
  }

  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  std::vector<std::uint8_t> pcm_;
};

TEST_F(WaveformCacheWriterTest, TwentyFiveSecondsOfStereoGiveThreeChunksOfWindowMinMax) {
  auto reader = MakeMovie(44100, 2, 25.0);
  ASSERT_EQ(BuildAll(reader.Get()), S_OK);
  const auto file = ReadBytes(platform::PathFromWide(Cache()));
  // 116 + 2 * (64 + 8000) + (64 + 4000) = 20308: a full stereo chunk has 1000 points * 2 channels
  // * 2 values * 2 bytes, and the last one half of that.
  ASSERT_EQ(file.size(), 20308u);

  const WAVEFORM_CACHE_HEADER header = ParseHeader(file.data());
  EXPECT_EQ(std::string(header.magic.begin(), header.magic.end()), "YLFC");
  EXPECT_EQ(header.version, 1u);
  EXPECT_EQ(header.samplesPerSec, 44100u);
  EXPECT_EQ(header.channels, 2u);
  EXPECT_EQ(header.bitsPerSample, 16u);
  EXPECT_EQ(header.totalSamples, 25u * 44100u);
  EXPECT_EQ(header.totalPoints, 2500u);
  EXPECT_EQ(header.completedChunks, 3u);
  EXPECT_EQ(header.pointsPerSec, 100u);
  EXPECT_EQ(header.bitsPerValue, 16u);
  EXPECT_EQ(header.sourceFileSize, pcm_.size());
  CHashSHA256 hash(nullptr);
  // Just the first 2 MiB of the movie are hashed, which this movie of 4410000 bytes exceeds. A
  // change further in does not alter sourceHash.
  hash.HashData(pcm_.data(), 2 * 1024 * 1024);
  const auto head = hash.GetDigest();
  EXPECT_TRUE(std::equal(head.begin(), head.end(), header.sourceHash.begin()));
  EXPECT_TRUE(std::all_of(file.begin() + 84, file.begin() + 116, [](std::uint8_t b) { return b == 0; }));

  const std::uint32_t points[] = {1000, 1000, 500};
  for (std::uint32_t n = 0; n < 3; ++n) {
    // A fixed stride works because only the last chunk can be shorter than 1000 points.
    const std::size_t at = 116 + n * (64 + 2 * 4000);
    const WAVEFORM_CHUNK_HEADER chunk = ParseChunkHeader(file.data() + at);
    EXPECT_EQ(chunk.index, n);
    EXPECT_EQ(chunk.firstSample, n * 441000u);
    EXPECT_EQ(chunk.points, points[n]);
    // One point covers 44100 / 100 = 441 samples.
    EXPECT_EQ(chunk.sampleCount, points[n] * 441u);
    const std::size_t body = at + 64;
    const std::size_t p = points[n];
    CHashSHA256 chunkHash(nullptr);
    for (std::size_t c = 0; c < 2; ++c) {
      // The hash takes each channel's lows and then its highs, although the file stores the lows
      // of all channels before the highs. Hashing the body straight through would give another
      // digest.
      chunkHash.HashData(file.data() + body + c * p * 2, static_cast<ULONG>(p * 2));
      chunkHash.HashData(file.data() + body + (2 + c) * p * 2, static_cast<ULONG>(p * 2));
      for (std::size_t j = 0; j < p; ++j) {
        // Starting from the opposite ends lets the first sample replace both.
        std::int16_t lo = 32767, hi = -32768;
        for (std::size_t s = 0; s < 441; ++s) {
          const std::size_t frame = n * 441000 + j * 441 + s;
          const std::int16_t v = Int16At(pcm_, (frame * 2 + c) * 2);
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
        // Lows of channel c start at c * p and highs at (2 + c) * p, where p is this chunk's own
        // point count, so the short last chunk is packed tighter.
        ASSERT_EQ(Int16At(file, body + (c * p + j) * 2), lo) << "chunk " << n << " channel " << c << " point " << j;
        ASSERT_EQ(Int16At(file, body + ((2 + c) * p + j) * 2), hi);
      }
    }
    const auto digest = chunkHash.GetDigest();
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), chunk.hash.begin())) << "chunk " << n;
  }

  CWaveformReader cacheReader(log_.Get());
  ASSERT_TRUE(cacheReader.Open(Cache()));
  EXPECT_TRUE(cacheReader.IsComplete());
  std::vector<WAVEFORM_CHANNEL_DATA> data;
  // Points 995 to 1004 straddle chunks 0 and 1, so the reader has to join two bodies.
  ASSERT_TRUE(cacheReader.GetData(995, 10, data));
  ASSERT_EQ(data.size(), 2u);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < 10; ++i) {
      const std::size_t p = 995 + i;
      const std::size_t chunk = p / 1000, j = p % 1000, pts = points[chunk];
      const std::size_t body = 116 + chunk * (64 + 8000) + 64;
      EXPECT_EQ(data[c].minValues[i], Int16At(file, body + (c * pts + j) * 2));
      EXPECT_EQ(data[c].maxValues[i], Int16At(file, body + ((2 + c) * pts + j) * 2));
    }
  // Past the end the slots stay 0.
  ASSERT_TRUE(cacheReader.GetData(2495, 10, data));
  // Slot 4 is point 2499, the last of 2500; slot 5 is already past the end.
  EXPECT_NE(data[0].maxValues[4], 0);
  EXPECT_EQ(data[0].maxValues[5], 0);
}

TEST_F(WaveformCacheWriterTest, HalfSampleStepsStartWindowsAtTruncatedPositions) {
  // A ramp: each point's minimum is its first sample, its maximum its last.
  const int rate = 22050;
  std::vector<std::uint8_t> pcm(static_cast<std::size_t>(rate) * 3 * 2);
  for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
    // Staying below 30000 keeps the values positive as 16-bit samples.
    const auto v = static_cast<std::uint16_t>(i % 30000);
    pcm[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    pcm[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  WriteBytes(platform::PathFromWide(Movie()), pcm);
  auto reader = MakeReader(rate, 16, 1, pcm);
  ASSERT_EQ(BuildAll(reader.Get()), S_OK);
  CWaveformReader cacheReader(log_.Get());
  ASSERT_TRUE(cacheReader.Open(Cache()));
  std::vector<WAVEFORM_CHANNEL_DATA> data;
  ASSERT_TRUE(cacheReader.GetData(0, 300, data));
  for (std::size_t j : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{135}}) {
    // A point is 220.5 samples wide: point 1 starts at 220 and ends at 439, point 2 starts at 441,
    // and sample 440 falls in neither. Starts come from the product, not from adding a rounded
    // step, so no drift builds up. Point 135 covers 29767 to 29986, the last window before the
    // ramp wraps.
    const auto start = static_cast<std::size_t>(static_cast<double>(j) * 220.5);
    EXPECT_EQ(data[0].minValues[j], static_cast<std::int16_t>(start % 30000)) << j;
    EXPECT_EQ(data[0].maxValues[j], static_cast<std::int16_t>((start + 219) % 30000)) << j;
  }
}

TEST_F(WaveformCacheWriterTest, StoppedPassesResumeToTheSameBytes) {
  auto reader = MakeMovie(48000, 2, 95.0);
  ASSERT_EQ(BuildAll(reader.Get()), S_OK);
  const auto oneShot = ReadBytes(platform::PathFromWide(Cache()));

  // 95 s make ten chunks of 480000 samples, the last half full. The stops fall in the first, two
  // middle ones and the last.
  for (const INT64 stopChunk : {0, 3, 7, 9}) {
    platform::Event stop(platform::Event::ResetMode::Manual);
    reader->StopAt(stopChunk * 480000 + 1000, &stop);
    CWaveformCacheWriter writer(log_.Get(), nullptr);
    HRESULT hr = writer.Create(Movie(), Cache(), reader.Get(), &stop);
    while (hr == E_ABORT) {
      // Set to true beforehand, so the check has to write false itself.
      bool growing = true;
      ASSERT_TRUE(CheckWaveformCacheFile(log_.Get(), Movie(), reader.Get(), Cache(), growing));
      EXPECT_FALSE(growing);
      // A manual-reset event stays set; without the reset Resume would stop again at once.
      stop.Reset();
      // The stop sample is disarmed too, or reading the same chunk again could set the event anew.
      reader->StopAt(-1, nullptr);
      hr = writer.Resume(Cache(), reader.Get(), &stop);
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(ReadBytes(platform::PathFromWide(Cache())), oneShot) << "stopped in chunk " << stopChunk;
  }
  EXPECT_GT(log_->Count(Level::Info, L"Processing cancelled at chunk"), 0);
}

TEST_F(WaveformCacheWriterTest, AWriterKilledAnywhereLeavesACacheThatEndsTheSame) {
  auto reader = MakeMovie(48000, 2, 95.0);
  ASSERT_EQ(BuildAll(reader.Get()), S_OK);
  const auto oneShot = ReadBytes(platform::PathFromWide(Cache()));
  // The finished cache is removed so that the killed writers start from nothing.
  std::filesystem::remove(platform::PathFromWide(Cache()));

  for (int round = 0; round < 12; ++round) {
    // The child is a copy of this process with its own reader, and shares only the files on disk
    // with the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CWaveformCacheWriter writer(nullptr, nullptr);
      // The first child creates the cache; later ones go straight to Resume with whatever the
      // killed one before them left, which may not be a usable cache.
      HRESULT hr = round == 0 ? writer.Create(Movie(), Cache(), reader.Get(), nullptr) : E_ABORT;
      while (hr == E_ABORT) hr = writer.Resume(Cache(), reader.Get(), nullptr);
      // _exit runs no destructors, so the child cannot clean up the folder that the parent still
      // uses.
      _exit(hr == S_OK ? 0 : 1);
    }
    // The delays run from 0.5 ms to 19.2 ms, so the kills land at different stages of the work.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 1700));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the killed writer is gone before the next one opens the file.
    waitpid(child, &status, 0);
  }
  bool growing = false;
  CWaveformCacheWriter writer(log_.Get(), nullptr);
  // This is the decision a caller has to make: resume only what the check accepts, and otherwise
  // create anew. Either way the bytes must match the undisturbed cache.
  HRESULT hr = CheckWaveformCacheFile(log_.Get(), Movie(), reader.Get(), Cache(), growing)
                   ? writer.Resume(Cache(), reader.Get(), nullptr)
                   : writer.Create(Movie(), Cache(), reader.Get(), nullptr);
  while (hr == E_ABORT) hr = writer.Resume(Cache(), reader.Get(), nullptr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ReadBytes(platform::PathFromWide(Cache())), oneShot);
}

TEST_F(WaveformCacheWriterTest, ChecksRefuseDamagedCachesWithTheirReasons) {
  auto reader = MakeMovie(44100, 2, 25.0);
  ASSERT_EQ(BuildAll(reader.Get()), S_OK);
  const auto good = ReadBytes(platform::PathFromWide(Cache()));
  bool growing = true;
  ASSERT_TRUE(CheckWaveformCacheFile(log_.Get(), Movie(), reader.Get(), Cache(), growing));
  EXPECT_FALSE(growing);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const wchar_t* line;
  };
  auto cut = good;
  cut.resize(cut.size() - 3);
  auto longer = good;
  longer.push_back(0);
  auto magic = good;
  magic[0] = 'X';
  auto version = good;
  version[4] = 2;
  auto lyingPoints = good;
  // The low byte of 2500 (0x09C4) becomes 0xFF, giving 2559 points.
  lyingPoints[28] = 0xFF;  // total points no longer follow from the samples
  auto lyingChunk = good;
  lyingChunk[116 + 20] = 0xE8;  // chunk 0 claims 0x3E8 + 0xE8 points
  // The two bytes now read 0x7FE8, so the chunk claims 32744 points where 1000 fit.
  lyingChunk[116 + 21] = 0x7F;
  auto channels = good;
  channels[12] = 200;
  const Case cases[] = {
      {"cut", cut, L"Cache file size is smaller than expected at chunk 2"},
      {"longer", longer, L"Cache file size is larger than expected. Expected: 20308, Actual: 20309"},
      {"magic", magic, L"Invalid file FOURCC"},
      {"version", version, L"Unsupported version : 2"},
      {"points", lyingPoints, L"Invalid cache file header"},
      {"chunk", lyingChunk, L"Invalid header of chunk 0"},
      {"channels", channels, L"Invalid cache file header"},
  };
  for (const Case& c : cases) {
    WriteBytes(platform::PathFromWide(Cache()), c.bytes);
    // The log collects lines over all cases, and two cases expect the same line, so the count is
    // compared with the one from just before.
    const int before = log_->Count(Level::Error, c.line);
    EXPECT_FALSE(CheckWaveformCacheFile(log_.Get(), Movie(), reader.Get(), Cache(), growing)) << c.name;
    EXPECT_EQ(log_->Count(Level::Error, c.line), before + 1) << c.name;
  }

  // The same cache for a reader of other audio: another channel count,
  // rate or sample width.
  WriteBytes(platform::PathFromWide(Cache()), good);
  // Each reader differs from the cache in one property, so each of the three comparisons has to
  // refuse on its own.
  for (const auto& [rate, bits, count] : {std::tuple{44100, 16, 1}, {48000, 16, 2}, {44100, 32, 2}}) {
    auto other = MakeReader(rate, bits, count, pcm_);
    EXPECT_FALSE(CheckWaveformCacheFile(log_.Get(), Movie(), other.Get(), Cache(), growing)) << rate << bits << count;
  }
  EXPECT_EQ(log_->Count(Level::Error, L"Cache file does not match the audio of its movie"), 3);
  // Without a reader there is no audio to compare with, and the cache is refused.
  EXPECT_FALSE(CheckWaveformCacheFile(log_.Get(), Movie(), nullptr, Cache(), growing));

  auto modified = pcm_;
  // Byte 100 lies in the hashed beginning, and the size stays the same, so the hash alone reveals
  // the change.
  modified[100] ^= 0xFF;
  WriteBytes(platform::PathFromWide(Movie()), modified);
  EXPECT_FALSE(CheckWaveformCacheFile(log_.Get(), Movie(), reader.Get(), Cache(), growing));
  EXPECT_EQ(log_->Count(Level::Error, L"Source file has been modified"), 1);

  auto shorter = pcm_;
  // Four bytes are one stereo frame; a movie that shrank can no longer match its cache, unlike one
  // that grew.
  shorter.resize(shorter.size() - 4);
  WriteBytes(platform::PathFromWide(Movie()), shorter);
  EXPECT_FALSE(CheckWaveformCacheFile(log_.Get(), Movie(), reader.Get(), Cache(), growing));
  EXPECT_EQ(log_->Count(Level::Error, L"Sourcefile size has changed smaller."), 1);

  EXPECT_FALSE(CheckWaveformCacheFile(log_.Get(), Movie(), reader.Get(), Cache() + L".missing", growing));
}

TEST_F(WaveformCacheWriterTest, AGrownMovieIsRegrownFromItsLastChunk) {
  MakeMovie(44100, 2, 25.0);
  const auto longPcm = MakeTonePcm16(44100, 2, 42.0);
  // The short movie is a true prefix of the long one. Its hashed beginning therefore stays the
  // same, and the longer file passes as grown, not modified.
  auto shortReader =
      MakeReader(44100, 16, 2, std::vector<std::uint8_t>(longPcm.begin(), longPcm.begin() + 25 * 44100 * 4));
  WriteBytes(platform::PathFromWide(Movie()),
             std::vector<std::uint8_t>(longPcm.begin(), longPcm.begin() + 25 * 44100 * 4));
  ASSERT_EQ(BuildAll(shortReader.Get()), S_OK);

  WriteBytes(platform::PathFromWide(Movie()), longPcm);
  auto longReader = MakeReader(44100, 16, 2, longPcm);
  bool growing = false;
  ASSERT_TRUE(CheckWaveformCacheFile(log_.Get(), Movie(), longReader.Get(), Cache(), growing));
  EXPECT_TRUE(growing);
  EXPECT_EQ(log_->Count(Level::Info, L"Sourcefile size has changed bigger."), 1);

  CWaveformCacheWriter writer(log_.Get(), nullptr);
  // At 25 s chunk 2 held 500 points and now needs 1000, so it is dropped and redone; chunks 0 and
  // 1 are kept.
  HRESULT hr = writer.Regrow(Movie(), Cache(), longReader.Get(), nullptr);
  while (hr == E_ABORT) hr = writer.Resume(Cache(), longReader.Get(), nullptr);
  ASSERT_EQ(hr, S_OK);
  // Chunk 2 was written again in full: reads start at its first sample.
  const auto regrown = ReadBytes(platform::PathFromWide(Cache()));

  // Create replaces the regrown cache, which is why its bytes were read before.
  ASSERT_EQ(BuildAll(longReader.Get()), S_OK);
  EXPECT_EQ(regrown, ReadBytes(platform::PathFromWide(Cache())));
  ASSERT_TRUE(CheckWaveformCacheFile(log_.Get(), Movie(), longReader.Get(), Cache(), growing));
  EXPECT_FALSE(growing);
}

TEST_F(WaveformCacheWriterTest, AMovieAnotherProgramWritesIsGrowingAndRegrowDropsTheLastChunk) {
  const auto longPcm = MakeTonePcm16(44100, 2, 42.0);
  const std::vector<std::uint8_t> head(longPcm.begin(), longPcm.begin() + 25 * 44100 * 4);
  WriteBytes(platform::PathFromWide(Movie()), head);
  auto shortReader = MakeReader(44100, 16, 2, head);
  ASSERT_EQ(BuildAll(shortReader.Get()), S_OK);

  // A recorder appends the rest and keeps the movie open.
  const std::string moviePath = platform::PathFromWide(Movie()).string();
  const pid_t recorder = fork();
  ASSERT_GE(recorder, 0);
  if (recorder == 0) {
    const int fd = open(moviePath.c_str(), O_WRONLY | O_APPEND);
    // The movie is extended from 25 s to 42 s by appending, which leaves its beginning as it was.
    if (fd < 0 || write(fd, longPcm.data() + head.size(), longPcm.size() - head.size()) < 0) _exit(1);
    // The child keeps its descriptor open until it is killed; the open writer is what the check
    // has to notice.
    for (;;) pause();
  }
  WaitFor([&] { return std::filesystem::file_size(moviePath) >= longPcm.size(); });
  ASSERT_EQ(std::filesystem::file_size(moviePath), longPcm.size());

  auto longReader = MakeReader(44100, 16, 2, longPcm);
  bool growing = false;
  EXPECT_TRUE(CheckWaveformCacheFile(log_.Get(), Movie(), longReader.Get(), Cache(), growing));
  EXPECT_TRUE(growing);
  EXPECT_EQ(log_->Count(Level::Info, L"Sourcefile size has changed bigger."), 0) << "seen as written, not by size";

  // Stopped before its first chunk, the pass shows what it dropped.
  platform::Event stop(platform::Event::ResetMode::Manual);
  // Set before the call, so Regrow rewrites the header and drops the chunk but adds none.
  stop.Set();
  CWaveformCacheWriter writer(log_.Get(), nullptr);
  EXPECT_EQ(writer.Regrow(Movie(), Cache(), longReader.Get(), &stop), E_ABORT);
  const auto dropped = ReadBytes(platform::PathFromWide(Cache()));
  const WAVEFORM_CACHE_HEADER header = ParseHeader(dropped.data());
  // Of three chunks two are left, yet the header already has the new length: 42 s * 100 = 4200
  // points.
  EXPECT_EQ(header.completedChunks, 2u);
  EXPECT_EQ(header.totalPoints, 4200u);
  EXPECT_EQ(header.sourceFileSize, longPcm.size());
  // The file is cut to the counted chunks, 116 + 2 * 8064 = 16244 bytes.
  EXPECT_EQ(dropped.size(), 116u + 2 * (64 + 2 * 4000));

  kill(recorder, SIGKILL);
  // The descriptor closes with the recorder's end, so the check must not run before the child has
  // been waited for.
  waitpid(recorder, nullptr, 0);
  EXPECT_TRUE(CheckWaveformCacheFile(log_.Get(), Movie(), longReader.Get(), Cache(), growing));
  // Regrow stored the new file size, so with the writer gone neither sign of growth remains.
  EXPECT_FALSE(growing);
  HRESULT hr = writer.Resume(Cache(), longReader.Get(), nullptr);
  while (hr == E_ABORT) hr = writer.Resume(Cache(), longReader.Get(), nullptr);
  ASSERT_EQ(hr, S_OK);
  const auto regrown = ReadBytes(platform::PathFromWide(Cache()));
  ASSERT_EQ(BuildAll(longReader.Get()), S_OK);
  EXPECT_EQ(regrown, ReadBytes(platform::PathFromWide(Cache())));
}

TEST_F(WaveformCacheWriterTest, AStopEndsTheStandBackAtOnce) {
  auto reader = MakeMovie(44100, 1, 30.0);
  auto player = FakeTimeLinePlayer::Create();
  // While the player plays, the writer holds back before reading; the stop has to end that wait.
  player->playState = PlayState_Playing;
  platform::Event stop(platform::Event::ResetMode::Manual);
  CWaveformCacheWriter writer(log_.Get(), player.Get());
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.Set();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(writer.Create(Movie(), Cache(), reader.Get(), &stop), E_ABORT);
  const auto waited = std::chrono::steady_clock::now() - start;
  stopper.join();
  // The bound is far above the 50 ms delay to allow for a slow machine, yet still fails if the
  // stop goes unnoticed until a long wait runs out.
  EXPECT_LT(waited, std::chrono::milliseconds(2500));
  EXPECT_EQ(reader->Reads(), 0);
  // The header is written before the wait, so even this cache exists and can be resumed from zero
  // chunks.
  EXPECT_EQ(ParseHeader(ReadBytes(platform::PathFromWide(Cache())).data()).completedChunks, 0u);
}

TEST_F(WaveformCacheWriterTest, NoSampleRateMeansNoCacheAndNoSamplesACompleteOne) {
  WriteBytes(platform::PathFromWide(Movie()), {1, 2, 3});
  auto silentRate = MakeReader(0, 16, 2, {});
  CWaveformCacheWriter writer(log_.Get(), nullptr);
  // Points are measured against the sample rate, so a rate of 0 is refused. The same writer must
  // still work for the next call.
  EXPECT_EQ(writer.Create(Movie(), Cache(), silentRate.Get(), nullptr), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"failed to get audio info from source file"), 1);

  auto empty = MakeReader(48000, 16, 2, {});
  EXPECT_EQ(writer.Create(Movie(), Cache(), empty.Get(), nullptr), S_OK);
  CWaveformReader cacheReader(log_.Get());
  ASSERT_TRUE(cacheReader.Open(Cache()));
  // With no samples there are no chunks to wait for, so the header alone makes a complete cache.
  EXPECT_TRUE(cacheReader.IsComplete());
  bool growing = true;
  EXPECT_TRUE(CheckWaveformCacheFile(log_.Get(), Movie(), empty.Get(), Cache(), growing));
}

TEST_F(WaveformCacheWriterTest, SoundThatEndsBeforeItsLengthLeavesTheRestOfItsChunkSilent) {
  // 15 s of sound told as 20 s: chunk 1 reads 5 s and must not keep what
  // chunk 0 left in the writer's buffer.
  auto reader = MakeMovie(44100, 2, 15.0);
  // The reader delivers 661500 frames but tells 882000, so the cache still gets its full 2000
  // points.
  reader->DeclareLength(20 * 44100);
  ASSERT_EQ(BuildAll(reader.Get()), S_OK);
  CWaveformReader cacheReader(log_.Get());
  ASSERT_TRUE(cacheReader.Open(Cache()));
  std::vector<WAVEFORM_CHANNEL_DATA> data;
  ASSERT_TRUE(cacheReader.GetData(1000, 1000, data));
  ASSERT_EQ(data.size(), 2u);
  for (std::size_t c = 0; c < 2; ++c) {
    // Sound ends 5 s into chunk 1, so slot 499 is the last with a signal and zeros start at slot
    // 500.
    EXPECT_NE(data[c].maxValues[499], 0) << "channel " << c;
    for (std::size_t j = 500; j < 1000; ++j) {
      ASSERT_EQ(data[c].minValues[j], 0) << "channel " << c << " point " << j;
      ASSERT_EQ(data[c].maxValues[j], 0) << "channel " << c << " point " << j;
    }
  }
}

TEST_F(WaveformCacheWriterTest, AReaderKnowsOnlyTheChunksCountedWhenItOpened) {
  auto reader = MakeMovie(44100, 2, 25.0);
  platform::Event stop(platform::Event::ResetMode::Manual);
  // Sample 441010 is the eleventh of chunk 1, so the stop comes while that chunk is being read.
  reader->StopAt(441000 + 10, &stop);
  CWaveformCacheWriter writer(log_.Get(), nullptr);
  ASSERT_EQ(writer.Create(Movie(), Cache(), reader.Get(), &stop), E_ABORT);
  CWaveformReader cacheReader(log_.Get());
  ASSERT_TRUE(cacheReader.Open(Cache()));
  EXPECT_FALSE(cacheReader.IsComplete());
  std::vector<WAVEFORM_CHANNEL_DATA> data;
  // The stop came while chunk 1 was read: chunks 0 and 1 are counted.
  EXPECT_FALSE(cacheReader.GetData(1990, 20, data));
  ASSERT_EQ(data.size(), 2u);
  // Slot 9 is point 1999, the last one counted, and slot 10 would belong to chunk 2. GetData
  // reports the gap with false but still fills in what it has.
  EXPECT_NE(data[0].maxValues[9], 0);
  EXPECT_EQ(data[0].maxValues[10], 0);
}

}  // namespace
