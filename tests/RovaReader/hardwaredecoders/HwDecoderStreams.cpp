/*
 * Makes test clips with ffmpeg, feeds their packets to a video decoder and compares each picture's
 * MD5 and time with a reference. EncodeAndRead leaves the clip on disk, MakeSource turns its
 * packets into the decoder's source, and DecodeAll draws the pictures out; FrameMd5s has ffmpeg
 * decode the same file, so the clip must still be there. The emulated GPU is switched by an
 * environment variable, which the whole process shares, so its scope has to live as long as the
 * decoder under test. A failed ASSERT in a helper here leaves that helper only, not the test that
 * called it.
 */
#include "HwDecoderStreams.h"

extern "C" {
#include <libavutil/md5.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "support/RunProgram.h"

// The B-frames make the packets' order differ from the order in which pictures are shown, so a
// decoder that hands out pictures in packet order fails the comparison.
std::vector<std::string> Hevc(const std::string& pixelFormat) {
  return {"-c:v", "libx265", "-pix_fmt", pixelFormat, "-x265-params", "log-level=error:bframes=2"};
}

bool EncodeClip(const std::string& path, const std::vector<std::string>& options, const std::string& size, int frames) {
  std::vector<std::string> arguments = {"ffmpeg",
                                        "-nostdin",
                                        "-loglevel",
                                        "error",
                                        "-y",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "testsrc=size=" + size + ":rate=25",
                                        "-frames:v",
                                        std::to_string(frames)};
  // ffmpeg applies options to the file named after them, so the caller's options must come before
  // the output path.
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(path);
  return RunProgram(arguments).exitCode == 0;
}

// Returns an empty list when ffmpeg fails, which then shows up as a mismatch with the pictures
// that were decoded.
std::vector<std::string> FrameMd5s(const std::string& path, const std::string& pixelFormat, const std::string& filter) {
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path};
  if (!filter.empty()) arguments.insert(arguments.end(), {"-vf", filter});
  arguments.insert(arguments.end(), {"-f", "framemd5", "-pix_fmt", pixelFormat, "-"});
  const ProgramResult result = RunProgram(arguments);
  std::vector<std::string> md5s;
  if (result.exitCode != 0) return md5s;
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The hash is the last field of a line: "0, 3, 3, 1, 4608, 9ab0" gives " 9ab0" after the last
    // comma and "9ab0" once the leading spaces are cut. Header lines start with '#' and were
    // skipped above.
    const std::size_t comma = line.rfind(',');
    if (comma == std::string::npos) continue;
    std::string md5 = line.substr(comma + 1);
    md5.erase(0, md5.find_first_not_of(' '));
    md5s.push_back(md5);
  }
  return md5s;
}

std::string Md5Hex(const Bytes& bytes) {
  std::uint8_t digest[16];
  av_md5_sum(digest, bytes.data(), static_cast<int>(bytes.size()));
  // Lower-case digits, as in ffmpeg's own output, because the two texts are compared as strings. A
  // byte of 0xAF gives 10 and 15, so "af".
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

EmulatedGpuScope::EmulatedGpuScope(const platform::hw::EmulatedNvdecSettings& settings) {
  // The settings are in place before the variable turns the emulation on, so it never runs with
  // those of an earlier test.
  platform::hw::SetEmulatedNvdecSettings(settings);
  setenv(platform::hw::kEmulatedGpuVariable, "1", 1);
}

// Resets the settings of all three vendors, including those a test set by itself after the scope
// began. The variable is removed, not put back to an earlier value, so scopes must not be nested:
// the inner one's end would switch off the outer one.
EmulatedGpuScope::~EmulatedGpuScope() {
  unsetenv(platform::hw::kEmulatedGpuVariable);
  platform::hw::SetEmulatedNvdecSettings({});
  platform::hw::SetEmulatedVplSettings({});
  platform::hw::SetEmulatedAmfSettings({});
}

std::vector<SourcePacket> EncodeAndRead(const std::string& path, const std::vector<std::string>& options,
                                        const std::string& size) {
  if (!EncodeClip(path, options, size)) return {};
  return ReadPackets(path, "video");
}

// Moves b to start where a ends. With a at frames 0, 2, 1 and b at 10, 12, 11, the end is 3 and
// the start 10, so b lands on 3, 5, 4. The largest and smallest times are searched for because
// packets need not come in time order. An empty a puts b at 0, and an empty b leaves a unchanged.
std::vector<SourcePacket> Joined(std::vector<SourcePacket> a, const std::vector<SourcePacket>& b) {
  INT64 end = 0;
  for (const auto& packet : a) end = std::max(end, packet.time + kFrameTicks);
  INT64 start = INT64_MAX;
  for (const auto& packet : b) start = std::min(start, packet.time);
  // a is the function's own copy, so appending to it cannot disturb this loop even if the caller
  // passes the same list twice.
  for (const auto& packet : b) a.push_back({packet.data, packet.time - start + end});
  return a;
}

platform::codecsdk::McVideoFormat StreamFormat(std::uint32_t width, std::uint32_t height) {
  // The braces zero every field that is not set below, the profile among them; a caller that needs
  // a profile sets it afterwards.
  platform::codecsdk::McVideoFormat format{};
  format.width = width;
  format.height = height;
  format.averageTimePerFrame = 400'000;  // 25 fps in 100-ns units
  return format;
}

platform::ComPtr<PacketSource> MakeSource(std::vector<SourcePacket> packets) {
  platform::ComPtr<IMCLLDemuxerCallback> source;
  if (FAILED(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                     std::move(packets), true)))
    return {};
  // The object was created as a PacketSource just above, so the cast is valid; callers need the
  // class itself to reach members such as hiddenPackets.
  return platform::ComPtr<PacketSource>(static_cast<PacketSource*>(source.Get()));
}

