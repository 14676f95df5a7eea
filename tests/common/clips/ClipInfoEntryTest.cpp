// The clip record: a new record's values, its interfaces and the objects it
// passes queries on to, presets, channels, chapters, paths and the holders
// of its companion objects.

#include <algorithm>
#include <functional>
#include <latch>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ClipTestObjects.h"
#include "DeferredDetailsSource.h"

namespace {

constexpr GUID kPresetA = platform::MakeGuid("11111111-2222-3333-4444-555555555555");
constexpr GUID kPresetB = platform::MakeGuid("11111111-2222-3333-4444-555555555556");
constexpr IID kUnknownIid = platform::MakeGuid("DEADBEEF-0000-0000-0000-000000000001");

class ClipInfoEntry : public ::testing::Test {
 protected:
  ComPtr<IYolClipInfo> clip_ = NewClip();
  ComPtr<IYolClosedClipInfoSetter> closed_ = QueryAs<IYolClosedClipInfoSetter>(clip_.Get());
  ComPtr<IYolClipInfoSetter> open_ = QueryAs<IYolClipInfoSetter>(clip_.Get());
  ComPtr<IYolClipMultiChannelMovieInfo> channels_ = QueryAs<IYolClipMultiChannelMovieInfo>(clip_.Get());
  ComPtr<IYolClipInfoPathSetter> paths_ = QueryAs<IYolClipInfoPathSetter>(clip_.Get());
};

TEST_F(ClipInfoEntry, NewRecordValues) {
  IYolClipInfo& c = *clip_;
  EXPECT_EQ(c.GetClipType(), kClipTypeVideo);
  EXPECT_EQ(c.GetFileSize(), -1);
  EXPECT_EQ(c.GetDuration(), 0);
  EXPECT_EQ(c.GetClipCaps(), 0u);
  EXPECT_EQ(c.GetCheckSum(), 0);
  EXPECT_EQ(c.GetOwner(), nullptr);
  EXPECT_STREQ(c.GetImporterName(), L"");
  EXPECT_EQ(*c.GetImporterGuid(), GUID_NULL);
  EXPECT_STREQ(c.GetProjectPath(), L"");
  EXPECT_STREQ(c.GetTitle(), L"");
  EXPECT_EQ(channels_->GetChannelCount(), 0u);
  EXPECT_EQ(c.GetMovieFileCount(), 0);
  EXPECT_EQ(c.GetMovieFilePath(0), nullptr);
  EXPECT_EQ(c.GetPresetCount(), 0u);
  EXPECT_EQ(c.GetPresetName(0), nullptr);
  EXPECT_EQ(*c.GetPresetGuid(0), GUID_NULL);
  EXPECT_EQ(c.GetChapterCount(), 0u);
  EXPECT_EQ(c.Reserved(), E_NOTIMPL);

  SYSTEMTIME date{1, 2, 3, 4, 5, 6, 7, 8};
  const SYSTEMTIME before = date;
  EXPECT_EQ(c.GetRecordDate(&date), E_FAIL);
  EXPECT_EQ(date, before);

  const auto copies = QueryAs<IYolClipCopyInfo>(clip_.Get());
  EXPECT_EQ(copies->GetCopyPathCount(), 0u);
  EXPECT_EQ(copies->GetCopyPath(0), nullptr);
  const auto tags = QueryAs<IYolClipTagTextInfo>(clip_.Get());
  EXPECT_EQ(tags->GetTagCount(), 0u);
  EXPECT_EQ(tags->GetTagType(0), -1);
  EXPECT_EQ(tags->GetTagText(0), nullptr);
}

enum class Answer { Record, AdditionalInfo, None };

TEST_F(ClipInfoEntry, AnswersItsOwnFacesAndPassesOnTheAdditionalInformation) {
  struct Face {
    const char* name;
    const IID& iid;
    Answer answer;
  };
  const Face faces[] = {
      {"IUnknown", IID_IUnknown, Answer::Record},
      {"IYolClipInfo", IID_IYolClipInfo, Answer::Record},
      {"IYolClipMultiChannelMovieInfo", IID_IYolClipMultiChannelMovieInfo, Answer::Record},
      {"IYolClipInfoSetter", IID_IYolClipInfoSetter, Answer::Record},
      {"IYolClipCopyInfo", IID_IYolClipCopyInfo, Answer::Record},
      {"IYolClipTagTextInfo", IID_IYolClipTagTextInfo, Answer::Record},
      {"IYolClosedClipInfoSetter", IID_IYolClosedClipInfoSetter, Answer::Record},
      {"IYolClipInfoPathSetter", IID_IYolClipInfoPathSetter, Answer::Record},
      {"IYolClipAdditionalInfo", IID_IYolClipAdditionalInfo, Answer::AdditionalInfo},
      {"IYolClipUserMovieChapterInfo", IID_IYolClipUserMovieChapterInfo, Answer::AdditionalInfo},
      {"IYolClipUserMovieInOutInfo", IID_IYolClipUserMovieInOutInfo, Answer::AdditionalInfo},
      {"IYolClipSceneMovieChapterInfo", IID_IYolClipSceneMovieChapterInfo, Answer::AdditionalInfo},
      // Only the additional-information object itself offers these.
      {"IYolClipUserMovieChapterInfo2", IID_IYolClipUserMovieChapterInfo2, Answer::None},
      {"IYolClipUserMovieInOutPresetInfo", IID_IYolClipUserMovieInOutPresetInfo, Answer::None},
      {"IYolClipChapterCommentForSearch", IID_IYolClipChapterCommentForSearch, Answer::None},
      // No such object is held yet.
      {"IYolClipMedicalInfo", IID_IYolClipMedicalInfo, Answer::None},
      {"IYolClipDicomInfo", IID_IYolClipDicomInfo, Answer::None},
      {"IJovLogWriter", IID_IJovLogWriter, Answer::None},
      {"unknown", kUnknownIid, Answer::None},
  };
  const auto additional = QueryAs<IYolClipAdditionalInfo>(clip_.Get());
  ASSERT_TRUE(additional);
  const auto identity = [](IUnknown* object) { return QueryAs<IUnknown>(object); };
  const auto additionalIdentity = identity(additional.Get());
  const auto clipIdentity = identity(clip_.Get());
  ASSERT_NE(additionalIdentity, clipIdentity);

  for (const Face& face : faces) {
    SCOPED_TRACE(face.name);
    void* out = &out;
    const HRESULT hr = clip_->QueryInterface(face.iid, &out);
    if (face.answer == Answer::None) {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(out, nullptr);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    const auto answered = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(out));
    EXPECT_EQ(identity(answered.Get()), face.answer == Answer::Record ? clipIdentity : additionalIdentity);
  }
}

TEST_F(ClipInfoEntry, AllFacesShareOneCount) {
  const auto copies = QueryAs<IYolClipCopyInfo>(clip_.Get());
  const ULONG before = References(clip_.Get());
  EXPECT_EQ(copies->AddRef(), before + 1);
  EXPECT_EQ(paths_->Release(), before);
}

TEST_F(ClipInfoEntry, PresetWithARepeatedGuidKeepsTheFirstName) {
  EXPECT_EQ(open_->AddPreset(L"first", &kPresetA), S_OK);
  EXPECT_EQ(open_->AddPreset(L"second", &kPresetA), S_OK);
  EXPECT_EQ(open_->AddPreset(L"other", &kPresetB), S_OK);
  ASSERT_EQ(clip_->GetPresetCount(), 2u);
  EXPECT_STREQ(clip_->GetPresetName(0), L"first");
  EXPECT_EQ(*clip_->GetPresetGuid(0), kPresetA);
  EXPECT_STREQ(clip_->GetPresetName(1), L"other");
  EXPECT_EQ(*clip_->GetPresetGuid(1), kPresetB);
  EXPECT_EQ(clip_->GetPresetName(2), nullptr);
  EXPECT_EQ(*clip_->GetPresetGuid(2), GUID_NULL);

  EXPECT_EQ(open_->ClearPresets(), S_OK);
  EXPECT_EQ(clip_->GetPresetCount(), 0u);
  EXPECT_EQ(open_->AddPreset(L"again", &kPresetA), S_OK);
  EXPECT_STREQ(clip_->GetPresetName(0), L"again");
}

TEST_F(ClipInfoEntry, ChannelsGrowUpToTheLastChannel) {
  ASSERT_EQ(closed_->AddChannelMovie(2, L"c2a.mp4", 10), S_OK);
  EXPECT_EQ(channels_->GetChannelCount(), 3u);
  for (ULONG channel : {0u, 1u}) {
    LONG count = -1;
    LONG duration = -1;
    EXPECT_EQ(channels_->GetMovieCount(channel, &count), S_OK);
    EXPECT_EQ(count, 0) << channel;
    EXPECT_EQ(channels_->GetChannelDuration(channel, &duration), S_OK);
    EXPECT_EQ(duration, 0) << channel;
  }
  LONG duration = 0;
  EXPECT_EQ(channels_->GetChannelDuration(2, &duration), S_OK);
  EXPECT_EQ(duration, 10);

  ASSERT_EQ(closed_->AddChannelMovie(2, L"c2b.mp4", 5), S_OK);
  EXPECT_EQ(channels_->GetChannelDuration(2, &duration), S_OK);
  EXPECT_EQ(duration, 15);
  LPCWSTR path = nullptr;
  EXPECT_EQ(channels_->GetMoviePath(2, 1, &path), S_OK);
  EXPECT_STREQ(path, L"c2b.mp4");
  EXPECT_EQ(channels_->GetMovieDuration(2, 1, &duration), S_OK);
  EXPECT_EQ(duration, 5);

  EXPECT_EQ(closed_->AddChannelMovie(5, L"too far", 1), E_INVALIDARG);
  EXPECT_EQ(channels_->GetChannelCount(), 3u);
  EXPECT_EQ(closed_->AddChannelMovie(kClipLastChannel, L"c4.mp4", 1), S_OK);
  EXPECT_EQ(channels_->GetChannelCount(), 5u);

  // Channel 0 is the single-channel view, still without files.
  EXPECT_EQ(clip_->GetMovieFileCount(), 0);
  EXPECT_EQ(clip_->GetMovieFilePath(0), nullptr);
  ASSERT_EQ(closed_->AddChannelMovie(0, L"c0.mp4", 7), S_OK);
  EXPECT_EQ(clip_->GetMovieFileCount(), 1);
  EXPECT_STREQ(clip_->GetMovieFilePath(0), L"c0.mp4");

  EXPECT_EQ(closed_->ClearChannelMovies(), S_OK);
  EXPECT_EQ(channels_->GetChannelCount(), 0u);
}

TEST_F(ClipInfoEntry, ChannelReadsPastTheEndAreRefused) {
  ASSERT_EQ(closed_->AddChannelMovie(0, L"a.mp4", 3), S_OK);
  LONG number = 99;
  LPCWSTR path = L"untouched";
  struct Read {
    const char* name;
    std::function<HRESULT()> call;
  };
  const Read reads[] = {
      {"duration of channel 1", [&] { return channels_->GetChannelDuration(1, &number); }},
      {"count of channel 1", [&] { return channels_->GetMovieCount(1, &number); }},
      {"path of channel 1", [&] { return channels_->GetMoviePath(1, 0, &path); }},
      {"path of file 1", [&] { return channels_->GetMoviePath(0, 1, &path); }},
      {"duration of file 1", [&] { return channels_->GetMovieDuration(0, 1, &number); }},
      {"duration of channel 1 file 0", [&] { return channels_->GetMovieDuration(1, 0, &number); }},
  };
  for (const Read& read : reads) EXPECT_EQ(read.call(), E_INVALIDARG) << read.name;
  EXPECT_EQ(number, 99);
  EXPECT_STREQ(path, L"untouched");
}

TEST_F(ClipInfoEntry, ChapterPastTheEndLeavesTheOutValue) {
  ASSERT_EQ(closed_->AddChapter(40, L"still.jpg"), S_OK);
  ASSERT_EQ(closed_->AddChapter(80, nullptr), S_OK);
  LPCWSTR path = L"untouched";
  EXPECT_EQ(clip_->GetChapter(2, &path), -1);
  EXPECT_STREQ(path, L"untouched");
  EXPECT_EQ(clip_->GetChapter(0, &path), 40);
  EXPECT_STREQ(path, L"still.jpg");
  EXPECT_EQ(clip_->GetChapter(1, &path), 80);
  EXPECT_EQ(path, nullptr) << "a chapter without a still reads back without one";
  EXPECT_EQ(clip_->GetChapter(1, nullptr), 80);
  EXPECT_EQ(closed_->ClearChapters(), S_OK);
  EXPECT_EQ(clip_->GetChapterCount(), 0u);
}

TEST_F(ClipInfoEntry, PathsAreReplacedOnlyWhereTheyExist) {
  EXPECT_EQ(paths_->SetMovieFilePath(0, L"new.mp4"), E_INVALIDARG) << "no channel 0 yet";
  ASSERT_EQ(closed_->AddChannelMovie(0, L"old.mp4", 1), S_OK);
  EXPECT_EQ(paths_->SetMovieFilePath(0, L"new.mp4"), S_OK);
  EXPECT_STREQ(clip_->GetMovieFilePath(0), L"new.mp4");
  EXPECT_EQ(paths_->SetMovieFilePath(1, L"x"), E_INVALIDARG);

  const auto copies = QueryAs<IYolClipCopyInfo>(clip_.Get());
  EXPECT_EQ(paths_->SetCopyPath(0, L"x"), E_INVALIDARG);
  EXPECT_EQ(closed_->AddCopyPath(nullptr), S_OK);
  EXPECT_EQ(copies->GetCopyPathCount(), 0u) << "a null copy path is ignored";
  ASSERT_EQ(closed_->AddCopyPath(L"/copies/a"), S_OK);
  EXPECT_EQ(paths_->SetCopyPath(0, L"/copies/b"), S_OK);
  EXPECT_STREQ(copies->GetCopyPath(0), L"/copies/b");

  EXPECT_EQ(paths_->SetProjectPath(L"/clips/p.hdx"), S_OK);
  EXPECT_STREQ(clip_->GetProjectPath(), L"/clips/p.hdx");
  EXPECT_EQ(closed_->SetProjectPath(nullptr), S_OK);
  EXPECT_STREQ(clip_->GetProjectPath(), L"");
}

TEST_F(ClipInfoEntry, TextsHandedOutStayWhileOtherEntriesAreAdded) {
  ASSERT_EQ(closed_->AddCopyPath(L"/copies/first"), S_OK);
  ASSERT_EQ(closed_->AddTagText(3, L"first tag"), S_OK);
  ASSERT_EQ(open_->AddPreset(L"first preset", &kPresetA), S_OK);
  const LPCWSTR copyPath = QueryAs<IYolClipCopyInfo>(clip_.Get())->GetCopyPath(0);
  const LPCWSTR tag = QueryAs<IYolClipTagTextInfo>(clip_.Get())->GetTagText(0);
  const LPCWSTR preset = clip_->GetPresetName(0);
  for (int i = 0; i < 100; ++i) {
    const std::wstring text = L"entry " + std::to_wstring(i);
    ASSERT_EQ(closed_->AddCopyPath(text.c_str()), S_OK);
    ASSERT_EQ(closed_->AddTagText(i, text.c_str()), S_OK);
    const GUID guid{static_cast<std::uint32_t>(i + 1), 0, 0, {}};
    ASSERT_EQ(open_->AddPreset(text.c_str(), &guid), S_OK);
  }
  EXPECT_STREQ(copyPath, L"/copies/first");
  EXPECT_STREQ(tag, L"first tag");
  EXPECT_STREQ(preset, L"first preset");
}

TEST_F(ClipInfoEntry, TagTextsAreListedAsAdded) {
  ASSERT_EQ(closed_->AddTagText(1, L"alpha"), S_OK);
  ASSERT_EQ(closed_->AddTagText(1, L"alpha"), S_OK);
  const auto tags = QueryAs<IYolClipTagTextInfo>(clip_.Get());
  ASSERT_EQ(tags->GetTagCount(), 2u);
  EXPECT_EQ(tags->GetTagType(1), 1);
  EXPECT_STREQ(tags->GetTagText(1), L"alpha");
}

// One holder of the record: how to set it, which interface it answers and
// a fresh object to put in.
struct Holder {
  const char* name;
  const IID& iid;
  std::function<HRESULT(IYolClosedClipInfoSetter*, IUnknown*)> set;
  std::function<ComPtr<IUnknown>()> make;
};

template <typename I>
Holder MakeHolder(const char* name, HRESULT (IYolClosedClipInfoSetter::*set)(I*), std::function<ComPtr<I>()> make) {
  return {name, platform::IidOf<I>(),
          [set](IYolClosedClipInfoSetter* clip, IUnknown* object) { return (clip->*set)(static_cast<I*>(object)); },
          [make] { return ComPtr<IUnknown>(make().Get()); }};
}

TEST_F(ClipInfoEntry, HoldersTakeOneReferenceAndDropItWhenReplaced) {
  const Holder holders[] = {
      MakeHolder<IYolClipAdditionalInfo>("additional", &IYolClosedClipInfoSetter::SetAdditionalInfo, NewAdditionalInfo),
      MakeHolder<IYolClipMedicalInfo>("medical", &IYolClosedClipInfoSetter::SetMedicalInfo, NewMedicalInfo),
      MakeHolder<IYolClipDicomInfo>("DICOM", &IYolClosedClipInfoSetter::SetDicomInfo, NewDicomInfo),
      MakeHolder<IJovLogWriter>("log writer", &IYolClosedClipInfoSetter::SetLogWriter, CountingLogWriter::Create),
  };
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.name);
    const auto first = holder.make();
    const auto second = holder.make();
    const ULONG alone = References(first.Get());

