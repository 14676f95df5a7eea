// A user's edits written into the clip cache: label words, title, comment,
// thumbnails, poster frame, and the chapter and in/out syncs, each read
// back from the real file with the sqlite3 tool, with the writes each edit
// made counted by triggers.

#include <algorithm>

#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"
#include "platform/text/Utf.h"

namespace {

using platform::ComPtr;

// The result is null when the record does not offer the interface. The tests use it without a
// check, so ask only for interfaces that the clips made here implement.
template <typename Interface>
ComPtr<Interface> As(const ComPtr<IYolClipInfo>& clip) {
  ComPtr<Interface> result;
  clip.As(result);
  return result;
}

class ClipCacheUpdateTest : public ClipCacheControlFixture {
 protected:
  // Records every write of the tables the updates touch in t_audit.
  void AuditWrites() const {
    // Call this after the clips are saved, or the inserts of the save are recorded too. The
    // triggers fire once for each row, and an audit row belongs to the same transaction as the
    // write it records: a write that is rolled back takes its audit row with it. Writes()
    // therefore lists only what was kept.
    Script(
        "CREATE TABLE t_audit (what TEXT);"
        "CREATE TRIGGER a1 AFTER UPDATE ON t_clip BEGIN INSERT INTO t_audit VALUES ('update clip'); END;"
        "CREATE TRIGGER a2 AFTER INSERT ON t_chapter BEGIN INSERT INTO t_audit VALUES ('insert chapter'); END;"
        "CREATE TRIGGER a3 AFTER DELETE ON t_chapter BEGIN INSERT INTO t_audit VALUES ('delete chapter'); END;"
        "CREATE TRIGGER a4 AFTER INSERT ON t_inout BEGIN INSERT INTO t_audit VALUES ('insert inout'); END;"
        "CREATE TRIGGER a5 AFTER DELETE ON t_inout BEGIN INSERT INTO t_audit VALUES ('delete inout'); END;");
  }
  std::string Writes() const {
    // The inner query puts the rows in the order they were written, and group_concat joins them in
    // that order, as in "delete chapter,insert chapter". The order of the writes is thus part of
    // what a test expects.
    std::string writes =
        Query("SELECT ifnull(group_concat(what, ','), '') FROM (SELECT what FROM t_audit ORDER BY rowid);");
    // An aggregate query returns one row even for an empty table, so there is at least the line
    // end to cut off.
    return writes.substr(0, writes.size() - 1);
  }

  // counts with the number of the table named replaced by its count in
  // rows, a text of blank-separated rows.
  static std::string WithCount(std::string counts, const std::string& name, const std::string& rows, int more = 0) {
    // The name is searched with a blank on each side, so that it cannot match inside a longer
    // name. For "chapter" the number starts nine characters after the leading blank: seven letters
    // and two blanks.
    const std::size_t at = counts.find(" " + name + " ") + name.size() + 2;
    // Rows are counted by the blanks between them, so no text in a row may contain one. One blank
    // means two rows, and with more = 1 the count written is 3. An empty text means no row, where
    // blanks plus one would give 1.
    const int listed = rows.empty() ? 0 : static_cast<int>(std::count(rows.begin(), rows.end(), ' ')) + 1;
    return counts.replace(at, counts.find(' ', at) - at, std::to_string(listed + more));
  }

