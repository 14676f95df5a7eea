// The manager over a folder of test plug-ins, each copied in under the
// name a case needs: what the scan finds and skips, creation by exact name,
// and which libraries stay loaded.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "YolExMan/manager/CYolExMan.h"
#include "YolExporterPlugin.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

// Gives each test an empty plug-in folder and a recording log writer. Plug-ins are placed first
// and MakeManager called afterwards, since the manager's list comes from the scan made at its
// creation.
class ExporterManagerTest : public testing::Test {
 protected:
  // A copy of a test plug-in in the scanned folder.
  fs::path Place(const char* plugin, const std::string& name) {
    const fs::path copy = folder_.File(name);
    fs::copy_file(plugin, copy, fs::copy_options::overwrite_existing);
    // A copied file takes over the mode of its source, which may be writable by the group
    // depending on the build's umask. The scan would skip such a file, so the mode is fixed at
    // 0744.
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    return copy;
  }

  ComPtr<IYolExporterManager> MakeManager() {
    ComPtr<IYolExporterManager> manager;
    EXPECT_EQ(CYolExMan::Create(log_.Get(), folder_.Path(), platform::IidOf<IYolExporterManager>(),
                                manager.ReleaseAndGetVoidAddress()),
              S_OK);
    return manager;
  }

  // Holds the texts as strings of its own, so a list can be compared after the manager's data is
  // gone. The id is left out and checked separately.
  struct Info {
    std::wstring name;
    std::wstring libraryPath;
    UINT flags;
    std::wstring displayText;
    friend bool operator==(const Info&, const Info&) = default;
  };
  static std::vector<Info> Infos(IYolExporterManager* manager) {
    std::vector<Info> infos;
    // Valid indexes run from 0 to GetCount() - 1 and follow the scan order, so comparing the whole
    // vector checks the order as well.
    for (INT i = 0; i < manager->GetCount(); ++i) {
      _YOL_EXPORTER_INFO info{};
      info.size = 64;
      EXPECT_EQ(manager->GetInfo(static_cast<UINT>(i), &info), S_OK);
      EXPECT_EQ(info.size, 64u) << "the caller's size stays";
      // A std::wstring cannot be built from a null pointer, so this relies on the manager giving
      // an empty text where a plug-in has none, as for "PACS send".
      infos.push_back({info.name, info.libraryPath, info.flags, info.displayText});
    }
    return infos;
  }

  static std::wstring Wide(const fs::path& path) { return platform::WideFromPath(path); }

