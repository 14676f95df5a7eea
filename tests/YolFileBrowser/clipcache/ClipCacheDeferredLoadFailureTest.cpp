// Clips loaded through the cache object whose details could not be read
// the first time they were asked for (the memory ran out, a table could not
// be read) read them when next asked: storing such clips again keeps every
// stored detail, and a call that would store such a clip while its details
// still cannot be read fails and leaves the stored clip as it was.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"
#include "common/clips/CClipDicomInfo.h"
#include "common/clips/CClipDicomScheduledProcedureStepSequence.h"
#include "common/clips/CClipMedicalInfo.h"
#include "platform/text/Format.h"
#include "support/RefusedAllocations.h"

namespace {

using platform::ComPtr;

std::map<LONG, std::wstring> Describe(const YolClipInfoList& clips) {
  std::map<LONG, std::wstring> fields;
  for (const auto& clip : clips) fields[clip->GetCheckSum()] = DescribeStoredFields(clip.Get());
  return fields;
}

class ClipCacheDeferredLoadFailureTest : public ClipCacheControlFixture {
 protected:
  YolClipInfoList Load() {
    YolClipInfoList clips;
    EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset_.Get(), clips), S_OK);
    return clips;
  }

  // The preset's clips loaded on a connection of the test's own, their
  // details read in batches through read.
  YolClipInfoList LoadDeferredThrough(const ClipDetailBatches::Reader& read) {
    if (!store_) Open();
    ClipInfoList clips;
    CatalogIdMap ids;
    EXPECT_EQ(store_->CreateCatalogInfoIdList({preset_}, ids), S_OK);
    EXPECT_EQ(store_->GetClipInfoList(ids, clips, read), S_OK);
    return clips;
  }

  ComPtr<IYolCatalogInfo> preset_ = MakePreset(L"Preset");
};

TEST_F(ClipCacheDeferredLoadFailureTest, ClipsWhoseDetailsFailedToLoadOnceKeepThemWhenStoredAgain) {
  YolClipInfoList saved;
  for (int i = 0; i < 3; ++i)
    saved.push_back(MakeFullClip(100 + i, platform::FormatWide(L"/p/M\u00fcller %d.hdp", i), i));
  ASSERT_EQ(SaveAs(preset_.Get(), saved), S_OK);
  const std::map<LONG, std::wstring> stored = Describe(Load());
  ASSERT_EQ(stored.size(), saved.size());
  ASSERT_NE(stored.begin()->second.find(L"chapter"), std::wstring::npos);

  const YolClipInfoList clips = Load();
  ASSERT_EQ(clips.size(), saved.size());
  {
    // No memory for the first read of the batch: the record's own details,
    // then those of the additional information of another clip.
    AllocationLimit limit(0);
    EXPECT_EQ(clips[0]->GetChapterCount(), 0u);
    EXPECT_EQ(As<IYolClipUserMovieChapterInfo>(clips[1].Get())->GetCount(), 0u);
  }
  // Both store every detail the clip has: the first stores the clips
  // afresh, the second the user chapters and the in/out ranges anew.
  ASSERT_EQ(cache_->AddCatalogClipInfoList(*preset_->GetCatalogGuid(), clips), S_OK);
  ASSERT_EQ(cache_->UpdateChapter(clips[1].Get()), S_OK);
  ASSERT_EQ(cache_->UpdateUserInOut(clips[1].Get()), S_OK);
  EXPECT_TRUE(Describe(Load()) == stored);
}

