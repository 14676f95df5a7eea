// The job: its faces, initial values, lists with their index checks and
// references, and the registration record it may hold.

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "JobRegisterServerTest.h"
#include "platform/text/Utf.h"
#include "support/References.h"

namespace {

// An identifier that none of the objects below lists among its faces, for the case of a query they
// have no reason to know.
constexpr IID kUnrelated = platform::MakeGuid("0A3C64E5-3B57-4F53-9D36-2C1D8E7F9A40");

// The references an object has besides the one this call takes and gives
// back.
using JobInfo = JobRegisterServerTest;

// Asks each of the four objects for every face in the list, its own and those of the others, and
// checks the COM rule of identity: whichever face is used, a query for IUnknown leads to the same
// pointer.
TEST_F(JobInfo, EveryObjectAnswersItsOwnFacesAsOneObject) {
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob();
  const ComPtr<ITeskDBRegisterSourceInfo> source = NewSource(*job);
  ComPtr<ITeskDBRegisterNetConnectionInfo> connection;
  ASSERT_EQ(job->CreateNetConnectionInfo(connection.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ITeskDBRegisterSovRegistrationInfo> registration;
  ASSERT_EQ(Query<ITeskDBRegisterJobInfo2>(job)->CreateSovRegistrationInfo(registration.ReleaseAndGetAddressOf()),
            S_OK);

  struct Case {
    const char* name;
    // Borrowed without a reference; the ComPtrs above keep the objects alive while the table is in
    // use.
    IUnknown* object;
    std::vector<IID> faces;
  };
  const Case cases[] = {
      {"job", job.Get(), {IID_ITeskDBRegisterJobInfo, IID_ITeskDBRegisterJobInfo2, IID_ITeskDBRegisterJobInfo3}},
      {"source",
       source.Get(),
       {IID_ITeskDBRegisterSourceInfo, IID_ITeskDBRegisterSourceCropInfo,
        IID_ITeskDBRegisterSourceAudioChannelMappingInfo, IID_ITeskDBRegisterSourceCompositeInfo,
        IID_ITeskDBRegisterSourceCompositeWithTimingInfo, IID_ITeskDBRegisterSourceThumbnailInfo}},
      {"connection", connection.Get(), {IID_ITeskDBRegisterNetConnectionInfo}},
      {"registration", registration.Get(), {IID_ITeskDBRegisterSovRegistrationInfo}},
  };
  // Includes faces of all four objects, so that one answering for another's face is caught. A new
  // interface has to be added here as well as to its object's row above.
  const std::vector<IID> everyFace = {
      IID_ITeskDBRegisterJobInfo,
      IID_ITeskDBRegisterJobInfo2,
      IID_ITeskDBRegisterJobInfo3,
      IID_ITeskDBRegisterSourceInfo,
      IID_ITeskDBRegisterSourceCropInfo,
      IID_ITeskDBRegisterSourceAudioChannelMappingInfo,
      IID_ITeskDBRegisterSourceCompositeInfo,
      IID_ITeskDBRegisterSourceCompositeWithTimingInfo,
      IID_ITeskDBRegisterSourceThumbnailInfo,
      IID_ITeskDBRegisterNetConnectionInfo,
      IID_ITeskDBRegisterSovRegistrationInfo,
      IID_IClassFactory,
      kUnrelated,
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> identity;
    ASSERT_EQ(c.object->QueryInterface(IID_IUnknown, identity.ReleaseAndGetVoidAddress()), S_OK) << c.name;
    for (const IID& iid : everyFace) {
      const bool answers = std::find(c.faces.begin(), c.faces.end(), iid) != c.faces.end();
      void* const untouched = reinterpret_cast<void*>(0x1234);
      void* face = untouched;
      EXPECT_EQ(c.object->QueryInterface(iid, &face), answers ? S_OK : E_NOINTERFACE)
          << c.name << " " << platform::WideToUtf8(platform::GuidToString(iid));
      if (!answers) {
        // A refused query leaves the caller's pointer as it was and does not clear it.
        EXPECT_EQ(face, untouched) << c.name;
        continue;
      }
      // Takes over the reference that QueryInterface added, so it is given back at the end of each
      // pass, also when the assertion below ends the test early.
      const auto held = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(face));
      ComPtr<IUnknown> sameIdentity;
      ASSERT_EQ(held->QueryInterface(IID_IUnknown, sameIdentity.ReleaseAndGetVoidAddress()), S_OK);
      // Compares the IUnknown pointers and not the faces themselves, since the faces of one object
      // may well have different addresses.
      EXPECT_EQ(sameIdentity, identity) << c.name;
    }
  }
}

// Fixes the starting state a caller can rely on: empty texts, counts of 0, and an encoder of -1,
// -1. GetEncoder still answers S_OK then, so an encoder that was not set is recognised by its
// values and not by the result.
TEST_F(JobInfo, ANewJobHoldsNothing) {
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob();
  const auto second = Query<ITeskDBRegisterJobInfo2>(job);
  const auto third = Query<ITeskDBRegisterJobInfo3>(job);
  // Each variable starts with a value other than the expected one, such as 0 where -1 should come
  // back, so a getter that writes nothing fails the test.
  INT table = 0, id = 0, overwrite = -1;
  LPCWSTR destination = nullptr;
  ASSERT_EQ(job->GetEncoder(&table, &id), S_OK);
  ASSERT_EQ(job->GetDestination(&destination, &overwrite), S_OK);
  EXPECT_EQ(table, -1);
  EXPECT_EQ(id, -1);
  EXPECT_STREQ(destination, L"");
  EXPECT_EQ(overwrite, 0);
  EXPECT_STREQ(job->GetName(), L"");
  EXPECT_STREQ(job->GetComment(), L"");
  EXPECT_STREQ(job->GetUserData(), L"");
  EXPECT_EQ(job->GetSourceInfoCount(), 0);
  EXPECT_EQ(job->GetNetConnectionInfoCount(), 0);
  EXPECT_EQ(job->GetPostActionCount(), 0);
  EXPECT_EQ(second->GetNetConnectionIdCount(), 0);
  EXPECT_EQ(third->GetRelationalFileCount(), 0);
  ComPtr<ITeskDBRegisterSovRegistrationInfo> registration;
  EXPECT_EQ(second->GetSovRegistrationInfo(registration.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(registration, nullptr);
}

// The job holds a path with overwrite 1, and both refused calls pass overwrite 0. Had either of
// them stored the flag before it checked the path, the last line would read 0.
TEST_F(JobInfo, KeepsItsValuesAndARefusedDestinationChangesNeitherPathNorOverwrite) {
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob();
  ASSERT_EQ(job->SetEncoder(7, 42), S_OK);
  ASSERT_EQ(job->SetDestination(L"/srv/山田/out.mp4", 1), S_OK);
  INT table = 0, id = 0, overwrite = 0;
  LPCWSTR path = nullptr;
  ASSERT_EQ(job->GetEncoder(&table, &id), S_OK);
  EXPECT_EQ(table, 7);
  EXPECT_EQ(id, 42);
  // With its terminator this text needs 1025 characters. It has to be refused as a whole, not cut
  // to fit, because a shortened path would name another file.
  EXPECT_EQ(job->SetDestination(std::wstring(1024, L'x').c_str(), 0), E_INVALIDARG);
  EXPECT_EQ(job->SetDestination(nullptr, 0), E_INVALIDARG);
  ASSERT_EQ(job->GetDestination(&path, &overwrite), S_OK);
  EXPECT_STREQ(path, L"/srv/山田/out.mp4");
  EXPECT_EQ(overwrite, 1);
}

// Every indexed getter of every object, with its list holding two entries.
TEST_F(JobInfo, IndexesOutsideTheListAreRefusedWithTheOutValuesUnwritten) {
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob();
  const auto second = Query<ITeskDBRegisterJobInfo2>(job);
  const auto third = Query<ITeskDBRegisterJobInfo3>(job);
  const ComPtr<ITeskDBRegisterSourceInfo> source = NewSource(*job);
  const auto composites = Query<ITeskDBRegisterSourceCompositeInfo>(source);
  const auto timed = Query<ITeskDBRegisterSourceCompositeWithTimingInfo>(source);
  const auto thumbnails = Query<ITeskDBRegisterSourceThumbnailInfo>(source);
  // Two entries everywhere make 1 the last valid index and 2 the first invalid one for each
  // getter. The same source is listed twice, and each connection stays alive after its local
  // pointer ends because the job holds a reference.
  for (int i = 0; i < 2; ++i) {
    ComPtr<ITeskDBRegisterNetConnectionInfo> connection;
    ASSERT_EQ(job->CreateNetConnectionInfo(connection.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(job->AddSourceInfo(source.Get()), S_OK);
    ASSERT_EQ(job->AddNetConnectionInfo(connection.Get()), S_OK);
    ASSERT_EQ(job->AddPostAction(i, 10 + i), S_OK);
    ASSERT_EQ(second->AddNetConnectionId(20 + i), S_OK);
    ASSERT_EQ(third->AddRelationalFile(L"side.json", i), S_OK);
    _TeskEncComposite mask;
    mask.type = TeskEncComposite_BlackMask;
    ASSERT_EQ(composites->AddComposite(&mask), S_OK);
    _TeskEncThumbnail thumbnail;
    ASSERT_EQ(thumbnails->AddThumbnail(&thumbnail), S_OK);
  }

  // Each getter writes its out values, or leaves the sentinels.
  struct Getter {
    const char* name;
    // A common shape for getters with different out values: the void** takes a pointer and the
    // INT* points to room for two numbers. Each wrapper uses just the parts its getter needs.
    std::function<HRESULT(INT, void**, INT*)> get;
  };
  const Getter getters[] = {
      {"GetSourceInfo",
       [&](INT i, void** p, INT*) { return job->GetSourceInfo(i, reinterpret_cast<ITeskDBRegisterSourceInfo**>(p)); }},
      {"GetNetConnectionInfo",
       [&](INT i, void** p, INT*) {
         return job->GetNetConnectionInfo(i, reinterpret_cast<ITeskDBRegisterNetConnectionInfo**>(p));
       }},
      {"GetPostAction", [&](INT i, void**, INT* n) { return job->GetPostAction(i, n, n + 1); }},
      {"GetNetConnectionId", [&](INT i, void**, INT* n) { return second->GetNetConnectionId(i, n); }},
      {"GetRelationalFile",
       [&](INT i, void** p, INT* n) {
         // The getter wants a pointer to const text, so the value passes through a local. It
         // starts from the caller's pointer and is written back afterwards, which means that an
         // untouched sentinel arrives back unchanged.
         LPCWSTR path = static_cast<LPCWSTR>(*p);
         const HRESULT hr = third->GetRelationalFile(i, &path, n);
         *p = const_cast<wchar_t*>(path);
         return hr;
       }},
      {"GetComposite",
       [&](INT i, void** p, INT*) { return composites->GetComposite(i, reinterpret_cast<_TeskEncComposite**>(p)); }},
      {"GetCompositeWithTiming",
       [&](INT i, void** p, INT* n) {
         return timed->GetCompositeWithTiming(i, reinterpret_cast<_TeskEncComposite**>(p), n);
       }},
      {"GetThumbnail",
       [&](INT i, void** p, INT*) { return thumbnails->GetThumbnail(i, reinterpret_cast<_TeskEncThumbnail**>(p)); }},
  };
  void* const sentinel = reinterpret_cast<void*>(0x1234);
  for (const Getter& g : getters) {
    for (const INT index : {-1, 2, INT_MAX, INT_MIN}) {
      void* pointer = sentinel;
      // A number that was not stored above (those are 0 and 1, 10 and 11, 20 and 21), so an out
      // value written in spite of the refusal stands out.
      INT numbers[2] = {-77, -77};
      EXPECT_EQ(g.get(index, &pointer, numbers), E_INVALIDARG) << g.name << " " << index;
      EXPECT_EQ(pointer, sentinel) << g.name << " " << index;
      EXPECT_EQ(numbers[0], -77) << g.name << " " << index;
      EXPECT_EQ(numbers[1], -77) << g.name << " " << index;
    }
    // The last valid index has to work as well; without this, a getter that refused everything
    // would pass the loop above.
    void* pointer = nullptr;
    INT numbers[2] = {};
    EXPECT_EQ(g.get(1, &pointer, numbers), S_OK) << g.name;
    // These two hand out objects with a reference that the caller must release, or the source and
    // connections would outlive the test. The other pointers lead to plain records and texts, on
    // which Release must not be called.
    if (std::string(g.name) == "GetSourceInfo" || std::string(g.name) == "GetNetConnectionInfo")
      static_cast<IUnknown*>(pointer)->Release();
  }
}

// Checks that entries come back in the order they were added, that a null object is refused
// without changing the count, and that clearing empties a list.
TEST_F(JobInfo, ListsKeepTheirOrderAndNullObjectsAreRefused) {
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob();
  const auto second = Query<ITeskDBRegisterJobInfo2>(job);
  const ComPtr<ITeskDBRegisterSourceInfo> first = NewSource(*job);
  const ComPtr<ITeskDBRegisterSourceInfo> last = NewSource(*job);
  ASSERT_EQ(job->AddSourceInfo(first.Get()), S_OK);
  ASSERT_EQ(job->AddSourceInfo(last.Get()), S_OK);
  EXPECT_EQ(job->AddSourceInfo(nullptr), E_INVALIDARG);
  EXPECT_EQ(job->AddNetConnectionInfo(nullptr), E_INVALIDARG);
  EXPECT_EQ(job->GetSourceInfoCount(), 2);
  EXPECT_EQ(job->GetNetConnectionInfoCount(), 0);
  ComPtr<ITeskDBRegisterSourceInfo> got;
  ASSERT_EQ(job->GetSourceInfo(1, got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got, last);
  // Index 0 is valid here, so the refusal is due to the missing out pointer.
  EXPECT_EQ(job->GetSourceInfo(0, nullptr), E_INVALIDARG);

  // The pair in the middle differs from its two equal neighbours, so reading index 1 shows whether
  // the order was kept, and the count of 3 shows that the repeated pair was not merged.
  for (const auto& [table, id] : {std::pair{3, 9}, std::pair{0, 1}, std::pair{3, 9}}) {
    ASSERT_EQ(job->AddPostAction(table, id), S_OK);
  }
  INT table = -1, id = -1;
  ASSERT_EQ(job->GetPostAction(1, &table, &id), S_OK);
  EXPECT_EQ(table, 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(job->GetPostActionCount(), 3) << "a post action may come twice";
  ASSERT_EQ(job->ClearPostActions(), S_OK);
  EXPECT_EQ(job->GetPostActionCount(), 0);
  ASSERT_EQ(second->AddNetConnectionId(5), S_OK);
  ASSERT_EQ(second->ClearNetConnectionIds(), S_OK);
  EXPECT_EQ(second->GetNetConnectionIdCount(), 0);
}

// Follows the reference count of one source: 1 when made, 2 once added, 3 while a getter's result
// is held, 2 after the block, and 1 after ClearSourceInfo. Making an object through the job does
// not list it; adding does.
TEST_F(JobInfo, HoldsAReferenceToEachListedObjectUntilClearedOrGone) {
  ComPtr<ITeskDBRegisterJobInfo> job = NewJob();
  const ComPtr<ITeskDBRegisterSourceInfo> source = NewSource(*job);
  ComPtr<ITeskDBRegisterNetConnectionInfo> connection;
  ASSERT_EQ(job->CreateNetConnectionInfo(connection.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(References(source.Get()), 1u);
  ASSERT_EQ(job->AddSourceInfo(source.Get()), S_OK);
  ASSERT_EQ(job->AddNetConnectionInfo(connection.Get()), S_OK);
  EXPECT_EQ(References(source.Get()), 2u);
  EXPECT_EQ(References(connection.Get()), 2u);
  {
    ComPtr<ITeskDBRegisterSourceInfo> got;
    ASSERT_EQ(job->GetSourceInfo(0, got.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(References(source.Get()), 3u) << "a getter hands out a reference of the caller's";
  }
  ASSERT_EQ(job->ClearSourceInfo(), S_OK);
  EXPECT_EQ(job->GetSourceInfoCount(), 0);
  EXPECT_EQ(References(source.Get()), 1u);
  // Added once more so that the job still has a source to release when it goes away itself.
  ASSERT_EQ(job->AddSourceInfo(source.Get()), S_OK);
  ASSERT_EQ(job->ClearNetConnectionInfo(), S_OK);
  EXPECT_EQ(References(connection.Get()), 1u);
  // No other face of the job was queried in this test, so this is its last reference and the job
  // ends here. The count of the source has to go from 2 back to 1.
  job = nullptr;
  EXPECT_EQ(References(source.Get()), 1u) << "the job let its sources go";
  EXPECT_STREQ(source->GetFilePath(), L"") << "and the source the caller holds lives on";
}

// Takes the single registration record through its states: made but not attached, attached,
// attached again, replaced and removed. The counts show after each step whether the job holds
// exactly one reference to the current record and none to an earlier one.
TEST_F(JobInfo, HoldsOneRegistrationRecordThatCanBeReplacedAndRemoved) {
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob();
  const auto second = Query<ITeskDBRegisterJobInfo2>(job);
  ComPtr<ITeskDBRegisterSovRegistrationInfo> first, replacement, got;
  ASSERT_EQ(second->CreateSovRegistrationInfo(first.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(second->CreateSovRegistrationInfo(replacement.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(second->GetSovRegistrationInfo(got.ReleaseAndGetAddressOf()), E_FAIL) << "made, not attached";
  ASSERT_EQ(first->SetTicket(L"t-1"), S_OK);

  ASSERT_EQ(second->SetSovRegistrationInfo(first.Get()), S_OK);
  // Setting the record it already holds must leave the count at 2, one for the test and one for
  // the job. A 3 would mean that the earlier reference was not released, a 1 that the job no
  // longer owns what it points to.
  ASSERT_EQ(second->SetSovRegistrationInfo(first.Get()), S_OK) << "the same record again";
  EXPECT_EQ(References(first.Get()), 2u);
  ASSERT_EQ(second->GetSovRegistrationInfo(got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got, first);
  // The getter's result is a reference too. It has to go before the record is replaced, or the
  // count of 1 expected below would be 2.
  got = nullptr;

  ASSERT_EQ(second->SetSovRegistrationInfo(replacement.Get()), S_OK);
  EXPECT_EQ(References(first.Get()), 1u) << "the replaced record is let go";
  ASSERT_EQ(second->GetSovRegistrationInfo(got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got, replacement);
  got = nullptr;

  // Null is a valid argument here and means removal, unlike in AddSourceInfo and
  // AddNetConnectionInfo, where it is refused.
  ASSERT_EQ(second->SetSovRegistrationInfo(nullptr), S_OK);
  EXPECT_EQ(References(replacement.Get()), 1u);
  // Starts from a real address to show that the failing call clears it. This is a plain pointer
  // without a reference of its own, so overwriting it loses nothing. The getters with an index
  // leave their out values alone instead.
  ITeskDBRegisterSovRegistrationInfo* none = replacement.Get();
  EXPECT_EQ(second->GetSovRegistrationInfo(&none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(second->GetSovRegistrationInfo(nullptr), E_INVALIDARG);
}

// A path is handed out as a pointer into the job's own storage, so the list must not move its
// texts when it grows. It remains usable up to ClearRelationalFiles; the test does not read it
// after that.
TEST_F(JobInfo, AFilePathHandedOutStaysValidWhileMoreFilesAreAdded) {
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob();
  const auto third = Query<ITeskDBRegisterJobInfo3>(job);
  ASSERT_EQ(third->AddRelationalFile(L"/srv/山田/first.json", 1), S_OK);
  LPCWSTR first = nullptr;
  INT useFileCopy = 0;
  ASSERT_EQ(third->GetRelationalFile(0, &first, &useFileCopy), S_OK);
  // So many additions would make a container that keeps its elements in one block move them
  // several times, and a text stored inside such an element could move with it.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(third->AddRelationalFile(std::to_wstring(i).c_str(), 0), S_OK);
  EXPECT_STREQ(first, L"/srv/山田/first.json");
  EXPECT_EQ(useFileCopy, 1);
  EXPECT_EQ(third->AddRelationalFile(nullptr, 0), E_INVALIDARG);
  // The first file and the 200 added in the loop; the refused null path left no entry behind.
  EXPECT_EQ(third->GetRelationalFileCount(), 201);
  ASSERT_EQ(third->ClearRelationalFiles(), S_OK);
  EXPECT_EQ(third->GetRelationalFileCount(), 0);
}

}  // namespace
