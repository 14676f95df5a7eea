// The stand-alone viewer run over command lines: which files become
// markers, content description files, wrong options, and what its log holds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <fstream>

#include "JovStillViewer/resources/StillViewerStrings.h"
#include "JovStillViewer/standalone/CStillViewerImpl.h"
#include "JovStillViewer/view/CStillView.h"
#include "StillFixtures.h"
#include "platform/text/Path.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

using platform::ComPtr;

// Each test writes its files into the environment's temporary folder, builds a command line from
// their paths and hands it to Run, which creates the viewer and walks through its markers.
class StillViewerImplTest : public ::testing::Test {
 protected:
  void SetUp() override { services_->messageBoxes = &boxes_; }
  // The frame is deleted here, while the viewer and the environment's log and settings still
  // exist, because the fixture's members are destroyed only after TearDown.
  void TearDown() override {
    if (viewer_ && Impl()->Frame()) delete Impl()->Frame();
  }
  std::wstring Still(const std::string& name) {
    const auto path = env_.Folder() / name;
    EXPECT_TRUE(MakeStill(path, 64, 48)) << name;
    return platform::WideFromPath(path);
  }
  // The still's name goes into the markFile element as given. A bare name is enough, since the
  // viewer looks for it in the content file's own folder.
  std::wstring Content(const std::string& name, const std::string& still) {
    const auto path = env_.Folder() / name;
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<haldenContent version=\"7\">"
                           "<content startTime=\"2024/01/02-10:00:00\"/><channelList><channel><markList><mark>"
                           "<markItemList><markItem><markFile time=\"2024/01/02-10:00:01\">"
                        << still << "</markFile></markItem></markItemList></mark></markList></channel></channelList>"
                        << "</haldenContent>\n";
    return platform::WideFromPath(path);
  }
  // Without the quotes a path with a space, as in "Visit 12.jpg", would be split into two
  // arguments.
  static std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }
  // The viewer run over the command line; the still paths of its markers.
  std::vector<std::wstring> Run(const std::wstring& commandLine) {
    const HRESULT created = platform::CreateComObject<CStillViewerImpl, IJovStillViewer>(
        viewer_.ReleaseAndGetAddressOf(), platform::NoInit{}, &env_.Product(), &env_.Log(), env_.Settings());
    EXPECT_EQ(created, S_OK);
    HWND window = nullptr;
    // Run is expected to return S_OK even for a wrong option, which is told to the user in a
    // message box and not through the result.
    EXPECT_EQ(viewer_->Run(nullptr, nullptr, commandLine.c_str(), &window), S_OK);
    EXPECT_EQ(platform::ui::WidgetOf(window), Impl()->Frame());
    std::vector<std::wstring> shown;
    CStillFrame* frame = Impl()->Frame();
    frame->SetMarkerIndex(0);
    // The list ends when the index comes back to 0: with two stills it reads a, steps to 1, reads
    // b, steps to 0 and stops. A negative index means no marker, which gives an empty list, and
    // the limit of 20 keeps a stepping error from looping forever.
    for (int i = 0; i < 20 && frame->ShownIndex() >= 0; ++i) {
      shown.push_back(frame->View()->FilePath());
      frame->OnCommand(3010);
      if (frame->ShownIndex() == 0) break;
    }
    return shown;
  }

  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  StillViewerEnvironment env_;
  ComPtr<IJovStillViewer> viewer_;
  CStillViewerImpl* Impl() const { return static_cast<CStillViewerImpl*>(viewer_.Get()); }
};

