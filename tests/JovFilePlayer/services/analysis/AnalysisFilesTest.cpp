// The analysis result files as found, matched, read and emptied, the
// placing of their findings, and the player's comment file read back with
// jq.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "AnalysisFixture.h"
#include "FakeClipServices.h"
#include "JovFilePlayer/services/analysis/AnalysisCommentFile.h"
#include "JovFilePlayer/services/analysis/AnalysisFileNames.h"
#include "JovFilePlayer/services/analysis/AnalysisMovies.h"
#include "JovFilePlayer/services/analysis/AnalysisPlacement.h"
#include "JovFilePlayer/services/analysis/AnalysisResultFile.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"

namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;

namespace {

// Reads in binary mode so that CR LF survives for the line ending checks. An absent file gives an
// empty string, not a failure.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives 0 when stat fails. A file written beside another and renamed over it brings its own inode,
// so an unchanged number shows that the file was left in place.
ino_t InodeOf(const fs::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// With -r jq prints strings without quotes and ends each output with a line feed, which is why the
// expected texts end in \n. A failing jq is reported with its error output, but the test goes on.
std::string Jq(const std::string& filter, const fs::path& file) {
  const ProgramResult result = RunProgram({"jq", "-r", filter, file.string()});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

using AnalysisFiles = AnalysisFixture;

}  // namespace

// A match needs the movie's full name with its extension, a dot, one tag that is neither empty nor
// dotted, and the tbtag ending, in any letter case. So motion fits, while a.b and the empty tag
// between two dots are near misses that get a log line of their own.
TEST_F(AnalysisFiles, AResultFileBelongsToAMovieByItsNameAlone) {
  const struct {
    const wchar_t* result;
    bool matches;
    // Null stands for a name that is no near miss: the log must then stay empty, so that unrelated
    // files in a folder don't fill it.
    const wchar_t* logged;
  } cases[] = {
      {L"clip01.mp4.motion.tbtag", true, L"tbtag file matched: clip01.mp4.motion.tbtag -> clip01.mp4"},
      {L"CLIP01.MP4.Motion.TBTAG", true, L"tbtag file matched: CLIP01.MP4.Motion.TBTAG -> clip01.mp4"},
      {L"clip01.mp4.a.b.tbtag", false, L"tbtag file rejected (partial match): clip01.mp4.a.b.tbtag -> clip01.mp4"},
      {L"clip01.mp4..tbtag", false, L"tbtag file rejected (partial match): clip01.mp4..tbtag -> clip01.mp4"},
      {L"clip01.mp4.tbtag", false, nullptr},
      {L"clip01.tbtag", false, nullptr},
      {L"clip01.mp4x.motion.tbtag", false, nullptr},
      {L"clip1.mp4.motion.tbtag", false, nullptr},
  };
  for (const auto& c : cases) {
    // A new log for each case keeps the count of one and the check for no lines free of what
    // earlier cases wrote.
    const auto log = RecordingLogWriter::Create();
    EXPECT_EQ(MatchAnalysisFile(log.Get(), L"clip01.mp4", c.result), c.matches) << platform::WideToUtf8(c.result);
    if (c.logged) {
      EXPECT_EQ(log->Count(Level::Info, c.logged), 1) << platform::WideToUtf8(c.result);
    } else
      EXPECT_TRUE(log->Lines().empty()) << platform::WideToUtf8(c.result);
  }
  // The tag is what stands between the last two dots, or the whole stem when there is only one
  // dot, as in motion.tbtag.
  EXPECT_EQ(AnalysisTagOf(L"clip01.mp4.motion.tbtag"), L"motion");
  EXPECT_EQ(AnalysisTagOf(L"motion.tbtag"), L"motion");
  EXPECT_EQ(MakeAnalysisCommentFilePath(L"/media/clip01.mp4"), L"/media/clip01.mp4.browsercomment.tbtag");
}

TEST_F(AnalysisFiles, TheSearchListsResultFilesByNameAndNeverTheCommentFiles) {
  for (const char* name : {"clip01.mp4.motion.tbtag", "clip01.mp4.BrowserComment.TBTAG", "CLIP02.MP4.FACE.TBTAG",
                           "notes.txt", "clip02.mp4.browsercomment.tbtag"})
    std::ofstream(movies_ / name) << "{}";
  // A folder may carry the ending too. It must be neither listed nor logged as found.
  fs::create_directory(movies_ / "folder.tbtag");
  std::vector<std::wstring> found;
  EXPECT_EQ(FindAnalysisFiles(log_.Get(), nullptr, platform::WideFromPath(movies_), found), S_OK);
  // The order goes by character code, not by alphabet: capital C sorts before small c, so CLIP02
  // comes ahead of clip01.
  EXPECT_EQ(found, (std::vector<std::wstring>{L"CLIP02.MP4.FACE.TBTAG", L"clip01.mp4.motion.tbtag"}));
  EXPECT_EQ(log_->Count(Level::Info, L"tbtag file ignored (browser own file): "), 2);
  // Four files have the ending, so the found line is written for the two comment files as well,
  // although they are then ignored and left out of the list.
  EXPECT_EQ(log_->Count(Level::Info, L"found analysis file : "), 4);

  // The stop event is already set when the search begins, so the search has to give up with
  // E_ABORT and list nothing.
  platform::Event stop(platform::Event::ResetMode::Manual, true);
  found.clear();
  EXPECT_EQ(FindAnalysisFiles(log_.Get(), &stop, platform::WideFromPath(movies_), found), E_ABORT);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(log_->Count(Level::Info, L"cancelled by user"), 1);
  // A folder that doesn't exist counts as one without results, not as an error.
  EXPECT_EQ(FindAnalysisFiles(log_.Get(), nullptr, platform::WideFromPath(folder_.File("gone")), found), S_OK);
}

// Numbers are converted leniently, but a wrong type anywhere refuses the file. Fractions are cut
// towards zero (12.9 gives 12, -3.7 gives -3), true counts as 1, and values beyond 32 bits are
// held to INT_MAX or INT_MIN, so 1e12 becomes INT_MAX. Null is accepted for results, but not for a
// text.
TEST_F(AnalysisFiles, ResultsAreReadAsTheFormatSaysOrTheFileIsRefusedWhole) {
  const struct {
    const char* label;
    const char* text;
    HRESULT result;
    // Expected frames in the order of the parsed list. For an object that is the order of its
    // keys, so a with 1 comes before b with 2. A refused file leaves the list empty, even when an
    // element ahead of the bad one was good.
    std::vector<INT> eventFrames;
  } cases[] = {
      {"results as an array", R"({"results":[{"eventFrame":5},{"eventFrame":7}]})", S_OK, {5, 7}},
      {"results as an object", R"({"results":{"b":{"eventFrame":2},"a":{"eventFrame":1}}})", S_OK, {1, 2}},
      {"results null", R"({"results":null,"displayName":"x"})", S_OK, {}},
      {"results missing", R"({"displayName":"x"})", S_OK, {}},
      {"an empty element", R"({"results":[{}]})", S_OK, {0}},
      {"floats, booleans, signs",
       R"({"results":[{"eventFrame":12.9},{"eventFrame":-3.7},{"eventFrame":true}]})",
       S_OK,
       {12, -3, 1}},
      {"beyond 32 bits",
       R"({"results":[{"eventFrame":1e12},{"eventFrame":-99999999999},{"eventFrame":18446744073709551615}]})",
       S_OK,
       {INT_MAX, INT_MIN, INT_MAX}},
      {"results a number", R"({"results":3})", E_FAIL, {}},
      {"results a text", R"({"results":"none"})", E_FAIL, {}},
      {"an element no object", R"({"results":[{"eventFrame":1},2]})", E_FAIL, {}},
      {"a number for a text", R"({"displayName":5})", E_FAIL, {}},
      {"null for a text", R"({"description":null})", E_FAIL, {}},
      {"a text for a number", R"({"results":[{"eventFrame":"12"}]})", E_FAIL, {}},
      {"a text for the confidence", R"({"results":[{"confidence":"high"}]})", E_FAIL, {}},
      {"the root an array", R"([{"eventFrame":1}])", E_FAIL, {}},
      {"cut off", R"({"results":[{"eventFrame":1})", E_FAIL, {}},
      {"no UTF-8", "{\"displayName\":\"M\xfcller\"}", E_FAIL, {}},
  };
  for (const auto& c : cases) {
    const auto log = RecordingLogWriter::Create();
    ANALYSIS_DATA data;
    EXPECT_EQ(ParseAnalysisJson(log.Get(), c.text, data), c.result) << c.label;
    std::vector<INT> frames;
    for (const auto& result : data.results) frames.push_back(result->eventFrame);
    EXPECT_EQ(frames, c.eventFrames) << c.label;
    // A refusal writes exactly one error line, and an accepted file writes none, however odd its
    // values.
    EXPECT_EQ(log->Count(Level::Error, L"json parse error : "), FAILED(c.result) ? 1 : 0) << c.label;
  }

  ANALYSIS_DATA data;
  // Parsing works without a log, and a member the format doesn't know, here extra, is passed over
  // without an error.
  ASSERT_EQ(ParseAnalysisJson(nullptr,
                              R"({"analysisType":"motion","videoPath":"C:\\rec\\a.mp4","displayName":"Bewegung",
                                  "description":"Motion in the field","extra":[1,2],
                                  "results":[{"eventFrame":10,"eventMsec":333,"comment":"Läsion","confidence":0.75,
                                              "durationFrame":25,"durationMsec":834}]})",
                              data),
            S_OK);
  EXPECT_EQ(data.analysisType, L"motion");
  EXPECT_EQ(data.videoPath, L"C:\\rec\\a.mp4");
  EXPECT_EQ(data.displayName, L"Bewegung");
  EXPECT_EQ(data.description, L"Motion in the field");
  // Has to stop the test when it fails, because the next line dereferences the first element.
  ASSERT_EQ(data.results.size(), 1u);
  const _ANALYSIS_RESULT& result = *data.results[0];
  EXPECT_EQ(std::tie(result.eventFrame, result.eventMsec, result.durationFrame, result.durationMsec),
            std::make_tuple(10, 333, 25, 834));
  EXPECT_EQ(result.comment, L"Läsion");
  EXPECT_DOUBLE_EQ(result.confidence, 0.75);
}

