#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tinyxml2.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "OtherProcessLock.h"
#include "SettingsFiles.h"
#include "VyraBrowser/CVyxProductSetting.h"
#include "common/exporters/CExSetting.h"
#include "common/files/CNamedFileMutexLock.h"
#include "common/xml/XmlDocFile.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogWriter::Level;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class ExSettingTest : public testing::Test {
 protected:
  ExSettingTest() {
    environment_.Set("XDG_RUNTIME_DIR", runtime_.Path().string());
    environment_.Set("VYRA_DATA_FOLDER", data_.Path().string());
    environment_.Set("VYRA_REGISTRY_FOLDER", registry_.Path().string());
    environment_.Set("HOME", home_.Path().string());
    environment_.Set("XDG_CONFIG_HOME", home_.File(".config").string());
    std::filesystem::create_directories(home_.File(".config"));
    WriteWholeFile(home_.File(".config/user-dirs.dirs"), "XDG_VIDEOS_DIR=\"$HOME/Vidéos 山田\"\n");
  }

  std::filesystem::path File() const { return data_.File("JovExEncode.xml"); }
  std::wstring PathOf(const std::filesystem::path& file) const { return platform::WideFromPath(file); }
  std::shared_ptr<CExSetting> Open() const { return CreateExSetting(log_.Get(), PathOf(File())); }
  std::string Stored(const std::string& path) const { return XPathString(File(), "/sov5client/setting/" + path); }

  TemporaryFolder data_;
  TemporaryFolder runtime_;
  TemporaryFolder registry_;
  TemporaryFolder home_;
  ScopedEnvironment environment_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

// The product identity the player hands every exporter, over the test's
// data folder.
TEST_F(ExSettingTest, FirstStartWritesEveryKeyReadWithItsDefaultBelowTheProductsDataFolder) {
  ComPtr<IYolProductBrowserSetting> browserFace;
  ASSERT_EQ(CreateVyxProductSetting(browserFace.ReleaseAndGetAddressOf(), log_.Get()), S_OK);
  ComPtr<IJovProductPlayerSetting> product;
  ASSERT_EQ(browserFace.As(product), S_OK);
  const std::wstring path = ExporterSettingPath(product.Get(), L"JovExEncode");
  const std::filesystem::path file = platform::PathFromWide(path);
  EXPECT_EQ(file, data_.File("Vyra Browser/Exporter/JovExEncode.xml"));

  {
    const std::shared_ptr<CExSetting> setting = CreateExSetting(log_.Get(), path);
    ASSERT_TRUE(setting);
    tinyxml2::XMLElement* general = setting->GetGeneral();
    EXPECT_EQ(setting->GetLastEncodePreset(), L"{59694DE6-0407-48B9-9BCD-A61EDC69EE30}");
    EXPECT_EQ(setting->GetDestFolder(), platform::WideFromPath(home_.File("Vidéos 山田")));
    EXPECT_EQ(setting->GetLastFixedDestFolderPresetName(), L"");
    EXPECT_EQ(setting->GetInt(general, kExLastPostActionId), 0);
    EXPECT_EQ(setting->GetInt(general, kExH264Encoder), 0);
    EXPECT_EQ(setting->GetInt(general, kExHevcEncoder), 0);
    EXPECT_EQ(setting->GetInt(general, kExMultiTrackFileNaming), 1);
    EXPECT_EQ(setting->GetInt(general, kExIsSameSingleTrackFileNaming), 0);
    std::vector<ExPresetRow> rows;
    EXPECT_EQ(setting->ReadPresets(rows), S_OK);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before the last owner lets go";
  }

  ASSERT_TRUE(XmllintAccepts(file));
  EXPECT_EQ(FileMode(file), 0600u);
  EXPECT_EQ(FileMode(file.parent_path()), 0700u);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  const std::string text = ReadWholeFile(file);
  EXPECT_EQ(text.rfind(R"(<?xml version="1.0" encoding="UTF-8"?>)", 0), 0u);
  EXPECT_NE(text.find(R"(xmlns:sov5client="http://schemas.zarvo.invalid/sov5client/JovExEncode/Setting")"),
            std::string::npos);
  EXPECT_EQ(XPathString(file, "/sov5client/@version"), "1.00");

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"lastEncodePreset", "{59694DE6-0407-48B9-9BCD-A61EDC69EE30}"},
      {"destFolder", home_.File("Vidéos 山田").string()},
      {"lastFixedDestFolderPresetName", ""},
      {"lastPostActionID", "0"},
      {"h264Encoder", "0"},
      {"hevcEncoder", "0"},
      {"multiTrackFileNaming", "1"},
      {"isSameSingleTrackFileNaming", "0"},
      {"presetList", ""},
  };
  for (const auto& [element, value] : expected) {
    EXPECT_EQ(XPathCount(file, "/sov5client/setting/general/" + element), 1) << element;
    EXPECT_EQ(XPathString(file, "/sov5client/setting/general/" + element), value) << element;
  }
  EXPECT_EQ(log_->Count(Level::Info, L"load setting : " + path), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"save setting : " + path), 1);
}

