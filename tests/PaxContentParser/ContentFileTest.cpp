/*
 * Exercises saving and loading of content documents on real files in a temporary folder. A test
 * takes a filled, a new or a hand-written XML document, runs it through Save or Load, and then
 * checks the result code, the bytes on disk or a text dump of the loaded model. Comparing dumps
 * shows a lost or changed value as a differing line. Where failures are expected, standard error
 * is redirected to a log in a second folder, so that the diagnostics can be counted and searched
 * without disturbing the folder whose entries are checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ContentModelDump.h"
#include "PaxContentParser/CPasswordCryptString.h"
#include "platform/text/Utf.h"
#include "platform/xml/XmlWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// A file that cannot be opened reads as an empty string, so a missing file looks like an empty one
// here. Binary mode keeps byte order mark and line ends as they are on disk.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stream is a temporary, so it is flushed and closed when the statement ends and a Load right
// after it sees the whole text. Existing content is replaced, which lets loops reuse one name.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// xmllint's exit status for the file.
int XmlLint(const std::filesystem::path& file) { return RunProgram({"xmllint", "--noout", file.string()}).exitCode; }

// The server is a library of its own with its own diagnostic channel, which
// writes to standard error: the lines written while this object lives.
class StandardErrorCapture {
 public:
  // Works on descriptor 2 and not on a C++ stream, so output of another library in the process is
  // caught too. The flush comes first, so text buffered earlier still goes to the old target.
  explicit StandardErrorCapture(const std::filesystem::path& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    // O_TRUNC lets each capture start empty, although captures in a loop share one log path. After
    // dup2 this descriptor is no longer needed, as descriptor 2 refers to the same open file.
    const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(target, 2);
    ::close(target);
  }
  // Puts standard error back even when a failed ASSERT leaves the test early.
  ~StandardErrorCapture() { Stop(); }
  // Restores standard error on the first call and then reads the log. A second call, such as the
  // one from the destructor, skips the restoring and only reads the file again.
  std::vector<std::wstring> Stop() {
    if (saved_ >= 0) {
      // Text still buffered must reach the log before descriptor 2 is switched back, or it would
      // appear on the real standard error and be missing from the lines.
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    std::vector<std::wstring> lines;
    std::istringstream in(ReadFile(file_));
    // getline drops the line end and yields no extra entry after the last one, so the size of the
    // result is the number of lines written.
    for (std::string line; std::getline(in, line);) lines.push_back(platform::Utf8ToWide(line));
    return lines;
  }

 private:
  std::filesystem::path file_;
  // -1 means that there is nothing to restore.
  int saved_ = -1;
};

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// GoogleTest builds a new fixture object for each test, so files and logs of one test are not seen
// by the next.
class ContentFileTest : public testing::Test {
 protected:
  ContentDocuments documents_;
  TemporaryFolder folder_;

  std::string PathOf(const std::string& name) const { return folder_.File(name).string(); }
  // Outside the folder whose files the tests count.
  std::filesystem::path ScratchLog() const { return logFolder_.File("stderr.txt"); }
  TemporaryFolder logFolder_;

  // The mode is the encryption value of the document. As the tests below show, 0 leaves patient
  // data readable, 1 protects it with repeatable output, and 2 needs a password.
  ComPtr<IPaxContentParser> Filled(LONG mode) {
    ComPtr<IPaxContentParser> document = documents_.Create();
    FillEverything(document.Get(), mode);
    return document;
  }
};

TEST_F(ContentFileTest, EveryModeRoundTripsTheWholeModel) {
  for (LONG mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    const ComPtr<IPaxContentParser> original = Filled(mode);
    const std::string path = PathOf("round " + std::to_string(mode) + ".hdx");
    // The space in the file name and the accented letter in the password take part in the round
    // trip. ASSERT is used because the steps after it are pointless without the file.
    ASSERT_EQ(Save(original.Get(), path, L"S\u00e9cret"), S_OK);
    EXPECT_EQ(XmlLint(path), 0);
    const std::string bytes = ReadFile(path);
    // rfind with position 0 tries only the start of the text, so 0 means that the file begins with
    // the byte order mark and the declaration.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // Both sides are false for mode 0, where the ID must be found, and both are true for modes 1
    // and 2, where it must not be.
    EXPECT_EQ(bytes.find("P-0042") == std::string::npos, mode != 0) << "patient data is protected";

    const ComPtr<IPaxContentParser> loaded = documents_.Create();
    ASSERT_EQ(Load(loaded.Get(), path, L"S\u00e9cret"), S_OK);
    const std::wstring dump = DumpDocument(loaded.Get());
    EXPECT_EQ(dump, DumpDocument(original.Get()));
    // Equal dumps would also result if both documents lacked a value, so known lines are looked
    // for as well. std::to_wstring writes six decimals, hence 29.970000 for 29.97.
    EXPECT_TRUE(Contains(dump, L"frameRate=29.970000"));
    EXPECT_TRUE(Contains(dump, L"password=\"s\u00e9cret \u79d8\u5bc6\"")) << "item passwords come back";
  }
}

// The same document is saved twice under the same password. Mode 1 must give identical bytes and
// no salt, while mode 2 must use a new salt for each of the two saves.
TEST_F(ContentFileTest, KeyTextModeIsRepeatablePasswordModeIsNot) {
  for (LONG mode : {1, 2}) {
    const ComPtr<IPaxContentParser> document = Filled(mode);
    ASSERT_EQ(Save(document.Get(), PathOf("a.hdx"), L"pw"), S_OK);
    ASSERT_EQ(Save(document.Get(), PathOf("b.hdx"), L"pw"), S_OK);
    const std::string a = ReadFile(folder_.File("a.hdx"));
    const std::string b = ReadFile(folder_.File("b.hdx"));
    if (mode == 1) {
      EXPECT_EQ(a, b);
      EXPECT_EQ(a.find("salt="), std::string::npos);
    } else {
      EXPECT_NE(a, b);
      // Takes 40 characters from the first match: six for the attribute name, equals sign and
      // quote, then 34 more. The search is case-sensitive, so passwordSalt does not match. With no
      // salt in the file, substr throws and the test fails.
      const auto salt = [](const std::string& file) { return file.substr(file.find("salt=\""), 40); };
      EXPECT_NE(salt(a), salt(b));
    }
  }
}

// A load with the wrong password still fills the document but leaves protected texts empty. Saving
// that state would replace real data with blanks, so the document refuses to save until a load
// succeeds.
TEST_F(ContentFileTest, WrongPasswordIsReportedAndTheDataCannotBeOverwritten) {
  const std::string path = PathOf("patient.hdx");
  ASSERT_EQ(Save(Filled(2).Get(), path, L"right"), S_OK);
  const std::string before = ReadFile(path);

  const ComPtr<IPaxContentParser> document = documents_.Create();
  StandardErrorCapture capture(ScratchLog());
  EXPECT_EQ(Load(document.Get(), path, L"guess"), PAX_E_DECIPHER_FAILED);
  const std::wstring dump = DumpDocument(document.Get());
  EXPECT_TRUE(Contains(dump, L"patientID=\"\"")) << "filled as before, with the texts empty";
  EXPECT_TRUE(Contains(dump, L"dateOfBirth=0/0/0"));
  EXPECT_TRUE(Contains(dump, L"channel")) << "the unprotected parts are there";
  EXPECT_EQ(Save(document.Get(), path, L"guess"), PAX_E_DECIPHER_FAILED);
  // The refusal belongs to the document and not to the path, so a new file name does not get
  // around it.
  EXPECT_EQ(Save(document.Get(), PathOf("elsewhere.hdx"), L"guess"), PAX_E_DECIPHER_FAILED);
  const std::vector<std::wstring> log = capture.Stop();
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("elsewhere.hdx")));
  // Without this minimum the loop below would pass on an empty log and prove nothing.
  ASSERT_GE(log.size(), 2u);
  for (const std::wstring& line : log) EXPECT_FALSE(Contains(line, L"guess")) << "no password in the log";

  EXPECT_EQ(Load(document.Get(), path, L"right"), S_OK);
  EXPECT_EQ(Save(document.Get(), path, L"right"), S_OK) << "a good load allows saving again";
}

// Covers both ways to save: the one that takes a password, given an empty one, and the one without
// a password parameter. Each must fail with one line in the log and create no file.
TEST_F(ContentFileTest, PasswordModeRefusesAnEmptyPassword) {
  StandardErrorCapture capture(ScratchLog());
  EXPECT_EQ(Save(Filled(2).Get(), PathOf("empty.hdx"), L""), E_INVALIDARG);
  EXPECT_EQ(Filled(2)->Save(platform::Utf8ToWide(PathOf("empty.hdx")).c_str()), E_INVALIDARG);
  EXPECT_EQ(capture.Stop().size(), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path())) << "nothing written";
}

TEST_F(ContentFileTest, AFailedSaveKeepsTheOldFileAndLeavesNothingBehind) {
  const std::string path = PathOf("keep.hdx");
  ASSERT_EQ(Save(Filled(1).Get(), path), S_OK);
  const std::string before = ReadFile(path);

  const ComPtr<IPaxContentParser> broken = Filled(1);
  ComPtr<IHdpContent> content;
  broken->GetContent(content.ReleaseAndGetAddressOf());
  // XML 1.0 cannot hold U+0007, not even as a character reference, so the save has to fail on the
  // content and not on the path.
  content->SetName(L"bell \x07 cannot be XML");
  StandardErrorCapture capture(ScratchLog());
  EXPECT_EQ(Save(broken.Get(), path), platform::xml::XML_E_INVALID_CHARACTER);
  EXPECT_EQ(capture.Stop().size(), 1u);
  EXPECT_EQ(ReadFile(path), before);
  // A default-constructed directory_iterator is the end position, so this counts the entries. The
  // one allowed is keep.hdx; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1);
}

TEST_F(ContentFileTest, SavedFilesArePrivateNewAndNeverWriteThroughALink) {
  const std::filesystem::path victim = folder_.File("victim.txt");
  WriteFile(victim, "untouched");
  // Set explicitly so that the later comparison does not depend on the umask of the process.
  std::filesystem::permissions(victim, std::filesystem::perms(0644));
  std::filesystem::create_symlink(victim, folder_.File("link.hdx"));
  // Save must put a file of its own in place of the link. The target therefore keeps its content
  // and its mode, and link.hdx is no longer a link afterwards.
  ASSERT_EQ(Save(documents_.Create().Get(), PathOf("link.hdx")), S_OK);
  EXPECT_EQ(ReadFile(victim), "untouched");
  EXPECT_EQ(std::filesystem::status(victim).permissions(), std::filesystem::perms(0644));
  EXPECT_FALSE(std::filesystem::is_symlink(folder_.File("link.hdx")));

  // None of the three folders exists yet, so Save has to create them.
  const std::string nested = PathOf("new/folder/chain/file.hdx");
  ASSERT_EQ(Save(documents_.Create().Get(), nested), S_OK);
  struct stat info {};
  ASSERT_EQ(::stat(nested.c_str(), &info), 0);
  // The mask removes the file type bits that st_mode also carries. 0600 leaves reading and writing
  // to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(XmlLint(nested), 0);
}

TEST_F(ContentFileTest, NewDocumentGivesTheSmallestFile) {
  // The ID is read from the document because the expected text must contain whatever value the new
  // document was given. Unset values must leave no empty attributes or elements in the file.
  const ComPtr<IPaxContentParser> document = documents_.Create();
  LONG id = 0;
  ComPtr<IHdpContent> content;
  document->GetContent(content.ReleaseAndGetAddressOf());
  content->GetId(&id);
  ASSERT_EQ(Save(document.Get(), PathOf("new.hdx")), S_OK);
  EXPECT_EQ(ReadFile(folder_.File("new.hdx")),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<haldenContent version=\"3\">\n"
            "  <content id=\"" +
                std::to_string(id) +
                "\"/>\n"
                "  <additionalInfo encryption=\"0\"/>\n"
                "</haldenContent>\n");
}

TEST_F(ContentFileTest, AUserNameWithoutPasswordIsKept) {
  const ComPtr<IPaxContentParser> document = documents_.Create();
  ComPtr<IHdpChannel> channel;
  document->CreateChannel(channel.ReleaseAndGetAddressOf());
  ComPtr<IHdpChannel3> channel3;
  // This is another interface of the same channel object, so the name set through it is saved with
  // the channel.
  platform::ComPtr(channel).As(channel3);
  channel3->SetUserName(L"guest");
  document->AddChannel(channel.Get());
  ASSERT_EQ(Save(document.Get(), PathOf("user.hdx")), S_OK);
  const std::string bytes = ReadFile(folder_.File("user.hdx"));
  EXPECT_NE(bytes.find("username=\"guest\""), std::string::npos);
  // Even an empty password attribute would be wrong here, as it would turn an unset password into
  // a set one.
  EXPECT_EQ(bytes.find("password="), std::string::npos);
  const ComPtr<IPaxContentParser> loaded = documents_.Create();
  ASSERT_EQ(Load(loaded.Get(), PathOf("user.hdx")), S_OK);
  EXPECT_TRUE(Contains(DumpDocument(loaded.Get()), L"user=\"guest\""));
}

// An item password in password mode, as another writer may have put it.
std::string SaltedPassword(const wchar_t* documentPassword, const wchar_t* itemPassword) {
  CPasswordKeyCache keys;
  ComPtr<IContentCipher> cipher;
  // The cipher is built from the document password and the salt text that is also written as
  // passwordSalt, so a loader with the same document password can build it again.
  EXPECT_EQ(CPasswordCryptString::Create(cipher.ReleaseAndGetAddressOf(), documentPassword, L"MDLvPcS7Lhv6ZTFgE7GzHw==",
                                         keys),
            S_OK);
  return "password=\"" + platform::WideToUtf8(cipher->Encrypt(itemPassword)) +
         "\" passwordSalt=\"MDLvPcS7Lhv6ZTFgE7GzHw==\"";
}

TEST_F(ContentFileTest, LoadReadsEveryTextForm) {
  struct Case {
    const char* name;
    std::string body;
    const wchar_t* password;
    // A decipher failure does not stop the reading: such cases still list present parts, for
    // example id=9 beside an empty password.
    HRESULT result;
    // Parts of the dump that must occur. The ID 4294967295 does not fit a LONG and is expected as
    // -1, an aspect ratio of 4 alone as 4:4, and a linked movie with only ID 5 as the pair 5,-1.
    std::vector<std::wstring> present;
    // Parts that must not occur, which tells unset from empty. A width without a height gives no
    // size line, and mainChannelID="x" gives no line instead of a zero.
    std::vector<std::wstring> absent;
  };
  const Case cases[] = {
      {"unset and empty values",
       R"(<content id="5" name=""><thumbnailFile></thumbnailFile><unit name=""/><creator version="1"/></content>)",
       L"",
       S_OK,
       {L"id=5", L"name=\"\"", L"unit=\"\"", L"creatorVersion=\"1\""},
       {L"thumbnail=", L"creatorName"}},
      {"time forms",
       R"(<content startTime="2024/01/02" endTime="2024/01/02-10:20:30" startTimeUTC="2024-01-02T10:20:30.500" endTimeUTC="2024/1/2"/>)",
       L"",
       S_OK,
       {L"start=2024/1/2 dow0 0:0:0.0", L"end=2024/1/2 dow0 10:20:30.0", L"startUTC=2024/1/2 dow0 10:20:30.500"},
       {L"endUTC"}},
      {"numbers, pairs and other case",
       R"(<CHANNELLIST><Channel ID="4294967295" mainChannelID="x"><movieList><movie id="-2" multiSaveID="0">
          <wrap><movieItemList><movieItem index="+3"><movieFile duration="12"><![CDATA[cdata]]></movieFile>
          <video aspectRatio="4" width="640"/><audio/><sectionList><section inTime="1" inFrame="2" outFrame="3"/>
          </sectionList></movieItem></movieItemList></wrap></movie></movieList></Channel></CHANNELLIST>)",
       L"",
       S_OK,
       {L"id=-1", L"id=-2", L"multiSaveID=0", L"index=3", L"duration=12", L"aspect=4:4", L"inOutFrame=2,3", L"audio"},
       {L"mainChannelID", L"size=", L"inOutTime", L"file="}},
      {"linked movies",
       R"(<channelList><channel><markList><mark><markItemList><markItem><linkedMovieList>
          <linkedMovie id="5" linkedMovieStatus="active"/><linkedMovie index="2" linkedMovieStatus="gone"/>
          </linkedMovieList></markItem></markItemList></mark></markList></channel></channelList>)",
       L"",
       S_OK,
       {L"idIndex=5,-1", L"status=1"},
       {L"idIndex=0", L"status=0"}},
      {"remarks take no values of the remark before",
       R"(<channelList><channel><remarkList><remark index="1" name="a">x</remark><remark>y</remark>
          <remark index="2">z</remark></remarkList></channel></channelList>)",
       L"",
       S_OK,
       {L"remark 1 \"a\" \"x\"", L"remark 2 \"\" \"z\""},
       {L"\"y\""}},
      {"plain protected values and aliases",
       R"(<additionalInfo encryption="5"><commonInfo><storagePeriod>ten</storagePeriod><commentInfoList>
          <commentInfo><time>garbage</time><timeUTC>2024/05/xx</timeUTC></commentInfo></commentInfoList></commonInfo>
          <medicalInfo><SEX>m</SEX><dateOfBirth></dateOfBirth><operationRoom>OR 9</operationRoom>
          <operatingSurgeonList><operatingSurgeon>A</operatingSurgeon></operatingSurgeonList></medicalInfo>
          <dicomInfo><ScheduledProcedureStepSequence index="4"><Modality>ES</Modality></ScheduledProcedureStepSequence>
          <PatientSex>F</PatientSex></dicomInfo></additionalInfo>)",
       L"",
       S_OK,
       {L"encryption=5", L"time=0/0/0 dow0 0:0:0.0", L"timeUTC=2024/5/0", L"sex=1", L"operationRoom=\"OR 9\"",
        L"surgeon \"A\"", L"index=4", L"Modality=\"ES\"", L"PatientSex=\"F\""},
       {L"storagePeriod", L"dateOfBirth"}},
      {"item password with its own salt",
       "<channelList><channel username=\"u\" " + SaltedPassword(L"doc", L"item") + "/></channelList>",
       L"doc",
       S_OK,
       {L"user=\"u\"", L"password=\"item\""},
       {}},
      {"item password under another document password",
       "<channelList><channel username=\"u\" " + SaltedPassword(L"doc", L"item") + "/></channelList>",
       L"other",
       PAX_E_DECIPHER_FAILED,
       {L"user=\"u\"", L"password=\"\""},
       {}},
      {"item salt that is no Base64",
       R"(<channelList><channel id="9" username="u" password="AAAA" passwordSalt="!!"/></channelList>)",
       L"",
       PAX_E_DECIPHER_FAILED,
       {L"id=9", L"password=\"\""},
       {}},
      {"password mode without salt",
       R"(<additionalInfo encryption="2"><commonInfo><place>AAAA</place></commonInfo></additionalInfo>)",
       L"pw",
       PAX_E_DECIPHER_FAILED,
       {L"encryption=2", L"place=\"\""},
       {}},
  };
  for (const Case& c : cases) {
    const std::string path = PathOf("case.hdx");
    // Version 7 differs from the 3 that Save writes, so finding it in the dump shows that the
    // number came from this file.
    WriteFile(path, "<?xml version=\"1.0\"?>\n<haldenContent version=\"7\">" + c.body + "</haldenContent>");
    const ComPtr<IPaxContentParser> document = documents_.Create();
    // Keeps the messages of the failing cases out of the test output. It goes out of scope with
    // each round, which restores standard error before the next capture starts.
    StandardErrorCapture capture(ScratchLog());
    EXPECT_EQ(Load(document.Get(), path, c.password), c.result) << c.name;
    const std::wstring dump = DumpDocument(document.Get());
    EXPECT_TRUE(Contains(dump, L"version=7")) << c.name;
    for (const std::wstring& line : c.present)
      EXPECT_TRUE(Contains(dump, line)) << c.name << ": " << line << "\n" << dump;
    for (const std::wstring& line : c.absent)
      EXPECT_FALSE(Contains(dump, line)) << c.name << ": " << line << "\n" << dump;
  }
}

TEST_F(ContentFileTest, UnreadableFilesLeaveAResetDocument) {
  const std::string declaration = "<?xml version=\"1.0\"?>\n";
  // Two of the cases contain a channel, so a channel count of 0 shows that nothing of the file was
  // kept. Version 1 is what a reset document reports.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"declaration only", declaration},
      {"no version", declaration + "<haldenContent><channelList><channel/></channelList></haldenContent>"},
      {"version no number",
       declaration + "<haldenContent version=\"x\"><channelList><channel/></channelList></haldenContent>"},
      {"document type", declaration + "<!DOCTYPE haldenContent [<!ENTITY e \"x\">]><haldenContent version=\"3\"/>"},
      {"not XML", "version=3"},
  };
  for (const auto& [name, text] : cases) {
    WriteFile(PathOf("bad.hdx"), text);
    const ComPtr<IPaxContentParser> document = documents_.Create();
    EXPECT_EQ(Load(document.Get(), PathOf("bad.hdx")), E_FAIL) << name;
    LONG version = 0;
    document->GetVersion(&version);
    EXPECT_EQ(version, 1) << name;
    EXPECT_EQ(document->GetChannelCount(), 0) << name;
  }
  EXPECT_EQ(Load(documents_.Create().Get(), PathOf("missing.hdx")), E_FAIL);
}

TEST_F(ContentFileTest, ATruncatedFileKeepsWhatWasRead) {
  ASSERT_EQ(Save(Filled(0).Get(), PathOf("whole.hdx")), S_OK);
  const std::string whole = ReadFile(folder_.File("whole.hdx"));
  // The outer search starts one character after the first match and so finds the second channel.
  // The space in the pattern keeps channelList from matching.
  const std::size_t second = whole.find("<channel ", whole.find("<channel ") + 1);
  ASSERT_NE(second, std::string::npos);
  // Cuts 40 characters after the start of the first movieItem tag in the second channel. That
  // leaves the first channel whole and the second with one movie begun, and no element after that
  // point is closed.
  WriteFile(PathOf("cut.hdx"), whole.substr(0, whole.find("<movieItem ", second) + 40));
  const ComPtr<IPaxContentParser> document = documents_.Create();
  // The missing end is no error once content has been read, unlike the files of the test above,
  // which are refused.
  EXPECT_EQ(Load(document.Get(), PathOf("cut.hdx")), S_OK);
  EXPECT_EQ(document->GetChannelCount(), 2);
  ComPtr<IHdpChannel> channel;
  document->GetChannel(1, channel.ReleaseAndGetAddressOf());
  EXPECT_EQ(channel->GetMovieCount(), 1);
  EXPECT_EQ(channel->GetMarkCount(), 0);
  EXPECT_FALSE(Contains(DumpDocument(document.Get()), L"medicalInfo"));
}

}  // namespace
