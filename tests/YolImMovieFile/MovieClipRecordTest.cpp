// The movie clip records: what they take from the reader and from the file,
// and their faces.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "MovieMedia.h"
#include "RovaReader.h"
#include "RovaVideoInfo.h"
#include "YolImMovieFile/CClipInfoParser.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

using platform::ComPtr;

namespace {

// A reader that states a frame count, a rate and a video format code.
class StatedReader final : public platform::ComObject<IRovaFileReader> {
 public:
  // The rate is a packed pair, numerator first, as RovaMakePair builds it. Audio and container are
  // fixed in GetStreamFormat, so a test varies just these three values.
  static ComPtr<StatedReader> Create(INT frames, UINT64 rate, UINT videoCode) {
    ComPtr<StatedReader> reader(new StatedReader());
    reader->frames_ = frames;
    reader->videoCode_ = videoCode;
    CreateRovaVideoInfo(reader->video_.ReleaseAndGetAddressOf(), nullptr);
    reader->video_->SetFrameRate(rate);
    return reader;
  }

  // Opens nothing and ignores the path, so a record's size and dates can come only from the file
  // on disk, and its frame count, rate and format only from here.
  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT GetPath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override {
    *format = {videoCode_, RovaAudio_None, RovaContainer_Mp4};
    return S_OK;
  }
  // The comma operator runs the copy first and then yields S_OK as the result.
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override { return video_.CopyTo(out), S_OK; }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT* frames) noexcept override {
    *frames = frames_;
    return S_OK;
  }
  HRESULT GetAudioInfo(IRovaAudioInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

 private:
  INT frames_ = 0;
  UINT videoCode_ = RovaVideo_H264;
  ComPtr<IRovaVideoInfo> video_;
};

class MovieClipRecordTest : public ::testing::Test {
 protected:
  // Later tests rely on these values: the stem Case12 is the expected title, 3000 bytes the
  // expected size, and Knee the first preset.
  void SetUp() override {
    origin_.presetName = L"Knee";
    origin_.presetId = platform::MakeGuid("11111111-2222-4333-8444-555555555555");
    origin_.importerName = L"Movie File";
    origin_.importerId = platform::MakeGuid("49645F4A-CC8F-4207-971A-355E29926B3A");
    origin_.log = writer_.Get();
    file_ = folder_.File("Case12.mp4");
    std::ofstream(file_, std::ios::binary) << std::string(3000, 'x');
  }

  // Makes a record of file_ with the chosen class. The reader may be null, as the status 2 tests
  // pass it. A failure here is recorded without stopping the test, so callers that go on to use
  // the clip can assert it first.
  template <typename Record = CMovieClipInfoParser>
  ComPtr<IYolClipInfo> Make(IRovaFileReader* reader, LONG status, DWORD checkSum = 0x1234) {
    ComPtr<IYolClipInfo> clip;
    EXPECT_EQ(CreateMovieClipRecord<Record>(clip.ReleaseAndGetAddressOf(), origin_, platform::WideFromPath(file_),
                                            reader, status, checkSum),
              S_OK);
    return clip;
  }
  // Sets the file's last write to the given local time.
  void SetLastWrite(int year, int month, int day, int hour, int minute, int second) {
    // std::tm counts years from 1900 and months from 0, so March 2024 is 124 and 2. The -1 in
    // tm_isdst lets mktime decide whether daylight saving applies.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    // The first entry is the access time, the second the last write. Dates before 1970 give
    // negative seconds.
    const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);
  }
  static ComPtr<IYolClipAdditionalInfo> InfoOf(IYolClipInfo* clip) {
    ComPtr<IYolClipAdditionalInfo> info;
    EXPECT_EQ(clip->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress()), S_OK);
    return info;
  }

  TemporaryFolder folder_;
  std::filesystem::path file_;
  ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  MovieClipOrigin origin_;
};

// The result is cut to whole seconds: 900 × 1001 / 30000 is 30.03 and gives 30, 899 frames give
// 29.997 and so 29. The last case comes to about 2.1 × 10¹² seconds, which no LONG holds, and is
// capped at 2147483647.
TEST_F(MovieClipRecordTest, TheDurationIsTheDenominatorTimesTheFramesOverTheNumerator) {
  struct Case {
    INT frames;
    UINT64 rate;
    LONG seconds;
  };
  const Case cases[] = {
      {900, RovaMakePair(30000, 1001), 30},
      {899, RovaMakePair(30000, 1001), 29},
      {50, RovaMakePair(25, 1), 2},
      {2147483647, RovaMakePair(1, 1000), 2147483647},
  };
  for (const Case& c : cases) {
    const ComPtr<IYolClipInfo> clip = Make(StatedReader::Create(c.frames, c.rate, RovaVideo_H264).Get(), 1);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetDuration(), c.seconds) << c.frames;
  }
}