    ASSERT_EQ(holder.set(closed_.Get(), first.Get()), S_OK);
    EXPECT_EQ(References(first.Get()), alone + 1);
    ASSERT_EQ(holder.set(closed_.Get(), first.Get()), S_OK);
    EXPECT_EQ(References(first.Get()), alone + 1) << "setting the held object again changes nothing";

    void* answered = nullptr;
    ASSERT_EQ(clip_->QueryInterface(holder.iid, &answered), S_OK);
    const auto answeredObject = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(answered));
    EXPECT_EQ(QueryAs<IUnknown>(answeredObject.Get()), QueryAs<IUnknown>(first.Get()));

    ASSERT_EQ(holder.set(closed_.Get(), second.Get()), S_OK);
    EXPECT_EQ(References(first.Get()), alone + 1) << "one reference is the answered one";
    EXPECT_EQ(References(second.Get()), alone + 1);

    ASSERT_EQ(holder.set(closed_.Get(), nullptr), S_OK);
    EXPECT_EQ(References(second.Get()), alone);
    void* none = &none;
    EXPECT_EQ(clip_->QueryInterface(holder.iid, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
  }
}

TEST_F(ClipInfoEntry, ReleasingTheRecordReleasesWhatItHolds) {
  const auto medical = NewMedicalInfo();
  const auto writer = CountingLogWriter::Create();
  const auto additional = QueryAs<IYolClipAdditionalInfo>(clip_.Get());
  const ULONG additionalHeld = References(additional.Get());
  closed_->SetMedicalInfo(medical.Get());
  closed_->SetLogWriter(writer.Get());
  closed_ = nullptr;
  open_ = nullptr;
  channels_ = nullptr;
  paths_ = nullptr;
  clip_ = nullptr;
  EXPECT_EQ(References(medical.Get()), 1u);
  EXPECT_EQ(References(writer.Get()), 1u);
  EXPECT_EQ(References(additional.Get()), additionalHeld - 1);
}