  // The tests save their clips under this preset. Loading it again shows which clips are linked to
  // it.
  ComPtr<IYolCatalogInfo> preset_ = MakePreset(L"Preset");
};

// Label words as hexadecimal text, one "label/special" pair per clip in
// clip order.
constexpr char kLabelWords[] =
    "SELECT group_concat(printf('%08x/%08x', Label & 4294967295, SpecialLabel & 4294967295), ' ') FROM "
    "(SELECT * FROM t_clip ORDER BY ClipId);";

// One edit is applied to three clips whose words differ beforehand. special picks the word that is
// edited, set tells whether the bits of mask are switched on or off, and labels and specials are
// the words saved for each clip before the edit.
struct LabelCase {
  const char* name;
  bool special;
  BOOL set;
  DWORD mask;
  DWORD labels[3];
  DWORD specials[3];
  const char* stored;  // kLabelWords afterwards
};

// googletest finds this overload through the namespace of the struct and prints the case's name in
// a failure. Without it the bytes of the struct would be dumped.
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

// In the first case clip 1 goes from 80000000 to a0000000, because the bit 20000000 is added to
// it; clip 2 has the bit already and stays the same, and clip 3 starts from zero. In the last case
// the special word 80000001 of clip 1 loses only the favourite bit and ends as 00000001. In all
// four cases the word that is not edited stays as it was saved.
const LabelCase kLabelCases[] = {
    {"SettingLabel3KeepsEachClipsOtherBits",
     false,
     TRUE,
     kClipLabel3,
     {kClipLabel1, kClipLabel3, 0},
     {kClipSpecialLabelFavourite, 0, 0},
     "a0000000/80000000 20000000/00000000 20000000/00000000\n"},
    {"ClearingLabel3KeepsEachClipsOtherBits",
     false,
     FALSE,
     kClipLabel3,
     {kClipLabel1 | kClipLabel3, kClipLabel3, kClipLabel3},
     {0, kClipSpecialLabelFavourite, 0},
     "80000000/00000000 00000000/80000000 00000000/00000000\n"},
    {"SettingTheFavouriteLeavesTheColourLabels",
     true,
     TRUE,
     kClipSpecialLabelFavourite,
     {kClipLabel1, kClipLabel2, 0},
     {0, kClipSpecialLabelFavourite, 1},
     "80000000/80000000 40000000/80000000 00000000/80000001\n"},
    {"ClearingTheFavouriteLeavesTheColourLabels",
     true,
     FALSE,
     kClipSpecialLabelFavourite,
     {kClipLabel1, kClipLabel5, 0},
     {kClipSpecialLabelFavourite | 1, kClipSpecialLabelFavourite, 0},
     "80000000/00000001 08000000/00000000 00000000/00000000\n"},
};

class ClipCacheLabelTest : public ClipCacheUpdateTest, public testing::WithParamInterface<LabelCase> {};

TEST_P(ClipCacheLabelTest, TheStoredWordOfEachClipChanges) {
  const LabelCase& c = GetParam();
  YolClipInfoList stored, edited;
  for (LONG i = 0; i < 3; ++i) {
    // The stored and the edited record of a clip share check sum and path, so the edit finds the
    // saved row. The words set here go to the stored records only, and the cache has to take the
    // other bits from the file.
    stored.push_back(MakePlainClip(i + 1, L"/clip/" + std::to_wstring(i)));
    As<IYolClipAdditionalInfo>(stored.back())->SetLabel(c.labels[i]);
    As<IYolClipAdditionalInfo>(stored.back())->SetSpecialLabel(c.specials[i]);
    // The edited records know nothing of the stored words.
    edited.push_back(MakePlainClip(i + 1, L"/clip/" + std::to_wstring(i)));
  }
  ASSERT_EQ(SaveAs(preset_.Get(), stored), S_OK);
  // An edit changes words in rows that exist. The same counts afterwards show that no clip was
  // stored a second time.
  const std::string counts = RowCounts();
  const HRESULT result =
      c.special ? cache_->UpdateSpecialLabel(edited, c.set, c.mask) : cache_->UpdateLabel(edited, c.set, c.mask);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(Query(kLabelWords), c.stored);
  // Each record is given the edited word as stored; the other word is not
  // the records' to know.
  std::string given;
  for (const auto& clip : edited) {
    const auto additional = As<IYolClipAdditionalInfo>(clip);
    given += platform::WideToUtf8(
        platform::FormatWide(L" %08x", c.special ? additional->GetSpecialLabel() : additional->GetLabel()));
  }
  // Each word is printed with a blank before it, nine characters for a clip and 27 for all three,
  // and substr cuts off the tool's line end. The mask keeps the low 32 bits, so that a word with
  // its top bit set prints as eight digits even if it is stored as a negative number.
  EXPECT_EQ(given, Query(c.special ? "SELECT group_concat(' ' || printf('%08x', SpecialLabel & 4294967295), '') "
                                     "FROM (SELECT * FROM t_clip ORDER BY ClipId);"
                                   : "SELECT group_concat(' ' || printf('%08x', Label & 4294967295), '') "
                                     "FROM (SELECT * FROM t_clip ORDER BY ClipId);")
                       .substr(0, given.size()));
  EXPECT_EQ(RowCounts(), counts);
  ExpectSoundFile();
}

// googletest takes the names of the cases as parts of test names, so they must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ClipCacheLabelTest, testing::ValuesIn(kLabelCases),
                         [](const testing::TestParamInfo<LabelCase>& test) { return std::string(test.param.name); });

