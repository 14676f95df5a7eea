// Finding, refusing and loading importer plug-ins. Each case lays out a
// plug-in folder of its own from the test plug-ins.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ImporterTestProduct.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "common/plugins/ImporterPluginFile.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;

// The build passes this folder in as a macro. Cases copy or link from it and change modes only on
// their copies.
const fs::path kPlugins = VYRA_IMPORTER_TEST_PLUGINS;

// One entry of a plug-in folder.
struct Entry {
  enum class Kind { Copy, Link, Fifo, Folder, Text };
  const char* name;
  Kind kind;
  const char* plugin = "";  // the test plug-in a copy or link stands for
  // Used for Copy and Text only. The default is 0644, which passes the check for write permission.
  fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
};

Entry Copy(const char* name, const char* plugin) { return {name, Entry::Kind::Copy, plugin}; }
Entry CopyWithMode(const char* name, const char* plugin, fs::perms mode) {
  return {name, Entry::Kind::Copy, plugin, mode};
}

// Creates one entry in the folder. A failing ASSERT leaves only this function: the failure is
// recorded, but the calling test carries on.
void Lay(const fs::path& folder, const Entry& entry) {
  const fs::path path = folder / entry.name;
  const fs::path plugin = kPlugins / entry.plugin;
  switch (entry.kind) {
    case Entry::Kind::Copy:
      fs::copy_file(plugin, path);
      // The mode is set outright, so a case depends neither on the umask nor on the mode the build
      // gave the plug-in.
      fs::permissions(path, entry.mode);
      break;
    case Entry::Kind::Link:
      fs::create_symlink(plugin, path);
      break;
    case Entry::Kind::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
    case Entry::Kind::Folder:
      fs::create_directory(path);
      break;
    case Entry::Kind::Text: {
      FILE* file = fopen(path.c_str(), "w");
      ASSERT_NE(file, nullptr);
      // The name may carry the plug-in extension, but this content cannot be loaded as a library,
      // so the file passes the checks and fails at loading.
      fputs("not a library\n", file);
      fclose(file);
      fs::permissions(path, entry.mode);
      break;
    }
  }
}

// Members are destroyed in reverse order, so the importers are released before the modules whose
// code they run. Keep modules declared first.
struct Loaded {
  ImporterModuleList modules;
  ImporterList importers;
};

std::vector<std::wstring> NamesOf(const ImporterList& importers) {
  std::vector<std::wstring> names;
  for (const auto& importer : importers) {
    IMPORTER_DESC desc{};
    EXPECT_EQ(importer->GetImporterDesc(&desc), S_OK);
    names.emplace_back(desc.name);
  }
  return names;
}

