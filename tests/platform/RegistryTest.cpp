/*
 * Exercises a registry kept in files: keys are created, opened, read, listed and deleted below a
 * folder named by VYRA_REGISTRY_FOLDER. The fixture points that variable at a folder of this
 * process and removes it after each test, so no test sees another's keys. Values are mostly read
 * back through Read, which opens a handle of its own, so a text remembered only by the writing
 * handle would not pass.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using platform::RegistryKey;
using platform::RegistryRoot;

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

class RegistryTest : public testing::Test {
 protected:
  // The process id keeps parallel runs apart, and leftovers under the same id are removed. The
  // folder itself is not created here: the registry must do that, and a later test checks the mode
  // it gives it.
  void SetUp() override {
    folder_ = std::filesystem::path(testing::TempDir()) / ("registry-test-" + std::to_string(getpid())) / "Registry";
    std::filesystem::remove_all(folder_.parent_path());
    setenv("VYRA_REGISTRY_FOLDER", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VYRA_REGISTRY_FOLDER");
    std::filesystem::remove_all(folder_.parent_path());
  }

  // Yields <missing> both for a key that does not open and for an absent value, which keeps them
  // distinct from an empty text. This relies on a failed GetString leaving value alone.
  static std::wstring Read(RegistryRoot root, std::wstring_view path, std::wstring_view name) {
    RegistryKey key;
    std::wstring value = L"<missing>";
    if (SUCCEEDED(RegistryKey::Open(root, path, key))) (void)key.GetString(name, value);
    return value;
  }

  std::filesystem::path folder_;
};

TEST_F(RegistryTest, TheFolderComesFromTheEnvironment) {
  EXPECT_EQ(platform::RegistryFolder(), folder_);
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  // Copied because the setenv below may invalidate the text getenv returned; afterwards previous
  // only tells whether the variable was set.
  const std::string saved = previous ? previous : "";
  // While this variable is set it decides the folder, so it has to go before XDG_CONFIG_HOME can
  // count.
  unsetenv("VYRA_REGISTRY_FOLDER");
  setenv("XDG_CONFIG_HOME", "/config", 1);
  EXPECT_EQ(platform::RegistryFolder(), std::filesystem::path("/config/Zarvo/Registry"));
  if (previous)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RegistryTest, ValuesSurviveInAnotherHandleWithTheTextsTheyHad) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(RegistryRoot::ClassesRoot, L"CLSID\\{A}\\InProcServer32", key), S_OK);
  const std::wstring awkward[] = {L"", L"plain", L"C:\\Program Files\\\"quoted\"", L"two\nlines", L"患者 é"};
  for (const auto& text : awkward) {
    ASSERT_EQ(key.SetString(L"", text), S_OK);
    ASSERT_EQ(key.SetString(L"Value \"name\"", text), S_OK);
    EXPECT_EQ(Read(RegistryRoot::ClassesRoot, L"CLSID\\{A}\\InProcServer32", L""), text);
    EXPECT_EQ(Read(RegistryRoot::ClassesRoot, L"clsid\\{a}\\inprocserver32", L"VALUE \"NAME\""), text)
        << "names compare without regard to case";
  }
  RegistryKey parent;
  EXPECT_EQ(RegistryKey::Open(RegistryRoot::ClassesRoot, L"\\CLSID\\\\{A}\\", parent), S_OK)
      << "parents exist, and stray separators do not matter";
  EXPECT_EQ(Read(RegistryRoot::CurrentUser, L"CLSID\\{A}\\InProcServer32", L""), L"<missing>")
      << "each root is a store of its own";

  struct stat info {};
  ASSERT_EQ(stat(folder_.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: the folder and its files are
  // open to their owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((folder_ / "HKEY_CLASSES_ROOT.reg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, MissingKeysAndValuesAndBadPathsAreReported) {
  RegistryKey key;
  EXPECT_EQ(RegistryKey::Open(RegistryRoot::ClassesRoot, L"CLSID", key), kNotFound);
  EXPECT_EQ(RegistryKey::Create(RegistryRoot::ClassesRoot, L"\\\\", key), E_INVALIDARG);
  EXPECT_EQ(RegistryKey::Create(RegistryRoot::ClassesRoot, L"a\nb", key), E_INVALIDARG);
  std::wstring value;
  // The failed Open and Create calls above must have left key unopened, or this would not answer
  // E_HANDLE.
  EXPECT_EQ(key.GetString(L"", value), E_HANDLE) << "a key never opened";
  ASSERT_EQ(RegistryKey::Create(RegistryRoot::ClassesRoot, L"CLSID", key), S_OK);
  EXPECT_EQ(key.GetString(L"absent", value), kNotFound);
  EXPECT_EQ(platform::DeleteRegistryTree(RegistryRoot::ClassesRoot, L"Other"), kNotFound);
}

TEST_F(RegistryTest, DeleteTreeTakesTheKeyAndEverythingBelowButNotItsNeighbours) {
  // {A}x begins with the text of {A} but does not lie below it: a delete that compared prefixes
  // without the separator would take it too.
  for (const wchar_t* path : {L"CLSID\\{A}\\InProcServer32", L"CLSID\\{A}x", L"CLSID\\{B}"}) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(RegistryRoot::ClassesRoot, path, key), S_OK);
    ASSERT_EQ(key.SetString(L"", path), S_OK);
  }
  ASSERT_EQ(platform::DeleteRegistryTree(RegistryRoot::ClassesRoot, L"clsid\\{a}"), S_OK);
  RegistryKey key;
  EXPECT_EQ(RegistryKey::Open(RegistryRoot::ClassesRoot, L"CLSID\\{A}", key), kNotFound);
  EXPECT_EQ(RegistryKey::Open(RegistryRoot::ClassesRoot, L"CLSID\\{A}\\InProcServer32", key), kNotFound);
  EXPECT_EQ(Read(RegistryRoot::ClassesRoot, L"CLSID\\{A}x", L""), L"CLSID\\{A}x");
  EXPECT_EQ(Read(RegistryRoot::ClassesRoot, L"CLSID\\{B}", L""), L"CLSID\\{B}");
}

TEST_F(RegistryTest, SubKeysAreTheDirectChildrenOnly) {
  for (const wchar_t* path : {L"Plugins\\Alpha\\Deep", L"Plugins\\beta", L"PluginsX\\Gamma"}) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(RegistryRoot::LocalMachine, path, key), S_OK);
  }
  RegistryKey plugins;
  ASSERT_EQ(RegistryKey::Open(RegistryRoot::LocalMachine, L"plugins", plugins), S_OK);
  // The old entry must vanish, since SubKeyNames replaces the list. Deep is left out as a
  // grandchild, and PluginsX as a neighbour that only shares a prefix.
  std::vector<std::wstring> names = {L"stale"};
  ASSERT_EQ(plugins.SubKeyNames(names), S_OK);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"beta"}));
  RegistryKey deep;
  ASSERT_EQ(RegistryKey::Open(RegistryRoot::LocalMachine, L"Plugins\\Alpha\\Deep", deep), S_OK);
  ASSERT_EQ(deep.SubKeyNames(names), S_OK);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(RegistryKey().SubKeyNames(names), E_HANDLE);
}

}  // namespace
