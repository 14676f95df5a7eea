// The server scaffolding as clients and tools meet it in a server library of
// its own: the class table, the class factory, the unload counts and the
// registration.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "ComTestServer.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Server.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr CLSID kOtherClass = platform::MakeGuid("0A3C64E5-3B57-4F53-9D36-2C1D8E7F9A40");
// Never dereferenced. Finding this value still in an out pointer shows that the refused call did
// not write to it.
void* const kUntouched = reinterpret_cast<void*>(0x1234);

class ComServerTest : public testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here ends SetUp and skips the test body, so the tests can use both function
    // pointers unchecked. TearDown still runs.
    ASSERT_EQ(server_.Load(L"ComTestServer.dll"), S_OK);
    getClassObject_ = server_.Export<DllGetClassObjectFunction>("DllGetClassObject");
    canUnloadNow_ = server_.Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
    ASSERT_NE(getClassObject_, nullptr);
    ASSERT_NE(canUnloadNow_, nullptr);
  }

  void TearDown() override {
    // Null when SetUp stopped early; there is nothing to ask then. Otherwise every test has to
    // give back its factories, objects and locks before it ends, its local ComPtrs included.
    if (canUnloadNow_) {
      EXPECT_EQ(canUnloadNow_(), S_OK) << "an object or lock of the server outlived the test";
    }
  }

  ComPtr<IClassFactory> Factory(const CLSID& clsid) const {
    ComPtr<IClassFactory> factory;
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
    // and the caller receives the pointer as it is.
    EXPECT_EQ(getClassObject_(clsid, IID_IClassFactory, factory.ReleaseAndGetVoidAddress()), S_OK);
    return factory;
  }

  platform::Module server_;
  DllGetClassObjectFunction getClassObject_ = nullptr;
  DllCanUnloadNowFunction canUnloadNow_ = nullptr;
};

TEST_F(ComServerTest, GivesFactoriesOnlyForTheClassesOfItsTableAndTheFactoryInterfaces) {
  void* out = kUntouched;
  EXPECT_EQ(getClassObject_(kOtherClass, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, kUntouched);
  // The class is looked up before the out pointer is checked: with the same null pointer an
  // unknown class gives CLASS_E_CLASSNOTAVAILABLE and a known one E_POINTER.
  EXPECT_EQ(getClassObject_(kOtherClass, IID_IClassFactory, nullptr), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(getClassObject_(CLSID_TestAnswer, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(getClassObject_(CLSID_TestAnswer, IID_ITestAnswer, &out), E_NOINTERFACE);
  EXPECT_EQ(out, kUntouched);
  EXPECT_EQ(canUnloadNow_(), S_OK) << "a factory refused for its interface is destroyed";

  ComPtr<IUnknown> unknown;
  // A factory can be had even for a class whose creation fails, because asking for the factory
  // creates no object of the class.
  ASSERT_EQ(getClassObject_(CLSID_TestBroken, IID_IUnknown, unknown.ReleaseAndGetVoidAddress()), S_OK);
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(unknown.As(factory), S_OK);
  // Both interfaces must lead to one object, not to a second factory made for the query.
  EXPECT_EQ(static_cast<IUnknown*>(factory.Get()), unknown.Get());
}

// Each factory runs its own class's creation, whose exceptions stop at the
// server's boundary as result codes.
TEST_F(ComServerTest, EachFactoryMakesItsOwnClassAndCreationExceptionsBecomeResultCodes) {
  struct Case {
    const char* name;
    CLSID clsid;
    HRESULT expected;
  };
  const Case cases[] = {
      {"answer", CLSID_TestAnswer, S_OK},
      {"creation runs out of memory", CLSID_TestOutOfMemory, E_OUTOFMEMORY},
      {"creation throws", CLSID_TestBroken, E_FAIL},
  };
  for (const Case& c : cases) {
    const auto factory = Factory(c.clsid);
    ASSERT_TRUE(factory) << c.name;
    // A raw pointer, so that the count returned by Release can be checked. It starts as null,
    // which the failing cases must leave or set.
    ITestAnswer* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITestAnswer, reinterpret_cast<void**>(&object)), c.expected)
        << c.name;
    if (SUCCEEDED(c.expected)) {
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->Answer(), 42);
      EXPECT_EQ(object->Release(), 0u) << "the caller held the only reference";
    } else {
      EXPECT_EQ(object, nullptr) << c.name;
    }
  }
}

TEST_F(ComServerTest, FactoryRefusesAggregationAndPassesTheCreationResultOn) {
  const auto factory = Factory(CLSID_TestAnswer);
  ASSERT_TRUE(factory);
  void* out = kUntouched;
  // Any outer object that is not null asks for aggregation; the factory merely serves as an
  // IUnknown at hand.
  EXPECT_EQ(factory->CreateInstance(factory.Get(), IID_ITestAnswer, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, kUntouched);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITestAnswer, nullptr), E_POINTER);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE)
      << "the class's own answer for an interface its objects lack";
  EXPECT_EQ(out, kUntouched);
}

