/*
 * Runs the document's load and save on real files in temporary folders and judges them by result
 * code, file bytes, log lines and a text dump of the model. The usual path is that Filled or a
 * hand-written XML body gives the input, Save or Load runs, and DumpDocument makes the outcome
 * comparable. StandardErrorCapture collects the server's log for the length of a scope. Some tests
 * go below the document, to CReplacingFile, XmlReader and CContentFileReader, to reach states that
 * Load and Save alone do not show. The values searched for in dumps come from FillEverything, so
 * the two must change together.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <latch>
#include <sstream>
#include <thread>

#include "ContentModelDump.h"
#include "PaxContentParser/cipher/CPasswordCryptString.h"
#include "PaxContentParser/file/CContentFileReader.h"
#include "PaxContentParser/file/CReplacingFile.h"
#include "PaxContentParser/file/ContentFile.h"
#include "platform/crypto/Base64.h"
#include "platform/text/Utf.h"
#include "platform/xml/XmlReader.h"
#include "platform/xml/XmlWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// A file that cannot be opened gives an empty string, not an error, so a missing file shows up as
// a failed comparison in the test that reads it.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Opening the stream empties an existing file. The stream is a temporary, closed at the end of the
// statement, so the bytes can be read by others as soon as this returns.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// xmllint's exit status for the file.
int XmlLint(const std::filesystem::path& file) { return RunProgram({"xmllint", "--noout", file.string()}).exitCode; }

// The server is a library of its own with its own diagnostic channel, which
// writes to standard error: the lines written while this object lives.
class StandardErrorCapture {
 public:
  // Flushes first, so that text buffered earlier still goes to the old target, then keeps a
  // duplicate of descriptor 2 and points 2 at the file. Working on the descriptor also catches
  // output that does not pass through this program's own stderr stream. O_TRUNC drops the lines of
  // an earlier capture, since the tests use the same log file again and again.
  explicit StandardErrorCapture(const std::filesystem::path& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(target, 2);
    ::close(target);
  }
  // A failed ASSERT returns from the test early, and standard error must be restored then as well.
  // After an explicit Stop this finds saved_ at -1 and merely reads the file once more.
  ~StandardErrorCapture() { Stop(); }
  // Restores standard error once and returns what the file holds, split into lines. A second call
  // skips the restoring but reads the file again.
  std::vector<std::wstring> Stop() {
    if (saved_ >= 0) {
      // Must come before dup2: what is still buffered belongs in the capture file, to which
      // descriptor 2 points until then.
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    std::vector<std::wstring> lines;
    std::istringstream in(ReadFile(file_));
    for (std::string line; std::getline(in, line);) lines.push_back(platform::Utf8ToWide(line));
    return lines;
  }

 private:
  std::filesystem::path file_;
  // The duplicate of the old standard error, or -1 once it has been put back.
  int saved_ = -1;
};

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

class ContentFileTest : public testing::Test {
 protected:
  ContentDocuments documents_;
  TemporaryFolder folder_;

  std::string PathOf(const std::string& name) const { return folder_.File(name).string(); }
  // Outside the folder whose files the tests count.
  std::filesystem::path ScratchLog() const { return logFolder_.File("stderr.txt"); }
  TemporaryFolder logFolder_;

  // FillEverything sets the same values on each call, the content ID included, so two documents
  // made with one mode have equal dumps. Some tests rely on that and compare a loaded file with a
  // second filled document.
  ComPtr<IPaxContentParser> Filled(LONG mode) {
    ComPtr<IPaxContentParser> document = documents_.Create();
    FillEverything(document.Get(), mode);
    return document;
  }
};

// The password is passed in each mode, also in those that may have no use for it, so the loop
// needs no special case.
TEST_F(ContentFileTest, EveryModeRoundTripsTheWholeModel) {
  for (LONG mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    const ComPtr<IPaxContentParser> original = Filled(mode);
    const std::string path = PathOf("round " + std::to_string(mode) + ".hdx");
    ASSERT_EQ(Save(original.Get(), path, L"S\u00e9cret"), S_OK);
    EXPECT_EQ(XmlLint(path), 0);
    const std::string bytes = ReadFile(path);
    // rfind with position 0 can match only at the very start, so this checks that the file begins
    // with the UTF-8 byte order mark and the declaration.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // Compares two truth values. In mode 0 the ID must be found, so both sides are false; in modes
    // 1 and 2 it must be missing, so both are true.
    EXPECT_EQ(bytes.find("P-0042") == std::string::npos, mode != 0) << "patient data is protected";

    const ComPtr<IPaxContentParser> loaded = documents_.Create();
    ASSERT_EQ(Load(loaded.Get(), path, L"S\u00e9cret"), S_OK);
    const std::wstring dump = DumpDocument(loaded.Get());
    EXPECT_EQ(dump, DumpDocument(original.Get()));
    // Equal dumps alone would also pass if a value were missing from both documents, so two of the
    // values are looked up by their text.
    EXPECT_TRUE(Contains(dump, L"frameRate=29.970000"));
    EXPECT_TRUE(Contains(dump, L"password=\"s\u00e9cret \u79d8\u5bc6\"")) << "item passwords come back";
  }
}

// Saves one document twice with the same password. In mode 1 the two files are equal and hold no
// salt; in mode 2 each save takes a new salt, so the bytes differ.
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
      // Takes 40 characters from the first salt attribute on, six of which are its name and
      // opening quote. The search does not stop at passwordSalt, which has a capital S. In a file
      // without a salt substr throws, so the test fails instead of comparing nothing with nothing.
      const auto salt = [](const std::string& file) { return file.substr(file.find("salt=\""), 40); };
      EXPECT_NE(salt(a), salt(b));
    }
  }
}

// After a failed deciphering the document holds the unprotected parts but empty protected texts,
// and saving it would replace patient data with nothing. The document therefore remembers the
// failure and refuses to save, to the old path and to a new one, until a load succeeds.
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
  EXPECT_EQ(Save(document.Get(), PathOf("elsewhere.hdx"), L"guess"), PAX_E_DECIPHER_FAILED);
  const std::vector<std::wstring> log = capture.Stop();
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("elsewhere.hdx")));
  // A load and two refused saves ran during the capture. The test asks for at least two lines and
  // leaves the exact number open, but checks each line for the password.
  ASSERT_GE(log.size(), 2u);
  for (const std::wstring& line : log) EXPECT_FALSE(Contains(line, L"guess")) << "no password in the log";

  EXPECT_EQ(Load(document.Get(), path, L"right"), S_OK);
  EXPECT_EQ(Save(document.Get(), path, L"right"), S_OK) << "a good load allows saving again";
}

// Tries both ways to save without a usable password: the helper with an empty one, and the
// document's own Save, which is given a path alone. Each must log one line, hence the two.
TEST_F(ContentFileTest, PasswordModeRefusesAnEmptyPassword) {
  StandardErrorCapture capture(ScratchLog());
  EXPECT_EQ(Save(Filled(2).Get(), PathOf("empty.hdx"), L""), E_INVALIDARG);
  EXPECT_EQ(Filled(2)->Save(platform::Utf8ToWide(PathOf("empty.hdx")).c_str()), E_INVALIDARG);
  EXPECT_EQ(capture.Stop().size(), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path())) << "nothing written";
}

// A text XML cannot carry fails the whole save, and the log says which
// field holds it without showing the text.
TEST_F(ContentFileTest, AFailedSaveKeepsTheOldFileAndNamesTheField) {
  // mode is the encryption of the document, spoil puts one bad text into it, and place is the
  // piece of the log line that names the field.
  struct Case {
    LONG mode;
    std::function<void(IPaxContentParser*)> spoil;
    std::wstring place;
  };
  // Each text joins the word secret with a character that XML 1.0 does not allow: the controls 07,
  // 01 and 1F, or FFFF. The loop below can then search the log for that word to see that no text
  // leaked.
  const Case cases[] = {
      {1,
       [](IPaxContentParser* document) {
         ComPtr<IHdpContent> content;
         ASSERT_EQ(document->GetContent(content.ReleaseAndGetAddressOf()), S_OK);
         ASSERT_EQ(content->SetName(L"bell \x07 secret"), S_OK);
       },
       L"element \"content\", attribute \"name\""},
      {1,
       [](IPaxContentParser* document) {
         ComPtr<IHdpContent> content;
         ComPtr<IHdpUpdateInfo> info;
         ASSERT_EQ(document->GetContent(content.ReleaseAndGetAddressOf()), S_OK);
         // Index 1 is the second of the two update entries that FillEverything adds.
         ASSERT_EQ(content->GetUpdateInfo(1, info.ReleaseAndGetAddressOf()), S_OK);
         ASSERT_EQ(info->SetNote(L"secret \x01"), S_OK);
       },
       L"element \"note\""},
      {1,
       [](IPaxContentParser* document) {
         ComPtr<IHdpChannel> channel;
         ComPtr<IHdpMovie> movie;
         ComPtr<IHdpMovieItem> item;
         ASSERT_EQ(document->GetChannel(0, channel.ReleaseAndGetAddressOf()), S_OK);
         ASSERT_EQ(channel->GetMovie(0, movie.ReleaseAndGetAddressOf()), S_OK);
         ASSERT_EQ(movie->GetMovieItem(0, item.ReleaseAndGetAddressOf()), S_OK);
         ASSERT_EQ(item->SetMovieFile(L"/media/secret\xFFFF.mp4"), S_OK);
       },
       L"element \"movieFile\""},
      {0,
       [](IPaxContentParser* document) {
         // This case needs mode 0. In mode 2 the place is stored as cipher text, as a case of
         // LoadReadsEveryTextForm shows, and the bad character would then not reach the XML writer
         // as it is.
         ComPtr<IHdpAdditionalInfo> info;
         ComPtr<IHdpCommonInfo> common;
         ASSERT_EQ(document->GetAdditionalInfo(info.ReleaseAndGetAddressOf()), S_OK);
         ASSERT_EQ(info->GetCommonInfo(common.ReleaseAndGetAddressOf()), S_OK);
         ASSERT_EQ(common->SetPlace(L"secret \x1F room"), S_OK);
       },
       L"element \"place\""},
  };
  const std::string path = PathOf("keep.hdx");
  ASSERT_EQ(Save(Filled(1).Get(), path), S_OK);
  const std::string before = ReadFile(path);
  for (const Case& c : cases) {
    // A new document for each case keeps the spoiled fields apart, so exactly one log line is due.
    const ComPtr<IPaxContentParser> broken = Filled(c.mode);
    c.spoil(broken.Get());
    StandardErrorCapture capture(ScratchLog());
    EXPECT_EQ(Save(broken.Get(), path), platform::xml::XML_E_INVALID_CHARACTER) << c.place;
    const std::vector<std::wstring> log = capture.Stop();
    ASSERT_EQ(log.size(), 1u) << c.place;
    EXPECT_TRUE(Contains(log.front(), c.place)) << log.front();
    EXPECT_FALSE(Contains(log.front(), L"secret")) << log.front();
    EXPECT_EQ(ReadFile(path), before) << c.place;
    // Just keep.hdx may be in the folder: a save that fails has to take its unfinished file away
    // again.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1) << c.place;
  }
}

// A save puts a new file in the place of the name and does not write into what the name leads to.
// The link itself is therefore replaced, and the file it pointed at keeps its bytes and its mode.
TEST_F(ContentFileTest, SavedFilesArePrivateNewAndNeverWriteThroughALink) {
  const std::filesystem::path victim = folder_.File("victim.txt");
  WriteFile(victim, "untouched");
  std::filesystem::permissions(victim, std::filesystem::perms(0644));
  std::filesystem::create_symlink(victim, folder_.File("link.hdx"));
  ASSERT_EQ(Save(documents_.Create().Get(), PathOf("link.hdx")), S_OK);
  EXPECT_EQ(ReadFile(victim), "untouched");
  EXPECT_EQ(std::filesystem::status(victim).permissions(), std::filesystem::perms(0644));
  EXPECT_FALSE(std::filesystem::is_symlink(folder_.File("link.hdx")));

  // None of the three folders in this path exists yet, so the save has to create the whole chain.
  const std::string nested = PathOf("new/folder/chain/file.hdx");
  ASSERT_EQ(Save(documents_.Create().Get(), nested), S_OK);
  struct stat info {};
  ASSERT_EQ(::stat(nested.c_str(), &info), 0);
  // A new file is open to its owner alone; patient data must not be readable through a looser
  // default mode.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(XmlLint(nested), 0);
}

// The lengths count the whole name with its four-character ending: 5 gives n.hdx, and 255 is the
// longest name the usual Linux file systems take. An unfinished file named by adding more than 7
// characters to the target's name would already go over that limit at 248.
TEST_F(ContentFileTest, AnyNameTheFolderTakesCanBeSaved) {
  for (const std::size_t length : {std::size_t{5}, std::size_t{248}, std::size_t{255}}) {
    const std::string name = std::string(length - 4, 'n') + ".hdx";
    ASSERT_EQ(Save(Filled(0).Get(), PathOf(name)), S_OK) << length;
    const ComPtr<IPaxContentParser> loaded = documents_.Create();
    EXPECT_EQ(Load(loaded.Get(), PathOf(name)), S_OK) << length;
    EXPECT_EQ(DumpDocument(loaded.Get()), DumpDocument(Filled(0).Get())) << length;
    std::filesystem::remove(folder_.File(name));
  }
}

// Failures of the file system come back as the Windows codes of the same
// failures, and leave nothing behind.
TEST_F(ContentFileTest, SaveFailuresGiveTheWindowsCodes) {
  // Sets up the obstacles: a plain file where a path needs a folder, and a folder, not empty, that
  // has the name of a target.
  WriteFile(PathOf("file.txt"), "x");
  std::filesystem::create_directory(folder_.File("folder.hdx"));
  WriteFile(PathOf("folder.hdx/inside"), "x");
  // 252 letters and .hdx make a name of 256 characters, one more than the 255 that fit. The other
  // rows run into the folder, with and without a closing slash, and into the plain file.
  const std::pair<std::string, HRESULT> cases[] = {
      {PathOf(std::string(252, 'n') + ".hdx"), HRESULT_FROM_WIN32(206)},  // ERROR_FILENAME_EXCED_RANGE
      {PathOf("folder.hdx"), HRESULT_FROM_WIN32(267)},                    // ERROR_DIRECTORY
      {PathOf("folder.hdx/"), HRESULT_FROM_WIN32(267)},
      {PathOf("file.txt/x.hdx"), HRESULT_FROM_WIN32(3)},  // ERROR_PATH_NOT_FOUND
  };
  for (const auto& [path, result] : cases) {
    StandardErrorCapture capture(ScratchLog());
    EXPECT_EQ(Save(Filled(0).Get(), path), result) << path;
    capture.Stop();
    // The folder began with two entries, file.txt and folder.hdx, and folder.hdx with one. The
    // same counts afterwards show that no unfinished file was left and nothing in the way was
    // removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 2) << path;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.File("folder.hdx")), {}), 1) << path;
  }
}

// Opens the file beside the target in a process that then ends at once,
// as in a crash.
void LeaveAFileBeside(const std::string& target) {
  // The child leaves through _exit, which runs no destructors, so CReplacingFile cannot clean up
  // and its four bytes stay on disk. Exit status 0 tells the parent that both the open and the
  // write worked.
  const pid_t child = ::fork();
  if (child == 0) {
    CReplacingFile file(target);
    ::_exit(SUCCEEDED(file.Open()) && ::write(file.Descriptor(), "half", 4) == 4 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Three files are there at first: the target, its leftover and the leftover of other.hdx. A save
// may clear up for its own target only, so the last one has to stay to the end.
TEST_F(ContentFileTest, ASaveRemovesWhatACrashedSaveLeftButNotALiveOne) {
  const std::string path = PathOf("patient.hdx");
  ASSERT_EQ(Save(Filled(0).Get(), path), S_OK);
  LeaveAFileBeside(path);
  LeaveAFileBeside(PathOf("other.hdx"));
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 3);

  // Stands for a save that is still running. With it there would be four files; three after the
  // next save mean that the dead leftover of patient.hdx is gone while this one was spared.
  CReplacingFile live(path);
  ASSERT_EQ(live.Open(), S_OK);
  ASSERT_EQ(Save(Filled(0).Get(), path), S_OK);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 3)
      << "the target, the live file beside it and the other target's leftover";
  // Commit puts the live file in the target's place, so two entries become one. What remains is
  // patient.hdx and the leftover of other.hdx.
  EXPECT_EQ(live.Commit(), S_OK);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 2);
}

// A group that shares the folder keeps reading a file saved again; others
// lose what they had.
TEST_F(ContentFileTest, ASavedFileKeepsTheOldGroupAndModeWithoutOthers) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another group needs root";
  constexpr gid_t kSharedGroup = 4321;
  const std::string path = PathOf("shared.hdx");
  // Each pair holds the mode before and after a save. The bits for others are cleared and those of
  // owner and group stay, so 0664 becomes 0660, 0607 becomes 0600, and 0640 remains as it is.
  const std::pair<mode_t, mode_t> cases[] = {{0664, 0660}, {0640, 0640}, {0607, 0600}, {0775, 0770}, {0444, 0440}};
  for (const auto& [before, after] : cases) {
    // This first save just makes sure there is a file. The chown, where -1 leaves the owner alone,
    // and the chmod then give it the state to keep, and the second save is the one under test.
    ASSERT_EQ(Save(Filled(0).Get(), path), S_OK);
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), kSharedGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), before), 0);
    ASSERT_EQ(Save(Filled(0).Get(), path), S_OK) << std::oct << before;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, kSharedGroup) << std::oct << before;
    EXPECT_EQ(info.st_mode & 07777, after) << std::oct << before;
  }

  // A user outside that group cannot give the new file to it: the group
  // bits would then open it to the user's own group.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The order matters: the extra groups and the group ID can be changed only while the process
    // is still root, so setuid comes last. Status 2 means that the privileges could not be
    // dropped, against 1 for a replacement that failed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    CReplacingFile file(path);
    ::_exit(SUCCEEDED(file.Open()) && SUCCEEDED(file.Commit()) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, 65534u);
  // The old mode was 0664. Since the group changed, the group bits must go too, which gives 0600
  // and not the 0660 of the loop above.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ContentFileTest, NewDocumentGivesTheSmallestFile) {
  const ComPtr<IPaxContentParser> document = documents_.Create();
  // The ID of a new document is asked for and built into the expected text, so the test assumes no
  // fixed number.
  LONG id = 0;
  ComPtr<IHdpContent> content;
  ASSERT_EQ(document->GetContent(content.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(content->GetId(&id), S_OK);
  ASSERT_EQ(Save(document.Get(), PathOf("new.hdx")), S_OK);
  // Compares the whole file byte for byte. With no channels the channel list is left out
  // altogether, while additionalInfo is written even when it has nothing but its mode.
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
  ASSERT_EQ(document->CreateChannel(channel.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IHdpChannel3> channel3;
  platform::ComPtr(channel).As(channel3);
  ASSERT_EQ(channel3->SetUserName(L"guest"), S_OK);
  ASSERT_EQ(document->AddChannel(channel.Get()), S_OK);
  ASSERT_EQ(Save(document.Get(), PathOf("user.hdx")), S_OK);
  const std::string bytes = ReadFile(folder_.File("user.hdx"));
  EXPECT_NE(bytes.find("username=\"guest\""), std::string::npos);
  // No password was set, so the attribute must be missing and not written as an empty one. The
  // document has a single channel, so a search through the whole file is precise enough.
  EXPECT_EQ(bytes.find("password="), std::string::npos);
  const ComPtr<IPaxContentParser> loaded = documents_.Create();
  ASSERT_EQ(Load(loaded.Get(), PathOf("user.hdx")), S_OK);
  EXPECT_TRUE(Contains(DumpDocument(loaded.Get()), L"user=\"guest\""));
}

// An item password in password mode, as another writer may have put it.
std::string SaltedPassword(const wchar_t* documentPassword, const wchar_t* itemPassword) {
  // Encrypts the item password under a key made from the document password and a fixed salt, and
  // returns both attributes ready for a start tag. The salt in the attribute must be the one given
  // to Create, or the reader would derive another key and fail to decipher.
  CPasswordKeyCache keys;
  ComPtr<IContentCipher> cipher;
  EXPECT_EQ(CPasswordCryptString::Create(cipher.ReleaseAndGetAddressOf(), documentPassword, L"MDLvPcS7Lhv6ZTFgE7GzHw==",
                                         keys),
            S_OK);
  return "password=\"" + platform::WideToUtf8(cipher->Encrypt(itemPassword)) +
         "\" passwordSalt=\"MDLvPcS7Lhv6ZTFgE7GzHw==\"";
}

TEST_F(ContentFileTest, LoadReadsEveryTextForm) {
  // One body to load, with the password and the code that Load must give. The dump must contain
  // each text in present and none in absent; absent shows that a value stayed unset and was not
  // stored as zero or empty.
  struct Case {
    const char* name;
    std::string body;
    const wchar_t* password;
    HRESULT result;
    std::vector<std::wstring> present;
    std::vector<std::wstring> absent;
  };
  // Some rows traced: ID 4294967295 wraps to -1 in a 32-bit LONG, and a mainChannelID of x stays
  // unset. A width without a height sets no size, while an aspect ratio of 4 counts as 4:4. A
  // linked movie without an ID gets no pair, and a remark without an index is dropped. Encryption
  // 5 is kept as a number and its values are read as plain text. A password that cannot be
  // deciphered comes back empty, and the rest of its element is still read.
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
      {"frame rates that are no numbers",
       R"(<channelList><channel><movieList><movie><movieItemList>
          <movieItem index="1"><video frameRate="nan"/></movieItem><movieItem index="2"><video frameRate="inf"/></movieItem>
          <movieItem index="3"><video frameRate="-Infinity"/></movieItem><movieItem index="4"><video frameRate="1e999"/></movieItem>
          <movieItem index="5"><video frameRate="59.94"/></movieItem></movieItemList></movie></movieList></channel></channelList>)",
       L"",
       S_OK,
       {L"frameRate=59.940000"},
       {L"frameRate=nan", L"frameRate=-nan", L"frameRate=inf", L"frameRate=-inf"}},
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
    // Each body gets a root with version 7. The dump must show that version in each row, also
    // where the load reports a deciphering failure, because such a failure does not discard what
    // was read.
    WriteFile(path, "<?xml version=\"1.0\"?>\n<haldenContent version=\"7\">" + c.body + "</haldenContent>");
    const ComPtr<IPaxContentParser> document = documents_.Create();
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
  // Two rows have a channel under a root without a usable version. The channel count of 0 below
  // shows that it was not taken in.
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
    // Starts at 0, so that the 1 checked below can only come from the document. It is the version
    // of a document that was reset.
    LONG version = 0;
    ASSERT_EQ(document->GetVersion(&version), S_OK);
    EXPECT_EQ(version, 1) << name;
    EXPECT_EQ(document->GetChannelCount(), 0) << name;
  }
  EXPECT_EQ(Load(documents_.Create().Get(), PathOf("missing.hdx")), E_FAIL);
}

// The part of a dump that describes one top-level object: its line and the
// indented lines below it.
std::wstring DumpSection(const std::wstring& dump, const std::wstring& object, int index) {
  // Looks for the name alone on an unindented line, with a newline before and after it. Each round
  // starts one past the newline found before, so index 1 cannot find the first object again. If
  // there are too few, the returned text names the missing object, which makes a failed comparison
  // readable.
  std::size_t at = 0;
  for (int i = 0; i <= index; ++i) {
    at = dump.find(L"\n" + object + L"\n", at);
    if (at == std::wstring::npos) return L"(no " + object + L" " + std::to_wstring(index) + L")";
    ++at;
  }
  // Starts at the line after the name: with at = 10 and the seven letters of channel, end is 18.
  // The loop then takes in one line after another while they begin with a space, so the section
  // ends at the next unindented line.
  std::size_t end = at + object.size() + 1;
  while (end < dump.size() && dump[end] == L' ') end = dump.find(L'\n', end) + 1;
  return dump.substr(at, end - at);
}

TEST_F(ContentFileTest, ATruncatedFileKeepsEverythingBeforeTheCut) {
  const ComPtr<IPaxContentParser> source = Filled(0);
  ASSERT_EQ(Save(source.Get(), PathOf("whole.hdx")), S_OK);
  const std::wstring sourceDump = DumpDocument(source.Get());
  const std::string whole = ReadFile(folder_.File("whole.hdx"));
  // The inner find gives the first channel, and the search goes on one character later. The space
  // in the search text keeps channelList from matching.
  const std::size_t second = whole.find("<channel ", whole.find("<channel ") + 1);
  ASSERT_NE(second, std::string::npos);
  struct Case {
    const char* name;
    std::size_t cut;
    LONG channels;
  };
  // The start of the tag takes 9 characters, so a cut at 12 falls among the attributes of the
  // second channel, which then does not count. The other cut comes after the complete start tag of
  // that channel, so there it counts as the second.
  const Case cases[] = {
      {"in the start tag of the second channel", second + 12, 1},
      {"in a movie item of the second channel", whole.find("<movieItem ", second) + 40, 2},
  };
  for (const Case& c : cases) {
    WriteFile(PathOf("cut.hdx"), whole.substr(0, c.cut));
    const ComPtr<IPaxContentParser> document = documents_.Create();
    StandardErrorCapture capture(ScratchLog());
    EXPECT_EQ(Load(document.Get(), PathOf("cut.hdx")), S_OK) << c.name;
    const std::wstring dump = DumpDocument(document.Get());
    EXPECT_EQ(DumpSection(dump, L"content", 0), DumpSection(sourceDump, L"content", 0)) << c.name;
    EXPECT_EQ(DumpSection(dump, L"channel", 0), DumpSection(sourceDump, L"channel", 0)) << c.name;
    ASSERT_EQ(document->GetChannelCount(), c.channels) << c.name;
    // The additional information comes after the channels in the file, so neither cut file reaches
    // it.
    EXPECT_FALSE(Contains(dump, L"medicalInfo")) << c.name;
  }
  // What was read of the second channel when the cut is inside it.
  const ComPtr<IPaxContentParser> document = documents_.Create();
  // cut.hdx still holds the last case of the loop, so the cut inside the second channel has to
  // stay the last row.
  StandardErrorCapture capture(ScratchLog());
  ASSERT_EQ(Load(document.Get(), PathOf("cut.hdx")), S_OK);
  ComPtr<IHdpChannel> channel;
  ASSERT_EQ(document->GetChannel(1, channel.ReleaseAndGetAddressOf()), S_OK);
  // The cut falls in the first item of the first movie. That movie had begun and is kept; the
  // second movie and the mark come later in the file and are missing.
  EXPECT_EQ(channel->GetMovieCount(), 1);
  EXPECT_EQ(channel->GetMarkCount(), 0);
}

// A loopback connection whose sender hands over the first bytes and then
// resets it: the reader gets those bytes and then a read error, as from a
// disk or share that fails in the middle of a file.
int DescriptorFailingAfter(const std::string& bytes) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the system picks a free one, and getsockname below reads it back into the
  // same variable for connect.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return -1;
  const int reader = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(reader, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  const int sender = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  // The bytes must be on their way before the reset. A short write would move the point of
  // failure, so it gives up with -1.
  if (::write(sender, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  // Lingering switched on with 0 seconds makes close reset the connection instead of ending it in
  // order. Without this the reader would meet a normal end of file, which counts as a cut file and
  // not as a read error.
  const linger reset{1, 0};
  ::setsockopt(sender, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(sender);
  return reader;
}

// A cut or damaged file loads what it holds; a file that could not be read
// fails the load, and such a document never replaces the file.
TEST_F(ContentFileTest, AReadErrorFailsTheLoadAndTheDocumentIsNotSaved) {
  ASSERT_EQ(Save(Filled(0).Get(), PathOf("whole.hdx")), S_OK);
  const std::string whole = ReadFile(folder_.File("whole.hdx"));
  const std::size_t second = whole.find("<channel ", whole.find("<channel ") + 1);
  ASSERT_NE(second, std::string::npos);
  {
    platform::xml::XmlReader input;
    // Reads from a descriptor, for which Load has no path, so the reader is opened here and handed
    // to ReadContentDocument. The bytes stop right before the second channel: the first one is
    // complete and is kept, yet the result has to be a failure.
    ASSERT_EQ(input.Open(DescriptorFailingAfter(whole.substr(0, second)), L"failing"), S_OK);
    const ComPtr<IPaxContentParser> document = documents_.Create();
    StandardErrorCapture capture(ScratchLog());
    const HRESULT hr = ReadContentDocument(input, document.Get(), L"");
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_TRUE(IsContentReadFailure(hr)) << std::hex << hr;
    EXPECT_EQ(document->GetChannelCount(), 1);
  }
  // Through the document's own load and save: memory at address 0 exists in
  // no process, so this file fails on its first read.
  const ComPtr<IPaxContentParser> document = documents_.Create();
  StandardErrorCapture capture(ScratchLog());
  const HRESULT loaded = Load(document.Get(), "/proc/self/mem");
  EXPECT_TRUE(IsContentReadFailure(loaded)) << std::hex << loaded;
  // The save gives back the very code of the failed load, so the document keeps that code and not
  // just a flag. The target named here is a good file and must come through unchanged.
  EXPECT_EQ(Save(document.Get(), PathOf("whole.hdx")), loaded);
  EXPECT_EQ(ReadFile(folder_.File("whole.hdx")), whole);
  // A cut file is no read error: it loads, and may be saved.
  WriteFile(PathOf("cut.hdx"), whole.substr(0, second));
  // The same document is used again: a load that works clears the earlier failure, and saving is
  // allowed once more.
  EXPECT_EQ(Load(document.Get(), PathOf("cut.hdx")), S_OK);
  EXPECT_EQ(Save(document.Get(), PathOf("cut.hdx")), S_OK);
}

TEST_F(ContentFileTest, ADamagedFileKeepsWhatCameBeforeTheDamage) {
  WriteFile(PathOf("damaged.hdx"),
            "<?xml version=\"1.0\"?>\n<haldenContent version=\"7\"><content id=\"5\" name=\"x\"/>"
            "<channelList><channel id=\"3\"/><oops></channelList><additionalInfo encryption=\"1\"/></haldenContent>");
  const ComPtr<IPaxContentParser> document = documents_.Create();
  StandardErrorCapture capture(ScratchLog());
  // The oops element is never closed, so the parser hits the end tag of the channel list where it
  // does not belong. Channel 3 stands before that point and is kept; the encryption after it is
  // not read. The load still counts as a success, with one line in the log.
  EXPECT_EQ(Load(document.Get(), PathOf("damaged.hdx")), S_OK);
  const std::vector<std::wstring> log = capture.Stop();
  const std::wstring dump = DumpDocument(document.Get());
  EXPECT_TRUE(Contains(dump, L"version=7")) << dump;
  EXPECT_TRUE(Contains(dump, L"id=5")) << dump;
  EXPECT_TRUE(Contains(dump, L"id=3")) << dump;
  EXPECT_FALSE(Contains(dump, L"encryption=1")) << dump;
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(Contains(log.front(), L"damaged.hdx")) << log.front();
  EXPECT_TRUE(Contains(log.front(), L"line 2, column ")) << log.front();
}

// Every new salt costs an Argon2id derivation with 46 MiB; a file that
// names a new one on every item must not keep a load busy for minutes.
TEST_F(ContentFileTest, ALoadDerivesAFewKeysAtMost) {
  // Serves the one cipher the test makes for itself. The load further down counts its derivations
  // in its own context.
  CPasswordKeyCache keys;
  std::string channels;
  std::string cipherText;
  for (int i = 0; i < 200; ++i) {
    // The first two bytes hold i, low byte first, and the others stay zero, so the 200 salts all
    // differ: 199 gives the bytes 199 and 0. The second byte begins to count from 256 on, should
    // the loop grow.
    std::uint8_t saltBytes[16] = {};
    saltBytes[0] = static_cast<std::uint8_t>(i);
    saltBytes[1] = static_cast<std::uint8_t>(i >> 8);
    const std::wstring salt = platform::Utf8ToWide(platform::crypto::Base64Encode(saltBytes));
    // Only the salt of channel 0 belongs to this cipher text. The other channels repeat the text
    // under salts of their own, so each asks the reader for a new key.
    if (i == 0) {
      ComPtr<IContentCipher> cipher;
      ASSERT_EQ(CPasswordCryptString::Create(cipher.ReleaseAndGetAddressOf(), L"doc", salt.c_str(), keys), S_OK);
      cipherText = platform::WideToUtf8(cipher->Encrypt(L"item"));
    }
    channels += "<channel id=\"" + std::to_string(i) + "\" username=\"u\" password=\"" + cipherText +
                "\" passwordSalt=\"" + platform::WideToUtf8(salt) + "\"/>";
  }
  WriteFile(PathOf("salts.hdx"),
            "<haldenContent version=\"3\"><channelList>" + channels + "</channelList></haldenContent>");

  const ComPtr<IPaxContentParser> document = documents_.Create();
  StandardErrorCapture capture(ScratchLog());
  platform::xml::XmlReader input;
  ASSERT_EQ(input.Open(platform::Utf8ToWide(PathOf("salts.hdx"))), S_OK);
  // Builds the read from its parts instead of calling Load, because the context is what tells the
  // number of derivations.
  CContentReadContext context(input, L"doc");
  EXPECT_TRUE(CContentFileReader(context, document.Get()).Read());
  // 200 salts ask for 200 keys, but the count stops at the limit. The read still goes through to
  // the end with all 200 channels: channel 0 has its password, and channel 199 has an empty one.
  EXPECT_EQ(context.KeyDerivations(), CPasswordKeyCache::kMostDerivations);
  EXPECT_TRUE(context.DecipherFailed());
  ASSERT_EQ(document->GetChannelCount(), 200);
  const std::wstring dump = DumpDocument(document.Get());
  EXPECT_TRUE(Contains(DumpSection(dump, L"channel", 0), L"password=\"item\""));
  EXPECT_TRUE(Contains(DumpSection(dump, L"channel", 199), L"password=\"\""));

  // The same file through the document's own Load: the limit shows to a caller as a deciphering
  // failure.
  EXPECT_EQ(Load(documents_.Create().Get(), PathOf("salts.hdx"), L"doc"), PAX_E_DECIPHER_FAILED);
}

// libxml2 compares every attribute of a start tag with every other one: a
// file with 100,000 attributes on one element would keep it busy for
// minutes. No element of the format has more than ten, and no file is
// read with more than 64 on one tag.
TEST_F(ContentFileTest, AStartTagWithMoreAttributesThanTheFormatHasEndsTheLoad) {
  // The names a0 to a99999 are all different. A repeated name would be an XML error by itself and
  // would end the read for another reason than the one tested.
  std::string crowded = "<channel";
  for (int i = 0; i < 100000; ++i) crowded += " a" + std::to_string(i) + "=\"x\"";
  WriteFile(PathOf("crowded.hdx"), "<haldenContent version=\"3\"><channelList><channel id=\"1\"/>\n" + crowded +
                                       "/></channelList></haldenContent>");
  // Makes sure the tag came out as large as meant: 90,000 of the attributes have five digits and
  // take 11 characters each, 990,000 in all, and the shorter ones carry the file past a million.
  ASSERT_GT(std::filesystem::file_size(folder_.File("crowded.hdx")), 1'000'000u);
  const ComPtr<IPaxContentParser> document = documents_.Create();
  StandardErrorCapture capture(ScratchLog());
  EXPECT_EQ(Load(document.Get(), PathOf("crowded.hdx")), S_OK);
  EXPECT_EQ(document->GetChannelCount(), 1);
  const std::vector<std::wstring> log = capture.Stop();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(Contains(log.front(), L"line 2, column 1 ")) << log.front();

  // markFile, with the most attributes of the format, is read in full.
  const ComPtr<IPaxContentParser> full = Filled(0);
  ASSERT_EQ(Save(full.Get(), PathOf("full.hdx")), S_OK);
  std::string bytes = ReadFile(folder_.File("full.hdx"));
  const std::size_t markFile = bytes.find("<markFile ");
  // The searched text is 10 characters long, so the new attribute goes right behind its space. An
  // empty passwordSalt must change nothing in the dump.
  bytes.insert(markFile + 10, "passwordSalt=\"\" ");
  WriteFile(PathOf("full.hdx"), bytes);
  const ComPtr<IPaxContentParser> loaded = documents_.Create();
  EXPECT_EQ(Load(loaded.Get(), PathOf("full.hdx")), S_OK);
  EXPECT_EQ(DumpDocument(loaded.Get()), DumpDocument(full.Get()));
}

// A later writer may add attributes the reader does not know: a markFile
// with every attribute of the format and twenty unknown ones is read as the
// one without them.
TEST_F(ContentFileTest, UnknownAttributesBeyondTheFormatsMostAreSkipped) {
  const ComPtr<IPaxContentParser> full = Filled(0);
  ASSERT_EQ(Save(full.Get(), PathOf("newer.hdx")), S_OK);
  std::string bytes = ReadFile(folder_.File("newer.hdx"));
  std::string unknown = "passwordSalt=\"\" ";
  // Twenty unknown attributes and the format's most, ten, make thirty on one tag. That is below
  // the limit of 64, so they must be skipped and not end the load.
  for (int i = 0; i < 20; ++i) unknown += "later" + std::to_string(i) + "=\"x\" ";
  bytes.insert(bytes.find("<markFile ") + 10, unknown);
  WriteFile(PathOf("newer.hdx"), bytes);
  const ComPtr<IPaxContentParser> loaded = documents_.Create();
  EXPECT_EQ(Load(loaded.Get(), PathOf("newer.hdx")), S_OK);
  EXPECT_EQ(DumpDocument(loaded.Get()), DumpDocument(full.Get()));
}

// Runs in a fresh process, where the XML library has not been used yet:
// every thread saves and loads a document of its own, all starting at once.
bool DocumentsRoundTripOnManyThreads(ContentDocuments& documents, const TemporaryFolder& folder) {
  constexpr int kThreads = 32;
  // Each thread creates its documents and its path first and then waits here for the other 31, so
  // that the first uses of the XML library fall together as closely as possible.
  std::latch start(kThreads);
  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before those variables go out of
    // scope.
    threads.emplace_back([&, t] {
      const ComPtr<IPaxContentParser> original = documents.Create();
      const ComPtr<IPaxContentParser> loaded = documents.Create();
      const std::string path = folder.File("thread " + std::to_string(t) + ".hdx").string();
      start.arrive_and_wait();
      // The order matters: a load makes sense only after a good save, and the dumps are compared
      // only after both. Each thread has its own file, so a failure points to state shared in
      // memory.
      if (Save(original.Get(), path) != S_OK || Load(loaded.Get(), path) != S_OK ||
          DumpDocument(loaded.Get()) != DumpDocument(original.Get())) {
        ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return failures == 0;
}

TEST_F(ContentFileTest, DocumentsLoadAndSaveOnManyThreadsAtOnce) {
  // In this style the test program is started anew for the child instead of being merely forked,
  // which gives the fresh process that the function above needs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A race shows in some runs only; each run is a new process.
  for (int run = 0; run < 8; ++run) {
    // The child reports through its exit status, 0 for success and 1 for a failure. The empty
    // pattern accepts whatever it writes to standard error.
    EXPECT_EXIT(std::exit(DocumentsRoundTripOnManyThreads(documents_, folder_) ? 0 : 1), testing::ExitedWithCode(0),
                "");
  }
}

}  // namespace
