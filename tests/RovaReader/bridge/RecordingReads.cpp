/*
 * Opens recordings through the reader DLL's exported factory and checks the pictures it hands out
 * against those ffmpeg decodes from the same file. DescribeRecording gathers the reference side
 * first: picture hashes, picture times and a duration. ExpectEveryFrameInBothOrders then opens the
 * file once per mode, works out from the reader's own frame rate which picture each index should
 * show, and compares hashes. Reference and reader meet only in the hashes, so both sides must use
 * the same planar 4:2:0 layout.
 */
#include "RecordingReads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "DecodedPictures.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/RunProgram.h"

using platform::ComPtr;

EngineLibrary::EngineLibrary() {
  // A failed load leaves create_ null, which shows up later as E_FAIL from Open.
  if (SUCCEEDED(library_.Load(L"RovaReader.dll")))
    create_ = library_.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
}

ComPtr<IRovaFileReader> EngineLibrary::Open(const std::string& path, UINT flags, HRESULT* result,
                                            IRovaLogger* logger) const {
  ComPtr<IRovaFileReader> reader;
  *result = create_ ? create_(reader.ReleaseAndGetAddressOf(), logger) : E_FAIL;
  if (FAILED(*result)) return nullptr;
  *result = reader->Open(platform::Utf8ToWide(path).c_str(), flags, nullptr, nullptr);
  // On failure the local ComPtr releases the half-opened reader, and the caller has only *result
  // to go by.
  return SUCCEEDED(*result) ? reader : nullptr;
}

Recording DescribeRecording(const std::string& path) {
  Recording recording;
  recording.path = path;
  recording.hashes = FrameHashes(path, "yuv420p");
  const ProgramResult probe = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=duration", "-of", "csv=p=0", path});
  // Matroska keeps no length of its own for a track: the segment's then.
  const ProgramResult length =
      probe.output.starts_with("N/A")
          ? RunProgram({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path})
          : probe;
  // atof stops at the first character that is not part of the number, so the line end does no
  // harm; text without a number gives 0.
  recording.seconds = std::atof(length.output.c_str());
  const ProgramResult frames = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time", "-of", "csv=p=0", path});
  std::istringstream lines(frames.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) recording.times.push_back(std::atof(line.c_str()));
  }
  // From the first picture on.
  const double first = recording.times.empty() ? 0 : recording.times.front();
  // Containers may start above zero: times of 1.40 and 1.44 become 0 and 0.04. The duration is not
  // shifted.
  for (double& time : recording.times) time -= first;
  return recording;
}

namespace {

// Frames are counted at the rate the reader presents. Frame i is the
// picture i pictures into the stream at the stream's mean rate (the same
// one when the two rates agree); a time-addressed reader gives the picture
// shown at that many periods of the mean rate instead, which differs when
// the pictures are not evenly spaced. The older reader measures the mean
// rate between its first and last pictures.
struct PresentedFrames {
  INT total;
  std::vector<std::size_t> pictureOfFrame;
};

PresentedFrames PresentedFramesOf(const Recording& recording, UINT64 rate, UINT flags) {
  const bool byTime = (flags & RovaOpen_TimeAddressed) != 0;
  // A given mapping also fixes the total, and the rates are then not used.
  if (!recording.pictureOfFrame.empty())
    return {static_cast<INT>(recording.pictureOfFrame.size()), recording.pictureOfFrame};
  const double presented = static_cast<double>(RovaPairFirst(rate)) / RovaPairSecond(rate);
  // With 50 pictures, the last at 1.96 s, the older reader's mean is 49 / 1.96 = 25. A single
  // picture spans no time, so it takes the other formula.
  const double mean = (flags & RovaOpen_OldSdkReaderFirst) != 0 && recording.times.size() > 1
                          ? static_cast<double>(recording.times.size() - 1) / recording.times.back()
                          : static_cast<double>(recording.hashes.size()) / recording.seconds;
  // The small addition keeps a product such as 59.9999999 from being cut to 59 frames.
  PresentedFrames frames{static_cast<INT>(presented * recording.seconds + 1e-6), {}};
  for (INT i = 0; i < frames.total; ++i) {
    // Rounds to the nearest picture: at a mean of 25 presented at 30, frame 3 gives 2.5 + 0.5,
    // picture 3, and frame 4 gives 3.33 + 0.5, picture 3 again.
    const auto counted = static_cast<std::size_t>(i * mean / presented + 0.5);
    if (!byTime) {
      frames.pictureOfFrame.push_back(counted);
      continue;
    }
    // A hundredth of a period of slack lets a picture whose printed time was rounded up slightly
    // still count as shown.
    const double time = static_cast<double>(counted) / mean + 0.01 / mean;
    // Finds the first picture later than that time, so the one before it is on show; this needs
    // the times in ascending order.
    const auto after = std::upper_bound(recording.times.begin(), recording.times.end(), time);
    frames.pictureOfFrame.push_back(
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - recording.times.begin() - 1, 0)));
  }
  return frames;
}

}  // namespace

void ExpectEveryFrameInBothOrders(const EngineLibrary& engine, const Recording& recording,
                                  std::initializer_list<ModeCase> modes) {
  for (const ModeCase& mode : modes) {
    SCOPED_TRACE(mode.name);
    HRESULT hr = E_FAIL;
    const ComPtr<IRovaFileReader> reader = engine.Open(recording.path, mode.flags, &hr);
    // A failed ASSERT returns from the whole function, so the remaining modes are not tried.
    ASSERT_TRUE(reader) << std::hex << hr;
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    const PresentedFrames expected = PresentedFramesOf(recording, info->GetFrameRate(), mode.flags);
    INT total = 0;
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    // Must hold before the passes, which index pictureOfFrame by frame number.
    ASSERT_EQ(total, expected.total);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    std::vector<INT> order(static_cast<std::size_t>(total));
    for (INT i = 0; i < total; ++i) order[static_cast<std::size_t>(i)] = i;
    std::vector<INT> shuffled = order;
    // The fixed seed repeats the same order on each run, so a failure that depends on it can be
    // reproduced.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261218));
    for (const auto* pass : {&order, &shuffled}) {
      int wrong = 0;
      for (const INT index : *pass) {
        const std::size_t picture = expected.pictureOfFrame[static_cast<std::size_t>(index)];
        const HRESULT read = reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0);
        // The checks short-circuit: the picture is known to be in range before its hash is looked
        // up, and an empty concealedPicture equals no index.
        const bool same =
            read == S_OK && picture < recording.hashes.size() &&
            (picture == recording.concealedPicture || Md5(PackedPlanes(frame.Get())) == recording.hashes[picture]);
        // Each mismatch is counted, but only the first five are described; the total is reported
        // after the pass.
        if (!same && ++wrong <= 5) {
          // A picture that matches no hash is reported as number hashes.size(), one past the last.
          const auto shown =
              std::find(recording.hashes.begin(), recording.hashes.end(), Md5(PackedPlanes(frame.Get())));
          ADD_FAILURE() << "frame " << index << " result " << std::hex << read << std::dec << " shows picture "
                        << (shown - recording.hashes.begin()) << " instead of " << picture;
        }
      }
      EXPECT_EQ(wrong, 0) << (pass == &order ? "in order" : "shuffled");
    }
    // Valid indices end at total - 1.
    EXPECT_EQ(reader->GetVideoBuffer(total, VideoFourCC_I420, frame.Get(), 0), E_FAIL);
  }
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  // A file that cannot be opened yields an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
