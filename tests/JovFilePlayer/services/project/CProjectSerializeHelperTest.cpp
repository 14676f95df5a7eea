/*
 * Checks how a project file is named, saved and loaded, using real files in a temporary folder
 * while the timeline, markers and in/out points are fakes. A test opens movies on the fake
 * timeline, makes a helper and then inspects the name, the XML or the state left in the readers.
 * The two managers write to one shared call list, so the order between them can be checked as well
 * as the calls themselves. Outside tools (iconv, sha256sum, xmllint) give an independent answer
 * for the digest and the XML.
 */
#include "JovFilePlayer/services/project/CProjectSerializeHelper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ClipFakes.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;
using platform::ComPtr;
using Level = RecordingLogWriter::Level;

namespace {

// A fixed table in the mountinfo format, so results do not depend on what the test machine has
// mounted. It maps /mnt/records to the share //fileserver/Records.
const MountTable kMounts = MountTable::Parse(
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:50 / /mnt/records rw,relatime shared:30 - cifs //fileserver/Records rw,vers=3.1.1\n");

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

class ProjectTest : public testing::Test {
 protected:
  ProjectTest() {
    // The data folder is set before the settings are created from the same product, and it keeps
    // projects inside the temporary folder.
    product_->dataFolder = Wide(folder_.File("data"));
    EXPECT_EQ(
        CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), nullptr, product_.Get(), [] { return MonitorList{}; }),
        S_OK);
  }

  // Every call builds a new helper over the same fakes, so state seen by a second helper comes
  // from the timeline, the managers or the disk.
  std::unique_ptr<CProjectSerializeHelper> Make(std::wstring contentPath = {}) {
    return std::make_unique<CProjectSerializeHelper>(log_.Get(), product_.Get(), settings_.Get(),
                                                     std::move(contentPath), timeline_, inOut_, markers_.Get(),
                                                     kMounts);
  }
  void OpenMovies(std::vector<std::wstring> paths, INT channels = -1) {
    // assign drops all earlier tracks, so each call starts again with a single track 0 holding the
    // movies in the given order.
    timeline_->tracks.assign(1, {});
    for (auto& path : paths) timeline_->tracks[0].push_back(FakeFileReader::Create(path, channels));
  }
  std::wstring ProjectName(std::vector<std::wstring> paths, std::wstring contentPath = {}) {
    OpenMovies(std::move(paths));
    std::wstring name;
    // EXPECT is used because ASSERT cannot leave a function that returns a value; after a failure
    // the caller gets whatever is in the name.
    EXPECT_EQ(Make(std::move(contentPath))->CreateProjectFileName(name), S_OK);
    return name;
  }
  // Writes a project file for the open movies and loads it.
  HRESULT LoadText(const std::string& text) {
    const fs::path file = folder_.File("project.hd6p");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(file, std::ios::binary) << text;
    return Make()->LoadProjectXmlFile(Wide(file));
  }

  TemporaryFolder folder_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(L"");
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  // Must stay above the two managers: members are initialised in declaration order, and both are
  // built from this list.
  CallList calls_;
  std::shared_ptr<FakeTimeline> timeline_ = std::make_shared<FakeTimeline>();
  std::shared_ptr<RecordingInOutManager> inOut_ = std::make_shared<RecordingInOutManager>(calls_);
  ComPtr<RecordingMarkerManager> markers_ = RecordingMarkerManager::Create(calls_);
};

}  // namespace

