/*
 * Muxes real and made-up streams into memory and checks the result byte by byte and with outside
 * tools. Source has ffmpeg make a program stream and splits it into units, MuxAll feeds units to a
 * muxer and ends it, and SaveOutput puts the collected bytes in a file that ffmpeg, ffprobe and
 * mediainfo can read. The parameter structs point at members of the fixture, so a test alters the
 * fields it needs and then calls Init. Tests that need ffmpeg's stream are skipped when it can't
 * be made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "MuxerOutput.h"
#include "TransportStreamUnits.h"
#include "ZemMuxer/mpeg2muxer/MPEG2Muxer.h"
#include "support/TemporaryFolder.h"

namespace {

constexpr std::size_t kPack = 2048;

// Joins the 33-bit clock base of an MPEG-2 pack header, which is split up by marker bits in bytes
// 4, 6 and 8; the finer 27 MHz extension is left out. Bytes 4 to 8 of 0x44, 0x00, 0x16, 0xFC, 0x84
// give 65536 + 16384 + 8064 + 16 = 90000 ticks, which is 1 s.
double ScrSeconds(const std::uint8_t* pack) {
  const std::uint64_t base = (std::uint64_t{pack[4]} >> 3 & 0x07) << 30 | (std::uint64_t{pack[4]} & 0x03) << 28 |
                             std::uint64_t{pack[5]} << 20 | (std::uint64_t{pack[6]} >> 3) << 15 |
                             (std::uint64_t{pack[6]} & 0x03) << 13 | std::uint64_t{pack[7]} << 5 | pack[8] >> 3;
  return static_cast<double>(base) / 90000;
}

// Keeps one entry per unit rather than one joined run, so comparing two results checks the unit
// boundaries and their order too. Times are dropped.
std::vector<std::vector<std::uint8_t>> TrackData(const std::vector<StreamUnit>& units, UnitTrack track) {
  std::vector<std::vector<std::uint8_t>> data;
  for (const StreamUnit& unit : units)
    if (unit.track == track) data.push_back(unit.data);
  return data;
}

class MPEG2MuxerPs : public ::testing::Test {
 protected:
  void SetUp() override {
    video_.streamType = 18;  // MPEG-2
    video_.bitrate = 4000000;
    video_.frameRate = 25;
    video_.streamId = 0xE0;
    audio_.streamType = 0x100;  // MPEG-1 audio
    audio_.bitrate = 128000;
    audio_.streamId = 0xC0;
    tracks_[0].type = UMC::VIDEO_TRACK;
    tracks_[0].videoInfo = &video_;
    tracks_[0].bufferParams.preferredInputSize = 2000000;
    tracks_[0].bufferParams.numberOfFrames = 8;
    tracks_[1].type = UMC::AUDIO_TRACK;
    tracks_[1].audioInfo = &audio_;
    tracks_[1].bufferParams.preferredInputSize = 100000;
    tracks_[1].bufferParams.numberOfFrames = 3;
    params_.systemType = UMC::MPEG2_PROGRAMM_STREAM;
    params_.trackCount = 2;
    params_.tracks = tracks_;
    params_.dataWriter = &sink_;
  }

  // A program stream of MPEG-2 video with B pictures and the audio codec
  // given, made by ffmpeg; its units as libavformat reads them.
  std::vector<StreamUnit> Source(const std::string& name, const std::string& audioCodec, int seconds) {
    const std::string path = Source(name);
    const std::string duration = std::to_string(seconds);
    // -bf 2 puts B pictures between the others, so decoding and presentation order differ and both
    // times matter. On failure the empty list makes the callers skip.
    if (!RunFfmpeg({"-f",   "lavfi", "-i",   "testsrc2=duration=" + duration + ":size=320x240:rate=25",
                    "-f",   "lavfi", "-i",   "sine=frequency=440:duration=" + duration + ":sample_rate=48000",
                    "-ac",  "2",     "-c:v", "mpeg2video",
                    "-bf",  "2",     "-g",   "12",
                    "-b:v", "2M",    "-c:a", audioCodec,
                    "-f",   "vob",   path}))
      return {};
    return DemuxUnits(path);
  }
  std::string Source(const std::string& name) const { return Scratch() + "source-" + name + ".mpg"; }

  // Puts every unit, ends both tracks and flushes; the first failure.
  UMC::Status MuxAll(UMC::MPEG2Muxer& muxer, const std::vector<StreamUnit>& units) {
    for (const StreamUnit& unit : units) {
      UMC::MediaData sample;
      sample.AttachBuffer(const_cast<std::uint8_t*>(unit.data.data()), unit.data.size());
      sample.SetDataSize(unit.data.size());
      sample.SetTimes(unit.presentationTime, unit.decodingTime);
      const UMC::Status status = muxer.PutData(&sample, unit.track == UnitTrack::Video ? 0 : 1);
      if (status != UMC::UMC_OK) return status;
    }
    // Runs over params_.trackCount as it stands now, not as it was at Init; a test whose muxer
    // takes fewer tracks lowers it first.
    for (std::int32_t track = 0; track < params_.trackCount; ++track) {
      if (const UMC::Status status = muxer.PutEndOfStream(track); status != UMC::UMC_OK) return status;
    }
    // A complete run ends in UMC_ERR_END_OF_STREAM, not UMC_OK, so callers compare against that.
    return muxer.Flush();
  }

  std::string SaveOutput(const std::string& name) const {
    const std::string path = Scratch() + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a command opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(sink_.bytes.data()), static_cast<std::streamsize>(sink_.bytes.size()));
    return path;
  }

  std::string Scratch() const { return folder_.Path().string() + "/"; }

  // The lines of ffmpeg's framemd5 of a stream copy, without the header.
  static std::vector<std::string> FrameChecksums(const std::string& path) {
    // A stream copy is checksummed packet by packet without decoding. Commas split the fields of a
    // line: stream, decoding time, presentation time, duration, size, checksum.
    std::istringstream lines(RunCommand("ffmpeg -nostdin -v error -i " + Quoted(path) + " -c copy -f framemd5 -"));
    std::vector<std::string> checksums;
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] != '#') checksums.push_back(line);
    return checksums;
  }

  TemporaryFolder folder_;
  UMC::sVideoStreamInfo video_;
  UMC::sAudioStreamInfo audio_;
  UMC::TrackParams tracks_[2];
  UMC::MPEG2MuxerParams params_;
  VectorWriter sink_;
};

TEST_F(MPEG2MuxerPs, Mpeg2AndMp2GiveTheStreamFfmpegsOwnMuxerGives) {
  const std::vector<StreamUnit> units = Source("mp2", "mp2", 12);
  if (units.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
  UMC::MPEG2Muxer muxer;
  ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  ASSERT_EQ(MuxAll(muxer, units), UMC::UMC_ERR_END_OF_STREAM);
  ASSERT_EQ(sink_.bytes.size() % kPack, 0u);

  // Every pack has the pack size; the system header comes first and again
  // only after more than 4.9 s of clock.
  std::vector<double> systemHeaders;
  // Starts below 0 so that a first clock of 0 passes; from then on the clock must strictly rise.
  double lastScr = -1;
  for (std::size_t at = 0; at < sink_.bytes.size(); at += kPack) {
    const std::uint8_t* pack = sink_.bytes.data() + at;
    ASSERT_EQ((std::vector<std::uint8_t>(pack, pack + 4)), (std::vector<std::uint8_t>{0, 0, 1, 0xBA})) << at;
    const double scr = ScrSeconds(pack);
    EXPECT_GT(scr, lastScr) << at;
    lastScr = scr;
    // A pack header without stuffing is 14 bytes long, so the next start code begins at byte 14;
    // 0xBB marks a system header.
    if (pack[14] == 0 && pack[15] == 0 && pack[16] == 1 && pack[17] == 0xBB) systemHeaders.push_back(scr);
  }
  // 12 s of source has room for headers near 0, 4.9 and 9.8 s, while a fourth would fall after the
  // end.
  ASSERT_EQ(systemHeaders.size(), 3u);
  EXPECT_EQ(systemHeaders[0], ScrSeconds(sink_.bytes.data()));
  EXPECT_GT(systemHeaders[1] - systemHeaders[0], 4.9);
  EXPECT_LT(systemHeaders[1] - systemHeaders[0], 5.0);

  const std::string path = SaveOutput("Müller 山田.mpg");
  const std::vector<StreamUnit> back = DemuxUnits(path);
  EXPECT_EQ(TrackData(back, UnitTrack::Video), TrackData(units, UnitTrack::Video));
  EXPECT_EQ(TrackData(back, UnitTrack::Audio), TrackData(units, UnitTrack::Audio));
  // Decodes the whole file and expects no output, so a single warning fails the test.
  EXPECT_EQ(RunCommand("ffmpeg -nostdin -v warning -threads 1 -i " + Quoted(path) + " -f null -"), "");

  const std::string peer = Scratch() + "peer.mpg";
  ASSERT_TRUE(RunFfmpeg({"-i", Source("mp2"), "-c", "copy", "-f", "vob", peer}));
  const std::vector<std::string> ours = FrameChecksums(path);
  const std::vector<std::string> theirs = FrameChecksums(peer);
  // Must stop here on a mismatch, since the loop below indexes both lists.
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_EQ(ours.size(), units.size());
  for (std::size_t line = 0; line < ours.size(); ++line) {
    if (ours[line] == theirs[line]) continue;
    // ffmpeg's own muxer leaves an occasional picture without its time
    // stamp; everything else of the line must agree.
    const std::string none = ", -9223372036854775808,";
    std::string expected = theirs[line];
    const std::size_t at = expected.find(none);
    ASSERT_NE(at, std::string::npos) << ours[line] << " / " << theirs[line];
    // Cuts the presentation time out of both lines and compares the rest. Ours, "0, 3600, 7200,
    // 3600, ...", becomes "0, 3600, 3600, ...", and theirs loses its placeholder the same way;
    // size() - 1 keeps the comma that closes it.
    const std::size_t dtsEnd = ours[line].find(',', ours[line].find(',') + 1);
    const std::size_t ptsEnd = ours[line].find(',', dtsEnd + 1);
    EXPECT_EQ(ours[line].substr(0, dtsEnd) + ours[line].substr(ptsEnd),
              expected.substr(0, at) + expected.substr(at + none.size() - 1))
        << ours[line] << " / " << theirs[line];
  }

  const std::string info = RunCommand("mediainfo --Output='General;%Format%' " + Quoted(path)) +
                           RunCommand("mediainfo --Output='Video;%Format%' " + Quoted(path)) +
                           RunCommand("mediainfo --Output='Audio;%Format%' " + Quoted(path));
  EXPECT_NE(info.find("MPEG-PS"), std::string::npos) << info;
  EXPECT_NE(info.find("MPEG Video"), std::string::npos) << info;
  EXPECT_NE(info.find("MPEG Audio"), std::string::npos) << info;
}

TEST_F(MPEG2MuxerPs, Ac3TravelsInPrivateStreamOneAndReadsBackUnitForUnit) {
  const std::vector<StreamUnit> units = Source("ac3", "ac3", 3);
  if (units.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
  audio_.streamType = 0x4;
  audio_.streamId = 0;  // the first AC-3 sub-stream
  UMC::MPEG2Muxer muxer;
  ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  ASSERT_EQ(MuxAll(muxer, units), UMC::UMC_ERR_END_OF_STREAM);
  // The system header lists private stream 1 once, with scale 1.
  ASSERT_EQ(sink_.bytes[17], 0xBB);
  // The system header starts at byte 14 and its stream entries at byte 26, three bytes each. 0xE1
  // 0xE8 after id 0xE0 holds two fixed bits, the scale bit and the size 0x1E8, 488 units of 1024
  // bytes; 0xE0 0x0F after 0xBD gives 15 such units.
  EXPECT_EQ((std::vector<std::uint8_t>(sink_.bytes.begin() + 26, sink_.bytes.begin() + 32)),
            (std::vector<std::uint8_t>{0xE0, 0xE1, 0xE8, 0xBD, 0xE0, 0x0F}));
  const std::string path = SaveOutput("ac3.mpg");
  const std::vector<StreamUnit> back = DemuxUnits(path);
  EXPECT_EQ(TrackData(back, UnitTrack::Video), TrackData(units, UnitTrack::Video));
  EXPECT_EQ(TrackData(back, UnitTrack::Audio), TrackData(units, UnitTrack::Audio));
  EXPECT_EQ(RunCommand("ffmpeg -nostdin -v warning -threads 1 -i " + Quoted(path) + " -f null -"), "");
  const std::string probed =
      RunCommand("ffprobe -v error -show_entries stream=codec_name,id -of csv=p=0 " + Quoted(path));
  // The streamId of 0 is read back as sub-stream id 0x80.
  EXPECT_NE(probed.find("ac3,0x80"), std::string::npos) << probed;
}

TEST_F(MPEG2MuxerPs, LpcmSoundsAsItCame) {
  const std::vector<StreamUnit> source = Source("lpcm-video", "mp2", 2);
  if (source.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
  // 48 kHz 16-bit stereo in frames of 10 ms, a ramp in each channel.
  std::vector<StreamUnit> units;
  std::vector<std::uint8_t> pcm;
  for (int frame = 0; frame < 200; ++frame) {
    // -1 stands for no decoding time; the sort below then falls back on the presentation time. 480
    // samples at 48 kHz make the 10 ms step.
    StreamUnit unit{UnitTrack::Audio, {}, 0.5 + frame * 0.01, -1};
    for (int sample = 0; sample < 480; ++sample) {
      // The ramp reaches 95999, so the cast wraps it into 16 bits: 40000 becomes -25536.
      const auto left = static_cast<std::int16_t>(frame * 480 + sample);
      const auto right = static_cast<std::int16_t>(-left);
      for (const std::int16_t value : {left, right}) {
        // Low byte first, the order of the s16le file that the result is compared with.
        unit.data.push_back(static_cast<std::uint8_t>(value & 0xFF));
        unit.data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
      }
    }
    pcm.insert(pcm.end(), unit.data.begin(), unit.data.end());
    units.push_back(std::move(unit));
  }
  for (const StreamUnit& unit : source)
    if (unit.track == UnitTrack::Video) units.push_back(unit);
  // The video was appended after all the audio, so the two are interleaved here by decoding time.
  // Sorting by presentation time would pull B pictures ahead of later-shown pictures they depend
  // on; stable_sort keeps the order of units with equal times.
  std::stable_sort(units.begin(), units.end(), [](const StreamUnit& a, const StreamUnit& b) {
    const double at = a.decodingTime >= 0 ? a.decodingTime : a.presentationTime;
    const double bt = b.decodingTime >= 0 ? b.decodingTime : b.presentationTime;
    return at < bt;
  });
  audio_.streamType = 0x2;
  audio_.streamId = 0xA0;
  audio_.samplingRate = 48000;
  audio_.bitsPerSample = 16;
  audio_.channels = 2;
  UMC::MPEG2Muxer muxer;
  ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  ASSERT_EQ(MuxAll(muxer, units), UMC::UMC_ERR_END_OF_STREAM);
  const std::string path = SaveOutput("lpcm.mpg");
  EXPECT_EQ(RunCommand("ffmpeg -nostdin -v warning -threads 1 -i " + Quoted(path) + " -f null -"), "");
  const std::string raw = Scratch() + "lpcm.raw";
  ASSERT_TRUE(RunFfmpeg({"-i", path, "-map", "0:a", "-f", "s16le", raw}));
  std::ifstream file(raw, std::ios::binary);
  const std::vector<std::uint8_t> decoded{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // 96000 samples of 4 bytes make 384000. The plain comparison keeps a failure from printing both
  // vectors; the sizes tell lost bytes from altered ones.
  EXPECT_TRUE(decoded == pcm) << decoded.size() << " of " << pcm.size();
  const std::string probed =
      RunCommand("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 " + Quoted(path));
  EXPECT_NE(probed.find("pcm_dvd,48000,2"), std::string::npos) << probed;
}

TEST_F(MPEG2MuxerPs, BadSetupsAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    std::int32_t videoType;
    std::int32_t audioType;
    std::int32_t audioId;
    std::int32_t rate;
    UMC::Status expected;
  } cases[] = {
      {"h264", 384, 0x100, 0xC0, 48000, UMC::UMC_ERR_UNSUPPORTED},
      {"aac", 18, 0x800, 0xC0, 48000, UMC::UMC_ERR_UNSUPPORTED},
      {"lpcm 44.1 kHz", 18, 0x2, 0xA0, 44100, UMC::UMC_ERR_UNSUPPORTED},
      {"audio id out of its row", 18, 0x100, 0xE0, 48000, UMC::UMC_ERR_INVALID_PARAMS},
      {"ac-3 id in the audio row", 18, 0x4, 0xC0, 48000, UMC::UMC_ERR_INVALID_PARAMS},
      {"lpcm 48 kHz", 18, 0x2, 0xA0, 48000, UMC::UMC_OK},
  };
  // The last row differs from the 44.1 kHz one in the rate alone, which shows that the rate caused
  // that refusal. Values set here stay in the fixture, so each round sets them all.
  for (const auto& each : cases) {
    video_.streamType = each.videoType;
    audio_.streamType = each.audioType;
    audio_.streamId = each.audioId;
    audio_.samplingRate = each.rate;
    audio_.bitsPerSample = 16;
    audio_.channels = 2;
    UMC::MPEG2Muxer muxer;
    EXPECT_EQ(muxer.Init(&params_), each.expected) << each.name;
  }
  // The rest is left over from the accepted row, so the track type alone is at fault.
  tracks_[1].type = UMC::DATA_TRACK;
  UMC::MPEG2Muxer muxer;
  EXPECT_EQ(muxer.Init(&params_), UMC::UMC_ERR_INVALID_PARAMS);
  // Holds for the accepted row too: a muxer that is set up and dropped without data writes
  // nothing.
  EXPECT_TRUE(sink_.bytes.empty());
}

TEST_F(MPEG2MuxerPs, AFailedWriteLeavesWholePacksBehind) {
  const std::vector<StreamUnit> units = Source("fail", "mp2", 2);
  if (units.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
  // The limit lies 1000 bytes into the 41st pack, yet just 40 * 2048 = 81920 bytes are kept, so no
  // part of the broken pack is left behind.
  sink_.failFrom = kPack * 40 + 1000;
  UMC::MPEG2Muxer muxer;
  ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  EXPECT_EQ(MuxAll(muxer, units), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(sink_.bytes.size(), kPack * 40);
}

TEST_F(MPEG2MuxerPs, ElementaryTypesWriteTheFirstTrackAsItCame) {
  const std::vector<StreamUnit> units = Source("es", "mp2", 1);
  if (units.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
  std::vector<std::uint8_t> video;
  for (const StreamUnit& unit : units)
    if (unit.track == UnitTrack::Video) video.insert(video.end(), unit.data.begin(), unit.data.end());
  for (const std::int32_t type : {0x1010, 0x1210, 0x7777}) {
    // sink_ outlives the muxer of each round, so it is emptied to compare one round's output at a
    // time.
    sink_.bytes.clear();
    params_.systemType = type;
    params_.trackCount = 2;
    UMC::MPEG2Muxer muxer;
    ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK) << type;
    for (const StreamUnit& unit : units) {
      if (unit.track != UnitTrack::Video) continue;
      UMC::MediaData sample;
      sample.AttachBuffer(const_cast<std::uint8_t*>(unit.data.data()), unit.data.size());
      sample.SetDataSize(unit.data.size());
      sample.SetTimes(unit.presentationTime, unit.decodingTime);
      ASSERT_EQ(muxer.PutData(&sample, 0), UMC::UMC_OK) << type;
    }
    EXPECT_EQ(muxer.PutEndOfStream(1), UMC::UMC_ERR_INVALID_PARAMS) << type;  // only the first track
    // The end is written at once.
    EXPECT_EQ(muxer.PutEndOfStream(0), UMC::UMC_ERR_END_OF_STREAM) << type;
    EXPECT_EQ(muxer.Flush(), UMC::UMC_ERR_END_OF_STREAM) << type;
    EXPECT_TRUE(sink_.bytes == video) << type;
  }
  params_.systemType = 0x1020;  // audio types want an audio track first
  UMC::MPEG2Muxer muxer;
  EXPECT_EQ(muxer.Init(&params_), UMC::UMC_ERR_INVALID_PARAMS);
}

TEST_F(MPEG2MuxerPs, ThePesTypeWritesPacksOfTheFirstTrackOnly) {
  const std::vector<StreamUnit> units = Source("pes", "mp2", 1);
  if (units.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
  params_.systemType = UMC::MPEG2_PES_STREAM;
  UMC::MPEG2Muxer muxer;
  ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  EXPECT_EQ(muxer.TrackCount(), 1);
  std::vector<StreamUnit> video;
  for (const StreamUnit& unit : units)
    if (unit.track == UnitTrack::Video) video.push_back(unit);
  // Lowered for the end-of-stream loop in MuxAll; the muxer is already set up and has no track 1
  // to end.
  params_.trackCount = 1;
  ASSERT_EQ(MuxAll(muxer, video), UMC::UMC_ERR_END_OF_STREAM);
  ASSERT_EQ(sink_.bytes.size() % kPack, 0u);
  const std::string path = SaveOutput("pes.mpg");
  EXPECT_EQ(TrackData(DemuxUnits(path), UnitTrack::Video), TrackData(units, UnitTrack::Video));
}

}  // namespace