TEST_F(ClipInfoEntry, NullArgumentsThatMustNotBeNullAreRefused) {
  EXPECT_EQ(open_->AddPreset(nullptr, &kPresetA), E_POINTER);
  EXPECT_EQ(open_->AddPreset(L"x", nullptr), E_POINTER);
  EXPECT_EQ(clip_->GetPresetCount(), 0u);
  EXPECT_EQ(closed_->SetImporter(nullptr, &kPresetA), E_POINTER);
  EXPECT_EQ(closed_->AddChannelMovie(0, nullptr, 1), E_POINTER);
  EXPECT_EQ(channels_->GetChannelCount(), 0u);
  EXPECT_EQ(closed_->AddTagText(0, nullptr), E_POINTER);
  EXPECT_EQ(closed_->SetRecordDate(nullptr), E_POINTER);
}

// The record's buffer of the texts the keyword filter searches: the title,
// the first movie file of channel 0 and the tags, in that order and without
// the empty ones, built once
// for readers on several threads at once and again after a change.
TEST_F(ClipInfoEntry, SearchTextsFollowTheFieldsForReadersOnSeveralThreads) {
  const auto searched = QueryAs<IClipSearchTexts>(clip_.Get());
  ASSERT_TRUE(searched);
  const auto texts = [&] {
    std::vector<std::wstring> seen;
    bool visited = true;
    EXPECT_EQ(searched->VisitSearchTexts(
                  [&](std::wstring_view text) {
                    seen.emplace_back(text);
                    return false;
                  },
                  &visited),
              S_OK);
    EXPECT_FALSE(visited);
    return seen;
  };
  EXPECT_TRUE(texts().empty());
  ASSERT_EQ(open_->SetTitle(L"M\u00FCller"), S_OK);
  ASSERT_EQ(closed_->AddChannelMovie(1, L"/one.mp4", 1), S_OK);
  EXPECT_EQ(texts(), std::vector<std::wstring>{L"M\u00FCller"});
  ASSERT_EQ(closed_->AddChannelMovie(0, L"/zero.mp4", 1), S_OK);
  ASSERT_EQ(closed_->AddChannelMovie(0, L"/zero2.mp4", 1), S_OK);
  ASSERT_EQ(closed_->AddTagText(0, L""), S_OK);
  ASSERT_EQ(closed_->AddTagText(0, L"\u5C71\u7530"), S_OK);
  const std::vector<std::wstring> expected{L"M\u00FCller", L"/zero.mp4", L"\u5C71\u7530"};
  std::vector<std::vector<std::wstring>> seen(4);
  std::vector<std::thread> readers;
  for (auto& reader : seen) readers.emplace_back([&] { reader = texts(); });
  for (std::thread& reader : readers) reader.join();
  for (const auto& reader : seen) EXPECT_EQ(reader, expected);
  // A visitor that answers true stops the visit there.
  int calls = 0;
  bool visited = false;
  ASSERT_EQ(searched->VisitSearchTexts([&](std::wstring_view text) { return ++calls, text == L"/zero.mp4"; }, &visited),
            S_OK);
  EXPECT_TRUE(visited);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(paths_->SetMovieFilePath(0, L"/new.mp4"), S_OK);
  EXPECT_EQ(texts()[1], L"/new.mp4");
  ASSERT_EQ(closed_->ClearChannelMovies(), S_OK);
  EXPECT_EQ(texts(), (std::vector<std::wstring>{L"M\u00FCller", L"\u5C71\u7530"}));
}