// A value of a clip's medical or DICOM record that finds no memory as its
// rows are read, deciphered or set into the record, fails the batch's read,
// as the record's making does, rather than leave the clip without it.
TEST_F(ClipCacheDeferredLoadFailureTest, AValueThatFindsNoMemoryAsItIsDecipheredOrSetFailsItsBatchsRead) {
  constexpr std::size_t kMedicalText = 40, kDicomText = 47, kStepText = 53;
  constexpr int kSteps = 17;
  const ComPtr<IYolClipInfo> saved = MakePlainClip(7, L"/p/Steps.hdp");
  const auto closed = As<IYolClosedClipInfoSetter>(saved.Get());
  ComPtr<IYolClipMedicalInfo> medical;
  ASSERT_EQ(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(medical->SetRemark5(std::wstring(kMedicalText, L'm').c_str()), S_OK);
  closed->SetMedicalInfo(medical.Get());
  ComPtr<IYolClipDicomInfo> dicom;
  ASSERT_EQ(CreateClipDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(dicom->SetSpecialNeeds(std::wstring(kDicomText, L'd').c_str()), S_OK);
  for (int i = 0; i < kSteps; ++i) {
    ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
    ASSERT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(step->SetModality(L"ES"), S_OK);
    if (i == 0) {
      ASSERT_EQ(step->SetScheduledProcedureStepID(std::wstring(kStepText, L's').c_str()), S_OK);
    }
    ASSERT_EQ(dicom->AddScheduledProcedureStepSequence(step.Get()), S_OK);
  }
  closed->SetDicomInfo(dicom.Get());
  ASSERT_EQ(SaveAs(preset_.Get(), {saved}), S_OK);
  const std::wstring stored = DescribeStoredFields(saved.Get());
  ASSERT_EQ(Describe(Load()), (std::map<LONG, std::wstring>{{7, stored}}));

  const auto textBytes = [](std::size_t length) { return (length + 1) * sizeof(wchar_t); };
  const struct {
    const char* name;
    std::size_t bytes;
    long allowed;
  } refusals[] = {
      // The deciphered text is made first, then the record's copy of it.
      {"a medical text as it is deciphered", textBytes(kMedicalText), 0},
      {"a DICOM text as it is deciphered", textBytes(kDicomText), 0},
      {"a DICOM step's text as it is deciphered", textBytes(kStepText), 0},
      {"a medical text", textBytes(kMedicalText), 1},
      {"a DICOM text", textBytes(kDicomText), 1},
      {"a DICOM step's text", textBytes(kStepText), 1},
      // The record's list grows as its last step is added; the clip's in/out
      // ranges, read before, grow through that size once.
      {"the list of DICOM steps", 32 * sizeof(ComPtr<IYolClipDicomScheduledProcedureStepSequence>), 1},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    bool failing = true;
    const YolClipInfoList clips =
        LoadDeferredThrough([&](const std::vector<INT>& ids, std::vector<ClipDetails>& details) {
          if (!failing) return store_->ReadClipDetails(ids, details);
          RefusedAllocationSize refused(refusal.bytes, refusal.allowed);
          return store_->ReadClipDetails(ids, details);
        });
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(LoadDeferredClipDetails(clips[0].Get()), E_OUTOFMEMORY);
    failing = false;
    EXPECT_EQ(DescribeStoredFields(clips[0].Get()), stored);
  }
}

// A clip's own value that its new record finds no memory for leaves the
// record not made, as one that cannot be created: the load ends before
// that clip and lists no clip without the value, so that the clips it
// lists, stored again whole, lose nothing.
TEST_F(ClipCacheDeferredLoadFailureTest, AClipsOwnValueThatFindsNoMemoryListsNoClipWithoutIt) {
  // Each value has a length of its own, so that its size is refused alone.
  const std::wstring path = L"/p/" + std::wstring(61, L'p') + L".hdp";
  const std::wstring title(66, L't'), single(70, L's'), multiple(76, L'm'), comment(82, L'c'), presetName(88, L'n');
  const ComPtr<IYolCatalogInfo> preset = MakePreset(presetName.c_str());
  const ComPtr<IYolClipInfo> clip = MakePlainClip(7, path);
  ASSERT_EQ(As<IYolClosedClipInfoSetter>(clip.Get())->SetTitle(title.c_str()), S_OK);
  const auto additional = As<IYolClipAdditionalInfo>(clip.Get());
  ASSERT_EQ(additional->SetSingleThumbnail(single.c_str()), S_OK);
  ASSERT_EQ(additional->SetMultipleThumbnail(multiple.c_str()), S_OK);
  ASSERT_EQ(additional->SetComment(comment.c_str()), S_OK);
  const YolClipInfoList saved{clip, MakeFullClip(100, L"/p/Other.hdp", 0)};
  ASSERT_EQ(SaveAs(preset.Get(), saved), S_OK);
  const auto load = [&] {
    YolClipInfoList clips;
    EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset.Get(), clips), S_OK);
    return clips;
  };
  const std::string counts = RowCounts();
  const std::map<LONG, std::wstring> stored = Describe(load());
  ASSERT_EQ(stored.size(), 2u);

  const auto textBytes = [](const std::wstring& text) { return (text.size() + 1) * sizeof(wchar_t); };
  const struct {
    const char* name;
    std::size_t bytes;
    long allowed;
  } refusals[] = {
      // The column's text is made first, then the record's copy of it.
      {"the project path", textBytes(path), 1},       {"the title", textBytes(title), 1},
      {"the single thumbnail", textBytes(single), 1}, {"the multiple thumbnail", textBytes(multiple), 1},
      {"the comment", textBytes(comment), 1},         {"the preset's name", textBytes(presetName), 0},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // Each case starts from the saved clips, whatever the one before left.
    ASSERT_EQ(cache_->DeleteCatalogId(*preset->GetCatalogGuid()), S_OK);
    ASSERT_EQ(SaveAs(preset.Get(), saved), S_OK);
    ASSERT_EQ(Describe(load()), stored);
    YolClipInfoList listed;
    {
      RefusedAllocationSize refused(refusal.bytes, refusal.allowed);
      ASSERT_EQ(cache_->LoadCatalogClipInfoList(preset.Get(), listed), S_OK);
    }
    EXPECT_LT(listed.size(), stored.size());
    for (const auto& each : listed) {
      EXPECT_EQ(DescribeStoredFields(each.Get()), stored.at(each->GetCheckSum()));
      ASSERT_EQ(each->GetPresetCount(), 1u);
      EXPECT_EQ(std::wstring(each->GetPresetName(0)), presetName);
    }
    ASSERT_EQ(cache_->AddCatalogClipInfoList(*preset->GetCatalogGuid(), listed), S_OK);
    EXPECT_EQ(RowCounts(), counts);
    EXPECT_EQ(Describe(load()), stored);
  }
}

