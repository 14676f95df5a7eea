// YolExMan.so as the browser meets it, loaded by file name from the program
// folder (which holds no exporter plug-in): its class factory, the unload
// count that follows the factories and managers alive, and registration.

#include <gtest/gtest.h>

#include "YolExporterManager.h"
#include "YolExporterManagerLogWriter.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"
#include "support/RecordingLogWriter.h"
#include "support/ServerRegistration.h"

namespace {

using platform::ComPtr;

constexpr CLSID kOtherClass = platform::MakeGuid("E7190741-9339-4ACA-9A6C-A7CD93B5637A");

// Loads the server anew for each test and checks afterwards that nothing of it is still alive.
// Objects a test holds in local ComPtrs are released when its body ends, before TearDown asks.
class ExporterManagerServer : public testing::Test {
 protected:
  void SetUp() override {
    // The Windows file name is passed here, although the library loaded is YolExMan.so.
    ASSERT_EQ(server_.Load(L"YolExMan.dll"), S_OK);
    getClassObject_ = server_.Export<DllGetClassObjectFunction>("DllGetClassObject");
    canUnloadNow_ = server_.Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
    ASSERT_TRUE(getClassObject_ && canUnloadNow_);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, in which case the pointer may still be
    // null.
    if (canUnloadNow_) {
      EXPECT_EQ(canUnloadNow_(), S_OK) << "an object or lock of the server outlived the test";
    }
  }

  // The returned pointer holds a reference that counts against unloading until it is released.
  ComPtr<IClassFactory> Factory() const {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject_(CLSID_YolExMan, IID_IClassFactory, factory.ReleaseAndGetVoidAddress()), S_OK);
    return factory;
  }

  // The two function pointers lead into this module and are valid only while it is loaded. The
  // same goes for the code behind every factory and manager a test obtains.
  platform::Module server_;
  DllGetClassObjectFunction getClassObject_ = nullptr;
  DllCanUnloadNowFunction canUnloadNow_ = nullptr;
};

TEST_F(ExporterManagerServer, GivesItsFactoryOnlyForItsClass) {
  void* out = nullptr;
  EXPECT_EQ(getClassObject_(kOtherClass, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(getClassObject_(CLSID_YolExMan, IID_IClassFactory, nullptr), E_POINTER);
  // The class is right but the interface belongs to the manager, not to the factory. The factory
  // made for this request has to go again, which the unload check below confirms.
  EXPECT_EQ(getClassObject_(CLSID_YolExMan, platform::IidOf<IYolExporterManager>(), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(canUnloadNow_(), S_OK) << "a factory refused for its interface is destroyed";

  const auto factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_TRUE(platform::QueryAs<IUnknown>(factory.Get()));
  EXPECT_TRUE(platform::QueryAs<IYolExporterManagerLogWriterAdapter>(factory.Get()));
  EXPECT_FALSE(platform::QueryAs<IYolExporterManager>(factory.Get()));
}

TEST_F(ExporterManagerServer, TheFactoryMakesManagersAndAnswersItsOwnFacesForOtherInterfaces) {
  const auto factory = Factory();
  const auto log = RecordingLogWriter::Create();
  ComPtr<IYolExporterManagerLogWriterAdapter> adapter;
  // Asking for this interface creates no manager: the factory hands out its own face, through
  // which it takes the log writer. It is set before the managers are made, so the empty log at the
  // end covers them too.
  ASSERT_EQ(factory->CreateInstance(nullptr, platform::IidOf<IYolExporterManagerLogWriterAdapter>(),
                                    adapter.ReleaseAndGetVoidAddress()),
            S_OK);
  EXPECT_EQ(adapter->SetLogWriter(log.Get()), S_OK);

  // The factory has an IUnknown of its own, yet a request for that interface must create a
  // manager. The query for IYolExporterManager proves it, since a factory refuses that interface.
  for (const IID& iid : {platform::IidOf<IYolExporterManager>(), platform::IidOf<IUnknown>()}) {
    ComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid, object.ReleaseAndGetVoidAddress()), S_OK);
    const auto manager = platform::QueryAs<IYolExporterManager>(object.Get());
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetCount(), 0);
    IUnknown* exporter = nullptr;
    EXPECT_EQ(manager->CreateExporter(L"Archive", &exporter), E_FAIL);
  }

  // Any non-null outer object makes this an aggregation request; the log writer merely serves as
  // one.
  const ComPtr<IUnknown> outer(log.Get());
  // Starts with a non-null value, because only then does the null found afterwards show that the
  // failing call cleared it.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->CreateInstance(outer.Get(), platform::IidOf<IYolExporterManager>(), &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->CreateInstance(nullptr, platform::IidOf<IJovLogWriter>(), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(log->Lines().empty()) << "the manager writes no log of its own";
}

TEST_F(ExporterManagerServer, CanUnloadOnlyWithoutLiveFactoriesManagersOrLocks) {
  ComPtr<IClassFactory> factory = Factory();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  ComPtr<IYolExporterManager> manager;
  ASSERT_EQ(
      factory->CreateInstance(nullptr, platform::IidOf<IYolExporterManager>(), manager.ReleaseAndGetVoidAddress()),
      S_OK);
  // The lock is counted for the server, not for this factory: it survives the factory's release
  // and is taken back below through a new one. Each step removes one of the three reasons to stay
  // loaded, and the answer turns to S_OK only after the last.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory.Reset();
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "the manager and the lock";
  manager.Reset();
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "the lock";
  factory = Factory();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Reset();
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ExporterManagerServer, RegistersItsClassUntilUnregistered) {
  ExpectServerRegistersItsClass(L"YolExMan.dll", CLSID_YolExMan, L"Halden System Fernhill Exporter Manager");
}

}  // namespace