// Path and tag come from the folder and the file name, not from the JSON. The tag also stands in
// as the display name when the file gives none, so motion is named by its tag while face keeps
// Faces.
TEST_F(AnalysisFiles, AParsedFileKnowsItsPathAndTagAndIsNamedByTheTagWithoutAName) {
  WriteResult("clip01.mp4", "motion", R"({"results":[{"eventFrame":3}]})");
  WriteResult("clip01.mp4", "face", R"({"displayName":"Faces","results":[]})");
  WriteResult("clip01.mp4", "broken", R"({"results":)");
  const ANALYSIS_MOVIE_PATH_INFO folder{platform::WideFromPath(movies_), {L"clip01.mp4"}};
  ANALYSIS_DATA_PTR data;
  ASSERT_EQ(ParseAnalysisMarkFile(log_.Get(), L"clip01.mp4.motion.tbtag", folder, data), S_OK);
  EXPECT_EQ(data->filePath, platform::WideFromPath(movies_ / "clip01.mp4.motion.tbtag"));
  EXPECT_EQ(data->tag, L"motion");
  EXPECT_EQ(data->displayName, L"motion");
  ASSERT_EQ(ParseAnalysisMarkFile(log_.Get(), L"clip01.mp4.face.tbtag", folder, data), S_OK);
  EXPECT_EQ(data->displayName, L"Faces");

  // A pointer of its own, since data still holds the face file: only one that starts out null can
  // show that a failed call hands nothing back.
  ANALYSIS_DATA_PTR failed;
  EXPECT_EQ(ParseAnalysisMarkFile(log_.Get(), L"clip01.mp4.broken.tbtag", folder, failed), E_FAIL);
  // A missing file gives the same E_FAIL as a broken one. Only the log tells them apart, by one
  // line for opening and one for parsing.
  EXPECT_EQ(ParseAnalysisMarkFile(log_.Get(), L"clip01.mp4.gone.tbtag", folder, failed), E_FAIL);
  EXPECT_FALSE(failed);
  EXPECT_EQ(log_->Count(Level::Error, L"failed to parse analysis mark file : "), 1);
  EXPECT_EQ(log_->Count(Level::Error, L"failed to open analysis mark file : "), 1);
}

