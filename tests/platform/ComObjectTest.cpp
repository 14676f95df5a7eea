/*
 * Checks COM object creation, interface queries and reference counting through a small class with
 * two interfaces, then the smart pointer and the result code helpers. Creation hands the caller
 * one reference, which the tests either adopt into a ComPtr or release by hand. A global count of
 * live Sample objects shows whether the last release, or a failed creation, really destroyed the
 * object, so each test that creates one must bring it back to zero.
 */
#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/com/ComPtr.h"

namespace {

struct IFirst : IUnknown {
  virtual int First() = 0;
};
struct ISecond : IUnknown {
  virtual int Second() = 0;
};
// Sample does not implement this interface, so querying for it must fail.
struct IOther : IUnknown {};

}  // namespace

PLATFORM_INTERFACE_ID(IFirst, "11111111-0000-0000-0000-000000000001");
PLATFORM_INTERFACE_ID(ISecond, "11111111-0000-0000-0000-000000000002");
PLATFORM_INTERFACE_ID(IOther, "11111111-0000-0000-0000-000000000003");

namespace {

int g_liveObjects = 0;

enum class Construction { Normal, ThrowsBadAlloc, ThrowsOther };

// Throws on request before the count goes up. A constructor that throws gets no destructor call,
// so the count stays balanced on that path too.
class Sample final : public platform::ComObject<IFirst, ISecond> {
 public:
  explicit Sample(Construction construction = Construction::Normal) {
    if (construction == Construction::ThrowsBadAlloc) throw std::bad_alloc();
    if (construction == Construction::ThrowsOther) throw std::runtime_error("construction");
    ++g_liveObjects;
  }
  ~Sample() override { --g_liveObjects; }
  int First() override { return 1; }
  int Second() override { return 2; }
};

// A marker address that is compared but not dereferenced; finding it unchanged shows that a failed
// call did not write its output.
IFirst* const kUntouched = reinterpret_cast<IFirst*>(0x1234);

TEST(ComObject, QueryInterfaceAnswersOwnInterfacesAndLeavesOutUntouchedOtherwise) {
  IFirst* first = nullptr;
  ASSERT_EQ(platform::CreateComObject<Sample>(&first, platform::NoInit{}), S_OK);
  auto object = platform::ComPtr<IFirst>::Adopt(first);

  // A successful query adds a reference, which the Release below gives back.
  IUnknown* unknown = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(first)) << "IUnknown gives the primary interface";
  unknown->Release();

  platform::ComPtr<ISecond> second;
  ASSERT_EQ(object.As(second), S_OK);
  EXPECT_EQ(second->Second(), 2);

  // A failed query must leave this value alone rather than set it to null.
  void* out = kUntouched;
  EXPECT_EQ(object->QueryInterface(IID_IOther, &out), E_NOINTERFACE);
  EXPECT_EQ(out, kUntouched);
  EXPECT_EQ(object->QueryInterface(IID_IOther, nullptr), E_POINTER);
}

TEST(ComObject, CountStartsAtOneAfterCreationAndLastReleaseDestroys) {
  IFirst* object = nullptr;
  ASSERT_EQ(platform::CreateComObject<Sample>(&object, platform::NoInit{}), S_OK);
  EXPECT_EQ(g_liveObjects, 1);
  // AddRef and Release return the new count, so 2 here means creation left it at 1.
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(g_liveObjects, 0);
}

TEST(ComObject, FailedCreationDestroysTheObjectAndLeavesOutUntouched) {
  struct Case {
    const char* name;
    Construction construction;
    HRESULT initResult;
    bool initThrows;
    HRESULT expected;
  };
  // The rows fail in the init step, by result or by exception, or in the constructor. A failing
  // result reaches the caller unchanged, while exceptions become E_OUTOFMEMORY or E_FAIL.
  const Case cases[] = {
      {"init fails", Construction::Normal, E_OUTOFMEMORY, false, E_OUTOFMEMORY},
      {"init returns own code", Construction::Normal, platform::ItfError(0x2003), false, platform::ItfError(0x2003)},
      {"init throws", Construction::Normal, S_OK, true, E_FAIL},
      {"constructor runs out of memory", Construction::ThrowsBadAlloc, S_OK, false, E_OUTOFMEMORY},
      {"constructor throws", Construction::ThrowsOther, S_OK, false, E_FAIL},
  };
  for (const Case& c : cases) {
    IFirst* out = kUntouched;
    // The init step runs on the constructed object, and the arguments after it go to the
    // constructor.
    const HRESULT hr = platform::CreateComObject<Sample>(
        &out,
        [&](Sample&) {
          if (c.initThrows) throw std::runtime_error("init");
          return c.initResult;
        },
        c.construction);
    EXPECT_EQ(hr, c.expected) << c.name;
    EXPECT_EQ(out, kUntouched) << c.name;
    EXPECT_EQ(g_liveObjects, 0) << c.name;
  }
}

