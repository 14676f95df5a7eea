// The drawing model: strokes from the mouse by tool, selection by click,
// Shift and rubber band, dragging, the eraser, the history with its limit,
// clearing, the palette's commands, fading in Render, and mask rectangles in
// video pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "FakeAnnoClock.h"
#include "FakePalette.h"
#include "JovFilePlayer/preview/annotation/CAnnoManager.h"
#include "JovFilePlayer/preview/annotation/CBaseAnnoObject.h"
#include "RecordingLineTool.h"
#include "platform/ui/InputMessage.h"

namespace {

// Feeds mouse strokes in preview pixels to a CAnnoManager whose tool and pen settings come from a
// fake palette, then reads back the objects and the undo and redo depths. A stroke is one
// BeginStroke, any number of ContinueStroke calls and one EndStroke, and the tool is set on the
// palette before it begins. Steps replace the objects they change, so tests fetch the list again
// after each step instead of keeping old pointers for current state. A fake clock drives expiry,
// and a recording line tool stands in for the drawing target.
constexpr RECT kPreview{0, 0, 800, 600};
constexpr RECT kNoOffset{0, 0, 0, 0};
constexpr WPARAM kButton = 0x0001;  // MK_LBUTTON
// The button bit stays set with Shift, as in the wParam of a mouse message.
constexpr WPARAM kShift = kButton | MK_SHIFT;

class ManagerTest : public ::testing::Test {
 protected:
  // Passes through the midpoint, so there is movement before the release. The eraser needs that,
  // as it cuts nothing on the press.
  void Drag(POINT from, POINT to, WPARAM flags = kButton) {
    manager_.BeginStroke(flags, from, kPreview);
    manager_.ContinueStroke({(from.x + to.x) / 2, (from.y + to.y) / 2}, kPreview);
    manager_.ContinueStroke(to, kPreview);
    manager_.EndStroke(to, kPreview);
  }
  void Click(POINT at, WPARAM flags = kButton) {
    manager_.BeginStroke(flags, at, kPreview);
    manager_.EndStroke(at, kPreview);
  }
  // Three lines at y = 100, 200 and 300, from x = 100 to 300.
  void DrawThreeLines() {
    // Leaves three undo steps, the lines as objects 0, 1 and 2, and the selection tool active, so
    // a following Click selects.
    palette_->SetTool(kAnnoToolLine);
    for (LONG y : {100, 200, 300}) Drag({100, y}, {300, y});
    palette_->SetTool(kAnnoToolSelect);
  }
  // One flag per object in drawing order, so the length of the result also checks the number of
  // objects.
  std::vector<int> Selected() {
    std::vector<int> flags;
    for (const auto& object : manager_.GetObjects()) flags.push_back(object->IsSelected());
    return flags;
  }
  // Points are stored as fractions of the preview height, x included: pixel 100 is kept as
  // 100/600, and multiplying by 600 gives the pixel back.
  static float FirstX(const std::shared_ptr<IAnnoObject>& object) { return object->GetPoints()[0].x * 600; }

  // Shared with the manager, so a tool or colour set here applies to its next stroke or command.
  // It comes before manager_, whose initialiser uses it.
  std::shared_ptr<FakePalette> palette_ = std::make_shared<FakePalette>();
  CAnnoManager manager_{palette_};
};

TEST_F(ManagerTest, ADrawingToolDeselectsAllAndOneUndoTakesOnlyTheStrokeAway) {
  DrawThreeLines();
  Click({200, 100});
  EXPECT_EQ(Selected(), (std::vector<int>{1, 0, 0}));
  palette_->SetTool(kAnnoToolEllipse);
  palette_->SetColour(4);
  Drag({400, 400}, {500, 480});
  const auto objects = manager_.GetObjects();
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[3]->GetKind(), kAnnoToolEllipse);
  EXPECT_EQ(dynamic_cast<CBaseAnnoObject&>(*objects[3]).Colour(), 0xFF0000u);
  // Starting to draw dropped the selection of the first line, and the new ellipse is not selected
  // either.
  EXPECT_EQ(Selected(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(manager_.Undo(), S_OK);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 0, 0}));  // the step was taken after deselecting
  EXPECT_EQ(manager_.Redo(), S_OK);
  EXPECT_EQ(manager_.GetObjects().size(), 4u);
}

TEST_F(ManagerTest, ShiftAddsToTheSelectionAndKeepsItOnEmptySpace) {
  DrawThreeLines();
  Click({200, 100});
  Click({200, 300}, kShift);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 0, 1}));
  Drag({500, 500}, {600, 550}, kShift);  // a band over nothing
  EXPECT_EQ(Selected(), (std::vector<int>{1, 0, 1}));
  // Without Shift, a click on empty space clears the selection.
  Click({500, 500});
  EXPECT_EQ(Selected(), (std::vector<int>{0, 0, 0}));
}

