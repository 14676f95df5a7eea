// Clips loaded through the cache object read their details (movies,
// chapters, copy paths, tags, ranges, medical and DICOM data) only when
// first asked: every getter answers as on a record loaded with all its rows
// at once, on any number of threads at once, after the cache object is
// released, after edits made before the first read, and when such records
// are stored again.

#include <functional>
#include <latch>
#include <map>
#include <thread>

#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"
#include "YolFileBrowser/clipcache/ClipCacheColumns.h"
#include "platform/text/Format.h"

namespace {

using platform::ComPtr;

std::wstring Text(LPCWSTR text) { return text ? text : L"(null)"; }

// The chapter comments the keyword filter searches, asked of the clip's
// additional information, which holds them.
std::wstring SearchText(IYolClipInfo* clip) {
  return Text(
      platform::QueryAs<IYolClipChapterCommentForSearch>(As<IYolClipAdditionalInfo>(clip).Get())->GetSearchText());
}

// What DescribeStoredFields gives, then every medical, DICOM and step
// column, the chapter search text, importer, owner, presets and log writer.
std::wstring DescribeEveryField(IYolClipInfo* clip) {
  std::wstring out = DescribeStoredFields(clip);
  if (const auto medical = As<IYolClipMedicalInfo>(clip))
    for (const MedicalColumn& column : MedicalColumns())
      if (column.kind == MedicalColumn::Kind::Text) out += L"medical " + Text(((*medical).*column.get)()) + L"\n";
  if (const auto dicom = As<IYolClipDicomInfo>(clip)) {
    for (const auto& column : DicomColumns()) out += L"dicom " + Text(((*dicom).*column.get)()) + L"\n";
    for (LONG i = 0; i < dicom->GetScheduledProcedureStepSequenceCount(); ++i) {
      ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
      EXPECT_EQ(dicom->GetScheduledProcedureStepSequence(i, step.ReleaseAndGetAddressOf()), S_OK);
      for (const auto& column : DicomStepColumns()) out += L"step " + Text(((*step).*column.get)()) + L"\n";
    }
  }
  out += L"search " + SearchText(clip);
  out += platform::FormatWide(L"\nmovies %d first %s importer %s owner %d log %d\n", clip->GetMovieFileCount(),
                              Text(clip->GetMovieFilePath(0)).c_str(), Text(clip->GetImporterName()).c_str(),
                              clip->GetOwner() != nullptr, As<IJovLogWriter>(clip) != nullptr);
  for (ULONG i = 0; i < clip->GetPresetCount(); ++i) out += L"preset " + Text(clip->GetPresetName(i)) + L"\n";
  return out;
}

// By check sum.
std::map<LONG, std::wstring> Describe(const YolClipInfoList& clips) {
  std::map<LONG, std::wstring> fields;
  for (const auto& clip : clips) fields[clip->GetCheckSum()] = DescribeEveryField(clip.Get());
  return fields;
}

class ClipCacheDeferredLoadTest : public ClipCacheControlFixture {
 protected:
  // Clips of two batches: full ones with names in several scripts, and
  // plain ones without chapters, ranges, medical or DICOM data.
  void SetUp() override {
    ClipCacheControlFixture::SetUp();
    for (int i = 0; i < kClips; ++i) {
      const LONG checkSum = 1000 + i;
      if (i % 7 == 3) {
        saved_.push_back(MakePlainClip(checkSum, platform::FormatWide(L"/p/plain %d.hdp", i)));
        continue;
      }
      auto clip = MakeFullClip(checkSum, platform::FormatWide(L"/p/M\u00fcller/\u5c71\u7530 %d.hdp", i), i);
      ASSERT_EQ(
          As<IYolClipInfoSetter>(clip.Get())->SetTitle(platform::FormatWide(L"M\u00fcller \u5c71\u7530 %d", i).c_str()),
          S_OK);
      ASSERT_EQ(As<IYolClosedClipInfoSetter>(clip.Get())->AddTagText(4, L"\u5c71\u7530 M\u00fcller"), S_OK);
      ASSERT_EQ(As<IYolClipMedicalInfo>(clip.Get())->SetPatientName(L"M\u00fcller^\u5c71\u7530"), S_OK);
      saved_.push_back(std::move(clip));
    }
    ASSERT_EQ(SaveAs(preset_.Get(), saved_), S_OK);
  }

