// The server as clients and tools meet it: loading by file name, the class
// factory, unloading and registration.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "PaxContentParser.h"
#include "common/content/ContentParserClient.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "support/LoadedServerTest.h"

namespace {

using platform::ComPtr;

// A class id the server does not serve, used for the refusal by class.
constexpr CLSID kOtherClass = platform::MakeGuid("90ECD3C3-6156-496E-96A8-9D66D0AC1F19");

// Passes the library name and class id to the base, which supplies the loaded server, its exports
// and Factory() to the tests.
class ServerTest : public LoadedServerTest {
 protected:
  ServerTest() : LoadedServerTest(L"PaxContentParser.dll", CLSID_PaxContentParser) {}
};

TEST_F(ServerTest, GivesItsFactoryOnlyForItsClassAndTheFactoryInterfaces) {
  // A value that is neither null nor a real object, so that the next check can tell "left alone"
  // from "set to null".
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(getClassObject_(kOtherClass, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
  // The class is right here but the interface belongs to the document, not to its factory, so the
  // answer is E_NOINTERFACE and not CLASS_E_CLASSNOTAVAILABLE.
  EXPECT_EQ(getClassObject_(CLSID_PaxContentParser, IID_IPaxContentParser, &out), E_NOINTERFACE);
  // A factory left behind by the refusal would still count as a live object and give S_FALSE.
  EXPECT_EQ(canUnloadNow_(), S_OK) << "a factory refused for its interface is destroyed";

  ComPtr<IUnknown> unknown;
  ASSERT_EQ(getClassObject_(CLSID_PaxContentParser, IID_IUnknown, unknown.ReleaseAndGetVoidAddress()), S_OK);
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(unknown.As(factory), S_OK);
  // COM identity: asked for IUnknown or for IClassFactory, the same object answers, so the
  // pointers compare equal.
  EXPECT_EQ(static_cast<IUnknown*>(factory.Get()), unknown.Get());
}

TEST_F(ServerTest, FactoryMakesDocumentsOnlyForTheFirstDocumentInterfaceWithoutAggregation) {
  auto factory = Factory();
  ASSERT_TRUE(factory);
  struct Case {
    const char* name;
    IUnknown* outer;
    IID iid;
    HRESULT expected;
  };
  // The factory itself serves as the outer object, since any non-null pointer asks for
  // aggregation. The newer document interfaces are refused here even though the document has them;
  // a client makes the document through the first interface and queries for the rest.
  const Case cases[] = {
      {"aggregation", factory.Get(), IID_IPaxContentParser, CLASS_E_NOAGGREGATION},
      {"IUnknown", nullptr, IID_IUnknown, E_NOINTERFACE},
      {"IPaxContentParser2", nullptr, IID_IPaxContentParser2, E_NOINTERFACE},
      {"IPaxContentParser3", nullptr, IID_IPaxContentParser3, E_NOINTERFACE},
      {"IPaxContentParser", nullptr, IID_IPaxContentParser, S_OK},
  };
  for (const auto& c : cases) {
    void* out = nullptr;
    EXPECT_EQ(factory->CreateInstance(c.outer, c.iid, &out), c.expected) << c.name;
    if (SUCCEEDED(c.expected)) {
      ASSERT_NE(out, nullptr);
      // Takes over the reference that CreateInstance handed out without adding one. A plain
      // assignment would add a second and upset the count checked next.
      auto document = ComPtr<IPaxContentParser>::Adopt(static_cast<IPaxContentParser*>(out));
      // AddRef returns the new count, so 2 means it was 1 before. The Release below takes the
      // extra reference back.
      EXPECT_EQ(document->AddRef(), 2u) << "the caller held the only reference";
      document->Release();
      ComPtr<IPaxContentParser3> third;
      EXPECT_EQ(document.As(third), S_OK) << "the other interfaces are asked of the document";
    } else {
      EXPECT_EQ(out, nullptr) << c.name;
    }
  }
}

TEST_F(ServerTest, CanUnloadNowFollowsLiveObjectsAndLocks) {
  EXPECT_EQ(canUnloadNow_(), S_OK);
  auto factory = Factory();
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a live factory";
  ComPtr<IPaxContentParser> document;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPaxContentParser, document.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  // From here the lock and the document keep the server in use, no longer the factory.
  factory = nullptr;

  ComPtr<IHdpChannel> channel;
  ASSERT_EQ(document->CreateChannel(channel.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(document->AddChannel(channel.Get()), S_OK);
  // The channel was added to the document but is also held here, so it lives on when the document
  // goes.
  document = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a lock and a channel that outlived its document";

  // Unlocking goes through a factory, and the first one was released, so a new one is needed.
  auto lockHolder = Factory();
  ASSERT_EQ(lockHolder->LockServer(FALSE), S_OK);
  // The first unlock balances the single lock, this one is surplus. Were it to push the lock count
  // below zero, it could cancel out the living channel, and the S_FALSE expected next would turn
  // into S_OK.
  ASSERT_EQ(lockHolder->LockServer(FALSE), S_OK) << "an unbalanced unlock is harmless";
  lockHolder = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "the channel alone";
  // Another interface of the same channel. It holds a reference of its own, so the server stays in
  // use after the channel pointer is cleared.
  ComPtr<IHdpCommonRemark> remarks;
  ASSERT_EQ(channel.As(remarks), S_OK);
  channel = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "the channel's remark list alone";
  remarks = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

// Runs in a fresh process, where no document was made yet.
bool ContentIdsCountFromOne() {
  CContentParserClient client;
  if (FAILED(client.Load())) return false;
  for (LONG expected : {1, 2, 3}) {
    ComPtr<IPaxContentParser> document;
    ComPtr<IHdpContent> content;
    LONG id = 0;
    if (FAILED(client.CreateDocument(document.ReleaseAndGetAddressOf())) ||
        FAILED(document->GetContent(content.ReleaseAndGetAddressOf())) || FAILED(content->GetId(&id)))
      return false;
    // Goes to stderr because the death test matches its pattern against the child's error output.
    std::fprintf(stderr, "content id %d\n", id);
    if (id != expected) return false;
  }
  return true;
}

TEST(ContentIds, CountOneTwoThreeAcrossTheDocumentsOfAProcess) {
  // The threadsafe style starts the test program anew for the child. A plain fork would inherit
  // the ids that earlier tests in this process had used up, and the count would not begin at one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Passes only if the child exits with 0 and has printed the third id.
  EXPECT_EXIT(std::exit(ContentIdsCountFromOne() ? 0 : 1), testing::ExitedWithCode(0), "content id 3");
}

// Before Load the client answers E_UNEXPECTED and leaves the pointer null. The failed attempt must
// not keep a later Load from succeeding.
TEST(ContentParserClient, CreatesNothingBeforeLoad) {
  CContentParserClient client;
  IPaxContentParser* document = nullptr;
  EXPECT_EQ(client.CreateDocument(&document), E_UNEXPECTED);
  EXPECT_EQ(document, nullptr);
  ASSERT_EQ(client.Load(), S_OK);
  EXPECT_TRUE(client.IsLoaded());
}

// The client is destroyed at the end of the inner block while the document is still held, so the
// document's code must stay mapped until its last release.
TEST(ContentParserClient, KeepsTheServerLoadedForDocumentsThatOutliveIt) {
  ComPtr<IPaxContentParser> document;
  {
    CContentParserClient client;
    ASSERT_EQ(client.Load(), S_OK);
    ASSERT_EQ(client.CreateDocument(document.ReleaseAndGetAddressOf()), S_OK);
  }
  // Had the client unloaded the library, these calls would land nowhere.
  EXPECT_EQ(document->GetChannelCount(), 0);
  document = nullptr;
}

class Registration : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The process id keeps test programs that run side by side out of each other's folder.
    folder_ = std::filesystem::path(testing::TempDir()) / ("registry-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left, so that each test starts
    // with no keys.
    std::filesystem::remove_all(folder_);
    setenv("VYRA_REGISTRY_FOLDER", folder_.c_str(), 1);
  }
  // Runs even when an assertion ended the test early, so the variable never leaks into the tests
  // that follow.
  void TearDown() override {
    unsetenv("VYRA_REGISTRY_FOLDER");
    std::filesystem::remove_all(folder_);
  }

  // Returns the failure of opening the key, or else the result of reading the value. An empty name
  // reads the key's default value. The result alone does not tell a missing key from a missing
  // value.
  static HRESULT Lookup(const std::wstring& path, const wchar_t* name, std::wstring& value) {
    platform::RegistryKey key;
    const HRESULT hr = platform::RegistryKey::Open(platform::RegistryRoot::ClassesRoot, path, key);
    return FAILED(hr) ? hr : key.GetString(name, value);
  }

  std::filesystem::path folder_;
};

TEST_F(Registration, RegisterWritesTheClassSoThatAToolFindsItAndUnregisterTakesItAway) {
  const auto registerServer = server_.Export<HRESULT (*)()>("DllRegisterServer");
  const auto unregisterServer = server_.Export<HRESULT (*)()>("DllUnregisterServer");
  ASSERT_NE(registerServer, nullptr);
  ASSERT_NE(unregisterServer, nullptr);
  // Its name is the class key's name with an "x" added, so an unregister that removed keys by
  // prefix would take it away too.
  platform::RegistryKey neighbour;
  ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::ClassesRoot,
                                          L"CLSID\\{1F64063A-E407-4BAD-AB59-CE017015D2CB}x", neighbour),
            S_OK);

  ASSERT_EQ(registerServer(), S_OK);
  const std::wstring classKey = L"CLSID\\{1F64063A-E407-4BAD-AB59-CE017015D2CB}";
  std::wstring value;
  ASSERT_EQ(Lookup(classKey, L"", value), S_OK);
  EXPECT_EQ(value, L"Halden System Content XML Parser");
  ASSERT_EQ(Lookup(classKey + L"\\InProcServer32", L"ThreadingModel", value), S_OK);
  EXPECT_EQ(value, L"Both");
  ASSERT_EQ(Lookup(classKey + L"\\InProcServer32", L"", value), S_OK);
  // Compares the files the two paths lead to, not their spelling, so a different but equal path
  // passes.
  EXPECT_TRUE(std::filesystem::equivalent(platform::WideToUtf8(value), platform::ModulePath(L"PaxContentParser.dll")));
  EXPECT_EQ(registerServer(), S_OK) << "registering again is harmless";

  ASSERT_EQ(unregisterServer(), S_OK);
  EXPECT_EQ(Lookup(classKey, L"", value), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // The subkey has to go along with its parent key.
  EXPECT_EQ(Lookup(classKey + L"\\InProcServer32", L"", value), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Lookup(classKey + L"x", L"", value), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
      << "the neighbour key stays, without a default value";
  // The lookup above gives the same code for a key that is gone and for a key without a default
  // value, so only opening the key proves that it is still there.
  platform::RegistryKey stillThere;
  EXPECT_EQ(platform::RegistryKey::Open(platform::RegistryRoot::ClassesRoot, classKey + L"x", stillThere), S_OK);
  EXPECT_EQ(unregisterServer(), S_OK) << "unregistering what is not registered succeeds";
}

}  // namespace
