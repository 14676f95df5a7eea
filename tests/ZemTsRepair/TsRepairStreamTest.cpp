// Repair of whole test streams through the exports, checked by reading the
// result back and by ffprobe, ffmpeg and tsreport.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GeneratedStreams.h"
#include "H264TestStreams.h"
#include "TsTestReader.h"
#include "ZemTsRepair.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  // The stream closes when the function returns, so the programs started afterwards find the whole
  // file.
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Blank lines are dropped so that the number of lines equals the number of packets or pictures
    // a program listed.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The picture checksums of ffmpeg's framemd5 of a file.
std::vector<std::string> FrameChecksums(const std::filesystem::path& path) {
  // The trailing "-" sends the list to standard output, and -an leaves out any sound, so there is
  // one line per picture.
  const ProgramResult result =
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path.string(), "-an", "-f", "framemd5", "-"});
  std::vector<std::string> sums;
  for (const std::string& line : Lines(result.output)) {
    // Header lines begin with '#', and line[0] exists because Lines drops empty ones. The checksum
    // is the last comma-separated field; the times before it are ignored, so a raw stream can be
    // compared with a transport stream.
    if (line[0] != '#') sums.push_back(line.substr(line.rfind(',') + 1));
  }
  return sums;
}

std::vector<std::uint8_t> Concat(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::vector<std::uint8_t> joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  return joined;
}

// The packet index is part of the mark, so two lists are equal only if each PCR sits in the same
// packet with the same flags beside it.
struct PcrMark {
  std::size_t index;
  std::int64_t pcr;
  std::uint8_t flags;
  bool operator==(const PcrMark&) const = default;
};

std::vector<PcrMark> Pcrs(const std::vector<std::uint8_t>& stream, std::size_t packetSize) {
  std::vector<PcrMark> marks;
  const auto packets = ReadTestPackets(stream, packetSize);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    // A negative pcrBase stands for a packet without a PCR.
    if (packets[i].pcrBase >= 0) marks.push_back({i, packets[i].pcrBase, packets[i].fieldFlags});
  }
  return marks;
}

struct FieldCase {
  std::size_t packetSize;
  bool pcrOnBoth;
  std::size_t packetsPerPut;
};

class TsRepairFieldStreamTest : public testing::TestWithParam<FieldCase> {};

