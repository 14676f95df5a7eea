/*
 * Saves, loads and locks XML settings documents against real files in temporary folders. Fixture
 * tests point XDG_RUNTIME_DIR at a folder of their own, so lock files land there. A save or load
 * is mostly judged from several sides at once: the HRESULT, the count of matching lines in the
 * recording log, and what lies on disk afterwards, including the .tmp file beside the target. The
 * waiting tests run the call on a second thread while another process holds the lock. The rest
 * checks how a path becomes a lock name and how text converts between UTF-8 and wide strings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "OtherProcessLock.h"
#include "ScopedVariable.h"
#include "SettingsFiles.h"
#include "common/files/CNamedFileMutexLock.h"
#include "common/xml/XmlDocFile.h"
#include "common/xml/XmlText.h"
#include "platform/win/ErrnoResult.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingLogWriter::Level;

// The insert calls return the new element, so the chain nests volume inside setting. The elements
// belong to the XMLDocument, which must stay alive while a pointer to one of them is in use.
XmlDocumentHolder SmallDocument() {
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration());
  auto* root = document->NewElement("sov5client");
  document->InsertEndChild(root);
  root->InsertNewChildElement("setting")->InsertNewChildElement("volume")->SetText("100");
  return document;
}

class XmlDocFileTest : public testing::Test {
 protected:
  std::wstring PathOf(const std::string& name) const { return platform::Utf8ToWide(folder_.File(name).string()); }

  TemporaryFolder folder_;
  TemporaryFolder runtime_;
  // Members are built in declaration order, so runtime_ has to stand above this line: its path is
  // read here.
  ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

// Letters, digits, dot, hyphen and underscore survive with their case, and any other UTF-16 unit
// becomes one underscore. In the first case the colon and the backslash after D give the two
// underscores of D__Data. Different paths can therefore share a name.
TEST(NamedFileMutexNameTest, KeepsOnlyNameCharactersAndTheLength) {
  struct Case {
    std::wstring path;
    std::wstring name;
  };
  const Case cases[] = {
      {L"D:\\Data\\Browser Settings.xml", L"D__Data_Browser_Settings.xml"},
      {L"/home/a-b/.local/x_y.xml", L"_home_a-b_.local_x_y.xml"},
      {L"/Daten/Übersicht.xml", L"_Daten__bersicht.xml"},
      // A character outside the BMP is two UTF-16 code units, so two underscores.
      {L"/\U0001F600.xml", L"___.xml"},
      {L"/CASE/Case.xml", L"_CASE_Case.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(NamedFileMutexName(c.path), c.name) << platform::WideToUtf8(c.path);
}

// The path has 300 characters. The slash maps to an underscore and counts towards the limit, so
// 259 of the 299 letters remain.
TEST(NamedFileMutexNameTest, LongPathUsesTheFirst260MappedCharacters) {
  const std::wstring path = L"/" + std::wstring(299, L'a');
  const std::wstring name = NamedFileMutexName(path);
  EXPECT_EQ(name, L"_" + std::wstring(259, L'a'));
}

// No lock is taken here, yet both folders exist afterwards: asking for the path is what creates
// them, with access for the owner only.
TEST_F(XmlDocFileTest, LockFileLivesInAPrivateFolderOfTheRuntimeFolder) {
  const auto lock = NamedFileMutexLockPath(L"/data/Player Settings.xml");
  EXPECT_EQ(lock, runtime_.Path() / "Zarvo" / "Locks" / "_data_Player_Settings.xml.lock");
  EXPECT_EQ(FileMode(runtime_.Path() / "Zarvo"), 0700u);
  EXPECT_EQ(FileMode(lock.parent_path()), 0700u);
}

// Not on the fixture, because the runtime variable has to be empty here.
TEST(NamedFileMutexLockPathTest, WithoutARuntimeFolderLocksLiveInAPrivateFolderOfTheUsersCacheFolder) {
  TemporaryFolder temporary;
  const auto home = temporary.Path() / "home";
  const auto cache = temporary.Path() / "cache";
  // What another account could leave in the shared temporary folder.
  const auto shared = temporary.Path() / "tmp";
  std::filesystem::create_directories(shared);
  // A plain file now sits under a per-user name in the folder TMPDIR points at. A fallback to the
  // temporary folder under that name would run into it, while the expected paths below all lie in
  // the cache folder.
  WriteWholeFile(shared / ("Zarvo-" + std::to_string(geteuid())), "taken");
  struct Case {
    std::string cacheVariable;
    std::filesystem::path folder;
  };
  // XDG_CACHE_HOME counts only when it holds an absolute path. Empty and relative values both fall
  // back to .cache under HOME.
  const Case cases[] = {
      {cache.string(), cache / "Zarvo" / "Locks"},
      {"", home / ".cache" / "Zarvo" / "Locks"},
      {"relative/cache", home / ".cache" / "Zarvo" / "Locks"},
  };
  const ScopedVariable runtime("XDG_RUNTIME_DIR", "");
  const ScopedVariable tmp("TMPDIR", shared.string());
  const ScopedVariable homeVariable("HOME", home.string());
  for (const Case& c : cases) {
    const ScopedVariable cacheVariable("XDG_CACHE_HOME", c.cacheVariable);
    EXPECT_EQ(NamedFileMutexLockPath(L"/a.xml"), c.folder / "_a.xml.lock") << c.cacheVariable;
    EXPECT_EQ(FileMode(c.folder.parent_path()), 0700u) << c.cacheVariable;
    EXPECT_EQ(FileMode(c.folder), 0700u) << c.cacheVariable;
    // Computing the path is not enough; the lock must also be obtainable in the folder just made.
    EXPECT_NO_THROW(CNamedFileMutexLock(L"/a.xml")) << c.cacheVariable;
  }

  // Someone else's folder in the user's own place is refused.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  // The variable set inside the loop ended with its last pass, so it is set again. The first case
  // already created the Zarvo folder under cache, which the chown needs.
  const ScopedVariable cacheVariable("XDG_CACHE_HOME", cache.string());
  ASSERT_EQ(chown((cache / "Zarvo").c_str(), 65534, 65534), 0);
  EXPECT_THROW(NamedFileMutexLockPath(L"/a.xml"), std::runtime_error);
}

// The mode is set with chmod because the process umask would trim what create_directories gives.
// Only the side effect of the path call matters: an existing folder is tightened, not just a new
// one.
TEST_F(XmlDocFileTest, LockFolderOpenToOthersIsMadePrivate) {
  std::filesystem::create_directories(runtime_.Path() / "Zarvo" / "Locks");
  chmod((runtime_.Path() / "Zarvo" / "Locks").c_str(), 0777);
  NamedFileMutexLockPath(L"/x.xml");
  EXPECT_EQ(FileMode(runtime_.Path() / "Zarvo" / "Locks"), 0700u);
}

// The link takes the place of the first folder on the lock path. The save must stop at the lock,
// before it touches the target, and must not create Locks through the link, which is why the
// linked folder has to stay empty.
TEST_F(XmlDocFileTest, LockFolderThatIsALinkFailsTheSave) {
  TemporaryFolder elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.Path(), runtime_.Path() / "Zarvo");
  EXPECT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), PathOf("a.xml")), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"XmlDocSaveToFile mutex exception : Failed to create mutex"), 1);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("a.xml")));
}

// Neither new nor deeper exists beforehand, so the save has to create the missing parents, and the
// direct one must come out private.
TEST_F(XmlDocFileTest, SaveWritesAPrivateWellFormedFileWithCrLfAndNoTemporaryFile) {
  const auto path = folder_.Path() / "new" / "deeper" / "Settings.xml";
  ASSERT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), platform::Utf8ToWide(path.string())), S_OK);
  EXPECT_EQ(FileMode(path), 0600u);
  EXPECT_EQ(FileMode(path.parent_path()), 0700u);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  EXPECT_TRUE(XmllintAccepts(path));
  const std::string text = ReadWholeFile(path);
  EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<sov5client>\r\n"), std::string::npos) << text;
  for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
    EXPECT_EQ(text[i - 1], '\r') << "line feed at " << i << " without carriage return";
  EXPECT_EQ(XPathString(path, "/sov5client/setting/volume"), "100");
}

// Both the target and a leftover temporary file start out readable and writable by everyone. A
// save that kept the mode of either would end with 0666 instead of 0600.
TEST_F(XmlDocFileTest, SaveLeavesEarlierFilesOfOtherModesPrivate) {
  const auto path = folder_.File("open.xml");
  WriteWholeFile(path, "<old/>");
  WriteWholeFile(path.string() + ".tmp", "left over");
  chmod(path.c_str(), 0666);
  chmod((path.string() + ".tmp").c_str(), 0666);
  ASSERT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), PathOf("open.xml")), S_OK);
  EXPECT_EQ(FileMode(path), 0600u);
}

TEST_F(XmlDocFileTest, SaveRoundTripsThroughLoad) {
  ASSERT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), PathOf("a.xml")), S_OK);
  XmlDocumentHolder loaded;
  ASSERT_EQ(XmlDocLoadFromFile(log_.Get(), loaded, PathOf("a.xml")), S_OK);
  const auto* volume = loaded->RootElement()->FirstChildElement("setting")->FirstChildElement("volume");
  ASSERT_NE(volume, nullptr);
  EXPECT_STREQ(volume->GetText(), "100");
}

// The document is written completely to the .tmp file before the rename, so a rename that fails
// with EISDIR still leaves a well-formed copy beside the target.
TEST_F(XmlDocFileTest, FailedRenameReturnsItsErrorAndLeavesTheTemporaryFile) {
  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directory(folder_.File("taken.xml"));
  EXPECT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), PathOf("taken.xml")), platform::HResultFromErrno(EISDIR));
  EXPECT_EQ(log_->Count(Level::Error, L"MoveFileEx failed. err : "), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_.File("taken.xml.tmp")));
  EXPECT_TRUE(XmllintAccepts(folder_.File("taken.xml.tmp")));
}

// Opening the temporary name through the link would overwrite the victim. The save fails at that
// step instead, so the target is never created.
TEST_F(XmlDocFileTest, TemporaryFileThatIsALinkIsNotFollowed) {
  const auto victim = folder_.File("victim.txt");
  WriteWholeFile(victim, "keep me");
  std::filesystem::create_symlink(victim, folder_.File("a.xml.tmp"));
  EXPECT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), PathOf("a.xml")), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"xml save failed. err : "), 1);
  EXPECT_EQ(ReadWholeFile(victim), "keep me");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("a.xml")));
}

TEST_F(XmlDocFileTest, SaveOfNoDocumentFails) {
  EXPECT_EQ(XmlDocSaveToFile(log_.Get(), nullptr, PathOf("a.xml")), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"XmlDocSaveToFile failed. pXmlDoc is null."), 1);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("a.xml")));
}

// A settings object without its path must not leave a temporary file in the
// current folder or in the folder the path ends in.
TEST_F(XmlDocFileTest, SaveToAPathThatNamesNoFileFailsAndWritesNothing) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back below, before the
  // fixture removes this folder.
  std::filesystem::current_path(folder_.Path());
  // Adding .tmp to either path would name a file called .tmp in this same folder, so one emptiness
  // check covers both.
  for (const std::wstring& path : {std::wstring(), platform::Utf8ToWide(folder_.Path().string()) + L"/"}) {
    SCOPED_TRACE(platform::WideToUtf8(path));
    EXPECT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), path), E_FAIL);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
  }
  std::filesystem::current_path(before);
  EXPECT_EQ(log_->Count(Level::Error, L"XmlDocSaveToFile failed. the path names no file : "), 2);
}

// The holder is replaced even though the load fails: callers get a document that is not null but
// has no children, and the settings they held before are gone from it.
TEST_F(XmlDocFileTest, MissingFileGivesANewEmptyDocument) {
  XmlDocumentHolder holder = SmallDocument();
  const auto* previous = holder.get();
  EXPECT_EQ(XmlDocLoadFromFile(log_.Get(), holder, PathOf("missing.xml")), E_FAIL);
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder.get(), previous);
  EXPECT_EQ(holder->FirstChild(), nullptr);
  EXPECT_EQ(log_->Count(Level::Error, L"xml file not exists : " + PathOf("missing.xml")), 1);
}

// The holder starts out null and must be set even on failure. The count of 3 after the loop means
// one log line for each case.
TEST_F(XmlDocFileTest, FilesThatAreNotWellFormedXmlFailToLoad) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"unclosed", "<a><b></a>"},
      {"text only", "just text"},
  };
  for (const auto& [label, text] : cases) {
    WriteWholeFile(folder_.File("bad.xml"), text);
    XmlDocumentHolder holder;
    EXPECT_EQ(XmlDocLoadFromFile(log_.Get(), holder, PathOf("bad.xml")), E_FAIL) << label;
    EXPECT_NE(holder, nullptr);
  }
  EXPECT_EQ(log_->Count(Level::Error, L"xml load failed. err : "), 3);
}

TEST_F(XmlDocFileTest, ATagWithMoreAttributesThanAnyOfTheseFilesUsesIsRefused) {
  // For a count of 2 this gives <setting a0="0" a1="1"/>.
  const auto tagWith = [](int count) {
    std::string tag = "<setting";
    for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return tag + "/>";
  };
  // The first two cases sit on either side of the limit. The last two hold many equals signs but
  // no crowded tag, so a check that merely counted those signs would refuse them wrongly.
  const struct {
    const char* label;
    std::string text;
    HRESULT result;
  } cases[] = {
      {"64 attributes", "<root>" + tagWith(64) + "</root>", S_OK},
      {"65 attributes", "<root>" + tagWith(65) + "</root>", E_FAIL},
      {"a megabyte of attributes", "<root>\n" + tagWith(100000) + "</root>", E_FAIL},
      {"many attributes in a comment", "<root><!--" + tagWith(1000) + "--></root>", S_OK},
      {"many in a value", "<root a=\"" + std::string(1000, '=') + "\"/>", S_OK},
  };
  for (const auto& c : cases) {
    WriteWholeFile(folder_.File("wide.xml"), c.text);
    XmlDocumentHolder holder;
    EXPECT_EQ(XmlDocLoadFromFile(log_.Get(), holder, PathOf("wide.xml")), c.result) << c.label;
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->FirstChild() != nullptr, c.result == S_OK) << c.label;
  }
  EXPECT_EQ(log_->Count(Level::Error, L"xml load failed. err : 7, more than 64 attributes in the tag at line 1"), 1);
  EXPECT_EQ(log_->Count(Level::Error, L"xml load failed. err : 7, more than 64 attributes in the tag at line 2"), 1);
}

// A plain open of a FIFO for reading blocks until a writer opens it. There is no writer here, so a
// load that waited would hang the test rather than fail it.
TEST_F(XmlDocFileTest, LoadRefusesAFifoWithoutWaitingForAWriter) {
  ASSERT_EQ(mkfifo(folder_.File("pipe.xml").c_str(), 0600), 0);
  XmlDocumentHolder holder;
  EXPECT_EQ(XmlDocLoadFromFile(log_.Get(), holder, PathOf("pipe.xml")), E_ACCESSDENIED);
  EXPECT_EQ(log_->Count(Level::Error, L"xml load failed. err : "), 1);
}

// E_ACCESSDENIED stands for a file that is present but unreadable, whereas missing and malformed
// files give E_FAIL. A folder in the file's place counts as unreadable for every user, root
// included.
TEST_F(XmlDocFileTest, AFileThatIsThereButCannotBeReadIsToldApartFromADamagedOne) {
  WriteWholeFile(folder_.File("locked.xml"), "<a/>");
  ASSERT_EQ(chmod(folder_.File("locked.xml").c_str(), 0), 0);
  std::filesystem::create_directory(folder_.File("folder.xml"));
  std::vector<std::pair<const char*, HRESULT>> cases = {{"folder.xml", E_ACCESSDENIED}};
  // Root reads a file whatever its mode.
  if (geteuid() != 0) cases.emplace_back("locked.xml", E_ACCESSDENIED);
  for (const auto& [name, expected] : cases) {
    XmlDocumentHolder holder;
    EXPECT_EQ(XmlDocLoadFromFile(log_.Get(), holder, PathOf(name)), expected) << name;
  }
}

// A rename onto a symbolic link replaces the link itself. The save refuses before it writes the
// temporary file, so both the link and the file behind it survive.
TEST_F(XmlDocFileTest, SaveLeavesASymbolicLinkAndItsTargetAsTheyAre) {
  const auto target = folder_.File("elsewhere.xml");
  WriteWholeFile(target, "<kept/>");
  std::filesystem::create_symlink(target, folder_.File("a.xml"));
  EXPECT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), PathOf("a.xml")), E_ACCESSDENIED);
  EXPECT_EQ(log_->Count(Level::Error, L"xml save refused, the file is a symbolic link : " + PathOf("a.xml")), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.File("a.xml")));
  EXPECT_EQ(ReadWholeFile(target), "<kept/>");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("a.xml.tmp")));
}

TEST_F(XmlDocFileTest, LoadRefusesAFileLargerThanAnySettingsFile) {
  // Well-formed, so only its size can refuse it.
  WriteWholeFile(folder_.File("huge.xml"), "<a>" + std::string(33 * 1024 * 1024, ' ') + "</a>");
  XmlDocumentHolder holder;
  EXPECT_EQ(XmlDocLoadFromFile(log_.Get(), holder, PathOf("huge.xml")), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"xml load failed. err : "), 1);
}

TEST_F(XmlDocFileTest, SaveWaitsWhileAnotherProcessHoldsTheFilesLock) {
  const std::wstring path = PathOf("shared.xml");
  // The lock path comes from the same string the save receives, so both processes compete for the
  // same lock file.
  OtherProcessLock other(NamedFileMutexLockPath(path));
  ASSERT_TRUE(other.Held());

  // done is read while the thread is running and has to be atomic. saved is a plain variable
  // because it is read only after join, which orders the two accesses.
  std::atomic<bool> done{false};
  HRESULT saved = E_FAIL;
  std::thread saver([&] {
    saved = XmlDocSaveToFile(log_.Get(), SmallDocument(), path);
    done = true;
  });
  // However long this takes, the save cannot get past the lock while the
  // other process holds it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The checks between starting and joining the thread are EXPECT on purpose of control flow: an
  // ASSERT would return early and destroy a joinable thread, which terminates the program.
  EXPECT_FALSE(done);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("shared.xml")));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("shared.xml.tmp")));

  // The release has to come before the join, or the join would wait for a save that cannot
  // proceed.
  other.Release();
  saver.join();
  EXPECT_EQ(saved, S_OK);
  EXPECT_TRUE(XmllintAccepts(folder_.File("shared.xml")));
}

TEST_F(XmlDocFileTest, LoadWaitsWhileAnotherProcessHoldsTheFilesLock) {
  // The file is saved before the other process takes the lock; in the opposite order this thread
  // itself would block.
  ASSERT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), PathOf("shared.xml")), S_OK);
  OtherProcessLock other(NamedFileMutexLockPath(PathOf("shared.xml")));
  ASSERT_TRUE(other.Held());
  std::atomic<bool> done{false};
  std::thread loader([&] {
    XmlDocumentHolder holder;
    // Only when the load returns counts here.
    (void)XmlDocLoadFromFile(log_.Get(), holder, PathOf("shared.xml"));
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done);
  other.Release();
  loader.join();
  EXPECT_TRUE(done);
}

// The holder is killed without releasing, so the lock must end with its process. Otherwise the
// save would wait for good.
TEST_F(XmlDocFileTest, LockOfACrashedHolderIsFree) {
  const std::wstring path = PathOf("a.xml");
  OtherProcessLock other(NamedFileMutexLockPath(path));
  ASSERT_TRUE(other.Held());
  other.Kill();
  EXPECT_EQ(XmlDocSaveToFile(log_.Get(), SmallDocument(), path), S_OK);
  XmlDocumentHolder holder;
  EXPECT_EQ(XmlDocLoadFromFile(log_.Get(), holder, path), S_OK);
}

TEST(XmlTextTest, ConversionsOfNullInvalidAndEmbeddedZeroText) {
  EXPECT_EQ(WideToUtf8(nullptr), "");
  EXPECT_EQ(Utf8ToWide(nullptr), L"");
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the e after 9F would become part of the number. The same holds for the b after FF
  // below.
  EXPECT_EQ(WideToUtf8(L"Gr\u00fc\u00dfe \U0001F600"),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide("a\xFF"
                       "b"),
            L"a\uFFFDb");
  // The length of 5 keeps the zero and cd inside the string, yet the conversion stops at the zero
  // and gives only ab.
  EXPECT_EQ(Utf8StringToWide(std::string("ab\0cd", 5)), L"ab");
}

}  // namespace
