// The edit commands and their history: undo and redo restore the exact
// list order, keep to the preset they were made on, delete thumbnails no
// range shows any more, and tell the main window of every change.

#include <algorithm>

#include "InOutFixture.h"
#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "JovFilePlayer/services/marks/CCommandDeleteInOut.h"
#include "JovFilePlayer/services/marks/CCommandDivideInOut.h"
#include "JovFilePlayer/services/marks/CCommandEditInOut.h"
#include "JovFilePlayer/services/marks/CCommandSetOverlay.h"
#include "platform/ui/MainWindow.h"

namespace {

using InOutCommandTest = InOutFixture;

// One edit of a sequence. Positions are list positions at the time of the edit.
struct Step {
  // Add reads a and b as IN and OUT. Edit and EditDragged read them as the new frames of the range
  // at positions[0], Divide splits that range at frame a, and Overlay uses the position alone.
  // Delete is the kind that takes several positions.
  enum Kind { Add, Edit, EditDragged, Delete, Divide, Overlay } kind;
  std::vector<INT> positions;
  INT a = 0, b = 0;
};

// The list as objects with their frames, so that a restored list is the
// same ranges in the same places, not just equal values.
using Snapshot = std::vector<std::pair<_IN_OUT_W_IMAGE_INFO*, std::pair<INT, INT>>>;

// Turns steps into commands for one model and records the list between them. A command has to be
// made right before it is executed, because positions are looked up in the list as it stands at
// that moment.
class Sequence {
 public:
  explicit Sequence(InOutFixture& fixture, INOUT_MANAGER_PTR model) : fixture_(fixture), model_(std::move(model)) {}

  COMMAND_INOUT_PTR Make(const Step& step) {
    // One copy of the list serves the whole step, so several positions refer to the same state.
    // Delete {3, 0, 1} on 10-20, 30-40, 50-60, 70-80 takes the fourth, first and second range and
    // leaves 50-60.
    const auto list = fixture_.ListObjects();
    // Both at() calls throw on a bad position, so a wrong step ends the test instead of reading
    // past a vector.
    auto at = [&](size_t i) { return list.at(static_cast<size_t>(step.positions.at(i))); };
    switch (step.kind) {
      case Step::Add:
        return std::make_shared<CCommandAddInOut>(model_, 0, step.a, step.b);
      case Step::Edit:
        return std::make_shared<CCommandEditInOut>(model_, 0, at(0), step.a, step.b);
      // Here the range already carries its new frames when the command is made, as after dragging,
      // so the command needs the old ones as well. The state recorded before this step holds the
      // same object with its old frames, and undo has to bring back both.
      case Step::EditDragged: {
        const auto range = at(0);
        const INT oldIn = range->in, oldOut = range->out;
        {
          // IN and OUT change together under the model's lock, so nobody else who takes that lock
          // meets a new IN beside an old OUT. The inner block releases it before the command is
          // built.
          CAutoLock held(&model_->GetLock());
          range->in = step.a;
          range->out = step.b;
        }
        return std::make_shared<CCommandEditInOut>(model_, 0, range, oldIn, oldOut, step.a, step.b);
      }
      case Step::Delete: {
        std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
        for (size_t i = 0; i < step.positions.size(); ++i) ranges.push_back(at(i));
        return std::make_shared<CCommandDeleteInOut>(model_, 0, ranges);
      }
      case Step::Divide:
        return std::make_shared<CCommandDivideInOut>(model_, 0, at(0), step.a);
      // The new overlay is put on the range first and the previous one goes to the constructor,
      // which gives the range its old overlay back until the command is executed.
      case Step::Overlay: {
        const auto range = at(0);
        auto previous = range->overlay;
        range->overlay = std::make_shared<RovaImageOverlayParam>();
        return std::make_shared<CCommandSetOverlay>(model_, 0, range, previous);
      }
    }
    // Reached only for a kind outside the enum. Execute answers a null command with E_POINTER, so
    // the caller's assertion would stop the sequence.
    return nullptr;
  }

