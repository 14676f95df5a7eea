/*
 * Checks that CDragImageDropSource hands its data, image, hot spot and actions to the drag runner
 * unchanged and returns the runner's answer. The fixture puts a recording runner into the
 * services, so DoDragDrop comes back at once without a mouse, and the test compares the recorded
 * values with what it passed in.
 */
#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "JovGuiCommon.h"
#include "platform/ui/Services.h"
#include "support/ScopedServices.h"

namespace {

// Takes the drag's place: records what it was given and drops at once.
class RecordingDragRunner final : public platform::ui::DragRunner {
 public:
  Qt::DropAction Run(QDrag& drag, Qt::DropActions allowed, Qt::DropAction wanted) override {
    ++runs;
    // Copies of a QPixmap share their cache key until one is modified, so equal keys mean the same
    // image and not a redrawn one.
    pixmapKey = drag.pixmap().cacheKey();
    hotSpot = drag.hotSpot();
    text = drag.mimeData() ? drag.mimeData()->text() : QString();
    supported = allowed;
    preferred = wanted;
    return answer;
  }

  int runs = 0;
  qint64 pixmapKey = 0;
  QPoint hotSpot;
  QString text;
  Qt::DropActions supported;
  Qt::DropAction preferred = Qt::IgnoreAction;
  // Differs from the preferred MoveAction used below, so getting CopyAction back proves that the
  // runner's answer is returned and not the caller's wish.
  Qt::DropAction answer = Qt::CopyAction;
};

std::unique_ptr<QMimeData> Clips() {
  auto data = std::make_unique<QMimeData>();
  data->setText(QStringLiteral("clip-1"));
  return data;
}

class DragImageDropSource : public ::testing::Test {
 protected:
  void SetUp() override { services_->drags = &runner_; }

  ScopedServices services_;
  RecordingDragRunner runner_;
  QWidget source_;
  std::shared_ptr<QPixmap> image_ = std::make_shared<QPixmap>(32, 24);
};

TEST_F(DragImageDropSource, DragsTheDataWithTheSharedImageUnderTheCursor) {
  image_->fill(Qt::darkGray);
  CDragImageDropSource drop(image_);

  const Qt::DropAction action =
      drop.DoDragDrop(&source_, Clips(), QPoint(16, 12), Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);

  EXPECT_EQ(action, Qt::CopyAction);
  ASSERT_EQ(runner_.runs, 1);
  EXPECT_EQ(runner_.pixmapKey, image_->cacheKey());
  EXPECT_EQ(runner_.hotSpot, QPoint(16, 12));
  EXPECT_EQ(runner_.text, QStringLiteral("clip-1"));
  EXPECT_EQ(runner_.supported, Qt::CopyAction | Qt::MoveAction);
  EXPECT_EQ(runner_.preferred, Qt::MoveAction);
}

TEST_F(DragImageDropSource, HoldsTheImageForItsLife) {
  {
    CDragImageDropSource drop(image_);
    // One reference is the fixture's and one the drop source's; the second must go with the drop
    // source.
    EXPECT_EQ(image_.use_count(), 2);
  }
  EXPECT_EQ(image_.use_count(), 1);
}

// A missing source widget or missing data gives IgnoreAction before the runner is reached, hence
// no runs.
TEST_F(DragImageDropSource, WithoutASourceOrDataNoDragStarts) {
  CDragImageDropSource drop(image_);
  EXPECT_EQ(drop.DoDragDrop(nullptr, Clips(), QPoint(), Qt::CopyAction, Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_EQ(drop.DoDragDrop(&source_, nullptr, QPoint(), Qt::CopyAction, Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_EQ(runner_.runs, 0);
}

}  // namespace