  YolClipInfoList LoadDeferred() {
    YolClipInfoList clips;
    EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset_.Get(), clips), S_OK);
    EXPECT_EQ(clips.size(), saved_.size());
    return clips;
  }

  // The same preset read with every row at once, on a connection of its own.
  YolClipInfoList LoadEager() {
    if (!store_) Open();
    ClipInfoList clips;
    InTransaction([&](CClipDatabaseImpl& store) {
      CatalogIdMap ids;
      EXPECT_EQ(store.CreateCatalogInfoIdList({preset_}, ids), S_OK);
      return store.GetClipInfoList(ids, clips);
    });
    EXPECT_EQ(clips.size(), saved_.size());
    return clips;
  }

  static constexpr int kClips = 1003;
  ComPtr<IYolCatalogInfo> preset_ = MakePreset(L"Preset");
  YolClipInfoList saved_;
};

TEST_F(ClipCacheDeferredLoadTest, DeferredRecordsAnswerAsRecordsLoadedWholeFieldByField) {
  const YolClipInfoList deferred = LoadDeferred();
  // First asked last to first, so that the second batch is read first.
  std::map<LONG, std::wstring> fields;
  for (auto clip = deferred.rbegin(); clip != deferred.rend(); ++clip)
    fields[(*clip)->GetCheckSum()] = DescribeEveryField(clip->Get());
  const std::map<LONG, std::wstring> eager = Describe(LoadEager());
  ASSERT_EQ(fields.size(), eager.size());
  for (const auto& [checkSum, text] : eager) EXPECT_EQ(fields[checkSum], text) << checkSum;
  const auto& full = fields[1000];
  EXPECT_NE(full.find(L"medical M\u00fcller^\u5c71\u7530"), std::wstring::npos);
  EXPECT_NE(full.find(L"tag 4 \u5c71\u7530 M\u00fcller"), std::wstring::npos);
  EXPECT_NE(full.find(L"user chapter"), std::wstring::npos);
  EXPECT_NE(full.find(L"step ES"), std::wstring::npos);
}