// Reads the batch without memory for an Object.
template <typename Object>
HRESULT ReadRefusing(CClipDatabaseImpl& store, sqlite3*, const std::vector<INT>& ids,
                     std::vector<ClipDetails>& details) {
  RefusedAllocationSize refused(sizeof(Object));
  return store.ReadClipDetails(ids, details);
}

// The ways a read of a batch fails.
struct BatchReadFailure {
  const char* name;
  HRESULT answer;
  // Reads the batch as the failure lets it, through the fixture's store.
  std::function<HRESULT(CClipDatabaseImpl& store, sqlite3* db, const std::vector<INT>& ids,
                        std::vector<ClipDetails>& details)>
      read;
};

const BatchReadFailure kBatchReadFailures[] = {
    {"no memory for the rows", E_OUTOFMEMORY,
     [](CClipDatabaseImpl& store, sqlite3*, const std::vector<INT>& ids, std::vector<ClipDetails>& details) {
       AllocationLimit limit(0);
       return store.ReadClipDetails(ids, details);
     }},
    // The tables read before it were read.
    {"the in/out table cannot be read", E_FAIL,
     [](CClipDatabaseImpl& store, sqlite3* db, const std::vector<INT>& ids, std::vector<ClipDetails>& details) {
       StatementInterrupter interrupter(db, "SELECT ClipId, InTime");
       const HRESULT read = store.ReadClipDetails(ids, details);
       EXPECT_TRUE(interrupter.Done());
       return read;
     }},
    // The objects a clip's row of the table is read into.
    {"no memory for the medical information", E_OUTOFMEMORY, ReadRefusing<CClipMedicalInfo>},
    {"no memory for the DICOM information", E_OUTOFMEMORY, ReadRefusing<CClipDicomInfo>},
    {"no memory for a DICOM step", E_OUTOFMEMORY, ReadRefusing<CClipDicomScheduledProcedureStepSequence>},
};

// A reader that fails the way failure says while failing is set, and reads
// the file otherwise.
ClipDetailBatches::Reader FailingWhile(const BatchReadFailure& failure, CClipDatabaseImpl& store, sqlite3* db,
                                       const bool& failing) {
  return [&failure, &store, db, &failing](const std::vector<INT>& ids, std::vector<ClipDetails>& details) {
    return failing ? failure.read(store, db, ids, details) : store.ReadClipDetails(ids, details);
  };
}

class ClipCacheBatchReadFailureTest : public ClipCacheDeferredLoadFailureTest {
 protected:
  void SetUp() override {
    ClipCacheDeferredLoadFailureTest::SetUp();
    saved_ = {MakeFullClip(100, L"/p/M\u00fcller 0.hdp", 0), MakeFullClip(101, L"/p/M\u00fcller 1.hdp", 1)};
    ASSERT_EQ(SaveAs(preset_.Get(), saved_), S_OK);
    stored_ = Describe(Load());
    ASSERT_EQ(stored_.size(), saved_.size());
    for (const auto& [checkSum, fields] : stored_) ASSERT_NE(fields.find(L"inout"), std::wstring::npos) << checkSum;
    Open();
  }