TEST_F(ClipCacheUpdateTest, AnEditOfAClipNotCachedStoresItWholeWithoutALink) {
  ASSERT_EQ(SaveAs(preset_.Get(), {MakePlainClip(1, L"/a")}), S_OK);
  const auto fresh = MakeFullClip(2, L"/b", 2);
  As<IYolClipAdditionalInfo>(fresh)->SetLabel(kClipLabel4);
  // Clip 2 has never been saved, so there is no row to edit. The call stores the whole record,
  // label included, and succeeds.
  EXPECT_EQ(cache_->UpdateLabel({fresh}, TRUE, kClipLabel4), S_OK);
  EXPECT_EQ(Query("SELECT printf('%08x', Label & 4294967295) FROM t_clip WHERE CheckSum = 2;"), "10000000\n");
  EXPECT_EQ(cache_->UpdateChapter(MakePlainClip(3, L"/c").Get()), S_OK);
  // Clips 2 and 3 have rows in t_clip but none here. That is why loading the preset below returns
  // clip 1 alone, although three clips are stored.
  EXPECT_EQ(Query("SELECT group_concat(ClipId) FROM t_clip_cache;"), "1\n");
  EXPECT_EQ(Query("SELECT count(*) FROM t_clip;"), "3\n");
  EXPECT_EQ(LoadedCheckSums(preset_.Get()), (std::vector<LONG>{1}));
  ExpectSoundFile();
}

TEST_F(ClipCacheUpdateTest, TitleCommentAndPosterFrameAreWrittenForStoredClips) {
  ASSERT_EQ(SaveAs(preset_.Get(), {MakePlainClip(1, L"/Media/A"), MakePlainClip(2, L"/b")}), S_OK);
  // The edited record names the clip with its path in other letter case.
  const auto edited = MakePlainClip(1, L"/media/a");
  ComPtr<IYolClosedClipInfoSetter> closed;
  edited.As(closed);
  ASSERT_EQ(closed->SetTitle(L"New title"), S_OK);
  ASSERT_EQ(As<IYolClipAdditionalInfo>(edited)->SetComment(L"New comment"), S_OK);
  As<IYolClipAdditionalInfo>(edited)->SetPosterFrame(42);
  EXPECT_EQ(cache_->UpdateTitle({edited}), S_OK);
  EXPECT_EQ(cache_->UpdateComment({edited}), S_OK);
  EXPECT_EQ(cache_->UpdatePosterFrame(edited.Get()), S_OK);
  // The second clip was not edited and prints as "::-1": no title, no comment and the poster frame
  // it was saved with. Without ifnull its NULL title would make the joined text NULL, and
  // group_concat would leave the clip out.
  EXPECT_EQ(Query("SELECT group_concat(ifnull(Title, '') || ':' || ifnull(Comment, '') || ':' || PosterFrame, ' ') "
                  "FROM (SELECT * FROM t_clip ORDER BY ClipId);"),
            "New title:New comment:42 ::-1\n");
}

TEST_F(ClipCacheUpdateTest, FailedWritesAreLoggedWithoutTheTextsTheyCarry) {
  const auto clip = MakeFullClip(1, L"/a", 1);
  ASSERT_EQ(SaveAs(preset_.Get(), {clip}), S_OK);
  // The trigger is created after the save and refuses each update of t_clip, so the three edits
  // below all reach the database and fail there.
  Script("CREATE TRIGGER failing BEFORE UPDATE ON t_clip BEGIN SELECT RAISE(ABORT, 'injected'); END;");
  ComPtr<IYolClosedClipInfoSetter> closed;
  clip.As(closed);
  ASSERT_EQ(closed->SetTitle(L"Secret title"), S_OK);
  ASSERT_EQ(As<IYolClipAdditionalInfo>(clip)->SetComment(L"Secret comment"), S_OK);
  EXPECT_EQ(cache_->UpdateTitle({clip}), E_FAIL);
  EXPECT_EQ(cache_->UpdateComment({clip}), E_FAIL);
  EXPECT_EQ(cache_->UpdateLabel({clip}, TRUE, kClipLabel2), E_FAIL);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"(update t_clip in UpdateTitle)"), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"(update t_clip in UpdateComment)"), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"(update t_clip in UpdateClipLabelImpl2)"), 1);
  // The new title and the new comment both begin with this word, so one search of the log covers
  // them both.
  EXPECT_FALSE(log_->Mentions(L"Secret"));
  EXPECT_FALSE(log_->Mentions(L"Patient"));
  // The title is still the one that was saved, so the refused update left nothing behind in the
  // row.
  EXPECT_EQ(Query("SELECT Title FROM t_clip;"), "Title \xc3\xa9\xe6\xbc\xa2 1\n");
}