// The still exporters' files: their own namespace, the two keys of the
// still exports, and the pictures folder as the first destination.
TEST_F(ExSettingTest, StillExporterFilesHoldTheirOwnNamespaceAndThePicturesFolder) {
  WriteWholeFile(home_.File(".config/user-dirs.dirs"),
                 "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\nXDG_PICTURES_DIR=\"$HOME/Bilder 山田\"\n");
  struct Case {
    const char* library;
    const ExSettingKind& kind;
  };
  const Case cases[] = {{"JovExProxyStill", kProxyStillExSetting}, {"JovExCopy", kCopyExSetting}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    const std::filesystem::path file = data_.File(std::string(c.library) + ".xml");
    const std::string general = "/sov5client/setting/general/";

    // Ended without an export: the root with an empty "setting".
    { const std::shared_ptr<CExSetting> unused = CreateExSetting(log_.Get(), PathOf(file), c.kind); }
    ASSERT_TRUE(XmllintAccepts(file));
    EXPECT_EQ(XPathCount(file, "/sov5client/setting"), 1);
    EXPECT_EQ(XPathCount(file, "/sov5client/setting/*"), 0);
    EXPECT_NE(ReadWholeFile(file).find("xmlns:sov5client=\"http://schemas.zarvo.invalid/sov5client/" +
                                       std::string(c.library) + "/Setting\""),
              std::string::npos);
    EXPECT_EQ(XPathString(file, "/sov5client/@version"), "1.00");

    {
      const std::shared_ptr<CExSetting> setting = CreateExSetting(log_.Get(), PathOf(file), c.kind);
      EXPECT_EQ(setting->GetDestFolder(), platform::WideFromPath(home_.File("Bilder 山田")));
    }
    EXPECT_EQ(XPathString(file, general + "destFolder"), home_.File("Bilder 山田").string());
    EXPECT_EQ(XPathCount(file, general + "lastFixedDestFolderPresetName"), 0) << "not read yet";

    {
      const std::shared_ptr<CExSetting> setting = CreateExSetting(log_.Get(), PathOf(file), c.kind);
      EXPECT_EQ(setting->GetLastFixedDestFolderPresetName(), L"");
      EXPECT_EQ(setting->SetDestFolder(L"/srv/Müller"), S_OK);
    }
    ASSERT_TRUE(XmllintAccepts(file));
    EXPECT_EQ(XPathString(file, general + "destFolder"), "/srv/Müller");
    EXPECT_EQ(XPathCount(file, general + "lastFixedDestFolderPresetName"), 1);
    EXPECT_EQ(XPathCount(file, general + "*"), 2) << "only the two keys of a still exporter";
  }
}

TEST_F(ExSettingTest, TheFileIsWrittenWhenTheLastOwnerLetsGoWithTheChangesOfEveryOwner) {
  std::shared_ptr<CExSetting> exporter = Open();
  std::shared_ptr<CExSetting> page = exporter;
  EXPECT_EQ(page->SetInt(page->GetGeneral(), kExH264Encoder.name, 2), S_OK);
  EXPECT_EQ(exporter->GetInt(exporter->GetGeneral(), kExH264Encoder), 2) << "one document for every owner";
  EXPECT_EQ(exporter->SetDestFolder(L"/srv/Müller"), S_OK);

  exporter.reset();
  EXPECT_FALSE(std::filesystem::exists(File()));
  page.reset();
  EXPECT_EQ(Stored("general/h264Encoder"), "2");
  EXPECT_EQ(Stored("general/destFolder"), "/srv/Müller");

  // A document never loaded is never written over the file.
  { CExSetting unloaded(log_.Get(), PathOf(File())); }
  EXPECT_EQ(Stored("general/h264Encoder"), "2");
}