  // Whether the process holds the library of that path.
  static bool IsLoaded(const fs::path& path) {
    // RTLD_NOLOAD only finds a library that is already loaded and never loads one. A handle it
    // returns still adds a reference, so without the dlclose the check itself would keep the
    // library in memory.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }

  // The display text of a made exporter, which names the library it came from.
  static std::wstring DisplayTextOf(IUnknown* exporter) {
    _YOL_EXPORTER_INFO desc{};
    desc.size = 64;
    // The cast queries no interface, so this may be used only on exporters whose IUnknown pointer
    // is that of their IYolExporterPluginExporter.
    EXPECT_EQ(static_cast<IYolExporterPluginExporter*>(exporter)->GetDesc(&desc), S_OK);
    return desc.displayText ? desc.displayText : L"";
  }

  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(ExporterManagerTest, AFolderWithoutPluginsGivesAnEmptyManager) {
  const auto manager = MakeManager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->GetCount(), 0);
  _YOL_EXPORTER_INFO info{};
  EXPECT_EQ(manager->GetInfo(0, &info), E_FAIL);
  IUnknown* exporter = nullptr;
  EXPECT_EQ(manager->CreateExporter(L"Archive", &exporter), E_FAIL);
  EXPECT_EQ(exporter, nullptr);
  // A missing argument is told apart from an unknown name: E_INVALIDARG here, E_FAIL above.
  // GetInfo makes no such difference and answers E_FAIL for a null pointer too.
  EXPECT_EQ(manager->CreateExporter(nullptr, &exporter), E_INVALIDARG);
  EXPECT_EQ(manager->CreateExporter(L"Archive", nullptr), E_INVALIDARG);
  EXPECT_TRUE(log_->Lines().empty());
}

// "*.yolx" before "*.cpi", each in name order, whatever the letter case of
// the extension; libraries without the entry or the class, descriptors
// without a name, folders and other files give nothing.
TEST_F(ExporterManagerTest, TheScanFindsBothPluginStylesAndSkipsWhatIsNoPlugin) {
  // The names are chosen against the expected order: sorted by name alone "a-single.CPI" would
  // come first, but the ".yolx" pattern goes ahead of ".cpi". The capital letters cover the case
  // of the extension.
  const fs::path single = Place(VYRA_TEST_PLUGIN_SINGLE, "a-single.CPI");
  const fs::path enumerator = Place(VYRA_TEST_PLUGIN_ENUMERATOR, "z-enumerator.yolx");
  Place(VYRA_TEST_PLUGIN_REFUSING, "b-refusing.yolx");
  Place(VYRA_TEST_PLUGIN_WITHOUT_ENTRY, "c-no-entry.yolx");
  // A working plug-in, so only its extension can be the reason for skipping it.
  Place(VYRA_TEST_PLUGIN_ENUMERATOR, "d-other-extension.so");
  fs::create_directory(folder_.File("e-folder.yolx"));
  const auto manager = MakeManager();
  ASSERT_TRUE(manager);

  // The enumerator library contributes two entries and the single one contributes one. The
  // libraries are unloaded by now, as checked below, so the texts must be the manager's own copies
  // and not point into a plug-in.
  EXPECT_EQ(Infos(manager.Get()), (std::vector<Info>{
                                      {L"Archive", Wide(enumerator), 0x20, L"Archive of z-enumerator.yolx"},
                                      {L"PACS send", Wide(enumerator), 0, L""},
                                      {L"DVD-Video", Wide(single), 1, L"DVD"},
                                  }));
  _YOL_EXPORTER_INFO info{};
  // With three entries, index 2 is the last valid one and index 3 the first beyond the end.
  ASSERT_EQ(manager->GetInfo(2, &info), S_OK);
  EXPECT_EQ(info.id, platform::MakeGuid("5E1D7F80-2C3B-4A59-9B1E-6E0A4F3C2D14"));
  EXPECT_EQ(manager->GetInfo(3, &info), E_FAIL);
  EXPECT_EQ(manager->GetInfo(0, nullptr), E_FAIL);
  // The log writer reached both plug-ins; the manager itself wrote nothing.
  std::vector<std::wstring> lines;
  for (const auto& line : log_->Lines()) lines.push_back(line.text);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"exporter plug-in (enumerator) got the log writer",
                                              L"exporter plug-in (single) got the log writer"}));
  EXPECT_FALSE(IsLoaded(enumerator)) << "no library stays loaded after the scan";
  EXPECT_FALSE(IsLoaded(single));
}

TEST_F(ExporterManagerTest, AnExporterWhoseDescriptorCallFailsIsNeitherListedNorMade) {
  Place(VYRA_TEST_PLUGIN_FAILING_DESCRIPTOR, "failing.cpi");
  const auto manager = MakeManager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->GetCount(), 0);
  ComPtr<IUnknown> exporter;
  EXPECT_EQ(manager->CreateExporter(L"DVD-Video", exporter.ReleaseAndGetAddressOf()), E_FAIL);
}