TEST_F(ProjectTest, TheNameHashesTheCanonicalLowerCasedPathsInOrder) {
  const std::wstring projects = product_->dataFolder + L"/Projects/";
  const std::wstring name = ProjectName({}, L"/data/Visit/A.hdx");
  ASSERT_TRUE(name.starts_with(projects + L"A.hdx.")) << platform::WideToUtf8(name);
  ASSERT_TRUE(name.ends_with(L".hd6p"));
  // The 6 is the length of "A.hdx.", the 16 is the part of the digest that is kept, and the 5 is
  // ".hd6p".
  EXPECT_EQ(name.size(), projects.size() + 6 + 16 + 5);
  EXPECT_TRUE(fs::is_directory(platform::WideToUtf8(projects)));

  // The digest is SHA-256 over the UTF-16LE text, as sha256sum computes it.
  const fs::path text = folder_.File("text");
  // The hashed text is the lower-cased path followed by a bar, although the visible part of the
  // name keeps the capital A.
  std::ofstream(text, std::ios::binary) << platform::WideToUtf8(L"/data/visit/a.hdx|");
  // Naming UTF-16LE explicitly makes iconv write no byte order mark, which would otherwise change
  // the digest.
  const ProgramResult converted =
      RunProgram({"iconv", "-f", "UTF-8", "-t", "UTF-16LE", "-o", folder_.File("utf16").string(), text.string()});
  ASSERT_EQ(converted.exitCode, 0);
  const ProgramResult summed = RunProgram({"sha256sum", folder_.File("utf16").string()});
  // sha256sum prints hex, so these 16 characters stand for the first 8 bytes of the digest.
  EXPECT_EQ(platform::WideToUtf8(name.substr(projects.size() + 6, 16)), summed.output.substr(0, 16));

  const std::wstring ab = ProjectName({L"/data/Müller/a.mp4", L"/data/Müller/b.mp4"});
  EXPECT_NE(ab, ProjectName({L"/data/Müller/b.mp4", L"/data/Müller/a.mp4"})) << "order matters";
  // The name shows the first movie as it was spelled, so the 5 characters "A.MP4" are replaced
  // before comparing; what remains to compare is the digest. The second path also has "." and ".."
  // steps that must be resolved first.
  EXPECT_EQ(ab,
            ProjectName({L"/DATA/müller/A.MP4", L"/data/MÜLLER/./x/../b.mp4"}).replace(projects.size(), 5, L"a.mp4"))
      << "case does not";
  const std::wstring share = ProjectName({L"/mnt/records/山田.mp4"});
  const std::wstring unc = ProjectName({L"//fileserver/Records/山田.mp4"});
  EXPECT_EQ(share, unc) << "a share path and its UNC form hash alike";
}

TEST_F(ProjectTest, BesideTheVideoFilesWhenTheSettingsSaySo) {
  ASSERT_EQ(settings_->SetProjectFileDestType(1), S_OK);
  EXPECT_TRUE(ProjectName({L"/media/usb/Rec/clip.mp4"}).starts_with(L"/media/usb/Rec/clip.mp4."));
}

TEST_F(ProjectTest, AMovieNameTooLongForTheFileSystemIsShortenedAndTheProjectSaves) {
  // Each full name would exceed 255 bytes: 240 letters, 4 for ".mp4", 1 dot, 16 digits and 5 for
  // ".hd6p" make 266. The other two stems have only 121 characters, but ü takes two bytes in
  // UTF-8, and they differ only in their last character.
  const std::wstring stems[] = {std::wstring(240, L'a'), std::wstring(120, L'\u00fc') + L"1",
                                std::wstring(120, L'\u00fc') + L"2"};
  std::set<std::string> names;
  for (const std::wstring& stem : stems) {
    OpenMovies({L"/data/" + stem + L".mp4"});
    const auto helper = Make();
    ASSERT_EQ(helper->SaveProjectFile(), S_OK) << platform::WideToUtf8(stem);
    std::wstring path;
    ASSERT_EQ(helper->CreateProjectFileName(path), S_OK);
    const std::string name = fs::path(platform::WideToUtf8(path)).filename().string();
    EXPECT_TRUE(fs::exists(platform::WideToUtf8(path))) << name;
    // The size is that of a UTF-8 string, so the limit is checked in bytes and not in characters.
    EXPECT_LE(name.size(), 255u) << name;
    // Sixty characters of the stem must survive the shortening, which is 120 bytes for the ü
    // stems. The cut must therefore not be made at a fixed small byte count.
    EXPECT_TRUE(name.starts_with(platform::WideToUtf8(stem.substr(0, 60)))) << name;
    EXPECT_TRUE(name.ends_with(".hd6p")) << name;
    names.insert(name);
  }
  // A set drops duplicates, so three entries prove three different names even for the two stems
  // whose visible starts are equal.
  EXPECT_EQ(names.size(), std::size(stems)) << "names that share their start stay apart";
}