TEST_F(AnalysisFiles, EmptyingKeepsTheOtherMembersAndReplacesTheFileWhole) {
  // The members are out of order and spread over lines on purpose: the file comes back compact
  // with its keys sorted at every level, while unknown members, the fraction and the null keep
  // their values.
  const fs::path file = WriteResult("clip01.mp4", "motion",
                                    "{\n  \"videoPath\": \"v\",\n  \"results\": [{\"eventFrame\": 1}],\n"
                                    "  \"displayName\": \"Bewegung\", \"extra\": {\"b\": 1, \"a\": [2.5, null]}\n}\n");
  const std::string before = ReadText(file);
  const fs::path link = folder_.File("earlier.tbtag");
  // Both names now lead to the same inode. Writing in place would change the text seen through the
  // link as well, while a rename over the first name leaves the link with the old text.
  fs::create_hard_link(file, link);
  EXPECT_EQ(DeleteAnalysisResults(log_.Get(), platform::WideFromPath(file)), S_OK);
  EXPECT_EQ(ReadText(file),
            R"({"displayName":"Bewegung","extra":{"a":[2.5,null],"b":1},"results":[],"videoPath":"v"})");
  EXPECT_EQ(ReadText(link), before) << "a new file took the name; the old one was not written over";
  EXPECT_EQ(log_->Count(Level::Info, L"'results' array cleared and file saved : "), 1);
  ANALYSIS_DATA data;
  EXPECT_EQ(ParseAnalysisJson(nullptr, ReadText(file), data), S_OK);
  EXPECT_TRUE(data.results.empty());

  // Results held as an object are valid input for the parser, so they must be emptied too. They
  // become an empty array, and the log notes the change of type.
  const fs::path asObject = WriteResult("clip01.mp4", "object", R"({"results":{"a":{}}})");
  EXPECT_EQ(DeleteAnalysisResults(log_.Get(), platform::WideFromPath(asObject)), S_OK);
  EXPECT_EQ(ReadText(asObject), R"({"results":[]})");
  EXPECT_EQ(log_->Count(Level::Info, L"'results' value was not array. replaced with empty array."), 1);

  // Files with nothing to empty must not be rewritten at all. A root that is no object counts as
  // having no results and succeeds; only text that can't be parsed fails.
  const struct {
    const char* label;
    const char* text;
    HRESULT result;
  } untouched[] = {{"no results", R"({"displayName":"x"})", S_OK},
                   {"no object", R"([1,2])", S_OK},
                   {"no JSON", R"({"results":[)", E_FAIL}};
  for (const auto& c : untouched) {
    const fs::path kept = WriteResult("clip01.mp4", "kept", c.text);
    // Taken before the call, because equal text alone wouldn't show a rewrite with the same
    // content.
    const ino_t inode = InodeOf(kept);
    EXPECT_EQ(DeleteAnalysisResults(log_.Get(), platform::WideFromPath(kept)), c.result) << c.label;
    EXPECT_EQ(ReadText(kept), c.text) << c.label;
    EXPECT_EQ(InodeOf(kept), inode) << c.label;
  }
  // Two, not three: the case that is no JSON fails before its members are looked at.
  EXPECT_EQ(log_->Count(Level::Info, L"'results' key not found. nothing to modify : "), 2);
  EXPECT_EQ(DeleteAnalysisResults(log_.Get(), platform::WideFromPath(folder_.File("gone.tbtag"))), E_FAIL);
}