// Details whose batch cannot be read because the memory runs out.
class RefusedDetails final : public ClipDetailSource {
 public:
  ClipDetails& Details(std::size_t) override { throw std::bad_alloc(); }
};

// A getter whose deferred details cannot be loaded answers what it answers
// when there is nothing to give, rather than letting the failure out.
TEST(ClipDeferredDetails, GetterWhoseLoadFailsAnswersItsFailureValue) {
  using Getter = std::function<void(IYolClipInfo*)>;
  const std::pair<const char*, Getter> getters[] = {
      {"chapter count", [](IYolClipInfo* c) { EXPECT_EQ(c->GetChapterCount(), 0u); }},
      {"chapter", [](IYolClipInfo* c) { EXPECT_EQ(c->GetChapter(0, nullptr), -1); }},
      {"channel count",
       [](IYolClipInfo* c) { EXPECT_EQ(QueryAs<IYolClipMultiChannelMovieInfo>(c)->GetChannelCount(), 0u); }},
      {"copy path count", [](IYolClipInfo* c) { EXPECT_EQ(QueryAs<IYolClipCopyInfo>(c)->GetCopyPathCount(), 0u); }},
      {"copy path", [](IYolClipInfo* c) { EXPECT_EQ(QueryAs<IYolClipCopyInfo>(c)->GetCopyPath(0), nullptr); }},
      {"tag count", [](IYolClipInfo* c) { EXPECT_EQ(QueryAs<IYolClipTagTextInfo>(c)->GetTagCount(), 0u); }},
      {"tag type", [](IYolClipInfo* c) { EXPECT_EQ(QueryAs<IYolClipTagTextInfo>(c)->GetTagType(0), -1); }},
      {"tag text", [](IYolClipInfo* c) { EXPECT_EQ(QueryAs<IYolClipTagTextInfo>(c)->GetTagText(0), nullptr); }},
      {"user chapter count",
       [](IYolClipInfo* c) { EXPECT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(c)->GetCount(), 0u); }},
      {"user chapter",
       [](IYolClipInfo* c) {
         LONG time = 0;
         EXPECT_EQ(QueryAs<IYolClipUserMovieChapterInfo2>(QueryAs<IYolClipAdditionalInfo>(c).Get())
                       ->Get(0, nullptr, nullptr, &time, nullptr, nullptr),
                   E_OUTOFMEMORY);
       }},
      {"user chapter added",
       [](IYolClipInfo* c) {
         EXPECT_EQ(QueryAs<IYolClipUserMovieChapterInfo2>(QueryAs<IYolClipAdditionalInfo>(c).Get())
                       ->Add(L"/a.jpg", 0, 1, -1, nullptr),
                   E_OUTOFMEMORY);
       }},
      {"scene chapter count",
       [](IYolClipInfo* c) { EXPECT_EQ(QueryAs<IYolClipSceneMovieChapterInfo>(c)->GetCount(), 0u); }},
      {"scene chapter",
       [](IYolClipInfo* c) { EXPECT_EQ(QueryAs<IYolClipSceneMovieChapterInfo>(c)->Get(0, nullptr), -1); }},
      {"search text",
       [](IYolClipInfo* c) {
         EXPECT_STREQ(
             QueryAs<IYolClipChapterCommentForSearch>(QueryAs<IYolClipAdditionalInfo>(c).Get())->GetSearchText(), L"");
       }},
      {"in/out count",
       [](IYolClipInfo* c) {
         EXPECT_EQ(QueryAs<IYolClipUserMovieInOutPresetInfo>(QueryAs<IYolClipAdditionalInfo>(c).Get())
                       ->GetPresetInOutCount(1),
                   0);
       }},
  };
  for (const auto& [what, answer] : getters) {
    SCOPED_TRACE(what);
    IYolClipInfo* made = nullptr;
    ASSERT_EQ(CreateClipInfoEntry(&made, {std::make_shared<RefusedDetails>(), 0}), S_OK);
    const auto clip = ComPtr<IYolClipInfo>::Adopt(made);
    answer(clip.Get());
  }
}