TEST_F(ManagerTest, DraggingASelectedObjectMovesTheWholeSelectionInOneUndoStep) {
  DrawThreeLines();
  Click({200, 100});
  Click({200, 200}, kShift);
  const std::size_t depth = manager_.UndoDepth();
  // Pressing on a selected object keeps the others selected, so both lines move together.
  manager_.BeginStroke(kButton, {200, 100}, kPreview);  // already selected: no snapshot
  EXPECT_EQ(manager_.UndoDepth(), depth);
  for (LONG x = 210; x <= 250; x += 10) manager_.ContinueStroke({x, 100}, kPreview);
  // The release moves the lines too: the last movement was at 250 and this is at 260. The whole
  // way is 60 pixels, taking the start from 100 to 160.
  manager_.EndStroke({260, 100}, kPreview);
  EXPECT_EQ(manager_.UndoDepth(), depth + 1);
  auto objects = manager_.GetObjects();
  EXPECT_NEAR(FirstX(objects[0]), 160, 1e-3);
  EXPECT_NEAR(FirstX(objects[1]), 160, 1e-3);
  EXPECT_NEAR(FirstX(objects[2]), 100, 1e-3);
  ASSERT_EQ(manager_.Undo(), S_OK);
  objects = manager_.GetObjects();
  EXPECT_NEAR(FirstX(objects[0]), 100, 1e-3);
  EXPECT_NEAR(FirstX(objects[1]), 100, 1e-3);

  // A move seen only at the release is undone as well.
  manager_.BeginStroke(kButton, {200, 100}, kPreview);
  // No ContinueStroke came before, so EndStroke itself has to take the snapshot before moving the
  // line from 100 to 130.
  manager_.EndStroke({230, 100}, kPreview);
  EXPECT_NEAR(FirstX(manager_.GetObjects()[0]), 130, 1e-3);
  ASSERT_EQ(manager_.Undo(), S_OK);
  EXPECT_NEAR(FirstX(manager_.GetObjects()[0]), 100, 1e-3);
}

TEST_F(ManagerTest, ARubberBandSelectsWhatItTouchesWithASnapshotPerObject) {
  DrawThreeLines();
  const std::size_t depth = manager_.UndoDepth();
  manager_.BeginStroke(kButton, {50, 50}, kPreview);
  // The band now spans (50, 50) to (150, 350) and touches the left ends of all three lines, which
  // start at x = 100.
  manager_.ContinueStroke({150, 350}, kPreview);
  manager_.ContinueStroke({60, 60}, kPreview);  // shrinking deselects nothing
  manager_.EndStroke({60, 60}, kPreview);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 1, 1}));
  // Each object the band picks up costs a step of its own, so undoing this band takes three calls.
  // Palette commands differ: they take one step for the whole selection.
  EXPECT_EQ(manager_.UndoDepth(), depth + 3);
}

TEST_F(ManagerTest, ClearAllTakesTheSelectionOrEverythingAndCanBeUndone) {
  DrawThreeLines();
  Click({200, 200});
  manager_.DeleteObjects();
  EXPECT_EQ(manager_.GetObjects().size(), 2u);
  // The selected line is already gone and nothing else is selected, so this call removes the
  // remaining two.
  manager_.DeleteObjects();
  EXPECT_TRUE(manager_.GetObjects().empty());
  EXPECT_EQ(manager_.Undo(), S_OK);
  EXPECT_EQ(manager_.GetObjects().size(), 2u);
  EXPECT_EQ(manager_.Undo(), S_OK);
  EXPECT_EQ(manager_.GetObjects().size(), 3u);
}

TEST_F(ManagerTest, UndoAndRedoWithNothingToTakeChangeNothing) {
  EXPECT_EQ(manager_.Undo(), E_FAIL);
  EXPECT_EQ(manager_.Redo(), E_FAIL);
  EXPECT_TRUE(manager_.GetObjects().empty());
  // The failed Undo must not leave an entry to redo.
  EXPECT_EQ(manager_.RedoDepth(), 0u);
}