namespace {

DecodeRun DecodeWithHiddenSamples(const std::function<platform::ComPtr<IMCLLVideoDecoder>(IMCLLDemuxerCallback*)>& make,
                                  const std::vector<SourcePacket>& packets, const std::set<std::size_t>& hidden,
                                  UINT fourCC, INT bytesPerSample) {
  const auto source = MakeSource(packets);
  // Set before the decoder is made, so that even the first packet it reads comes with the right
  // flag.
  source->hiddenPackets = hidden;
  const auto decoder = make(source.Get());
  return decoder ? DecodeAll(decoder.Get(), fourCC, bytesPerSample) : DecodeRun{};
}

// Pictures are matched to packets by time, not by position, since packets come in decoding order
// and pictures in display order. With packet times 0, 3, 1, 2, hiding index 1 removes the picture
// of time 3, which is the last one.
DecodeRun WithoutPicturesOf(const DecodeRun& reference, const std::vector<SourcePacket>& packets,
                            const std::set<std::size_t>& hidden) {
  DecodeRun shown;
  shown.end = reference.end;
  for (std::size_t i = 0; i < reference.times.size(); ++i) {
    if (std::any_of(hidden.begin(), hidden.end(),
                    [&](std::size_t index) { return packets[index].time == reference.times[i]; }))
      continue;
    shown.md5s.push_back(reference.md5s[i]);
    shown.times.push_back(reference.times[i]);
  }
  return shown;
}

}  // namespace

void ExpectPicturesOfHiddenSamplesLeftOut(
    const std::function<platform::ComPtr<IMCLLVideoDecoder>(IMCLLDemuxerCallback*)>& make,
    const std::vector<SourcePacket>& packets, UINT fourCC, INT bytesPerSample) {
  // The reference comes from the same kind of decoder with nothing hidden, so a difference can
  // only be due to the flag.
  const DecodeRun all = DecodeWithHiddenSamples(make, packets, {}, fourCC, bytesPerSample);
  ASSERT_EQ(all.times.size(), kFrames);
  // Index 0 is the packet that decoding starts from: a decoder that skipped hidden packets instead
  // of decoding them would spoil the pictures after it.
  const std::set<std::size_t> hidden = {0, 1, 4};
  const DecodeRun shown = DecodeWithHiddenSamples(make, packets, hidden, fourCC, bytesPerSample);
  const DecodeRun expected = WithoutPicturesOf(all, packets, hidden);
  // Makes sure that each hidden packet removed exactly one picture; otherwise the comparisons
  // below would run against a wrong list.
  ASSERT_EQ(expected.times.size(), kFrames - hidden.size());
  EXPECT_EQ(shown.times, expected.times);
  EXPECT_EQ(shown.md5s, expected.md5s);
  EXPECT_EQ(shown.end, ROVA_E_END_OF_STREAM);
}

void ExpectEveryPictureAsReference(IMCLLVideoDecoder* decoder, const std::vector<SourcePacket>& packets,
                                   const std::vector<std::string>& reference, UINT fourCC, INT bytesPerSample) {
  const DecodeRun run = DecodeAll(decoder, fourCC, bytesPerSample);
  EXPECT_EQ(run.md5s, reference);
  EXPECT_EQ(run.end, ROVA_E_END_OF_STREAM);
  std::vector<INT64> times;
  for (const auto& packet : packets) times.push_back(packet.time);
  // Pictures are expected in display order, hence the sorting. Comparing whole lists also demands
  // exactly one picture for each packet.
  std::sort(times.begin(), times.end());
  EXPECT_EQ(run.times, times);
}

void ExpectEveryPictureAndFormat(IMCLLVideoDecoder* decoder, const std::vector<SourcePacket>& packets,
                                 const std::vector<std::string>& reference, UINT fourCC, INT bytesPerSample,
                                 const FirstPictureFormat& format) {
  ExpectEveryPictureAsReference(decoder, packets, reference, fourCC, bytesPerSample);
  platform::ComPtr<IRovaVideoInfo> info;
  // Asked for only after the run, when the decoder has seen the stream and can report the format
  // it found there.
  ASSERT_EQ(decoder->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFourCC(), format.fourCC);
  EXPECT_EQ(info->GetBitDepth(), format.bitDepth);
  EXPECT_EQ(info->GetChromaFormat(), format.chromaFormat);
}

DecodeRun DecodeAll(IMCLLVideoDecoder* decoder, UINT fourCC, INT bytesPerSample, std::size_t most) {
  DecodeRun run;
  // One frame serves for all pictures and is overwritten by each request, so its hash and time are
  // taken before the next one.
  const auto frame = MakeFrame(decoder);
  // The decoder is asked before the count is checked: with `most` at 2, a third picture is fetched
  // but not recorded, and run.end stays S_OK. Any other result ends the run and is kept in
  // run.end, which is how callers tell the stream's end from a failure.
  while ((run.end = decoder->GetNextVideoFrame(fourCC, frame.Get())) == S_OK && run.md5s.size() < most) {
    run.md5s.push_back(Md5Hex(PackedPlanes(frame.Get(), bytesPerSample)));
    run.times.push_back(PictureTime(frame.Get()));
  }
  return run;
}
