// Renaming a clip's files through the movie importer: every file moves or
// none does, nothing is replaced, and the record follows the new name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MovieMedia.h"
#include "YolImMovieFile/CYolImMovieFile.h"
#include "YolImMovieFile/ClipRenamePlan.h"
#include "YolImMovieFile/MovieCheckSum.h"
#include "common/clips/CClipInfoEntry.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"
#include "platform/win/MoveFile.h"
#include "support/FakeWatchFolder.h"
#include "support/ScriptedBrowser.h"
#include "support/TemporaryFolder.h"

using platform::ComPtr;
namespace fs = std::filesystem;

namespace {

// Tests what happens to a clip's files and its record when the clip is renamed. The fixture asks
// one importer object for both its main and its rename interface, so a clip registered through the
// first is renamed through the second. Most cases build a record by hand, call Rename and then
// compare folder and record; one lets a scripted browser find the clip and checks again after the
// rename. The last two tests go below the importer, to the function that carries out a list of
// moves and to the single move that refuses an existing target.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class MovieClipRenameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(
        platform::CreateComObject<CYolImMovieFile>(
            importer_.ReleaseAndGetAddressOf(), [](CYolImMovieFile& made) { return made.Init(); }, nullptr, nullptr),
        S_OK);
    // A fatal failure in SetUp keeps the test body from running, so the tests use both pointers
    // without checking them.
    ASSERT_EQ(importer_->QueryInterface(IID_IYolImporterClipRename, rename_.ReleaseAndGetVoidAddress()), S_OK);
  }

  // A record of the importer's own class for one file.
  ComPtr<IYolClipInfo> MovieClip(const fs::path& file) {
    // The sum covers the importer's name and id as well as the path. The first test repeats the
    // calculation with the same name and id for the new path, so the two results are comparable.
    MovieCheckSum sum;
    // The helpers use EXPECT because the ASSERT macros return without a value and so compile only
    // in functions returning void.
    EXPECT_EQ(CalculateMovieCheckSum(L"Movie File", L"49645f4a-cc8f-4207-971a-355e29926b3a",
                                     platform::WideFromPath(file), CJovLog(), sum),
              S_OK);
    MovieClipOrigin origin;
    origin.importerName = L"Movie File";
    ComPtr<IYolClipInfo> clip;
    EXPECT_EQ(CreateMovieClipRecord<CMovieClipInfoParser>(clip.ReleaseAndGetAddressOf(), origin,
                                                          platform::WideFromPath(file), nullptr, 2, sum.checkSum),
              S_OK);
    return clip;
  }
  // A record of the browser's class with two movie files, the project
  // path being the first.
  static ComPtr<IYolClipInfo> TwoMovieClip(const fs::path& first, const fs::path& second) {
    ComPtr<IYolClipInfo> clip;
    EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IYolClosedClipInfoSetter> setter;
    EXPECT_EQ(clip->QueryInterface(IID_IYolClosedClipInfoSetter, setter.ReleaseAndGetVoidAddress()), S_OK);
    EXPECT_EQ(setter->SetProjectPath(platform::WideFromPath(first).c_str()), S_OK);
    // Both movies go to channel 0, in this order, so the second one is read back as
    // GetMovieFilePath(1).
    EXPECT_EQ(setter->AddChannelMovie(0, platform::WideFromPath(first).c_str(), 2), S_OK);
    EXPECT_EQ(setter->AddChannelMovie(0, platform::WideFromPath(second).c_str(), 2), S_OK);
    ComPtr<IYolClipInfoSetter> values;
    EXPECT_EQ(clip->QueryInterface(IID_IYolClipInfoSetter, values.ReleaseAndGetVoidAddress()), S_OK);
    // A recognisable value, set by hand rather than calculated: a failed rename must leave exactly
    // 77 in the record.
    values->SetCheckSum(77);
    return clip;
  }

  // Declared first and so destroyed last, after both importer pointers have been released.
  TemporaryFolder folder_;
  ComPtr<IYolImporter> importer_;
  ComPtr<IYolImporterClipRename> rename_;
};