TEST_F(ManagerTest, TheTenThousandAndFirstSnapshotDropsTheOldest) {
  palette_->SetTool(kAnnoToolLine);
  Drag({100, 100}, {300, 100});
  palette_->SetTool(kAnnoToolSelect);
  Click({200, 100});
  const std::size_t before = manager_.UndoDepth();
  ASSERT_EQ(before, 2u);
  for (int k = 1; k <= 10001; ++k) {
    // Neighbouring steps get different colours, so the colour left at the end tells which snapshot
    // is the oldest.
    palette_->SetColour(k % 8);
    manager_.ApplyColor();
  }
  EXPECT_EQ(manager_.UndoDepth(), CAnnoManager::kMaxUndo);
  int undone = 0;
  while (manager_.Undo() == S_OK) ++undone;
  EXPECT_EQ(undone, 10000);
  // 10003 steps were taken: those of drawing, of selecting and of the first
  // colour change went, so the oldest left is the state after that change.
  const auto objects = manager_.GetObjects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(dynamic_cast<CBaseAnnoObject&>(*objects[0]).Colour(), AnnoColourOf(1));
  // Each undone step moved to the redo side, and none was lost on the way.
  EXPECT_EQ(manager_.RedoDepth(), 10000u);
}

// Unchanged objects are shared between the snapshots and the current list; a step clones only what
// it alters. This keeps a long history affordable.
TEST_F(ManagerTest, StepsCopyOnlyTheObjectsTheyChange) {
  DrawThreeLines();
  const auto drawn = manager_.GetObjects();
  // Compares pointers and not contents, so a needless copy of an equal line fails the check.
  const auto untouched = [&] {
    const auto objects = manager_.GetObjects();
    return objects.size() == 3 && objects[1] == drawn[1] && objects[2] == drawn[2];
  };
  Click({200, 100});  // selects the first line
  for (int k = 0; k < 50; ++k) {
    palette_->SetColour(k % 8);
    manager_.ApplyColor();
  }
  palette_->SetTool(kAnnoToolEraser);
  Drag({150, 80}, {250, 120});  // cuts the first line only
  const AnnoPoints cut = manager_.GetObjects()[0]->GetPoints();
  // A separator is a point that marks a gap, so finding one proves that the eraser hit the line.
  ASSERT_TRUE(std::any_of(cut.begin(), cut.end(), IsAnnoSeparator));
  EXPECT_TRUE(untouched());
  // One step for selecting, 50 for the colours and one for the cut make 52.
  for (int step = 0; step < 52; ++step) {
    ASSERT_EQ(manager_.Undo(), S_OK);
    EXPECT_TRUE(untouched()) << step;
  }
  EXPECT_EQ(manager_.GetObjects()[0], drawn[0]) << "back where the history began";
  while (manager_.Redo() == S_OK) EXPECT_TRUE(untouched());
  EXPECT_EQ(drawn[0]->GetPoints().size(), 40u) << "the copies were changed, not the line the history began with";
}

TEST_F(ManagerTest, TheEraserStartsOnItsFirstMovementAndEndsWithCompaction) {
  DrawThreeLines();
  palette_->SetTool(kAnnoToolEraser);
  manager_.BeginStroke(kButton, {200, 100}, kPreview);
  EXPECT_EQ(manager_.GetObjects()[0]->GetPoints().size(), 40u);
  EXPECT_EQ(manager_.UndoDepth(), 3u);
  // The first movement cuts even at the spot of the press, and only then is a step taken.
  manager_.ContinueStroke({200, 100}, kPreview);
  manager_.ContinueStroke({210, 100}, kPreview);  // one snapshot for the first line
  EXPECT_EQ(manager_.UndoDepth(), 4u);
  manager_.ContinueStroke({200, 300}, kPreview);
  // One stroke takes one snapshot for each object it cuts: three steps for drawing, one for the
  // first line and one for the third.
  EXPECT_EQ(manager_.UndoDepth(), 5u);
  manager_.EndStroke({200, 300}, kPreview);
  const auto objects = manager_.GetObjects();
  ASSERT_EQ(objects.size(), 3u);
  int separators = 0;
  for (const AnnoPoint& p : objects[0]->GetPoints()) separators += IsAnnoSeparator(p);
  // Several points were erased side by side, yet after the release a single separator marks the
  // gap.
  EXPECT_EQ(separators, 1);
  // The history kept the uncut lines.
  ASSERT_EQ(manager_.Undo(), S_OK);
  ASSERT_EQ(manager_.Undo(), S_OK);
  for (const auto& object : manager_.GetObjects()) EXPECT_EQ(object->GetPoints().size(), 40u);
}