  // Also checks the second, time-ordered list at every recorded state: sorted by IN, with ranges
  // of equal IN allowed in either order, and as long as the user-visible list. The raw pointers in
  // the snapshot serve for comparison and own nothing.
  Snapshot Take() {
    Snapshot snapshot;
    for (const auto& range : fixture_.ListObjects()) snapshot.push_back({range.get(), {range->in, range->out}});
    const Frames time = fixture_.TimeOrder();
    EXPECT_TRUE(std::is_sorted(time.begin(), time.end(), [](auto x, auto y) { return x.first < y.first; }));
    EXPECT_EQ(time.size(), snapshot.size());
    return snapshot;
  }

 private:
  InOutFixture& fixture_;
  INOUT_MANAGER_PTR model_;
};

TEST_F(InOutCommandTest, UndoAndRedoRestoreTheExactListOrderWithAndWithoutSorting) {
  const std::vector<std::vector<Step>> sequences = {
      {{Step::Add, {}, 100, 200},
       {Step::Add, {}, 300, 400},
       {Step::Add, {}, 50, 80},
       {Step::Edit, {0}, 500, 600},
       {Step::Divide, {1}, 150},
       {Step::Overlay, {2}},
       {Step::Delete, {0, 2}},
       {Step::EditDragged, {0}, 700, 710},
       {Step::Add, {}, 900, 1000}},
      {{Step::Add, {}, 10, 20},
       {Step::Add, {}, 30, 40},
       {Step::Add, {}, 50, 60},
       {Step::Add, {}, 70, 80},
       {Step::Delete, {3, 0, 1}},
       {Step::Add, {}, 35, 36},
       {Step::Edit, {1}, 31, 41},
       {Step::Divide, {0}, 15},
       {Step::Overlay, {0}}},
  };
  for (const bool keepUserOrder : {true, false}) {
    KeepUserOrder(keepUserOrder);
    for (size_t s = 0; s < sequences.size(); ++s) {
      SCOPED_TRACE("sequence " + std::to_string(s) + (keepUserOrder ? ", user order" : ", sorted"));
      // A new model for each sequence means an empty history, so the number of possible undos
      // equals the number of steps.
      model_ = MakeModel();
      Sequence sequence(*this, model_);
      // The state before the first step is stored too, so states[i] is the list after step i and
      // nine steps give ten states.
      std::vector<Snapshot> states{sequence.Take()};
      for (const Step& step : sequences[s]) {
        ASSERT_EQ(model_->Execute(sequence.Make(step)), S_OK);
        states.push_back(sequence.Take());
      }
      // The second round undoes commands that were redone rather than freshly executed, which
      // shows that Redo leaves a command ready for another Undo.
      for (int round = 0; round < 2; ++round) {
        // Undoing step i must lead back to states[i - 1]. With nine steps i runs from 9 down to 1,
        // and the state left at the end is the one before the first step.
        for (size_t i = states.size() - 1; i > 0; --i) {
          ASSERT_EQ(model_->commandManager->Undo(), S_OK);
          EXPECT_EQ(sequence.Take(), states[i - 1]) << "undo of step " << i;
        }
        // One undo too many fails, and it must not cost any redo entry, since the next loop redoes
        // every step.
        EXPECT_EQ(model_->commandManager->Undo(), E_FAIL);
        for (size_t i = 1; i < states.size(); ++i) {
          ASSERT_EQ(model_->Redo(), S_OK);
          EXPECT_EQ(sequence.Take(), states[i]) << "redo of step " << i;
        }
        EXPECT_EQ(model_->Redo(), E_FAIL);
      }
    }
  }
}

TEST_F(InOutCommandTest, CommandsCarryCheckMarksOverlaysAndListPositions) {
  KeepUserOrder(true);
  for (const auto& [in, out] : Frames{{10, 20}, {30, 40}, {50, 60}}) {
    ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, 0, in, out)), S_OK);
  }
  auto list = ListObjects();
  // These are the model's own objects, not copies, so the mark and the overlay set here are what
  // the following commands find on the range.
  list[1]->checked = 1;
  list[1]->overlay = std::make_shared<RovaImageOverlayParam>();

  auto edit = std::make_shared<CCommandEditInOut>(model_, 0, list[1], 55, 58);
  ASSERT_EQ(model_->Execute(edit), S_OK);
  // In user order the edited range keeps its second place, although its new IN of 55 now lies
  // after the 50 of the range behind it.
  EXPECT_EQ(ListOrder(), (Frames{{10, 20}, {55, 58}, {50, 60}}));
  EXPECT_EQ(edit->Replacement()->checked, 1);
  EXPECT_EQ(edit->Replacement()->overlay, list[1]->overlay);

  auto divide = std::make_shared<CCommandDivideInOut>(model_, 0, edit->Replacement(), 56);
  ASSERT_EQ(model_->Execute(divide), S_OK);
  // Both parts take the place of the divided range and share the split frame: 55-58 divided at 56
  // gives 55-56 and 56-58.
  EXPECT_EQ(ListOrder(), (Frames{{10, 20}, {55, 56}, {56, 58}, {50, 60}}));
  for (const auto& part : {divide->First(), divide->Second()}) {
    EXPECT_EQ(part->checked, 1);
    EXPECT_EQ(part->overlay, list[1]->overlay);
  }

  const auto newOverlay = std::make_shared<RovaImageOverlayParam>();
  const auto oldOverlay = divide->First()->overlay;
  divide->First()->overlay = newOverlay;
  auto overlay = std::make_shared<CCommandSetOverlay>(model_, 0, divide->First(), oldOverlay);
  EXPECT_EQ(divide->First()->overlay, oldOverlay) << "the range gets its old overlay back";
  ASSERT_EQ(model_->Execute(overlay), S_OK);
  // Execution puts a replacement object at the same position instead of changing the range. Undo
  // therefore brings back the very object that divide->First() returns, with its old overlay.
  EXPECT_EQ(ListObjects()[1], overlay->Replacement());
  EXPECT_EQ(overlay->Replacement()->overlay, newOverlay);
  EXPECT_EQ(overlay->Replacement()->checked, 1);
  ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_EQ(ListObjects()[1], divide->First());
}

