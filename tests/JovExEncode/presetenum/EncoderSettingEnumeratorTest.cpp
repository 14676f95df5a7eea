/*
 * Writes preset files into a temporary data folder, has the enumerator scan it and checks the
 * list, its order and the log. Enumerate() is the common path: it wraps the folder in a fake
 * product, calls CreateInstance with a recording logger and returns the result code, the list and
 * the log lines together. The list is null when the scan fails, so the code has to be looked at
 * before FileNames() walks the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../presetfile/PresetFileFixture.h"
#include "JovExEncode/presetenum/CEncoderSettingEnumerator.h"
#include "JovExEncode/presetobject/ITeskJovEncoderSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"

namespace {

using namespace preset_fixture;
using Level = RecordingTeskLogger::Level;
using platform::ComPtr;

// The MP4 remux container needs no video or audio group, which keeps a valid preset to one guid.
// priority is a whole displayPriority element, or empty to leave it out.
std::string Preset(const std::string& name, const std::string& priority) {
  return Document("<presetName>" + name + "</presetName>" + priority + Stream("container", kMp4Remux));
}

struct Enumerated {
  HRESULT hr = E_UNEXPECTED;
  ComPtr<ITeskDBEncoderSettingEnumerator> presets;
  std::vector<RecordingTeskLogger::Line> lines;

  // The file names in list order.
  std::vector<std::wstring> FileNames() const {
    std::vector<std::wstring> names;
    for (INT i = 0; i < presets->GetCount(); ++i) {
      ComPtr<ITeskDBEncoderSetting> preset;
      EXPECT_EQ(presets->Get(i, preset.ReleaseAndGetAddressOf()), S_OK);
      ComPtr<ITeskJovEncoderSetting> jov;
      EXPECT_EQ(preset->QueryInterface(platform::IidOf<ITeskJovEncoderSetting>(), jov.ReleaseAndGetVoidAddress()),
                S_OK);
      names.push_back(jov->GetFileName());
    }
    return names;
  }
};

Enumerated Enumerate(const std::filesystem::path& dataFolder) {
  const auto product = FakeProduct::Create(platform::WideFromPath(dataFolder));
  const auto logger = RecordingTeskLogger::Create();
  Enumerated result;
  ITeskDBEncoderSettingEnumerator* presets = nullptr;
  result.hr = CEncoderSettingEnumerator::CreateInstance(product.Get(), logger.Get(), &presets);
  if (presets) {
    // The ComPtr takes a reference of its own, so the one CreateInstance handed over is given back
    // here; otherwise the list would leak.
    result.presets = ComPtr<ITeskDBEncoderSettingEnumerator>(presets);
    presets->Release();
  }
  // A success without a list and a failure with one both break this check.
  EXPECT_EQ(SUCCEEDED(result.hr), presets != nullptr);
  result.lines = logger->Lines();
  return result;
}

std::wstring FolderLine(const PresetFolder& folder) {
  return L"enum encoder preset : " + platform::WideFromPath(folder.Folder());
}

// Lower priorities first; equal priorities in the folder's name order
// (letter case ignored), the same on every run.
TEST(EncoderSettingEnumeratorTest, PresetsComeByPriorityAndEqualOnesInNameOrderOnEveryRun) {
  const PresetFolder folder;
  folder.Write("ten.xml", Preset("ten", "<displayPriority>10</displayPriority>"));
  folder.Write("minus.xml", Preset("minus", "<displayPriority>-5</displayPriority>"));
  folder.Write("default.xml", Preset("default", ""));
  for (const char* name : {"c.xml", "山田.xml", "A.xml", "b.XML", "Müller.xml"})
    folder.Write(name, Preset(name, "<displayPriority>7</displayPriority>"));
  // Enough presets of one priority that an unstable sort would mix them.
  std::vector<std::wstring> many;
  // Files are written from p139 down to p100 while many is filled from the front, so the expected
  // order, p100 to p139, cannot come from the order of creation.
  for (int i = 39; i >= 0; --i) {
    const std::string name = "p" + std::to_string(100 + i) + ".xml";
    folder.Write(name, Preset(name, "<displayPriority>8</displayPriority>"));
    many.insert(many.begin(), platform::Utf8ToWide(name));
  }
  // Müller.xml after c.xml shows that letter case is ignored: by code value the capital M would
  // come before the small b and c. b.XML shows that the extension may be in capitals.
  std::vector<std::wstring> expected = {L"minus.xml", L"A.xml", L"b.XML", L"c.xml", L"Müller.xml", L"山田.xml"};
  expected.insert(expected.end(), many.begin(), many.end());
  // default.xml gives no priority. If that counted as 10, it would come before ten.xml by name, so
  // a missing priority must rank behind 10.
  expected.insert(expected.end(), {L"ten.xml", L"default.xml"});
  for (int run = 0; run < 3; ++run) {
    const Enumerated enumerated = Enumerate(folder.DataFolder());
    ASSERT_EQ(enumerated.hr, S_OK);
    EXPECT_EQ(enumerated.FileNames(), expected);
  }
}

// Damaged files are left out with their own message; other names and
// sub-folders are passed over without one.
TEST(EncoderSettingEnumeratorTest, RejectedFilesAreLeftOutAndTheRestStillLoad) {
  const PresetFolder folder;
  folder.Write("bad.xml", "<sov5client/>");
  folder.Write("good.xml", Preset("good", ""));
  folder.Write("notes.txt", Preset("notes", ""));
  folder.Write("good.xml.bak", Preset("backup", ""));
  // The name alone would match a preset file, so this one has to be passed over for being a
  // folder.
  std::filesystem::create_directory(folder.Folder() / "folder.xml");
  const Enumerated enumerated = Enumerate(folder.DataFolder());
  ASSERT_EQ(enumerated.hr, S_OK);
  EXPECT_EQ(enumerated.FileNames(), std::vector<std::wstring>{L"good.xml"});
  // The loader is done with bad.xml after the Error line; the Info line behind it comes from the
  // scan, which then goes on with good.xml.
  const std::vector<RecordingTeskLogger::Line> expected = {
      {Level::Info, FolderLine(folder)},
      {Level::Info, L"xml file found : bad.xml"},
      {Level::Error, L"encoder format invalid : root node not found"},
      {Level::Info, L"xml file parse failed"},
      {Level::Info, L"xml file found : good.xml"},
      {Level::Info, L"container guid : E9334E8A-7E67-4E7F-A65F-8AD55D74A8BC"},
      {Level::Info, L"PresetName : good, Lang :  (0)"},
      {Level::Info, L"selected PresetName : good"},
      {Level::Info, L"xml file parse succeeded"},
  };
  // The interface language line depends on the machine; it is checked by the
  // language tests.
  std::vector<RecordingTeskLogger::Line> lines;
  for (const auto& line : enumerated.lines)
    if (line.text.rfind(L"current UILang : ", 0) != 0) lines.push_back(line);
  EXPECT_EQ(lines, expected);
}

TEST(EncoderSettingEnumeratorTest, AFolderThatIsMissingOrHoldsNoPresetFileFailsAndOneOfBadFilesIsEmpty) {
  {
    // No preset folder exists here. The Warn line sets this apart from a folder without preset
    // files, which gives the same E_FAIL with the folder line alone.
    const TemporaryFolder data;
    const Enumerated enumerated = Enumerate(data.Path());
    EXPECT_EQ(enumerated.hr, E_FAIL);
    ASSERT_EQ(enumerated.lines.size(), 2u);
    EXPECT_EQ(enumerated.lines[1], (RecordingTeskLogger::Line{Level::Warn, L"encoder preset not found"}));
  }
  {
    const PresetFolder folder;
    folder.Write("preset.txt", Preset("text", ""));
    const Enumerated enumerated = Enumerate(folder.DataFolder());
    EXPECT_EQ(enumerated.hr, E_FAIL);
    EXPECT_EQ(enumerated.lines, (std::vector<RecordingTeskLogger::Line>{{Level::Info, FolderLine(folder)}}));
  }
  {
    // The name makes it a preset file, so the scan succeeds although the file does not parse, and
    // the list is empty.
    const PresetFolder folder;
    folder.Write("broken.xml", "<?xml version=\"1.0\"?><sov5client><encodePreset>");
    const Enumerated enumerated = Enumerate(folder.DataFolder());
    ASSERT_EQ(enumerated.hr, S_OK);
    EXPECT_EQ(enumerated.presets->GetCount(), 0);
  }
}

TEST(EncoderSettingEnumeratorTest, GetOutOfRangeGivesInvalidArgAndLeavesTheOutputAlone) {
  const PresetFolder folder;
  folder.Write("one.xml", Preset("one", ""));
  folder.Write("two.xml", Preset("two", ""));
  const Enumerated enumerated = Enumerate(folder.DataFolder());
  ASSERT_EQ(enumerated.hr, S_OK);
  ASSERT_EQ(enumerated.presets->GetCount(), 2);
  // The address is neither null nor a preset, so clearing the output would be noticed as well as
  // filling it. It is compared and not used as an object.
  int marker = 0;
  auto* const untouched = reinterpret_cast<ITeskDBEncoderSetting*>(&marker);
  // -1 and 2 lie just outside the valid 0 to 1. 1 << 30 times a pointer size of 4 or 8 wraps to 0
  // in 32 bits, and 0x80000000 is the lowest INT, so a check on a wrapped or one-sided value would
  // let them through.
  for (INT index : {-1, 2, 1 << 30, static_cast<INT>(0x80000000u)}) {
    SCOPED_TRACE(index);
    ITeskDBEncoderSetting* preset = untouched;
    EXPECT_EQ(enumerated.presets->Get(index, &preset), E_INVALIDARG);
    EXPECT_EQ(preset, untouched);
  }
  ITeskDBEncoderSetting* preset = nullptr;
  ASSERT_EQ(enumerated.presets->Get(1, &preset), S_OK);
  LPCWSTR name = nullptr;
  ASSERT_EQ(preset->GetName(&name), S_OK);
  EXPECT_STREQ(name, L"two");
  preset->Release();

  void* face = nullptr;
  ASSERT_EQ(enumerated.presets->QueryInterface(platform::IidOf<IUnknown>(), &face), S_OK);
  static_cast<IUnknown*>(face)->Release();
  EXPECT_EQ(enumerated.presets->QueryInterface(platform::IidOf<ITeskDBEncoderSetting>(), &face), E_NOINTERFACE);
  EXPECT_EQ(CEncoderSettingEnumerator::CreateInstance(nullptr, nullptr, nullptr), E_POINTER);
}

// Scans of one folder may run at once, and a list is read from many threads
// while they take and drop references.
TEST(EncoderSettingEnumeratorTest, ScansAndReadsRunFromSeveralThreadsAtOnce) {
  const PresetFolder folder;
  // Priorities run against the names: p0.xml gets 6 and p5.xml gets 1, so the list reads p5 to p0.
  for (int i = 0; i < 6; ++i)
    folder.Write(
        "p" + std::to_string(i) + ".xml",
        Preset("山田 " + std::to_string(i), "<displayPriority>" + std::to_string(6 - i) + "</displayPriority>"));
  const Enumerated shared = Enumerate(folder.DataFolder());
  ASSERT_EQ(shared.hr, S_OK);
  std::vector<std::thread> threads;
  // One slot for each thread, sized before they start, so they write to different elements without
  // a lock and the vector does not move under them.
  std::vector<std::vector<std::wstring>> seen(4);
  for (std::size_t t = 0; t < seen.size(); ++t) {
    // t is captured by value because the loop goes on changing it; what is captured by reference
    // lives until after the joins.
    threads.emplace_back([&, t] {
      const Enumerated own = Enumerate(folder.DataFolder());
      for (int round = 0; round < 50; ++round) {
        ComPtr<ITeskDBEncoderSetting> preset;
        EXPECT_EQ(shared.presets->Get(round % 6, preset.ReleaseAndGetAddressOf()), S_OK);
        LPCWSTR name = nullptr;
        EXPECT_EQ(preset->GetName(&name), S_OK);
      }
      seen[t] = own.FileNames();
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& names : seen) EXPECT_EQ(names, shared.FileNames());
}

}  // namespace
