// Clip markers placed on the player's timeline: which file of the mark's
// track plays its linked movie (whole, or one section of it), the offset
// within that movie or section, and the fall-back to the mark's time when
// no file plays it.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "RovaReader.h"
#include "RovaVideoInfo.h"
#include "common/content/ContentParserClient.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// A movie file of the timeline; only its frame count is asked.
template <typename... Extra>
class MovieReader : public platform::ComObject<IRovaFileReader, Extra...> {
 public:
  // The template's extra interfaces join the same COM object. SectionReader adds the section
  // interface this way, while a plain MovieReader<> has none, which the row for movie 7 relies on.
  explicit MovieReader(INT frames) : frames_(frames) {}
  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT GetPath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT* frames) noexcept override {
    *frames = frames_;
    return S_OK;
  }
  HRESULT GetAudioInfo(IRovaAudioInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

 private:
  INT frames_;
};

// One section of a movie: source frames first .. first + frames - 1.
class SectionReader final : public MovieReader<IRovaSectionFileReader> {
 public:
  // first counts in the source movie, not on the timeline: SectionReader(100, 300) covers source
  // frames 100 to 399, while its file stands at 900 to 1199 on the timeline.
  SectionReader(INT first, INT frames) : MovieReader(frames), first_(first) {}
  HRESULT GetOffsetFrame(INT* frame) noexcept override {
    *frame = first_;
    return S_OK;
  }
  HRESULT GetSourceTotalFrames(INT* frames) noexcept override { return GetTotalFrames(frames); }
  HRESULT GetAudioOffset(INT64*) noexcept override { return E_FAIL; }
  HRESULT GetSourceAudioLength(INT64*) noexcept override { return E_FAIL; }

 private:
  INT first_;
};

// Packs the movie id from bit 32 up, the section into bits 16 to 31 and the movie index into the
// low 16 bits: MovieTag(6, 2, 0) is 0x600020000. Section and index must stay below 65536, or they
// run into the field above. Section 0 stands for a whole movie.
UINT64 MovieTag(UINT64 movieId, UINT64 section, UINT64 movieIndex) {
  return (movieId << 32) | (section << 16) | movieIndex;
}

// end is one past the last frame, so the files 0 to 300 and 300 to 900 touch without sharing a
// frame.
FakeTimeLinePlayer::File FileOf(INT start, INT end, UINT64 tag, IRovaFileReader* reader = nullptr) {
  return FakeTimeLinePlayer::File{start, end, tag, ComPtr<IRovaFileReader>(reader)};
}

constexpr INT64 k27MHz = 27000000;

// One mark and the place it must land. An empty frame means that no marker is made at all; -1
// means that a marker is made but has no place on the timeline.
struct Row {
  const char* name;
  // Also the expected track number.
  int channel;
  std::string item;  // the markItem's children after markFile
  std::string time;  // the mark's time of day on the content's day
  std::optional<INT> frame;
  // In ticks of 27 MHz: 10 * 27000000 is ten seconds. With it a mark 20 s into the content lands
  // at 10 s, frame 300.
  INT64 recordStart27MHz = 0;
};

// Sets up one timeline of 1800 frames at 30 frames a second, that is 60 s, on two tracks. Load
// turns a row into a content file, parses it and returns the markers of a new manager, so no row
// sees another's markers. The log is shared by all rows, which lets the checks after the loop
// speak for the whole table.
class ClipMarkerPlacementTest : public ::testing::Test {
 protected:
  ClipMarkerPlacementTest() {
    EXPECT_EQ(CreateRovaVideoInfo(player_->videoInfo.ReleaseAndGetAddressOf(), nullptr), S_OK);
    player_->videoInfo->SetFrameRate(RovaMakePair(30, 1));
    // The bound for the row past the end: movie 5's second file starts at 300, and 300 + 2000 =
    // 2300 lies beyond 1800, which gives -1.
    player_->totalFrames = 1800;
    player_->tracks.resize(2);
    // Track 0: two whole movies, two sections of movie 6 and a section of
    // movie 7 whose reader cannot tell its window.
    player_->tracks[0].files = {
        FileOf(0, 300, MovieTag(5, 0, 0)),
        FileOf(300, 900, MovieTag(5, 0, 1)),
        FileOf(900, 1200, MovieTag(6, 2, 0), new SectionReader(100, 300)),
        FileOf(1200, 1500, MovieTag(6, 3, 0), new SectionReader(400, 300)),
        FileOf(1500, 1800, MovieTag(7, 1, 0), new MovieReader<>(300)),
    };
    // Track 1: two sections of movie 8 with a gap between them.
    player_->tracks[1].files = {
        FileOf(0, 300, MovieTag(8, 1, 0), new SectionReader(0, 300)),
        FileOf(600, 900, MovieTag(8, 2, 0), new SectionReader(1000, 300)),
    };
    // An ofstream does not create folders; without this the file in Load would not be written, and
    // the stream would not throw.
    std::filesystem::create_directories(folder_.File("Müller 山田"));
  }

