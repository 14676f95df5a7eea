// The seek bar's in/out edits on a model over a two-track timeline of 1000
// frames: the Part's placing, moving, splitting and removing cases as one
// table, each one undo step or a refusal that changes nothing, the
// thumbnail jobs they queue, and edge drags held between their neighbours.

#include "JovFilePlayer/timeline/seekbar/CInOutEditor.h"

#include <gtest/gtest.h>

#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "RovaVideoInfo.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using Frames = std::vector<std::pair<INT, INT>>;
using Jobs = std::vector<std::pair<INT, INT>>;

// Holds one model at a time and hands out short-lived editors over it, so that an edit made
// through one editor is seen by the next and their thumbnail requests land in one list.
class InOutEditorTest : public ::testing::Test {
 protected:
  InOutEditorTest() {
    product_->thumbnailFolder = platform::WideFromPath(folder_.Path());
    player_->tracks.resize(2);
    player_->totalFrames = 1000;
    CreateRovaVideoInfo(player_->videoInfo.ReleaseAndGetAddressOf(), nullptr);
    player_->videoInfo->SetFrameRate(RovaMakePair(30000, 1001));
    // Built last, when the player it is given already has its tracks, length and frame rate.
    model_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), L"clip_0000abcd", player_.Get(), 0);
  }

  // Takes the model of the moment, so an editor made before model_ is replaced goes on with the
  // old one. The callback holds this fixture's address, so the editor must not outlive the test. A
  // total of 0 plays a timeline without frames.
  CInOutEditor Editor(INT total = 1000) {
    return CInOutEditor(model_, total, [this](INT track, INT frame) { jobs_.emplace_back(track, frame); });
  }
  // Goes to the model past the editor, so its callback records no job, but each range is a command
  // with an undo step of its own. Tests therefore read the undo count after calling this.
  void Give(INT track, const Frames& ranges) {
    for (const auto& [in, out] : ranges)
      EXPECT_TRUE(SUCCEEDED(model_->Execute(std::make_shared<CCommandAddInOut>(model_, track, in, out))));
  }
  Frames Ranges(INT track) {
    Frames frames;
    for (const auto& range : Editor().RangesInTimeOrder(track)) frames.emplace_back(range->in, range->out);
    return frames;
  }
  // Gives the range by pointer, so comparing with it tests for the same range, not just for equal
  // frames. The position counts from 0 in time order and is not checked.
  IN_OUT_W_IMAGE_INFO_PTR RangeAt(INT track, std::size_t position) {
    return Editor().RangesInTimeOrder(track)[position];
  }

  // Stands first because product_ is created from its path: members are built in this order and
  // destroyed in reverse, so the folder outlasts the product.
  TemporaryFolder folder_;
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  INOUT_MANAGER_PTR model_;
  Jobs jobs_;
};

enum class Op { AddIn, AddOut, MoveIn, MoveOut, Divide, Delete };

