// The server's class factory: which interface gives which object, and the
// counts that decide when the server may be unloaded.

#include "JobRegisterServerTest.h"
#include "support/ServerRegistration.h"

namespace {

// The connection object's faces: the factory gives only the first; the
// others are reached through the object.
constexpr IID kConnector = IID_ITeskDBConnector;
constexpr IID kAccessor = IID_ITeskDBAccessor;
constexpr IID kJobRegister = IID_ITeskDBJobRegister;

// Without the fixture's client, whose factory would keep the server busy.
class JobRegisterFactory : public JobRegisterServerTest {
 protected:
  // The client goes only after the base set-up has run. From then on canUnloadNow_ answers for the
  // objects the test itself makes.
  void SetUp() override {
    JobRegisterServerTest::SetUp();
    client_.reset();
  }

  // Asks the server's exported function anew on each call, so a test can drop its factory and get
  // another. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  ComPtr<IClassFactory> Factory() const {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject_(CLSID_TeskDBJobRegister, IID_IClassFactory, factory.ReleaseAndGetVoidAddress()), S_OK);
    return factory;
  }
};

TEST_F(JobRegisterFactory, GivesItsFactoryOnlyForItsClassAndTheFactoryInterfaces) {
  struct Case {
    const char* name;
    CLSID clsid;
    IID iid;
    HRESULT expected;
  };
  // The last case passes an interface id as the class id. Both are GUIDs, so it compiles, and it
  // names no class the server has.
  const Case cases[] = {
      {"IClassFactory", CLSID_TeskDBJobRegister, IID_IClassFactory, S_OK},
      {"IUnknown", CLSID_TeskDBJobRegister, IID_IUnknown, S_OK},
      {"an object interface", CLSID_TeskDBJobRegister, IID_ITeskDBRegisterJobInfo, E_NOINTERFACE},
      {"another class", IID_ITeskDBRegisterJobInfo, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const Case& c : cases) {
    IUnknown* factory = reinterpret_cast<IUnknown*>(0x1234);
    EXPECT_EQ(getClassObject_(c.clsid, c.iid, reinterpret_cast<void**>(&factory)), c.expected) << c.name;
    // On success the caller owns one reference. It must be released before the check below, or the
    // factory itself would keep the server loaded.
    if (SUCCEEDED(c.expected)) {
      ASSERT_NE(factory, nullptr);
      factory->Release();
    }
    EXPECT_EQ(canUnloadNow_(), S_OK) << c.name << ": no factory stays behind";
  }
}

TEST_F(JobRegisterFactory, MakesAJobDescriptionOrAConnectionOnlyForTheirInterfaces) {
  struct Case {
    const char* name;
    IID iid;
    HRESULT expected;
  };
  // Only two interfaces can be asked of the factory, and even IUnknown is refused. The accessor
  // and job register interfaces belong to the connection object but have to be queried from it.
  const Case cases[] = {
      {"ITeskDBRegisterJobInfo", IID_ITeskDBRegisterJobInfo, S_OK},
      {"ITeskDBRegisterJobInfo2", IID_ITeskDBRegisterJobInfo2, E_NOINTERFACE},
      {"ITeskDBRegisterJobInfo3", IID_ITeskDBRegisterJobInfo3, E_NOINTERFACE},
      {"ITeskDBRegisterSourceInfo", IID_ITeskDBRegisterSourceInfo, E_NOINTERFACE},
      {"ITeskDBConnector", kConnector, S_OK},
      {"ITeskDBAccessor", kAccessor, E_NOINTERFACE},
      {"ITeskDBJobRegister", kJobRegister, E_NOINTERFACE},
      {"IUnknown", IID_IUnknown, E_NOINTERFACE},
      {"IClassFactory", IID_IClassFactory, E_NOINTERFACE},
  };
  const ComPtr<IClassFactory> factory = Factory();
  for (const Case& c : cases) {
    // A marker address that is never used as an object. When the factory refuses, it must leave
    // the caller's pointer as it was, which a null start value could not show.
    IUnknown* const untouched = reinterpret_cast<IUnknown*>(0x1234);
    IUnknown* object = untouched;
    EXPECT_EQ(factory->CreateInstance(nullptr, c.iid, reinterpret_cast<void**>(&object)), c.expected) << c.name;
    if (c.expected == S_OK && c.iid == kConnector) {
      // The pointer written is the interface asked for, so the cast back is exact. Adopt takes
      // over the reference that CreateInstance gave and adds none.
      const auto connector = ComPtr<ITeskDBConnector>::Adopt(static_cast<ITeskDBConnector*>(object));
      EXPECT_NE(platform::QueryAs<ITeskDBAccessor>(connector.Get()), nullptr) << c.name;
    } else if (c.expected == S_OK) {
      // Every successful case other than the connector is taken to be a job description. A new
      // interface that succeeds needs its own branch.
      const auto job = ComPtr<ITeskDBRegisterJobInfo>::Adopt(static_cast<ITeskDBRegisterJobInfo*>(object));
      EXPECT_EQ(job->GetSourceInfoCount(), 0) << c.name;
    } else {
      EXPECT_EQ(object, untouched) << c.name;
    }
  }
}

TEST_F(JobRegisterFactory, RefusesAggregation) {
  // Any live object will do as the outer one. The same interface succeeds without it, so the
  // refusal can only come from aggregation.
  const ComPtr<IClassFactory> factory = Factory();
  ComPtr<IUnknown> outer;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITeskDBRegisterJobInfo, outer.ReleaseAndGetVoidAddress()), S_OK);
  void* object = nullptr;
  EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_ITeskDBRegisterJobInfo, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
}

TEST_F(JobRegisterFactory, StaysLoadedWhileAnyObjectItMadeLives) {
  ComPtr<IClassFactory> factory = Factory();
  ComPtr<ITeskDBRegisterJobInfo> job;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITeskDBRegisterJobInfo, job.ReleaseAndGetVoidAddress()), S_OK);
  // With the factory gone, the job alone must keep the server loaded.
  factory = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a job lives";

  ComPtr<ITeskDBRegisterSourceInfo> source = NewSource(*job);
  ASSERT_EQ(job->AddSourceInfo(source.Get()), S_OK);
  ComPtr<ITeskDBRegisterNetConnectionInfo> connection;
  ASSERT_EQ(job->CreateNetConnectionInfo(connection.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(job->AddNetConnectionInfo(connection.Get()), S_OK);
  // Once this reference is dropped, only the job holds the connection info, which must go when the
  // job goes. The source is still held here and outlives it.
  connection = nullptr;
  job = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a source held after its job went";
  source = nullptr;
  // S_OK after the last release shows that the source, the job and the connection info have all
  // been counted down.
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(JobRegisterFactory, CountsLocksButNeverBelowNone) {
  ComPtr<IClassFactory> factory = Factory();
  // The lock count is 0 and must stay 0. If it fell to -1, the lock that follows would only bring
  // it back to 0, and the server would report that it can unload while locked.
  EXPECT_EQ(factory->LockServer(FALSE), S_OK) << "an unlock without a lock";
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  // A live factory also holds the server, so it is released before each question to leave only the
  // lock to decide.
  factory = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "the lock holds the server, and the unlock before it did not cancel it";
  // The lock belongs to the server and not to the factory that set it, so a new factory can undo
  // it.
  factory = Factory();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(JobRegisterFactory, RegistersItsClassWithItsNameAndThreadingModel) {
  ExpectServerRegistersItsClass(L"TeskDBJobRegister.dll", CLSID_TeskDBJobRegister,
                                L"Halden System Paloma Tevro DB Job Register");
}

}  // namespace