TEST_F(MovieClipRenameTest, AClipsFileTakesTheNewNameInItsFolderAndAChecksumForTheNewPath) {
  const fs::path file = folder_.File("Case12.mp4");
  PutBytes(file, 9000, 4);
  // Read before the rename, because the old path no longer exists afterwards.
  const std::string content = Read(file);
  ComPtr<IYolClipInfo> clip = MovieClip(file);
  IYolClipInfo* raw = clip.Get();
  ASSERT_EQ(importer_->RegisterClips(1, &raw), S_OK);

  // The count passed to Rename belongs to this array; the other tests pass 0 with nullptr, so the
  // list may be empty.
  const LONG inUse[] = {1, 2};
  ASSERT_EQ(rename_->Rename(clip.Get(), L"Knee", 2, inUse), S_OK);
  const fs::path renamed = folder_.File("Knee.mp4");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Read(renamed), content);
  EXPECT_EQ(std::wstring(clip->GetProjectPath()), platform::WideFromPath(renamed));
  MovieCheckSum sum;
  ASSERT_EQ(CalculateMovieCheckSum(L"Movie File", L"49645f4a-cc8f-4207-971a-355e29926b3a",
                                   platform::WideFromPath(renamed), CJovLog(), sum),
            S_OK);
  // GetCheckSum answers a signed LONG. The cast compares the same bits as unsigned, so a sum with
  // its top bit set still matches.
  EXPECT_EQ(static_cast<DWORD>(clip->GetCheckSum()), sum.checkSum);

  // The published clip is found and removed under its new key.
  ASSERT_EQ(importer_->GetClipCount(), 1u);
  ASSERT_EQ(importer_->RemoveClip(clip.Get()), S_OK);
  EXPECT_EQ(importer_->GetClipCount(), 0u);
}