TEST(ComObject, InitMayTakeAndDropReferencesToTheObject) {
  // An initialisation step that hands the object out for a moment, as one
  // that registers it with a helper does.
  const HRESULT results[] = {S_OK, E_FAIL};
  for (const HRESULT initResult : results) {
    IFirst* out = kUntouched;
    const HRESULT hr = platform::CreateComObject<Sample>(&out, [&](Sample& object) {
      // Takes a reference and drops it on leaving the lambda. The object must already hold a count
      // of its own during init, or this drop would destroy it before creation finishes.
      platform::ComPtr<IFirst> borrowed(&object);
      return initResult;
    });
    EXPECT_EQ(hr, initResult);
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(out->AddRef(), 2u) << "the caller holds the only reference";
      out->Release();
      EXPECT_EQ(out->Release(), 0u);
    } else {
      EXPECT_EQ(out, kUntouched);
    }
    EXPECT_EQ(g_liveObjects, 0);
  }
}

TEST(ComPtr, CopiesShareAndMovesTransferTheReference) {
  IFirst* raw = nullptr;
  ASSERT_EQ(platform::CreateComObject<Sample>(&raw, platform::NoInit{}), S_OK);
  {
    // Adopt takes over the reference from creation without adding one.
    auto owner = platform::ComPtr<IFirst>::Adopt(raw);
    platform::ComPtr<IFirst> copy = owner;
    // owner and copy hold two references, and this call makes three.
    EXPECT_EQ(raw->AddRef(), 3u);
    raw->Release();
    platform::ComPtr<IFirst> moved = std::move(copy);
    EXPECT_FALSE(copy);
    // Still three: the move passed the reference from copy to moved without changing the count.
    EXPECT_EQ(raw->AddRef(), 3u);
    raw->Release();
    IFirst* handedOut = nullptr;
    moved.CopyTo(&handedOut);
    // CopyTo gave out a reference of its own. Once it is released, two remain, held by owner and
    // moved.
    EXPECT_EQ(handedOut->Release(), 2u);
  }
  EXPECT_EQ(g_liveObjects, 0);
}

TEST(ComPtr, AsIntoItselfKeepsTheObjectAlive) {
  IFirst* raw = nullptr;
  ASSERT_EQ(platform::CreateComObject<Sample>(&raw, platform::NoInit{}), S_OK);
  auto pointer = platform::ComPtr<IFirst>::Adopt(raw);
  // Source and target are the same pointer, so the old reference must not be dropped before the
  // new one is held, or the object would die in between.
  EXPECT_EQ(pointer.As(pointer), S_OK);
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->First(), 1);
  pointer = nullptr;
  EXPECT_EQ(g_liveObjects, 0);
}

TEST(Result, Win32ErrorsBecomeFacilitySevenAndHresultsPassThrough) {
  struct Case {
    std::uint32_t error;
    HRESULT expected;
  };
  // Plain error codes gain the prefix 0x8007, so 2 becomes 0x80070002. Zero stays S_OK, and values
  // that are already failure HRESULTs are not wrapped again.
  const Case cases[] = {
      {0, S_OK},
      {ERROR_FILE_NOT_FOUND, static_cast<HRESULT>(0x80070002)},
      {ERROR_MOD_NOT_FOUND, static_cast<HRESULT>(0x8007007E)},
      {0x80004005, E_FAIL},
      {0x80042019, static_cast<HRESULT>(0x80042019)},
  };
  for (const Case& c : cases) EXPECT_EQ(HRESULT_FROM_WIN32(c.error), c.expected) << std::hex << c.error;
  // The code is placed in the low 16 bits under the prefix 0x8004.
  EXPECT_EQ(platform::ItfError(0x1005), static_cast<HRESULT>(0x80041005));
  EXPECT_EQ(HRESULT_FACILITY(platform::ItfError(0x2003)), FACILITY_ITF);
}

}  // namespace