TEST_F(ExporterManagerTest, ExportersAreMadeByExactNameAndKeepTheirLibraryLoaded) {
  const fs::path enumerator = Place(VYRA_TEST_PLUGIN_ENUMERATOR, "enumerator.yolx");
  const fs::path single = Place(VYRA_TEST_PLUGIN_SINGLE, "single.cpi");
  auto manager = MakeManager();
  // Two exporters from the enumerator library and one from the single one.
  ASSERT_EQ(manager->GetCount(), 3);

  // Names match character for character: another letter case, a trailing blank or an empty name
  // finds nothing.
  const struct {
    const wchar_t* name;
    HRESULT expected;
  } cases[] = {
      {L"Archive", S_OK},     {L"PACS send", S_OK},  {L"DVD-Video", S_OK}, {L"archive", E_FAIL},
      {L"dvd-video", E_FAIL}, {L"Archive ", E_FAIL}, {L"", E_FAIL},
  };
  // Keeps the exporters alive past the loop, so that the comparison of pointers below cannot be
  // fooled by a reused address.
  std::vector<ComPtr<IUnknown>> made;
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.name));
    ComPtr<IUnknown> exporter;
    EXPECT_EQ(manager->CreateExporter(c.name, exporter.ReleaseAndGetAddressOf()), c.expected);
    EXPECT_EQ(static_cast<bool>(exporter), c.expected == S_OK);
    if (exporter) made.push_back(exporter);
  }
  // A second exporter of a name comes from the library kept for it.
  ComPtr<IUnknown> again;
  ASSERT_EQ(manager->CreateExporter(L"Archive", again.ReleaseAndGetAddressOf()), S_OK);
  // The cases run in order and only successes are stored, so made[0] is the first "Archive"
  // exporter. A second request must give a new object, not the same one again.
  EXPECT_NE(again, made[0]);
  EXPECT_EQ(DisplayTextOf(again.Get()), L"Archive of enumerator.yolx");
  EXPECT_TRUE(IsLoaded(enumerator));
  EXPECT_TRUE(IsLoaded(single));

  // The exporters have to go before the manager: their code lies in the libraries the manager
  // unloads, and releasing them later would call into memory no longer mapped.
  made.clear();
  again.Reset();
  manager.Reset();
  EXPECT_FALSE(IsLoaded(enumerator)) << "the manager frees what it kept";
  EXPECT_FALSE(IsLoaded(single));
}

// The first library in scan order that makes a name wins; a library that
// fails its check when it is loaded again gives way to the next.
TEST_F(ExporterManagerTest, TheFirstLibraryThatMakesANameWins) {
  const fs::path first = Place(VYRA_TEST_PLUGIN_ENUMERATOR, "first.yolx");
  Place(VYRA_TEST_PLUGIN_ENUMERATOR, "second.yolx");
  {
    const auto manager = MakeManager();
    // Two copies with two exporters each: equal names are listed once per library, not merged.
    // Only creation has to choose between them.
    ASSERT_EQ(manager->GetCount(), 4);
    // Declared after the manager and so destroyed before it, while the plug-in's library is still
    // loaded.
    ComPtr<IUnknown> exporter;
    ASSERT_EQ(manager->CreateExporter(L"Archive", exporter.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(DisplayTextOf(exporter.Get()), L"Archive of first.yolx");
  }
  const auto manager = MakeManager();
  // Changed after the scan has accepted the file, so the permissions must be checked again when
  // the library is loaded to create an exporter.
  fs::permissions(first, fs::perms::group_write, fs::perm_options::add);
  ComPtr<IUnknown> exporter;
  ASSERT_EQ(manager->CreateExporter(L"Archive", exporter.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(DisplayTextOf(exporter.Get()), L"Archive of second.yolx");
  EXPECT_FALSE(IsLoaded(first));
}

TEST_F(ExporterManagerTest, PluginsOthersCanWriteOrThatAreLinksAreSkipped) {
  const struct {
    const char* name;
    fs::perms added;
  } cases[] = {
      {"group writable", fs::perms::group_write},
      {"others writable", fs::perms::others_write},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path plugin = Place(VYRA_TEST_PLUGIN_ENUMERATOR, "plugin.yolx");
    fs::permissions(plugin, c.added, fs::perm_options::add);
    EXPECT_EQ(MakeManager()->GetCount(), 0);
    // Leaves the folder empty for the next case, so that each count of 0 depends on one file only.
    fs::remove(plugin);
  }
  // The target is a proper plug-in, kept from the scan by its extension. Only the link has a
  // matching name, so the count of 0 is due to its being a link.
  const fs::path outside = Place(VYRA_TEST_PLUGIN_ENUMERATOR, "outside.bin");
  fs::create_symlink(outside, folder_.File("link.yolx"));
  EXPECT_EQ(MakeManager()->GetCount(), 0);
  // The plug-in used here reports when it gets the log writer, as the scan test shows, so an empty
  // log means that none of the skipped files got that far.
  EXPECT_TRUE(log_->Lines().empty());
}

}  // namespace