TEST_F(MovieClipRenameTest, ARenamedPublishedClipIsConfirmedByTheNextCheckAsTheSameClip) {
  const fs::path scan = folder_.Path() / "scan";
  PutMedia(MovieMedia::H264Mp4, scan / "before.mp4");
  // The browser's data folder lies beside the scanned folder, so the check does not walk it.
  ScriptedBrowser browser(platform::WideFromPath(folder_.Path() / "data"), L"YolImMovieFile.yoli");
  ASSERT_EQ(browser.Create(), S_OK);
  ASSERT_EQ(browser.Importer()->AddFolder(FakeWatchFolder::Create(platform::WideFromPath(scan)).Get()), S_OK);
  ASSERT_TRUE(browser.RunCheck());
  const ComPtr<IYolClipInfo> clip = browser.FindByPath(platform::WideFromPath(scan / "before.mp4"));
  ASSERT_TRUE(clip);
  ComPtr<IYolImporterClipRename> rename;
  ASSERT_EQ(browser.Importer()->QueryInterface(IID_IYolImporterClipRename, rename.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(rename->Rename(clip.Get(), L"after", 0, nullptr), S_OK);

  ASSERT_TRUE(browser.RunCheck());
  // One clip means that the second check neither added after.mp4 as another clip nor kept an entry
  // for before.mp4 next to it.
  EXPECT_EQ(browser.Published().size(), 1u);
  EXPECT_EQ(browser.FindByPath(platform::WideFromPath(scan / "after.mp4")).Get(), clip.Get());
  // The log runs on over both checks, so the single entry stems from the first one; the second
  // check recognised the renamed file.
  EXPECT_EQ(browser.Log().Count(RecordingLogWriter::Level::Info, L"new file found"), 1);
}

TEST_F(MovieClipRenameTest, RenamingToTheCurrentNameFailsAndMovesNothing) {
  const fs::path file = folder_.File("Same.mp4");
  PutBytes(file, 9000);
  const ComPtr<IYolClipInfo> clip = MovieClip(file);
  const LONG before = clip->GetCheckSum();
  // E_FAIL is also the answer for an existing target, while a name that cannot be a file name
  // gives E_INVALIDARG.
  EXPECT_EQ(rename_->Rename(clip.Get(), L"Same", 0, nullptr), E_FAIL);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(clip->GetCheckSum(), before);
}

TEST_F(MovieClipRenameTest, ALaterMovieKeepsWhatItsNameHasBeyondTheFirstMoviesName) {
  const fs::path first = folder_.File("REC001.MP4");
  const fs::path second = folder_.File("REC001_0002.MP4");
  PutBytes(first, 100, 1);
  PutBytes(second, 100, 2);
  const ComPtr<IYolClipInfo> clip = TwoMovieClip(first, second);
  // The clip was never registered: a rename works on the record and its files whether or not the
  // clip is published. REC001_0002 has _0002 beyond REC001, so NEW becomes NEW_0002, and the
  // extension keeps its capitals.
  ASSERT_EQ(rename_->Rename(clip.Get(), L"NEW", 0, nullptr), S_OK);
  EXPECT_TRUE(fs::exists(folder_.File("NEW.MP4")));
  EXPECT_TRUE(fs::exists(folder_.File("NEW_0002.MP4")));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_EQ(std::wstring(clip->GetProjectPath()), platform::WideFromPath(folder_.File("NEW.MP4")));
  EXPECT_EQ(std::wstring(clip->GetMovieFilePath(1)), platform::WideFromPath(folder_.File("NEW_0002.MP4")));
}

TEST_F(MovieClipRenameTest, AMoveThatFailsUndoesTheEarlierOnesAndLeavesTheRecord) {
  const fs::path first = folder_.File("REC001.MP4");
  const fs::path second = folder_.File("REC001_0002.MP4");
  PutBytes(first, 100, 1);
  // The second movie is gone: its move fails.
  const ComPtr<IYolClipInfo> clip = TwoMovieClip(first, second);
  EXPECT_EQ(rename_->Rename(clip.Get(), L"NEW", 0, nullptr), platform::HResultFromErrno(ENOENT));
  // The first movie had already become NEW.MP4 when the second move failed, so finding it here
  // shows that it was moved back.
  EXPECT_TRUE(fs::exists(first));
  EXPECT_FALSE(fs::exists(folder_.File("NEW.MP4")));
  EXPECT_EQ(std::wstring(clip->GetProjectPath()), platform::WideFromPath(first));
  // Path and checksum are both the old ones: the record must not change before every move has
  // succeeded.
  EXPECT_EQ(clip->GetCheckSum(), 77);
}

TEST_F(MovieClipRenameTest, AnExistingTargetOfAnyFileStopsTheRenameBeforeTheFirstMove) {
  const fs::path first = folder_.File("REC001.MP4");
  const fs::path second = folder_.File("REC001_0002.MP4");
  PutBytes(first, 100, 1);
  PutBytes(second, 100, 2);
  // Blocks only the second movie's target. Its 10 bytes tell it apart from the 100-byte movie that
  // would have replaced it.
  PutBytes(folder_.File("NEW_0002.MP4"), 10, 3);
  const ComPtr<IYolClipInfo> clip = TwoMovieClip(first, second);
  EXPECT_EQ(rename_->Rename(clip.Get(), L"NEW", 0, nullptr), E_FAIL);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_FALSE(fs::exists(folder_.File("NEW.MP4")));
  EXPECT_EQ(fs::file_size(folder_.File("NEW_0002.MP4")), 10u);
}

TEST_F(MovieClipRenameTest, ANameThatCannotBeAFileNameIsRefused) {
  const fs::path file = folder_.File("Keep.mp4");
  PutBytes(file, 9000);
  const ComPtr<IYolClipInfo> clip = MovieClip(file);
  const std::wstring tooLong(252, L'n');    // 252 + ".mp4" is 256 bytes
  const std::wstring wide(126, L'\u00e9');  // two bytes each: 252 + 4 = 256
  // The names are empty, contain a separator, are one of the two dot entries, lead out of the
  // folder, or are too long. The limit counts UTF-8 bytes with the extension, so 126 two-byte
  // characters fail although they are only 130 characters with .mp4.
  for (const std::wstring& name : {std::wstring(L""), std::wstring(L"a/b"), std::wstring(L"."), std::wstring(L".."),
                                   std::wstring(L"../Keep2"), tooLong, wide}) {
    EXPECT_EQ(rename_->Rename(clip.Get(), name.c_str(), 0, nullptr), E_INVALIDARG) << platform::WideToUtf8(name);
    EXPECT_TRUE(fs::exists(file));
  }
  // The clip refused seven times above still renames, so a refusal leaves its record usable.
  EXPECT_EQ(rename_->Rename(clip.Get(), std::wstring(251, L'n').c_str(), 0, nullptr), S_OK) << "255 bytes fit";
}

TEST(ClipFileMovesTest, AFailingMoveUndoesTheMovesBeforeItInReverseOrder) {
  // Holds the successful moves only, the undoing ones included, in the order in which they were
  // made.
  std::vector<std::pair<std::string, std::string>> done;
  const FileMover mover = [&](const std::string& from, const std::string& to) {
    if (from == "b") return EACCES;
    done.emplace_back(from, to);
    return 0;
  };
  // The failing move is third of four: two moves need undoing, and d must not be tried at all.
  const std::vector<FileMove> moves = {{L"a", L"A"}, {L"c", L"C"}, {L"b", L"B"}, {L"d", L"D"}};
  // The caller gets the error of the move that failed, although the undoing moves after it
  // succeeded.
  EXPECT_EQ(MoveClipFiles(moves, mover), platform::HResultFromErrno(EACCES));
  const std::vector<std::pair<std::string, std::string>> expected = {{"a", "A"}, {"c", "C"}, {"C", "c"}, {"A", "a"}};
  EXPECT_EQ(done, expected);
}

TEST(ClipFileMovesTest, AMoveDoesNotReplaceAFileThatAppearedAtItsTarget) {
  TemporaryFolder folder;
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // move.
  std::ofstream(folder.File("from")) << "from";
  std::ofstream(folder.File("to")) << "to";
  // The move answers a plain errno value, 0 for success; MoveClipFiles turns such a value into an
  // HRESULT.
  EXPECT_EQ(platform::MoveFileWithoutReplacing(folder.File("from").string(), folder.File("to").string()), EEXIST);
  EXPECT_EQ(Read(folder.File("to")), "to");
  // The refused move left its source in place, so the same file can still go to a free name.
  EXPECT_EQ(platform::MoveFileWithoutReplacing(folder.File("from").string(), folder.File("new").string()), 0);
  EXPECT_EQ(Read(folder.File("new")), "from");
}

}  // namespace