TEST_F(InOutEditorTest, EachEditOfThePartIsOneUndoStepOrARefusal) {
  struct Case {
    const char* what;
    Op op;
    Frames before;
    INT frame;
    HRESULT result;
    Frames after;
    // The edges whose picture is asked for, IN before OUT: both for a new range, the changed one
    // for a move, the cut for a split, none for a removal or a refusal.
    Jobs jobs;
  };
  // A new range takes its missing edge from the nearest neighbour on that side, or else from the
  // timeline's limits, 0 and 999 for 1000 frames. With 200-300 in place, an IN at 100 gives
  // 100-200 and an OUT at 400 gives 300-400, so neighbours may share a frame.
  const Case cases[] = {
      {"IN on an empty track runs to the end", Op::AddIn, {}, 100, S_OK, {{100, 999}}, {{1, 100}, {1, 999}}},
      {"IN on an IN is refused", Op::AddIn, {{200, 300}}, 200, E_FAIL, {{200, 300}}, {}},
      {"IN inside a range moves its IN", Op::AddIn, {{200, 300}}, 250, S_OK, {{250, 300}}, {{1, 250}}},
      {"IN before all ends at the next IN",
       Op::AddIn,
       {{200, 300}},
       100,
       S_OK,
       {{100, 200}, {200, 300}},
       {{1, 100}, {1, 200}}},
      {"IN after all runs to the end",
       Op::AddIn,
       {{200, 300}},
       400,
       S_OK,
       {{200, 300}, {400, 999}},
       {{1, 400}, {1, 999}}},
      {"OUT on an empty track starts at 0", Op::AddOut, {}, 500, S_OK, {{0, 500}}, {{1, 0}, {1, 500}}},
      {"OUT on an OUT is refused", Op::AddOut, {{200, 300}}, 300, E_FAIL, {{200, 300}}, {}},
      {"OUT inside a range moves its OUT", Op::AddOut, {{200, 300}}, 250, S_OK, {{200, 250}}, {{1, 250}}},
      {"OUT after all starts at the last OUT",
       Op::AddOut,
       {{200, 300}},
       400,
       S_OK,
       {{200, 300}, {300, 400}},
       {{1, 300}, {1, 400}}},
      {"OUT before all starts at 0", Op::AddOut, {{200, 300}}, 100, S_OK, {{0, 100}, {200, 300}}, {{1, 0}, {1, 100}}},
      {"Change IN in a gap moves the next IN back",
       Op::MoveIn,
       {{200, 300}, {500, 600}},
       400,
       S_OK,
       {{200, 300}, {400, 600}},
       {{1, 400}}},
      {"Change IN with no range after sets an IN",
       Op::MoveIn,
       {{200, 300}},
       350,
       S_OK,
       {{200, 300}, {350, 999}},
       {{1, 350}, {1, 999}}},
      {"Change IN onto an IN is refused", Op::MoveIn, {{200, 300}}, 200, E_FAIL, {{200, 300}}, {}},
      {"Change OUT in a gap moves the previous OUT on",
       Op::MoveOut,
       {{200, 300}, {500, 600}},
       400,
       S_OK,
       {{200, 400}, {500, 600}},
       {{1, 400}}},
      {"Change OUT with no range before sets an OUT",
       Op::MoveOut,
       {{200, 300}},
       100,
       S_OK,
       {{0, 100}, {200, 300}},
       {{1, 0}, {1, 100}}},
      {"Split inside a range", Op::Divide, {{200, 300}}, 250, S_OK, {{200, 250}, {250, 300}}, {{1, 250}}},
      {"Split at an IN is refused", Op::Divide, {{200, 300}}, 200, E_FAIL, {{200, 300}}, {}},
      {"Split at an OUT is refused", Op::Divide, {{200, 300}}, 300, E_FAIL, {{200, 300}}, {}},
      {"Remove the range around the frame", Op::Delete, {{200, 300}, {500, 600}}, 550, S_OK, {{200, 300}}, {}},
      {"Remove at an edge is refused", Op::Delete, {{200, 300}}, 300, E_FAIL, {{200, 300}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new model for each row, so that neither ranges nor undo steps carry over.
    model_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), L"clip_0000abcd", player_.Get(), 0);
    Give(1, c.before);
    // Read after Give, whose commands count as undo steps too; the difference is what the edit
    // itself adds.
    const std::size_t undo = model_->commandManager->GetUndoCount();
    jobs_.clear();
    CInOutEditor editor = Editor();
    // No row expects this value, so an Op that the switch did not handle would fail its row.
    HRESULT result = E_UNEXPECTED;
    switch (c.op) {
      case Op::AddIn:
        result = editor.AddIn(1, c.frame);
        break;
      case Op::AddOut:
        result = editor.AddOut(1, c.frame);
        break;
      case Op::MoveIn:
        result = editor.MoveIn(1, c.frame);
        break;
      case Op::MoveOut:
        result = editor.MoveOut(1, c.frame);
        break;
      case Op::Divide:
        result = editor.DivideInOut(1, c.frame);
        break;
      case Op::Delete:
        result = editor.DeleteInOut(1, c.frame);
        break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Ranges(1), c.after);
    // The edits go to track 1, so a mixed-up track number would show here.
    EXPECT_EQ(Ranges(0), Frames{});
    EXPECT_EQ(jobs_, c.jobs);
    EXPECT_EQ(model_->commandManager->GetUndoCount(), undo + (c.result == S_OK ? 1 : 0));
    // One Undo has to bring back the exact ranges of before, also where the edit left two in place
    // of one: after a split, 200-250 and 250-300 become 200-300 again.
    if (c.result == S_OK) {
      EXPECT_EQ(model_->commandManager->Undo(), S_OK);
      EXPECT_EQ(Ranges(1), c.before);
    }
  }
}

// The value 1 is S_FALSE, which SUCCEEDED accepts as well, so the exact code is compared: nothing
// was done, yet it is no error.
TEST_F(InOutEditorTest, WithoutFramesOrModelNothingIsPlaced) {
  EXPECT_EQ(Editor(0).AddIn(0, 10), 1);
  EXPECT_EQ(Editor(0).AddOut(0, 10), 1);
  EXPECT_EQ(Editor(0).MoveIn(0, 10), 1);
  EXPECT_EQ(Editor(0).MoveOut(0, 10), 1);
  EXPECT_EQ(Editor(0).DivideInOut(0, 10), 1);
  Give(0, {{5, 20}});
  // Removing needs no frame count.
  EXPECT_EQ(Editor(0).DeleteInOut(0, 10), S_OK);
  // Without a model even removing is turned down, unlike with a frame count of 0.
  CInOutEditor none(nullptr, 1000, [](INT, INT) {});
  EXPECT_EQ(none.AddIn(0, 10), 1);
  EXPECT_EQ(none.DeleteInOut(0, 10), 1);
  EXPECT_EQ(none.DeleteAllInOut(2), 1);
  EXPECT_EQ(Ranges(0), Frames{});
}