// The view shows an edit as kept when the call succeeds; an edit whose row
// was refused is gone at the next start, so the call fails, and an edit of
// several clips is kept for none of them, so that the view can put back
// what it showed.
TEST_F(ClipCacheUpdateTest, AnEditWhoseRowWasRefusedIsAFailure) {
  struct Case {
    const char* what;
    // The lambdas in the table capture nothing and so convert to this plain function pointer,
    // which lets four different calls share one loop.
    HRESULT (*edit)(IYolClipCacheControl*, const YolClipInfoList&);
    const char* column;
  };
  const Case cases[] = {
      {"title", [](IYolClipCacheControl* cache, const YolClipInfoList& clips) { return cache->UpdateTitle(clips); },
       "Title"},
      {"comment", [](IYolClipCacheControl* cache, const YolClipInfoList& clips) { return cache->UpdateComment(clips); },
       "Comment"},
      {"label",
       [](IYolClipCacheControl* cache, const YolClipInfoList& clips) {
         return cache->UpdateLabel(clips, TRUE, kClipLabel2);
       },
       "Label"},
      {"special label",
       [](IYolClipCacheControl* cache, const YolClipInfoList& clips) {
         return cache->UpdateSpecialLabel(clips, TRUE, kClipLabel2);
       },
       "SpecialLabel"},
  };
  const auto first = MakePlainClip(1, L"/M\u00fcller/a.mp4");
  const auto second = MakePlainClip(2, L"/\u5c71\u7530/b.mp4");
  ASSERT_EQ(SaveAs(preset_.Get(), {first, second}), S_OK);
  for (const auto& clip : {first, second}) {
    ComPtr<IYolClosedClipInfoSetter> closed;
    clip.As(closed);
    // Title and comment are set on the records after the save, so the file does not have them yet.
    // An edit that gets through is then sure to change the column.
    ASSERT_EQ(closed->SetTitle(L"Befund M\u00fcller"), S_OK);
    ASSERT_EQ(As<IYolClipAdditionalInfo>(clip)->SetComment(L"Kommentar"), S_OK);
  }
  // Only the row of the second clip is refused. An edit of both clips can therefore write the
  // first one before it fails, and that write has to be undone.
  Script("CREATE TRIGGER refuse BEFORE UPDATE ON t_clip WHEN NEW.ClipId = 2 BEGIN SELECT RAISE(ABORT, 'full'); END;");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // quote turns a NULL into the word NULL. group_concat would skip a bare NULL, and a clip
    // without a value would not show in the comparison.
    const std::string query =
        std::string("SELECT group_concat(quote(") + c.column + "), ' ') FROM (SELECT * FROM t_clip ORDER BY ClipId);";
    const std::string before = Query(query);
    EXPECT_EQ(c.edit(cache_.Get(), {second}), E_FAIL);
    EXPECT_EQ(Query(query), before);
    EXPECT_EQ(c.edit(cache_.Get(), {first, second}), E_FAIL);
    EXPECT_EQ(Query(query), before);
    // The edit of the first clip alone comes last, because it changes the column that before was
    // read from. Its success shows that the failures came from the refused row, and that the cache
    // still works after them.
    EXPECT_EQ(c.edit(cache_.Get(), {first}), S_OK);
    EXPECT_NE(Query(query), before);
  }
}