  // The clip markers of a content holding the one mark item of the row.
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR> Load(const Row& row) {
    std::string channels;
    // A mark's track follows from the position of its channel, so an empty channel is written for
    // each track before it. Channel 1 gives one empty channel and then the one with the mark.
    for (int channel = 0; channel <= row.channel; ++channel) {
      channels += "<channel><markList>";
      if (channel == row.channel)
        channels += "<mark><markItemList><markItem><markFile time=\"2024/01/02-" + row.time +
                    "\">stills/山田.png</markFile>" + row.item + "</markItem></markItemList></mark>";
      channels += "</markList></channel>";
    }
    const std::filesystem::path file = folder_.File("Müller 山田/visit.hdx");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the parser loads it. Each row overwrites the file of the row before.
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<haldenContent version=\"7\">"
                           "<content startTime=\"2024/01/02-10:00:00\"/><channelList>"
                        << channels << "</channelList></haldenContent>\n";
    CContentParserClient parser;
    EXPECT_EQ(parser.Load(), S_OK);
    ComPtr<IPaxContentParser> content;
    EXPECT_EQ(parser.CreateDocument(content.ReleaseAndGetAddressOf()), S_OK);
    const std::wstring path = platform::WideFromPath(file);
    EXPECT_EQ(content->Load(path.c_str()), S_OK);

    ComPtr<IJovMarkerManager> markers;
    EXPECT_EQ(CreateMarkerManager(markers.ReleaseAndGetAddressOf(), log_.Get(), nullptr,
                                  platform::WideFromPath(folder_.File("stills")), L"visit", player_.Get(),
                                  row.recordStart27MHz),
              S_OK);
    EXPECT_EQ(markers->LoadFromContentParser(content.Get(), path.c_str()), S_OK);
    std::vector<JOV_UI_STATE_MARKER_INFO_PTR> loaded;
    for (INT index = 0; index < markers->GetMarkerCount(); ++index) {
      JOV_UI_STATE_MARKER_INFO_PTR marker;
      EXPECT_EQ(markers->GetMarker(index, marker), S_OK);
      loaded.push_back(marker);
    }
    return loaded;
  }

  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
};

}  // namespace