TEST_F(ExSettingTest, StoredValuesAndPresetRowsAreReadAndMissingPartsAdded) {
  WriteWholeFile(File(), std::string(kDeclaration) +
                             "<sov5client version=\"1.00\"><setting><general>"
                             "<destFolder>/mnt/山田</destFolder><h264Encoder>3</h264Encoder>"
                             "<hevcEncoder>x7</hevcEncoder><multiTrackFileNaming/>"
                             "<presetList>"
                             "<preset><presetName>H.264 Müller</presetName><fileName>a.xml</fileName>"
                             "<enable>0</enable></preset>"
                             "<preset><presetName>empty enable</presetName><fileName>b.xml</fileName><enable/></preset>"
                             "<preset><presetName>no enable</presetName></preset>"
                             "</presetList></general></setting></sov5client>\n");
  {
    const std::shared_ptr<CExSetting> setting = Open();
    tinyxml2::XMLElement* general = setting->GetGeneral();
    EXPECT_EQ(setting->GetDestFolder(), L"/mnt/山田");
    EXPECT_EQ(setting->GetInt(general, kExH264Encoder), 3);
    EXPECT_EQ(setting->GetInt(general, kExHevcEncoder), 0) << "text that is not a number";
    EXPECT_EQ(setting->GetInt(general, kExMultiTrackFileNaming), 0) << "an element without text";

    std::vector<ExPresetRow> rows;
    ASSERT_EQ(setting->ReadPresets(rows), S_OK);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].presetName, L"H.264 Müller");
    EXPECT_EQ(rows[0].fileName, L"a.xml");
    EXPECT_EQ(rows[0].enable, 0);
    EXPECT_EQ(rows[1].enable, 0) << "present but empty: hidden";
    EXPECT_EQ(rows[2].fileName, L"");
    EXPECT_EQ(rows[2].enable, 1) << "absent: shown";

    EXPECT_EQ(setting->AddPreset(setting->GetPresetList(), {L"山田 preset", L"c.xml", 1}), S_OK);
  }
  EXPECT_TRUE(XmllintAccepts(File()));
  EXPECT_EQ(XPathCount(File(), "/sov5client/setting/general/presetList/preset"), 4);
  EXPECT_EQ(XPathCount(File(), "/sov5client/setting/general/presetList/preset/enable"), 4);
  EXPECT_EQ(Stored("general/presetList/preset[3]/enable"), "1");
  EXPECT_EQ(Stored("general/presetList/preset[4]/presetName"), "山田 preset");
  EXPECT_EQ(Stored("general/destFolder"), "/mnt/山田");
}

TEST_F(ExSettingTest, AFileThatIsNotTakenGivesTheDefaultsAndIsKeptAsBadBeforeTheFirstSave) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not well-formed", std::string(kDeclaration) + "<sov5client><setting><general>"},
      {"empty", ""},
      {"another root", std::string(kDeclaration) + "<fernhill><setting><general><h264Encoder>3</h264Encoder>"
                                                   "</general></setting></fernhill>"},
      {"no setting", std::string(kDeclaration) + "<sov5client><general><h264Encoder>3</h264Encoder></general>"
                                                 "</sov5client>"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    std::filesystem::remove(File().string() + ".bad");
    WriteWholeFile(File(), text);
    {
      const std::shared_ptr<CExSetting> setting = Open();
      EXPECT_EQ(setting->GetInt(setting->GetGeneral(), kExH264Encoder), 0);
      EXPECT_EQ(ReadWholeFile(File().string() + ".bad"), text) << "kept before anything is saved";
    }
    EXPECT_TRUE(XmllintAccepts(File()));
    EXPECT_EQ(Stored("general/h264Encoder"), "0");
  }
  EXPECT_EQ(log_->Count(Level::Warn, L"setting file not accepted, kept as : " + PathOf(File()) + L".bad"), 4);
}

