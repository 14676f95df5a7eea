// The content file writer against the real content parser: what it writes
// is loaded back by the parser and compared field by field.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "ClipDoubles.h"
#include "PaxContentParser.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipDicomInfo.h"
#include "YolClipInfoHdxWriter.h"
#include "YolClipMedicalInfo.h"
#include "common/clips/CClipDicomInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"
#include "common/content/ContentParserClient.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// The zero initialiser leaves the seconds, milliseconds and day of week at 0. Hour and minute
// default to 0, so a birth date needs only three arguments.
SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  return time;
}

// A two-channel clip with chapters, a comment, and medical and DICOM data.
ComPtr<IYolClipInfo> FullClip() {
  // Failures here are recorded with EXPECT because the ASSERT macros need a function that returns
  // void. A setter that fails is reported and building goes on, so the first failure in the log is
  // the one to look at.
  ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  auto setter = QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  EXPECT_EQ(setter->SetTitle(L"Knee arthroscopy"), S_OK);
  const SYSTEMTIME recorded = Date(2026, 5, 8, 10, 30);
  EXPECT_EQ(setter->SetRecordDate(&recorded), S_OK);
  // Two files on channel 0 and one on channel 1 let the read-back tell the order of files within a
  // channel from the order of the channels themselves.
  EXPECT_EQ(setter->AddChannelMovie(0, L"/records/case 01/cam1-a.mp4", 60), S_OK);
  EXPECT_EQ(setter->AddChannelMovie(0, L"/records/case 01/cam1-b.mp4", 60), S_OK);
  EXPECT_EQ(setter->AddChannelMovie(1, L"/records/case 01/cam2.mp4", 120), S_OK);
  // The first chapter has a still and the second has none. Both must come back as marks, so the
  // mark count is 2.
  EXPECT_EQ(setter->AddChapter(2700000, L"/records/case 01/still1.jpg"), S_OK);
  EXPECT_EQ(setter->AddChapter(5400000, L""), S_OK);
  EXPECT_EQ(QueryAs<IYolClipAdditionalInfo>(clip.Get())->SetComment(L"Meniscus tear, left"), S_OK);

  ComPtr<IYolClipMedicalInfo> medical;
  EXPECT_EQ(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(medical->SetPatientID(L"P-0042"), S_OK);
  EXPECT_EQ(medical->SetPatientName(L"Ito Hana"), S_OK);
  // Non-ASCII text is given as escapes, so the encoding of this source file plays no part in the
  // comparison.
  EXPECT_EQ(medical->SetPatientNameKana(L"\u30A4\u30C8\u30A6 \u30CF\u30CA"), S_OK);
  medical->SetSex(2);
  // 29 February exists only in a leap year such as 1980, so the day survives only if the year is
  // handled together with it.
  const SYSTEMTIME birth = Date(1980, 2, 29);
  EXPECT_EQ(medical->SetDateOfBirth(&birth), S_OK);
  EXPECT_EQ(medical->SetDepartment(L"Orthopaedics"), S_OK);
  // Slots 1 and 3 are filled and slot 2 is left out on purpose, as is the first anesthesiologist
  // below. The read-back checks how such gaps are closed.
  EXPECT_EQ(medical->SetOperatingSurgeon1(L"Dr. A"), S_OK);
  EXPECT_EQ(medical->SetOperatingSurgeon3(L"Dr. C"), S_OK);
  EXPECT_EQ(medical->SetAnesthesiologist2(L"Dr. B"), S_OK);
  // Remarks leave a gap too, but unlike the surgeons they keep their slot numbers: 1 and 5 are
  // read back as 1 and 5.
  EXPECT_EQ(medical->SetRemark1(L"first"), S_OK);
  EXPECT_EQ(medical->SetRemark5(L"fifth"), S_OK);
  setter->SetMedicalInfo(medical.Get());

  ComPtr<IYolClipDicomInfo> dicom;
  EXPECT_EQ(CreateClipDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(dicom->SetStudyInstanceUID(L"1.2.840.113619.2.55.3"), S_OK);
  EXPECT_EQ(dicom->SetAccessionNumber(L"ACC-7"), S_OK);
  EXPECT_EQ(dicom->SetPatientName(L"ITO^HANA"), S_OK);
  EXPECT_EQ(dicom->SetSpecialNeeds(L"wheelchair"), S_OK);
  // The DICOM object creates the step, the test fills it, and a separate Add call attaches it. The
  // read-back expects exactly one step.
  ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
  EXPECT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(step->SetModality(L"ES"), S_OK);
  EXPECT_EQ(step->SetScheduledProcedureStepID(L"STEP-1"), S_OK);
  EXPECT_EQ(dicom->AddScheduledProcedureStepSequence(step.Get()), S_OK);
  setter->SetDicomInfo(dicom.Get());
  return clip;
}

// Gives a writer with no clip, no credentials and the default path setting, so tests that call it
// do not inherit options from one another.
ComPtr<IYolClipInfoHdxWriter> MakeWriter() {
  ComPtr<IYolClipInfoHdxWriter> writer;
  EXPECT_EQ(CreateClipInfoHdxWriter(writer.ReleaseAndGetAddressOf()), S_OK);
  return writer;
}

// The document the parser reads back from the file.
class ReadBack {
 public:
  // The order is fixed: the parser has to be loaded before it can create a document, and the
  // document must exist before it loads the file. A constructor cannot use ASSERT, so a failed
  // step is recorded and the next one still runs.
  explicit ReadBack(const std::wstring& path) {
    EXPECT_EQ(parser_.Load(), S_OK);
    EXPECT_EQ(parser_.CreateDocument(document_.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(document_->Load(path.c_str()), S_OK);
  }
  IPaxContentParser& operator*() { return *document_.Get(); }
  // The arrow reaches the parser's own interface and the dot reaches the helpers below:
  // document->GetChannelCount() asks the parser, document.MovieFiles(0) asks this class.
  IPaxContentParser* operator->() { return document_.Get(); }

  // An index that fails records a failure and returns a null pointer, so callers check the channel
  // count first where they depend on it.
  ComPtr<IHdpChannel> Channel(LONG index) {
    ComPtr<IHdpChannel> channel;
    EXPECT_EQ(document_->GetChannel(index, channel.ReleaseAndGetAddressOf()), S_OK);
    return channel;
  }
  // Lists the files of the channel's first movie, in item order. A channel without a movie gives
  // an empty list and no failure, which is what the "no movies" case further down relies on.
  std::vector<std::wstring> MovieFiles(LONG channelIndex) {
    std::vector<std::wstring> files;
    ComPtr<IHdpMovie> movie;
    if (FAILED(Channel(channelIndex)->GetMovie(0, movie.ReleaseAndGetAddressOf()))) return files;
    for (LONG i = 0; i < movie->GetMovieItemCount(); ++i) {
      ComPtr<IHdpMovieItem> item;
      // Reset for each item, so a file name left null shows up as an empty entry and not as the
      // name of the item before it.
      LPCWSTR file = nullptr;
      EXPECT_EQ(movie->GetMovieItem(i, item.ReleaseAndGetAddressOf()), S_OK);
      EXPECT_EQ(item->GetMovieFile(&file), S_OK);
      files.push_back(file ? file : L"");
    }
    return files;
  }

 private:
  // Members are destroyed in reverse order of declaration, so the document is released before the
  // parser that created it. Swapping these two lines would reverse that.
  CContentParserClient parser_;
  ComPtr<IPaxContentParser> document_;
};

// Takes a pointer to a getter so that one helper serves the plain text fields. The result code is
// dropped: a getter that leaves the pointer null yields an empty string, which then fails the
// caller's comparison.
std::wstring Text(HRESULT (IHdpMedicalInfo::*getter)(LPCWSTR*), IHdpMedicalInfo& info) {
  LPCWSTR text = nullptr;
  (info.*getter)(&text);
  return text ? text : L"";
}

}  // namespace

// The file on disk is examined first, as permissions, as XML and as raw bytes. Only then does the
// parser read it back, because the parser returns the protected fields as plain text.
TEST(ClipInfoHdxWriter, WritesAClipThatTheParserReadsBackFieldByField) {
  TemporaryFolder folder;
  const std::wstring path = platform::WideFromPath(folder.File("case 01.hdx"));
  auto writer = MakeWriter();
  // The clip returned by FullClip() is a temporary that is released when this statement ends, so
  // the write below depends on what the writer itself has kept.
  ASSERT_EQ(writer->SetClipInfo(FullClip().Get()), S_OK);
  // Keeps the folders in the movie paths. With the default setting "/records/case 01/cam2.mp4"
  // would be written as "cam2.mp4".
  writer->SetFullPath(TRUE);
  ASSERT_EQ(writer->SetUserNamePassword(L"clinic\\viewer", L"share-secret"), S_OK);
  ASSERT_EQ(writer->WriteContentFile(path.c_str(), FALSE), S_OK);

  struct stat status {};
  ASSERT_EQ(::stat(folder.File("case 01.hdx").c_str(), &status), 0);
  // The mask drops the file type bits. 0600 leaves reading and writing to the owner alone, where
  // ordinary creation under a umask of 022 would give 0644.
  EXPECT_EQ(status.st_mode & 0777, 0600u) << "the content file holds patient data";
  // xmllint judges well-formedness independently of the project's parser, so a fault shared by
  // writer and parser cannot hide here. The program has to be installed on the test machine.
  const ProgramResult lint = RunProgram({"xmllint", "--noout", folder.File("case 01.hdx").string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.errors;
  std::ifstream raw(folder.File("case 01.hdx"));
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a string.
  const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("Ito Hana"), std::string::npos) << "patient data is protected in the file";
  EXPECT_EQ(bytes.find("share-secret"), std::string::npos);

  ReadBack document(path);
  ComPtr<IHdpContent> content;
  ASSERT_EQ(document->GetContent(content.ReleaseAndGetAddressOf()), S_OK);
  LPCWSTR text = nullptr;
  // Each getter repoints the same variable, so each comparison has to come before the next call.
  ASSERT_EQ(content->GetName(&text), S_OK);
  EXPECT_STREQ(text, L"Knee arthroscopy");
  // Unit name, creator and version are never set in this test, so the values compared here come
  // from the writer's side.
  ASSERT_EQ(content->GetUnitName(&text), S_OK);
  EXPECT_STREQ(text, L"Fernhill");
  ASSERT_EQ(content->GetCreatorName(&text), S_OK);
  EXPECT_STREQ(text, L"QRN");
  ASSERT_EQ(content->GetCreatorVersion(&text), S_OK);
  EXPECT_STREQ(text, L"2.00");
  SYSTEMTIME start{};
  ASSERT_EQ(content->GetStartTime(&start), S_OK);
  EXPECT_EQ(start.wYear, 2026);
  EXPECT_EQ(start.wHour, 10);

  // Fatal, because the lines below dereference channels 0 and 1.
  ASSERT_EQ(document->GetChannelCount(), 2);
  EXPECT_EQ(document.MovieFiles(0),
            (std::vector<std::wstring>{L"/records/case 01/cam1-a.mp4", L"/records/case 01/cam1-b.mp4"}));
  EXPECT_EQ(document.MovieFiles(1), (std::vector<std::wstring>{L"/records/case 01/cam2.mp4"}));
  // The credentials were given once, to the writer. Reading them from the second channel shows
  // that they are not stored with the first one alone.
  auto shared = QueryAs<IHdpChannel3>(document.Channel(1).Get());
  ASSERT_EQ(shared->GetUserName(&text), S_OK);
  EXPECT_STREQ(text, L"clinic\\viewer");
  ASSERT_EQ(shared->GetPassword(&text), S_OK);
  EXPECT_STREQ(text, L"share-secret");

  ComPtr<IHdpChannel> first = document.Channel(0);
  ASSERT_EQ(first->GetMarkCount(), 2);
  EXPECT_EQ(document.Channel(1)->GetMarkCount(), 0) << "chapters are marks of the first channel only";
  ComPtr<IHdpMark> mark;
  ComPtr<IHdpMarkItem> item;
  ComPtr<IHdpLinkedMovie> link;
  ASSERT_EQ(first->GetMark(0, mark.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(mark->GetMarkItem(0, item.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(item->GetMarkFile(&text), S_OK);
  EXPECT_STREQ(text, L"/records/case 01/still1.jpg");
  ASSERT_EQ(item->GetLinkedMovie(0, link.ReleaseAndGetAddressOf()), S_OK);
  // Started at 0 so that the 1, -1 and 2700000 compared below can only come from the calls. The
  // offset equals the chapter position passed to AddChapter, with no scaling.
  LONG id = 0, index = 0, offset = 0;
  ASSERT_EQ(link->GetIdAndIndex(&id, &index), S_OK);
  ASSERT_EQ(link->GetTimeOffset(&offset), S_OK);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(offset, 2700000);

  ComPtr<IHdpAdditionalInfo> additional;
  ASSERT_EQ(document->GetAdditionalInfo(additional.ReleaseAndGetAddressOf()), S_OK);
  LONG protection = 0;
  ASSERT_EQ(QueryAs<IHdpAdditionalInfo2>(additional.Get())->GetEncryption(&protection), S_OK);
  EXPECT_EQ(protection, 1);
  ComPtr<IHdpCommonInfo> common;
  ASSERT_EQ(additional->GetCommonInfo(common.ReleaseAndGetAddressOf()), S_OK);
  auto comments = QueryAs<IHdpCommonInfo2>(common.Get());
  ASSERT_EQ(comments->GetCommentInfoCount(), 1);
  ComPtr<IHdpCommentInfo> comment;
  ASSERT_EQ(comments->GetCommentInfo(0, comment.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(comment->GetComment(&text), S_OK);
  EXPECT_STREQ(text, L"Meniscus tear, left");

  ComPtr<IHdpMedicalInfo> medical;
  ASSERT_EQ(additional->GetMedicalInfo(medical.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(Text(&IHdpMedicalInfo::GetPatientID, *medical.Get()), L"P-0042");
  EXPECT_EQ(Text(&IHdpMedicalInfo::GetPatientName, *medical.Get()), L"Ito Hana");
  EXPECT_EQ(Text(&IHdpMedicalInfo::GetPatientNameKana, *medical.Get()), L"\u30A4\u30C8\u30A6 \u30CF\u30CA");
  EXPECT_EQ(Text(&IHdpMedicalInfo::GetDepartment, *medical.Get()), L"Orthopaedics");
  LONG sex = 0;
  ASSERT_EQ(medical->GetSex(&sex), S_OK);
  EXPECT_EQ(sex, 2);
  SYSTEMTIME birth{};
  ASSERT_EQ(medical->GetDateOfBirth(&birth), S_OK);
  EXPECT_EQ(birth.wDay, 29);
  // The file keeps the names given, in order.
  ASSERT_EQ(medical->GetOperatingSurgeonCount(), 2);
  // Indexes are zero-based and count only the names given, so index 1 is the surgeon from slot 3.
  ASSERT_EQ(medical->GetOperatingSurgeon(1, &text), S_OK);
  EXPECT_STREQ(text, L"Dr. C");
  ASSERT_EQ(medical->GetAnesthesiologistCount(), 1);
  ASSERT_EQ(medical->GetAnesthesiologist(0, &text), S_OK);
  EXPECT_STREQ(text, L"Dr. B");
  // Blank remarks are skipped, so the check holds whether the parser lists just the filled slots
  // or the blank ones too. The number reported with each remark is compared along with its text.
  std::vector<std::pair<LONG, std::wstring>> remarks;
  for (LONG i = 0; i < medical->GetRemarkCount(); ++i) {
    LPCWSTR name = nullptr;
    ASSERT_EQ(medical->GetRemark(i, &index, &name, &text), S_OK);
    if (text && *text) remarks.emplace_back(index, text);
  }
  EXPECT_EQ(remarks, (std::vector<std::pair<LONG, std::wstring>>{{1, L"first"}, {5, L"fifth"}}));

  ComPtr<IHdpDicomInfo> dicom;
  ASSERT_EQ(QueryAs<IHdpAdditionalInfo3>(additional.Get())->GetDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(dicom->GetStudyInstanceUID(&text), S_OK);
  EXPECT_STREQ(text, L"1.2.840.113619.2.55.3");
  ASSERT_EQ(dicom->GetSpecialNeeds(&text), S_OK);
  EXPECT_STREQ(text, L"wheelchair");
  ASSERT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 1);
  ComPtr<IHdpDicomScheduledProcedureStepSequence> step;
  ASSERT_EQ(dicom->GetScheduledProcedureStepSequence(0, step.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(step->GetModality(&text), S_OK);
  EXPECT_STREQ(text, L"ES");
  ASSERT_EQ(step->GetScheduledProcedureStepID(&text), S_OK);
  EXPECT_STREQ(text, L"STEP-1");
}

TEST(ClipInfoHdxWriter, FileNamesAloneAndTheSingleChannelForm) {
  TemporaryFolder folder;
  const std::wstring path = platform::WideFromPath(folder.File("a.hdx"));
  // Both cases have two chapters. They differ in whether the single channel has movies, which
  // decides the number of items and whether a mark can link to a movie.
  const struct {
    const char* name;
    std::vector<LONG> movies;
    LONG expectedItems;
    bool linked;
  } cases[] = {{"movie files", {2}, 2, true}, {"no movies", {}, 0, false}};
  for (const auto& c : cases) {
    ClipDoubleSpec spec;
    spec.record.title = L"t";
    // One entry per channel, holding its number of movies: {2} is one channel with two files, {}
    // has none.
    spec.record.channelMovies = c.movies;
    spec.record.chapters = 2;
    // With the multi-channel interface hidden, the writer has to fall back to the clip's
    // single-channel data. With the medical one hidden, the file must have no medical block, as
    // checked at the end of the loop.
    spec.absent = {ClipCompanion::MultiChannel, ClipCompanion::Medical};
    auto writer = MakeWriter();
    writer->SetClipInfo(MakeClipDouble(spec).Get());
    // Both cases write to the same path, so the second write must fully replace the first.
    // Leftovers would show as movie items where none are expected.
    ASSERT_EQ(writer->WriteContentFile(path.c_str(), FALSE), S_OK) << c.name;

    ReadBack document(path);
    ASSERT_EQ(document->GetChannelCount(), 1) << c.name;
    const std::vector<std::wstring> files = document.MovieFiles(0);
    EXPECT_EQ(static_cast<LONG>(files.size()), c.expectedItems) << c.name;
    for (const std::wstring& file : files) EXPECT_EQ(file, L"movie.mp4") << c.name;
    ComPtr<IHdpChannel> channel = document.Channel(0);
    // Chapters become marks even when there is no movie; only the link inside the mark is missing
    // then.
    ASSERT_EQ(channel->GetMarkCount(), 2) << c.name;
    ComPtr<IHdpMark> mark;
    ComPtr<IHdpMarkItem> item;
    ASSERT_EQ(channel->GetMark(1, mark.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(mark->GetMarkItem(0, item.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(item->GetLinkedMovieCount(), c.linked ? 1 : 0) << c.name;
    ComPtr<IHdpAdditionalInfo> additional;
    ASSERT_EQ(document->GetAdditionalInfo(additional.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IHdpCommonInfo> common;
    EXPECT_TRUE(FAILED(additional->GetCommonInfo(common.ReleaseAndGetAddressOf())))
        << "an empty comment writes no block";
    ComPtr<IHdpMedicalInfo> medical;
    EXPECT_TRUE(FAILED(additional->GetMedicalInfo(medical.ReleaseAndGetAddressOf())));
  }
}

// SetFullPath is not called, so this covers the default. Backslash and slash both count as
// separators: "D:\clips\a.mp4" gives "a.mp4" and "/clips/b.mp4" gives "b.mp4".
TEST(ClipInfoHdxWriter, FullPathOffWritesFileNamesOfEitherSeparator) {
  TemporaryFolder folder;
  const std::wstring path = platform::WideFromPath(folder.File("b.hdx"));
  ComPtr<IYolClipInfo> clip;
  ASSERT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  auto setter = QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  ASSERT_EQ(setter->AddChannelMovie(0, L"D:\\clips\\a.mp4", 1), S_OK);
  ASSERT_EQ(setter->AddChannelMovie(0, L"/clips/b.mp4", 1), S_OK);
  auto writer = MakeWriter();
  writer->SetClipInfo(clip.Get());
  // The other tests pass FALSE as the second argument. This one passes TRUE and then checks that
  // the version reads back as 1.
  ASSERT_EQ(writer->WriteContentFile(path.c_str(), TRUE), S_OK);
  ReadBack document(path);
  EXPECT_EQ(document.MovieFiles(0), (std::vector<std::wstring>{L"a.mp4", L"b.mp4"}));
  LONG version = 0;
  ASSERT_EQ(document->GetVersion(&version), S_OK);
  EXPECT_EQ(version, 1);
}

TEST(ClipInfoHdxWriter, ReportsWhatKeepsTheFileFromBeingWritten) {
  TemporaryFolder folder;
  auto writer = MakeWriter();
  EXPECT_EQ(writer->WriteContentFile(platform::WideFromPath(folder.File("x.hdx")).c_str(), FALSE), E_FAIL)
      << "no clip set";
  // Without a clip the next write would fail for the reason already tested, and the path would
  // never be the cause.
  writer->SetClipInfo(FullClip().Get());
  // The temporary stream closes the file at the end of the statement. A plain file in the place of
  // a folder makes the save fail even for a privileged user, which permission bits would not
  // ensure.
  std::ofstream(folder.File("blocker")) << "a file where a folder should be";
  const std::wstring unwritable = platform::WideFromPath(folder.File("blocker")) + L"/x.hdx";
  const HRESULT result = writer->WriteContentFile(unwritable.c_str(), FALSE);
  EXPECT_TRUE(FAILED(result)) << "the save's failure reaches the caller";
}

// The length goes in as the buffer's capacity and comes out as the size needed, terminator
// included. "case 01.hdx" has 11 characters and needs 12, so a capacity of 12 gets the name and 11
// gets nothing. Both calls return S_OK, so a caller has to compare lengths to learn whether the
// name was copied. Only the last extension is replaced, and a name without one has ".hdx"
// appended.
TEST(ClipInfoHdxWriter, ContentFileNameReportsTheCapacityItNeeds) {
  auto writer = MakeWriter();
  const struct {
    const wchar_t* movie;
    ULONG buffer;
    const wchar_t* copied;
  } cases[] = {
      {L"D:\\clips\\case 01.mp4", 12, L"case 01.hdx"},
      {L"D:\\clips\\case 01.mp4", 11, L""},
      {L"/clips/archive.2026.mov", 64, L"archive.2026.hdx"},
      {L"noextension", 64, L"noextension.hdx"},
  };
  for (const auto& c : cases) {
    // The real buffer is 64 characters whatever capacity is claimed, and it starts zeroed, so
    // "nothing copied" reads as an empty string.
    wchar_t buffer[64] = {};
    ULONG length = c.buffer;
    EXPECT_EQ(writer->GetContentFileName(c.movie, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, c.copied) << c.movie;
    // An empty expectation marks the case that does not fit. The length reported must then still
    // be that of the full name, 11 + 1 = 12.
    const std::wstring name = std::wstring(c.copied).empty() ? L"case 01.hdx" : c.copied;
    EXPECT_EQ(length, name.size() + 1) << c.movie;
  }
  // A null buffer with length 0 is a pure size query: "y.hdx" has 5 characters, plus the
  // terminator gives 6.
  ULONG length = 0;
  EXPECT_EQ(writer->GetContentFileName(L"/x/y.mp4", nullptr, &length), S_OK);
  EXPECT_EQ(length, 6u);
}