TEST_F(ClipMarkerPlacementTest, EachMarkLandsOnTheFileOfItsMovieAndSection) {
  // By time, a mark lands at its seconds after 10:00:00 times 30: 10:00:10 is frame 300. The rows
  // that must land by their movie carry 10:00:50, frame 1500, which no row expects, so a wrong
  // fall-back shows. On a whole movie the offset is added to the file's start: 300 + 10 = 310,
  // where the frame offset wins over the time offset of 99999, and 2000 ms on the first file is
  // frame 60.
  const Row rows[] = {
      {"no linked movie: by time", 0, "", "10:00:10", 300},
      {"before the content's start", 0, "", "09:59:00", -1},
      {"record start taken off the time", 0, "", "10:00:20", 300, 10 * k27MHz},
      {"whole movie, second file, by frames", 0,
       "<linkedMovieList><linkedMovie id=\"5\" index=\"1\" frameOffset=\"10\" timeOffset=\"99999\"/></linkedMovieList>",
       "10:00:50", 310},
      {"whole movie, by milliseconds", 0,
       "<linkedMovieList><linkedMovie id=\"5\" index=\"0\" timeOffset=\"2000\"/></linkedMovieList>", "10:00:50", 60},
      {"whole movie file, any section index", 0,
       "<linkedMovieList><linkedMovie id=\"5\" index=\"0\" sectionIndex=\"3\" sectionnFrameOffset=\"7\"/>"
       "</linkedMovieList>",
       "10:00:50", 7},
      {"first section holds the source frame", 0,
       "<linkedMovieList><linkedMovie id=\"6\" index=\"0\" frameOffset=\"150\"/></linkedMovieList>", "10:00:50", 950},
      {"second section holds the source frame", 0,
       "<linkedMovieList><linkedMovie id=\"6\" index=\"0\" frameOffset=\"450\"/></linkedMovieList>", "10:00:50", 1250},
      {"source frame before every section: by time", 0,
       "<linkedMovieList><linkedMovie id=\"6\" index=\"0\" frameOffset=\"50\"/></linkedMovieList>", "10:00:20", 600},
      {"inactive linked movie: by time", 0,
       "<linkedMovieList><linkedMovie id=\"6\" index=\"0\" frameOffset=\"150\" linkedMovieStatus=\"INACTIVE\"/>"
       "</linkedMovieList>",
       "10:00:20", 600},
      {"section reader without its window: by time", 0,
       "<linkedMovieList><linkedMovie id=\"7\" index=\"0\" frameOffset=\"5\"/></linkedMovieList>", "10:00:20", 600},
      {"movie on no file of the track: by time", 0,
       "<linkedMovieList><linkedMovie id=\"99\" index=\"0\" frameOffset=\"10\"/></linkedMovieList>", "10:00:30", 900},
      {"linked to no movie", 0,
       "<linkedMovieList><linkedMovie id=\"5\" index=\"-1\" timeOffset=\"1500\"/></linkedMovieList>", "10:00:50", 45},
      {"past the timeline's end", 0,
       "<linkedMovieList><linkedMovie id=\"5\" index=\"1\" frameOffset=\"2000\"/></linkedMovieList>", "10:00:50", -1},
      {"section index picks the second track's file", 1,
       "<linkedMovieList><linkedMovie id=\"8\" index=\"0\" sectionIndex=\"2\" sectionnFrameOffset=\"30\"/>"
       "</linkedMovieList>",
       "10:00:50", 630},
      {"section offset in milliseconds", 1,
       "<linkedMovieList><linkedMovie id=\"8\" index=\"0\" sectionIndex=\"1\" sectionTimeOffset=\"1000\"/>"
       "</linkedMovieList>",
       "10:00:50", 30},
      {"section index with no file: by time", 1,
       "<linkedMovieList><linkedMovie id=\"8\" index=\"0\" sectionIndex=\"5\" sectionnFrameOffset=\"30\"/>"
       "</linkedMovieList>",
       "10:00:05", 150},
      {"section index without an offset: no marker", 1,
       "<linkedMovieList><linkedMovie id=\"8\" index=\"0\" sectionIndex=\"2\"/></linkedMovieList>", "10:00:50",
       std::nullopt},
      {"another track's movie: by time", 1,
       "<linkedMovieList><linkedMovie id=\"5\" index=\"1\" frameOffset=\"10\"/></linkedMovieList>", "10:00:01", 30},
  };
  // For sections, a plain offset counts source frames: 150 lies in the window 100 to 399, so it
  // lands at 900 + (150 - 100) = 950, and 450 lands at 1200 + (450 - 400) = 1250. A section offset
  // counts from the section's own start instead: 30 in section 2 of movie 8 gives 600 + 30 = 630,
  // although that section begins at source frame 1000.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto markers = Load(row);
    if (!row.frame) {
      EXPECT_TRUE(markers.empty());
      continue;
    }
    // ASSERT leaves the test and skips the remaining rows, but indexing an empty vector would be
    // undefined.
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->markerFrame, *row.frame);
    EXPECT_EQ(markers[0]->trackNo, row.channel);
    // A mark placed by its time is still a clip marker.
    EXPECT_EQ(markers[0]->markerType, 1);
    // The content file names the still relative to itself, so the path must come back beneath that
    // file's folder.
    EXPECT_EQ(std::wstring(markers[0]->filePath), platform::WideFromPath(folder_.File("Müller 山田/stills/山田.png")));
  }
  // Comes from the row for movie 7: its tag has section 1, but its reader is a plain
  // MovieReader<>.
  EXPECT_TRUE(log_->Mentions(L"section set up but the interface is missing"));
  EXPECT_FALSE(log_->Mentions(L"山田")) << "still paths stay out of the log";
}
