// The additional information of a clip: values, labels, the six in/out
// lists with their placeholders, user and scene chapters, the search text
// and the copies.

#include <functional>
#include <string>

#include "ClipTestObjects.h"

namespace {

// All seven pointers are interfaces of one object, so a test can write through one and read the
// effect through another. GoogleTest builds the fixture anew for each test, which therefore starts
// with an untouched object.
class ClipAdditionalInfo : public ::testing::Test {
 protected:
  // Has to stay the first member: members are initialised in the order of their declaration, and
  // the others query this one.
  ComPtr<IYolClipAdditionalInfo> info_ = NewAdditionalInfo();
  ComPtr<IYolClipUserMovieInOutPresetInfo> presets_ = QueryAs<IYolClipUserMovieInOutPresetInfo>(info_.Get());
  ComPtr<IYolClipUserMovieInOutInfo> inOut_ = QueryAs<IYolClipUserMovieInOutInfo>(info_.Get());
  ComPtr<IYolClipUserMovieChapterInfo> user_ = QueryAs<IYolClipUserMovieChapterInfo>(info_.Get());
  ComPtr<IYolClipUserMovieChapterInfo2> user2_ = QueryAs<IYolClipUserMovieChapterInfo2>(info_.Get());
  ComPtr<IYolClipSceneMovieChapterInfo> scenes_ = QueryAs<IYolClipSceneMovieChapterInfo>(info_.Get());
  ComPtr<IYolClipChapterCommentForSearch> search_ = QueryAs<IYolClipChapterCommentForSearch>(info_.Get());