// Checks the same calculation with the real reader, whose frame count and rate come from a media
// file instead of stated values.
TEST_F(MovieClipRecordTest, ARealThirtySecondRecordingReadsAsThirtySeconds) {
  ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(reader->Open(platform::WideFromPath(MediaFile(MovieMedia::Long30s)).c_str(), 0, nullptr, nullptr), S_OK);
  const ComPtr<IYolClipInfo> clip = Make(reader.Get(), 1);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->GetDuration(), 30);
  EXPECT_EQ(clip->GetClipType(), kClipTypeVideo);
}

// The numerator is the divisor, so 0 must be caught before the division. The record is still made,
// with one warning.
TEST_F(MovieClipRecordTest, ARateWithoutNumeratorLeavesTheDurationZeroAndIsLogged) {
  const ComPtr<IYolClipInfo> clip = Make(StatedReader::Create(900, RovaMakePair(0, 1001), RovaVideo_H264).Get(), 1);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->GetDuration(), 0);
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Warn, L"movie states no frame rate"), 1);
}

// The last write at 10:00:30 less 30 seconds is 10:00:00. The whole-second duration is subtracted,
// not the exact 30.03, which would give 09:59:59.970 and a nonzero millisecond field. Both times
// are local.
TEST_F(MovieClipRecordTest, TheRecordDateIsTheLastWriteLessTheDuration) {
  SetLastWrite(2024, 3, 5, 10, 0, 30);
  const ComPtr<IYolClipInfo> clip = Make(StatedReader::Create(900, RovaMakePair(30000, 1001), RovaVideo_H264).Get(), 1);
  SYSTEMTIME date{};
  ASSERT_EQ(clip->GetRecordDate(&date), S_OK);
  EXPECT_EQ(date.wYear, 2024);
  EXPECT_EQ(date.wMonth, 3);
  EXPECT_EQ(date.wDay, 5);
  EXPECT_EQ(date.wHour, 10);
  EXPECT_EQ(date.wMinute, 0);
  EXPECT_EQ(date.wSecond, 0);
  EXPECT_EQ(date.wMilliseconds, 0);
  EXPECT_EQ(date.wDayOfWeek, 2) << "a Tuesday";
}

// A date that cannot be given costs the record just the date: creation succeeds, and the size is
// still read.
TEST_F(MovieClipRecordTest, AFileWrittenBefore1970IsAClipWithoutARecordDate) {
  SetLastWrite(1965, 6, 1, 12, 0, 0);
  const ComPtr<IYolClipInfo> clip = Make(nullptr, 2);
  ASSERT_TRUE(clip);
  SYSTEMTIME date{};
  EXPECT_EQ(clip->GetRecordDate(&date), E_FAIL);
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Warn, L"no record date"), 1);
  EXPECT_EQ(clip->GetFileSize(), 3000);
}

TEST_F(MovieClipRecordTest, AStatusTwoRecordIsHiddenAndTakesOnlyWhatTheFileStates) {
  // Taken at its word, this reader would give 900 / 25 = 36 seconds and a still image. The zero
  // duration and the video type below show that a status 2 record leaves the reader's values
  // aside.
  const ComPtr<IYolClipInfo> clip = Make(StatedReader::Create(900, RovaMakePair(25, 1), RovaVideo_Jpeg).Get(), 2);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->GetDuration(), 0);
  EXPECT_EQ(clip->GetClipType(), kClipTypeVideo);
  EXPECT_EQ(InfoOf(clip.Get())->GetClipValid(), 2);
  EXPECT_EQ(InfoOf(clip.Get())->GetHideFlag(), 1);
  EXPECT_EQ(std::wstring(clip->GetTitle()), L"Case12");
  EXPECT_EQ(clip->GetFileSize(), 3000);
  SYSTEMTIME date{};
  EXPECT_EQ(clip->GetRecordDate(&date), S_OK);
  SYSTEMTIME registered{};
  EXPECT_EQ(InfoOf(clip.Get())->GetRegisterDate(&registered), S_OK);
}

TEST_F(MovieClipRecordTest, AStillImageRecordHasItsOwnPathAsItsOneChapter) {
  const ComPtr<IYolClipInfo> still = Make(StatedReader::Create(1, RovaMakePair(25, 1), RovaVideo_Jpeg).Get(), 1);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->GetClipType(), kClipTypeStillImage);
  ASSERT_EQ(still->GetChapterCount(), 1u);
  LPCWSTR path = nullptr;
  // The return value is 0 for a chapter that exists and -1 for one that does not; the text comes
  // back through the pointer.
  EXPECT_EQ(still->GetChapter(0, &path), 0);
  EXPECT_EQ(std::wstring(path), platform::WideFromPath(file_));

  // The same reader and file with the base class: the still type is decided there, the chapter is
  // not.
  const ComPtr<IYolClipInfo> base =
      Make<CClipInfoParser>(StatedReader::Create(1, RovaMakePair(25, 1), RovaVideo_Jpeg).Get(), 1);
  EXPECT_EQ(base->GetClipType(), kClipTypeStillImage);
  EXPECT_EQ(base->GetChapterCount(), 0u) << "only the movie record class adds the chapter";

  const ComPtr<IYolClipInfo> movie = Make(StatedReader::Create(50, RovaMakePair(25, 1), RovaVideo_H264).Get(), 1);
  // A preset value shows that a failed GetChapter leaves the caller's pointer alone.
  LPCWSTR untouched = L"untouched";
  EXPECT_EQ(movie->GetChapter(0, &untouched), -1);
  EXPECT_EQ(std::wstring(untouched), L"untouched");
}