TEST_F(ComServerTest, CanUnloadNowFollowsLiveObjectsAndLocks) {
  EXPECT_EQ(canUnloadNow_(), S_OK);
  auto factory = Factory(CLSID_TestAnswer);
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a live factory";
  ComPtr<ITestAnswer> object;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestAnswer, object.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  // The factory is released but its object and the two locks stay, so each step from here on takes
  // away one reason to keep the server loaded.
  factory = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "an object and two locks";
  object = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "two locks";

  // Locks belong to the library and not to the factory that took them, so a factory of another
  // class can undo one: two locks become one.
  auto unlocker = Factory(CLSID_TestBroken);
  ASSERT_EQ(unlocker->LockServer(FALSE), S_OK);
  // A live factory alone gives S_FALSE, so it has to go before the answer can speak for the
  // remaining lock.
  unlocker = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "one lock";
  unlocker = Factory(CLSID_TestBroken);
  // The first unlock takes the count from one to zero and the second finds no lock to drop. The
  // lock and unlock after them are a pair, so nothing is held once the factory is released and the
  // last answer is S_OK.
  ASSERT_EQ(unlocker->LockServer(FALSE), S_OK);
  ASSERT_EQ(unlocker->LockServer(FALSE), S_OK) << "an unbalanced unlock is harmless";
  ASSERT_EQ(unlocker->LockServer(TRUE), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a lock taken after an unbalanced unlock still counts";
  ASSERT_EQ(unlocker->LockServer(FALSE), S_OK);
  unlocker = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

// Adds nothing to the scaffolding: it exists to be counted as a live object of this program.
class CLocalObject final : public platform::ServerObject<IUnknown> {};

// This program links the platform library too, with counts of its own.
TEST_F(ComServerTest, EveryLibraryCountsOnlyItsOwnObjectsAndLocks) {
  auto factory = Factory(CLSID_TestAnswer);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  // canUnloadNow_ asks the loaded library, while platform::CanUnloadServer asks the copy linked
  // here. The two must not share counters.
  EXPECT_EQ(platform::CanUnloadServer(), S_OK) << "the server's factory and lock are not this program's";

  IUnknown* local = nullptr;
  // The caller receives the one reference, which the plain Release below gives back.
  ASSERT_EQ(platform::CreateComObject<CLocalObject>(&local, platform::NoInit{}), S_OK);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  // With its lock and factory gone the server has nothing left, while the local object still lives
  // on this side.
  factory = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_OK) << "this program's object is not the server's";
  EXPECT_EQ(platform::CanUnloadServer(), S_FALSE);
  local->Release();
  EXPECT_EQ(platform::CanUnloadServer(), S_OK);
}

class ComServerRegistration : public ComServerTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp only returns to here, so the exports below are then looked
    // up all the same.
    ComServerTest::SetUp();
    registerServer_ = server_.Export<HRESULT (*)()>("DllRegisterServer");
    unregisterServer_ = server_.Export<HRESULT (*)()>("DllUnregisterServer");
    ASSERT_NE(registerServer_, nullptr);
    ASSERT_NE(unregisterServer_, nullptr);
    // Keeps what the tests register inside a temporary folder of their own, where no earlier
    // registration can be found.
    UseRegistryFolder(folder_.Path() / "registry");
  }
  void TearDown() override {
    // The variable holds for the whole process, so left set it would send later tests to this
    // test's folder.
    unsetenv("VYRA_REGISTRY_FOLDER");
    ComServerTest::TearDown();
  }

  static void UseRegistryFolder(const std::filesystem::path& folder) {
    setenv("VYRA_REGISTRY_FOLDER", folder.c_str(), 1);
  }

  // An empty name reads the key's default value. When the key cannot be opened its error is
  // returned and value is left as it was.
  static HRESULT Lookup(const std::wstring& path, const wchar_t* name, std::wstring& value) {
    platform::RegistryKey key;
    const HRESULT hr = platform::RegistryKey::Open(platform::RegistryRoot::ClassesRoot, path, key);
    return FAILED(hr) ? hr : key.GetString(name, value);
  }

  static std::wstring ClassKey(const CLSID& clsid) { return L"CLSID\\" + platform::GuidToString(clsid); }

  TemporaryFolder folder_;
  HRESULT (*registerServer_)() = nullptr;
  HRESULT (*unregisterServer_)() = nullptr;
};