  YolClipInfoList saved_;
  std::map<LONG, std::wstring> stored_;
  bool failing_ = true;
};

TEST_F(ClipCacheBatchReadFailureTest, ABatchWhoseReadFailedIsReadAgainWhenNextAsked) {
  for (const BatchReadFailure& failure : kBatchReadFailures) {
    SCOPED_TRACE(failure.name);
    failing_ = true;
    const YolClipInfoList clips = LoadDeferredThrough(FailingWhile(failure, *store_, db_, failing_));
    ASSERT_EQ(clips.size(), saved_.size());
    EXPECT_EQ(clips[0]->GetMovieFileCount(), 0);
    EXPECT_EQ(As<IYolClipSceneMovieChapterInfo>(clips[1].Get())->GetCount(), 0u);
    // The clips that asked, and another of their batch, read it again.
    failing_ = false;
    EXPECT_EQ(Describe(clips), stored_);
  }
}

// The cache's own reads of a batch run as calls of the cache: one that
// finds no memory answers so, to the clip that asked and to a call handed
// the clip, as a read on the caller's connection does.
TEST_F(ClipCacheBatchReadFailureTest, ABatchReadThroughTheCacheThatFindsNoMemoryAnswersSo) {
  const GUID preset = *preset_->GetCatalogGuid();
  const std::string counts = RowCounts();
  for (const std::size_t refused :
       {sizeof(CClipMedicalInfo), sizeof(CClipDicomInfo), sizeof(CClipDicomScheduledProcedureStepSequence)}) {
    SCOPED_TRACE(refused);
    const YolClipInfoList clips = Load();
    ASSERT_EQ(clips.size(), saved_.size());
    {
      RefusedAllocationSize refusal(refused);
      EXPECT_EQ(LoadDeferredClipDetails(clips[0].Get()), E_OUTOFMEMORY);
      EXPECT_EQ(cache_->DeleteClipInfoList(preset, {clips[1]}), E_OUTOFMEMORY);
    }
    EXPECT_EQ(RowCounts(), counts);
    EXPECT_EQ(Describe(clips), stored_);
  }
}

// A load that reads every row at once hands out no clip whose rows found
// no memory: it would be left asking this store object for them later,
// whatever became of the object meanwhile.
TEST_F(ClipCacheBatchReadFailureTest, AWholeLoadThatFindsNoMemoryForAClipsRowsHandsOutNoClip) {
  CatalogIdMap ids;
  ASSERT_EQ(store_->CreateCatalogInfoIdList({preset_}, ids), S_OK);
  for (const std::size_t refused :
       {sizeof(CClipMedicalInfo), sizeof(CClipDicomInfo), sizeof(CClipDicomScheduledProcedureStepSequence)}) {
    SCOPED_TRACE(refused);
    ClipInfoList clips;
    {
      RefusedAllocationSize refusal(refused);
      EXPECT_EQ(store_->GetClipInfoList(ids, clips), E_OUTOFMEMORY);
    }
    EXPECT_TRUE(clips.empty());
    EXPECT_EQ(store_->GetClipInfoList(ids, clips), S_OK);
    EXPECT_EQ(Describe(clips), stored_);
  }
}

// Each of the calls that delete a clip's stored rows and write the clip's
// own in their place, given a clip whose details cannot be read at that
// moment: the call answers the read's failure and deletes nothing, and the
// clip, whose details are read when next asked, stores them unchanged.
TEST_F(ClipCacheBatchReadFailureTest, ARewriteOfAClipWhoseDetailsCannotBeReadFailsAndKeepsTheStoredClip) {
  const GUID preset = *preset_->GetCatalogGuid();
  const struct {
    const char* name;
    std::function<HRESULT(IYolClipCacheControl&, IYolClipInfo*)> call;
  } rewrites[] = {
      {"AddCatalogClipInfoList",
       [&](IYolClipCacheControl& cache, IYolClipInfo* clip) {
         return cache.AddCatalogClipInfoList(preset, {ComPtr<IYolClipInfo>(clip)});
       }},
      {"UpdateChapter", [](IYolClipCacheControl& cache, IYolClipInfo* clip) { return cache.UpdateChapter(clip); }},
      {"UpdateUserInOut", [](IYolClipCacheControl& cache, IYolClipInfo* clip) { return cache.UpdateUserInOut(clip); }},
  };
  const std::string counts = RowCounts();
  for (const auto& rewrite : rewrites)
    for (const BatchReadFailure& failure : kBatchReadFailures) {
      SCOPED_TRACE(std::string(rewrite.name) + ", " + failure.name);
      failing_ = true;
      const YolClipInfoList clips = LoadDeferredThrough(FailingWhile(failure, *store_, db_, failing_));
      ASSERT_EQ(clips.size(), saved_.size());
      EXPECT_EQ(rewrite.call(*cache_, clips[0].Get()), failure.answer);
      EXPECT_EQ(RowCounts(), counts);
      ASSERT_EQ(Describe(Load()), stored_);
      failing_ = false;
      EXPECT_EQ(rewrite.call(*cache_, clips[0].Get()), S_OK);
      EXPECT_EQ(Describe(Load()), stored_);
    }
}