TEST_F(ManagerTest, AnAutoErasingStrokeGoesElevenSecondsAfterItsLastChangeAndComesBackOnUndo) {
  // Set up before the stroke, so that the stroke's time is taken from this clock.
  FakeAnnoClock clock;
  palette_->SetTool(kAnnoToolFree);
  palette_->SetAutoErase(1);
  Drag({100, 100}, {300, 200});
  RecordingLineTool tool;
  // The tool lives on the stack, so this reference keeps its count above zero when a user of it
  // adds and releases one.
  tool.AddRef();
  clock.Advance(11000);
  // Expired strokes are removed during Render. The limit is inclusive: at 11000 ms the stroke
  // stays, at 11001 ms it goes.
  manager_.Render(&tool, kPreview, kNoOffset, FALSE);
  EXPECT_EQ(manager_.GetObjects().size(), 1u);
  clock.Advance(1);
  manager_.Render(&tool, kPreview, kNoOffset, FALSE);
  EXPECT_TRUE(manager_.GetObjects().empty());
  EXPECT_EQ(manager_.Undo(), S_OK);
  ASSERT_EQ(manager_.GetObjects().size(), 1u);
  // The clock has not moved since the removal, so keeping the old time would make the stroke
  // expire again at the next Render.
  EXPECT_FALSE(manager_.GetObjects()[0]->IsExpired());  // its time starts again
}

TEST_F(ManagerTest, CommandsChangeOnlyTheSelectionAndDoNothingWithoutOne) {
  DrawThreeLines();
  const std::size_t depth = manager_.UndoDepth();
  palette_->SetThickness(2);
  manager_.ApplyPenThickness();
  // With nothing selected the command must not leave an empty step that Undo would have to go
  // through.
  EXPECT_EQ(manager_.UndoDepth(), depth);
  Click({200, 300});
  palette_->SetSemiTransparent(1);
  manager_.ApplySemiTransparent();
  // Applied last, so the single Undo below takes back the width: 12 for thickness 2, then 8 again.
  manager_.ApplyPenThickness();
  const auto objects = manager_.GetObjects();
  EXPECT_EQ(dynamic_cast<CBaseAnnoObject&>(*objects[2]).PenWidth(), 12);
  EXPECT_EQ(dynamic_cast<CBaseAnnoObject&>(*objects[0]).PenWidth(), 8);
  ASSERT_EQ(manager_.Undo(), S_OK);
  EXPECT_EQ(dynamic_cast<CBaseAnnoObject&>(*manager_.GetObjects()[2]).PenWidth(), 8);
}

// A palette command with what it changes in an object.
struct PaletteCommand {
  const char* name;
  void (*choose)(FakePalette&);
  void (CAnnoManager::*apply)();
  int (*read)(const CBaseAnnoObject&);
};
// googletest finds this by argument lookup and prints the name instead of the raw bytes of the
// function pointers.
void PrintTo(const PaletteCommand& command, std::ostream* out) { *out << command.name; }

class ManagerCommandTest : public ManagerTest, public ::testing::WithParamInterface<PaletteCommand> {
 protected:
  // Fetches the list on each call, because a command or an undo puts another object in the same
  // place.
  int Read(std::size_t i) { return GetParam().read(dynamic_cast<const CBaseAnnoObject&>(*manager_.GetObjects()[i])); }
  void Apply() { (manager_.*GetParam().apply)(); }
};

// The first Apply and its Undo only serve to create a redo entry. The second Apply must then
// discard it, as the undone state no longer follows from the present one.
TEST_P(ManagerCommandTest, ChangesEverySelectedObjectInOneStepThatClearsTheRedo) {
  DrawThreeLines();
  const int drawn = Read(0);
  Click({200, 100});
  Click({200, 300}, kShift);
  ASSERT_EQ(Selected(), (std::vector<int>{1, 0, 1}));
  GetParam().choose(*palette_);
  Apply();
  ASSERT_EQ(manager_.Undo(), S_OK);
  ASSERT_EQ(manager_.RedoDepth(), 1u);
  const std::size_t depth = manager_.UndoDepth();
  Apply();
  EXPECT_NE(Read(0), drawn);
  EXPECT_EQ(Read(2), Read(0));
  EXPECT_EQ(Read(1), drawn);
  // Two objects changed, but the depth grows by one, so a single Undo restores both.
  EXPECT_EQ(manager_.UndoDepth(), depth + 1);
  EXPECT_EQ(manager_.RedoDepth(), 0u);
  ASSERT_EQ(manager_.Undo(), S_OK);
  EXPECT_EQ(Read(0), drawn);
  EXPECT_EQ(Read(2), drawn);
  // Undoing a command brings back the old values and leaves the selection as it was when the
  // command ran.
  EXPECT_EQ(Selected(), (std::vector<int>{1, 0, 1}));
}

