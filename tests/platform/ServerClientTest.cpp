// The generic client of an in-process server: loading by file name, making
// objects, and keeping the server loaded exactly while objects it made
// live.

#include "platform/com/ServerClient.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "ComTestServer.h"

namespace {

using platform::ComPtr;

// A class the test server does not make, for the case where the library loads but the class is
// refused.
constexpr CLSID kOtherClass = platform::MakeGuid("0A3C64E5-3B57-4F53-9D36-2C1D8E7F9A40");
constexpr wchar_t kServer[] = L"ComTestServer.dll";

// Whether the loader holds the library, without loading it.
bool IsInProcess(const wchar_t* fileName) {
  // RTLD_NOLOAD gives a handle only if the library is already loaded. That handle counts as a
  // reference, so it is closed at once; otherwise the question itself would keep the library
  // loaded.
  void* handle = dlopen(platform::ModulePath(fileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

TEST(ServerClient, MakesNothingBeforeLoad) {
  platform::ServerClient client(kServer, CLSID_TestAnswer);
  // This address is never followed. It shows that a refused CreateInstance leaves the caller's
  // pointer as it was instead of setting it to null.
  ITestAnswer* const untouched = reinterpret_cast<ITestAnswer*>(0x1234);
  ITestAnswer* object = untouched;
  EXPECT_EQ(client.CreateInstance(&object), E_UNEXPECTED);
  EXPECT_EQ(object, untouched);
  EXPECT_FALSE(client.IsLoaded());
}

TEST(ServerClient, SaysWhyItCouldNotLoadAndLeavesNothingLoaded) {
  struct Case {
    const char* name;
    const wchar_t* fileName;
    CLSID clsid;
    HRESULT expected;
  };
  // The last two cases fail only after their library has been opened, so they also prove that a
  // failed Load lets it go again.
  const Case cases[] = {
      {"missing library", L"NoSuchServer.dll", CLSID_TestAnswer, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
      {"name with a folder", L"../ComTestServer.dll", CLSID_TestAnswer, E_INVALIDARG},
      {"no DllGetClassObject", L"LoaderTestModule.dll", CLSID_TestAnswer, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)},
      {"class the server lacks", kServer, kOtherClass, CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const Case& c : cases) {
    {
      platform::ServerClient client(c.fileName, c.clsid);
      EXPECT_EQ(client.Load(), c.expected) << c.name;
      EXPECT_FALSE(client.IsLoaded()) << c.name;
      ComPtr<ITestAnswer> object;
      EXPECT_EQ(client.CreateInstance(object.ReleaseAndGetAddressOf()), E_UNEXPECTED) << c.name;
    }
    // Asked after the inner scope, when both the client and its attempt to load are gone.
    EXPECT_FALSE(IsInProcess(c.fileName)) << c.name;
    EXPECT_FALSE(IsInProcess(kServer)) << c.name;
  }
}

TEST(ServerClient, MakesObjectsOfItsClassAndPassesTheFactoryResultOn) {
  platform::ServerClient answers(kServer, CLSID_TestAnswer);
  ASSERT_EQ(answers.Load(), S_OK);
  EXPECT_TRUE(answers.IsLoaded());
  EXPECT_EQ(answers.Load(), S_OK) << "loading again keeps what is loaded";
  ComPtr<ITestAnswer> object;
  ASSERT_EQ(answers.CreateInstance(object.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(object->Answer(), 42);
  // The made object does not offer this interface, and the refusal must reach the caller as it is.
  IClassFactory* notAnObjectInterface = nullptr;
  EXPECT_EQ(answers.CreateInstance(&notAnObjectInterface), E_NOINTERFACE);
  EXPECT_EQ(answers.CreateInstance<ITestAnswer>(nullptr), E_POINTER);

  // Load succeeds for this class because its factory exists; only making an object fails, and that
  // code is passed on too.
  platform::ServerClient refusing(kServer, CLSID_TestOutOfMemory);
  ASSERT_EQ(refusing.Load(), S_OK);
  EXPECT_EQ(refusing.CreateInstance(object.ReleaseAndGetAddressOf()), E_OUTOFMEMORY);
}

TEST(ServerClient, UnloadsTheServerWhenNothingItMadeLives) {
  ASSERT_FALSE(IsInProcess(kServer)) << "another test left the server loaded";
  {
    platform::ServerClient client(kServer, CLSID_TestAnswer);
    ASSERT_EQ(client.Load(), S_OK);
    ComPtr<ITestAnswer> object;
    ASSERT_EQ(client.CreateInstance(object.ReleaseAndGetAddressOf()), S_OK);
    // Releasing the last object does not unload the server by itself, because the client still
    // holds it. It goes with the client at the end of the scope.
    object = nullptr;
    EXPECT_TRUE(IsInProcess(kServer));
  }
  EXPECT_FALSE(IsInProcess(kServer));
}

TEST(ServerClient, UnloadsAServerOfSeveralClientsWhenTheLastGoesWhateverTheOrder) {
  ASSERT_FALSE(IsInProcess(kServer)) << "another test left the server loaded";
  for (const bool firstGoesFirst : {true, false}) {
    {
      // The optionals let either client end at a chosen point, while the other lives on to the end
      // of the scope.
      std::optional<platform::ServerClient> first(std::in_place, kServer, CLSID_TestAnswer);
      std::optional<platform::ServerClient> second(std::in_place, kServer, CLSID_TestOutOfMemory);
      ASSERT_EQ(first->Load(), S_OK);
      ASSERT_EQ(second->Load(), S_OK);
      (firstGoesFirst ? first : second).reset();
      EXPECT_TRUE(IsInProcess(kServer)) << "the other client's factory lives";
    }
    EXPECT_FALSE(IsInProcess(kServer)) << "first goes first: " << firstGoesFirst;
  }
}

// Unloading is attempted when a client goes, not when an object does. Here the client goes first,
// so the server stays for the object. Releasing that object changes nothing yet; the next client
// to go clears the server out, even though that client never loaded anything.
TEST(ServerClient, UnloadsAServerKeptForObjectsWhenALaterClientGoesAfterThem) {
  ASSERT_FALSE(IsInProcess(kServer)) << "another test left the server loaded";
  ComPtr<ITestAnswer> object;
  {
    platform::ServerClient client(kServer, CLSID_TestAnswer);
    ASSERT_EQ(client.Load(), S_OK);
    ASSERT_EQ(client.CreateInstance(object.ReleaseAndGetAddressOf()), S_OK);
  }
  { platform::ServerClient unrelated(L"NoSuchServer.dll", CLSID_TestAnswer); }
  EXPECT_TRUE(IsInProcess(kServer)) << "the object lives";
  EXPECT_EQ(object->Answer(), 42);
  object = nullptr;
  EXPECT_TRUE(IsInProcess(kServer)) << "no client went since";
  { platform::ServerClient unrelated(L"NoSuchServer.dll", CLSID_TestAnswer); }
  EXPECT_FALSE(IsInProcess(kServer));
}

// Runs in a fresh process, so that the server it keeps loaded cannot
// disturb the other tests.
bool ObjectOutlivesItsClient() {
  ComPtr<ITestAnswer> object;
  {
    platform::ServerClient client(kServer, CLSID_TestAnswer);
    // A false result becomes exit code 1 in the child process, which fails the test that started
    // it.
    if (FAILED(client.Load()) || FAILED(client.CreateInstance(object.ReleaseAndGetAddressOf()))) return false;
  }
  if (!IsInProcess(kServer)) return false;
  // Had the client unloaded the library, this call would land nowhere.
  const LONG answer = object->Answer();
  // Released while the library is known to be loaded, since the release runs code inside it.
  object = nullptr;
  std::fprintf(stderr, "answer %d\n", answer);
  return answer == 42;
}

TEST(ServerClient, KeepsTheServerLoadedForObjectsThatOutliveIt) {
  // The threadsafe style starts the test program anew for the child instead of only forking, so
  // the child inherits no library that earlier tests loaded. The server kept there ends with the
  // child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both must hold: exit code 0, and the text on the child's standard error.
  EXPECT_EXIT(std::exit(ObjectOutlivesItsClient() ? 0 : 1), testing::ExitedWithCode(0), "answer 42");
}

}  // namespace