// The frame is start plus eventFrame and must lie from start up to, but not including, end. The
// out point is frame plus duration, held to end, so 190 and 25 give 200 instead of 215. A duration
// of zero or less leaves a plain marker without an out point.
TEST_F(AnalysisFiles, FindingsLandInsideTheirMovieOrNotAtAll) {
  const struct {
    const char* label;
    INT start;
    INT end;
    INT eventFrame;
    INT durationFrame;
    // Empty when the finding is dropped. The cases near INT_MAX check that the sum doesn't wrap
    // around to a negative frame or out point.
    std::optional<INT> frame;
    std::optional<INT> out;
  } cases[] = {
      {"a marker", 100, 200, 10, 0, 110, std::nullopt},
      {"a range", 100, 200, 10, 25, 110, 135},
      {"a negative duration", 100, 200, 10, -5, 110, std::nullopt},
      {"the first frame", 100, 200, 0, 1, 100, 101},
      {"the last frame", 100, 200, 99, 0, 199, std::nullopt},
      {"a range held to the end", 100, 200, 90, 25, 190, 200},
      {"a huge duration", 100, 200, 10, INT_MAX, 110, 200},
      {"before the start", 100, 200, -1, 5, std::nullopt, std::nullopt},
      {"past the span", 100, 200, 100, 0, std::nullopt, std::nullopt},
      {"a frame beyond 32 bits", INT_MAX - 10, INT_MAX, INT_MAX, 0, std::nullopt, std::nullopt},
      {"near the top", INT_MAX - 10, INT_MAX, 5, INT_MAX, INT_MAX - 5, INT_MAX},
  };
  for (const auto& c : cases) {
    _ANALYSIS_RESULT result;
    result.eventFrame = c.eventFrame;
    result.durationFrame = c.durationFrame;
    const auto placed = PlaceAnalysisResult(result, c.start, c.end);
    // A dropped finding has no placement to read from, so it is turned into an empty value for
    // both comparisons.
    EXPECT_EQ(placed ? std::optional<INT>(placed->frame) : std::nullopt, c.frame) << c.label;
    EXPECT_EQ(placed ? placed->out : std::nullopt, c.out) << c.label;
  }

  // The display name serves as a file name only if it can't lead out of the folder or hide the
  // file: a slash, a backslash, a leading dot, a control character or an empty name falls back to
  // the tag. Blanks and umlauts are kept.
  const std::pair<const wchar_t*, const wchar_t*> names[] = {
      {L"Motion 2", L"Motion 2"}, {L"../x", L"tag"},      {L"a/b", L"tag"}, {L"a\\b", L"tag"},
      {L".hidden", L"tag"},       {L"tab\there", L"tag"}, {L"", L"tag"},    {L"Bewegung äöü", L"Bewegung äöü"},
  };
  for (const auto& [name, base] : names) {
    ANALYSIS_DATA data;
    data.tag = L"tag";
    data.displayName = name;
    EXPECT_EQ(AnalysisStillBaseName(data), base) << platform::WideToUtf8(name);
  }
  ANALYSIS_DATA data;
  data.tag = L"tag";
  // The limit is inclusive: 100 characters pass, and the one added below tips the name over to the
  // tag.
  data.displayName = std::wstring(100, L'n');
  EXPECT_EQ(AnalysisStillBaseName(data), data.displayName);
  data.displayName += L'n';
  EXPECT_EQ(AnalysisStillBaseName(data), L"tag") << "longer than 100";
}