// A load that fails leaves the record as it was: the getter that met the
// failure answers its failure value, the next one tries again and answers
// the stored details, and so does every other getter, each detail once.
TEST(ClipDeferredDetails, LoadThatFailedOnceIsMadeAgainByTheNextGetter) {
  const auto number = [](auto value) { return std::to_wstring(value); };
  const auto text = [](LPCWSTR value) { return std::wstring(value ? value : L"(null)"); };
  const auto additional = [](IYolClipInfo* c) { return QueryAs<IYolClipAdditionalInfo>(c); };
  struct Case {
    const char* what;
    std::function<std::wstring(IYolClipInfo*)> ask;
    std::wstring failed, stored;
  };
  const Case table[] = {
      {"chapter count", [&](IYolClipInfo* c) { return number(c->GetChapterCount()); }, L"0", L"2"},
      {"movie file", [&](IYolClipInfo* c) { return text(c->GetMovieFilePath(0)); }, L"(null)", L"/m/zero.mp4"},
      {"channel count",
       [&](IYolClipInfo* c) { return number(QueryAs<IYolClipMultiChannelMovieInfo>(c)->GetChannelCount()); }, L"0",
       L"2"},
      {"copy path", [&](IYolClipInfo* c) { return text(QueryAs<IYolClipCopyInfo>(c)->GetCopyPath(1)); }, L"(null)",
       L"/copy/two"},
      {"tag text", [&](IYolClipInfo* c) { return text(QueryAs<IYolClipTagTextInfo>(c)->GetTagText(1)); }, L"(null)",
       L"last"},
      {"patient data", [&](IYolClipInfo* c) { return number(QueryAs<IYolClipMedicalInfo>(c) != nullptr); }, L"0", L"1"},
      {"user chapter count",
       [&](IYolClipInfo* c) { return number(QueryAs<IYolClipUserMovieChapterInfo>(c)->GetCount()); }, L"0", L"2"},
      {"scene chapter",
       [&](IYolClipInfo* c) {
         LPCWSTR still = nullptr;
         const LONG time = QueryAs<IYolClipSceneMovieChapterInfo>(c)->Get(1, &still);
         return number(time) + L" " + text(still);
       },
       L"-1 (null)", L"8 /s/8.jpg"},
      {"search text",
       [&](IYolClipInfo* c) {
         return text(QueryAs<IYolClipChapterCommentForSearch>(additional(c).Get())->GetSearchText());
       },
       L"", L"first comment second comment "},
      {"in/out range",
       [&](IYolClipInfo* c) {
         LONG track = 0, in = 0, out = 0;
         const HRESULT hr = QueryAs<IYolClipUserMovieInOutPresetInfo>(additional(c).Get())
                                ->GetPresetInOut(5, 0, &track, &in, &out, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
         return number(hr) + L" " + number(in);
       },
       number(E_OUTOFMEMORY) + L" 0", L"0 12"},
  };
  const std::wstring expected =
      DescribeDeferredDetails(NewDeferredClip(std::make_shared<DeferredDetailsSource>()).Get());
  ASSERT_NE(expected.find(L"tag 2 last"), std::wstring::npos);
  ASSERT_NE(expected.find(L"range 5: 2 12 13 120 130 [/i/in2] [/i/out2] [last]"), std::wstring::npos);
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    const auto clip = NewDeferredClip(std::make_shared<DeferredDetailsSource>(1));
    EXPECT_EQ(c.ask(clip.Get()), c.failed);
    EXPECT_EQ(c.ask(clip.Get()), c.stored);
    EXPECT_EQ(DescribeDeferredDetails(clip.Get()), expected);
  }
}