TEST_F(InOutCommandTest, UndoAndRedoActOnThePresetTheCommandWasMadeOn) {
  auto add = std::make_shared<CCommandAddInOut>(model_, 0, 10, 20);
  ASSERT_EQ(model_->Execute(add), S_OK);
  model_->SelectPreset(1);
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, 0, 30, 40)), S_OK);
  // Neither command was made on preset 2, so anything that undo changed here would show that it
  // used the current preset instead of the command's own.
  model_->SelectPreset(2);
  EXPECT_EQ(ListOrder(), Frames{});

  ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_EQ(model_->GetCurrentPreset(), 2);
  EXPECT_EQ(ListOrder(), Frames{});
  for (const INT preset : {0, 1}) {
    model_->SelectPreset(preset);
    EXPECT_EQ(ListOrder(), Frames{}) << preset;
  }

  // The same check for redo, again from a preset that no command belongs to: the two ranges must
  // reappear in presets 0 and 1 while this one stays empty.
  model_->SelectPreset(3);
  ASSERT_EQ(model_->Redo(), S_OK);
  ASSERT_EQ(model_->Redo(), S_OK);
  EXPECT_EQ(ListOrder(), Frames{});
  model_->SelectPreset(0);
  EXPECT_EQ(ListOrder(), (Frames{{10, 20}}));
  EXPECT_EQ(ListObjects()[0], add->Range());
  model_->SelectPreset(1);
  EXPECT_EQ(ListOrder(), (Frames{{30, 40}}));
}

