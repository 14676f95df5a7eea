// The mask preset manager over files in a temporary folder: the reading
// rules as a round trip through a save and a fresh load, files checked by
// xmllint, and files that cannot be taken kept through a whole session.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/services/maskpreset/MaskPresetXmlNames.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The prefix is declared but no element uses it, so the elements are in no namespace and plain
// XPath names such as /sov5client find them.
std::string Document(const std::string& presets) {
  return std::string(kDeclaration) +
         "<sov5client xmlns:sov5client=\"http://example.org/sov5client/MaskPreset\" version=\"1.00\">"
         "<presetList>" +
         presets + "</presetList></sov5client>";
}

std::string Mask(int left, int top, int right, int bottom) {
  std::ostringstream text;
  text << "<mask><left>" << left << "</left><top>" << top << "</top><right>" << right << "</right><bottom>" << bottom
       << "</bottom></mask>";
  return text.str();
}

// The number is text so that cases can pass "-1" or "zwei" as well as a valid track.
std::string Track(const std::string& number, const std::string& masks) {
  return "<track><trackNo>" + number + "</trackNo><maskList>" + masks + "</maskList></track>";
}

// The name goes in unescaped, so it must not hold characters that XML reserves, such as & or <.
std::string Preset(const std::string& name, const std::string& tracks) {
  return "<preset><name>" + name + "</name><trackList>" + tracks + "</trackList></preset>";
}