// Details whose first asks fail as failure says; later asks give the
// sample details.
class FailingDetails final : public ClipDetailSource {
 public:
  FailingDetails(int failures, std::function<void()> failure) : failures_(failures), failure_(std::move(failure)) {}

  ClipDetails& Details(std::size_t) override {
    if (failures_ > 0) {
      --failures_;
      failure_();
    }
    return details_;
  }

 private:
  int failures_;
  std::function<void()> failure_;
  ClipDetails details_ = SampleClipDetails();
};

// Loading the details now, as a caller that is to store the clip does, on
// the record or on its additional information: a load that fails answers
// the failure and leaves the details pending, so the next load brings them
// in whole.
TEST(ClipDeferredDetails, LoadingNowAnswersTheFailureAndLoadsAgainWhenNextAsked) {
  const std::wstring expected =
      DescribeDeferredDetails(NewDeferredClip(std::make_shared<DeferredDetailsSource>()).Get());
  const struct {
    const char* what;
    std::function<void()> failure;
    HRESULT answer;
  } failures[] = {
      {"no memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY},
      {"rows not read", [] { throw std::runtime_error("unread"); }, E_FAIL},
  };
  const std::pair<const char*, std::function<ComPtr<IClipDeferredDetails>(IYolClipInfo*)>> sides[] = {
      {"record", [](IYolClipInfo* c) { return QueryAs<IClipDeferredDetails>(c); }},
      {"additional information",
       [](IYolClipInfo* c) { return QueryAs<IClipDeferredDetails>(QueryAs<IYolClipAdditionalInfo>(c).Get()); }},
  };
  for (const auto& failure : failures)
    for (const auto& [side, of] : sides) {
      SCOPED_TRACE(std::string(failure.what) + ", " + side);
      const auto clip = NewDeferredClip(std::make_shared<FailingDetails>(1, failure.failure));
      const auto details = of(clip.Get());
      ASSERT_TRUE(details);
      EXPECT_EQ(details->LoadDetails(), failure.answer);
      EXPECT_EQ(details->LoadDetails(), S_OK);
      EXPECT_EQ(DescribeDeferredDetails(clip.Get()), expected);
    }
}

// Threads that meet on the first load of a record: the one whose load fails
// answers the failure value, each of the others loads the details once that
// one is done and answers them.
TEST(ClipDeferredDetails, ThreadsWaitingOnAFailedLoadLoadTheDetailsThemselves) {
  constexpr int kThreads = 8;
  const std::wstring expected =
      DescribeDeferredDetails(NewDeferredClip(std::make_shared<DeferredDetailsSource>()).Get());
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const auto clip = NewDeferredClip(std::make_shared<DeferredDetailsSource>(1));
    std::latch start(kThreads);
    std::vector<ULONG> counts(kThreads);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        // Half ask the record, half its additional information.
        counts[t] = t % 2 ? QueryAs<IYolClipCopyInfo>(clip.Get())->GetCopyPathCount()
                          : QueryAs<IYolClipUserMovieChapterInfo>(clip.Get())->GetCount();
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(std::count(counts.begin(), counts.end(), 0u), 1);
    EXPECT_EQ(std::count(counts.begin(), counts.end(), 2u), kThreads - 1);
    EXPECT_EQ(DescribeDeferredDetails(clip.Get()), expected);
  }
}

}  // namespace
