// A source: its initial values, the records it copies (crop, channel map,
// composites, thumbnails), the composite type check and the records it
// shares with the pointers it hands out.

#include <climits>
#include <cstring>
#include <cwchar>
#include <string>

#include "JobRegisterServerTest.h"

namespace {

// The values filled in here differ from field to field, so a copy that swaps or skips one of them
// shows up in SameComposite.
_TeskEncComposite Composite(INT type, INT layerIndex) {
  _TeskEncComposite composite;
  composite.type = type;
  std::wcscpy(composite.path, L"/srv/overlays/山田.png");
  composite.x = 10;
  composite.y = 20;
  composite.w = 640;
  composite.h = 360;
  composite.fit = 3;
  composite.layer_index = layerIndex;
  composite.opacity = 55;
  composite.in = 27000000;
  composite.out = 54000000;
  return composite;
}

// Compares field by field and the path only up to its terminator. A comparison of raw bytes would
// also take in padding and the units behind the terminator, which may differ between equal
// records.
bool SameComposite(const _TeskEncComposite& a, const _TeskEncComposite& b) {
  return a.type == b.type && std::wcscmp(a.path, b.path) == 0 && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
         a.fit == b.fit && a.layer_index == b.layer_index && a.opacity == b.opacity && a.in == b.in && a.out == b.out;
}

// One source seen through several interfaces. The composite, timing and thumbnail members are
// queried from the same object, so what goes in through one can be read through another.
class SourceInfo : public JobRegisterServerTest {
 protected:
  void SetUp() override {
    JobRegisterServerTest::SetUp();
    job_ = NewJob();
    source_ = NewSource(*job_);
    composites_ = Query<ITeskDBRegisterSourceCompositeInfo>(source_);
    timed_ = Query<ITeskDBRegisterSourceCompositeWithTimingInfo>(source_);
    thumbnails_ = Query<ITeskDBRegisterSourceThumbnailInfo>(source_);
  }
  // Each of these pointers keeps a reference to its object, and four of them lead to the one
  // source, so they are all dropped before the base class tears down.
  void TearDown() override {
    job_ = nullptr;
    source_ = nullptr;
    composites_ = nullptr;
    timed_ = nullptr;
    thumbnails_ = nullptr;
    JobRegisterServerTest::TearDown();
  }

  ComPtr<ITeskDBRegisterJobInfo> job_;
  ComPtr<ITeskDBRegisterSourceInfo> source_;
  ComPtr<ITeskDBRegisterSourceCompositeInfo> composites_;
  ComPtr<ITeskDBRegisterSourceCompositeWithTimingInfo> timed_;
  ComPtr<ITeskDBRegisterSourceThumbnailInfo> thumbnails_;
};

TEST_F(SourceInfo, ANewSourceHoldsItsInitialValues) {
  // Starts at 0 so that the -1 read below can only come from the source.
  INT64 in = 0, out = 0;
  ASSERT_EQ(source_->GetInOut(&in, &out), S_OK);
  EXPECT_EQ(in, -1);
  EXPECT_EQ(out, -1);
  EXPECT_STREQ(source_->GetFilePath(), L"");
  _TeskEncCrop* crop = nullptr;
  ASSERT_EQ(Query<ITeskDBRegisterSourceCropInfo>(source_)->GetCrop(&crop), S_OK);
  // A new source has its crop switched off; the -1 edges and the fit of 1 are also what a filter
  // row receives when only a channel map is taken.
  EXPECT_EQ(crop->use, 0);
  EXPECT_EQ(crop->left, -1);
  EXPECT_EQ(crop->top, -1);
  EXPECT_EQ(crop->right, -1);
  EXPECT_EQ(crop->bottom, -1);
  EXPECT_EQ(crop->fit, 1);
  RovaAudioChannelMapping* mapping = nullptr;
  ASSERT_EQ(Query<ITeskDBRegisterSourceAudioChannelMappingInfo>(source_)->GetAudioChannelMapping(&mapping), S_OK);
  const RovaAudioChannelMapping zero{};
  // Compares the whole record with a zeroed one, so a single entry left unset in the map would
  // fail here.
  EXPECT_EQ(std::memcmp(mapping, &zero, sizeof zero), 0);
  EXPECT_EQ(composites_->GetCompositeCount(), 0);
  EXPECT_EQ(thumbnails_->GetThumbnailCount(), 0);
}

TEST_F(SourceInfo, CopiesTheSixCropFieldsAndTheWholeChannelMap) {
  // A caller's record with a field of its own after the six.
  struct CallerCrop {
    _TeskEncCrop crop;
    // Follows the crop directly in the caller's memory but is no part of the record that SetCrop
    // is given.
    INT callersOwn;
  } given{{1, 0, 0, 960, 1080, 5}, 99};
  const auto crops = Query<ITeskDBRegisterSourceCropInfo>(source_);
  ASSERT_EQ(crops->SetCrop(&given.crop), S_OK);
  // Changes the caller's record after the call. The source must still answer 960 below, which it
  // can only do from a copy.
  given.crop.right = 1920;
  _TeskEncCrop* held = nullptr;
  ASSERT_EQ(crops->GetCrop(&held), S_OK);
  EXPECT_NE(held, &given.crop);
  EXPECT_EQ(held->use, 1);
  EXPECT_EQ(held->right, 960);
  EXPECT_EQ(held->bottom, 1080);
  EXPECT_EQ(held->fit, 5);
  EXPECT_EQ(crops->SetCrop(nullptr), E_INVALIDARG);
  EXPECT_EQ(crops->GetCrop(nullptr), E_INVALIDARG);

  const auto maps = Query<ITeskDBRegisterSourceAudioChannelMappingInfo>(source_);
  // The eighth entry is set as well, so a copy that stops after the first channels fails the byte
  // comparison.
  const RovaAudioChannelMapping map{1, 2, {3, 3, 0, 0, 0, 0, 0, 0x80}};
  ASSERT_EQ(maps->SetAudioChannelMapping(&map), S_OK);
  RovaAudioChannelMapping* heldMap = nullptr;
  ASSERT_EQ(maps->GetAudioChannelMapping(&heldMap), S_OK);
  EXPECT_EQ(std::memcmp(heldMap, &map, sizeof map), 0);
  EXPECT_EQ(maps->SetAudioChannelMapping(nullptr), E_INVALIDARG);

  ASSERT_EQ(source_->SetInOut(0, 270000000), S_OK);
  // The start value of -5 is neither the initial -1 of a source nor one of the values set, so a
  // getter that writes nothing is noticed.
  INT64 in = -5, out = -5;
  ASSERT_EQ(source_->GetInOut(&in, &out), S_OK);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 270000000);
  EXPECT_EQ(source_->GetInOut(nullptr, &out), E_INVALIDARG);
}