  // Copies the text, so the result does not depend on how long the object keeps its own buffer.
  std::wstring SearchText() { return search_->GetSearchText(); }
};

TEST_F(ClipAdditionalInfo, NewObjectValues) {
  EXPECT_EQ(info_->GetClipValid(), kClipNotValid);
  EXPECT_EQ(info_->GetHideFlag(), 0);
  EXPECT_STREQ(info_->GetSingleThumbnail(), L"");
  EXPECT_STREQ(info_->GetMultipleThumbnail(), L"");
  EXPECT_STREQ(info_->GetExtraText(), L"");
  EXPECT_EQ(info_->GetLabel(), 0u);
  EXPECT_EQ(info_->GetSpecialLabel(), 0u);
  EXPECT_EQ(info_->GetPosterFrame(), -1);
  EXPECT_STREQ(info_->GetComment(), L"");
  // Eight different values, so that a field written in spite of the failure shows up in the
  // comparison with `before`.
  SYSTEMTIME date{1, 2, 3, 4, 5, 6, 7, 8};
  const SYSTEMTIME before = date;
  EXPECT_EQ(info_->GetRegisterDate(&date), E_FAIL);
  EXPECT_EQ(date, before);
  EXPECT_EQ(user_->GetCount(), 0u);
  EXPECT_EQ(scenes_->GetCount(), 0u);
  EXPECT_EQ(SearchText(), L"");

  // A new list is not empty: it counts one placeholder entry whose track, in and out are all -1.
  EXPECT_EQ(inOut_->GetInOutCount(), 1);
  LONG track = 0, in = 0, out = 0;
  EXPECT_EQ(inOut_->GetInOutRange(0, &track, &in, &out), S_OK);
  EXPECT_EQ(track, -1);
  EXPECT_EQ(in, -1);
  EXPECT_EQ(out, -1);
  // One line for each preset: its number, track, in, out, the two 27 MHz times and the three texts
  // in brackets. With a single placeholder in each list there are as many lines as presets.
  std::vector<std::wstring> placeholders;
  for (int preset = 0; preset < kClipInOutPresetCount; ++preset)
    placeholders.push_back(std::to_wstring(preset) + L": -1 -1 -1 -1 -1 [] [] []");
  EXPECT_EQ(InOutEntries(info_.Get()), placeholders);
}

// The first entry takes the place of the placeholder, so the count stays 1; only the second raises
// it to 2.
TEST_F(ClipAdditionalInfo, EachPlaceholderStaysUntilTheFirstAddOrClear) {
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) {
    SCOPED_TRACE(preset);
    ASSERT_EQ(presets_->AddPresetInOut(preset, 1, 100, 200, 10, 20, L"in", L"out", L"ov"), S_OK);
    EXPECT_EQ(presets_->GetPresetInOutCount(preset), 1) << "the placeholder is gone";
    ASSERT_EQ(presets_->AddPresetInOut(preset, 2, 300, 400, 30, 40, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(presets_->GetPresetInOutCount(preset), 2);
    // The lists are independent: filling one leaves the placeholders of those after it alone.
    for (LONG later = preset + 1; later < kClipInOutPresetCount; ++later)
      EXPECT_EQ(presets_->GetPresetInOutCount(later), 1) << "preset " << later << " keeps its placeholder";
  }
  // The loop has used up every placeholder of info_, so clearing needs a new object.
  const auto fresh = NewAdditionalInfo();
  const auto freshPresets = QueryAs<IYolClipUserMovieInOutPresetInfo>(fresh.Get());
  // Clearing removes the placeholder too and does not put a new one in. The count goes from 1 to
  // 0, and the next entry makes it 1 again.
  ASSERT_EQ(freshPresets->ClearPreset(3), S_OK);
  EXPECT_EQ(freshPresets->GetPresetInOutCount(3), 0);
  ASSERT_EQ(freshPresets->AddPresetInOut(3, 1, 2, 3, -1, -1, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(freshPresets->GetPresetInOutCount(3), 1);
}

// The interface without presets works on list 0 of the preset interface, so entries added through
// it count there and nowhere else.
TEST_F(ClipAdditionalInfo, PlainInOutListIsPresetZero) {
  ASSERT_EQ(inOut_->AddInOutRange(0, 100, 200), S_OK);
  EXPECT_EQ(inOut_->GetInOutCount(), 1);
  ASSERT_EQ(inOut_->AddInOut(1, 300, 400, L"in.jpg", L"out.jpg"), S_OK);
  EXPECT_EQ(presets_->GetPresetInOutCount(0), 2);
  EXPECT_EQ(presets_->GetPresetInOutCount(1), 1);
  // Entry 0 is the range added first, so the second one follows at index 1. AddInOut takes no 27
  // MHz times and no third text, which read as -1 and empty.
  EXPECT_EQ(InOutEntries(info_.Get())[1], L"0: 1 300 400 -1 -1 [in.jpg] [out.jpg] []");
  EXPECT_EQ(inOut_->Clear(), S_OK);
  EXPECT_EQ(inOut_->GetInOutCount(), 0);
}

TEST_F(ClipAdditionalInfo, PresetsOutsideTheSixListsAreRefused) {
  // Every output starts with a value that a refused call must leave as it is; they are checked
  // after the loop.
  LONG track = 7, in = 7, out = 7;
  LONGLONG in27 = 7;
  wchar_t text[8] = L"keep";
  ULONG length = 8;
  struct Call {
    const char* name;
    std::function<HRESULT()> call;
  };
  // Valid presets run from 0 to 5, so these are the values just outside either end and one beyond.
  for (LONG preset : {-1, 6, 7}) {
    SCOPED_TRACE(preset);
    // The lambdas capture by reference, so the table is built inside the loop, where `preset` has
    // its current value.
    const Call calls[] = {
        {"ClearPreset", [&] { return presets_->ClearPreset(preset); }},
        {"AddPresetInOut", [&] { return presets_->AddPresetInOut(preset, 1, 2, 3, 4, 5, nullptr, nullptr, nullptr); }},
        {"RemovePresetInOut", [&] { return presets_->RemovePresetInOut(preset, -1, -1, -1); }},
        {"GetPresetInOut",
         [&] {
           return presets_->GetPresetInOut(preset, 0, &track, &in, &out, &in27, nullptr, text, &length, nullptr,
                                           nullptr, nullptr, nullptr);
         }},
    };
    for (const Call& call : calls) EXPECT_EQ(call.call(), E_INVALIDARG) << call.name;
    // The count has no error code for a wrong preset and reports 0, the same as for a cleared
    // list.
    EXPECT_EQ(presets_->GetPresetInOutCount(preset), 0);
  }
  EXPECT_EQ(track, 7);
  EXPECT_EQ(in, 7);
  EXPECT_EQ(out, 7);
  EXPECT_EQ(in27, 7);
  EXPECT_STREQ(text, L"keep");
  EXPECT_EQ(length, 8u);
}

// The length goes both ways. On entry it is the capacity in characters; on return it is the
// capacity needed, terminator included, if the text did not fit, or else the length without the
// terminator. For "abcde" that is 6 or 5.
TEST_F(ClipAdditionalInfo, InOutTextsGoIntoBuffersThatHoldThem) {
  ASSERT_EQ(presets_->AddPresetInOut(2, 1, 2, 3, 4, 5, L"abcde", L"", L"xyz"), S_OK);
  LONG track = 0, in = 0, out = 0;
  struct Case {
    ULONG capacity;
    ULONG reported;
    const wchar_t* buffer;
  };
  const Case cases[] = {
      {0, 6, L"#####"},  // asks for the capacity needed
      {5, 6, L"#####"},  // one short: the terminator does not fit
      {6, 5, L"abcde"},  // exactly enough
      {40, 5, L"abcde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    std::wstring buffer(40, L'#');
    // Ends the filler after five characters, so an untouched buffer reads "#####" and can be told
    // from a written "abcde".
    buffer[5] = L'\0';
    // Set anew for each case, because the call overwrites it.
    ULONG length = c.capacity;
    // A text that does not fit is no failure: the result is S_OK for every capacity, and only the
    // returned length tells whether the text was written.
    ASSERT_EQ(presets_->GetPresetInOut(2, 0, &track, &in, &out, nullptr, nullptr, buffer.data(), &length, nullptr,
                                       nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(length, c.reported);
    EXPECT_STREQ(buffer.c_str(), c.buffer);
  }
  wchar_t buffer[4] = L"###";
  EXPECT_EQ(presets_->GetPresetInOut(2, 0, &track, &in, &out, nullptr, nullptr, buffer, nullptr, nullptr, nullptr,
                                     nullptr, nullptr),
            E_POINTER)
      << "a buffer needs its capacity";
  // The only entry of list 2 took the placeholder's place, so index 1 is already past the end.
  EXPECT_EQ(presets_->GetPresetInOut(2, 1, &track, &in, &out, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr),
            E_INVALIDARG);
  // List 0 still holds just its placeholder at index 0, so here too index 1 is out of range.
  EXPECT_EQ(inOut_->GetInOutRange(1, &track, &in, &out), E_INVALIDARG);
}

TEST_F(ClipAdditionalInfo, RemovingInOutsTakesEveryMatch) {
  ASSERT_EQ(presets_->AddPresetInOut(1, 1, 10, 20, -1, -1, nullptr, nullptr, nullptr), S_OK);
  // Same track, in and out as the entry before but other 27 MHz times and texts. Removal looks at
  // the first three values only, so both go and just the entry of track 2 is left.
  ASSERT_EQ(presets_->AddPresetInOut(1, 1, 10, 20, 5, 6, L"other texts", nullptr, nullptr), S_OK);
  ASSERT_EQ(presets_->AddPresetInOut(1, 2, 10, 20, -1, -1, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(presets_->RemovePresetInOut(1, 1, 10, 20), S_OK);
  EXPECT_EQ(presets_->GetPresetInOutCount(1), 1);
  // Nothing matches any more, which is reported as S_FALSE and not as an error.
  EXPECT_EQ(presets_->RemovePresetInOut(1, 1, 10, 20), S_FALSE);
  // The plain interface looks in list 0, which was never filled, so the entries of list 1 cannot
  // match.
  EXPECT_EQ(inOut_->RemoveInOut(1, 10, 20), S_FALSE);
  // The -1 values are compared like any others: they hit the placeholder because it stores exactly
  // these three.
  EXPECT_EQ(inOut_->RemoveInOut(-1, -1, -1), S_OK) << "the placeholder is an entry";
}

// The words are stored as given: single labels, combinations, a bit that belongs to no label, and
// none at all.
TEST_F(ClipAdditionalInfo, LabelWordsKeepEveryBit) {
  const DWORD words[] = {kClipLabel1,
                         kClipLabel2,
                         kClipLabel3,
                         kClipLabel4,
                         kClipLabel5,
                         kClipLabel1 | kClipLabel5,
                         kClipLabel1 | kClipLabel2 | kClipLabel3 | kClipLabel4 | kClipLabel5 | 0x1,
                         0};
  for (DWORD word : words) {
    ASSERT_EQ(info_->SetLabel(word), S_OK);
    EXPECT_EQ(info_->GetLabel(), word);
    // The exclusive or makes the special word differ from the plain one in the favourite bit,
    // whatever the word was.
    ASSERT_EQ(info_->SetSpecialLabel(word ^ kClipSpecialLabelFavourite), S_OK);
    EXPECT_EQ(info_->GetSpecialLabel(), word ^ kClipSpecialLabelFavourite);
  }
  // The five labels together fill the top five bits, 27 to 31, so the 0x1 tried above lies outside
  // them.
  EXPECT_EQ(kClipLabel1 | kClipLabel2 | kClipLabel3 | kClipLabel4 | kClipLabel5, 0xF8000000u);
}

TEST_F(ClipAdditionalInfo, ValidityAndHideFlagTravelWithACopy) {
  struct Case {
    LONG valid;
    LONG hide;
  };
  for (const Case c : {Case{kClipNotValid, 0}, Case{kClipValid, 0}, Case{kClipHiddenAfterLoad, 1}}) {
    ASSERT_EQ(info_->SetClipValid(c.valid), S_OK);
    ASSERT_EQ(info_->SetHideFlag(c.hide), S_OK);
    // Declared inside the loop, so each clone is released before the next case.
    ComPtr<IYolClipAdditionalInfo> copy;
    ASSERT_EQ(info_->Clone(copy.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(copy->GetClipValid(), c.valid);
    EXPECT_EQ(copy->GetHideFlag(), c.hide);
  }
}

// CopyTo on this interface carries the plain values. Chapters and in/out ranges have CopyTo
// methods of their own, on their own interfaces.
TEST_F(ClipAdditionalInfo, CopyToWritesTheValuesButNoChapterOrRange) {
  const SYSTEMTIME registered{2023, 1, 0, 2, 3, 4, 5, 6};
  ASSERT_EQ(info_->SetSingleThumbnail(L"single.jpg"), S_OK);
  ASSERT_EQ(info_->SetMultipleThumbnail(L"multi.jpg"), S_OK);
  ASSERT_EQ(info_->SetExtraText(L"extra"), S_OK);
  ASSERT_EQ(info_->SetComment(L"note"), S_OK);
  info_->SetPosterFrame(33);
  ASSERT_EQ(info_->SetRegisterDate(&registered), S_OK);
  // The chapter and the range exist only to show that they stay behind.
  ASSERT_EQ(user_->Add(L"u.jpg", 0, 1), S_OK);
  ASSERT_EQ(presets_->AddPresetInOut(0, 1, 2, 3, 4, 5, nullptr, nullptr, nullptr), S_OK);

  const auto destination = NewAdditionalInfo();
  ASSERT_EQ(info_->CopyTo(destination.Get()), S_OK);
  EXPECT_STREQ(destination->GetSingleThumbnail(), L"single.jpg");
  EXPECT_STREQ(destination->GetMultipleThumbnail(), L"multi.jpg");
  EXPECT_STREQ(destination->GetExtraText(), L"extra");
  EXPECT_STREQ(destination->GetComment(), L"note");
  EXPECT_EQ(destination->GetPosterFrame(), 33);
  SYSTEMTIME date{};
  EXPECT_EQ(destination->GetRegisterDate(&date), S_OK);
  EXPECT_EQ(date, registered);
  EXPECT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(destination.Get())->GetCount(), 0u);
  // A new object counts 1 here for its placeholder, so 1 and not 0 is the count of a list nobody
  // touched.
  EXPECT_EQ(QueryAs<IYolClipUserMovieInOutInfo>(destination.Get())->GetInOutCount(), 1);

  const SYSTEMTIME kept{2020, 2, 0, 3, 0, 0, 0, 0};
  const auto dated = NewAdditionalInfo();
  ASSERT_EQ(dated->SetRegisterDate(&kept), S_OK);
  // The source has never been given a date. The copy still succeeds, and the date is then skipped
  // instead of being overwritten with an empty one.
  ASSERT_EQ(NewAdditionalInfo()->CopyTo(dated.Get()), S_OK);
  EXPECT_EQ(dated->GetRegisterDate(&date), S_OK);
  EXPECT_EQ(date, kept) << "a source without a date leaves the destination's";
}

TEST_F(ClipAdditionalInfo, NullTextsAreStoredEmpty) {
  ASSERT_EQ(info_->SetComment(L"x"), S_OK);
  EXPECT_EQ(info_->SetComment(nullptr), S_OK);
  EXPECT_STREQ(info_->GetComment(), L"");
  EXPECT_EQ(info_->SetSingleThumbnail(nullptr), S_OK);
  EXPECT_STREQ(info_->GetSingleThumbnail(), L"");
  // Unlike the comment and the thumbnail, the extra text refuses null.
  EXPECT_EQ(info_->SetExtraText(nullptr), E_POINTER);
}

// Four chapters that differ in the case of the path, the folder or the channel; the count goes
// from 4 to 2 to 1 as they are removed.
TEST_F(ClipAdditionalInfo, UserChaptersAreRemovedByChannelTimeAndPath) {
  ASSERT_EQ(user_->Add(L"/a/Still.jpg", 0, 100), S_OK);
  ASSERT_EQ(user_->Add(L"/a/still.JPG", 0, 100), S_OK);
  ASSERT_EQ(user_->Add(L"/b/still.jpg", 0, 100), S_OK);
  ASSERT_EQ(user_->Add(L"/a/still.jpg", 1, 100), S_OK);
  EXPECT_EQ(user_->Remove(L"/missing.jpg", 0, 100), S_FALSE);
  // Takes both chapters of folder /a on channel 0, as removal does not stop at the first match.
  // The same path on channel 1 stays.
  EXPECT_EQ(user_->Remove(L"/A/STILL.jpg", 0, 100), S_OK) << "paths compare without regard to case";
  EXPECT_EQ(user_->GetCount(), 2u);
  // Channel and time still have to match, so only the /b chapter goes and the one on channel 1 is
  // left at index 0.
  EXPECT_EQ(user_->Remove(nullptr, 0, 100), S_OK) << "no path matches any path";
  ASSERT_EQ(user_->GetCount(), 1u);
  LPCWSTR path = nullptr;
  LONG channel = 0, time = 0;
  EXPECT_EQ(user_->Get(0, &path, &channel, &time), S_OK);
  EXPECT_EQ(channel, 1);
  // An index past the end gives E_FAIL here, whereas the in/out lists answer E_INVALIDARG.
  EXPECT_EQ(user_->Get(1, &path, &channel, &time), E_FAIL);
}

TEST_F(ClipAdditionalInfo, UserChapterTextsReadBackNullWhenEmpty) {
  ASSERT_EQ(user2_->Add(nullptr, 2, 50, 1350000, nullptr), S_OK);
  // Both start as non-null, so the null read back must have been written by the call.
  LPCWSTR path = L"x", comment = L"x";
  LONG channel = 0, time = 0;
  LONGLONG time27 = 0;
  ASSERT_EQ(user2_->Get(0, &path, &channel, &time, &time27, &comment), S_OK);
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(comment, nullptr);
  EXPECT_EQ(time27, 1350000);
  // Every output is optional, so a caller can pass null for what it does not need.
  EXPECT_EQ(user2_->Get(0, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  // Both user chapter interfaces share one list: added through the first, this chapter is found at
  // index 1 through the second.
  ASSERT_EQ(user_->Add(L"p", 0, 1), S_OK);
  ASSERT_EQ(user2_->Get(1, nullptr, nullptr, nullptr, &time27, nullptr), S_OK);
  EXPECT_EQ(time27, -1) << "the first interface adds no 27 MHz time";
}

// Each non-empty comment is followed by one space, also the last, which is why the expected texts
// end in a blank.
TEST_F(ClipAdditionalInfo, SearchTextJoinsTheCommentsOfTheChapters) {
  ASSERT_EQ(user2_->Add(L"a.jpg", 0, 1, -1, L"first"), S_OK);
  // An empty comment adds nothing, not even a space, and neither does the scene chapter below.
  ASSERT_EQ(user2_->Add(L"b.jpg", 0, 2, -1, L""), S_OK);
  const LONG sceneTime = 3;
  ASSERT_EQ(scenes_->Add(L"s.jpg", &sceneTime), S_OK);
  EXPECT_EQ(SearchText(), L"first ");
  ASSERT_EQ(user2_->Add(L"c.jpg", 0, 4, -1, L"second"), S_OK);
  EXPECT_EQ(SearchText(), L"first second ");
  // Matches the chapter at time 1, the one with the comment "first"; the silent chapter at time 2
  // stays.
  ASSERT_EQ(user_->Remove(nullptr, 0, 1), S_OK);
  EXPECT_EQ(SearchText(), L"second ");
  ASSERT_EQ(user_->Clear(), S_OK);
  EXPECT_EQ(SearchText(), L"");
}

// GetSearchText hands out a pointer into the object, so callers rely on the text staying where it
// is. Changes that leave the comments alone must not move or rebuild it.
TEST_F(ClipAdditionalInfo, SearchTextStaysInPlaceWhileItsWordsDoNotChange) {
  // A short text could sit inside the string object itself and keep its address even when assigned
  // again; a long one is more likely to show a rebuild.
  ASSERT_EQ(user2_->Add(L"a.jpg", 0, 1, -1, L"a comment long enough to live outside the string object"), S_OK);
  const LPCWSTR text = search_->GetSearchText();
  // A copy of the characters, needed because `text` itself would show any later change to the
  // buffer.
  const std::wstring expected = text;
  // Chapters without a comment and scene chapters add no words, however many there are.
  for (LONG time = 0; time < 50; ++time) {
    ASSERT_EQ(user_->Add(L"silent.jpg", 0, time), S_OK);
    ASSERT_EQ(scenes_->Add(nullptr, &time), S_OK);
  }
  ASSERT_EQ(user_->Remove(L"silent.jpg", 0, 7), S_OK);
  ASSERT_EQ(scenes_->Clear(), S_OK);
  // Compares the addresses; the next check compares the characters, as one side is a std::wstring.
  EXPECT_EQ(search_->GetSearchText(), text);
  EXPECT_EQ(text, expected);
}

TEST_F(ClipAdditionalInfo, SceneChapters) {
  // A scene chapter needs a path or a time. Either alone is enough, as the calls below show, but
  // with neither both methods fail.
  EXPECT_EQ(scenes_->Add(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(scenes_->Remove(nullptr, nullptr), E_FAIL);
  const LONG t10 = 10, t20 = 20;
  ASSERT_EQ(scenes_->Add(L"/s/One.jpg", &t10), S_OK);
  ASSERT_EQ(scenes_->Add(L"/s/two.jpg", &t10), S_OK);
  ASSERT_EQ(scenes_->Add(nullptr, &t20), S_OK);
  ASSERT_EQ(scenes_->Add(L"/s/one.jpg", nullptr), S_OK);
  LPCWSTR path = L"untouched";
  // Get returns the time itself and not a result code. The last valid index is 3, so this one
  // gives -1 and leaves the path alone.
  EXPECT_EQ(scenes_->Get(4, &path), -1);
  EXPECT_STREQ(path, L"untouched");
  EXPECT_EQ(scenes_->Get(2, &path), 20);
  EXPECT_EQ(path, nullptr);
  // The same -1 as for an index past the end, so the return value alone cannot tell the two apart.
  EXPECT_EQ(scenes_->Get(3, &path), -1) << "added without a time";

  const LONG missing = 99;
  // Scene removal reports S_FALSE whether or not something matched, so only the count tells what
  // happened.
  EXPECT_EQ(scenes_->Remove(nullptr, &missing), S_FALSE);
  EXPECT_EQ(scenes_->GetCount(), 4u);
  // Without a time any time matches: the chapter at 10 and the one without a time both go, taking
  // the count from 4 to 2.
  EXPECT_EQ(scenes_->Remove(L"/S/ONE.JPG", nullptr), S_FALSE) << "the result is the same when chapters go";
  EXPECT_EQ(scenes_->GetCount(), 2u);
  // The path belongs to the chapter at 10 and the time to the one without a path, so neither
  // chapter matches both.
  EXPECT_EQ(scenes_->Remove(L"/s/two.jpg", &t20), S_FALSE);
  EXPECT_EQ(scenes_->GetCount(), 2u) << "path and time must both match";
  // Without a path any path matches, so the chapter at 10 goes and only the one at 20 is left.
  EXPECT_EQ(scenes_->Remove(nullptr, &t10), S_FALSE);
  EXPECT_EQ(scenes_->GetCount(), 1u);
}

TEST_F(ClipAdditionalInfo, InOutCopyReplacesAllSixListsWithTextsOfAnyLength) {
  // Far longer than an ordinary path. The short text added after it checks that each entry is
  // copied at its own length.
  const std::wstring longText(5000, L'x');
  ASSERT_EQ(presets_->AddPresetInOut(0, 1, 100, 200, 2700, 5400, L"in", L"out", L"overlay"), S_OK);
  ASSERT_EQ(presets_->AddPresetInOut(1, 2, 300, 400, -1, -1, longText.c_str(), nullptr, longText.c_str()), S_OK);
  ASSERT_EQ(presets_->AddPresetInOut(1, 3, 500, 600, -1, -1, L"short after long", nullptr, nullptr), S_OK);
  // A list without entries has to arrive empty and must not gain a placeholder on the way.
  ASSERT_EQ(presets_->ClearPreset(4), S_OK);

  const auto destination = NewAdditionalInfo();
  const auto destinationPresets = QueryAs<IYolClipUserMovieInOutPresetInfo>(destination.Get());
  // Both entries have to vanish, but with different results: list 4 becomes empty like the
  // source's, and list 5 goes back to the placeholder the source still has.
  ASSERT_EQ(destinationPresets->AddPresetInOut(4, 9, 9, 9, 9, 9, L"dropped", nullptr, nullptr), S_OK);
  ASSERT_EQ(destinationPresets->AddPresetInOut(5, 9, 9, 9, 9, 9, L"dropped", nullptr, nullptr), S_OK);
  ASSERT_EQ(inOut_->CopyTo(QueryAs<IYolClipUserMovieInOutInfo>(destination.Get()).Get()), S_OK);
  EXPECT_EQ(InOutEntries(destination.Get()), InOutEntries(info_.Get()));

  void* cloned = nullptr;
  ASSERT_EQ(inOut_->Clone(&cloned), S_OK);
  // Clone returns the new object through a void pointer and leaves its reference to the caller;
  // Adopt takes that reference over, so the clone is released with the smart pointer.
  const auto clone = ComPtr<IYolClipUserMovieInOutInfo>::Adopt(static_cast<IYolClipUserMovieInOutInfo*>(cloned));
  EXPECT_EQ(InOutEntries(clone.Get()), InOutEntries(info_.Get()));

  // Source and destination are the same object here, so clearing the destination before reading
  // the source would lose everything. The earlier copy serves as the record of what must remain.
  ASSERT_EQ(inOut_->CopyTo(inOut_.Get()), S_OK);
  EXPECT_EQ(InOutEntries(info_.Get()), InOutEntries(destination.Get())) << "a copy onto itself keeps the lists";
}

// An in/out list of some other clip class without the preset interface.
class PlainInOutList final : public platform::ComObject<IYolClipUserMovieInOutInfo> {
 public:
  // The methods hold no data and return fixed values; the class matters only for the interface it
  // does not offer.
  HRESULT Clear() noexcept override { return S_OK; }
  HRESULT AddInOut(LONG, LONG, LONG, LPCWSTR, LPCWSTR) noexcept override { return S_OK; }
  HRESULT AddInOutRange(LONG, LONG, LONG) noexcept override { return S_OK; }
  HRESULT RemoveInOut(LONG, LONG, LONG) noexcept override { return S_FALSE; }
  LONG GetInOutCount() noexcept override { return 0; }
  HRESULT GetInOut(ULONG, LONG*, LONG*, LONG*, LPWSTR, ULONG*, LPWSTR, ULONG*) noexcept override {
    return E_INVALIDARG;
  }
  HRESULT GetInOutRange(ULONG, LONG*, LONG*, LONG*) noexcept override { return E_INVALIDARG; }
  HRESULT Clone(void**) noexcept override { return E_NOTIMPL; }
  HRESULT CopyTo(IYolClipUserMovieInOutInfo*) noexcept override { return E_NOTIMPL; }
};

// The plain interface has no access to the other five lists, so the copy asks the destination for
// the preset interface and gives up without it. A null destination is answered with the same code.
TEST_F(ClipAdditionalInfo, InOutCopyNeedsThePresetInterface) {
  const ComPtr<IYolClipUserMovieInOutInfo> plain(new PlainInOutList());
  EXPECT_EQ(inOut_->CopyTo(plain.Get()), E_NOINTERFACE);
  EXPECT_EQ(inOut_->CopyTo(nullptr), E_NOINTERFACE);
}

TEST_F(ClipAdditionalInfo, ChapterCopiesReplaceTheDestinationsChapters) {
  ASSERT_EQ(user2_->Add(L"u.jpg", 3, 30, 810, L"kept comment"), S_OK);
  const LONG t = 70;
  ASSERT_EQ(scenes_->Add(L"s.jpg", &t), S_OK);
  const auto destination = NewAdditionalInfo();
  // Each destination list starts with a chapter of its own, so a copy that appended would leave a
  // count of 2.
  ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(destination.Get())->Add(L"old.jpg", 0, 1), S_OK);
  const auto destinationScenes = QueryAs<IYolClipSceneMovieChapterInfo>(destination.Get());
  ASSERT_EQ(destinationScenes->Add(L"old.jpg", nullptr), S_OK);

  // Each interface copies only its own kind of chapter, so it takes two calls.
  ASSERT_EQ(user_->CopyTo(QueryAs<IYolClipUserMovieChapterInfo>(destination.Get()).Get()), S_OK);
  ASSERT_EQ(scenes_->CopyTo(destinationScenes.Get()), S_OK);
  const auto destination2 = QueryAs<IYolClipUserMovieChapterInfo2>(destination.Get());
  ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(destination.Get())->GetCount(), 1u);
  LPCWSTR path = nullptr, comment = nullptr;
  LONG channel = 0, time = 0;
  LONGLONG time27 = 0;
  ASSERT_EQ(destination2->Get(0, &path, &channel, &time, &time27, &comment), S_OK);
  EXPECT_STREQ(path, L"u.jpg");
  EXPECT_EQ(channel, 3);
  EXPECT_EQ(time, 30);
  EXPECT_EQ(time27, 810);
  EXPECT_STREQ(comment, L"kept comment");
  // The destination's search text follows from the copied comments, trailing space included.
  EXPECT_STREQ(QueryAs<IYolClipChapterCommentForSearch>(destination.Get())->GetSearchText(), L"kept comment ");
  ASSERT_EQ(destinationScenes->GetCount(), 1u);
  EXPECT_EQ(destinationScenes->Get(0, &path), 70);
  EXPECT_STREQ(path, L"s.jpg");
}

}  // namespace