// The chosen values must differ from those the lines were drawn with, or the check for a change
// would fail. The names become part of the test names, where googletest allows only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, ManagerCommandTest,
    ::testing::Values(PaletteCommand{"Colour", [](FakePalette& p) { p.SetColour(4); }, &CAnnoManager::ApplyColor,
                                     [](const CBaseAnnoObject& o) { return static_cast<int>(o.Colour()); }},
                      PaletteCommand{"Thickness", [](FakePalette& p) { p.SetThickness(2); },
                                     &CAnnoManager::ApplyPenThickness,
                                     [](const CBaseAnnoObject& o) { return o.PenWidth(); }}),
    [](const ::testing::TestParamInfo<PaletteCommand>& row) { return std::string(row.param.name); });

TEST_F(ManagerTest, MaskRectanglesRoundTripThroughALetterboxedPreview) {
  // 1920x1080 in a 4:3 preview of 800x600: the picture is 800x450 at y 75.
  const RECT area{0, 75, 800, 525};
  const SIZE video{1920, 1080};
  const std::vector<RECT> rects{{96, 108, 480, 540}, {960, 540, 1920, 1080}, {0, 0, 1919, 1079}};
  manager_.SetMaskRects(rects, kPreview, area, video);
  // Starts with a stray rectangle to show that GetMaskRects replaces the contents of the vector
  // and does not append.
  std::vector<RECT> back{{1, 2, 3, 4}};
  manager_.GetMaskRects(back, kPreview, area, video);
  ASSERT_EQ(back.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(back[i], rects[i]) << i;
  // 1919 / 2.4 is about 799.6, which is no whole preview pixel, so the way back may be off by
  // about one of them. The first two rectangles fall on whole pixels and return exactly.
  EXPECT_NEAR(back[2].right, 1919, 3);
  // Masks set from outside are not a user's step, so Undo cannot remove them.
  EXPECT_EQ(manager_.UndoDepth(), 0u);

  // An area without width, or below a preview without height, leaves no scale to convert with. The
  // result is an empty list, and the rectangles of the previous call are cleared.
  manager_.GetMaskRects(back, kPreview, RECT{0, 75, 0, 525}, video);  // no video area
  EXPECT_TRUE(back.empty());
  manager_.GetMaskRects(back, RECT{0, 0, 800, 0}, area, video);
  EXPECT_TRUE(back.empty());
}

TEST_F(ManagerTest, CutOrFlatMaskRectanglesAreNotReturned) {
  const RECT area{0, 75, 800, 525};
  palette_->SetTool(kAnnoToolMask);
  Drag({100, 100}, {300, 300});
  Drag({400, 100}, {400, 300});  // no width: dropped on release
  EXPECT_EQ(manager_.GetObjects().size(), 1u);
  std::vector<RECT> back;
  manager_.GetMaskRects(back, kPreview, area, {1920, 1080});
  EXPECT_EQ(back.size(), 1u);
  palette_->SetTool(kAnnoToolEraser);
  // Once the eraser has cut into the mask it is no longer a whole rectangle, and GetMaskRects
  // leaves it out.
  Drag({120, 120}, {130, 130});
  manager_.GetMaskRects(back, kPreview, area, {1920, 1080});
  EXPECT_TRUE(back.empty());
}

TEST_F(ManagerTest, RenderingOnAnotherThreadWhileStrokesAreDrawnAndUndone) {
  std::atomic<bool> done{false};
  // The line tool is created inside the thread, so the manager and the palette behind it are what
  // the two threads share.
  std::thread renderer([&] {
    RecordingLineTool tool;
    tool.AddRef();
    while (!done) {
      // Keeps the recording from growing for as long as the loop runs.
      tool.draws.clear();
      manager_.Render(&tool, kPreview, kNoOffset, FALSE);
      manager_.Render(&tool, kPreview, kNoOffset, TRUE);
    }
  });
  const int tools[] = {kAnnoToolFree, kAnnoToolArrow, kAnnoToolRect, kAnnoToolPoint, kAnnoToolEraser};
  for (int round = 0; round < 200; ++round) {
    // The tools take turns and the end points vary, so the renderer meets lists that grow, get cut
    // and shrink through Undo.
    palette_->SetTool(tools[round % 5]);
    Drag({100 + round % 50, 100}, {400, 300 + round % 70});
    if (round % 7 == 0) (void)manager_.Undo();
  }
  // Must come before join, as the renderer leaves its loop only when it sees this flag.
  done = true;
  renderer.join();
  EXPECT_FALSE(manager_.GetObjects().empty());
}

}  // namespace
