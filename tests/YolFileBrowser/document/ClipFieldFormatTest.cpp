/*
 * Checks the text that FormatClipField gives for single columns of a clip, with masks off and on.
 * Each test fills a ClipDoubleSpec, turns it into a clip through MakeClipDouble and compares the
 * texts. FullClip is the usual starting point, and tests that need a gap alter its spec before the
 * clip is made. Options carries the mask bits, the reference for the age and a fixed today, so no
 * result depends on the clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClipDoubles.h"
#include "YolFileBrowser/document/ClipFieldFormat.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"

namespace {

using platform::ComPtr;

// Bit n of the result stands for column n, so Mask({16, 18}) is 0x50000. The one is widened to 64
// bits before the shift because column 32 does not fit a 32-bit shift. Columns must lie between 0
// and 63, as any other shift count is undefined.
constexpr std::uint64_t Mask(std::initializer_list<INT> columns) {
  std::uint64_t bits = 0;
  for (const INT column : columns) bits |= std::uint64_t{1} << column;
  return bits;
}

// Holds just the columns that own a mask bit. Columns such as 17, 28, 33 and 50 are left out
// because the bit of another column covers them.
constexpr std::uint64_t kAllMasks = Mask({16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32});

// The values make each conversion visible: 3725 seconds are 1 hour, 2 minutes and 5 seconds,
// channelMovies {2, 3} means two channels with five files together, and 6699 is 0x1a2b.
ClipDoubleSpec FullClip() {
  ClipDoubleSpec spec;
  spec.record.title = L"Knee arthroscopy";
  spec.record.path = L"/clips/2024/knee.vpj";
  spec.record.duration = 3725;
  spec.record.recordDate = Date(2024, 5, 19, 8, 4, 3);
  spec.record.channelMovies = {2, 3};
  spec.record.chapters = 4;
  spec.record.presets = {L"Ortho", L"Teaching"};
  spec.record.fileSize = 1536;
  spec.record.clipType = kClipTypeVideo | kClipType3D;
  spec.record.tags = {L"left", L"meniscus"};
  spec.record.userChapters = 2;
  spec.record.comment = L"clean view";
  spec.record.registerDate = Date(2024, 6, 1, 12, 0, 1);
  spec.record.medicalTexts = L"medical";
  spec.record.sex = 2;
  // The birthday falls one day after the recording's 19 May, so the age at the recording is 2024 -
  // 1980 - 1 = 43.
  spec.record.dateOfBirth = Date(1980, 5, 20);
  spec.checkSum = 6699;
  return spec;
}

// The lambda keeps its own copy of today, since the parameter is gone once the options are
// returned. Today matters only when atRecordDate is false.
ClipFieldOptions Options(std::uint64_t masks = 0, bool atRecordDate = true, SYSTEMTIME today = Date(2024, 1, 1)) {
  return ClipFieldOptions{masks, atRecordDate, [today] { return today; }};
}

struct FieldCase {
  const char* name;
  INT column;
  std::wstring unmasked;
  std::wstring masked;  // with every mask on
};

class EveryColumn : public testing::TestWithParam<FieldCase> {};

TEST_P(EveryColumn, GivesItsTextWithMasksOffAndOn) {
  const ComPtr<IYolClipInfo> clip = MakeClipDouble(FullClip());
  EXPECT_EQ(FormatClipField(Options(), GetParam().column, *clip), GetParam().unmasked);
  EXPECT_EQ(FormatClipField(Options(kAllMasks), GetParam().column, *clip), GetParam().masked);
}

const std::wstring kMasked = kMaskText;

// Numbers with no text of their own, such as 5, 10 and 60, and even -1, give an empty string in
// both modes. 1536 bytes round up to 2 KB. Columns 17, 28, 29, 36, 50, 51 and 56 show the mask
// although kAllMasks has no bit for them.
INSTANTIATE_TEST_SUITE_P(
    FullClip, EveryColumn,
    testing::Values(
        FieldCase{"Title", 0, L"Knee arthroscopy", L"Knee arthroscopy"},
        FieldCase{"RecDate", 1, L"2024/05/19 08:04:03", L"2024/05/19 08:04:03"},
        FieldCase{"Duration", 2, L"01:02:05", L"01:02:05"}, FieldCase{"Chapter", 3, L"4", L"4"},
        FieldCase{"UserChapter", 4, L"2", L"2"}, FieldCase{"ColorLabel", 5, L"", L""},
        FieldCase{"FavoriteLabel", 6, L"", L""}, FieldCase{"Catalog", 7, L"Ortho, Teaching", L"Ortho, Teaching"},
        FieldCase{"Thumbnail", 8, L"", L""}, FieldCase{"Comment", 9, L"clean view", L"clean view"},
        FieldCase{"Unused10", 10, L"", L""}, FieldCase{"Path", 11, L"/clips/2024/knee.vpj", L"/clips/2024/knee.vpj"},
        FieldCase{"FileName", 12, L"knee.vpj", L"knee.vpj"}, FieldCase{"Unused13", 13, L"", L""},
        FieldCase{"RegisterDate", 14, L"2024/06/01 12:00:01", L"2024/06/01 12:00:01"},
        FieldCase{"PatientID", 16, L"medical", kMasked}, FieldCase{"PatientNameKana", 17, L"medical", kMasked},
        FieldCase{"PatientName", 18, L"medical", kMasked}, FieldCase{"Sex", 19, L"Female", kMasked},
        FieldCase{"DateOfBirth", 20, L"1980/05/20", kMasked}, FieldCase{"Department", 21, L"medical", kMasked},
        FieldCase{"OrderID", 22, L"medical", kMasked}, FieldCase{"DiseaseName", 23, L"medical", kMasked},
        FieldCase{"SurgicalItem", 24, L"medical", kMasked}, FieldCase{"SurgicalSite", 25, L"medical", kMasked},
        FieldCase{"OperativeProcedure", 26, L"medical", kMasked}, FieldCase{"SurgeonName1", 27, L"medical", kMasked},
        FieldCase{"SurgeonName2", 28, L"medical", kMasked}, FieldCase{"SurgeonName3", 29, L"medical", kMasked},
        FieldCase{"Anesthesiologist1", 30, L"medical", kMasked}, FieldCase{"OperationRoom", 31, L"medical", kMasked},
        FieldCase{"Remark1", 32, L"medical", kMasked}, FieldCase{"Remark5", 36, L"medical", kMasked},
        FieldCase{"CheckSum", 37, L"0x00001a2b", L"0x00001a2b"}, FieldCase{"ClipType", 38, L"Videos", L"Videos"},
        FieldCase{"Unused39", 39, L"", L""}, FieldCase{"FileSize", 44, L"2 KB", L"2 KB"},
        FieldCase{"ThreeD", 45, L"SbS", L"SbS"}, FieldCase{"MultiChannel", 46, L"2", L"2"},
        FieldCase{"TagText", 47, L"left, meniscus", L"left, meniscus"}, FieldCase{"MovieFileCount", 49, L"5", L"5"},
        FieldCase{"Age", 50, L"43", kMasked}, FieldCase{"SurgeonName4", 51, L"medical", kMasked},
        FieldCase{"Anesthesiologist5", 56, L"medical", kMasked}, FieldCase{"Dicom", 60, L"", L""},
        FieldCase{"Negative", -1, L"", L""}),
    [](const testing::TestParamInfo<FieldCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Each mask covers its own columns and the ones that follow it, no others.
TEST(ClipFieldMasks, EachMaskCoversItsFollowers) {
  const ComPtr<IYolClipInfo> clip = MakeClipDouble(FullClip());
  // The first number is the column whose bit is set, the list holds the columns it must hide. A
  // follower can have a lower number, as 17 under 18, or a distant one, as 50 under 20.
  const std::vector<std::pair<INT, std::vector<INT>>> followers = {{16, {16}},
                                                                   {18, {17, 18}},
                                                                   {19, {19}},
                                                                   {20, {20, 50}},
                                                                   {21, {21}},
                                                                   {27, {27, 28, 29, 51, 52}},
                                                                   {30, {30, 53, 54, 55, 56}},
                                                                   {31, {31}},
                                                                   {32, {32, 33, 34, 35, 36}}};
  // Each medical column is tried against each mask, 9 by 28 or 252 checks, so a mask that hides
  // too much fails just as one that hides too little.
  const std::vector<INT> medical = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                    30, 31, 32, 33, 34, 35, 36, 50, 51, 52, 53, 54, 55, 56};
  for (const auto& [mask, covered] : followers)
    for (const INT column : medical) {
      const bool expectMasked = std::find(covered.begin(), covered.end(), column) != covered.end();
      EXPECT_EQ(FormatClipField(Options(Mask({mask})), column, *clip) == kMaskText, expectMasked)
          << "mask " << mask << " column " << column;
    }
}

// A mask also hides whether a value is there: empty fields still show the mask text. A clip
// without the medical record differs, since its columns stay empty even with every mask on.
TEST(ClipFieldMasks, ReplaceEmptyValuesButNotAMissingRecord) {
  ClipDoubleSpec spec = FullClip();
  spec.record.medicalTexts = L"";
  spec.record.sex = 0;
  spec.record.dateOfBirth.reset();
  const ComPtr<IYolClipInfo> noValues = MakeClipDouble(spec);
  EXPECT_EQ(FormatClipField(Options(Mask({19})), kColumnSex, *noValues), kMaskText);
  EXPECT_EQ(FormatClipField(Options(), kColumnSex, *noValues), L"");
  EXPECT_EQ(FormatClipField(Options(Mask({20})), kColumnDateOfBirth, *noValues), kMaskText);
  EXPECT_EQ(FormatClipField(Options(Mask({20})), kColumnAge, *noValues), kMaskText);
  // Unmasked, a missing birth date shows dashes in its own column but leaves the age empty,
  // because there is nothing to reckon from.
  EXPECT_EQ(FormatClipField(Options(), kColumnDateOfBirth, *noValues), L"----/--/--");
  EXPECT_EQ(FormatClipField(Options(), kColumnAge, *noValues), L"");

  spec.absent = {ClipCompanion::Medical};
  const ComPtr<IYolClipInfo> noRecord = MakeClipDouble(spec);
  for (const INT column : {16, 17, 18, 19, 20, 27, 50, 56})
    EXPECT_EQ(FormatClipField(Options(kAllMasks), column, *noRecord), L"") << column;
}

struct AgeCase {
  const char* name;
  SYSTEMTIME birth;
  SYSTEMTIME reference;
  std::wstring age;
};

class Ages : public testing::TestWithParam<AgeCase> {};

// The same reference given once as the recording date and once as today.
TEST_P(Ages, AtRecordDateAndAtToday) {
  ClipDoubleSpec spec = FullClip();
  spec.record.dateOfBirth = GetParam().birth;
  spec.record.recordDate = GetParam().reference;
  const ComPtr<IYolClipInfo> atRecord = MakeClipDouble(spec);
  // The date in 1900 sits where the formatter must not look. From that reference, births in 1980
  // or 2000 would lie far ahead, and ages such as 43 or 24 could not come out.
  EXPECT_EQ(FormatClipField(Options(0, true, Date(1900, 2, 2)), kColumnAge, *atRecord), GetParam().age);
  spec.record.recordDate = Date(1900, 2, 2);
  const ComPtr<IYolClipInfo> atToday = MakeClipDouble(spec);
  EXPECT_EQ(FormatClipField(Options(0, false, GetParam().reference), kColumnAge, *atToday), GetParam().age);
}

// A year counts only once the birthday is reached: born 20 May 1980 gives 43 on 19 May 2024 and 44
// a day later. A birth on 29 February completes its year on 1 March when there is no leap day, so
// 28 February 2023 still gives 22. A birth three months after the reference gives 0, one a year
// and a day after it an empty text.
INSTANTIATE_TEST_SUITE_P(
    Birthdays, Ages,
    testing::Values(AgeCase{"DayBeforeBirthday", Date(1980, 5, 20), Date(2024, 5, 19), L"43"},
                    AgeCase{"OnBirthday", Date(1980, 5, 20), Date(2024, 5, 20), L"44"},
                    AgeCase{"LeapDayBirthOnLeapDay", Date(2000, 2, 29), Date(2024, 2, 29), L"24"},
                    AgeCase{"LeapDayBirthOnLastDayOfFebruary", Date(2000, 2, 29), Date(2023, 2, 28), L"22"},
                    AgeCase{"LeapDayBirthOnFirstOfMarch", Date(2000, 2, 29), Date(2023, 3, 1), L"23"},
                    AgeCase{"BornOnReferenceDay", Date(2024, 3, 1), Date(2024, 3, 1), L"0"},
                    AgeCase{"BornAfterReferenceWithinAYear", Date(2024, 6, 1), Date(2024, 3, 1), L"0"},
                    AgeCase{"BornAYearAfterReference", Date(2025, 3, 2), Date(2024, 3, 1), L""}),
    [](const testing::TestParamInfo<AgeCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The age does not fall back to today when the recording date is missing. With today as the
// reference the same clip gives 43, as 1 January 2024 is before the birthday in May.
TEST(ClipFieldAge, WithoutARecordingDateAtRecordDateIsEmpty) {
  ClipDoubleSpec spec = FullClip();
  spec.record.recordDate.reset();
  const ComPtr<IYolClipInfo> clip = MakeClipDouble(spec);
  EXPECT_EQ(FormatClipField(Options(0, true, Date(2024, 1, 1)), kColumnAge, *clip), L"");
  EXPECT_EQ(FormatClipField(Options(0, false, Date(2024, 1, 1)), kColumnAge, *clip), L"43");
}

TEST(ClipFieldDates, PlaceholderDatesShowAsNone) {
  ClipDoubleSpec spec = FullClip();
  // rawRecordDate takes the place of the recording date from FullClip. Both 1 January 1900 and a
  // month of 0 count as no date.
  spec.rawRecordDate = Date(1900, 1, 1);
  EXPECT_EQ(FormatClipField(Options(), kColumnRecDate, *MakeClipDouble(spec)), L"----/--/-- --:--:--");
  spec.rawRecordDate = Date(2024, 0, 5);
  EXPECT_EQ(FormatClipField(Options(), kColumnRecDate, *MakeClipDouble(spec)), L"----/--/-- --:--:--");
  spec.record.registerDate.reset();
  EXPECT_EQ(FormatClipField(Options(), kColumnRegisterDate, *MakeClipDouble(spec)), L"----/--/-- --:--:--");
  spec.absent = {ClipCompanion::Additional};
  EXPECT_EQ(FormatClipField(Options(), kColumnRegisterDate, *MakeClipDouble(spec)), L"----/--/-- --:--:--");
  EXPECT_EQ(FormatClipField(Options(), kColumnComment, *MakeClipDouble(spec)), L"");
}

TEST(ClipFieldCounts, NoneForZeroAndEmptyWithoutTheirInterface) {
  ClipDoubleSpec spec;
  spec.record.channelMovies = {1};
  // 360000 seconds are exactly 100 hours, so the hours must grow to three digits and not wrap into
  // days.
  spec.record.duration = 360000;
  // A missing interface and a count of zero are told apart: user chapters give an empty text here
  // but None for noFiles below, where the interface exists. The channel column still gives 1, as
  // the clip has a movie.
  spec.absent = {ClipCompanion::UserChapters, ClipCompanion::TagText, ClipCompanion::MultiChannel};
  const ComPtr<IYolClipInfo> clip = MakeClipDouble(spec);
  EXPECT_EQ(FormatClipField(Options(), kColumnDuration, *clip), L"100:00:00");
  EXPECT_EQ(FormatClipField(Options(), kColumnChapter, *clip), L"None");
  EXPECT_EQ(FormatClipField(Options(), kColumnUserChapter, *clip), L"");
  EXPECT_EQ(FormatClipField(Options(), kColumnTagText, *clip), L"");
  EXPECT_EQ(FormatClipField(Options(), kColumnMultiChannel, *clip), L"1");
  EXPECT_EQ(FormatClipField(Options(), kColumnMovieFileCount, *clip), L"1");
  EXPECT_EQ(FormatClipField(Options(), kColumnCatalog, *clip), L"");

  ClipDoubleSpec empty;
  empty.absent = {ClipCompanion::MultiChannel};
  const ComPtr<IYolClipInfo> noFiles = MakeClipDouble(empty);
  EXPECT_EQ(FormatClipField(Options(), kColumnMultiChannel, *noFiles), L"None");
  EXPECT_EQ(FormatClipField(Options(), kColumnMovieFileCount, *noFiles), L"0");
  EXPECT_EQ(FormatClipField(Options(), kColumnUserChapter, *noFiles), L"None");
}

// Video is tried before still image and still image before audio. The 3D bit names no type, so
// alone it gives Unknown, yet the ThreeD column still reads it.
TEST(ClipFieldTypes, FirstKnownBitNamesTheType) {
  const std::vector<std::pair<DWORD, std::wstring>> cases = {{kClipTypeVideo | kClipTypeStillImage, L"Videos"},
                                                             {kClipTypeStillImage | kClipTypeAudio, L"Still image"},
                                                             {kClipTypeAudio, L"Audio"},
                                                             {kClipType3D, L"Unknown"}};
  for (const auto& [type, text] : cases) {
    ClipDoubleSpec spec;
    spec.record.clipType = type;
    const ComPtr<IYolClipInfo> clip = MakeClipDouble(spec);
    EXPECT_EQ(FormatClipField(Options(), kColumnClipType, *clip), text);
    EXPECT_EQ(FormatClipField(Options(), kColumnThreeD, *clip), (type & kClipType3D) ? L"SbS" : L"");
  }
}

// Kilobytes round up, so 1025 bytes are 2 KB. The unit is chosen from the bytes before rounding:
// 1048575 stays at 1024 KB, and one byte more becomes 1.0 MB.
TEST(ClipFieldSizes, ByteSizeSteps) {
  const std::vector<std::pair<LONGLONG, std::wstring>> cases = {{1, L"1 KB"},
                                                                {1024, L"1 KB"},
                                                                {1025, L"2 KB"},
                                                                {1048575, L"1024 KB"},
                                                                {1048576, L"1.0 MB"},
                                                                {1073741823, L"1024.0 MB"},
                                                                {1073741824, L"1.0 GB"},
                                                                {5368709120, L"5.0 GB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatByteSize(bytes), text) << bytes;
  for (const LONGLONG unknown : {0LL, -1LL}) {
    ClipDoubleSpec spec;
    spec.record.fileSize = unknown;
    EXPECT_EQ(FormatClipField(Options(), kColumnFileSize, *MakeClipDouble(spec)), L"Unknown");
  }
}

// The 32 bits of -1 are printed as they stand, giving eight f digits without a minus sign.
TEST(ClipFieldCheckSum, NegativeSumsPrintAsUnsigned) {
  ClipDoubleSpec spec;
  spec.checkSum = -1;
  EXPECT_EQ(FormatClipField(Options(), kColumnCheckSum, *MakeClipDouble(spec)), L"0xffffffff");
}

}  // namespace