TEST_F(ClipCacheUpdateTest, SyncedChaptersAndRangesLoadBackIntoAnotherRecord) {
  const auto stored = MakeFullClip(1, L"/a", 1);
  ASSERT_EQ(SaveAs(preset_.Get(), {stored}), S_OK);
  const auto edited = MakeFullClip(1, L"/a", 1);
  ComPtr<IYolClipUserMovieChapterInfo2> chapters;
  As<IYolClipUserMovieChapterInfo>(edited).As(chapters);
  // The record already has the chapters of a full clip. This one is added to them, so the sync has
  // to keep the old rows and write a new one.
  ASSERT_EQ(chapters->Add(L"/s/added.jpg", 2, 90, 2430000000LL, L"added"), S_OK);
  ComPtr<IYolClipUserMovieInOutPresetInfo> ranges;
  As<IYolClipUserMovieInOutInfo>(edited).As(ranges);
  ASSERT_EQ(ranges->ClearPreset(2), S_OK);
  ASSERT_EQ(ranges->AddPresetInOut(3, 1, 5, 6, 135000000, 162000000, L"/in", L"/out", L"text"), S_OK);
  ASSERT_EQ(cache_->UpdateChapter(edited.Get()), S_OK);
  ASSERT_EQ(cache_->UpdateUserInOut(edited.Get()), S_OK);
  // The path is spelled with another letter case than the saved one, and the clip must still be
  // found.
  const auto loaded = MakeFullClip(1, L"/A", 1);
  // A full clip is made with chapters of its own. They are cleared so that the chapters compared
  // below can come only from the file.
  ASSERT_EQ(As<IYolClipUserMovieChapterInfo>(loaded)->Clear(), S_OK);
  ASSERT_EQ(As<IYolClipSceneMovieChapterInfo>(loaded)->Clear(), S_OK);
  EXPECT_EQ(cache_->LoadUserChapter(loaded.Get()), S_OK);
  EXPECT_EQ(cache_->LoadUserInOut(loaded.Get()), S_OK);
  // The first line is cut off before comparing, because the two records spell the path
  // differently, "/a" and "/A". The rest must be equal.
  const auto withoutIdentity = [](const std::wstring& fields) { return fields.substr(fields.find(L'\n')); };
  EXPECT_EQ(withoutIdentity(DescribeStoredFields(loaded.Get())), withoutIdentity(DescribeStoredFields(edited.Get())));
  ExpectSoundFile();
}

struct ThumbnailCase {
  const char* name;
  const wchar_t* single;
  const wchar_t* multiple;
  const char* writes;
};

void PrintTo(const ThumbnailCase& c, std::ostream* out) { *out << c.name; }

// The paths of thumbnails are compared with their letter case: Single.jpg and single.jpg differ,
// unlike the paths that identify a clip. One "update clip" in a case where either path differs
// means that both are written by a single update of the row.
const ThumbnailCase kThumbnailCases[] = {
    {"UnchangedPathsWriteNothing", L"/t/Single.jpg", L"/t/multi.jpg", ""},
    {"ASingleThumbnailChangedOnlyInLetterCaseRewritesBoth", L"/t/single.jpg", L"/t/multi.jpg", "update clip"},
    {"AMultipleThumbnailChangedRewritesBoth", L"/t/Single.jpg", L"/t/other.jpg", "update clip"},
};

class ClipCacheThumbnailTest : public ClipCacheUpdateTest, public testing::WithParamInterface<ThumbnailCase> {};

TEST_P(ClipCacheThumbnailTest, BothPathsAreWrittenWhenEitherDiffers) {
  const ThumbnailCase& c = GetParam();
  const auto clip = MakePlainClip(1, L"/a");
  ASSERT_EQ(As<IYolClipAdditionalInfo>(clip)->SetSingleThumbnail(L"/t/Single.jpg"), S_OK);
  ASSERT_EQ(As<IYolClipAdditionalInfo>(clip)->SetMultipleThumbnail(L"/t/multi.jpg"), S_OK);
  ASSERT_EQ(SaveAs(preset_.Get(), {clip}), S_OK);
  // The triggers come after the save and before the edit, so the audit holds the writes of the
  // edit alone.
  AuditWrites();
  const std::string counts = RowCounts();
  ASSERT_EQ(As<IYolClipAdditionalInfo>(clip)->SetSingleThumbnail(c.single), S_OK);
  ASSERT_EQ(As<IYolClipAdditionalInfo>(clip)->SetMultipleThumbnail(c.multiple), S_OK);
  EXPECT_EQ(cache_->UpdataThumbnailFilePath(clip.Get()), S_OK);
  EXPECT_EQ(Writes(), c.writes);
  EXPECT_EQ(Query("SELECT SingleThumbnail || ' ' || MultipleThumbnail FROM t_clip;"),
            platform::WideToUtf8(std::wstring(c.single) + L" " + c.multiple) + "\n");
  EXPECT_EQ(RowCounts(), counts);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipCacheThumbnailTest, testing::ValuesIn(kThumbnailCases),
                         [](const testing::TestParamInfo<ThumbnailCase>& test) {
                           return std::string(test.param.name);
                         });