// RTLD_NOLOAD yields a handle only for a library already in the process and loads nothing itself.
// That handle counts as a reference, so it must be closed again, or the question would keep the
// library loaded.
bool IsLibraryLoaded(const fs::path& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

struct FolderCase {
  const char* name;
  std::vector<Entry> entries;
  std::vector<std::wstring> importers;
  // Names of the entries whose library stays loaded, in load order.
  std::vector<std::string> modules;
  // Lines the log must hold, each exactly once, at that level.
  std::vector<std::pair<Level, std::wstring>> lines;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class PluginFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PluginFolder, LoadsWhatPassesAndLogsTheRest) {
  const FolderCase& c = GetParam();
  TemporaryFolder folder;
  for (const Entry& entry : c.entries) Lay(folder.Path(), entry);
  const auto log = RecordingLogWriter::Create();
  {
    Loaded loaded;
    // The call succeeds even when every plug-in in the folder is refused; the outcome shows only
    // in the two lists and the log.
    EXPECT_EQ(LoadImportersFromFolder(folder.Path(), nullptr, log.Get(), loaded.modules, loaded.importers), S_OK);

    // Compared in order, since the importers are expected in the order their plug-ins load.
    EXPECT_EQ(NamesOf(loaded.importers), c.importers);
    std::vector<std::string> modules;
    for (const ImporterModule& module : loaded.modules) {
      modules.push_back(module.path.filename().string());
      EXPECT_TRUE(IsLibraryLoaded(module.path));
    }
    EXPECT_EQ(modules, c.modules);
    for (const Entry& entry : c.entries) {
      const bool kept = std::find(modules.begin(), modules.end(), entry.name) != modules.end();
      // Only a copy has a library of its own to look for. A link would lead to the shared
      // original, and the other kinds hold no library.
      if (!kept && entry.kind == Entry::Kind::Copy) {
        EXPECT_FALSE(IsLibraryLoaded(folder.File(entry.name))) << entry.name << " failed and must be unloaded";
      }
    }
    for (const auto& [level, text] : c.lines)
      EXPECT_EQ(log->Count(level, text), 1) << std::string(text.begin(), text.end());
    // This line belongs to the call and not to a plug-in: an empty folder and one with six files
    // both log it once.
    EXPECT_EQ(log->Count(Level::Info, L"load importer"), 1);
  }
}

// Mode 0664, which differs from the accepted default by the group's write bit alone.
const fs::perms kGroupWritable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::group_write | fs::perms::others_read;
// Mode 0602: the group has no rights at all, so the refusal can only come from the write bit of
// others.
const fs::perms kOthersWritable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write;
// Mode 0700, accepted like the default 0644, so neither missing read permission for others nor the
// execute bit matters to the check.
const fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec;

// Only the last extension counts, in any case: Upper.YOLI loads, Scripted.yoli.bak does not. The
// final case lays its files out of order and expects them loaded by name. From a, b and f come
// one, two and one importers, while c is refused for its mode, d fails in its factory and e has
// none. One bad plug-in must not stop those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PluginFolder,
    ::testing::Values(
        FolderCase{"AnEmptyFolderLoadsNothing", {}, {}, {}, {}},
        FolderCase{"TheScriptedImporterLoadsAndLogsItsNames",
                   {Copy("Scripted.yoli", "TestImScripted.yoli")},
                   {L"Scripted"},
                   {"Scripted.yoli"},
                   {{Level::Info, L"  Name                    : Scripted"},
                    {Level::Info, L"  Localized Name          : Scripted Importer"},
                    {Level::Info, L"  File Version            : "}}},
        FolderCase{"AnEnumeratorYieldsEachOfItsImporters",
                   {Copy("Enum.yoli", "TestImEnum.yoli")},
                   {L"Enumerated 1", L"Enumerated 2"},
                   {"Enum.yoli"},
                   {}},
        FolderCase{"APluginWithBothFactoriesIsUsedThroughItsEnumeratorOnly",
                   {Copy("Both.yoli", "TestImEnumAndDirect.yoli")},
                   {L"Enumerated 1", L"Enumerated 2"},
                   {"Both.yoli"},
                   {}},
        FolderCase{"ALibraryWithoutAFactoryIsNoImporter",
                   {Copy("Plain.yoli", "TestImNoExports.yoli")},
                   {},
                   {},
                   {{Level::Warn, L"no importer creating function. dll might not be importer"}}},
        FolderCase{"AFactoryThatFailsLeavesNoImporter",
                   {Copy("Failing.yoli", "TestImFailing.yoli")},
                   {},
                   {},
                   {{Level::Warn, L"CreateYolImporter() failed"}, {Level::Warn, L"cannot create importer"}}},
        FolderCase{"AFileThatIsNoLibraryFailsToLoad",
                   {{"Garbage.yoli", Entry::Kind::Text}},
                   {},
                   {},
                   {{Level::Error, L"LoadLibrary() failed : "}}},
        FolderCase{"AGroupWritableFileIsRefused",
                   {CopyWithMode("Scripted.yoli", "TestImScripted.yoli", kGroupWritable)},
                   {},
                   {},
                   {{Level::Warn, L"Scripted.yoli : writable by group or others"}}},
        FolderCase{"AFileWritableByOthersIsRefused",
                   {CopyWithMode("Scripted.yoli", "TestImScripted.yoli", kOthersWritable)},
                   {},
                   {},
                   {{Level::Warn, L"Scripted.yoli : writable by group or others"}}},
        FolderCase{"ALinkIsRefusedWhereverItPoints",
                   {{"Linked.yoli", Entry::Kind::Link, "TestImScripted.yoli"}},
                   {},
                   {},
                   {{Level::Warn, L"Linked.yoli : not a regular file"}}},
        FolderCase{"AFifoIsRefusedWithoutBeingOpened",
                   {{"Pipe.yoli", Entry::Kind::Fifo}},
                   {},
                   {},
                   {{Level::Warn, L"Pipe.yoli : not a regular file"}}},
        FolderCase{"AFolderIsPassedOver", {{"Folder.yoli", Entry::Kind::Folder}}, {}, {}, {}},
        FolderCase{"OnlyTheExtensionNamesAPluginInAnyCase",
                   {Copy("Scripted.so", "TestImScripted.yoli"), Copy("Upper.YOLI", "TestImScripted.yoli"),
                    Copy("Scripted.yoli.bak", "TestImScripted.yoli")},
                   {L"Scripted"},
                   {"Upper.YOLI"},
                   {}},
        FolderCase{"ThePluginsThatPassLoadInNameOrderBesideTheOnesThatFail",
                   {Copy("d-failing.yoli", "TestImFailing.yoli"), Copy("b-enum.yoli", "TestImEnum.yoli"),
                    CopyWithMode("c-open.yoli", "TestImScripted.yoli", kGroupWritable),
                    Copy("e-plain.yoli", "TestImNoExports.yoli"), Copy("a-scripted.yoli", "TestImScripted.yoli"),
                    CopyWithMode("f-private.yoli", "TestImScripted.yoli", kOwnerOnly)},
                   {L"Scripted", L"Enumerated 1", L"Enumerated 2", L"Scripted"},
                   {"a-scripted.yoli", "b-enum.yoli", "f-private.yoli"},
                   {{Level::Warn, L"c-open.yoli : writable by group or others"},
                    {Level::Warn, L"CreateYolImporter() failed"},
                    {Level::Warn, L"no importer creating function. dll might not be importer"}}}),
    [](const testing::TestParamInfo<FolderCase>& test) { return std::string(test.param.name); });