// The fixture has four places on the timeline but three different movies, grouped here into two
// folders.
TEST_F(AnalysisFiles, MoviesAreListedByFolderOnceEach) {
  AnalysisMovieList movies;
  INT count = 0;
  EXPECT_EQ(CollectAnalysisMovies(player_.Get(), movies, count), S_OK);
  EXPECT_EQ(count, 3) << "clip01.mp4 lies on both tracks";
  ASSERT_EQ(movies.size(), 2u);
  EXPECT_EQ(movies[0]->folderPath, platform::WideFromPath(movies_));
  EXPECT_EQ(movies[0]->fileNames, (std::vector<std::wstring>{L"clip01.mp4", L"clip02.mp4"}));
  EXPECT_EQ(movies[1]->folderPath, platform::WideFromPath(others_));
  EXPECT_EQ(movies[1]->fileNames, (std::vector<std::wstring>{L"clip03.mp4"}));
  // The lookup ignores letter case and returns one entry for each place of the movie, here one on
  // either track.
  EXPECT_EQ(TimelineEntriesOf(player_.Get(), platform::WideFromPath(movies_ / "CLIP01.MP4")).size(), 2u);
}

TEST_F(AnalysisFiles, TheCommentFileOfAMovieOnTwoTracksHoldsTheMarkersOfBoth) {
  // The text is set through the pointer that GetMarker returns. It turns up in the saved file
  // because that pointer leads to the manager's own entry, not to a copy.
  auto addUserMarker = [&](INT track, INT frame, const wchar_t* comment) {
    ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, track == 0 ? 7 : 9, track, frame, L"", 0, -1), S_OK);
    for (INT i = 0; i < markers_->GetMarkerCount(); ++i) {
      JOV_UI_STATE_MARKER_INFO_PTR marker;
      ASSERT_EQ(markers_->GetMarker(i, marker), S_OK);
      if (marker->trackNo == track && marker->markerFrame == frame) std::wcsncpy(marker->comment, comment, 2047);
    }
  };
  // Each marker belongs to the movie lying under it on its own track. Frame 260 on track 1 is
  // frame 60 of clip01.mp4, which starts there at 200; 1100 on track 0 is frame 100 of clip02.mp4;
  // 1250 on track 1 is frame 50 of clip03.mp4.
  addUserMarker(0, 30, L"erste Läsion");
  addUserMarker(1, 260, L"zweite");
  addUserMarker(0, 1100, L"dritte");
  addUserMarker(1, 1250, L"vierte");
  // Lies within clip01.mp4 at frame 40, so only its type can keep it out of the comment file.
  ASSERT_EQ(platform::QueryAs<IJovMarkerManager2>(markers_.Get())
                ->AddCustomMarker(JOV_MARKER_TYPE_CUSTOM, L"motion", L"", 7, 0, 40, L"", 0, -1, L"not a user marker"),
            S_OK);
  const fs::path first = Movie("clip01.mp4").string() + ".browsercomment.tbtag";
  std::ofstream(first) << "stale";
  const fs::path link = folder_.File("stale.tbtag");
  fs::create_hard_link(first, link);

  const auto server = FakeClipServices::Create();
  server->comment = L"Patient: Knie links";
  EXPECT_EQ(SaveAnalysisCommentFiles(log_.Get(), player_.Get(), markers_.Get(), server.Get()), 0);

  EXPECT_EQ(ReadText(link), "stale") << "written beside, then renamed";
  EXPECT_EQ(Jq("keys_unsorted | join(\",\")", first), "analysisType,description,displayName,results,videoPath\n");
  EXPECT_EQ(Jq("[.analysisType, .displayName, .description] | join(\"|\")", first),
            "tbtag|User comment|Comments linked to the time information entered by the user in the Sorvand "
            "Browser.\n");
  EXPECT_EQ(Jq(".videoPath", first), Movie("clip01.mp4").string() + "\n");
  // At 30000/1001 frames a second frame 30 falls on 1001 ms and frame 60 on 2002 ms. The clip
  // comment has no time of its own and stands at zero.
  EXPECT_EQ(Jq(".results[] | [(keys_unsorted | join(\",\")), .eventFrame, .eventMsec, .comment] | @tsv", first),
            "comment,eventFrame,eventMsec\t0\t0\tPatient: Knie links\n"
            "comment,eventFrame,eventMsec\t30\t1001\terste Läsion\n"
            "comment,eventFrame,eventMsec\t60\t2002\tzweite\n")
      << "the clip comment, then each track's markers, frames counted from the movie's place";
  // The leading zero is the clip comment, which goes into the file of each movie.
  EXPECT_EQ(Jq(".results | map(.eventFrame) | @csv", Movie("clip02.mp4").string() + ".browsercomment.tbtag"),
            "0,100\n");
  // Frame 50 falls on 1668.33 ms, written as the whole number 1668.
  EXPECT_EQ(Jq(".results | map(.eventMsec) | @csv", Movie("clip03.mp4").string() + ".browsercomment.tbtag"),
            "0,1668\n");
  const std::string text = ReadText(first);
  EXPECT_NE(text.find("\r\n  \"analysisType\""), std::string::npos) << "CR LF and two blanks a level";
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    EXPECT_EQ(text[at - 1], '\r');

  EXPECT_EQ(log_->Count(Level::Info, L"save analysis comment file. movie file : "), 4) << "one line a place";
  // The log gets the length of the comment, once for each of the three movies, and never its
  // words.
  EXPECT_EQ(log_->Count(Level::Info, L"clip comment length : 19"), 3);
  for (const auto& line : log_->Lines())
    for (const wchar_t* secret : {L"Knie", L"Läsion", L"zweite", L"dritte"})
      EXPECT_EQ(line.text.find(secret), std::wstring::npos) << platform::WideToUtf8(line.text);
}

// A null server means there is no clip comment, not an error. The file is still written, with an
// empty results list.
TEST_F(AnalysisFiles, WithoutTheClipCommentOnlyMarkersAreWrittenAndAMovieWithoutAnyGetsAnEmptyList) {
  EXPECT_EQ(SaveAnalysisCommentFiles(log_.Get(), player_.Get(), markers_.Get(), nullptr), 0);
  EXPECT_EQ(Jq(".results | length", Movie("clip02.mp4").string() + ".browsercomment.tbtag"), "0\n");
  // The comment file goes beside the movie, so a missing folder makes the write fail.
  EXPECT_EQ(WriteAnalysisCommentFile(log_.Get(), platform::WideFromPath(folder_.File("missing/clip.mp4")), {}), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"Could not open file for writing. file : "), 1);
}
