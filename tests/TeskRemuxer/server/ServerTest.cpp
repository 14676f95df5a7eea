// The server as the encode exporter meets it: loaded by file name, its
// class factory, the front object chosen by interface, unloading and
// registration.

#include <gtest/gtest.h>

#include "TeskRemuxer.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerClient.h"
#include "platform/win/Module.h"
#include "support/ServerRegistration.h"

namespace {

using platform::ComPtr;

// A class the server does not have.
constexpr CLSID kOtherClass = platform::MakeGuid("90ECD3C3-6156-496E-96A8-9D66D0AC1F19");

// Loads the server and finds its two exports anew for each test. The interface pointers a test
// holds are its locals, released before the fixture and its module are destroyed.
class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server_.Load(L"TeskRemuxer.dll"), S_OK);
    getClassObject_ = server_.Export<DllGetClassObjectFunction>("DllGetClassObject");
    canUnloadNow_ = server_.Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
    // A fatal failure here keeps the test body from running, so the tests call both pointers
    // unchecked.
    ASSERT_NE(getClassObject_, nullptr);
    ASSERT_NE(canUnloadNow_, nullptr);
  }

  // Asks for a factory through the export on each call. A failure is reported but not fatal, and
  // the pointer returned is then empty.
  ComPtr<IClassFactory> Factory() const {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject_(CLSID_TeskRemuxer, IID_IClassFactory, factory.ReleaseAndGetVoidAddress()), S_OK);
    return factory;
  }

  platform::Module server_;
  DllGetClassObjectFunction getClassObject_ = nullptr;
  DllCanUnloadNowFunction canUnloadNow_ = nullptr;
};

TEST_F(ServerTest, GivesItsFactoryOnlyForItsClass) {
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(getClassObject_(kOtherClass, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(getClassObject_(CLSID_TeskRemuxer, IID_ITeskMp4FileRemuxer, &out), E_NOINTERFACE);
  // The refused request must leave nothing counted, or the server could not be unloaded again.
  EXPECT_EQ(canUnloadNow_(), S_OK) << "a factory refused for its interface is destroyed";
  EXPECT_TRUE(Factory());
}

// Each front object: the interface that makes it, and every interface it
// answers afterwards.
TEST_F(ServerTest, FactoryMakesTheFrontObjectOfTheFirstInterfaceOnly) {
  auto factory = Factory();
  ASSERT_TRUE(factory);
  // An object answers its later interfaces once it exists, yet the factory refuses to make one
  // from them. IUnknown names no front object and gives the MP4 remuxer, shown by its answering
  // that remuxer's fifth interface.
  const struct {
    const char* what;
    IID made;
    std::vector<IID> answered;
    std::vector<IID> refusedAtCreation;
  } cases[] = {
      {"MP4 remuxer",
       IID_ITeskMp4FileRemuxer,
       {IID_ITeskMp4FileRemuxer, IID_ITeskMp4FileRemuxer2, IID_ITeskMp4FileRemuxer3, IID_ITeskMp4FileRemuxer4,
        IID_ITeskMp4FileRemuxer5},
       {IID_ITeskMp4FileRemuxer2, IID_ITeskMp4FileRemuxer3, IID_ITeskMp4FileRemuxer4, IID_ITeskMp4FileRemuxer5}},
      {"MP4 remuxer for IUnknown", platform::IidOf<IUnknown>(), {IID_ITeskMp4FileRemuxer5}, {}},
      {"TS remuxer",
       IID_ITeskMptsFileRemuxer,
       {IID_ITeskMptsFileRemuxer, IID_ITeskMptsFileRemuxer2, IID_ITeskMptsFileRemuxer3, IID_ITeskMptsFileRemuxer4,
        IID_ITeskMptsFileRemuxer5},
       {IID_ITeskMptsFileRemuxer2, IID_ITeskMptsFileRemuxer3, IID_ITeskMptsFileRemuxer4, IID_ITeskMptsFileRemuxer5}},
      {"partial copier",
       IID_ITeskMptsFilePartialCopier,
       {IID_ITeskMptsFilePartialCopier, IID_ITeskMptsFilePartialCopier2},
       {IID_ITeskMptsFilePartialCopier2}},
      {"generic copier",
       IID_ITeskGenericFileCopier,
       {IID_ITeskGenericFileCopier, IID_ITeskGenericFileCopier2},
       {IID_ITeskGenericFileCopier2, IID_ITeskFileRemuxerEngine}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, c.made, object.ReleaseAndGetVoidAddress()), S_OK);
    for (const IID& iid : c.answered) {
      ComPtr<IUnknown> face;
      EXPECT_EQ(object->QueryInterface(iid, face.ReleaseAndGetVoidAddress()), S_OK);
    }
    // Starts non-null, so the check below shows that a refusal clears it.
    void* none = reinterpret_cast<void*>(0x1);
    // A front object is not an engine itself; engines come from its prepare calls.
    EXPECT_EQ(object->QueryInterface(IID_ITeskFileRemuxerEngine, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    for (const IID& iid : c.refusedAtCreation) {
      void* out = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(factory->CreateInstance(nullptr, iid, &out), E_NOINTERFACE);
      EXPECT_EQ(out, nullptr);
    }
  }
  void* out = nullptr;
  // Any outer object is refused; the factory serves as one because it is at hand.
  EXPECT_EQ(factory->CreateInstance(factory.Get(), IID_ITeskMp4FileRemuxer, &out), CLASS_E_NOAGGREGATION);
}

// Front objects and engines keep the server loaded as well as factories
// and locks do: an engine's thread runs the server's code.
TEST_F(ServerTest, CanUnloadNowFollowsFactoriesLocksAndObjects) {
  // Nothing is counted yet, so the answers below come from what this test creates.
  EXPECT_EQ(canUnloadNow_(), S_OK);
  auto factory = Factory();
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a live factory";
  ComPtr<ITeskGenericFileCopier> copier;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITeskGenericFileCopier, copier.ReleaseAndGetVoidAddress()), S_OK);
  ComPtr<ITeskFileRemuxerEngine> engine;
  ASSERT_EQ(copier->PrepareFileCopy(engine.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  // With the factory and the copier gone, the lock and the engine are what is left to hold the
  // server.
  factory = nullptr;
  copier = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a lock and an engine";
  auto unlocker = Factory();
  ASSERT_EQ(unlocker->LockServer(FALSE), S_OK);
  // The first unlock matches the lock above and this one has none to match. It must not take away
  // the count held by the engine, which the S_FALSE below confirms.
  ASSERT_EQ(unlocker->LockServer(FALSE), S_OK) << "an unbalanced unlock is harmless";
  unlocker = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "the engine alone";
  // The engine was prepared but never started; releasing it is enough to let the server go.
  engine = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

// Needs no fixture: the shared helper is given the library's file name, the class and the
// description expected for it.
TEST(RemuxerRegistration, RegisterWritesTheClassAndUnregisterTakesItAway) {
  ExpectServerRegistersItsClass(L"TeskRemuxer.dll", CLSID_TeskRemuxer, L"Halden System Tesk Remuxer Engine");
}

}  // namespace