TEST_F(ComServerRegistration, RecordsEveryClassWithItsNameLibraryAndThreadingModelUntilUnregistered) {
  struct Case {
    CLSID clsid;
    const wchar_t* name;
    const wchar_t* threadingModel;
  };
  const Case classes[] = {
      {CLSID_TestAnswer, kTestAnswerName, L"Both"},
      {CLSID_TestOutOfMemory, kTestOutOfMemoryName, L"Apartment"},
      {CLSID_TestBroken, kTestBrokenName, L"Both"},
  };
  ASSERT_EQ(registerServer_(), S_OK);
  ASSERT_EQ(registerServer_(), S_OK) << "registering again is harmless";
  for (const Case& c : classes) {
    const std::wstring key = ClassKey(c.clsid);
    std::wstring value;
    // The class key's default value is the display name. Under InProcServer32 the default value is
    // the library's path, with ThreadingModel beside it.
    ASSERT_EQ(Lookup(key, L"", value), S_OK) << platform::WideToUtf8(key);
    EXPECT_EQ(value, c.name);
    ASSERT_EQ(Lookup(key + L"\\InProcServer32", L"ThreadingModel", value), S_OK);
    EXPECT_EQ(value, c.threadingModel) << platform::WideToUtf8(c.name);
    ASSERT_EQ(Lookup(key + L"\\InProcServer32", L"", value), S_OK);
    // Compares the files themselves, so two spellings of one path count as equal.
    EXPECT_TRUE(std::filesystem::equivalent(platform::WideToUtf8(value), platform::ModulePath(L"ComTestServer.dll")))
        << "the server's own file, not the program's: " << platform::WideToUtf8(value);
  }

  ASSERT_EQ(unregisterServer_(), S_OK);
  for (const Case& c : classes) {
    platform::RegistryKey key;
    // The class key itself must be gone, not just emptied of its values.
    EXPECT_EQ(platform::RegistryKey::Open(platform::RegistryRoot::ClassesRoot, ClassKey(c.clsid), key),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  }
  EXPECT_EQ(unregisterServer_(), S_OK) << "unregistering what is not registered succeeds";
}

TEST_F(ComServerRegistration, AKeyThatCannotBeMadeGivesTheRegistrationFailure) {
  // No folder can be made below a regular file, so every key the registration tries to create
  // fails, whatever rights the test runs with.
  const auto blocker = folder_.File("not a folder");
  std::ofstream(blocker) << "a file where the registry folder should be";
  UseRegistryFolder(blocker / "registry");
  EXPECT_EQ(registerServer_(), SELFREG_E_CLASS);
  // Nothing was recorded, and unregistering counts that as success even where the registry folder
  // cannot exist.
  EXPECT_EQ(unregisterServer_(), S_OK);
}

TEST_F(ComServerRegistration, AValueThatCannotBeStoredGivesTheRegistrationFailure) {
  // A full registration comes first, to measure how large the finished store is.
  ASSERT_EQ(registerServer_(), S_OK);
  const auto hive = folder_.Path() / "registry" / "HKEY_CLASSES_ROOT.reg";
  ASSERT_TRUE(std::filesystem::exists(hive));
  const auto whole = std::filesystem::file_size(hive);
  // The second registration starts from an empty store, so it grows towards the same size and
  // meets the limit at its end.
  UseRegistryFolder(folder_.Path() / "fresh registry");
  // Files may grow to one byte short of the whole store, so that only the
  // last value of the last class cannot be stored.
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Only the soft limit is lowered; the hard limit stays, which lets the process raise the soft
  // one again.
  const rlimit kept = limit;
  limit.rlim_cur = static_cast<rlim_t>(whole - 1);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error that the registration can report.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const HRESULT registered = registerServer_();
  // The limit holds for every file the process writes, test output included, so it is lifted
  // before the result is checked.
  setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(registered, SELFREG_E_CLASS);
}

}  // namespace