// Each of the calls that write a stored clip's own columns, and store a
// clip not stored under its identity whole, handed the preset's loaded
// clips.
struct ColumnWrite {
  const char* name;
  std::function<HRESULT(IYolClipCacheControl&, IYolCatalogInfo* preset, const YolClipInfoList&)> call;
  // The rows once the first clip, renamed, is stored: the whole list is
  // the preset's, its clip of the old name deleted; otherwise it is stored
  // beside the clip of the old name, linked to no preset.
  std::string storedRenamed;
  // The rows once the first clip, renamed and marked not valid, is left
  // out: the whole list is the preset's, its clip of the old name deleted;
  // otherwise the rows stay.
  std::string leftOutNotValid;
};

std::vector<ColumnWrite> ColumnWrites() {
  const std::string unchanged = FullClipCounts(1, 2, 2);
  const std::string beside = FullClipCounts(1, 2, 3);
  return {
      {"SaveCatalogClipInfoList",
       [](IYolClipCacheControl& cache, IYolCatalogInfo* preset, const YolClipInfoList& clips) {
         return cache.SaveCatalogClipInfoList(preset, clips);
       },
       unchanged, FullClipCounts(1, 1, 1)},
      {"UpdateTitle",
       [](IYolClipCacheControl& cache, IYolCatalogInfo*, const YolClipInfoList& clips) {
         return cache.UpdateTitle({clips[0]});
       },
       beside, unchanged},
      {"UpdateComment",
       [](IYolClipCacheControl& cache, IYolCatalogInfo*, const YolClipInfoList& clips) {
         return cache.UpdateComment({clips[0]});
       },
       beside, unchanged},
      {"UpdateLabel",
       [](IYolClipCacheControl& cache, IYolCatalogInfo*, const YolClipInfoList& clips) {
         return cache.UpdateLabel({clips[0]}, TRUE, kClipLabel1);
       },
       beside, unchanged},
      {"UpdateSpecialLabel",
       [](IYolClipCacheControl& cache, IYolCatalogInfo*, const YolClipInfoList& clips) {
         return cache.UpdateSpecialLabel({clips[0]}, TRUE, kClipSpecialLabelFavourite);
       },
       beside, unchanged},
      {"UpdataThumbnailFilePath",
       [](IYolClipCacheControl& cache, IYolCatalogInfo*, const YolClipInfoList& clips) {
         return cache.UpdataThumbnailFilePath(clips[0].Get());
       },
       beside, unchanged},
      {"UpdatePosterFrame",
       [](IYolClipCacheControl& cache, IYolCatalogInfo*, const YolClipInfoList& clips) {
         return cache.UpdatePosterFrame(clips[0].Get());
       },
       beside, unchanged},
  };
}