// The valid types run from 0 to 5. The cases take both ends, their neighbours -1 and 6, and the
// limits of an INT.
TEST_F(SourceInfo, AddsCompositesOfTheSixTypesOnly) {
  struct Case {
    INT type;
    HRESULT expected;
  };
  const Case cases[] = {{INT_MIN, E_INVALIDARG}, {-1, E_INVALIDARG},     {0, S_OK}, {1, S_OK}, {5, S_OK},
                        {6, E_INVALIDARG},       {INT_MAX, E_INVALIDARG}};
  for (const Case& c : cases) {
    // The list is not cleared between cases, so each case counts from what the earlier ones added.
    const INT before = composites_->GetCompositeCount();
    const _TeskEncComposite given = Composite(c.type, 0);
    EXPECT_EQ(composites_->AddComposite(&given), c.expected) << "type " << c.type;
    EXPECT_EQ(timed_->AddCompositeWithTiming(&given, 10), c.expected) << "type " << c.type;
    // Both interfaces add to the same list, so a valid type raises the count by two: 0 to 2 for
    // type 0, 2 to 4 for type 1, 4 to 6 for type 5. A refused type leaves it as it was.
    EXPECT_EQ(composites_->GetCompositeCount(), before + (c.expected == S_OK ? 2 : 0)) << "type " << c.type;
  }
  EXPECT_EQ(composites_->AddComposite(nullptr), E_INVALIDARG);
  EXPECT_EQ(timed_->AddCompositeWithTiming(nullptr, 10), E_INVALIDARG);
}

// Adds one record through each interface and reads both records through both, which shows that
// index and content agree whichever way a record came in.
TEST_F(SourceInfo, CopiesEveryCompositeFieldWithItsTimingCode) {
  const _TeskEncComposite watermark = Composite(TeskEncComposite_ImageFile, 1000);
  const _TeskEncComposite mask = Composite(TeskEncComposite_MosaicMask, 0);
  ASSERT_EQ(composites_->AddComposite(&watermark), S_OK);
  ASSERT_EQ(timed_->AddCompositeWithTiming(&mask, 10), S_OK);

  struct Case {
    const _TeskEncComposite* given;
    INT timing;
  };
  // AddComposite has no timing argument, so the first record must report the default; the second
  // keeps the 10 it was given.
  const Case cases[] = {{&watermark, TESK_DEFAULT_COMPOSITE_TIMING}, {&mask, 10}};
  for (INT i = 0; i < 2; ++i) {
    _TeskEncComposite* held = nullptr;
    _TeskEncComposite* heldWithTiming = nullptr;
    INT timing = -1;
    ASSERT_EQ(composites_->GetComposite(i, &held), S_OK);
    ASSERT_EQ(timed_->GetCompositeWithTiming(i, &heldWithTiming, &timing), S_OK);
    EXPECT_EQ(held, heldWithTiming) << "one record behind both faces";
    EXPECT_NE(held, cases[i].given) << "a copy";
    EXPECT_TRUE(SameComposite(*held, *cases[i].given)) << i;
    EXPECT_EQ(timing, cases[i].timing) << i;
  }
  ASSERT_EQ(composites_->ClearComposites(), S_OK);
  EXPECT_EQ(composites_->GetCompositeCount(), 0);
}

