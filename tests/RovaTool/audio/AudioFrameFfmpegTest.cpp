// Compares the frame's peak meter with ffmpeg's astats filter on the same
// generated PCM bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/FormatRecords.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;
namespace fs = std::filesystem;

// The "Peak level dB" of each channel, in channel order, from astats' report.
std::vector<double> PeakLevels(const std::string& report) {
  // Keyed by channel number, so the levels come out in channel order however the report arranges
  // its sections.
  std::map<int, double> peaks;
  int channel = 0;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    // The label has 9 characters, so the number starts at at + 9. It applies to the lines that
    // follow until the next heading.
    if (const auto at = line.find("Channel: "); at != std::string::npos) {
      channel = std::stoi(line.substr(at + 9));
    } else if (line.find("Overall") != std::string::npos) {
      // The overall section has a peak line too, for all channels together. Channel 0 makes the
      // branch below skip it; otherwise it would overwrite the peak of the last channel.
      channel = 0;
    } else if (const auto peak = line.find("Peak level dB: "); peak != std::string::npos && channel > 0) {
      peaks[channel] = std::stod(line.substr(peak + 15));
    }
  }
  std::vector<double> levels;
  for (const auto& [number, level] : peaks) levels.push_back(level);
  return levels;
}

// ffmpeg writes a raw file, astats measures it, and the frame is loaded with the same bytes, so
// both meters see identical samples.
TEST(AudioFrameFfmpeg, PeakLevelsMatchAstatsOnTheSameSamples) {
  struct Case {
    const char* rawFormat;
    INT bitsPerSample;
    const char* gains;
  };
  // ffmpeg's sine has an amplitude of 1/8. A gain of 4 gives half scale, about -6 dB, and 7.9
  // gives 0.9875, about -0.1 dB, just short of clipping. The second channel is much quieter, so
  // swapped channels would be noticed.
  const Case cases[] = {
      {"s16le", 16, "pan=stereo|c0=4*c0|c1=0.5*c1"},
      {"s24le", 24, "pan=stereo|c0=7.9*c0|c1=0.03*c1"},
  };
  TemporaryFolder folder;
  // With an empty path the raw files would land in the working directory.
  ASSERT_FALSE(folder.Path().empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rawFormat);
    const std::string raw = (folder.Path() / (std::string(c.rawFormat) + ".raw")).string();
    // Two sines of different pitch and level, one per channel.
    const ProgramResult generated =
        RunProgram({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                    "sine=frequency=1000:sample_rate=48000:duration=0.5", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=48000:duration=0.5", "-filter_complex",
                    std::string("[0:a][1:a]amerge=inputs=2,") + c.gains, "-f", c.rawFormat, "-y", raw});
    ASSERT_EQ(generated.exitCode, 0) << "ffmpeg (scripts/install-deps) could not generate the sine: "
                                     << generated.errors;
    const ProgramResult stats = RunProgram({"ffmpeg", "-hide_banner", "-nostdin", "-nostats", "-f", c.rawFormat, "-ar",
                                            "48000", "-ac", "2", "-i", raw, "-af", "astats", "-f", "null", "-"});
    ASSERT_EQ(stats.exitCode, 0) << stats.errors;
    // astats reports through ffmpeg's log, which goes to standard error; that is why this run does
    // not lower the log level as the first one does.
    const std::vector<double> expected = PeakLevels(stats.errors);
    ASSERT_EQ(expected.size(), 2u) << stats.errors;

    const auto format = MakeAudioFormat(48000, c.bitsPerSample, 2);
    ComPtr<IRovaAudioFrame> frame;
    ASSERT_EQ(CreateRovaAudioFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);

    const std::vector<BYTE> samples = ReadWholeFileBytes(raw);
    // Half a second is 24000 instants: 96000 bytes at 16 bits and 144000 at 24 bits.
    ASSERT_EQ(samples.size(), 48000u / 2 * format->GetBlockAlign());
    // A new frame holds one second, twice what the file has. Without the shorter count the meter
    // would also read the half that is never filled.
    ASSERT_EQ(frame->SetSampleCount(static_cast<INT>(samples.size()) / format->GetBlockAlign()), S_OK);
    std::memcpy(frame->GetDataPointer(), samples.data(), samples.size());

    ComPtr<IRovaAudioFrame2> levels;
    ASSERT_EQ(frame.As(levels), S_OK);
    ASSERT_EQ(levels->UpdateChannelLevels(), S_OK);
    for (INT channel = 0; channel < 2; ++channel) {
      double level = 0;
      ASSERT_EQ(levels->GetChannelLevel(channel, &level), S_OK);
      // The tolerance is in decibels; 0.1 dB is a difference of about 1.2 percent in amplitude.
      EXPECT_NEAR(level, expected[static_cast<std::size_t>(channel)], 0.1) << "channel " << channel;
    }
  }
}

}  // namespace