TEST_F(InOutCommandTest, EveryChangeIsPostedToTheMainWindow) {
  // Drops what was posted before, so the lists compared below hold only the messages of this
  // test's own calls.
  TakeInOutMessages();
  auto add = std::make_shared<CCommandAddInOut>(model_, 0, 10, 20);
  ASSERT_EQ(model_->Execute(add), S_OK);
  ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  ASSERT_EQ(model_->Redo(), S_OK);
  model_->SelectPreset(4);
  // Execute, Undo and Redo each post a 1, and the switch to another preset posts a 0.
  EXPECT_EQ(TakeInOutMessages(), (std::vector<WPARAM>{1, 1, 1, 0}));

  // A command on an unknown track still counts as done and is posted.
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, 5, 10, 20)), S_OK);
  // The two entries are the first add, back on the undo stack after its redo, and the command on
  // track 5.
  EXPECT_EQ(model_->commandManager->GetUndoCount(), 2u);
  EXPECT_EQ(TakeInOutMessages(), (std::vector<WPARAM>{1}));

  // Nothing to undo or redo: a failure and no message.
  auto empty = MakeModel();
  EXPECT_EQ(empty->commandManager->Undo(), E_FAIL);
  EXPECT_EQ(empty->Redo(), E_FAIL);
  EXPECT_TRUE(TakeInOutMessages().empty());
}

TEST_F(InOutCommandTest, ANewCommandEmptiesTheRedoStackEvenWhenItFails) {
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, 0, 10, 20)), S_OK);
  ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_EQ(model_->commandManager->GetRedoCount(), 1u);
  // A delete without ranges fails, yet the redo entry left by the undo above is gone afterwards.
  // As the failing command is not stored either, both stacks end up empty.
  EXPECT_EQ(model_->Execute(std::make_shared<CCommandDeleteInOut>(model_, 0, std::vector<IN_OUT_W_IMAGE_INFO_PTR>{})),
            E_FAIL);
  EXPECT_EQ(model_->commandManager->GetRedoCount(), 0u);
  EXPECT_EQ(model_->commandManager->GetUndoCount(), 0u) << "a failing command is not kept";
  EXPECT_EQ(model_->Execute(nullptr), E_POINTER);
}

TEST_F(InOutCommandTest, TheTenThousandAndFirstEditDropsTheOldest) {
  // The commands have to work without a main window to post to.
  platform::ui::SetMainWindow(nullptr);
  KeepUserOrder(true);
  auto add = std::make_shared<CCommandAddInOut>(model_, 0, 0, 1);
  ASSERT_EQ(model_->Execute(add), S_OK);
  // The add and 10,000 edits make 10,001 commands, one more than the history holds. Each edit puts
  // a new object in the list, so position 0 is read again for every command.
  for (INT i = 1; i <= 10000; ++i)
    ASSERT_EQ(model_->Execute(std::make_shared<CCommandEditInOut>(model_, 0, ListObjects()[0], 0, i + 1)), S_OK);
  EXPECT_EQ(model_->commandManager->GetUndoCount(), CCommandInOutManager::kUndoLimit);
  for (size_t i = 0; i < CCommandInOutManager::kUndoLimit; ++i) ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_EQ(model_->commandManager->Undo(), E_FAIL);
  EXPECT_EQ(ListObjects(), std::vector{add->Range()}) << "the first command fell out of the history and stays done";
  EXPECT_EQ(model_->commandManager->GetRedoCount(), CCommandInOutManager::kUndoLimit);
}

TEST_F(InOutCommandTest, ACommandWhoseModelIsGoneDoesNothing) {
  auto add = std::make_shared<CCommandAddInOut>(model_, 0, 10, 20);
  ASSERT_EQ(model_->Execute(add), S_OK);
  // This reference keeps the history alive beyond its model, so that it can be called after the
  // reset below.
  auto history = model_->commandManager;
  // Made but never executed, so Do, Undo and Redo are all tried on a command that has changed
  // nothing yet.
  auto divide = std::make_shared<CCommandDivideInOut>(model_, 0, add->Range(), 15);
  TakeInOutMessages();
  // This has to release the last owner. If a command or the history held a strong reference to the
  // model, the model would live on and the calls below could succeed.
  model_.reset();

  EXPECT_EQ(divide->Do(), E_FAIL);
  EXPECT_EQ(divide->Undo(), E_FAIL);
  EXPECT_EQ(divide->Redo(), E_FAIL);
  EXPECT_EQ(history->Undo(), E_FAIL);
  EXPECT_EQ(history->GetUndoCount(), 0u);
  EXPECT_EQ(history->GetRedoCount(), 0u) << "a failing undo drops the command";
  EXPECT_TRUE(TakeInOutMessages().empty());
}