struct Chapter {
  const wchar_t* still;
  LONG channel;
  LONG time;
  LONGLONG time27MHz;
  const wchar_t* comment;
};

// Each call makes a new record with the same check sum and path, so a record with the wanted
// chapters is taken for the one saved before. The chapter added through the setter is stored with
// Type 0 and the user's chapters with Type 1, and the sync may touch only the latter.
ComPtr<IYolClipInfo> ClipWithChapters(const std::vector<Chapter>& chapters) {
  const auto clip = MakePlainClip(1, L"/a");
  ComPtr<IYolClosedClipInfoSetter> closed;
  clip.As(closed);
  EXPECT_EQ(closed->AddChapter(7, L"/record.jpg"), S_OK);
  ComPtr<IYolClipUserMovieChapterInfo2> user;
  As<IYolClipUserMovieChapterInfo>(clip).As(user);
  for (const Chapter& c : chapters) EXPECT_EQ(user->Add(c.still, c.channel, c.time, c.time27MHz, c.comment), S_OK);
  return clip;
}

constexpr Chapter kFirst{L"/s/1.jpg", 0, 10, 270000000, L"first"};
constexpr Chapter kSecond{L"/s/2.jpg", 1, 20, 540000000, L""};
// The value -1 in the fourth place is stored as it is, and it must also compare as equal, or an
// unchanged chapter would be written again.
constexpr Chapter kWithout27MHz{L"/s/3.jpg", 0, 30, -1, L""};

struct ChapterCase {
  const char* name;
  std::vector<Chapter> stored;
  std::vector<Chapter> wanted;
  const char* writes;
  // Each row reads Time:StillPath:Channel:Time27MHzFromRecordStart:UserComment, so kFirst becomes
  // "10:/s/1.jpg:0:270000000:first". The rows are separated by blanks and also counted by them, so
  // still paths and comments must not contain any.
  const char* rows;               // the user chapters afterwards, in row order
  const char* planted = nullptr;  // statements run after the save
  const char* failing = nullptr;  // a trigger that makes one statement fail
};

void PrintTo(const ChapterCase& c, std::ostream* out) { *out << c.name; }