TEST_F(StillViewerImplTest, NamedStillsBecomeMarkersInTheirOrder) {
  const std::wstring a = Still("Visit 12.jpg");
  const std::wstring b = Still("b.png");
  EXPECT_EQ(Run(L"viewer.exe " + Quoted(a) + L" -file " + Quoted(b)), (std::vector<std::wstring>{a, b}));
  EXPECT_TRUE(Impl()->Frame()->isVisible());
  EXPECT_EQ(Impl()->Frame()->windowTitle(), QStringLiteral("Visit 12.jpg"));
  EXPECT_TRUE(boxes_.Requests().empty());
  EXPECT_EQ(env_.Log().Count(RecordingLogWriter::Level::Info, L"file count : 2"), 1);
}

TEST_F(StillViewerImplTest, TheFirstContentFileThatLoadsGivesTheMarkers) {
  const std::wstring a = Still("a.jpg");
  const std::wstring still = Still("marked.png");
  const std::wstring broken = platform::WideFromPath(env_.Folder() / "b.hdx");
  // An element that is never closed makes the XML unreadable, so the viewer has to warn once and
  // go on to the next content file.
  std::ofstream(env_.Folder() / "b.hdx") << "<haldenContent";
  const std::wstring good = Content("c.hdx", "marked.png");
  // The plain still a.jpg comes first on the line and yet is not shown: once a content file loads,
  // its markers replace the named files.
  EXPECT_EQ(Run(L"viewer " + Quoted(a) + L" " + Quoted(broken) + L" " + Quoted(good)),
            std::vector<std::wstring>{still});
  EXPECT_EQ(env_.Log().Count(RecordingLogWriter::Level::Warn, L"hdx file parsing failed"), 1);
}

TEST_F(StillViewerImplTest, WithoutALoadableContentFileEveryFileIsAPlainStill) {
  const std::wstring a = Still("a.jpg");
  std::ofstream(env_.Folder() / "x.HDX") << "not xml";
  const std::wstring x = platform::WideFromPath(env_.Folder() / "x.HDX");
  // The view keeps the path of x.HDX although it holds no picture, so a file that can't be decoded
  // still counts as a marker.
  EXPECT_EQ(Run(L"viewer " + Quoted(a) + L" " + Quoted(x)), (std::vector<std::wstring>{a, x}));
}

TEST_F(StillViewerImplTest, AFileOptionWithoutValueIsReportedAndOpensNothing) {
  Still("x.jpg");
  EXPECT_TRUE(Run(L"viewer -file -file x.jpg").empty());
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Incorrect value for command line option [-file]");
  // The mask leaves the icon bits alone, so the button style does not matter here.
  EXPECT_EQ(boxes_.Requests()[0].style & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_EQ(boxes_.Requests()[0].owner, nullptr);
}

TEST_F(StillViewerImplTest, UnderAJapaneseLocaleTheBoxesSpeakJapanese) {
  SetStillViewerLanguage(true);
  Run(L"viewer -file -x");
  // The language is reset before the assertions, because a failed ASSERT leaves the test at once
  // and would pass Japanese on to the tests after it.
  ResetStillViewerLanguage();
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"コマンドラインオプション [-x] の値が正しくありません");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"エラー");
}

TEST_F(StillViewerImplTest, TheLogHoldsOptionsAndCountsButNoFileName) {
  const std::wstring a = Still("Müller Anna.jpg");
  const std::wstring b = Still("山田 太郎.png");
  Run(L"viewer " + Quoted(a) + L" -file " + Quoted(b) + L" -password secret");
  // A still must really have been opened, or the search of the log would prove nothing about file
  // names.
  EXPECT_FALSE(Impl()->Frame()->View()->FilePath().empty());
  for (const auto& line : env_.Log().Lines()) {
    EXPECT_EQ(line.text.find(L"Müller"), std::wstring::npos) << line.text;
    EXPECT_EQ(line.text.find(L"山田"), std::wstring::npos) << line.text;
    EXPECT_EQ(line.text.find(L"secret"), std::wstring::npos) << line.text;
  }
  // An option's name may be logged, but its value may not, as the search for "secret" above
  // checks.
  EXPECT_TRUE(env_.Log().Mentions(L"option : -password"));
}

}  // namespace
