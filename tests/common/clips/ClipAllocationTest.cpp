// A refused allocation inside a clip record reaches the caller as
// E_OUTOFMEMORY, never as an exception, and leaves the record as it was.

#include <functional>
#include <memory>
#include <string>

#include "ClipTestObjects.h"
#include "DeferredDetailsSource.h"
#include "common/clips/CloneClipInfo.h"
#include "support/RefusedAllocations.h"

namespace {

// Longer than any text kept inside a string object, so storing it allocates.
const std::wstring kLong(200, L'n');

// The cases run with a limit of 0, so the first allocation a call makes is refused. What they
// need, from interface pointers to the DICOM step, is therefore made beforehand, and several texts
// start as "kept" so that a half-done change shows.
TEST(ClipAllocationFailure, SurfacesAsOutOfMemoryAndChangesNothing) {
  const auto clip = NewClip();
  const auto closed = QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  const auto open = QueryAs<IYolClipInfoSetter>(clip.Get());
  const auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(clip.Get());
  const auto additional = QueryAs<IYolClipAdditionalInfo>(clip.Get());
  const auto presets = QueryAs<IYolClipUserMovieInOutPresetInfo>(additional.Get());
  const auto user2 = QueryAs<IYolClipUserMovieChapterInfo2>(additional.Get());
  const auto scenes = QueryAs<IYolClipSceneMovieChapterInfo>(additional.Get());
  const auto medical = NewMedicalInfo();
  const auto dicom = NewDicomInfo();
  ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
  ASSERT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(closed->SetTitle(L"kept"), S_OK);
  ASSERT_EQ(medical->SetPatientName(L"kept"), S_OK);
  ASSERT_EQ(additional->SetComment(L"kept"), S_OK);
  const auto user = QueryAs<IYolClipUserMovieChapterInfo>(additional.Get());
  const auto search = QueryAs<IYolClipChapterCommentForSearch>(additional.Get());
  ASSERT_EQ(user2->Add(L"/kept.jpg", 0, 7, -1, L"kept comment"), S_OK);
  // Count and search text are checked together, because the text is built from the chapters'
  // comments and a change refused halfway could leave the two disagreeing.
  const auto expectChaptersKept = [&] {
    EXPECT_EQ(user->GetCount(), 1u);
    EXPECT_STREQ(search->GetSearchText(), L"kept comment ");
  };
  const GUID preset{1, 2, 3, {}};
  const LONG time = 5;

  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    std::function<void()> expectUnchanged;
  };
  // Removing and clearing chapters are expected to fail for want of memory too, and must then
  // leave the list whole. The in/out preset that received nothing counts 1, not 0, because an
  // empty list shows a placeholder.
  const Case table[] = {
      {"record title", [&] { return closed->SetTitle(kLong.c_str()); },
       [&] { EXPECT_STREQ(clip->GetTitle(), L"kept"); }},
      {"movie file", [&] { return closed->AddChannelMovie(3, kLong.c_str(), 1); },
       [&] { EXPECT_EQ(channels->GetChannelCount(), 0u); }},
      {"preset", [&] { return open->AddPreset(kLong.c_str(), &preset); },
       [&] { EXPECT_EQ(clip->GetPresetCount(), 0u); }},
      {"chapter", [&] { return closed->AddChapter(1, kLong.c_str()); },
       [&] { EXPECT_EQ(clip->GetChapterCount(), 0u); }},
      {"additional comment", [&] { return additional->SetComment(kLong.c_str()); },
       [&] { EXPECT_STREQ(additional->GetComment(), L"kept"); }},
      {"in/out range", [&] { return presets->AddPresetInOut(2, 1, 2, 3, 4, 5, kLong.c_str(), nullptr, nullptr); },
       [&] { EXPECT_EQ(presets->GetPresetInOutCount(2), 1); }},
      {"user chapter", [&] { return user2->Add(nullptr, 0, 1, -1, kLong.c_str()); }, expectChaptersKept},
      {"user chapter removal", [&] { return user->Remove(nullptr, 0, 7); }, expectChaptersKept},
      {"user chapters cleared", [&] { return user->Clear(); }, expectChaptersKept},
      {"scene chapter", [&] { return scenes->Add(kLong.c_str(), &time); }, [&] { EXPECT_EQ(scenes->GetCount(), 0u); }},
      {"patient name", [&] { return medical->SetPatientName(kLong.c_str()); },
       [&] { EXPECT_STREQ(medical->GetPatientName(), L"kept"); }},
      {"DICOM step", [&] { return step->SetModality(kLong.c_str()); }, [&] { EXPECT_STREQ(step->GetModality(), L""); }},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    HRESULT hr = S_OK;
    {
      // The inner scope ends the limit before the expectations run, since they may allocate
      // themselves.
      AllocationLimit limit(0);
      hr = c.call();
    }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    c.expectUnchanged();
  }
}

