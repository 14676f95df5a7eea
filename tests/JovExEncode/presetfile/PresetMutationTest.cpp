/*
 * Damages valid preset files at random and checks how the loader answers each one. Seeds supplies
 * the intact documents, Mutate applies a few random edits, and the test writes and loads every
 * result. A load must either give a usable preset or fail with an expected code and a single
 * logged fault. One random generator runs through all seeds, so adding a seed or an edit changes
 * the damage that follows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "PresetFileFixture.h"

namespace {

using namespace preset_fixture;
using Level = RecordingTeskLogger::Level;

// Valid files of every format, with every kind of element, to mutate.
std::vector<std::string> Seeds() {
  const std::string names =
      "<presetName lang=\"ja-JP\">山田</presetName><presetName>Müller</presetName>"
      "<displayPriority>10</displayPriority><speedRate>200</speedRate>";
  const std::string video =
      "<vbr>1</vbr><bitrate>8000</bitrate><maxbitrate>9000</maxbitrate><profile>3</profile><level>41</level>"
      "<framesize><width>1920</width><height>1080</height></framesize><dar><x>16</x><y>9</y></dar>"
      "<framerate><numerator>30000</numerator><denominator>1001</denominator></framerate>";
  const std::string audio =
      "<bitrate>192</bitrate><level>2</level><audioChannel>2</audioChannel><samplesPerSec>48000</samplesPerSec>"
      "<bitsPerSample>16</bitsPerSample><audioLevelDBx10>-30</audioLevelDBx10>";
  const std::string container = "<ext>.mp4</ext><fileSplitSizeMB>100</fileSplitSizeMB><vbr>0</vbr>";
  // Twelve seeds. The remux and disc entries write their audio and video by hand because those
  // elements carry no guid there.
  return {
      Document(names + Streams(kMp4, kAvc, kAac, container, video, audio)),
      Document(names + Streams(kMpts, kHevc, kAac, container, video, audio)),
      Document(names + Streams(kMpts, kM2v, kAac, container, video, audio)),
      Document(names + Streams(kWindowsMedia, kWmv, kWma, container, video + "<vbrQuality>90</vbrQuality>", audio)),
      Document(names + Streams(kAvi, kVfwHq, kPcm, container, video, audio)),
      Document(names + Streams(kMxf, kM2v, kPcm, container, video, audio)),
      Document(names + Streams(kMov, kProResSecond, kPcm, container, video, audio)),
      Document(names + Streams(kHls, kAvc, kAac, container, video, audio)),
      Document(names + Stream("container", kMp4Remux, container) + "<audio>" + audio + "</audio>"),
      Document(names + Stream("container", kMptsPartialCopy, container)),
      Document(names + Stream("container", kDvdIso, "<volumeLabel>DISC</volumeLabel>") + "<video>" + video +
               "</video><audio><profile>2</profile></audio>"),
      Document(names + Stream("container", kSmartRenderer)),
  };
}

// Fragments that break structure or values: unbalanced tags, an undefined entity, a number too
// large for 32 bits, and bytes that never occur in valid UTF-8.
const char* const kTokens[] = {
    "<",
    ">",
    "/>",
    "</video>",
    "<audio>",
    "<guid>",
    "</guid>",
    "-1",
    "99999999999",
    "-2147483648",
    "&amp;",
    "&#0;",
    "&bogus;",
    "<![CDATA[",
    "]]>",
    "<!--",
    "-->",
    "<?xml version=\"1.0\"?>",
    "\xff\xfe",
    "\xe5\xb1\xb1",
    "{",
    "}",
    " lang=\"ja-JP\"",
    "<presetName>",
    "<framesize><width>",
    "0",
    "<!DOCTYPE a [<!ENTITY x \"y\">]>",
    "<sov5client>",
};

std::string Mutate(std::string text, std::mt19937& random) {
  // The range includes text.size(), which insert, erase, substr and resize accept as the end. It
  // is read afresh on each call, so it follows earlier edits.
  const auto position = [&] { return std::uniform_int_distribution<std::size_t>(0, text.size())(random); };
  const int edits = std::uniform_int_distribution<int>(1, 3)(random);
  // Stopping on empty text keeps size() - 1 below from wrapping around.
  for (int i = 0; i < edits && !text.empty(); ++i) {
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
      case 0:
        // Indexing needs a real character, so the end position is pulled back by one.
        text[std::min(position(), text.size() - 1)] = static_cast<char>(random());
        break;
      case 1: {
        const std::size_t from = position();
        // A count past the end is cut to what remains, and erasing at the end removes nothing.
        text.erase(from, std::uniform_int_distribution<std::size_t>(1, 40)(random));
        break;
      }
      case 2: {
        const std::size_t from = position();
        // The piece is a copy, so it can be inserted anywhere, even inside the stretch it came
        // from.
        const std::string piece = text.substr(from, std::uniform_int_distribution<std::size_t>(1, 200)(random));
        text.insert(position(), piece);
        break;
      }
      case 3:
        text.insert(position(), kTokens[random() % std::size(kTokens)]);
        break;
      default:
        // The position never exceeds the size, so this only truncates.
        text.resize(position());
        break;
    }
  }
  return text;
}

// Preset files come from a shared folder: a fixed-seed run of damaged
// copies of valid files must give a preset or one clean refusal, never a
// fault under the sanitizers.
TEST(PresetMutationTest, DamagedFilesGiveAPresetOrOneCleanRefusal) {
  // The fixed seed repeats the run with the same standard library; another may implement
  // uniform_int_distribution differently and damage the files in other ways.
  std::mt19937 random(20261218);
  const PresetFolder folder;
  // A full run makes 12 x 150 = 1800 damaged loads, split between these two counts.
  int accepted = 0;
  int refused = 0;
  for (const std::string& seed : Seeds()) {
    // The intact seed must load first, or a later refusal would say nothing about the damage.
    ASSERT_EQ(Load(folder.Write("seed.xml", seed)).hr, S_OK) << seed;
    for (int round = 0; round < 150; ++round) {
      const std::string text = Mutate(seed, random);
      // The same file is rewritten each round; opening it truncates it, so no tail of a longer
      // predecessor remains.
      const Loaded loaded = Load(folder.Write("mutated.xml", text));
      SCOPED_TRACE(text);
      // Any other success code goes on to the refusal checks and fails there.
      if (loaded.hr == S_OK) {
        ++accepted;
        INT code = 0;
        void* record = nullptr;
        LPCWSTR ext = nullptr;
        EXPECT_EQ(loaded.preset->GetContainerParam(&code, &record, &ext), S_OK);
        EXPECT_NE(ext, nullptr);
        continue;
      }
      ++refused;
      EXPECT_TRUE(loaded.hr == E_FAIL || loaded.hr == E_NOTIMPL) << std::hex << loaded.hr;
      // Guards the back() calls below, which need at least one line.
      ASSERT_FALSE(loaded.lines.empty());
      EXPECT_NE(loaded.lines.back().level, Level::Info);
      // Errors count wherever they stand, a warning only as the last line. A lone final Error
      // gives 1 + 0 and a final Warn without errors 0 + 1, while an Error followed by a final Warn
      // gives 2 and fails.
      EXPECT_EQ(std::count_if(loaded.lines.begin(), loaded.lines.end(),
                              [](const auto& line) { return line.level == Level::Error; }) +
                    (loaded.lines.back().level == Level::Warn ? 1 : 0),
                1);
    }
  }
  // Both ends are reached, so the run says something about each.
  EXPECT_GT(accepted, 25);
  EXPECT_GT(refused, 100);
}

}  // namespace