// Three ranges on two tracks make two steps, not three. Undo brings back track 1 first, as it was
// cleared last; clearing again then adds a step for track 1 alone, so the count above the start is
// 2 - 1 + 1 = 2 again.
TEST_F(InOutEditorTest, RemovingEverythingIsOneStepPerTrackWithRanges) {
  Give(0, {{10, 20}, {30, 40}});
  Give(1, {{50, 60}});
  const std::size_t undo = model_->commandManager->GetUndoCount();
  EXPECT_EQ(Editor().DeleteAllInOut(2), S_OK);
  EXPECT_EQ(Ranges(0), Frames{});
  EXPECT_EQ(Ranges(1), Frames{});
  EXPECT_EQ(model_->commandManager->GetUndoCount(), undo + 2);
  EXPECT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_EQ(Ranges(1), (Frames{{50, 60}}));
  EXPECT_EQ(Ranges(0), Frames{});
  EXPECT_EQ(Editor().DeleteAllInOut(2), S_OK);
  EXPECT_EQ(model_->commandManager->GetUndoCount(), undo + 2);
}

// Frame 200 is the OUT of one range and the IN of the next, and neither is picked: a range is
// found strictly between its edges.
TEST_F(InOutEditorTest, FindingARangeStopsAtAnEdgeOnTheFrame) {
  Give(0, {{100, 200}, {200, 300}});
  EXPECT_EQ(Editor().FindInOutAt(0, 150), RangeAt(0, 0));
  EXPECT_EQ(Editor().FindInOutAt(0, 250), RangeAt(0, 1));
  EXPECT_EQ(Editor().FindInOutAt(0, 200), nullptr);
  EXPECT_EQ(Editor().FindInOutAt(0, 50), nullptr);
  EXPECT_EQ(Editor().FindInOutAt(1, 150), nullptr);
}

// The middle range, 300-400, can move its IN from the OUT before it, 200, up to 399, and its OUT
// from 301 up to the next IN, 500. An edge may touch a neighbour, but IN stays below OUT.
TEST_F(InOutEditorTest, ADraggedEdgeStopsAtItsNeighboursAndItsOtherEdge) {
  Give(0, {{100, 200}, {300, 400}, {500, 600}});
  struct Case {
    bool inEdge;
    INT to, expected;
  };
  for (const Case& c : {Case{true, 150, 200}, Case{true, 350, 350}, Case{true, 450, 399}, Case{false, 700, 500},
                        Case{false, 250, 301}, Case{false, 450, 450}}) {
    CInOutEditor editor = Editor();
    const auto middle = RangeAt(0, 1);
    const auto drag = editor.BeginEdgeDrag(0, middle);
    EXPECT_EQ(editor.UpdateEdgeDrag(*drag, c.inEdge, c.to), c.expected) << c.to;
    const std::size_t undo = model_->commandManager->GetUndoCount();
    jobs_.clear();
    EXPECT_EQ(editor.EndEdgeDrag(*drag), S_OK);
    EXPECT_EQ(model_->commandManager->GetUndoCount(), undo + 1);
    // The case names the edge that moved; the other one keeps its 300 or 400.
    const Frames moved{{100, 200}, {c.inEdge ? c.expected : 300, c.inEdge ? 400 : c.expected}, {500, 600}};
    EXPECT_EQ(Ranges(0), moved);
    // Ending a drag asks for the pictures of both edges, also of the one that stayed.
    EXPECT_EQ(jobs_, (Jobs{{0, moved[1].first}, {0, moved[1].second}}));
    // Puts the middle range back, so that the next case starts from the same three ranges.
    EXPECT_EQ(model_->commandManager->Undo(), S_OK);
    EXPECT_EQ(Ranges(0), (Frames{{100, 200}, {300, 400}, {500, 600}}));
  }
  // The first range's IN stops at 0, the last range's OUT at the last frame.
  CInOutEditor editor = Editor();
  const auto first = editor.BeginEdgeDrag(0, RangeAt(0, 0));
  EXPECT_EQ(editor.UpdateEdgeDrag(*first, true, -50), 0);
  const auto last = editor.BeginEdgeDrag(0, RangeAt(0, 2));
  EXPECT_EQ(editor.UpdateEdgeDrag(*last, false, 5000), 999);
}

TEST_F(InOutEditorTest, ADragOfARangeThatLeftItsTrackMovesNothing) {
  Give(0, {{100, 200}});
  CInOutEditor editor = Editor();
  const auto range = RangeAt(0, 0);
  const auto drag = editor.BeginEdgeDrag(0, range);
  EXPECT_EQ(editor.DeleteInOut(0, 150), S_OK);
  // The range is off the track by now, so the update answers with no frame, and the pointer held
  // here still reads an IN of 100, not 120.
  EXPECT_EQ(editor.UpdateEdgeDrag(*drag, true, 120), std::nullopt);
  EXPECT_EQ(range->in, 100);
}

}  // namespace