TEST_P(TsRepairFieldStreamTest, JoinsTheFieldsOfEachFrame) {
  const FieldCase c = GetParam();
  const std::vector<std::uint8_t>& source = ProgressiveH264();
  ASSERT_FALSE(source.empty());
  const std::vector<TestPes> fields = FieldPes(source, c.pcrOnBoth);
  const std::vector<std::uint8_t> input = PackTestTransportStream(fields, c.packetSize);

  const RepairRun run = RunRepair(input, c.packetSize, c.packetsPerPut);
  for (std::int32_t result : run.results) ASSERT_EQ(result, 0);
  EXPECT_TRUE(run.sameBuffers);
  // Packets are changed but never added or removed, so the length stays the same.
  ASSERT_EQ(run.output.size(), input.size());

  // One PES packet per frame, holding both fields, with the top field's time.
  const std::vector<TestPesRead> pes = ReadTestPes(run.output, c.packetSize, kTestVideoPid);
  // The fields come in pairs, the top one at 2 * i and the bottom one at 2 * i + 1: six PES
  // packets become three.
  ASSERT_EQ(pes.size(), fields.size() / 2);
  for (std::size_t i = 0; i < pes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pes[i].pts, fields[2 * i].pts);
    // The bottom field's bytes must follow the top field's directly, with nothing left of the PES
    // header that stood between them.
    EXPECT_EQ(pes[i].data, Concat(fields[2 * i].data, fields[2 * i + 1].data));
  }
  // PCRs and the adaptation-field flags beside them stay where they were.
  EXPECT_EQ(Pcrs(run.output, c.packetSize), Pcrs(input, c.packetSize));
  // Only first packets of bottom-field PES packets change.
  const auto before = ReadTestPackets(input, c.packetSize);
  const auto after = ReadTestPackets(run.output, c.packetSize);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Whole packets are compared, including the four bytes ahead of each 188 when packetSize is
    // 192.
    const bool same = std::equal(input.begin() + static_cast<std::ptrdiff_t>(i * c.packetSize),
                                 input.begin() + static_cast<std::ptrdiff_t>((i + 1) * c.packetSize),
                                 run.output.begin() + static_cast<std::ptrdiff_t>(i * c.packetSize));
    if (same) continue;
    ++changed;
    // A packet that differs must have begun a PES packet before and no longer do so, which makes
    // its payload a continuation of the top field. The packet's size is fixed, so an adaptation
    // field takes up the room of the header that went.
    EXPECT_TRUE(before[i].unitStart);
    EXPECT_FALSE(after[i].unitStart);
    EXPECT_TRUE(after[i].hasField);
  }
  // Exactly one changed packet for each bottom field; a higher count would mean that other packets
  // were touched.
  EXPECT_EQ(changed, fields.size() / 2);

  // The peers see one packet per frame, decode without a word, and decode
  // the pictures of the unsplit source.
  TemporaryFolder folder;
  const std::filesystem::path repaired = folder.File(c.packetSize == 192 ? "repaired.m2ts" : "repaired.ts");
  const std::filesystem::path raw = folder.File("source.h264");
  WriteFile(repaired, run.output);
  WriteFile(raw, source);
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_packets", "-of",
                                          "csv=p=0", "-show_entries", "packet=pts", repaired.string()});
  ASSERT_EQ(probe.exitCode, 0) << probe.errors;
  // ffprobe prints one line per packet it reads, so this counts the frames as a demuxer sees them.
  EXPECT_EQ(Lines(probe.output).size(), pes.size());
  const ProgramResult decode =
      RunProgram({"ffmpeg", "-nostdin", "-v", "warning", "-i", repaired.string(), "-f", "null", "-"});
  EXPECT_EQ(decode.exitCode, 0);
  // ffmpeg can complain and still exit with 0, so its error output has to be empty as well.
  EXPECT_EQ(decode.errors, "");
  const std::vector<std::string> sums = FrameChecksums(repaired);
  // Checked on its own because two empty lists, from a decoder that produced nothing, would also
  // be equal below.
  EXPECT_EQ(sums.size(), pes.size());
  EXPECT_EQ(sums, FrameChecksums(raw));

  // tsreport reads 188-byte packets and keeps its counter list in the
  // folder it runs in.
  std::vector<std::uint8_t> plain;
  // Starts at 4 for packets of 192 bytes and at 0 for those of 188, so the bytes ahead of each
  // packet are left out. The output's length equals the input's, which is made of whole packets,
  // so offset + 188 stays inside it.
  for (std::size_t offset = c.packetSize - 188; offset < run.output.size(); offset += c.packetSize) {
    plain.insert(plain.end(), run.output.begin() + static_cast<std::ptrdiff_t>(offset),
                 run.output.begin() + static_cast<std::ptrdiff_t>(offset + 188));
  }
  WriteFile(folder.File("plain.ts"), plain);
  const ProgramResult report = RunProgram({"env", "-C", folder.Path().string(), "tsreport", "-cnt", "256", "plain.ts"});
  ASSERT_EQ(report.exitCode, 0) << report.errors;
  // This line shows that tsreport did look at the continuity counters; without it, finding no "CC
  // error" would prove nothing.
  EXPECT_NE(report.output.find("CC: first: 0"), std::string::npos) << report.output;
  EXPECT_EQ(report.output.find("CC error"), std::string::npos) << report.output;
}

INSTANTIATE_TEST_SUITE_P(Modes, TsRepairFieldStreamTest,
                         testing::Values(FieldCase{188, true, 1}, FieldCase{188, false, 7}, FieldCase{192, true, 5},
                                         FieldCase{192, false, 5000}, FieldCase{188, true, 5000}),
                         [](const testing::TestParamInfo<FieldCase>& param) {
                           // The three values form the test's name, for example
                           // 188PcrOnBoth1PerPut. Names must be unique within the suite, so two
                           // cases may not agree in all three.
                           return std::to_string(param.param.packetSize) +
                                  (param.param.pcrOnBoth ? "PcrOnBoth" : "PcrOnTop") +
                                  std::to_string(param.param.packetsPerPut) + "PerPut";
                         });

TEST(TsRepairStreamTest, StreamsWithoutSingleFieldsAreLeftAlone) {
  struct Case {
    const char* name;
    std::vector<TestPes> pes;
  };
  std::vector<TestPes> declared = FieldPes(ProgressiveH264(), true);
  // A top field whose PES packet declares its length cannot grow.
  for (std::size_t i = 0; i < declared.size(); i += 2) {
    // A PES length counts the bytes after the length field: the data plus 8 of header, which are
    // two flag bytes, one length byte and five for the PTS. 1000 bytes of data give 1008. The
    // field has 16 bits, so data beyond 65527 bytes would wrap.
    declared[i].declaredLength = static_cast<std::uint16_t>(declared[i].data.size() + 8);
  }
  const Case cases[] = {
      {"frames", FramePes(ProgressiveH264())},
      // pic_struct 3 marks neither field: no PES packet is taken for one.
      {"interlaced frames", FramePes(TopFieldFirstH264())},
      {"declared lengths", declared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> input = PackTestTransportStream(c.pes);
    const RepairRun run = RunRepair(input, 188, 3);
    for (std::int32_t result : run.results) ASSERT_EQ(result, 0);
    // The output must equal the input byte for byte, and EXPECT_TRUE keeps a mismatch from
    // printing the whole stream.
    EXPECT_TRUE(run.output == input);
  }
}

}  // namespace