TEST(ClipAllocationFailure, FactoriesAndCloneHandOutNothing) {
  const auto source = NewClip();
  // This value is only compared, never dereferenced. It shows whether a failing call wrote to its
  // out parameter, which a null start could not tell from a pointer that was cleared.
  IYolClipInfo* const untouched = reinterpret_cast<IYolClipInfo*>(0x1);
  IYolClipInfo* clip = untouched;
  IYolClipMedicalInfo* medical = nullptr;
  HRESULT created = S_OK, medicalCreated = S_OK, cloned = S_OK;
  {
    AllocationLimit limit(0);
    created = CreateClipInfoEntry(&clip);
    medicalCreated = CreateClipMedicalInfo(&medical);
  }
  EXPECT_EQ(created, E_OUTOFMEMORY);
  EXPECT_EQ(medicalCreated, E_OUTOFMEMORY);
  EXPECT_EQ(clip, untouched);
  EXPECT_EQ(medical, nullptr);
  {
    // With no memory for the new record itself, the clone answers E_FAIL where the factories
    // answer E_OUTOFMEMORY. The clone gives the latter when the record exists but a value cannot
    // be copied, as the next test expects.
    AllocationLimit limit(0);
    cloned = CloneClipInfo(source.Get(), &clip);
  }
  EXPECT_EQ(cloned, E_FAIL) << "a record that cannot be made";
  EXPECT_EQ(clip, untouched);
}

// A clone that could be made but not given every value is not handed out
// as a copy.
TEST(ClipAllocationFailure, ACloneThatLacksAValueIsNotHandedOut) {
  const auto source = NewClip();
  // A copy of 100000 wide characters takes at least 200000 bytes, twice the number passed as the
  // limit below, while the small pieces of a record stay under it.
  const std::wstring huge(100000, L't');
  ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(source.Get())->SetTitle(huge.c_str()), S_OK);
  IYolClipInfo* const untouched = reinterpret_cast<IYolClipInfo*>(0x1);
  IYolClipInfo* clip = untouched;
  HRESULT cloned = S_OK;
  {
    // Room for the record, none for a copy of the title.
    AllocationLimit limit(huge.size());
    cloned = CloneClipInfo(source.Get(), &clip);
  }
  EXPECT_EQ(cloned, E_OUTOFMEMORY);
  EXPECT_EQ(clip, untouched);
}

// A load that finds no memory for one detail, the last of its record or
// of its additional information, adds none of them: the next getter loads
// them all, each once, from the source that still has them.
TEST(ClipAllocationFailure, DeferredLoadThatRunsOutOfMemoryAddsNothingAndIsMadeAgain) {
  const std::wstring huge(100000, L'h');
  const auto tagCount = [](IYolClipInfo* c) { return QueryAs<IYolClipTagTextInfo>(c)->GetTagCount(); };
  const auto rangeCount = [](IYolClipInfo* c) {
    const auto ranges = QueryAs<IYolClipUserMovieInOutPresetInfo>(QueryAs<IYolClipAdditionalInfo>(c).Get());
    return static_cast<ULONG>(ranges->GetPresetInOutCount(5));
  };
  // Each use gets a clip with a source of its own, so a load that succeeded for one case leaves
  // the next case's details still deferred.
  const auto newClip = [&] {
    return NewDeferredClip(std::make_shared<DeferredDetailsSource>(0, SampleClipDetails(huge)));
  };
  const std::wstring expected = DescribeDeferredDetails(newClip().Get());
  // Guards the test itself: without the long text among the details, the limit would have nothing
  // to refuse and the failed load would not happen.
  ASSERT_NE(expected.find(L"tag 2 " + huge), std::wstring::npos);
  struct Case {
    const char* what;
    std::function<ULONG(IYolClipInfo*)> count;
  };
  const Case table[] = {{"record: tags", tagCount}, {"additional information: ranges", rangeCount}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    const auto clip = newClip();
    ULONG failed = 1;
    {
      // Room for every detail but the long text.
      AllocationLimit limit(huge.size());
      failed = c.count(clip.Get());
    }
    // Zero marks the failed load in both cases; for the ranges it differs from the 1 that an empty
    // preset reports for its placeholder. The variable starts at 1 so that the zero must come from
    // the getter.
    EXPECT_EQ(failed, 0u);
    // A detail kept from the failed load would now appear twice and change the description.
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing texts of 100000 characters.
    EXPECT_TRUE(DescribeDeferredDetails(clip.Get()) == expected);
  }
}

}  // namespace