void Write(const fs::path& path, const std::string& bytes) {
  // Binary mode keeps zero bytes and CR LF as given; the tests compare whole files byte by byte.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WellFormed(const fs::path& path) { return RunProgram({"xmllint", "--noout", path.string()}).exitCode == 0; }

// What xmllint makes of the expression on the file, without its line end.
std::string XPath(const fs::path& path, const std::string& expression) {
  std::string output = RunProgram({"xmllint", "--xpath", expression, path.string()}).output;
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// The index in the array is the track number, 0 to 3, and each entry lists that track's masks as
// left, top, right, bottom.
MASK_PREST Named(std::wstring name, std::array<std::vector<RECT>, 4> masks = {}) {
  return MASK_PREST{std::move(name), std::move(masks)};
}

// Copies what the shared pointers refer to, so that lists from different managers compare by value
// and not by identity.
std::vector<MASK_PREST> Values(const MaskPresetList& presets) {
  std::vector<MASK_PREST> values;
  for (const MASK_PRESET_PTR& preset : presets) values.push_back(*preset);
  return values;
}

// Each manager made here stands for one session on the same file, so a second one sees just what
// the first one saved. The log is shared by all managers of a test.
class MaskPresetManagerTest : public ::testing::Test {
 protected:
  std::unique_ptr<CMaskPresetManager> Make() {
    return std::make_unique<CMaskPresetManager>(log_.Get(), nullptr, platform::WideFromPath(file_));
  }
  // The frame's start: a load, and an empty document when it fails.
  std::unique_ptr<CMaskPresetManager> Start(HRESULT* result = nullptr) {
    auto manager = Make();
    const HRESULT hr = manager->Load();
    // Without a document Save fails, so a session that could not load starts from an empty one.
    // The load's own result still goes to the caller.
    if (FAILED(hr)) manager->ResetDocument();
    if (result) *result = hr;
    return manager;
  }

  TemporaryFolder folder_;
  // Built from folder_, which must therefore stay declared above it.
  fs::path file_ = folder_.File("MaskPreset.xml");
  fs::path kept_ = folder_.File("MaskPreset.xml.bak");
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

}  // namespace

TEST_F(MaskPresetManagerTest, FilesReadByTheRulesSurviveASaveAndAFreshLoad) {
  // Each text is paired with the presets a load must make of it. In the second case the edges
  // match in any case, the later left of 1 and 2 wins, " 30px" reads as 30 and "x" as 0, and edges
  // not given are 0. The empty list is the one case that loads with S_FALSE, which is still a
  // success.
  const struct {
    const char* name;
    std::string text;
    HRESULT result;
    std::vector<MASK_PREST> presets;
  } cases[] = {
      {"Japanese and emoji names",
       Document(Preset("顔マスク", Track("0", Mask(10, 20, 110, 70)) + Track("3", Mask(-5, 0, 2000, 1100))) +
                Preset("\xF0\x9F\x98\x80 face", "")),
       S_OK,
       {Named(L"顔マスク", {{{{10, 20, 110, 70}}, {}, {}, {{-5, 0, 2000, 1100}}}}), Named(L"\U0001F600 face")}},
      {"edges in any case, missing ones 0, the last of a name winning, words as 0",
       Document(Preset("p", Track("1",
                                  "<mask><LEFT>7</LEFT><Right>9</Right></mask>"
                                  "<mask><left>1</left><left>2</left><top>x</top><bottom>40</bottom>"
                                  "<right> 30px</right><extra>5</extra></mask>"))),
       S_OK,
       {Named(L"p", {{{}, {{7, 0, 9, 0}, {2, 0, 30, 40}}, {}, {}}})}},
      {"tracks 4, -1 and without a number dropped, two of one number filling one list",
       Document(Preset("p", Track("4", Mask(1, 1, 2, 2)) + Track("-1", Mask(1, 1, 2, 2)) + "<track><maskList>" +
                                Mask(1, 1, 2, 2) + "</maskList></track>" + Track("2", Mask(1, 2, 3, 4)) +
                                Track("2", Mask(5, 6, 7, 8)) + Track("zwei", ""))),
       S_OK,
       {Named(L"p", {{{}, {}, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {}}})}},
      {"an empty preset list", Document(""), S_FALSE, {}},
      {"a preset without name or track list", Document("<preset/>"), S_OK, {Named(L"")}},
      {"no declaration and a comment before the root",
       "<!-- kept by hand --><sov5client version=\"1.00\"><presetList>" + Preset("bare", "") +
           "</presetList></sov5client>",
       S_OK,
       {Named(L"bare")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(file_, c.text);
    auto manager = Make();
    // Set to 3 first, so that the -1 below shows that a load resets the selection.
    manager->SetSelectedIndex(3);
    ASSERT_EQ(manager->Load(), c.result);
    EXPECT_EQ(manager->GetSelectedIndex(), -1);
    EXPECT_EQ(Values(manager->Presets()), c.presets);

    ASSERT_EQ(manager->Save(), S_OK);
    EXPECT_TRUE(WellFormed(file_));
    // The struct keyword is needed because a function has the same name.
    struct stat status {};
    ASSERT_EQ(stat(file_.c_str(), &status), 0);
    // The saved file is readable and writable by its owner alone, whatever mode the test's own
    // Write gave it.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string saved = Read(file_);
    // A preset is written with four tracks even if it had none or had dropped ones. The counts
    // also hold for the empty list, where all of them are 0.
    EXPECT_EQ(XPath(file_,
                    "count(//preset)=count(//trackList) and count(//track)=4*count(//preset) and "
                    "count(//trackNo)=count(//track)"),
              "true")
        << "every preset is saved with all four tracks:\n"
        << saved;
    // A fresh manager has nothing in memory, so its values can come only from the saved file. The
    // result must match as well: an empty list gives S_FALSE once more.
    auto again = Make();
    EXPECT_EQ(again->Load(), c.result);
    EXPECT_EQ(Values(again->Presets()), c.presets) << saved;
  }
}

// With no file the load fails and Start resets to an empty document; the first save must then
// build the declaration, root, namespace and list itself.
TEST_F(MaskPresetManagerTest, ANewFileHasTheRootTheListAndTheNamespace) {
  HRESULT loaded = S_OK;
  auto manager = Start(&loaded);
  EXPECT_EQ(loaded, E_FAIL) << "there is no file yet";
  manager->Presets().push_back(std::make_shared<MASK_PREST>(Named(L"Gesicht", {{{}, {{0, 0, 64, 64}}, {}, {}}})));
  ASSERT_EQ(manager->Save(), S_OK);
  EXPECT_TRUE(WellFormed(file_));
  // There was no earlier file, so there is nothing to keep aside.
  EXPECT_FALSE(fs::exists(kept_));
  const std::string text = Read(file_);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
  EXPECT_NE(text.find(std::string("xmlns:sov5client=\"") + kMaskPresetNamespace + "\""), std::string::npos);
  EXPECT_NE(text.find("version=\"1.00\""), std::string::npos);
  EXPECT_NE(std::string(kMaskPresetNamespace).find("/sov5client/MaskPreset"), std::string::npos);
  // XPath counts from 1, so track[2] is the track numbered 1, the one that was given the mask.
  EXPECT_EQ(XPath(file_, "string(/sov5client/presetList/preset/trackList/track[2]/maskList/mask/right)"), "64");

  // Neither Load nor ResetDocument has run on this manager, so it has no document to write.
  auto empty = std::make_unique<CMaskPresetManager>(log_.Get(), nullptr);
  EXPECT_EQ(empty->Save(), E_FAIL) << "no document before a load or a reset";
}

// An emptied list is a valid file and must be told apart from one that could not be read: it loads
// with S_FALSE, not E_FAIL, and saves without a backup.
TEST_F(MaskPresetManagerTest, AnEmptyListTheUserSavedStaysSaved) {
  Write(file_, Document(Preset("a", "") + Preset("b", "")));
  auto manager = Start();
  ASSERT_EQ(manager->Presets().size(), 2u);
  manager->Presets().clear();
  ASSERT_EQ(manager->Save(), S_OK);

  // Two rounds, so that the second one reads what an unchanged session has written and not just
  // the user's own save.
  for (int session = 0; session < 2; ++session) {
    HRESULT loaded = S_OK;
    auto next = Start(&loaded);
    EXPECT_EQ(loaded, S_FALSE);
    EXPECT_TRUE(next->Presets().empty());
    EXPECT_EQ(next->Save(), S_OK);
  }
  EXPECT_EQ(XPath(file_, "count(/sov5client/presetList/*)"), "0");
  EXPECT_FALSE(fs::exists(kept_));
}

TEST_F(MaskPresetManagerTest, AFileThatIsNotTakenSurvivesASessionAndIsKeptBeforeChangesReplaceIt) {
  std::string tooMany = std::string(kDeclaration) + "<sov5client><presetList>";
  // The root and the list come on top of these, so the document ends up two elements above the
  // limit.
  for (std::size_t i = 0; i < CMaskPresetManager::kMostElements; ++i) tooMany += "<m/>";
  tooMany += "</presetList></sov5client>";
  // Cutting 12 characters leaves just the "<" of the root's 13-character end tag, so the root is
  // never closed. The binary text is given its length of 16, since it holds zero bytes at which a
  // plain literal would end. The last three cases are well-formed XML that is refused for its
  // content.
  const struct {
    const char* name;
    std::string text;
    const wchar_t* logged;
  } cases[] = {
      {"cut short", Document(Preset("cut", "")).substr(0, Document(Preset("cut", "")).size() - 12), L"xml load failed"},
      {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), L"xml load failed"},
      {"another root", std::string(kDeclaration) + "<columnTable><presetList/></columnTable>",
       L"has no sov5client element"},
      {"no preset list", std::string(kDeclaration) + "<sov5client><presets/></sov5client>",
       L"has no presetList element"},
      {"more elements than any user keeps", tooMany, L"elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The backup of the case before would otherwise fail the check that an unchanged session makes
    // none.
    fs::remove(kept_);
    // A good file is loaded first, so that the failing load after it has presets and a selection
    // to lose.
    Write(file_, Document(Preset("mine", Track("0", Mask(1, 2, 3, 4)))));
    auto manager = Start();
    ASSERT_EQ(manager->Presets().size(), 1u);
    manager->SetSelectedIndex(0);

    Write(file_, c.text);
    EXPECT_EQ(manager->Load(), E_FAIL);
    // The log runs on through all cases and two of them log the same text, so the count may be
    // above 1.
    EXPECT_GE(log_->Count(Level::Error, c.logged), 1);
    EXPECT_EQ(Values(manager->Presets()), std::vector<MASK_PREST>{Named(L"mine", {{{{1, 2, 3, 4}}, {}, {}, {}}})})
        << "the presets in memory stay";
    // A failed load leaves the selection alone, while a successful one resets it to -1.
    EXPECT_EQ(manager->GetSelectedIndex(), 0);

    auto session = Start();
    EXPECT_TRUE(session->Presets().empty());
    // S_FALSE means nothing was written: the list is as empty as after the reset, so the file that
    // could not be read stays in place.
    EXPECT_EQ(session->Save(), S_FALSE);
    EXPECT_EQ(Read(file_), c.text) << "an unchanged session leaves the file as it was";
    EXPECT_FALSE(fs::exists(kept_));

    session->Presets().push_back(std::make_shared<MASK_PREST>(Named(L"new")));
    // Now there is something to save, and the order matters: the old file is copied aside before
    // the new one takes its path, or its content would be lost.
    ASSERT_EQ(session->Save(), S_OK);
    EXPECT_EQ(Read(kept_), c.text) << "kept before the changed presets replaced it";
    EXPECT_TRUE(WellFormed(file_));
    auto after = Start();
    EXPECT_EQ(Values(after->Presets()), std::vector<MASK_PREST>{Named(L"new")});
  }
}

TEST_F(MaskPresetManagerTest, AFileThatCannotBeCopiedAsideIsNeverReplaced) {
  // A directory in the file's place can neither be loaded as a document nor copied aside as a
  // file. The file inside shows whether its content was touched.
  fs::create_directories(file_);
  Write(file_ / "inside", "user data");
  auto session = Start();
  // Nothing has changed since the reset, so this save stops before it tries to keep the old file
  // and logs nothing.
  EXPECT_EQ(session->Save(), S_FALSE);
  session->Presets().push_back(std::make_shared<MASK_PREST>(Named(L"new")));
  // With a changed list the old content must be kept first; as that fails, the save gives up and
  // does not overwrite.
  EXPECT_FALSE(SUCCEEDED(session->Save()));
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_EQ(Read(file_ / "inside"), "user data");
  EXPECT_FALSE(fs::exists(kept_));
  // Exactly one entry, from the second save.
  EXPECT_EQ(log_->Count(Level::Error, L"cannot be kept, not saved"), 1);
}

TEST_F(MaskPresetManagerTest, TheCurrentPresetIsFoundByIdentity) {
  Write(file_, Document(Preset("a", "") + Preset("a", "")));
  auto manager = Start();
  ASSERT_EQ(manager->Presets().size(), 2u);
  // Holding the pointer keeps the preset alive after the erase below, so its address cannot be
  // reused by another preset and the search for it stays meaningful.
  const MASK_PRESET_PTR second = manager->Presets()[1];
  EXPECT_EQ(manager->IndexOf(second.get()), 1) << "not the first preset of equal value";
  manager->Presets().erase(manager->Presets().begin() + 1);
  EXPECT_EQ(manager->IndexOf(second.get()), -1);
}

// Lines joined with CR LF, the last one ended too.
std::string CrLfLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The saved file is the loaded document as tinyxml2 prints it, in CR LF
// lines, with the list in place of whatever "presetList" held and the rest
// of the document as it was: escaped and empty names, negative edges, empty
// tracks, and an empty list.
TEST_F(MaskPresetManagerTest, ASaveReplacesOnlyThePresetsOfTheLoadedDocument) {
  // Written as one line with things the manager does not know: a comment before the root, an extra
  // attribute and an extra element. These must come back, while the comment inside presetList goes
  // with the old list.
  Write(file_, std::string(kDeclaration) +
                   "<!-- kept by hand --><sov5client version=\"1.00\" note=\"x\"><presetList><!-- old -->" +
                   Preset("old", Track("0", Mask(1, 2, 3, 4))) + "</presetList><other keep=\"1\">text</other>" +
                   "</sov5client>");
  auto manager = Start();
  ASSERT_EQ(manager->Presets().size(), 1u);
  manager->Presets().clear();
  manager->Presets().push_back(
      std::make_shared<MASK_PREST>(Named(L"A & <B> \"c\" 顔", {{{{-5, 0, 10, 20}, {1, 2, 3, 4}}, {}, {}, {}}})));
  manager->Presets().push_back(std::make_shared<MASK_PREST>(Named(L"")));
  ASSERT_EQ(manager->Save(), S_OK);

  // Returns several lines without the last line end, since CrLfLines adds that one when the text
  // is passed as a single line.
  const auto emptyTrack = [](const char* number) {
    return "                <track>\r\n                    <trackNo>" + std::string(number) +
           "</trackNo>\r\n                    <maskList/>\r\n                </track>";
  };
  // Head and tail are what surrounds the list; both saves below must reproduce them unchanged.
  const std::string head = CrLfLines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<!-- kept by hand -->",
                                      "<sov5client version=\"1.00\" note=\"x\">"});
  const std::string tail = CrLfLines({"    <other keep=\"1\">text</other>", "</sov5client>"});
  // In text the characters &, < and > are escaped but the quotes are not. An empty name is an
  // element with empty text and prints as a pair of tags, while a list without masks has no
  // content and prints as a single tag. The tracks are written in the order 0 to 3.
  EXPECT_EQ(Read(file_), head +
                             CrLfLines({"    <presetList>",
                                        "        <preset>",
                                        "            <name>A &amp; &lt;B&gt; \"c\" 顔</name>",
                                        "            <trackList>",
                                        "                <track>",
                                        "                    <trackNo>0</trackNo>",
                                        "                    <maskList>",
                                        "                        <mask>",
                                        "                            <left>-5</left>",
                                        "                            <top>0</top>",
                                        "                            <right>10</right>",
                                        "                            <bottom>20</bottom>",
                                        "                        </mask>",
                                        "                        <mask>",
                                        "                            <left>1</left>",
                                        "                            <top>2</top>",
                                        "                            <right>3</right>",
                                        "                            <bottom>4</bottom>",
                                        "                        </mask>",
                                        "                    </maskList>",
                                        "                </track>",
                                        emptyTrack("1"),
                                        emptyTrack("2"),
                                        emptyTrack("3"),
                                        "            </trackList>",
                                        "        </preset>",
                                        "        <preset>",
                                        "            <name></name>",
                                        "            <trackList>",
                                        emptyTrack("0"),
                                        emptyTrack("1"),
                                        emptyTrack("2"),
                                        emptyTrack("3"),
                                        "            </trackList>",
                                        "        </preset>",
                                        "    </presetList>"}) +
                             tail);

  // A second save by the same manager replaces the list that the first one wrote and does not add
  // another. Emptied, the element itself stays, so the next load still finds a presetList.
  manager->Presets().clear();
  ASSERT_EQ(manager->Save(), S_OK);
  EXPECT_EQ(Read(file_), head + CrLfLines({"    <presetList/>"}) + tail);
}