TEST(PluginFolder, EachPluginFileFoundIsLoggedByItsFullPath) {
  TemporaryFolder folder;
  Lay(folder.Path(), Copy("Scripted.yoli", "TestImScripted.yoli"));
  // The extension fits, so it is only the kind of entry that keeps this one out of the log.
  Lay(folder.Path(), {"Folder.yoli", Entry::Kind::Folder});
  const auto log = RecordingLogWriter::Create();
  Loaded loaded;
  LoadImportersFromFolder(folder.Path(), nullptr, log.Get(), loaded.modules, loaded.importers);
  EXPECT_EQ(log->Count(Level::Info, L"find importer : " + platform::WideFromPath(folder.File("Scripted.yoli"))), 1);
  EXPECT_EQ(log->Count(Level::Info, L"find importer : "), 1) << "a folder is no plug-in file";
}

// The program's own folder, wherever the process happens to stand: run from
// the test plug-ins' folder, none of them is loaded.
TEST(PluginFolder, TheProgramsFolderIsFoundFromTheProgramNotTheWorkingFolder) {
  // The working folder belongs to the whole process, so it is put back for the tests that follow.
  // Nothing between here and there may be an ASSERT, which would return before that.
  const fs::path working = fs::current_path();
  fs::current_path(kPlugins);
  const auto log = RecordingLogWriter::Create();
  Loaded loaded;
  EXPECT_EQ(LoadImporters(nullptr, log.Get(), loaded.modules, loaded.importers), S_OK);
  fs::current_path(working);

  // On Linux this link names the running binary wherever the process stands, which makes it an
  // independent measure for the folder that was searched.
  const fs::path program = fs::read_symlink("/proc/self/exe");
  // Whatever lies beside the program may load, even nothing. The log check after it holds in
  // either case: the working folder must not have been searched.
  for (const ImporterModule& module : loaded.modules) EXPECT_EQ(module.path.parent_path(), program.parent_path());
  EXPECT_FALSE(log->Mentions(platform::WideFromPath(kPlugins)));
  EXPECT_EQ(log->Count(Level::Info, L"load importer"), 1);
}