TEST_F(InOutCommandTest, UndoDeletesTheThumbnailsOfFramesNoRangeShowsAnyMore) {
  // Add, then undo: both frames' files go.
  auto add = std::make_shared<CCommandAddInOut>(model_, 0, 100, 200);
  ASSERT_EQ(model_->Execute(add), S_OK);
  // Thumbnails are told apart by track and frame. The file for track 1 has the same frame number
  // as the range's IN and must outlive the undo on track 0.
  WriteThumbnail(0, 100);
  WriteThumbnail(0, 200);
  WriteThumbnail(1, 100);
  ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_FALSE(ThumbnailExists(0, 100));
  EXPECT_FALSE(ThumbnailExists(0, 200));
  EXPECT_TRUE(ThumbnailExists(1, 100)) << "another track's file";
  // Brings back the range 100-200 for the edit below. The undo deleted its two files, so they have
  // to be written again.
  ASSERT_EQ(model_->Redo(), S_OK);

  // Edit of IN only: the old IN's file goes; undo removes the new IN's, never OUT's.
  WriteThumbnail(0, 100);
  WriteThumbnail(0, 200);
  // Frame 200 is the OUT both before and after the edit, so its file stays in either direction;
  // only 100 and 120 change hands.
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandEditInOut>(model_, 0, add->Range(), 120, 200)), S_OK);
  EXPECT_FALSE(ThumbnailExists(0, 100));
  EXPECT_TRUE(ThumbnailExists(0, 200));
  WriteThumbnail(0, 120);
  ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_FALSE(ThumbnailExists(0, 120));
  EXPECT_TRUE(ThumbnailExists(0, 200));

  // Split at 150 and undo: the split frame's file goes, the range is back.
  WriteThumbnail(0, 150);
  // The parts 100-150 and 150-200 both show frame 150. After the undo only 100-200 is left and
  // nothing shows that frame.
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandDivideInOut>(model_, 0, add->Range(), 150)), S_OK);
  EXPECT_TRUE(ThumbnailExists(0, 150));
  ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_FALSE(ThumbnailExists(0, 150));
  EXPECT_EQ(ListObjects(), std::vector{add->Range()});
}

TEST_F(InOutCommandTest, AThumbnailAnotherRangeShowsSurvivesTheDeletion) {
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, 0, 100, 200)), S_OK);
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, 0, 300, 200)), S_OK);
  // Preset 0 now has two ranges that share frame 200, and the range added to preset 1 shares frame
  // 100 with the first of them.
  model_->SelectPreset(1);
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, 0, 100, 400)), S_OK);
  for (const INT frame : {100, 200, 300, 400}) WriteThumbnail(0, frame);

  // Deletes from preset 1, but the search for other users of a frame reaches beyond the current
  // preset: 100 is still needed in preset 0, while 400 is needed nowhere.
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandDeleteInOut>(model_, 0, ListObjects())), S_OK);
  EXPECT_TRUE(ThumbnailExists(0, 100)) << "preset 0 still shows its IN";
  EXPECT_FALSE(ThumbnailExists(0, 400));

  model_->SelectPreset(0);
  // With preset 1 already empty, this removes the last range that shows frame 100. Frame 200 is
  // kept by the remaining range of the same preset.
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandDeleteInOut>(model_, 0, std::vector{ListObjects()[0]})), S_OK);
  EXPECT_FALSE(ThumbnailExists(0, 100));
  EXPECT_TRUE(ThumbnailExists(0, 200)) << "the other range ends there too";
  EXPECT_TRUE(ThumbnailExists(0, 300));
}

}  // namespace