// Each getter asked first of a record never read answers alone as on a
// record read whole: none relies on another having read the details.
TEST_F(ClipCacheDeferredLoadTest, EachDetailAskedFirstAnswersAsOnARecordLoadedWhole) {
  using Question = std::function<std::wstring(IYolClipInfo*)>;
  const auto number = [](auto value) { return std::to_wstring(value); };
  const std::vector<Question> questions = {
      [&](IYolClipInfo* c) { return number(c->GetChapterCount()); },
      [&](IYolClipInfo* c) {
        LPCWSTR still = nullptr;
        return number(c->GetChapter(0, &still)) + Text(still);
      },
      [&](IYolClipInfo* c) { return number(c->GetMovieFileCount()); },
      [&](IYolClipInfo* c) { return Text(c->GetMovieFilePath(1)); },
      [&](IYolClipInfo* c) { return number(As<IYolClipMultiChannelMovieInfo>(c)->GetChannelCount()); },
      [&](IYolClipInfo* c) {
        LONG duration = 0;
        return number(As<IYolClipMultiChannelMovieInfo>(c)->GetChannelDuration(1, &duration)) + number(duration);
      },
      [&](IYolClipInfo* c) {
        LONG count = 0;
        return number(As<IYolClipMultiChannelMovieInfo>(c)->GetMovieCount(0, &count)) + number(count);
      },
      [&](IYolClipInfo* c) {
        LPCWSTR path = nullptr;
        return number(As<IYolClipMultiChannelMovieInfo>(c)->GetMoviePath(1, 0, &path)) + Text(path);
      },
      [&](IYolClipInfo* c) {
        LONG duration = 0;
        return number(As<IYolClipMultiChannelMovieInfo>(c)->GetMovieDuration(0, 1, &duration)) + number(duration);
      },
      [&](IYolClipInfo* c) { return number(As<IYolClipCopyInfo>(c)->GetCopyPathCount()); },
      [&](IYolClipInfo* c) { return Text(As<IYolClipCopyInfo>(c)->GetCopyPath(1)); },
      [&](IYolClipInfo* c) { return number(As<IYolClipTagTextInfo>(c)->GetTagCount()); },
      [&](IYolClipInfo* c) { return number(As<IYolClipTagTextInfo>(c)->GetTagType(1)); },
      [&](IYolClipInfo* c) { return Text(As<IYolClipTagTextInfo>(c)->GetTagText(1)); },
      [&](IYolClipInfo* c) {
        const auto medical = As<IYolClipMedicalInfo>(c);
        return medical ? Text(medical->GetPatientName()) : L"none";
      },
      [&](IYolClipInfo* c) {
        const auto dicom = As<IYolClipDicomInfo>(c);
        return dicom ? number(dicom->GetScheduledProcedureStepSequenceCount()) : L"none";
      },
      [&](IYolClipInfo* c) { return number(As<IYolClipUserMovieChapterInfo>(c)->GetCount()); },
      [&](IYolClipInfo* c) {
        LPCWSTR still = nullptr;
        LONG channel = 0, time = 0;
        return number(As<IYolClipUserMovieChapterInfo>(c)->Get(0, &still, &channel, &time)) + Text(still) +
               number(time);
      },
      [&](IYolClipInfo* c) { return number(As<IYolClipSceneMovieChapterInfo>(c)->GetCount()); },
      [&](IYolClipInfo* c) {
        LPCWSTR still = nullptr;
        return number(As<IYolClipSceneMovieChapterInfo>(c)->Get(1, &still)) + Text(still);
      },
      [&](IYolClipInfo* c) { return number(As<IYolClipUserMovieInOutInfo>(c)->GetInOutCount()); },
      [&](IYolClipInfo* c) {
        LONG track = 0, in = 0, out = 0;
        return number(As<IYolClipUserMovieInOutInfo>(c)->GetInOutRange(0, &track, &in, &out)) + number(in);
      },
      [&](IYolClipInfo* c) {
        ComPtr<IYolClipUserMovieInOutPresetInfo> ranges;
        As<IYolClipAdditionalInfo>(c).As(ranges);
        return number(ranges->GetPresetInOutCount(5));
      },
      [&](IYolClipInfo* c) { return SearchText(c); },
  };
  const YolClipInfoList eager = LoadEager();
  const YolClipInfoList deferred = LoadDeferred();
  ASSERT_EQ(deferred.size(), eager.size());
  for (std::size_t i = 0; i < deferred.size(); ++i) {
    const Question& question = questions[i % questions.size()];
    ASSERT_EQ(deferred[i]->GetCheckSum(), eager[i]->GetCheckSum());
    EXPECT_EQ(question(deferred[i].Get()), question(eager[i].Get())) << "question " << i % questions.size();
  }
}

