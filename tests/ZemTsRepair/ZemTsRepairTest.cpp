/*
 * Drives the exported functions from open to close and checks result codes, record layout and
 * repaired output. Handle keeps a context open for one test, and Classify runs one analysis on it
 * with a cleared record. The first analysis after an open is discarded, so tests that need a
 * result from their first unit spend one on empty data before it. The context keeps parameter sets
 * between calls, so the order of units matters. Including the tested header first also shows that
 * it compiles on its own.
 */
#include "ZemTsRepair.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "GeneratedStreams.h"
#include "H264TestStreams.h"
#include "TsTestPacker.h"
#include "TsTestReader.h"
#include "platform/com/Result.h"

namespace {

// Opens a context without a callback and closes it at scope end, so a test that stops at an ASSERT
// still releases it.
class Handle {
 public:
  explicit Handle(std::uint32_t options = 0) {
    tagZemTsRepairParam param{nullptr, nullptr, options};
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function in a way a
    // constructor does not allow.
    EXPECT_EQ(ZemTsRepairOpen(&handle_, &param), S_OK);
  }
  ~Handle() { ZemTsRepairClose(handle_); }
  void* get() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

// Clears the record before the call, so the marks a test reads afterwards cannot come from an
// earlier unit.
std::int32_t Classify(void* handle, const std::vector<std::uint8_t>& data, tagZemTsRepairFrameInfo& info) {
  info = {};
  return ZemTsRepairParseVideoEsData(handle, data.data(), static_cast<std::uint32_t>(data.size()), &info);
}

// The offsets hold for 8-byte pointers. The tests here also fill the parameter record by position,
// so a changed member order would change what they pass.
TEST(ZemTsRepairTest, RecordsKeepTheirLayout) {
  EXPECT_EQ(offsetof(tagZemTsRepairParam, callback), 0u);
  EXPECT_EQ(offsetof(tagZemTsRepairParam, context), 8u);
  EXPECT_EQ(offsetof(tagZemTsRepairParam, options), 16u);
  EXPECT_EQ(offsetof(tagZemTsRepairOutput, reserved), 0u);
  EXPECT_EQ(offsetof(tagZemTsRepairOutput, data), 8u);
  EXPECT_EQ(offsetof(tagZemTsRepairOutput, length), 16u);
  EXPECT_EQ(offsetof(tagZemTsRepairOutput, context), 24u);
  EXPECT_EQ(offsetof(tagZemTsRepairFrameInfo, frame), 0u);
  EXPECT_EQ(offsetof(tagZemTsRepairFrameInfo, top), 4u);
  EXPECT_EQ(offsetof(tagZemTsRepairFrameInfo, bottom), 8u);
  EXPECT_EQ(sizeof(tagZemTsRepairFrameInfo), 12u);
}

// Either missing pointer is refused, and an open without parameters leaves the caller's handle
// null.
TEST(ZemTsRepairTest, OpenNeedsItsParametersAndOutPointer) {
  tagZemTsRepairParam param{};
  void* handle = nullptr;
  EXPECT_EQ(ZemTsRepairOpen(nullptr, &param), E_INVALIDARG);
  EXPECT_EQ(ZemTsRepairOpen(&handle, nullptr), E_INVALIDARG);
  EXPECT_EQ(handle, nullptr);
}

// Close gives 0 for an open handle and 1 for one that is closed, null or unknown; the other calls
// answer E_POINTER to all three.
TEST(ZemTsRepairTest, ClosedAndUnknownHandlesAreRefused) {
  tagZemTsRepairParam param{};
  void* handle = nullptr;
  ASSERT_EQ(ZemTsRepairOpen(&handle, &param), S_OK);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(ZemTsRepairClose(handle), 0);
  EXPECT_EQ(ZemTsRepairClose(handle), 1);
  EXPECT_EQ(ZemTsRepairClose(nullptr), 1);

  // A full packet with its sync byte, so that a refusal is due to the handle and not to the data.
  std::vector<std::uint8_t> packet(188, 0xFF);
  packet[0] = 0x47;
  tagZemTsRepairFrameInfo info{};
  // Its address is neither null nor invalid, but no open ever gave it out.
  int stranger = 0;
  for (void* bad : {handle, static_cast<void*>(nullptr), static_cast<void*>(&stranger)}) {
    EXPECT_EQ(ZemTsRepairPutData(bad, packet.data(), 188), E_POINTER);
    EXPECT_EQ(ZemTsRepairParseVideoEsData(bad, packet.data(), 188, &info), E_POINTER);
  }
  EXPECT_EQ(ZemTsRepairClose(&stranger), 1);

  // A new context never answers to the handle of a closed one.
  void* next = nullptr;
  ASSERT_EQ(ZemTsRepairOpen(&next, &param), S_OK);
  EXPECT_NE(next, handle);
  EXPECT_EQ(ZemTsRepairPutData(handle, packet.data(), 188), E_POINTER);
  EXPECT_EQ(ZemTsRepairClose(next), 0);
}

// The same top field unit goes in twice: the first call answers S_OK without a mark, the second
// S_FALSE with top set.
TEST(ZemTsRepairTest, FirstAnalysisAfterOpenDiscardsItsData) {
  std::vector<std::uint8_t> unit = SplitAccessUnits(ProgressiveH264()).at(0);
  ASSERT_TRUE(SetPicStruct(unit, 1));
  Handle handle;
  tagZemTsRepairFrameInfo info{};
  EXPECT_EQ(Classify(handle.get(), unit, info), S_OK);
  EXPECT_EQ(info.top, 0);
  EXPECT_EQ(Classify(handle.get(), unit, info), S_FALSE);
  EXPECT_EQ(info.top, 1);
}

// Runs each unit of a stream through a new context per case and expects the same answer for all
// 25, with pic_struct as made or patched to one field.
TEST(ZemTsRepairTest, ClassifiesGeneratedStreams) {
  const auto progressive = SplitAccessUnits(ProgressiveH264());
  const auto interlaced = SplitAccessUnits(TopFieldFirstH264());
  ASSERT_EQ(progressive.size(), 25u);
  ASSERT_EQ(interlaced.size(), 25u);

  // The marks are listed in the order frame, top, bottom.
  struct Expected {
    std::int32_t result;
    tagZemTsRepairFrameInfo info;
  };
  struct Case {
    const char* name;
    const std::vector<std::vector<std::uint8_t>>* units;
    std::int32_t picStruct;  // -1: as made
    std::uint32_t options;
    Expected expected;
  };
  // A progressive picture marks a frame and gives S_OK; a single field gives S_FALSE. The option
  // changes only the answer for a bottom field without its top: the same marks, but the
  // bottom-only code.
  const Case cases[] = {
      {"progressive", &progressive, -1, 0, {S_OK, {1, 0, 0}}},
      // pic_struct 3, top and bottom field of one frame, marks nothing.
      {"top field first", &interlaced, -1, 0, {S_FALSE, {0, 0, 0}}},
      {"top field", &progressive, 1, 0, {S_FALSE, {0, 1, 0}}},
      {"bottom field", &progressive, 2, 0, {S_FALSE, {0, 0, 1}}},
      {"top field, bottom reported", &progressive, 1, kZemTsRepairReportBottomOnly, {S_FALSE, {0, 1, 0}}},
      {"bottom field, bottom reported",
       &progressive,
       2,
       kZemTsRepairReportBottomOnly,
       {ZEM_TS_REPAIR_E_BOTTOM_ONLY, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle handle(c.options);
    tagZemTsRepairFrameInfo info{};
    // The empty buffer uses up the discarded call, so the first real unit already counts.
    Classify(handle.get(), {}, info);  // the first analysis is discarded
    // The parameter sets come with the IDR pictures only: the units between
    // are classified with the sets the context kept.
    for (std::vector<std::uint8_t> unit : *c.units) {
      if (c.picStruct >= 0) {
        // The loop copies each unit, so this patch leaves the shared list as made for the cases
        // after it.
        ASSERT_TRUE(SetPicStruct(unit, static_cast<std::uint32_t>(c.picStruct)));
      }
      ASSERT_EQ(Classify(handle.get(), unit, info), c.expected.result);
      EXPECT_EQ(info.frame, c.expected.info.frame);
      EXPECT_EQ(info.top, c.expected.info.top);
      EXPECT_EQ(info.bottom, c.expected.info.bottom);
    }
  }
}

// The option is on, yet a bottom field that comes with its top is not reported as bottom only: the
// two marks add up to 2 and the answer is S_OK.
TEST(ZemTsRepairTest, BothFieldsInOneBufferAreAFrame) {
  const auto units = SplitAccessUnits(ProgressiveH264());
  auto [top, bottom] = SplitIntoFields(units.at(0));
  std::vector<std::uint8_t> both = top;
  both.insert(both.end(), bottom.begin(), bottom.end());
  Handle handle(kZemTsRepairReportBottomOnly);
  tagZemTsRepairFrameInfo info{};
  Classify(handle.get(), {}, info);
  EXPECT_EQ(Classify(handle.get(), both, info), S_OK);
  EXPECT_EQ(info.top + info.bottom, 2);
  // Without a record the context's own one is used, and cleared afterwards.
  EXPECT_EQ(
      ZemTsRepairParseVideoEsData(handle.get(), bottom.data(), static_cast<std::uint32_t>(bottom.size()), nullptr),
      ZEM_TS_REPAIR_E_BOTTOM_ONLY);
  // A bottom mark left over from the call before would make this a pair and give S_OK; S_FALSE
  // shows that the context's record was cleared.
  EXPECT_EQ(ZemTsRepairParseVideoEsData(handle.get(), top.data(), static_cast<std::uint32_t>(top.size()), nullptr),
            S_FALSE);
}

// An exception inside the analysis reaches the caller as a result code, and the same handle then
// classifies the next unit normally.
TEST(ZemTsRepairTest, InvalidSyntaxIsReportedAsAnException) {
  std::vector<std::uint8_t> unit = SplitAccessUnits(ProgressiveH264()).at(0);
  // An SEI whose payload claims more bytes than its unit holds.
  const std::vector<std::uint8_t> bad = {0, 0, 1, 0x06, 0x05, 0xF0, 0x00, 0x80};
  // The size byte 0xF0 claims 240 payload bytes where only two follow. The SEI goes behind a valid
  // unit, whose parameter sets are read first.
  unit.insert(unit.end(), bad.begin(), bad.end());
  Handle handle;
  tagZemTsRepairFrameInfo info{};
  Classify(handle.get(), {}, info);
  EXPECT_EQ(Classify(handle.get(), unit, info), ZEM_TS_REPAIR_E_EXCEPTION);
  // The context goes on.
  EXPECT_EQ(Classify(handle.get(), SplitAccessUnits(ProgressiveH264()).at(1), info), S_OK);
}

TEST(ZemTsRepairTest, PutWhoseAnalysisFailsGivesNoCallbackAndTheContextGoesOn) {
  std::vector<TestPes> pes = FieldPes(ProgressiveH264(), true);
  // The third top field ends with an SEI claiming more bytes than it holds;
  // the put that starts the next PES packet analyses it.
  const std::vector<std::uint8_t> bad = {0, 0, 1, 0x06, 0x05, 0xF0, 0x00, 0x80};
  // Top and bottom fields alternate, so index 4 is the third top field after 0 and 2.
  pes.at(4).data.insert(pes.at(4).data.end(), bad.begin(), bad.end());
  const std::vector<std::uint8_t> input = PackTestTransportStream(pes);
  // One packet for each put, so a failing put costs exactly one packet of output.
  const RepairRun run = RunRepair(input, 188, 1);
  ASSERT_EQ(run.results.size(), input.size() / 188);
  std::size_t failed = 0;
  for (std::int32_t result : run.results) {
    if (result == ZEM_TS_REPAIR_E_EXCEPTION) {
      ++failed;
    } else {
      EXPECT_EQ(result, S_OK);
    }
  }
  EXPECT_EQ(failed, 1u);
  // Only the packet of the failed put is missing; the others come out with their full size.
  EXPECT_EQ(run.output.size(), input.size() - 188);
  EXPECT_TRUE(run.sameBuffers);
  // The bottom field whose start was lost takes in nothing; the frames
  // after it are joined again.
  const std::vector<TestPesRead> out = ReadTestPes(run.output, 188, kTestVideoPid);
  // Each pair of fields leaves as one PES packet, so half as many remain, the damaged pair
  // included.
  ASSERT_EQ(out.size(), pes.size() / 2);
  // The expected last frame is the last top field followed directly by its bottom field.
  std::vector<std::uint8_t> last = pes[pes.size() - 2].data;
  last.insert(last.end(), pes.back().data.begin(), pes.back().data.end());
  EXPECT_EQ(out.back().data, last);
}

}  // namespace