// A stored clip whose details cannot be read has its columns written, but
// one renamed since it was loaded is not stored without its details.
TEST_F(ClipCacheBatchReadFailureTest, AColumnWriteStoresNoClipWhoseDetailsCannotBeRead) {
  const std::string counts = RowCounts();
  ASSERT_EQ(counts, FullClipCounts(1, 2, 2));
  for (const ColumnWrite& write : ColumnWrites())
    for (const BatchReadFailure& failure : kBatchReadFailures) {
      SCOPED_TRACE(std::string(write.name) + ", " + failure.name);
      failing_ = true;
      EXPECT_EQ(write.call(*cache_, preset_.Get(), LoadDeferredThrough(FailingWhile(failure, *store_, db_, failing_))),
                S_OK);
      EXPECT_EQ(RowCounts(), counts);

      const YolClipInfoList clips = LoadDeferredThrough(FailingWhile(failure, *store_, db_, failing_));
      ASSERT_EQ(clips.size(), saved_.size());
      ASSERT_EQ(As<IYolClipInfoPathSetter>(clips[0].Get())->SetProjectPath(L"/p/Renamed.hdp"), S_OK);
      EXPECT_EQ(write.call(*cache_, preset_.Get(), clips), failure.answer);
      EXPECT_EQ(RowCounts(), counts);
      failing_ = false;
      EXPECT_EQ(write.call(*cache_, preset_.Get(), clips), S_OK);
      EXPECT_EQ(RowCounts(), write.storedRenamed);
      if (write.storedRenamed == counts) {
        EXPECT_EQ(Describe(Load()), Describe(clips));
      }

      // The next case starts from the saved clips.
      ASSERT_EQ(cache_->DeleteClipInfoList(*preset_->GetCatalogGuid(), {clips[0]}), S_OK);
      ASSERT_EQ(cache_->DeleteCatalogId(*preset_->GetCatalogGuid()), S_OK);
      ASSERT_EQ(SaveAs(preset_.Get(), saved_), S_OK);
      ASSERT_EQ(RowCounts(), counts);
    }
}

// Registration never stores a clip marked not valid, so such a clip whose
// details cannot be read, renamed since it was loaded, loses nothing: the
// write goes through without it.
TEST_F(ClipCacheBatchReadFailureTest, AColumnWriteLeavesOutAClipNotValidWhoseDetailsCannotBeRead) {
  const std::string counts = RowCounts();
  for (const ColumnWrite& write : ColumnWrites())
    for (const BatchReadFailure& failure : kBatchReadFailures) {
      SCOPED_TRACE(std::string(write.name) + ", " + failure.name);
      failing_ = true;
      const YolClipInfoList clips = LoadDeferredThrough(FailingWhile(failure, *store_, db_, failing_));
      ASSERT_EQ(clips.size(), saved_.size());
      ASSERT_EQ(As<IYolClipInfoPathSetter>(clips[0].Get())->SetProjectPath(L"/p/Renamed.hdp"), S_OK);
      ASSERT_EQ(As<IYolClipAdditionalInfo>(clips[0].Get())->SetClipValid(kClipNotValid), S_OK);
      EXPECT_EQ(write.call(*cache_, preset_.Get(), clips), S_OK);
      EXPECT_EQ(RowCounts(), write.leftOutNotValid);
      std::map<LONG, std::wstring> kept = stored_;
      if (write.leftOutNotValid != counts) kept.erase(clips[0]->GetCheckSum());
      EXPECT_EQ(Describe(Load()), kept);

      // The next case starts from the saved clips.
      ASSERT_EQ(cache_->DeleteCatalogId(*preset_->GetCatalogGuid()), S_OK);
      ASSERT_EQ(SaveAs(preset_.Get(), saved_), S_OK);
      ASSERT_EQ(RowCounts(), counts);
    }
}

// A clip's record outlives its deleted rows: one whose details cannot be
// read is not deleted, so that it does not lose them.
TEST_F(ClipCacheBatchReadFailureTest, ADeletionOfAClipWhoseDetailsCannotBeReadFailsAndKeepsTheStoredClip) {
  const GUID preset = *preset_->GetCatalogGuid();
  const std::string counts = RowCounts();
  for (const BatchReadFailure& failure : kBatchReadFailures) {
    SCOPED_TRACE(failure.name);
    failing_ = true;
    const YolClipInfoList clips = LoadDeferredThrough(FailingWhile(failure, *store_, db_, failing_));
    ASSERT_EQ(clips.size(), saved_.size());
    EXPECT_EQ(cache_->DeleteClipInfoList(preset, {clips[0]}), failure.answer);
    EXPECT_EQ(RowCounts(), counts);
    ASSERT_EQ(Describe(Load()), stored_);
    failing_ = false;
    EXPECT_EQ(cache_->DeleteClipInfoList(preset, {clips[0]}), S_OK);
    EXPECT_EQ(RowCounts(), FullClipCounts(1, 1, 1));
    const auto kept = stored_.find(clips[0]->GetCheckSum());
    ASSERT_NE(kept, stored_.end());
    EXPECT_EQ(DescribeStoredFields(clips[0].Get()), kept->second);
    ASSERT_EQ(cache_->AddCatalogClipInfoList(preset, {clips[0]}), S_OK);
    ASSERT_EQ(Describe(Load()), stored_);
  }
}

}  // namespace