TEST_F(ClipCacheDeferredLoadTest, ClipsFirstReadOnSeveralThreadsAtOnceAnswerAlike) {
  const std::map<LONG, std::wstring> eager = Describe(LoadEager());
  const YolClipInfoList deferred = LoadDeferred();
  constexpr int kThreads = 8;
  std::vector<std::map<LONG, std::wstring>> seen(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Four threads walk the clips from the first, four from the middle of
      // the first batch, all let go at once; half of them ask the additional
      // information first. So first reads of one record, and of one batch,
      // meet on several threads.
      start.arrive_and_wait();
      const std::size_t from = t % 2 ? 500 : 0;
      for (std::size_t n = 0; n < deferred.size(); ++n) {
        IYolClipInfo* clip = deferred[(n + from) % deferred.size()].Get();
        if (t / 2 % 2) As<IYolClipUserMovieChapterInfo>(clip)->GetCount();
        seen[static_cast<std::size_t>(t)][clip->GetCheckSum()] = DescribeEveryField(clip);
      }
    });
  for (auto& thread : threads) thread.join();
  for (const auto& fields : seen) EXPECT_TRUE(fields == eager);
}

TEST_F(ClipCacheDeferredLoadTest, DetailsAreReadAfterTheCacheObjectIsReleased) {
  const YolClipInfoList deferred = LoadDeferred();
  cache_.Reset();
  const std::map<LONG, std::wstring> fields = Describe(deferred);
  EXPECT_TRUE(fields == Describe(LoadEager()));
}

// The same edit on a record read whole and on one never read: the edit
// lands on top of the stored details in both.
TEST_F(ClipCacheDeferredLoadTest, EditsBeforeTheFirstReadApplyOnTopOfTheStoredDetails) {
  const auto edit = [](IYolClipInfo* clip, int kind) {
    switch (kind) {
      case 0:
        EXPECT_EQ(As<IYolClosedClipInfoSetter>(clip)->AddCopyPath(L"/copy/M\u00fcller"), S_OK);
        break;
      case 1:
        EXPECT_EQ(As<IYolClosedClipInfoSetter>(clip)->ClearChapters(), S_OK);
        break;
      case 2: {
        // Through the additional information's own object.
        ComPtr<IYolClipUserMovieInOutPresetInfo> ranges;
        As<IYolClipAdditionalInfo>(clip).As(ranges);
        EXPECT_EQ(ranges->ClearPreset(0), S_OK);
        break;
      }
      case 3:
        EXPECT_EQ(As<IYolClipSceneMovieChapterInfo>(clip)->Add(L"/s/\u5c71\u7530", nullptr), S_OK);
        break;
      case 4:
        As<IYolClosedClipInfoSetter>(clip)->SetMedicalInfo(nullptr);
        break;
      default:
        // A plain clip has a single movie file, so it has no second to rename.
        EXPECT_EQ(As<IYolClipInfoPathSetter>(clip)->SetMovieFilePath(1, L"/m/renamed"),
                  clip->GetMovieFileCount() > 1 ? S_OK : E_INVALIDARG);
        break;
    }
  };
  const YolClipInfoList eager = LoadEager();
  const YolClipInfoList deferred = LoadDeferred();
  for (std::size_t i = 0; i < eager.size(); ++i) {
    edit(eager[i].Get(), static_cast<int>(i % 6));
    edit(deferred[i].Get(), static_cast<int>(i % 6));
  }
  EXPECT_TRUE(Describe(deferred) == Describe(eager));
}

// Storing again deletes the stored rows before it writes the clips' own:
// records never read must have read theirs before.
TEST_F(ClipCacheDeferredLoadTest, StoringRecordsNeverReadKeepsTheirDetails) {
  const std::map<LONG, std::wstring> before = Describe(LoadEager());
  Close();
  const YolClipInfoList deferred = LoadDeferred();
  ASSERT_EQ(cache_->AddCatalogClipInfoList(*preset_->GetCatalogGuid(), deferred), S_OK);
  const YolClipInfoList again = LoadDeferred();
  EXPECT_EQ(cache_->UpdateChapter(again.front().Get()), S_OK);
  EXPECT_EQ(cache_->UpdateUserInOut(again.back().Get()), S_OK);
  EXPECT_TRUE(Describe(LoadDeferred()) == before);
}

}  // namespace
