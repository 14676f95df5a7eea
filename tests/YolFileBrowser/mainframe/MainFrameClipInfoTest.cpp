// The frame's part in the clip information pane: it hands the content
// window's selection to the pane when a view reports a change, rebuilds the
// page on demand, and writes the page's body for a caller that asks.

#include "MainFrameFixture.h"
#include "SortFixtureClips.h"
#include "YolFileBrowser/document/CClipDoc.h"
#include "YolFileBrowser/views/CClipBaseView.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"
#include "support/Screenshot.h"

namespace {

class MainFrameClipInfo : public MainFrameFixture {};

bool Shows(const std::string& page, const char* text) { return page.find(text) != std::string::npos; }

TEST_F(MainFrameClipInfo, ThePaneFollowsTheSelectionAndAChangedClipShowsOnlyWhenForced) {
  CMainFrame* frame = Start(L"");
  ASSERT_NE(frame, nullptr);
  const HWND window = platform::ui::HandleOf(frame);
  const std::shared_ptr<CClipDoc> doc = frame->ContentWnd()->GetClipDoc();
  ASSERT_TRUE(doc);
  const auto alpha = MakeSortClip({.title = L"Alpha examination", .path = L"/data/a"});
  const auto beta = MakeSortClip({.title = L"Beta examination", .path = L"/data/b"});
  doc->clips = std::make_shared<ClipList>(ClipList{alpha, beta});
  doc->selection = {0};

  platform::ui::SendMessage(window, WM_CLIP_SELECTION_CHANGED, 0, 0);
  EXPECT_TRUE(Shows(frame->ClipPropView()->Page(), "Alpha examination"));

  // The same clip with a new title: a selection report keeps the page, an
  // information change rebuilds it.
  ASSERT_EQ(platform::QueryAs<IYolClipInfoSetter>(alpha.Get())->SetTitle(L"Renamed examination"), S_OK);
  platform::ui::SendMessage(window, WM_CLIP_SELECTION_CHANGED, 0, 0);
  EXPECT_TRUE(Shows(frame->ClipPropView()->Page(), "Alpha examination"));
  platform::ui::SendMessage(window, WM_CLIP_INFO_CHANGED, 0, 0);
  EXPECT_TRUE(Shows(frame->ClipPropView()->Page(), "Renamed examination"));
  SaveScreenshot(*frame);

  doc->selection = {1};
  std::string body;
  EXPECT_EQ(platform::ui::SendMessage(window, WM_GET_CLIP_INFO_PAGE, reinterpret_cast<WPARAM>(&body), 0), 0);
  EXPECT_TRUE(Shows(body, "Beta examination"));
  EXPECT_FALSE(Shows(body, "Renamed examination"));
  EXPECT_FALSE(Shows(body, "<body")) << "the body block alone";
  Close(frame);
}

}  // namespace