TEST_F(SourceInfo, RefusesARecordPathWithoutRoomForItsTerminator) {
  _TeskEncComposite composite = Composite(TeskEncComposite_ImageFile, 0);
  _TeskEncThumbnail thumbnail;
  // Fills 1023 units and puts the terminator in the last one, the longest path the record can
  // hold.
  std::wmemset(composite.path, L'x', TESK_JOB_TEXT_LENGTH - 1);
  composite.path[TESK_JOB_TEXT_LENGTH - 1] = 0;
  // No terminator is written for this path. The test relies on a new thumbnail record having a
  // zero in the last unit of its path.
  std::wmemset(thumbnail.path, L'y', TESK_JOB_TEXT_LENGTH - 1);
  ASSERT_EQ(composites_->AddComposite(&composite), S_OK) << "1023 units fit";
  ASSERT_EQ(thumbnails_->AddThumbnail(&thumbnail), S_OK);
  _TeskEncComposite* held = nullptr;
  ASSERT_EQ(composites_->GetComposite(0, &held), S_OK);
  EXPECT_EQ(std::wcslen(held->path), 1023u);

  // The path runs on into the fields after it.
  composite.path[TESK_JOB_TEXT_LENGTH - 1] = L'x';
  thumbnail.path[TESK_JOB_TEXT_LENGTH - 1] = L'y';
  // The check has to look for the terminator within the 1024 units of the path. A plain length
  // search would run past its end and could find a zero in a later field.
  EXPECT_EQ(composites_->AddComposite(&composite), E_INVALIDARG);
  EXPECT_EQ(timed_->AddCompositeWithTiming(&composite, 30), E_INVALIDARG);
  EXPECT_EQ(thumbnails_->AddThumbnail(&thumbnail), E_INVALIDARG);
  // Still the one record accepted above; the refusals through either composite interface added
  // nothing.
  EXPECT_EQ(composites_->GetCompositeCount(), 1);
  EXPECT_EQ(thumbnails_->GetThumbnailCount(), 1);
}

// Each field gets a value of its own, so a field left out or mixed up in the copy is caught by the
// checks that follow.
TEST_F(SourceInfo, CopiesEveryThumbnailField) {
  _TeskEncThumbnail given;
  std::wcscpy(given.path, L"/srv/thumbs/Müller");
  given.width = 320;
  given.height = 180;
  given.extra = 4;
  given.offset = 81000000;
  given.span = -1;
  ASSERT_EQ(thumbnails_->AddThumbnail(&given), S_OK);
  EXPECT_EQ(thumbnails_->AddThumbnail(nullptr), E_INVALIDARG);
  _TeskEncThumbnail* held = nullptr;
  ASSERT_EQ(thumbnails_->GetThumbnail(0, &held), S_OK);
  EXPECT_NE(held, &given);
  EXPECT_STREQ(held->path, given.path);
  EXPECT_EQ(held->width, 320);
  EXPECT_EQ(held->height, 180);
  EXPECT_EQ(held->extra, 4);
  EXPECT_EQ(held->offset, 81000000);
  EXPECT_EQ(held->span, -1);
  ASSERT_EQ(thumbnails_->ClearThumbnails(), S_OK);
  EXPECT_EQ(thumbnails_->GetThumbnailCount(), 0);
}

// The encode exporter keeps the record pointers of a source while it adds
// further composites and thumbnails.
TEST_F(SourceInfo, RecordsHandedOutStayInPlaceWhileTheListsGrow) {
  // Layer 2000 lies outside the 0 to 299 used in the loop, so a record overwritten by a later one
  // cannot pass for this one.
  const _TeskEncComposite first = Composite(TeskEncComposite_ImageFile, 2000);
  _TeskEncThumbnail thumbnail;
  thumbnail.width = 640;
  ASSERT_EQ(composites_->AddComposite(&first), S_OK);
  ASSERT_EQ(thumbnails_->AddThumbnail(&thumbnail), S_OK);
  _TeskEncComposite* heldComposite = nullptr;
  _TeskEncThumbnail* heldThumbnail = nullptr;
  ASSERT_EQ(composites_->GetComposite(0, &heldComposite), S_OK);
  ASSERT_EQ(thumbnails_->GetThumbnail(0, &heldThumbnail), S_OK);
  // 300 further records are enough to make a list that keeps them in one growing block move them.
  // The pointers taken above stay valid only if each record keeps its address.
  for (int i = 0; i < 300; ++i) {
    const _TeskEncComposite more = Composite(TeskEncComposite_GrayMask, i);
    // Added through the timing interface while the held pointer came from the plain one; both work
    // on the same list.
    ASSERT_EQ(timed_->AddCompositeWithTiming(&more, 30), S_OK);
    ASSERT_EQ(thumbnails_->AddThumbnail(&thumbnail), S_OK);
  }
  EXPECT_TRUE(SameComposite(*heldComposite, first));
  EXPECT_EQ(heldThumbnail->width, 640);
  _TeskEncComposite* again = nullptr;
  // Asks for index 0 again: the address must be the same, not just the content.
  ASSERT_EQ(composites_->GetComposite(0, &again), S_OK);
  EXPECT_EQ(again, heldComposite);
}

}  // namespace