// With neither a content path nor a movie there is nothing to hash. Naming fails with a warning,
// and saving fails with an error of its own.
TEST_F(ProjectTest, NothingOpenGivesNoName) {
  std::wstring name;
  EXPECT_EQ(Make()->CreateProjectFileName(name), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Warn, L"CreateProjectFileName() failed"), 1);
  EXPECT_EQ(Make()->SaveProjectFile(), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"CreateProjectFilePath() failed"), 1);
}

TEST_F(ProjectTest, ASavedProjectIsWellFormedPrivateAndLoadsBackThroughTheManagersInOrder) {
  OpenMovies({L"/data/山田 1.mp4", L"/data/Müller <2>.mp4"}, 2);
  // Mode 1 puts the map in force, so it is written. The first movie stays at mode 0 and must get
  // no attribute.
  timeline_->tracks[0][1]->map.mode = 1;
  timeline_->tracks[0][1]->map.sourceBits[0] = 3;
  const auto helper = Make(L"/data/A&B.hdx");
  ASSERT_EQ(helper->SaveProjectFile(), S_OK);
  std::wstring path;
  ASSERT_EQ(helper->CreateProjectFileName(path), S_OK);
  const std::string file = platform::WideToUtf8(path);
  // xmllint exits with a non-zero code when the XML is not well-formed, for example if the < in
  // the second movie's name were left unescaped.
  const ProgramResult lint = RunProgram({"xmllint", "--noout", file});
  EXPECT_EQ(lint.exitCode, 0) << lint.errors;
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  // Only the owner may read or write the file, since it holds the paths of the movies.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<movieFile audioChannelMapping=\"0302\">/data/Müller &lt;2&gt;.mp4</movieFile>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<movieFile>/data/山田 1.mp4</movieFile>"), std::string::npos) << "mode 0 writes no map";

  // The value is changed after saving, so the 3 found at the end can only have come from the file.
  timeline_->tracks[0][1]->map.sourceBits[0] = 1;
  ASSERT_EQ(helper->LoadProjectFile(), S_OK);
  EXPECT_EQ(calls_, (CallList{L"InOut.SaveXml", L"Marker.SaveUserMarkerXml", L"InOut.LoadXml(trackList)",
                              L"Marker.LoadUserMarkerXml(markerList)"}));
  EXPECT_EQ(timeline_->tracks[0][1]->map.sourceBits[0], 3);
}

// A movie without a saved project is an ordinary case: loading answers S_OK and neither manager is
// called.
TEST_F(ProjectTest, AMissingProjectChangesNothing) {
  OpenMovies({L"/data/a.mp4"});
  EXPECT_EQ(Make()->LoadProjectFile(), S_OK);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ProjectTest, ChannelMapsOfTheFilesThatAreOpen) {
  OpenMovies({L"/data/a.mp4", L"/data/b.mp4", L"/data/c.mp4", L"/data/d.mp4"}, 4);
  timeline_->tracks.push_back({FakeFileReader::Create(L"/data/track1.mp4", 2)});
  // Each entry tries one outcome. File b has 2 pairs for 4 channels, c has a G that is not a hex
  // digit, and d asks for source bit 10 hex, the fifth source of four. The second list holds a map
  // that would fit b, so b staying untouched also shows that only the first list is read.
  ASSERT_EQ(LoadText("<?xml version=\"1.0\"?><trimora6><movieFileList>"
                     "<movieFile audioChannelMapping=\"01020304\">/data/gone.mp4</movieFile>"
                     "<movieFile audioChannelMapping=\"01020304\">/data/a.mp4</movieFile>"
                     "<movieFile audioChannelMapping=\"0102\">/data/b.mp4</movieFile>"
                     "<movieFile audioChannelMapping=\"0102030G\">/data/c.mp4</movieFile>"
                     "<movieFile audioChannelMapping=\"01020310\">/data/d.mp4</movieFile>"
                     "<movieFile audioChannelMapping=\"0201\">/data/track1.mp4</movieFile>"
                     "<movieFile audioChannelMapping=\"01020304\">/DATA/A.MP4</movieFile>"
                     "</movieFileList><movieFileList><movieFile audioChannelMapping=\"08040201\">/data/b.mp4"
                     "</movieFile></movieFileList></trimora6>"),
            S_OK);
  const auto& a = timeline_->tracks[0][0]->map;
  EXPECT_EQ(a.mode, 1);
  EXPECT_EQ((std::vector<int>{a.sourceBits[0], a.sourceBits[1], a.sourceBits[2], a.sourceBits[3]}),
            (std::vector<int>{1, 2, 3, 4}));
  // Indexes 1 to 3 are b, c and d; a refused map must not be set even in part.
  for (int file : {1, 2, 3}) EXPECT_EQ(timeline_->tracks[0][static_cast<std::size_t>(file)]->setCount, 0) << file;
  EXPECT_EQ(timeline_->tracks[1][0]->map.sourceBits[0], 2) << "every track's files are looked up";
  // The lookup respects case, so /DATA/A.MP4 does not find /data/a.mp4. The malformed maps of b
  // and c do not cause this warning, which is why the total is 3.
  for (const wchar_t* file : {L"/data/gone.mp4", L"/data/d.mp4", L"/DATA/A.MP4"})
    EXPECT_EQ(log_->Count(Level::Warn, std::wstring(L"Failed to get audio channel map for file : ") + file), 1) << file;
  EXPECT_EQ(log_->Count(Level::Warn, L"Failed to get audio channel map"), 3);
}