TEST(PluginFolder, AFileOwnedByAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TemporaryFolder folder;
  Lay(folder.Path(), Copy("Foreign.yoli", "TestImScripted.yoli"));
  // The test runs as root here, so the user's own id and root's are both 0, and a file of any
  // other owner has to be refused.
  ASSERT_EQ(chown(folder.File("Foreign.yoli").c_str(), 65534, 65534), 0);
  const auto log = RecordingLogWriter::Create();
  Loaded loaded;
  LoadImportersFromFolder(folder.Path(), nullptr, log.Get(), loaded.modules, loaded.importers);
  EXPECT_TRUE(loaded.importers.empty());
  EXPECT_EQ(log->Count(Level::Warn, L"Foreign.yoli : owned by another user"), 1);
}

// count and endCode script the enumerator: it yields that many importers and then answers endCode,
// S_FALSE for a regular end or a failure code. importers is how many of them must be kept.
struct EnumCase {
  const char* name;
  ULONG count;
  HRESULT endCode;
  std::size_t importers;
  std::vector<const wchar_t*> warnings;
};

void PrintTo(const EnumCase& c, std::ostream* out) { *out << c.name; }

class EnumeratorPlan : public ::testing::TestWithParam<EnumCase> {};

TEST_P(EnumeratorPlan, KeepsWhatTheEnumeratorYields) {
  const EnumCase& c = GetParam();
  TemporaryFolder folder;
  Lay(folder.Path(), Copy("Enum.yoli", "TestImEnum.yoli"));
  // The plan travels to the test plug-in in the product handed to the loader, so one plug-in
  // serves all the cases.
  const auto product = ImporterTestProduct::Create(c.count, c.endCode);
  const auto log = RecordingLogWriter::Create();
  Loaded loaded;
  LoadImportersFromFolder(folder.Path(), product.Get(), log.Get(), loaded.modules, loaded.importers);
  EXPECT_EQ(loaded.importers.size(), c.importers);
  // One plug-in is laid out, so one module stays if it gave at least one importer. With none, the
  // module is dropped and its library must leave the process as well.
  EXPECT_EQ(loaded.modules.size(), c.importers ? 1u : 0u);
  if (c.importers == 0) {
    EXPECT_FALSE(IsLibraryLoaded(folder.File("Enum.yoli")));
  }
  for (const wchar_t* warning : c.warnings) EXPECT_EQ(log->Count(Level::Warn, warning), 1) << warning;
  EXPECT_EQ(log->Count(Level::Warn, L""), static_cast<int>(c.warnings.size()));
}

// A failure ends the enumeration but does not undo it: after two importers and E_FAIL both are
// kept, with one warning. E_FAIL at once gives two warnings, as the plug-in then has no importer
// either. The 100000 importers are cut at kMaxImportersPerModule, 64 going by the warning, and
// those already taken stay.
INSTANTIATE_TEST_SUITE_P(
    Plans, EnumeratorPlan,
    ::testing::Values(EnumCase{"ThreeImportersThenTheEnd", 3, S_FALSE, 3, {}},
                      EnumCase{"NoImporterUnloadsThePlugin", 0, S_FALSE, 0, {L"cannot create importer"}},
                      EnumCase{"AFailureAfterTwoKeepsTheTwo", 2, E_FAIL, 2, {L"IYolImporter::Next() failed"}},
                      EnumCase{"AnImmediateFailureUnloadsThePlugin",
                               0,
                               E_FAIL,
                               0,
                               {L"IYolImporter::Next() failed", L"cannot create importer"}},
                      EnumCase{"AnEnumeratorWithoutEndIsCut",
                               100000,
                               S_FALSE,
                               kMaxImportersPerModule,
                               {L"IYolImporter::Next() stopped after 64 importers"}}),
    [](const testing::TestParamInfo<EnumCase>& test) { return std::string(test.param.name); });

