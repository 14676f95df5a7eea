#pragma once
// A source of deferred clip details for the record tests: it holds one
// clip's details (by default two entries in every list), and refuses as many first
// asks as it is told to, as a source that runs out of memory would. What a
// record gives of all its details comes as one text.

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "ClipTestObjects.h"
#include "common/clips/ClipDeferredDetails.h"

// The details of a clip with two of each, medical and DICOM information;
// the last tag text and the last range's overlay parameter are
// lastText.
inline ClipDetails SampleClipDetails(const std::wstring& lastText = L"last") {
  ClipDetails d;
  d.copyPaths = {L"/copy/one", L"/copy/two"};
  d.movies = {{0, L"/m/zero.mp4", 10}, {1, L"/m/one.mp4", 20}};
  d.chapters = {{3, L"/c/3.jpg"}, {4, L"/c/4.jpg"}};
  d.userChapters = {{L"/u/5.jpg", 0, 5, 50, L"first comment"}, {L"/u/6.jpg", 1, 6, 60, L"second comment"}};
  d.sceneChapters = {{7, L"/s/7.jpg"}, {8, L"/s/8.jpg"}};
  d.inOuts = {{2, 1, 10, 11, 100, 110, L"/i/in", L"/i/out", L"overlay"},
              {5, 2, 12, 13, 120, 130, L"/i/in2", L"/i/out2", lastText}};
  d.tags = {{1, L"tag one"}, {2, lastText}};
  d.medical = NewMedicalInfo();
  EXPECT_EQ(d.medical->SetPatientName(L"M\u00fcller"), S_OK);
  d.dicom = NewDicomInfo();
  return d;
}

class DeferredDetailsSource final : public ClipDetailSource {
 public:
  explicit DeferredDetailsSource(int refusals = 0, ClipDetails details = SampleClipDetails())
      : refusals_(refusals), details_(std::move(details)) {}

  // The record and its additional information may ask on two threads at once.
  ClipDetails& Details(std::size_t) override {
    int left = refusals_.load();
    while (left > 0 && !refusals_.compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0) throw std::bad_alloc();
    return details_;
  }

 private:
  std::atomic<int> refusals_;
  ClipDetails details_;
};

// A record whose details are read from source.
inline ComPtr<IYolClipInfo> NewDeferredClip(std::shared_ptr<ClipDetailSource> source) {
  IYolClipInfo* made = nullptr;
  EXPECT_EQ(CreateClipInfoEntry(&made, {std::move(source), 0}), S_OK);
  return ComPtr<IYolClipInfo>::Adopt(made);
}

// Every deferred detail of the record and of its additional information,
// one per line.
inline std::wstring DescribeDeferredDetails(IYolClipInfo* clip) {
  const auto number = [](auto value) { return std::to_wstring(value); };
  const auto text = [](LPCWSTR value) { return std::wstring(value ? value : L"(null)"); };
  std::wstring out;
  const auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(clip);
  for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
    LONG count = 0, duration = 0;
    EXPECT_EQ(channels->GetMovieCount(channel, &count), S_OK);
    EXPECT_EQ(channels->GetChannelDuration(channel, &duration), S_OK);
    out += L"channel " + number(channel) + L" duration " + number(duration) + L"\n";
    for (ULONG i = 0; i < static_cast<ULONG>(count); ++i) {
      LPCWSTR path = nullptr;
      EXPECT_EQ(channels->GetMoviePath(channel, i, &path), S_OK);
      out += L"movie " + text(path) + L"\n";
    }
  }
  for (ULONG i = 0; i < clip->GetChapterCount(); ++i) {
    LPCWSTR still = nullptr;
    const LONG time = clip->GetChapter(i, &still);
    out += L"chapter " + number(time) + L" " + text(still) + L"\n";
  }
  const auto copies = QueryAs<IYolClipCopyInfo>(clip);
  for (ULONG i = 0; i < copies->GetCopyPathCount(); ++i) out += L"copy " + text(copies->GetCopyPath(i)) + L"\n";
  const auto tags = QueryAs<IYolClipTagTextInfo>(clip);
  for (ULONG i = 0; i < tags->GetTagCount(); ++i)
    out += L"tag " + number(tags->GetTagType(i)) + L" " + text(tags->GetTagText(i)) + L"\n";
  if (const auto medical = QueryAs<IYolClipMedicalInfo>(clip))
    out += L"patient " + text(medical->GetPatientName()) + L"\n";
  if (const auto dicom = QueryAs<IYolClipDicomInfo>(clip))
    out += L"dicom steps " + number(dicom->GetScheduledProcedureStepSequenceCount()) + L"\n";
  const auto additional = QueryAs<IYolClipAdditionalInfo>(clip);
  const auto user = QueryAs<IYolClipUserMovieChapterInfo2>(additional.Get());
  for (ULONG i = 0; i < QueryAs<IYolClipUserMovieChapterInfo>(additional.Get())->GetCount(); ++i) {
    LPCWSTR still = nullptr, comment = nullptr;
    LONG channel = 0, time = 0;
    LONGLONG time27MHz = 0;
    EXPECT_EQ(user->Get(i, &still, &channel, &time, &time27MHz, &comment), S_OK);
    out += L"user chapter " + text(still) + L" " + number(channel) + L" " + number(time) + L" " + number(time27MHz) +
           L" " + text(comment) + L"\n";
  }
  const auto scenes = QueryAs<IYolClipSceneMovieChapterInfo>(additional.Get());
  for (ULONG i = 0; i < scenes->GetCount(); ++i) {
    LPCWSTR still = nullptr;
    const LONG time = scenes->Get(i, &still);
    out += L"scene chapter " + number(time) + L" " + text(still) + L"\n";
  }
  for (const std::wstring& range : InOutEntries(additional.Get())) out += L"range " + range + L"\n";
  out += L"search " + text(QueryAs<IYolClipChapterCommentForSearch>(additional.Get())->GetSearchText()) + L"\n";
  return out;
}
