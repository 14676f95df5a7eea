// Clip records built from content packages written at test time, read back
// through the clip interfaces the browser uses. The movies are MP4 files
// (the reader engine opens MP4 and QuickTime; MPEG-2 readers are not built).

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "ContentFixture.h"
#include "YolClipInfo.h"
#include "platform/text/Path.h"
#include "support/PreciseNow.h"
#include "support/RecordingLogWriter.h"

using platform::ComPtr;

namespace {

// Builds clip records from packages written into a test folder and reads them back through the
// clip interfaces. The usual path is a PackageSpec, changed where the test needs it, then
// WritePackage, BuildRecord and the getters of IYolClipInfo; further interfaces are asked for with
// FaceOf, which gives a null pointer when the record lacks one. BuildRecord's second argument
// chooses the duration: 0 reads the movies, 1 takes the stated recording time and opens none. The
// version in the package decides which interfaces a record has and how it lists its files.
template <typename Face>
ComPtr<Face> FaceOf(IUnknown* object) {
  ComPtr<Face> face;
  // Null when the object lacks the face.
  (void)object->QueryInterface(platform::IidOf<Face>(), face.ReleaseAndGetVoidAddress());
  return face;
}

// A std::wstring must not be built from a null pointer, so null becomes a visible text and a
// failed comparison stays readable.
std::wstring Text(LPCWSTR text) { return text ? text : L"(null)"; }

// Sets the process's time zone for one test and puts the old one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned.
    if (const char* previous = std::getenv("TZ")) saved_ = previous;
    setenv("TZ", zone, 1);
    // The C library takes up a changed TZ for certain only after this call.
    tzset();
  }
  ~ScopedTimeZone() {
    // An empty TZ and an unset one mean different zones, so a variable that was not there is
    // removed again rather than set to an empty text.
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// A wall-clock time's seconds, its fields read as if they were UTC.
std::time_t WallSeconds(const SYSTEMTIME& time) {
  // The zeroed fields include the daylight saving flag. tm counts years from 1900 and months from
  // 0, so May 2026 becomes 126 and 4. timegm, unlike mktime, pays no heed to the TZ that a test
  // has set.
  std::tm parts{};
  parts.tm_year = time.wYear - 1900;
  parts.tm_mon = time.wMonth - 1;
  parts.tm_mday = time.wDay;
  parts.tm_hour = time.wHour;
  parts.tm_min = time.wMinute;
  parts.tm_sec = time.wSecond;
  return timegm(&parts);
}

class ClipRecordTest : public ContentFixture {};

TEST_F(ClipRecordTest, VersionOneListsEveryChannelsMoviesAndCopiesItsThumbnails) {
  const auto content = Root() / "rec.hdx";
  const PackageSpec spec = MoviePackage(content, 2, 1);
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  ComPtr<IYolClipInfo> record;
  ASSERT_EQ(BuildRecord(content, 1, record), S_OK);

  EXPECT_EQ(Text(record->GetTitle()), L"rec");
  EXPECT_EQ(record->GetMovieFileCount(), 2);
  EXPECT_EQ(Text(record->GetMovieFilePath(1)), platform::WideFromPath(Root() / "rec-2.mp4"));
  // An index past the last movie gives null.
  EXPECT_EQ(record->GetMovieFilePath(2), nullptr);
  // The recording time the content states: 10:00:00 to 10:01:30.
  EXPECT_EQ(record->GetDuration(), 90);
  EXPECT_EQ(record->GetClipType(), kClipTypeContentPackage | kClipTypeVideo);
  const auto size = [](const std::filesystem::path& p) { return static_cast<LONGLONG>(std::filesystem::file_size(p)); };
  // The size is the sum over the five files listed for copying: the content file, two movies of
  // equal length and two thumbnails of 5000 bytes.
  EXPECT_EQ(record->GetFileSize(), size(content) + 2 * size(Root() / "rec-1.mp4") + 2 * 5000);

  ASSERT_EQ(record->GetChapterCount(), 2u);
  LPCWSTR still = nullptr;
  // Here -1 means a still without a place in the movie, and its path is set all the same. The
  // index past the end below also returns -1, so the return value alone does not tell the two
  // apart.
  EXPECT_EQ(record->GetChapter(0, &still), -1);
  EXPECT_EQ(Text(still), platform::WideFromPath(Root() / "rec-1.jpg"));
  EXPECT_EQ(record->GetChapter(2, &still), -1);

  auto copy = FaceOf<IYolClipCopyInfo>(record.Get());
  ASSERT_TRUE(copy);
  // One content file, two thumbnails and two movies, in that order.
  ASSERT_EQ(copy->GetCopyPathCount(), 5u);
  EXPECT_EQ(Text(copy->GetCopyPath(0)), platform::WideFromPath(content));
  EXPECT_EQ(Text(copy->GetCopyPath(2)), platform::WideFromPath(Root() / "rec-2.jpg"));
  EXPECT_EQ(Text(copy->GetCopyPath(4)), platform::WideFromPath(Root() / "rec-2.mp4"));
  EXPECT_EQ(copy->GetCopyPath(5), nullptr);
  // A version 1 record refuses these two interfaces, so callers have to test for null before using
  // them.
  EXPECT_FALSE(FaceOf<IYolClipMultiChannelMovieInfo>(record.Get()));
  EXPECT_FALSE(FaceOf<IYolClipTagTextInfo>(record.Get()));

  auto additional = FaceOf<IYolClipAdditionalInfo>(record.Get());
  ASSERT_TRUE(additional);
  EXPECT_EQ(additional->GetClipValid(), kClipValid);
}

TEST_F(ClipRecordTest, VersionTwoReadsMovieDurationsPerChannelWhenTheSettingSaysSo) {
  const auto content = Root() / "three.hdx";
  PackageSpec spec = MoviePackage(content, 3, 2);
  // Given with zeta first; the record hands out alpha first.
  spec.channels[0].remarks = {L"zeta", L"alpha"};
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  ComPtr<IYolClipInfo> record;
  ASSERT_EQ(BuildRecord(content, 0, record), S_OK);

  auto channels = FaceOf<IYolClipMultiChannelMovieInfo>(record.Get());
  ASSERT_TRUE(channels);
  ASSERT_EQ(channels->GetChannelCount(), 3u);
  LONG value = 0;
  // Channels and movies count from 0, so 2 is the last of the three channels, and 3 is refused
  // below.
  ASSERT_EQ(channels->GetMovieDuration(2, 0, &value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(channels->GetChannelDuration(1, &value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(channels->GetMovieCount(3, &value), E_INVALIDARG);
  EXPECT_EQ(channels->GetMovieDuration(0, 1, &value), E_INVALIDARG);
  // Movie durations, not the stated 90 s of recording.
  EXPECT_EQ(record->GetDuration(), 2);
  // Three channels hold a movie each, yet one is counted here. Version 1 counts the movies of all
  // channels; in version 2 the others are reached through the channel interface and the copy list.
  EXPECT_EQ(record->GetMovieFileCount(), 1);

  auto copy = FaceOf<IYolClipCopyInfo>(record.Get());
  // The content file, three thumbnails and three movies; the last index, 6, is the third channel's
  // movie.
  EXPECT_EQ(copy->GetCopyPathCount(), 1u + 3u + 3u);
  EXPECT_EQ(Text(copy->GetCopyPath(6)), platform::WideFromPath(Root() / "three-3.mp4"));

  auto tags = FaceOf<IYolClipTagTextInfo>(record.Get());
  ASSERT_TRUE(tags);
  ASSERT_EQ(tags->GetTagCount(), 2u);
  EXPECT_EQ(Text(tags->GetTagText(0)), L"alpha");
  EXPECT_EQ(tags->GetTagType(1), 0);
  // Past the end the type is -1, which keeps it apart from the valid type 0.
  EXPECT_EQ(tags->GetTagType(2), -1);
}

TEST_F(ClipRecordTest, RecordingTimeSettingOpensNoMovie) {
  const auto content = Root() / "quick.hdx";
  PackageSpec spec = MoviePackage(content, 1, 2);
  // The named file exists but holds no movie, so an attempt to open it would leave a trace in the
  // log.
  spec.channels[0].movies[0][0].file = L"not-a-movie.mp4";
  PutFile(Root() / "not-a-movie.mp4", 100);
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  auto log = RecordingLogWriter::Create();
  ComPtr<IYolClipInfo> record;
  ASSERT_EQ(BuildRecord(content, 1, record, nullptr, log.Get()), S_OK);
  EXPECT_EQ(record->GetMovieFileCount(), 1);
  EXPECT_EQ(record->GetDuration(), 90);
  // This has to be checked before the second build, which writes to the same log.
  EXPECT_FALSE(log->Mentions(L"file reader open"));

  // With movie durations, a file the reader cannot open is left out.
  ASSERT_EQ(BuildRecord(content, 0, record, nullptr, log.Get()), S_OK);
  EXPECT_EQ(record->GetMovieFileCount(), 0);
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Warn, L"file reader open failed"), 1);
}

TEST_F(ClipRecordTest, TitleTypeAndThreeDimensionalFlag) {
  struct Case {
    const char* name;
    LONG version;
    std::wstring contentName;
    std::wstring stereo;
    std::wstring expectedTitle;
    DWORD expectedType;
  };
  // An empty content name falls back on the file name without its extension. The side-by-side mark
  // sets the 3D flag in version 3 and is ignored in version 1.
  const Case cases[] = {
      {"named", 2, L"Surgery", L"", L"Surgery", kClipTypeContentPackage | kClipTypeStillImage},
      {"unnamed", 2, L"", L"", L"unnamed", kClipTypeContentPackage | kClipTypeStillImage},
      {"sideBySide", 3, L"x", L"SBS", L"x", kClipTypeContentPackage | kClipTypeStillImage | kClipType3D},
      {"sideBySideV1", 1, L"x", L"SBS", L"x", kClipTypeContentPackage | kClipTypeStillImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto content = Root() / (std::string(c.name) + ".hdx");
    PutFile(Root() / "still.jpg", 6000);
    PackageSpec spec;
    spec.version = c.version;
    spec.name = c.contentName;
    ChannelSpec channel;
    channel.stills = {StillSpec{L"still.jpg", {}, c.stereo}};
    spec.channels = {channel};
    ASSERT_EQ(WritePackage(content, spec), S_OK);
    ComPtr<IYolClipInfo> record;
    ASSERT_EQ(BuildRecord(content, 1, record), S_OK);
    EXPECT_EQ(Text(record->GetTitle()), c.expectedTitle);
    EXPECT_EQ(record->GetClipType(), c.expectedType);
    auto setter = FaceOf<IYolClipInfoSetter>(record.Get());
    // The bit 0x10000 is dropped and the remaining 0x2345 is added to the type the record worked
    // out; what was set before stays set.
    setter->SetClipType(0x12345);
    EXPECT_EQ(record->GetClipType(), c.expectedType | 0x2345);
    EXPECT_EQ(setter->SetFileSize(1), E_NOTIMPL);
  }
}

TEST_F(ClipRecordTest, StillsArePlacedByTheirFirstLinkedMovie) {
  const auto content = Root() / "marks.hdx";
  for (const char* movie : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) PutMovie(Root() / movie);
  ChannelSpec channel;
  // The first movie has two items of 2000 and 3000, so the second movie starts at 5000 and the
  // third at 5000 + 4000 = 9000. The third has a frame rate of 0, by which no frame count can be
  // divided.
  channel.movies = {
      {Movie(L"a.mp4", 2000), Movie(L"b.mp4", 3000)},
      {Movie(L"c.mp4", 4000)},
      {Movie(L"d.mp4", 1000, 0.0)},
  };
  struct Case {
    const char* name;
    std::vector<LinkSpec> links;
    LONG expected;
  };
  // A link names the movie and the item in it, both from 1, then a time offset and a frame offset.
  // In the second case 50 frames come to 2000 and the time offset 7 is ignored. In the third, 25
  // frames give 1000 and the first item before it adds 2000.
  const Case cases[] = {
      {"time offset of index -1", {{1, -1, 500, 99}}, 500},
      {"first item by frames", {{1, 1, 7, 50}}, 2000},
      {"second item adds the first", {{1, 2, 7, 25}}, 1000 + 2000},
      {"second movie adds the first movie", {{2, 1, 7, 0}}, 0 + 5000},
      {"zero frame rate uses the time offset", {{3, 1, 250, 0}}, 250 + 9000},
      {"index 0 uses the time offset", {{1, 0, 300, 10}}, 300},
      {"index below -1 without time offset is unplaced", {{1, -5, std::nullopt, 10}}, -1},
      {"index past the movies uses the time offset", {{1, 99, 10, 10}}, 10},
      {"no link is unplaced", {}, -1},
      {"only the first link counts", {{1, -1, 40, std::nullopt}, {1, -1, 80, std::nullopt}}, 40},
  };
  // One still for each case, in the same order, so that chapter i can be compared with case i. The
  // channel is copied into the package after this loop, once the stills are in it.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::wstring still = L"s" + std::to_wstring(i) + L".jpg";
    PutFile(Root() / platform::PathFromWide(still), 100);
    channel.stills.push_back({still, cases[i].links, L""});
  }
  PackageSpec spec;
  spec.channels = {channel};
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  ComPtr<IYolClipInfo> record;
  ASSERT_EQ(BuildRecord(content, 1, record), S_OK);
  ASSERT_EQ(record->GetChapterCount(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    LPCWSTR path = nullptr;
    EXPECT_EQ(record->GetChapter(static_cast<ULONG>(i), &path), cases[i].expected) << cases[i].name;
    EXPECT_EQ(Text(path), platform::WideFromPath(Root() / ("s" + std::to_string(i) + ".jpg")));
  }
}

TEST_F(ClipRecordTest, NamesThatLeaveThePackageFolderAreMissingFiles) {
  const auto package = Root() / "package";
  const auto content = package / "rec.hdx";
  PutMovie(Root() / "outside.mp4");
  PutMovie(package / "inside.mp4");
  // This file and outside.mp4 really exist, so they are left out for where they lie and not for
  // being absent.
  PutFile(Root() / "secret.jpg", 5000);
  PackageSpec spec;
  ChannelSpec channel;
  // A backslash separates folders here just as a slash does.
  channel.thumbnail = L"..\\secret.jpg";
  channel.movies = {
      {Movie(L"../outside.mp4"), Movie(L"sub/../inside.mp4"), Movie(platform::WideFromPath(Root() / "outside.mp4"))}};
  spec.channels = {channel};
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  auto log = RecordingLogWriter::Create();
  ComPtr<IYolClipInfo> record;
  ASSERT_EQ(BuildRecord(content, 1, record, nullptr, log.Get()), S_OK);
  ASSERT_EQ(record->GetMovieFileCount(), 2);
  // The folder "sub" was never made: the name is resolved as text, and the path comes back without
  // the detour.
  EXPECT_EQ(Text(record->GetMovieFilePath(0)), platform::WideFromPath(package / "inside.mp4"));
  // An absolute name is the recorder's own choice and stays.
  EXPECT_EQ(Text(record->GetMovieFilePath(1)), platform::WideFromPath(Root() / "outside.mp4"));
  EXPECT_EQ(record->GetChapterCount(), 0u);
  // One warning for the thumbnail and one for the first movie.
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Warn, L"outside the content folder"), 2);
}

TEST_F(ClipRecordTest, MedicalInformationAndCommentsAreCopied) {
  const auto content = Root() / "patient.hdx";
  PackageSpec spec = MoviePackage(content, 1, 2);
  spec.patientId = L"P-0042";
  spec.place = L"Room 3";
  spec.comments = {L"first", L"", L"second"};
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  ComPtr<IYolClipInfo> record;
  ASSERT_EQ(BuildRecord(content, 1, record), S_OK);
  auto medical = FaceOf<IYolClipMedicalInfo>(record.Get());
  ASSERT_TRUE(medical);
  EXPECT_EQ(Text(medical->GetPatientID()), L"P-0042");
  EXPECT_EQ(Text(medical->GetOperationRoom()), L"Room 3");
  // Comments are joined with a semicolon, and the empty one leaves no gap between two of them.
  EXPECT_EQ(Text(FaceOf<IYolClipAdditionalInfo>(record.Get())->GetComment()), L"first;second");
}

TEST_F(ClipRecordTest, DicomInformationIsCopiedIntoVersionTwoRecordsOnly) {
  for (const LONG version : {1, 2}) {
    SCOPED_TRACE(version);
    const auto content = Root() / ("dicom" + std::to_string(version) + ".hdx");
    PackageSpec spec = MoviePackage(content, 1, version);
    spec.accessionNumber = L"ACC-99";
    spec.modality = L"ES";
    ASSERT_EQ(WritePackage(content, spec), S_OK);
    ComPtr<IYolClipInfo> record;
    ASSERT_EQ(BuildRecord(content, 1, record), S_OK);
    auto dicom = FaceOf<IYolClipDicomInfo>(record.Get());
    ASSERT_EQ(static_cast<bool>(dicom), version == 2);
    // Version 1 has no such interface, so there is nothing more to read.
    if (!dicom) continue;
    EXPECT_EQ(Text(dicom->GetAccessionNumber()), L"ACC-99");
    // The package states the modality directly; the record gives it out through a single scheduled
    // step.
    ASSERT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 1);
    ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
    ASSERT_EQ(dicom->GetScheduledProcedureStepSequence(0, step.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(Text(step->GetModality()), L"ES");
  }
}

TEST_F(ClipRecordTest, StopEndsTheBuildWithoutARecord) {
  const auto content = Root() / "stopped.hdx";
  ASSERT_EQ(WritePackage(content, MoviePackage(content, 1, 2)), S_OK);
  // The event is already set when the build begins, and being a manual one it stays set however
  // often it is looked at.
  platform::Event stop(platform::Event::ResetMode::Manual, true);
  ComPtr<IYolClipInfo> record;
  EXPECT_EQ(BuildRecord(content, 0, record, &stop), E_ABORT);
  EXPECT_FALSE(record);
}

TEST_F(ClipRecordTest, PresetsAreKeptOncePerId) {
  const auto content = Root() / "presets.hdx";
  ASSERT_EQ(WritePackage(content, MoviePackage(content, 1, 2)), S_OK);
  ComPtr<IYolClipInfo> record;
  ASSERT_EQ(BuildRecord(content, 1, record), S_OK);
  auto setter = FaceOf<IYolClipInfoSetter>(record.Get());
  const GUID other = platform::MakeGuid("99999999-2222-3333-4444-555555555555");
  ASSERT_EQ(setter->AddPreset(L"Other", &other), S_OK);
  ASSERT_EQ(setter->AddPreset(L"Again", &other), S_OK);
  // The second AddPreset succeeds but adds nothing, and the first name for the id stays. "Other"
  // is at index 1 because the package brings one preset of its own.
  ASSERT_EQ(record->GetPresetCount(), 2u);
  EXPECT_EQ(Text(record->GetPresetName(1)), L"Other");
  EXPECT_EQ(record->GetPresetName(2), nullptr);
  // Past the end the name is null, but the id pointer still points to a zeroed GUID and can be
  // read.
  EXPECT_EQ(*record->GetPresetGuid(2), GUID{});
}

TEST_F(ClipRecordTest, RecordedDurationComesFromTheStatedTimes) {
  struct Case {
    const char* name;
    LONG version;
    std::optional<SYSTEMTIME> start, end, startUtc, endUtc;
    LONG expected;
  };
  const SYSTEMTIME nine = MakeTime(2026, 5, 1, 9, 0, 0);
  const SYSTEMTIME later = MakeTime(2026, 5, 1, 9, 2, 5);
  const SYSTEMTIME old = MakeTime(1899, 12, 31, 23, 0, 0);
  // Month 13 is no date, so the difference cannot be taken.
  const SYSTEMTIME badMonth = MakeTime(2026, 13, 1, 9, 0, 0);
  // From 9:00:00 to 9:02:05 is 2 * 60 + 5 = 125 seconds. In the UTC case one missing local time is
  // enough to turn to the UTC pair. An end before the start gives 0 and no negative length.
  const Case cases[] = {
      {"local times", 2, nine, later, std::nullopt, std::nullopt, 125},
      {"UTC times when local ones are missing", 2, std::nullopt, later, nine, later, 125},
      {"end before start", 2, later, nine, std::nullopt, std::nullopt, 0},
      // Without usable times, version 2 falls back on its movies' length (not read
      // here) and version 1 knows none.
      {"before 1900, version 2", 2, old, later, std::nullopt, std::nullopt, 0},
      {"before 1900, version 1", 1, old, later, std::nullopt, std::nullopt, 0},
      {"no calendar date", 3, nine, badMonth, std::nullopt, std::nullopt, 0},
      {"no times", 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto content = Root() / (std::string(c.name) + ".hdx");
    PackageSpec spec = MoviePackage(content, 1, c.version);
    // The four times replace those of MoviePackage even when empty; its own 90 seconds would
    // otherwise show through.
    spec.start = c.start;
    spec.end = c.end;
    spec.startUtc = c.startUtc;
    spec.endUtc = c.endUtc;
    ASSERT_EQ(WritePackage(content, spec), S_OK);
    ComPtr<IYolClipInfo> record;
    ASSERT_EQ(BuildRecord(content, 1, record), S_OK);
    EXPECT_EQ(record->GetDuration(), c.expected);
  }
}

TEST_F(ClipRecordTest, RecordDatePrefersTheUtcStartInLocalTime) {
  // In a POSIX zone text the sign is reversed: JST-9 is nine hours ahead of UTC.
  const ScopedTimeZone tokyo("JST-9");
  const auto content = Root() / "dated.hdx";
  PackageSpec spec = MoviePackage(content, 1, 2);
  spec.start = MakeTime(2026, 5, 1, 8, 0, 0);
  // 23:30 UTC on April 30 is 08:30 on May 1 in this zone. The local start says 08:00, so the
  // minutes tell which of the two was used.
  spec.startUtc = MakeTime(2026, 4, 30, 23, 30, 0);
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  ComPtr<IYolClipInfo> record;
  ASSERT_EQ(BuildRecord(content, 1, record), S_OK);
  SYSTEMTIME date{};
  EXPECT_EQ(record->GetRecordDate(&date), S_OK);
  EXPECT_EQ(date.wYear, 2026);
  EXPECT_EQ(date.wMonth, 5);
  EXPECT_EQ(date.wDay, 1);
  EXPECT_EQ(date.wHour, 8);
  EXPECT_EQ(date.wMinute, 30);

  // Without the UTC start the local one is taken as it stands.
  spec.startUtc.reset();
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  ASSERT_EQ(BuildRecord(content, 1, record), S_OK);
  EXPECT_EQ(record->GetRecordDate(&date), S_OK);
  EXPECT_EQ(date.wHour, 8);
  EXPECT_EQ(date.wMinute, 0);
}

TEST_F(ClipRecordTest, TheRegisterDateIsTheLocalTimeTheRecordWasBuilt) {
  const ScopedTimeZone tokyo("JST-9");
  constexpr std::time_t kTokyoOffset = 9 * 3600;
  const auto content = Root() / "registered.hdx";
  ASSERT_EQ(WritePackage(content, MoviePackage(content, 1, 2)), S_OK);
  ComPtr<IYolClipInfo> record;
  const std::time_t before = PreciseNow();
  ASSERT_EQ(BuildRecord(content, 1, record), S_OK);
  const std::time_t after = PreciseNow();

  SYSTEMTIME registered{};
  ASSERT_EQ(FaceOf<IYolClipAdditionalInfo>(record.Get())->GetRegisterDate(&registered), S_OK);
  // WallSeconds reads the local fields as UTC, which puts the result nine hours ahead of the real
  // time. The bounds taken before and after the build are moved by the same amount.
  const std::time_t wall = WallSeconds(registered);
  EXPECT_GE(wall, before + kTokyoOffset);
  EXPECT_LE(wall, after + kTokyoOffset);
  std::tm day{};
  // The nine hours are already in the value, so it is split as UTC; a local conversion would add
  // them twice.
  gmtime_r(&wall, &day);
  EXPECT_EQ(registered.wDayOfWeek, day.tm_wday);
  EXPECT_LT(registered.wMilliseconds, 1000);
}

}  // namespace
