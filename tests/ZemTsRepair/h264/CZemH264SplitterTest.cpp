/*
 * Feeds small hand-built H.264 units to the splitter and checks which parameter sets and SEI
 * messages it keeps. Many cases sit in pairs at a limit, the last accepted value beside the first
 * refused one. Bad input ends in one of two ways: the unit is dropped and the parse goes on, or
 * h264_exception ends the parse. Order matters within a stream: a sequence set comes before the
 * picture set that names it, and both before the SEI read with them. A splitter keeps its sets
 * between calls, so table cases each get a new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "H264Units.h"
#include "NalWriter.h"
#include "ZemTsRepair/h264/CZemH264Splitter.h"
#include "ZemTsRepair/h264/H264Exception.h"
#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"

namespace {

// Collects the debug output lines while it lives.
class DebugLines {
 public:
  DebugLines() {
    // The sink holds this object's address, so the object must stay where it was made until the
    // destructor puts the old sink back.
    old_ = platform::SetDebugOutputSink([this](const std::wstring& line) { lines_.push_back(line); });
  }
  ~DebugLines() { platform::SetDebugOutputSink(old_); }
  // Compares whole lines, so the text asked for must include its line break.
  bool Saw(const std::wstring& line) const {
    for (const std::wstring& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }

 private:
  platform::DebugOutputSink old_;
  std::vector<std::wstring> lines_;
};

// Picks out the picture timing messages in the order they were read; the others are passed over.
std::vector<std::int32_t> PicStructs(const CZemH264Splitter& splitter) {
  std::vector<std::int32_t> values;
  for (const UMC::H264SEIPayLoad& message : splitter.SeiMessages()) {
    if (message.payLoadType == UMC::SEI_PIC_TIMING_TYPE) values.push_back(message.pic_timing.pic_struct);
  }
  return values;
}

void Parse(CZemH264Splitter& splitter, const std::vector<std::uint8_t>& stream) {
  splitter.Parse(stream.data(), stream.size());
}

// The sequence set goes first, because a picture set that names an unknown one is dropped.
std::vector<std::uint8_t> Headers(const SpsFields& sps = {}, const PpsFields& pps = {}) {
  std::vector<std::uint8_t> stream = MakeSps(sps);
  Append(stream, MakePps(pps));
  return stream;
}

// A refused set throws nothing: it is missing from the store and leaves one debug line, while a
// stored set must not leave that line.
TEST(CZemH264SplitterTest, SequenceParameterSetLimits) {
  struct Case {
    const char* name;
    SpsFields fields;
    bool stored;
  };
  // Starts from the default fields, so a case differs from the plain set only in what its lambda
  // changes.
  const auto with = [](auto change) {
    SpsFields fields;
    change(fields);
    return fields;
  };
  // Fields named Minus hold the value less an offset: bitDepthMinus8 = 8 means 16 bits and passes,
  // 9 means 17 and fails; log2MaxFrameNumMinus4 = 12 means 16 and passes, 13 fails. Some limits
  // join two fields, such as four reference frames with a buffer of only three.
  const Case cases[] = {
      {"plain", {}, true},
      {"level 51", with([](SpsFields& f) { f.level = 51; }), true},
      {"level 52", with([](SpsFields& f) { f.level = 52; }), false},
      {"level 9", with([](SpsFields& f) { f.level = 9; }), false},
      {"id 31", with([](SpsFields& f) { f.id = 31; }), true},
      {"id 32", with([](SpsFields& f) { f.id = 32; }), false},
      {"high 4:4:4 16 bits", with([](SpsFields& f) { f.profile = 244, f.chromaFormat = 3, f.bitDepthMinus8 = 8; }),
       true},
      {"chroma format 4", with([](SpsFields& f) { f.profile = 100, f.chromaFormat = 4; }), false},
      {"bit depth 17", with([](SpsFields& f) { f.profile = 100, f.bitDepthMinus8 = 9; }), false},
      {"log2 frame num 16", with([](SpsFields& f) { f.log2MaxFrameNumMinus4 = 12; }), true},
      {"log2 frame num 17", with([](SpsFields& f) { f.log2MaxFrameNumMinus4 = 13; }), false},
      {"poc type 3", with([](SpsFields& f) { f.pocType = 3; }), false},
      {"16 reference frames", with([](SpsFields& f) { f.maxRefFrames = 16, f.maxDecFrameBuffering = 16; }), true},
      {"17 reference frames", with([](SpsFields& f) { f.maxRefFrames = 17, f.maxDecFrameBuffering = 17; }), false},
      {"dpb below references", with([](SpsFields& f) { f.maxRefFrames = 4, f.maxDecFrameBuffering = 3; }), false},
      {"crop inside", with([](SpsFields& f) { f.cropBottom = 63; }), true},
      {"crop whole height", with([](SpsFields& f) { f.cropBottom = 64; }), false},
      {"32 cpb entries", with([](SpsFields& f) { f.nalHrdCpbCountMinus1 = 31; }), true},
      {"33 cpb entries", with([](SpsFields& f) { f.nalHrdCpbCountMinus1 = 32; }), false},
      {"cut after id", with([](SpsFields& f) { f.cut = true; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DebugLines debug;
    CZemH264Splitter splitter;
    Parse(splitter, MakeSps(c.fields));
    // The lookup uses the id of the case, so for id 32 it must answer null to an id outside the
    // range.
    EXPECT_EQ(splitter.SeqParamSets().Find(c.fields.id) != nullptr, c.stored);
    EXPECT_EQ(debug.Saw(L"Failed GetSps\n"), !c.stored);
  }
}

TEST(CZemH264SplitterTest, PictureParameterSetLimits) {
  struct Case {
    const char* name;
    PpsFields fields;
    bool stored;
  };
  // Counts are again stored less one: sliceGroupsMinus1 = 7 is 8 groups and passes, 8 is 9 groups
  // and fails; refIdxL0Minus1 = 31 is 32 references, the most allowed.
  const Case cases[] = {
      {"plain", {}, true},
      {"id 255", {.id = 255}, true},
      {"8 slice groups", {.sliceGroupsMinus1 = 7}, true},
      {"9 slice groups", {.sliceGroupsMinus1 = 8}, false},
      {"map type 7", {.sliceGroupsMinus1 = 1, .sliceGroupMapType = 7}, false},
      {"32 references", {.refIdxL0Minus1 = 31}, true},
      {"33 references", {.refIdxL0Minus1 = 32}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZemH264Splitter splitter;
    Parse(splitter, Headers({}, c.fields));
    EXPECT_EQ(splitter.PicParamSets().Find(c.fields.id) != nullptr, c.stored);
    // A stored picture set makes the sequence set it names the active one; after a refused set
    // none is active, shown as -1.
    EXPECT_EQ(splitter.ActiveSeqParamSetId(), c.stored ? 0 : -1);
  }
}

// Unlike the limits above, an id out of range does not just drop the set: the exception leaves the
// rest of the buffer unread.
TEST(CZemH264SplitterTest, PictureParameterSetIdsOutOfRangeEndTheParse) {
  // Each entry breaks one id only, and the sequence set before it is valid, so the throw comes
  // from the picture set.
  for (const PpsFields& fields : {PpsFields{.id = 256}, PpsFields{.spsId = 32}}) {
    CZemH264Splitter splitter;
    const std::vector<std::uint8_t> stream = Headers({}, fields);
    EXPECT_THROW(Parse(splitter, stream), UMC::h264_exception);
  }
}

TEST(CZemH264SplitterTest, PictureParameterSetWithoutItsSequenceSetIsDropped) {
  DebugLines debug;
  CZemH264Splitter splitter;
  Parse(splitter, Headers({}, {.spsId = 3}));
  EXPECT_EQ(splitter.PicParamSets().Find(0), nullptr);
  // The line gives the id of the picture set first, then that of the sequence set it asked for.
  EXPECT_TRUE(debug.Saw(L"0 3 sps not found\n"));
}

// One parse gathers several messages in stream order, and the value above the range loses only its
// own message without ending the parse.
TEST(CZemH264SplitterTest, PictureTimingGivesThePictureStructure) {
  CZemH264Splitter splitter;
  std::vector<std::uint8_t> stream = Headers();
  for (std::uint32_t picStruct : {0u, 1u, 2u, 3u, 8u}) Append(stream, MakePicTimingSei(picStruct));
  Append(stream, MakePicTimingSei(9));  // above 8: not kept
  Parse(splitter, stream);
  EXPECT_EQ(PicStructs(splitter), (std::vector<std::int32_t>{0, 1, 2, 3, 8}));
}

// A sequence set alone is not enough to read an SEI: until a picture set has arrived, the message
// is passed over without an error.
TEST(CZemH264SplitterTest, SeiBeforeAnyPictureParameterSetIsSkipped) {
  CZemH264Splitter splitter;
  std::vector<std::uint8_t> stream = MakeSps({});
  Append(stream, MakePicTimingSei(1));
  Parse(splitter, stream);
  EXPECT_TRUE(splitter.SeiMessages().empty());
  // The sets stay: the next buffer's SEI is read with them.
  Parse(splitter, MakePps({}));
  Parse(splitter, MakePicTimingSei(1));
  EXPECT_EQ(PicStructs(splitter), std::vector<std::int32_t>{1});
}

// The SEI was built with structure 1, but its sequence set does not announce the field, so the
// message is kept with -1 in its place.
TEST(CZemH264SplitterTest, SetWithoutPicStructShowsNoStructure) {
  CZemH264Splitter splitter;
  std::vector<std::uint8_t> stream = Headers({.picStruct = false});
  Append(stream, MakePicTimingSei(1));
  Parse(splitter, stream);
  EXPECT_EQ(PicStructs(splitter), std::vector<std::int32_t>{-1});
}

TEST(CZemH264SplitterTest, RepeatedSetsAreStoredOnceAndAChangedOneIsUsed) {
  CZemH264Splitter splitter;
  std::vector<std::uint8_t> stream = Headers();
  Append(stream, Headers());
  Parse(splitter, stream);
  // An identical copy adds no second version, so nothing is pending.
  EXPECT_EQ(splitter.SeqParamSets().PendingCount(), 0u);
  EXPECT_EQ(splitter.PicParamSets().PendingCount(), 0u);

  // A changed set with HRD: the picture timing that follows carries the
  // delays, which only the new version announces.
  std::vector<std::uint8_t> changed = Headers({.nalHrdCpbCountMinus1 = 0});
  Append(changed, MakePicTimingSei(2, true));
  Parse(splitter, changed);
  EXPECT_EQ(splitter.SeqParamSets().PendingCount(), 1u);
  ASSERT_EQ(splitter.SeiMessages().size(), 1u);
  // Had the old set been used, the delay bits in front would have been taken for the picture
  // structure; both values being right shows that the new set was in force.
  EXPECT_EQ(splitter.SeiMessages()[0].pic_timing.dpb_output_delay, 2u);
  EXPECT_EQ(splitter.SeiMessages()[0].pic_timing.pic_struct, 2);

  // Versions of one id do not pile up: each newer one replaces the pending one.
  for (std::uint32_t scale = 60; scale < 70; ++scale) Parse(splitter, MakeSps({.timeScale = scale}));
  EXPECT_EQ(splitter.SeqParamSets().PendingCount(), 1u);
  // The lookup gives the newest version, here the last of the ten time scales 60 to 69.
  EXPECT_EQ(splitter.SeqParamSets().Find(0)->vui.time_scale, 69u);
}

TEST(CZemH264SplitterTest, SetWithoutTimingGetsThirtyTicksASecond) {
  CZemH264Splitter splitter;
  Parse(splitter, MakeSps({.vui = false}));
  ASSERT_NE(splitter.SeqParamSets().Find(0), nullptr);
  EXPECT_EQ(splitter.SeqParamSets().Find(0)->vui.num_units_in_tick, 1u);
  EXPECT_EQ(splitter.SeqParamSets().Find(0)->vui.time_scale, 30u);
}

// The SEI limit is tighter than that of the set: a sequence set with up to 32 entries is stored,
// but a buffering period with more than 16 ends the parse. So 15 (16 entries) passes and 16 (17
// entries) throws.
TEST(CZemH264SplitterTest, BufferingPeriodCpbCounts) {
  struct Case {
    std::int32_t cpbCountMinus1;
    bool throws;
  };
  for (const Case c : {Case{0, false}, Case{15, false}, Case{16, true}, Case{31, true}}) {
    SCOPED_TRACE(c.cpbCountMinus1);
    DebugLines debug;
    CZemH264Splitter splitter;
    std::vector<std::uint8_t> stream = Headers({.nalHrdCpbCountMinus1 = c.cpbCountMinus1});
    // The SEI must carry as many entries as the set announces, hence the count less one plus one.
    Append(stream, MakeBufferingPeriodSei(0, static_cast<std::uint32_t>(c.cpbCountMinus1 + 1)));
    if (c.throws) {
      EXPECT_THROW(Parse(splitter, stream), UMC::h264_exception);
      EXPECT_TRUE(debug.Saw(L"Illegal sei (buffering period 1)\n"));
    } else {
      Parse(splitter, stream);
      ASSERT_EQ(splitter.SeiMessages().size(), 1u);
      EXPECT_EQ(splitter.SeiMessages()[0].buffering_period.initial_cpb_removal_delay[0], 9000u);
    }
  }
}

// The message names sequence set 5 while only set 0 is stored; it is dropped and the parse goes
// on.
TEST(CZemH264SplitterTest, BufferingPeriodOfAnUnknownSetIsNotKept) {
  CZemH264Splitter splitter;
  std::vector<std::uint8_t> stream = Headers();
  Append(stream, MakeBufferingPeriodSei(5, 1));
  Parse(splitter, stream);
  EXPECT_TRUE(splitter.SeiMessages().empty());
}

TEST(CZemH264SplitterTest, SeiSizePastTheUnitEndsTheParse) {
  CZemH264Splitter splitter;
  // The sets come first, since without them the SEI would be skipped before its size mattered.
  std::vector<std::uint8_t> stream = Headers();
  Append(stream, {0, 0, 1, 0x06, 0x01, 0x40, 0x00, 0x80});  // picture timing of 64 bytes in 2
  EXPECT_THROW(Parse(splitter, stream), UMC::h264_exception);
}

// An auxiliary depth of 4 + 8 = 12 bits is the most accepted, 5 gives 13 and fails; ids end at 31
// and formats at 3. No sequence set has to come before the extension.
TEST(CZemH264SplitterTest, SequenceParameterSetExtensionLimits) {
  struct Case {
    std::uint32_t id, auxFormat, depthMinus8;
    bool stored;
  };
  for (const Case c :
       {Case{0, 1, 4, true}, Case{31, 0, 0, true}, Case{32, 0, 0, false}, Case{0, 4, 0, false}, Case{0, 1, 5, false}}) {
    NalWriter w;
    w.Ue(c.id).Ue(c.auxFormat);
    // Depth and alpha values are present only with an auxiliary format. The two values are one bit
    // wider than the depth: with depthMinus8 = 4 they take 4 + 9 = 13 bits each.
    if (c.auxFormat != 0)
      w.Ue(c.depthMinus8)
          .Flag(false)
          .Bits(1, static_cast<int>(c.depthMinus8 + 9))
          .Bits(0, static_cast<int>(c.depthMinus8 + 9));
    w.Flag(false).Trailing();
    CZemH264Splitter splitter;
    // The header byte 0x0D is unit type 13, the sequence parameter set extension.
    Parse(splitter, w.Unit(0x0D));
    EXPECT_EQ(splitter.SeqParamSetExtensions().Find(c.id) != nullptr, c.stored) << c.id << " " << c.auxFormat;
  }
}

}  // namespace