// Project path, movie path 0 and copy path 0 share one value. SetProjectPath declines with S_FALSE
// and changes nothing, while setting movie path 0 is the way to rename and shows in all three.
// Reading past the one entry gives null; writing there gives E_INVALIDARG.
TEST_F(MovieClipRecordTest, OneFileIsTheProjectTheOnlyMovieAndTheOnlyCopy) {
  const ComPtr<IYolClipInfo> clip = Make(nullptr, 2);
  EXPECT_EQ(clip->GetMovieFileCount(), 1);
  EXPECT_EQ(std::wstring(clip->GetMovieFilePath(0)), platform::WideFromPath(file_));
  EXPECT_EQ(clip->GetMovieFilePath(1), nullptr);
  ComPtr<IYolClipCopyInfo> copies;
  ASSERT_EQ(clip->QueryInterface(IID_IYolClipCopyInfo, copies.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_EQ(copies->GetCopyPathCount(), 1u);
  EXPECT_EQ(copies->GetCopyPath(1), nullptr);

  ComPtr<IYolClipInfoPathSetter> paths;
  ASSERT_EQ(clip->QueryInterface(IID_IYolClipInfoPathSetter, paths.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_EQ(paths->SetProjectPath(L"/elsewhere.mp4"), S_FALSE);
  EXPECT_EQ(std::wstring(clip->GetProjectPath()), platform::WideFromPath(file_));
  EXPECT_EQ(paths->SetMovieFilePath(1, L"/x.mp4"), E_INVALIDARG);
  EXPECT_EQ(paths->SetMovieFilePath(0, L"/renamed.mp4"), S_OK);
  EXPECT_EQ(std::wstring(clip->GetProjectPath()), L"/renamed.mp4");
  EXPECT_EQ(std::wstring(copies->GetCopyPath(0)), L"/renamed.mp4");
}

TEST_F(MovieClipRecordTest, PresetsAreListedOncePerGuid) {
  const ComPtr<IYolClipInfo> clip = Make(nullptr, 2);
  ComPtr<IYolClipInfoSetter> setter;
  ASSERT_EQ(clip->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress()), S_OK);
  // The GUID decides, not the name: Knee already holds this id from SetUp, so the call succeeds
  // and adds nothing. With Hip the list then has two entries.
  EXPECT_EQ(setter->AddPreset(L"Again", &origin_.presetId), S_OK);
  const GUID other = platform::MakeGuid("66666666-7777-4888-8999-AAAAAAAAAAAA");
  EXPECT_EQ(setter->AddPreset(L"Hip", &other), S_OK);
  ASSERT_EQ(clip->GetPresetCount(), 2u);
  EXPECT_EQ(std::wstring(clip->GetPresetName(0)), L"Knee");
  EXPECT_EQ(*clip->GetPresetGuid(1), other);
  EXPECT_EQ(clip->GetPresetName(2), nullptr);
  // Past the end the two getters differ: the name is null, but the GUID pointer stays valid and
  // refers to an all-zero GUID.
  ASSERT_TRUE(clip->GetPresetGuid(2));
  EXPECT_EQ(*clip->GetPresetGuid(2), GUID{});
  // The size belongs to the file, so the setter refuses and the 3000 bytes remain.
  EXPECT_EQ(setter->SetFileSize(5), E_NOTIMPL);
  EXPECT_EQ(clip->GetFileSize(), 3000);
}

TEST_F(MovieClipRecordTest, TheRecordAnswersItsLogWriterAndUserFacesAndNothingElse) {
  const ComPtr<IYolClipInfo> clip = Make(nullptr, 2);
  ComPtr<IJovLogWriter> log;
  EXPECT_EQ(clip->QueryInterface(IID_IJovLogWriter, log.ReleaseAndGetVoidAddress()), S_OK);
  // The face handed out is the very writer given in the origin, not an object of the record's own.
  EXPECT_EQ(log.Get(), static_cast<IJovLogWriter*>(writer_.Get()));
  ComPtr<IYolClipUserMovieInOutInfo> inOut;
  EXPECT_EQ(clip->QueryInterface(IID_IYolClipUserMovieInOutInfo, inOut.ReleaseAndGetVoidAddress()), S_OK);
  // Starts as a non-null pointer, so the null check below shows that a refused QueryInterface
  // cleared it, as COM requires.
  void* other = &other;
  EXPECT_EQ(clip->QueryInterface(IID_IYolClipMultiChannelMovieInfo, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
