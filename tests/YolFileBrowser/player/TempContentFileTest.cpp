// The temporary content file the player opens: its name, the copy of a
// content package's own file with credentials and absolute paths, the file
// written from the record for other clips, their failures, and the
// clean-up by age.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "PaxContentParser.h"
#include "PlayerTestClips.h"
#include "YolClipInfoHdxWriter.h"
#include "YolFileBrowser/player/ContentPaths.h"
#include "YolFileBrowser/player/TempContentFile.h"
#include "common/content/ContentParserClient.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TemporaryFolder.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// Clips with either of the first two importers and an .hdx project have that file copied; a clip
// with the third importer gets a file written from its record.
constexpr GUID kPackageImporter = platform::MakeGuid("A6748FA3-EA03-4543-ADA4-EB25BFE3951E");
constexpr GUID kSecondContentImporter = platform::MakeGuid("B85B8E94-127C-4789-9C51-E5AFB2CB5BE6");
constexpr GUID kMovieImporter = platform::MakeGuid("11111111-2222-3333-4444-555555555555");

// The name is the path's last part without extension, an underscore, eight hex digits and ".hdx".
// The hash covers the whole path, so "case 1" in /rec and in /other give different files. The
// emoji lies beyond 16 bits and is hashed as two UTF-16 units, even where wchar_t is wider.
TEST(TempContentFileNameTest, NameAndFnv1aHashOfTheUtf16Path) {
  // Hashes computed apart from the code, by a short script over the paths'
  // UTF-16LE bytes.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"D:\\Rec\\case 1.hdx", L"case 1_042f28e8.hdx"},
      {L"/rec/case 1.hdx", L"case 1_bbaf0eb6.hdx"},
      {L"/other/case 1.hdx", L"case 1_834a8db6.hdx"},
      {L"/rec/\u00fc\U0001F600.hdx", L"\u00fc\U0001F600_5012ab40.hdx"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(TempContentFileName(path), name);
}

TEST(TempContentFileNameTest, ALongNameIsCutToFitTheFileSystem) {
  // Each of these letters takes two bytes in UTF-8, so the uncut stem alone would need 600 of the
  // 255 bytes allowed.
  const std::wstring name = TempContentFileName(L"/rec/" + std::wstring(300, L'\u00e9') + L".hdx");
  EXPECT_LE(platform::WideToUtf8(name).size(), 255u);
  EXPECT_EQ(name.substr(0, 3), L"\u00e9\u00e9\u00e9");
  // The cut must come off the stem, never the tail: underscore, eight hex digits and ".hdx" make 1
  // + 8 + 4 = 13 characters. That leaves 242 bytes, or at most 121 of the two-byte letters.
  EXPECT_EQ(name.size() - name.find(L'_'), 13u);
}

TEST(ContentPathsTest, RelativePathsOfEitherFormJoinTheFolder) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* relative;
    const wchar_t* joined;
  };
  // The folder decides which separator the result uses. In the third case "x" and the first ".."
  // cancel out, and the second ".." removes "sub". Surplus ".." parts stop at the root, which for
  // a server path is the share: the first takes away "rec" and the second has no effect.
  const Case cases[] = {
      {L"D:\\Rec", L"media\\a.mp4", L"D:\\Rec\\media\\a.mp4"},
      {L"/rec", L"media\\a.mp4", L"/rec/media/a.mp4"},
      {L"/rec/sub", L"./x/../../a.mp4", L"/rec/a.mp4"},
      {L"/rec", L"../../../a.mp4", L"/a.mp4"},
      {L"\\\\server\\share\\rec", L"..\\..\\a.mp4", L"\\\\server\\share\\a.mp4"},
      {L"/", L"a.mp4", L"/a.mp4"},
  };
  for (const Case& c : cases) EXPECT_EQ(CombineContentPath(c.folder, c.relative), c.joined) << c.relative;
  // One leading slash or backslash is enough, and a drive counts with either letter case and
  // either slash.
  for (const wchar_t* absolute : {L"/a", L"\\a", L"\\\\s\\a", L"D:\\a", L"d:/a"})
    EXPECT_TRUE(IsAbsoluteContentPath(absolute)) << absolute;
  // A digit before the colon is no drive letter, so "1:\a" stays relative.
  for (const wchar_t* relative : {L"a", L"a\\b", L"./a", L"..\\a", L"1:\\a"})
    EXPECT_FALSE(IsAbsoluteContentPath(relative)) << relative;
}