TEST_F(ProjectTest, NoMoreMovieFilesAreReadThanAProjectCanHold) {
  OpenMovies({L"/data/a.mp4"}, 2);
  std::string list;
  // These 4096 entries use up the whole allowance. The entry for a.mp4 comes 4097th and would
  // match an open file, so a set count of 0 shows that reading stopped before it.
  for (int i = 0; i < 4096; ++i) list += "<movieFile audioChannelMapping=\"0201\">/data/gone.mp4</movieFile>";
  list += "<movieFile audioChannelMapping=\"0201\">/data/a.mp4</movieFile>";
  EXPECT_EQ(LoadText("<?xml version=\"1.0\"?><trimora6><movieFileList>" + list + "</movieFileList></trimora6>"), S_OK);
  EXPECT_EQ(timeline_->tracks[0][0]->setCount, 0);
  EXPECT_EQ(log_->Count(Level::Warn, L"Failed to get audio channel map"), 4096);
}

TEST_F(ProjectTest, DamagedProjectsFailKeepingWhatWasLoaded) {
  OpenMovies({L"/data/a.mp4"}, 2);
  const std::string maps =
      "<movieFileList><movieFile audioChannelMapping=\"0201\">/data/a.mp4</movieFile>"
      "</movieFileList>";
  EXPECT_EQ(LoadText("<trimora6>" + maps + "</trimora6>"), E_FAIL) << "no declaration";
  EXPECT_EQ(LoadText("<?xml version=\"1.0\"?><other>" + maps + "</other>"), E_FAIL);
  EXPECT_EQ(LoadText("<?xml version=\"1.0\"?><trimora6>" + maps), E_FAIL) << "not well-formed";
  // All three texts are refused before any part is applied, even the last one, whose map comes
  // before the point where the XML breaks off.
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(timeline_->tracks[0][0]->setCount, 0);

  inOut_->result = E_FAIL;
  // The maps are read first, then the in/out points, then the markers. A failure in the middle
  // step ends the load without undoing the maps.
  EXPECT_EQ(LoadText("<?xml version=\"1.0\"?><trimora6>" + maps + "<unknown/></trimora6>"), E_FAIL);
  EXPECT_EQ(calls_, CallList{L"InOut.LoadXml()"}) << "the markers are not read after the in/out part failed";
  EXPECT_EQ(timeline_->tracks[0][0]->map.sourceBits[0], 2) << "the maps read before stay";
}

TEST_F(ProjectTest, NoFileOnTrackZeroWritesNothing) {
  timeline_->tracks.assign(1, {});
  const fs::path file = folder_.File("project.hd6p");
  // The target path is passed in directly, so the failure is due to the empty track and not to the
  // naming.
  EXPECT_EQ(Make(L"/data/a.hdx")->SaveProjectXmlFile(Wide(file)), E_FAIL);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(calls_.empty());
}
