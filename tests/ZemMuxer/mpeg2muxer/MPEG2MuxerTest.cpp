/*
 * Runs the muxer end to end on H.264 and AAC units, on other codings made by ffmpeg, and on LPCM
 * built here, then checks the stream it writes. A test adjusts the shared parameters, calls Init,
 * and lets MuxAll feed the units in order, end both tracks and flush into a sink in memory. The
 * bytes are then parsed in place or saved to a temporary folder, where DemuxUnits, ffmpeg,
 * ffprobe, tsreport or tsinfo reads them back. Further tests cover the clock in the packets,
 * refused setups and a sink that fails midway.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "MuxerOutput.h"
#include "PesPackets.h"
#include "TransportStreamUnits.h"
#include "ZemMuxer/mpeg2muxer/MPEG2Muxer.h"
#include "support/TemporaryFolder.h"

namespace {

// The parameters are linked by pointer: params_ points to tracks_ and sink_, and tracks_ to video_
// and audio_. A test can therefore change a field of video_ or audio_ and the next Init reads it,
// with nothing to link again.
class MPEG2MuxerTs : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the fields below stay unset, and the test body does not
    // run.
    if (GeneratedTransportStreamUnits().empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
    video_.streamType = 384;  // H.264
    video_.bitrate = 2000000;
    video_.frameRate = 25;
    // The tests look for the tracks on PIDs of the same value as these IDs: 0xE0 is 224 and 0xC0
    // is 192 in the tsreport calls.
    video_.streamId = 0xE0;
    audio_.streamType = 0x800;  // AAC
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
    params_.trackCount = 2;
    params_.tracks = tracks_;
    params_.dataWriter = &sink_;
    // The PMT takes this PID, so no track may use it; BadSetupsAreRefusedBeforeAnythingIsWritten
    // tries just that.
    params_.pmtPid = 256;
  }

  // Puts every unit, ends both tracks and flushes; the first failure.
  UMC::Status MuxAll(UMC::MPEG2Muxer& muxer) { return MuxAll(muxer, GeneratedTransportStreamUnits()); }

  // Returns the first status that is not UMC_OK. On a full run that is the status of Flush, which
  // the tests expect to be UMC_ERR_END_OF_STREAM, so that value means success here and UMC_OK
  // would be a failure.
  UMC::Status MuxAll(UMC::MPEG2Muxer& muxer, const std::vector<StreamUnit>& units) {
    for (const StreamUnit& unit : units) {
      UMC::MediaData sample;
      // The cast only serves the non-const parameter of AttachBuffer. The same units are the
      // expected data of later comparisons, so nothing may write through this pointer.
      sample.AttachBuffer(const_cast<std::uint8_t*>(unit.data.data()), unit.data.size());
      sample.SetDataSize(unit.data.size());
      // Times move 10 s later. A negative decoding time means there is none and must stay -1:
      // shifted like the others it would become 9 and pass for a real stamp.
      sample.SetTimes(unit.presentationTime + 10, unit.decodingTime >= 0 ? unit.decodingTime + 10 : -1);
      // The index is the position in tracks_, video at 0 and audio at 1.
      const UMC::Status status = muxer.PutData(&sample, unit.track == UnitTrack::Video ? 0 : 1);
      if (status != UMC::UMC_OK) return status;
    }
    // Both tracks have to be ended before Flush, which can then write out what is still held back.
    for (std::int32_t track = 0; track < 2; ++track) {
      if (const UMC::Status status = muxer.PutEndOfStream(track); status != UMC::UMC_OK) return status;
    }
    return muxer.Flush();
  }

  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a command opens the returned path.
  std::string SaveOutput(const char* name) const {
    const std::string path = Scratch() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(sink_.bytes.data()), static_cast<std::streamsize>(sink_.bytes.size()));
    return path;
  }

  // Made in a folder of its own, which goes with the test.
  std::string Scratch() const { return folder_.Path().string() + "/"; }

  TemporaryFolder folder_;
  UMC::sVideoStreamInfo video_;
  UMC::sAudioStreamInfo audio_;
  UMC::TrackParams tracks_[2];
  UMC::MPEG2MuxerParams params_;
  // Size and content checks cover the whole vector, so a test that muxes several times clears
  // bytes before each run.
  VectorWriter sink_;
};

// Compares what was read back with what went in, then lets external tools judge the same file.
TEST_F(MPEG2MuxerTs, H264AndAacGiveAStreamThatReadsBackUnitForUnit) {
  params_.systemType = UMC::MPEG2_TRANSPORT_STREAM;
  UMC::MPEG2Muxer muxer;
  ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  ASSERT_EQ(MuxAll(muxer), UMC::UMC_ERR_END_OF_STREAM);
  ASSERT_EQ(sink_.bytes.size() % 188, 0u);
  const std::string path = SaveOutput("mpeg2muxer-h264-aac.ts");

  const std::vector<StreamUnit> back = DemuxUnits(path);
  const std::vector<StreamUnit>& source = GeneratedTransportStreamUnits();
  ASSERT_EQ(back.size(), source.size());
  // These point into source and back, neither of which changes while they are in use.
  std::vector<const StreamUnit*> sourceVideo, backVideo;
  for (const StreamUnit& unit : source)
    if (unit.track == UnitTrack::Video) sourceVideo.push_back(&unit);
  for (const StreamUnit& unit : back)
    if (unit.track == UnitTrack::Video) backVideo.push_back(&unit);
  ASSERT_EQ(backVideo.size(), sourceVideo.size());
  for (std::size_t index = 0; index < sourceVideo.size(); ++index) {
    ASSERT_EQ(backVideo[index]->data, sourceVideo[index]->data) << index;
    // Times are compared relative to the first picture, which cancels the 10 s added by MuxAll.
    // The tolerance covers rounding to 90 kHz stamps: one tick is about 0.000011 s, so 1e-4 allows
    // some nine ticks.
    EXPECT_NEAR(backVideo[index]->presentationTime - backVideo[0]->presentationTime,
                sourceVideo[index]->presentationTime - sourceVideo[0]->presentationTime, 1e-4)
        << index;
  }

  // The null output throws the decoded pictures and sound away; what counts is that decoding at
  // warning level prints nothing.
  EXPECT_EQ(RunCommand("ffmpeg -v warning -threads 1 -i " + Quoted(path) + " -f null -"), "");
  // PID 0 holds the PAT, 256 the PMT, 224 the video and 192 the audio.
  for (const char* pid : {"0", "256", "224", "192"}) {
    // tsreport leaves its counter list in the working folder.
    const std::string report =
        RunCommand("cd " + Quoted(Scratch()) + " && tsreport -cnt " + std::string(pid) + " " + Quoted(path));
    // Shows that the tool did read packets. Without this an empty report would pass the next
    // check, which only asks that a word is absent.
    EXPECT_NE(report.find("Read "), std::string::npos) << report;
    EXPECT_EQ(report.find("discontinuity"), std::string::npos) << report;
    EXPECT_NE(report.find("Bad (>.1s) gaps: 0,"), std::string::npos) << report;
  }
  const std::string programs =
      RunCommand("ffprobe -v error -show_entries stream=codec_name,id -of csv=p=0 " + Quoted(path));
  EXPECT_NE(programs.find("h264,0xe0"), std::string::npos) << programs;
  EXPECT_NE(programs.find("aac,0xc0"), std::string::npos) << programs;
}

// The units of one track, in order.
std::vector<std::vector<std::uint8_t>> TrackData(const std::vector<StreamUnit>& units, UnitTrack track) {
  std::vector<std::vector<std::uint8_t>> data;
  for (const StreamUnit& unit : units)
    if (unit.track == track) data.push_back(unit.data);
  return data;
}

// Takes each case through encoding, demuxing, muxing and demuxing again. Only the bytes of the
// units are compared here, not their times.
TEST_F(MPEG2MuxerTs, OtherCodingsReadBackUnitForUnit) {
  struct Case {
    const char* name;
    std::vector<std::string> codecs;
    // These are the stream types given to the muxer and have to match the encoders in codecs: 18
    // goes with mpeg2video, 512 with libx265, 0x100 with mp2 and 0x4 with ac3.
    std::int32_t videoType;
    std::int32_t audioType;
    // One codec and ID pair as ffprobe prints it. The first two cases look for the video, the last
    // for the AC-3 sound.
    const char* probed;
  };
  const Case cases[] = {
      {"mpeg2-mp2", {"-c:v", "mpeg2video", "-c:a", "mp2"}, 18, 0x100, "mpeg2video,0xe0"},
      {"hevc-aac", {"-c:v", "libx265", "-x265-params", "log-level=none", "-c:a", "aac"}, 512, 0x800, "hevc,0xe0"},
      {"mpeg2-ac3", {"-c:v", "mpeg2video", "-c:a", "ac3"}, 18, 0x4, "ac3,0xc0"},
  };
  for (const Case& c : cases) {
    const std::string source = Scratch() + "mpeg2muxer-source-" + c.name + ".ts";
    // Two seconds of a test picture and a tone. The 25 pictures a second agree with the frameRate
    // set in SetUp, which the loop leaves alone.
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=duration=2:size=320x240:rate=25",
                                       "-f", "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=48000"};
    arguments.insert(arguments.end(), c.codecs.begin(), c.codecs.end());
    arguments.insert(arguments.end(), {"-f", "mpegts", source});
    ASSERT_TRUE(RunFfmpeg(arguments)) << c.name;
    // The source goes through the same DemuxUnits as the result, so both sides are cut into units
    // in the same way.
    const std::vector<StreamUnit> units = DemuxUnits(source);
    ASSERT_FALSE(units.empty()) << c.name;
    video_.streamType = c.videoType;
    audio_.streamType = c.audioType;
    sink_.bytes.clear();
    params_.systemType = UMC::MPEG2_TRANSPORT_STREAM;
    UMC::MPEG2Muxer muxer;
    ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK) << c.name;
    ASSERT_EQ(MuxAll(muxer, units), UMC::UMC_ERR_END_OF_STREAM) << c.name;
    const std::string path = SaveOutput((std::string("mpeg2muxer-") + c.name + ".ts").c_str());
    const std::vector<StreamUnit> back = DemuxUnits(path);
    EXPECT_EQ(TrackData(back, UnitTrack::Video), TrackData(units, UnitTrack::Video)) << c.name;
    EXPECT_EQ(TrackData(back, UnitTrack::Audio), TrackData(units, UnitTrack::Audio)) << c.name;
    EXPECT_EQ(RunCommand("ffmpeg -v warning -threads 1 -i " + Quoted(path) + " -f null -"), "") << c.name;
    const std::string probed =
        RunCommand("ffprobe -v error -show_entries stream=codec_name,id -of csv=p=0 " + Quoted(path));
    EXPECT_NE(probed.find(c.probed), std::string::npos) << c.name << probed;
  }
}

TEST_F(MPEG2MuxerTs, LpcmTravelsWithItsSubHeaderAndSoundsAsItCame) {
  // 48 kHz 16-bit stereo in units of 10 ms, a ramp in each channel, beside
  // the H.264 video; the video's rate is low, so the sound carries the PCR.
  std::vector<StreamUnit> units;
  for (const StreamUnit& unit : GeneratedTransportStreamUnits())
    if (unit.track == UnitTrack::Video) units.push_back(unit);
  // The sound starts with the first video unit, at its decoding time or, if it has none, its
  // presentation time.
  const double start = units.front().decodingTime >= 0 ? units.front().decodingTime : units.front().presentationTime;
  std::vector<std::uint8_t> pcm;
  for (int frame = 0; frame < 200; ++frame) {
    StreamUnit unit{UnitTrack::Audio, {}, start + frame * 0.01, -1};
    for (int sample = 0; sample < 480; ++sample) {
      // The ramp runs on from unit to unit and passes 32767 in frame 68, as 68 * 480 + 128 =
      // 32768; the cast then wraps it to -32768.
      const auto left = static_cast<std::int16_t>(frame * 480 + sample);
      const auto right = static_cast<std::int16_t>(-left);
      for (const std::int16_t value : {left, right}) {
        // Low byte first, left before right: a left sample of 258 goes in as 2, 1. A unit holds
        // 480 * 2 * 2 = 1920 bytes.
        unit.data.push_back(static_cast<std::uint8_t>(value & 0xFF));
        unit.data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
      }
    }
    // Has to come before the move below, which empties the unit.
    pcm.insert(pcm.end(), unit.data.begin(), unit.data.end());
    units.push_back(std::move(unit));
  }
  // The muxer is fed both tracks in time order, so the sound, appended after all the video, has to
  // be merged in. The sort is stable, so at equal times the video unit stays ahead of the audio
  // unit.
  std::stable_sort(units.begin(), units.end(), [](const StreamUnit& a, const StreamUnit& b) {
    const double at = a.decodingTime >= 0 ? a.decodingTime : a.presentationTime;
    const double bt = b.decodingTime >= 0 ? b.decodingTime : b.presentationTime;
    return at < bt;
  });
  params_.systemType = UMC::MPEG2_TRANSPORT_STREAM;
  video_.bitrate = 800000;
  audio_.streamType = 0x2;
  // Rate, width and channels make 48000 * 16 * 2 = 1536000 bit/s, well above the 800000 given to
  // the video.
  audio_.samplingRate = 48000;
  audio_.bitsPerSample = 16;
  audio_.channels = 2;
  UMC::MPEG2Muxer muxer;
  ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  ASSERT_EQ(MuxAll(muxer, units), UMC::UMC_ERR_END_OF_STREAM);
  const std::string path = SaveOutput("mpeg2muxer-lpcm.ts");

  const std::vector<std::vector<std::uint8_t>> pes = PesPacketsOf(sink_.bytes, 0xC0);
  ASSERT_EQ(pes.size(), 200u);
  std::vector<std::uint8_t> samples;
  // The number expected of the first frame in each unit. It runs modulo 20, and with six frames a
  // unit it goes 0, 6, 12, 18, 4 and so on.
  std::uint32_t frameNumber = 0;
  for (std::size_t index = 0; index < pes.size(); ++index) {
    const LpcmPes lpcm = ReadLpcmPes(pes[index]);
    ASSERT_EQ(lpcm.fault, "") << index;
    // The 10 is the shift added by MuxAll.
    EXPECT_NEAR(lpcm.pts, 10 + start + static_cast<double>(index) * 0.01, 1e-4) << index;
    // 1920 bytes are six 320-byte frames, the first at the payload's start.
    EXPECT_EQ(lpcm.frames, 6) << index;
    // The pointer is 4 more than the offset of the first frame in the samples, so offset 0 is
    // written as 4.
    EXPECT_EQ(lpcm.firstUnitPointer, 4) << index;
    EXPECT_EQ(lpcm.frameNumber, frameNumber) << index;
    EXPECT_EQ(lpcm.format, 0x09) << index;
    frameNumber = (frameNumber + 6) % 20;
    samples.insert(samples.end(), lpcm.samples.begin(), lpcm.samples.end());
  }
  // All 200 * 1920 = 384000 bytes have to match, in the byte order in which they were put in.
  EXPECT_TRUE(samples == pcm) << samples.size() << " of " << pcm.size();

  const std::string tables = RunCommand("tsinfo -v " + Quoted(path));
  EXPECT_NE(tables.find("PCR PID 00c0 (192)"), std::string::npos) << tables;
  // The track set up as 0x2 appears in the PMT as stream type 0x83, which is 131.
  EXPECT_NE(tables.find("PID 00c0 ( 192) -> Stream type 83 (131)"), std::string::npos) << tables;
  for (const char* pid : {"0", "256", "224", "192"}) {
    const std::string report =
        RunCommand("cd " + Quoted(Scratch()) + " && tsreport -cnt " + std::string(pid) + " " + Quoted(path));
    EXPECT_NE(report.find("Read "), std::string::npos) << report;
    EXPECT_EQ(report.find("discontinuity"), std::string::npos) << report;
    EXPECT_NE(report.find("Bad (>.1s) gaps: 0,"), std::string::npos) << report;
  }
  // libavformat knows no codec for the type without a registration
  // descriptor, but finds one packet per unit on the PID.
  const std::string probed =
      RunCommand("ffprobe -v error -count_packets -show_entries stream=id,nb_read_packets -of csv=p=0 " + Quoted(path));
  EXPECT_NE(probed.find("0xc0,200"), std::string::npos) << probed;
  // The video beside it is untouched.
  EXPECT_EQ(TrackData(DemuxUnits(path), UnitTrack::Video),
            TrackData(GeneratedTransportStreamUnits(), UnitTrack::Video));
}

// Walks the packets and measures the widest step between neighbouring PCR values on the video PID,
// in stream time and not in bytes.
TEST_F(MPEG2MuxerTs, PcrComesAtLeastEveryTenthOfASecond) {
  params_.systemType = UMC::MPEG2_TRANSPORT_STREAM;
  UMC::MPEG2Muxer muxer;
  ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  ASSERT_EQ(MuxAll(muxer), UMC::UMC_ERR_END_OF_STREAM);
  double last = -1;
  double widest = 0;
  int pcrs = 0;
  for (std::size_t at = 0; at + 188 <= sink_.bytes.size(); at += 188) {
    const std::uint8_t* packet = sink_.bytes.data() + at;
    // The 13-bit PID is the low five bits of byte 1 followed by byte 2.
    const int pid = (packet[1] & 0x1F) << 8 | packet[2];
    // A PCR needs an adaptation field, a length other than 0 and the PCR flag. The length is
    // tested before the flags because at length 0 byte 5 is no longer part of the field.
    if (pid != 0xE0 || (packet[3] & 0x20) == 0 || packet[4] == 0 || (packet[5] & 0x10) == 0) continue;
    // The 33-bit base spans four whole bytes and the top bit of a fifth. The 27 MHz extension is
    // left out, which costs less than one tick of 90 kHz.
    const std::uint64_t base = std::uint64_t{packet[6]} << 25 | std::uint64_t{packet[7]} << 17 |
                               std::uint64_t{packet[8]} << 9 | std::uint64_t{packet[9]} << 1 | packet[10] >> 7;
    const double seconds = static_cast<double>(base) / 90000;
    // A negative last means no PCR has been seen yet, so the first one makes no gap.
    if (last >= 0) widest = std::max(widest, seconds - last);
    ASSERT_GE(seconds, last);
    last = seconds;
    ++pcrs;
  }
  // Keeps the next check from passing on nothing: with no PCR found, widest would still be 0.
  EXPECT_GT(pcrs, 40);
  EXPECT_LE(widest, 0.1);
}

// Muxes the same units once with clock stamps and once with zero stamps. A packet is then 192
// bytes, a 4-byte prefix and the usual 188.
TEST_F(MPEG2MuxerTs, TimeStampedPacketsCarryTheClockOrZero) {
  for (const std::int32_t type : {UMC::MPEG2_TTS_STREAM, UMC::MPEG2_TTS_ZERO_STREAM}) {
    sink_.bytes.clear();
    params_.systemType = type;
    UMC::MPEG2Muxer muxer;
    ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
    ASSERT_EQ(MuxAll(muxer), UMC::UMC_ERR_END_OF_STREAM);
    ASSERT_EQ(sink_.bytes.size() % 192, 0u);
    std::uint32_t previous = 0;
    bool rising = true;
    bool allZero = true;
    int pcrs = 0;
    for (std::size_t at = 0; at < sink_.bytes.size(); at += 192) {
      const std::uint8_t* prefix = sink_.bytes.data() + at;
      ASSERT_EQ(prefix[4], 0x47) << at;
      const std::uint32_t stamp =
          std::uint32_t{prefix[0]} << 24 | std::uint32_t{prefix[1]} << 16 | std::uint32_t{prefix[2]} << 8 | prefix[3];
      if (stamp != 0) allZero = false;
      // Equal neighbours are allowed. The check relies on a short stream, since a 32-bit count at
      // 27 MHz wraps after about 159 s.
      if (at > 0 && stamp < previous) rising = false;
      previous = stamp;
      // A packet that carries the PCR is stamped with the same clock: the
      // low 32 bits of its 27 MHz value, up to the rounding of the PCR.
      const std::uint8_t* packet = prefix + 4;
      if ((packet[3] & 0x20) == 0 || packet[4] == 0 || (packet[5] & 0x10) == 0) continue;
      const std::uint64_t base = std::uint64_t{packet[6]} << 25 | std::uint64_t{packet[7]} << 17 |
                                 std::uint64_t{packet[8]} << 9 | std::uint64_t{packet[9]} << 1 | packet[10] >> 7;
      const std::uint64_t extension = (std::uint64_t{packet[10]} & 1) << 8 | packet[11];
      // One base tick is 300 ticks of 27 MHz, so a base of 90000 gives 27000000. The cast keeps
      // the low 32 bits, the same width as the stamp.
      const auto pcr = static_cast<std::uint32_t>(base * 300 + extension);
      if (type == UMC::MPEG2_TTS_STREAM) {
        // The subtraction is unsigned: the PCR may equal the stamp or be one above it, while a PCR
        // below it wraps to a huge value and fails.
        EXPECT_LE(pcr - stamp, 1u) << at;
      }
      ++pcrs;
    }
    EXPECT_GT(pcrs, 40);
    if (type == UMC::MPEG2_TTS_ZERO_STREAM) {
      EXPECT_TRUE(allZero);
    } else {
      EXPECT_FALSE(allZero);
      EXPECT_TRUE(rising);
    }
    // Both rounds use this name; the second replaces the file of the first.
    const std::string path = SaveOutput("mpeg2muxer-tts.m2ts");
    const std::string packets = RunCommand(
        "ffprobe -v error -f mpegts -count_packets -show_entries stream=codec_name,nb_read_packets -of csv=p=0 " +
        Quoted(path));
    std::size_t video = 0, audio = 0;
    // The conditional yields the counter itself, so the increment lands on one of the two.
    for (const StreamUnit& unit : GeneratedTransportStreamUnits()) ++(unit.track == UnitTrack::Video ? video : audio);
    // The line break ends the number; without it an expected 50 would also be found in 500.
    EXPECT_NE(packets.find("h264," + std::to_string(video) + "\n"), std::string::npos) << packets;
    EXPECT_NE(packets.find("aac," + std::to_string(audio) + "\n"), std::string::npos) << packets;
  }
}

// Uses one muxer for all the attempts, so it also shows that a refused Init does not stop a later
// one from succeeding.
TEST_F(MPEG2MuxerTs, BadSetupsAreRefusedBeforeAnythingIsWritten) {
  params_.systemType = UMC::MPEG2_TRANSPORT_STREAM;
  UMC::MPEG2Muxer muxer;
  // 8191 is the PID of null packets, 15 lies in the range reserved by the transport stream
  // standard, and 256 is already the PMT's.
  for (const std::int32_t pid : {8191, 15, 256}) {
    audio_.streamId = pid;
    EXPECT_EQ(muxer.Init(&params_), UMC::UMC_ERR_INVALID_PARAMS) << pid;
  }
  audio_.streamId = 0xC0;
  // LPCM of 44.1 kHz, after the video track was set up: the sub-stream
  // header cannot say so.
  audio_.streamType = 0x2;
  audio_.samplingRate = 44100;
  audio_.bitsPerSample = 16;
  audio_.channels = 2;
  EXPECT_EQ(muxer.Init(&params_), UMC::UMC_ERR_UNSUPPORTED);
  // The refused Init leaves nothing half set up: Flush reports an uninitialised muxer, and track 0
  // has no output time to give.
  EXPECT_EQ(muxer.Flush(), UMC::UMC_ERR_NOT_INITIALIZED);
  double time = 0;
  EXPECT_EQ(muxer.GetOutputTime(0, time), UMC::UMC_ERR_INVALID_PARAMS);
  // Back to AAC, so that only the number of tracks can be wrong from here on.
  audio_.streamType = 0x800;
  // The copies all point to audio_ at first; the loop gives each its own info. Both vectors have
  // their full size beforehand, so the stored addresses stay valid.
  std::vector<UMC::TrackParams> many(34, tracks_[1]);
  std::vector<UMC::sAudioStreamInfo> infos(34, audio_);
  for (std::size_t index = 0; index < many.size(); ++index) {
    // An ID of 0 does not count as a clash: 33 tracks that share it are accepted below.
    infos[index].streamId = 0;
    many[index].audioInfo = &infos[index];
  }
  params_.tracks = many.data();
  params_.trackCount = 34;
  EXPECT_EQ(muxer.Init(&params_), UMC::UMC_ERR_INVALID_PARAMS);
  params_.trackCount = 33;
  EXPECT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  // Covers the successful Init as well, which has not written anything either.
  EXPECT_TRUE(sink_.bytes.empty());
}

TEST_F(MPEG2MuxerTs, AFailedWriteLeavesWholePacketsBehind) {
  params_.systemType = UMC::MPEG2_TRANSPORT_STREAM;
  // Byte 18850 lies 50 bytes into the packet at index 100. The sink must end at 18800, with no
  // part of that packet in it.
  sink_.failFrom = 188 * 100 + 50;
  UMC::MPEG2Muxer muxer;
  ASSERT_EQ(muxer.Init(&params_), UMC::UMC_OK);
  // The failure reaches the caller through whichever of PutData, PutEndOfStream and Flush ran into
  // it.
  EXPECT_EQ(MuxAll(muxer), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(sink_.bytes.size(), 188u * 100);
}

}  // namespace