// Runs CreateTempContentFile against real files below a temporary root and reads the results back
// with the content parser. SetUp creates the recordings folder but leaves temporary_ missing, so
// the code under test has to make it. WritePackage and Load need the parser that SetUp loads.
class TempContentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    std::filesystem::create_directories(recordings_);
    ASSERT_EQ(parser_.Load(), S_OK);
  }

  // A content file at path written from a clip with two movies, whose
  // paths are then made relative ("media\a.mp4", and a thumbnail "./t.jpg")
  // or absolute, and saved with the password.
  void WritePackage(const std::filesystem::path& path, const std::wstring& password = L"") {
    const ComPtr<IYolClipInfo> source = MakePlayerClip(platform::WideFromPath(path));
    auto setter = QueryAs<IYolClosedClipInfoSetter>(source.Get());
    // These paths are placeholders that let the writer produce two movie items; both are replaced
    // below through the parser.
    ASSERT_EQ(setter->AddChannelMovie(0, L"/somewhere/a.mp4", 60), S_OK);
    ASSERT_EQ(setter->AddChannelMovie(0, L"/somewhere/b.mp4", 60), S_OK);
    ComPtr<IYolClipInfoHdxWriter> writer;
    ASSERT_EQ(CreateClipInfoHdxWriter(writer.ReleaseAndGetAddressOf()), S_OK);
    writer->SetClipInfo(source.Get());
    ASSERT_EQ(writer->WriteContentFile(platform::WideFromPath(path).c_str(), FALSE), S_OK);

    // The file is opened again without a password, since the writer has just saved it unprotected.
    // The password comes in with the final Save over the same path.
    ComPtr<IPaxContentParser> document = Load(platform::WideFromPath(path));
    ComPtr<IHdpChannel> channel;
    ASSERT_EQ(document->GetChannel(0, channel.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(channel->SetThumbnailFile(L"./t.jpg"), S_OK);
    ComPtr<IHdpMovie> movie;
    ASSERT_EQ(channel->GetMovie(0, movie.ReleaseAndGetAddressOf()), S_OK);
    // An empty thumbnail stays in the package to show that it is not joined with the folder like a
    // relative path.
    ASSERT_EQ(movie->SetThumbnailFile(L""), S_OK);
    ComPtr<IHdpMovieItem> item;
    ASSERT_EQ(movie->GetMovieItem(0, item.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(item->SetMovieFile(L"media\\a.mp4"), S_OK);
    ASSERT_EQ(movie->GetMovieItem(1, item.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(item->SetMovieFile(L"/abs/b.mp4"), S_OK);
    ASSERT_EQ(QueryAs<IPaxContentParser3>(document.Get())->Save(platform::WideFromPath(path).c_str(), password.c_str()),
              S_OK);
  }

  // Reading problems are recorded but do not stop the test, because the fatal ASSERT macros need a
  // void function. The document is returned even then, so the caller's own checks follow.
  ComPtr<IPaxContentParser> Load(const std::wstring& path, const std::wstring& password = L"") {
    ComPtr<IPaxContentParser> document;
    EXPECT_EQ(parser_.CreateDocument(document.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(QueryAs<IPaxContentParser3>(document.Get())->Load(path.c_str(), password.c_str()), S_OK);
    return document;
  }

  static std::wstring Get(IUnknown* object, HRESULT (IHdpMovieItem::*getter)(LPCWSTR*)) {
    LPCWSTR text = nullptr;
    (QueryAs<IHdpMovieItem>(object).Get()->*getter)(&text);
    return text ? text : L"";
  }

  // Reads the first movie of the first channel only, which is where WritePackage and the tests put
  // their items. A missing channel or movie gives an empty list and an item without a file gives
  // an empty string, so a comparison fails instead of crashing.
  std::vector<std::wstring> MovieFiles(IPaxContentParser* document) {
    ComPtr<IHdpChannel> channel;
    EXPECT_EQ(document->GetChannel(0, channel.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IHdpMovie> movie;
    if (channel) {
      EXPECT_EQ(channel->GetMovie(0, movie.ReleaseAndGetAddressOf()), S_OK);
    }
    std::vector<std::wstring> files;
    for (LONG i = 0; movie && i < movie->GetMovieItemCount(); ++i) {
      ComPtr<IHdpMovieItem> item;
      EXPECT_EQ(movie->GetMovieItem(i, item.ReleaseAndGetAddressOf()), S_OK);
      LPCWSTR file = nullptr;
      EXPECT_EQ(item->GetMovieFile(&file), S_OK);
      files.push_back(file ? file : L"");
    }
    return files;
  }

  // Encryption is the password of the content file itself, while user and password are the
  // credentials for the shared folder. On failure the tests expect path to remain as it was passed
  // in, which is why they pass an empty string.
  HRESULT Create(IYolClipInfo* clip, std::wstring& path, const std::wstring& encryption = L"",
                 const std::wstring& user = L"", const std::wstring& password = L"") {
    return CreateTempContentFile(nullptr, log_.Get(), clip, encryption, user, password,
                                 platform::WideFromPath(temporary_), nullptr, path);
  }

  static mode_t Mode(const std::filesystem::path& path) {
    // Zeroed first, so a path that cannot be read gives mode 0 and fails the comparison with 0600
    // or 0700.
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
  }
  static mode_t Mode(const std::wstring& path) { return Mode(platform::PathFromWide(path)); }

  // Must stay above the two paths, since members are initialised in the order of declaration and
  // both are built from root_.
  TemporaryFolder root_;
  std::filesystem::path recordings_ = root_.Path() / "rec dir";
  std::filesystem::path temporary_ = root_.Path() / "tmp";
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  CContentParserClient parser_;
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
};

TEST_F(TempContentFileTest, APackagesFileIsCopiedWithCredentialsAndAbsolutePathsIntoAPrivateFile) {
  const std::filesystem::path package = recordings_ / "case 1.hdx";
  WritePackage(package);
  // Both importers write to the same temporary file, because its name depends on the project path
  // alone. The second pass therefore also replaces the first one's copy.
  for (const GUID& importer : {kPackageImporter, kSecondContentImporter}) {
    const ComPtr<IYolClipInfo> clip = MakePlayerClip(platform::WideFromPath(package), importer);
    std::wstring path;
    ASSERT_EQ(Create(clip.Get(), path, L"", L"share user", L"share secret"), S_OK);
    EXPECT_EQ(platform::PathFromWide(path),
              temporary_ / "TempHDX" / platform::PathFromWide(TempContentFileName(platform::WideFromPath(package))));
    EXPECT_EQ(Mode(temporary_ / "TempHDX"), 0700u);
    EXPECT_EQ(Mode(path), 0600u);

    const ComPtr<IPaxContentParser> copy = Load(path);
    // The relative path is resolved against the package's folder, not the temporary one, where no
    // media lies. The path that was already absolute must come through unchanged.
    EXPECT_EQ(MovieFiles(copy.Get()),
              (std::vector<std::wstring>{platform::WideFromPath(recordings_ / "media/a.mp4"), L"/abs/b.mp4"}));
    ComPtr<IHdpChannel> channel;
    ASSERT_EQ(copy->GetChannel(0, channel.ReleaseAndGetAddressOf()), S_OK);
    LPCWSTR text = nullptr;
    ASSERT_EQ(channel->GetThumbnailFile(&text), S_OK);
    EXPECT_EQ(std::wstring(text), platform::WideFromPath(recordings_ / "t.jpg"));
    ComPtr<IHdpMovie> movie;
    ASSERT_EQ(channel->GetMovie(0, movie.ReleaseAndGetAddressOf()), S_OK);
    // Cleared so that the thumbnail checks cannot look at the channel's text from the call above.
    text = nullptr;
    // The parser may report an empty thumbnail as E_FAIL or as an empty text, and both are
    // accepted. What must not come back is the recordings folder, the result of joining it with
    // nothing.
    const HRESULT thumbnail = movie->GetThumbnailFile(&text);
    EXPECT_TRUE(thumbnail == E_FAIL || (thumbnail == S_OK && !*text)) << "unset or empty";
    EXPECT_TRUE(!text || !*text);
    const auto shared = QueryAs<IHdpChannel3>(channel.Get());
    ASSERT_EQ(shared->GetUserName(&text), S_OK);
    EXPECT_EQ(std::wstring(text), L"share user");
    ASSERT_EQ(shared->GetPassword(&text), S_OK);
    EXPECT_EQ(std::wstring(text), L"share secret");
  }
  EXPECT_TRUE(log_->Mentions(L"apply shared folder access info. username : share user"));
  // The user name may be logged, but the password must never reach the log.
  EXPECT_FALSE(log_->Mentions(L"share secret"));
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(TempContentFileTest, AProtectedPackageIsReadAndWrittenWithItsPassword) {
  const std::filesystem::path package = recordings_ / "locked.HDX";
  WritePackage(package, L"pass word");
  // No movie is added to this clip, so the two movies found below must come from the package. The
  // extension in capitals has to be recognised for that.
  const ComPtr<IYolClipInfo> clip = MakePlayerClip(platform::WideFromPath(package), kPackageImporter);
  std::wstring path;
  ASSERT_EQ(Create(clip.Get(), path, L"pass word"), S_OK);
  // Loading with the same password shows that the copy can be opened with the package's password.
  EXPECT_EQ(MovieFiles(Load(path, L"pass word").Get()).size(), 2u);
}

TEST_F(TempContentFileTest, OtherClipsGetAFileWrittenFromTheRecordWithFullPaths) {
  WritePackage(recordings_ / "case.hdx");
  struct Case {
    GUID importer;
    std::filesystem::path project;
  };
  // Each case meets one of the two conditions for a copy and misses the other: first an .hdx
  // project with another importer, then the package importer with an .mp4 project.
  const Case cases[] = {{kMovieImporter, recordings_ / "case.hdx"}, {kPackageImporter, recordings_ / "movie.mp4"}};
  for (const Case& c : cases) {
    const ComPtr<IYolClipInfo> clip = MakePlayerClip(platform::WideFromPath(c.project), c.importer);
    ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(clip.Get())->AddChannelMovie(0, L"/media/full/x.mp4", 60), S_OK);
    std::wstring path;
    ASSERT_EQ(Create(clip.Get(), path), S_OK);
    // One movie, the record's own, proves that the package with its two movies was not copied,
    // even in the first case where it exists on disk.
    EXPECT_EQ(MovieFiles(Load(path).Get()), std::vector<std::wstring>{L"/media/full/x.mp4"});
    EXPECT_EQ(Mode(path), 0600u);
  }
}

TEST_F(TempContentFileTest, TheSameClipOverwritesItsFileAndAWiderOldFileBecomesPrivate) {
  const ComPtr<IYolClipInfo> clip = MakePlayerClip(platform::WideFromPath(recordings_ / "m.mp4"), kMovieImporter);
  // The name comes from the project path, so a second call for this clip has to land on the same
  // file.
  ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(clip.Get())->AddChannelMovie(0, L"/media/one.mp4", 60), S_OK);
  std::wstring first;
  ASSERT_EQ(Create(clip.Get(), first), S_OK);
  ::chmod(platform::WideToUtf8(first).c_str(), 0666);
  std::wstring second;
  // The mode was widened to 0666 in between. Writing into an existing file normally keeps its
  // mode, so 0600 must be brought about explicitly.
  ASSERT_EQ(Create(clip.Get(), second), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Mode(second), 0600u);
}

TEST_F(TempContentFileTest, AnOpenFolderIsMadePrivateAndALinkInItsPlaceIsRefused) {
  const ComPtr<IYolClipInfo> clip = MakePlayerClip(platform::WideFromPath(recordings_ / "m.mp4"), kMovieImporter);
  std::filesystem::create_directories(temporary_ / "TempHDX");
  ::chmod((temporary_ / "TempHDX").c_str(), 0777);
  std::wstring path;
  ASSERT_EQ(Create(clip.Get(), path), S_OK);
  EXPECT_EQ(Mode(temporary_ / "TempHDX"), 0700u);

  // The link leads to a working private folder, so the refusal can come only from the link itself
  // and not from a folder that is missing or closed.
  std::filesystem::rename(temporary_ / "TempHDX", root_.Path() / "elsewhere");
  std::filesystem::create_directory_symlink(root_.Path() / "elsewhere", temporary_ / "TempHDX");
  // The first call left its file name here; without clearing it the check for an empty path would
  // fail on that old value.
  path.clear();
  EXPECT_EQ(Create(clip.Get(), path), E_FAIL);
  EXPECT_TRUE(path.empty());
}

TEST_F(TempContentFileTest, AFolderThatCannotBeMadeIsShownAndNothingIsWritten) {
  // With a file at temporary_ itself, the TempHDX folder below it cannot be created.
  std::ofstream(temporary_.string()) << "a file where the folder should be";
  const ComPtr<IYolClipInfo> clip = MakePlayerClip(platform::WideFromPath(recordings_ / "m.mp4"), kMovieImporter);
  std::wstring path;
  EXPECT_EQ(Create(clip.Get(), path), E_FAIL);
  EXPECT_TRUE(path.empty());
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Failed to create temporary folder");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"hdx tmp folder is not directory : "), 1);
}

TEST_F(TempContentFileTest, AFailedSaveIsReportedAndShown) {
  const std::filesystem::path package = recordings_ / "case.hdx";
  WritePackage(package);
  for (const GUID& importer : {kPackageImporter, kMovieImporter}) {
    const ComPtr<IYolClipInfo> clip = MakePlayerClip(platform::WideFromPath(package), importer);
    // A folder with another folder inside takes the place of the target file. It can neither be
    // opened for writing nor be removed by a plain delete, so saving fails. It is still there on
    // the second pass, where create_directories accepts it.
    std::filesystem::create_directories(temporary_ / "TempHDX" /
                                        platform::PathFromWide(TempContentFileName(platform::WideFromPath(package))) /
                                        "in the way");
    std::wstring path;
    EXPECT_TRUE(FAILED(Create(clip.Get(), path)));
    EXPECT_TRUE(path.empty());
  }
  // One box per importer: a failing copy and a failing write from the record must be reported in
  // the same way.
  ASSERT_EQ(boxes_.Requests().size(), 2u);
  EXPECT_EQ(boxes_.Requests()[1].text, L"Failed to create playback information management file.");
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"hdx tmp file cannnot save : "), 2);
}

TEST_F(TempContentFileTest, APackageThatCannotBeReadFailsWithoutABox) {
  // The package is never written, so loading fails before anything is saved. Unlike a failed save,
  // this goes to the log alone.
  const ComPtr<IYolClipInfo> clip = MakePlayerClip(platform::WideFromPath(recordings_ / "gone.hdx"), kPackageImporter);
  std::wstring path;
  EXPECT_TRUE(FAILED(Create(clip.Get(), path)));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"HDX file load failed"), 1);
  EXPECT_TRUE(boxes_.Requests().empty());
}

// Makes files of a chosen age for the clean-up. The tests create folder_ themselves before calling
// Aged, as opening a file does not create its folder.
class CleanTempContentFolderTest : public ::testing::Test {
 protected:
  std::filesystem::path Aged(const char* name, std::chrono::seconds age) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path.string()) << "x";
    // The first entry is the access time, which is left alone, and the second is the modification
    // time, set back by age from now. An age of seven days thus looks like a file last written a
    // week ago.
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - static_cast<time_t>(age.count()), 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
  }
  TemporaryFolder root_;
  std::filesystem::path folder_ = root_.Path() / "TempHDX";
};

TEST_F(CleanTempContentFolderTest, FilesOfAtLeastTheAgeInWholeDaysGo) {
  using namespace std::chrono_literals;
  // An empty subfolder is present too, and it must not keep the folder from being removed by the
  // zero-day call further down.
  std::filesystem::create_directories(folder_ / "sub");
  const auto week = Aged("week.hdx", 7 * 24h + 5s);
  // This file is 6 days and 23 hours old, which counts as 6 whole days and is kept at a limit of
  // 7. The hour in hand keeps a slow test run from pushing it over the limit.
  const auto almost = Aged("almost.hdx", 7 * 24h - 1h);
  const auto fresh = Aged("fresh.hdx", 0s);
  ASSERT_EQ(CleanTempContentFolder(7, platform::WideFromPath(root_.Path())), S_OK);
  EXPECT_FALSE(std::filesystem::exists(week));
  EXPECT_TRUE(std::filesystem::exists(almost));
  EXPECT_TRUE(std::filesystem::exists(fresh));

  // A limit of zero days takes the remaining files whatever their age, and then the folder itself.
  ASSERT_EQ(CleanTempContentFolder(0, platform::WideFromPath(root_.Path())), S_OK);
  EXPECT_FALSE(std::filesystem::exists(folder_));
  // With the folder gone there is nothing to clean, which is reported as E_FAIL and not as
  // success.
  EXPECT_EQ(CleanTempContentFolder(0, platform::WideFromPath(root_.Path())), E_FAIL);
}

TEST_F(CleanTempContentFolderTest, AFolderStillHoldingFilesStays) {
  using namespace std::chrono_literals;
  std::filesystem::create_directories(folder_);
  Aged("new.hdx", 0s);
  // A file of zero whole days is below the limit of 1. Leaving it, and with it the folder, is
  // still a success.
  ASSERT_EQ(CleanTempContentFolder(1, platform::WideFromPath(root_.Path())), S_OK);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "new.hdx"));
}

}  // namespace