// A chapter that differs in one field is deleted and inserted again, not updated. Moving the time
// from 10 to 11 counts although the 27 MHz time stays the same. Equal chapters are matched one to
// one: with two stored and one wanted, one is left over and deleted. The planted row has a NULL
// still path, which an SQL comparison with = never matches, yet it has to go.
const ChapterCase kChapterCases[] = {
    {"UnchangedChaptersWith27MHzTimesWriteNothing",
     {kFirst, kSecond},
     {kFirst, kSecond},
     "",
     "10:/s/1.jpg:0:270000000:first 20:/s/2.jpg:1:540000000:"},
    {"UnchangedChaptersWithout27MHzTimesWriteNothing", {kWithout27MHz}, {kWithout27MHz}, "", "30:/s/3.jpg:0:-1:"},
    {"AChangedCommentReplacesThatChapterOnly",
     {kFirst, kSecond},
     {kFirst, {L"/s/2.jpg", 1, 20, 540000000, L"second"}},
     "delete chapter,insert chapter",
     "10:/s/1.jpg:0:270000000:first 20:/s/2.jpg:1:540000000:second"},
    {"AChangedTimeWithThe27MHzTimeKeptIsSaved",
     {kFirst},
     {{L"/s/1.jpg", 0, 11, 270000000, L"first"}},
     "delete chapter,insert chapter",
     "11:/s/1.jpg:0:270000000:first"},
    {"RemovingOneOfTwoEqualChaptersDeletesOnlyIt",
     {kFirst, kFirst},
     {kFirst},
     "delete chapter",
     "10:/s/1.jpg:0:270000000:first"},
    {"ALegacyChapterWithoutStillPathIsDeleted",
     {},
     {},
     "delete chapter",
     "",
     "INSERT INTO t_chapter (ClipId, Type, Time, StillPath, Channel, Time27MHzFromRecordStart, UserComment) "
     "VALUES (1, 1, 5, NULL, 0, -1, NULL);"},
    {"ANewChapterIsInsertedBesideTheKeptOnes",
     {kFirst},
     {kFirst, kSecond},
     "insert chapter",
     "10:/s/1.jpg:0:270000000:first 20:/s/2.jpg:1:540000000:"},
    {"AReplacementThatCannotBeInsertedKeepsTheStoredChapter",
     {kFirst},
     {{L"/s/1.jpg", 0, 10, 270000000, L"changed"}},
     "",
     "10:/s/1.jpg:0:270000000:first",
     nullptr,
     "CREATE TRIGGER failing BEFORE INSERT ON t_chapter BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
};

class ClipCacheChapterTest : public ClipCacheUpdateTest, public testing::WithParamInterface<ChapterCase> {};

TEST_P(ClipCacheChapterTest, OnlyTheChaptersThatDifferAreWritten) {
  const ChapterCase& c = GetParam();
  ASSERT_EQ(SaveAs(preset_.Get(), {ClipWithChapters(c.stored)}), S_OK);
  // The planted row goes in before the triggers and the counts, so its insert is not taken for a
  // write of the sync.
  if (c.planted) Script(c.planted);
  if (c.failing) Script(c.failing);
  AuditWrites();
  const std::string counts = RowCounts();
  // A changed chapter is written as a delete followed by an insert. When the insert is refused,
  // the delete has to be undone with it, so the call fails, the audit stays empty and the stored
  // chapter is still there.
  EXPECT_EQ(cache_->UpdateChapter(ClipWithChapters(c.wanted).Get()), c.failing ? E_FAIL : S_OK);
  // No other table changes; the record chapter stays beside the user ones.
  EXPECT_EQ(RowCounts(), WithCount(counts, "chapter", c.rows, 1));
  EXPECT_EQ(Writes(), c.writes);
  EXPECT_EQ(Query("SELECT ifnull(group_concat(Time || ':' || ifnull(StillPath, 'NULL') || ':' || Channel || ':' || "
                  "Time27MHzFromRecordStart || ':' || ifnull(UserComment, ''), ' '), '') FROM "
                  "(SELECT * FROM t_chapter WHERE Type = 1 ORDER BY rowid);"),
            std::string(c.rows) + "\n");
  // The record's own chapter must survive each case, those where all user chapters go included.
  EXPECT_EQ(Query("SELECT Time || ':' || StillPath FROM t_chapter WHERE Type = 0;"), "7:/record.jpg\n");
  ExpectSoundFile();
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipCacheChapterTest, testing::ValuesIn(kChapterCases),
                         [](const testing::TestParamInfo<ChapterCase>& test) { return std::string(test.param.name); });

struct Range {
  LONG track;
  LONG in;
  LONG out;
  LONGLONG in27MHz;
  LONGLONG out27MHz;
  const wchar_t* inStill;
  const wchar_t* outStill;
  const wchar_t* overlay;
};

// The ranges go to preset 0; the other presets keep their placeholder.
ComPtr<IYolClipInfo> ClipWithRanges(const std::vector<Range>& ranges) {
  const auto clip = MakePlainClip(1, L"/a");
  ComPtr<IYolClipUserMovieInOutPresetInfo> presets;
  As<IYolClipUserMovieInOutInfo>(clip).As(presets);
  // Without this the placeholder of preset 0 would stand beside the given ranges. An empty list
  // leaves the preset with no range at all, which differs from a preset that was never touched.
  EXPECT_EQ(presets->ClearPreset(0), S_OK);
  for (const Range& r : ranges)
    EXPECT_EQ(presets->AddPresetInOut(0, r.track, r.in, r.out, r.in27MHz, r.out27MHz, r.inStill, r.outStill, r.overlay),
              S_OK);
  return clip;
}

// The fields are track, in and out, the 27 MHz in and out, the two still paths and the overlay
// text. Stored and printed it reads "0:10-20:270000000-540000000:/i.jpg:/o.jpg:", with nothing
// after the last colon for the empty overlay.
constexpr Range kRange{0, 10, 20, 270000000, 540000000, L"/i.jpg", L"/o.jpg", L""};

struct InOutCase {
  const char* name;
  std::vector<Range> stored;
  std::vector<Range> wanted;
  const char* writes;
  const char* rows;  // the ranges of preset 0 afterwards, in row order
};

void PrintTo(const InOutCase& c, std::ostream* out) { *out << c.name; }

// A change of the track or of a still path alone is enough to replace a range, even when all its
// times are equal. As with chapters, the delete comes before the insert, and of two equal ranges
// only one is deleted. In the last case no row is expected, so the count for the table is 0 plus
// the 5 placeholders.
const InOutCase kInOutCases[] = {
    {"AnUnchangedRangeWith27MHzTimesStays", {kRange}, {kRange}, "", "0:10-20:270000000-540000000:/i.jpg:/o.jpg:"},
    {"ARangeMovedToAnotherTrackIsReplaced",
     {kRange},
     {{1, 10, 20, 270000000, 540000000, L"/i.jpg", L"/o.jpg", L""}},
     "delete inout,insert inout",
     "1:10-20:270000000-540000000:/i.jpg:/o.jpg:"},
    {"AChangedInStillPathIsSaved",
     {kRange},
     {{0, 10, 20, 270000000, 540000000, L"/i2.jpg", L"/o.jpg", L""}},
     "delete inout,insert inout",
     "0:10-20:270000000-540000000:/i2.jpg:/o.jpg:"},
    {"RemovingOneOfTwoEqualRangesDeletesOnlyIt",
     {kRange, kRange},
     {kRange},
     "delete inout",
     "0:10-20:270000000-540000000:/i.jpg:/o.jpg:"},
    {"AllRangesOfAPresetCanGo", {kRange}, {}, "delete inout", ""},
};

class ClipCacheInOutTest : public ClipCacheUpdateTest, public testing::WithParamInterface<InOutCase> {};

TEST_P(ClipCacheInOutTest, OnlyTheRangesThatDifferAreWritten) {
  const InOutCase& c = GetParam();
  ASSERT_EQ(SaveAs(preset_.Get(), {ClipWithRanges(c.stored)}), S_OK);
  AuditWrites();
  const std::string counts = RowCounts();
  // The record passed here holds placeholders for presets 1 to 5, as the stored one does. They
  // have to match their rows, or the audit would show writes beyond those of preset 0.
  EXPECT_EQ(cache_->UpdateUserInOut(ClipWithRanges(c.wanted).Get()), S_OK);
  // No other table changes; presets 1 to 5 keep their placeholder.
  EXPECT_EQ(RowCounts(), WithCount(counts, "inout", c.rows, 5));
  EXPECT_EQ(Writes(), c.writes);
  // Joining with || gives NULL as soon as one part is NULL, and group_concat skips such a row. The
  // expected rows therefore also show that an empty overlay is stored as empty text and not as
  // NULL.
  EXPECT_EQ(Query("SELECT ifnull(group_concat(TrackId || ':' || InTime || '-' || OutTime || ':' || "
                  "In27MHzFromRecordStart || '-' || Out27MHzFromRecordStart || ':' || InStillPath || ':' || "
                  "OutStillPath || ':' || OverlayParam, ' '), '') FROM "
                  "(SELECT * FROM t_inout WHERE PresetNo = 0 ORDER BY rowid);"),
            std::string(c.rows) + "\n");
  EXPECT_EQ(Query("SELECT count(*) FROM t_inout WHERE PresetNo <> 0;"), "5\n") << "the placeholders of presets 1 to 5";
  ExpectSoundFile();
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipCacheInOutTest, testing::ValuesIn(kInOutCases),
                         [](const testing::TestParamInfo<InOutCase>& test) { return std::string(test.param.name); });

}  // namespace