struct StatusCase {
  const char* name;
  mode_t mode;
  uid_t owner;
  PluginFileVerdict verdict;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class PluginFileStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PluginFileStatus, AcceptsOnlyPrivateRegularFilesOfTheUserOrRoot) {
  const StatusCase& c = GetParam();
  // A status filled by hand covers devices and foreign owners without creating such files or
  // needing root. Only mode and owner are set; the other fields stay zero.
  struct stat status {};
  status.st_mode = c.mode;
  status.st_uid = c.owner;
  // The second argument is the user whose files are accepted besides root's, so owners 1000 and 0
  // can pass and 1001 cannot.
  EXPECT_EQ(CheckPluginFileStatus(status, 1000), c.verdict);
}

// The file type is judged before the permissions: the link's 0777 has both foreign write bits set,
// yet the verdict is NotRegularFile. For regular files either bit is enough, the group's in 0664
// or the others' in 0646, and ownership by root does not excuse it.
INSTANTIATE_TEST_SUITE_P(
    Statuses, PluginFileStatus,
    ::testing::Values(StatusCase{"UsersOwn", S_IFREG | 0644, 1000, PluginFileVerdict::Accepted},
                      StatusCase{"RootsOwn", S_IFREG | 0755, 0, PluginFileVerdict::Accepted},
                      StatusCase{"PrivateToTheUser", S_IFREG | 0500, 1000, PluginFileVerdict::Accepted},
                      StatusCase{"AnotherUsers", S_IFREG | 0644, 1001, PluginFileVerdict::NotOwnedByUserOrRoot},
                      StatusCase{"GroupWritable", S_IFREG | 0664, 1000, PluginFileVerdict::WritableByOthers},
                      StatusCase{"OthersWritable", S_IFREG | 0646, 0, PluginFileVerdict::WritableByOthers},
                      StatusCase{"ALink", S_IFLNK | 0777, 1000, PluginFileVerdict::NotRegularFile},
                      StatusCase{"AFolder", S_IFDIR | 0755, 1000, PluginFileVerdict::NotRegularFile},
                      StatusCase{"ADevice", S_IFCHR | 0600, 0, PluginFileVerdict::NotRegularFile},
                      StatusCase{"AFifo", S_IFIFO | 0600, 1000, PluginFileVerdict::NotRegularFile}),
    [](const testing::TestParamInfo<StatusCase>& test) { return std::string(test.param.name); });

TEST(ImporterPluginFile, AFileReplacedAfterItsCheckIsNoLongerTheOneChecked) {
  TemporaryFolder folder;
  Lay(folder.Path(), Copy("Checked.yoli", "TestImScripted.yoli"));
  Lay(folder.Path(), Copy("Other.yoli", "TestImScripted.yoli"));
  ImporterPluginFile file;
  // An ASSERT, because StillNamedBy compares against the file that Check accepted and means
  // nothing without it.
  ASSERT_EQ(file.Check(folder.File("Checked.yoli")), PluginFileVerdict::Accepted);
  EXPECT_EQ(file.StillNamedBy(folder.File("Checked.yoli")), PluginFileVerdict::Accepted);
  // The rename puts another file under the checked name in one step. Both are copies of the same
  // plug-in with the same owner and mode, so content and permissions cannot reveal the change;
  // only the identity of the file can.
  fs::rename(folder.File("Other.yoli"), folder.File("Checked.yoli"));
  EXPECT_EQ(file.StillNamedBy(folder.File("Checked.yoli")), PluginFileVerdict::ReplacedWhileLoading);
}

}  // namespace