TEST_F(ExSettingTest, ASaveWaitsWhileAnotherHolderHasTheFilesLock) {
  std::shared_ptr<CExSetting> setting = Open();
  EXPECT_EQ(setting->SetDestFolder(L"/srv/waited"), S_OK);
  OtherProcessLock other(NamedFileMutexLockPath(PathOf(File())));
  ASSERT_TRUE(other.Held());

  std::atomic<bool> done{false};
  std::thread lastOwner([&] {
    setting.reset();
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done);
  EXPECT_FALSE(std::filesystem::exists(File()));

  other.Release();
  lastOwner.join();
  EXPECT_EQ(Stored("general/destFolder"), "/srv/waited");
}

// A large document, so that a file written in place would be seen half done.
void FillPresets(CExSetting& setting, int writer) {
  tinyxml2::XMLElement* list = setting.GetPresetList();
  for (int i = 0; i < 400; ++i)
    EXPECT_EQ(setting.AddPreset(
                  list, {L"writer " + std::to_wstring(writer) + L" preset " + std::to_wstring(i), L"Müller.xml", 1}),
              S_OK);
}

// A reader that does not take the lock, as another program would: every
// file it finds must be whole.
bool WholeSettingsFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return true;
  const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  tinyxml2::XMLDocument document;
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* list = document.RootElement();
  for (const char* name : {"setting", "general", "presetList"}) list = list ? list->FirstChildElement(name) : nullptr;
  int presets = 0;
  for (const auto* preset = list ? list->FirstChildElement("preset") : nullptr; preset;
       preset = preset->NextSiblingElement("preset"))
    ++presets;
  return presets == 400;
}

TEST_F(ExSettingTest, TwoProcessesSavingOneFileNeverLeaveATornFile) {
  constexpr int kWriters = 2;
  constexpr int kSaves = 40;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < kSaves; ++i) {
        CExSetting setting(nullptr, PathOf(File()));
        setting.Load();
        setting.GetPresetList()->DeleteChildren();
        FillPresets(setting, writer);
        if (setting.Save() != S_OK) ++failures;
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }

  int tornReads = 0;
  int running = kWriters;
  while (running > 0) {
    if (!WholeSettingsFile(File())) ++tornReads;
    running = 0;
    for (pid_t& child : children) {
      if (child <= 0) continue;
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of a writer failed";
        child = 0;
      } else {
        ++running;
      }
    }
  }
  EXPECT_EQ(tornReads, 0);
  EXPECT_TRUE(WholeSettingsFile(File()));
  EXPECT_TRUE(XmllintAccepts(File()));
  EXPECT_FALSE(std::filesystem::exists(File().string() + ".tmp"));
}

// The edges of the load and save helper every settings class goes through.
TEST_F(ExSettingTest, HelperEdgesAnEmptyFileAndPathsThatShareALock) {
  WriteWholeFile(File(), "");
  XmlDocumentHolder holder;
  EXPECT_EQ(XmlDocLoadFromFile(log_.Get(), holder, PathOf(File())), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"xml load failed. err : " +
                                          std::to_wstring(static_cast<int>(tinyxml2::XML_ERROR_EMPTY_DOCUMENT))),
            1);
  EXPECT_EQ(XmlDocSaveToFile(log_.Get(), nullptr, PathOf(data_.File("new/never.xml"))), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(data_.File("new")));

  // Names that differ only where the lock name has '_' share one lock.
  EXPECT_EQ(NamedFileMutexLockPath(L"/data/Exporter/Jov Ex.xml"), NamedFileMutexLockPath(L"/data/Exporter/Jov_Ex.xml"));
  EXPECT_EQ(NamedFileMutexLockPath(L"/data/山田.xml"), NamedFileMutexLockPath(L"/data/__.xml"));
}

TEST(ExporterSettingPathTest, TheFileOfALibraryLiesInExporterBelowTheDataFolder) {
  struct Case {
    const wchar_t* dataFolder;
    const wchar_t* library;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"/home/山田/.local/share/Zarvo/Vyra Browser", L"JovExEncode",
       L"/home/山田/.local/share/Zarvo/Vyra Browser/Exporter/JovExEncode.xml"},
      {L"/data/", L"JovExCopy", L"/data/Exporter/JovExCopy.xml"},
      {L"", L"JovExEncode", L""},
      {L"/data", L"", L""},
  };
  for (const Case& c : cases) {
    const ComPtr<FakeProduct> product = FakeProduct::Create(c.dataFolder);
    EXPECT_EQ(ExporterSettingPath(product.Get(), c.library), c.expected) << c.dataFolder;
  }
  EXPECT_EQ(ExporterSettingPath(nullptr, L"JovExEncode"), L"");
}

}  // namespace
