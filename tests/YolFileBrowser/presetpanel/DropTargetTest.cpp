// The drop targets with synthetic drag events over temporary folders: when
// a folder drag is taken, what the host receives of a drop, and that only
// this process's own clip references click an operation button.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <fstream>

#include "ClipDoubles.h"
#include "YolFileBrowser/document/ClipTransfer.h"
#include "YolFileBrowser/presetpanel/CClipFolderDropTarget.h"
#include "YolFileBrowser/presetpanel/CDragImageDropTarget.h"
#include "YolFileBrowser/presetpanel/CDropTargetButton.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "platform/text/Path.h"
#include "platform/ui/Message.h"
#include "support/MessageRecorder.h"
#include "support/TemporaryFolder.h"

namespace {

// A host that answers the two questions of the folder drop target and
// records the drops it receives.
class FolderDropHost final : public QWidget, public platform::ui::MessageTarget {
 public:
  // Zero answers that no clip drag is running. Together with folderDropAllowed at 1, the defaults
  // let a folder drag through, so a test changes only the answer it is about.
  LRESULT clipDragging = 0;
  LRESULT folderDropAllowed = 1;
  // Counts both questions together, which lets a test prove that the target answered an event
  // without asking the host again.
  int questions = 0;
  std::vector<std::vector<std::wstring>> drops;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM) override {
    switch (message) {
      case WM_QUERY_CLIP_DRAGGING:
        ++questions;
        return clipDragging;
      case WM_QUERY_FOLDER_DROP:
        ++questions;
        return folderDropAllowed;
      case WM_DROPFILES:
        // The wParam carries a pointer to the list. The paths are copied here, so the record does
        // not depend on how long the sender keeps that list.
        drops.push_back(reinterpret_cast<const DropFileList*>(wParam)->paths);
        return 0;
      default:
        return 0;
    }
  }
};

// Makes the same kind of data a file manager offers: one local file URL per path, in the given
// order. The caller owns the result and must keep it alive while events are sent, because Send
// passes on only the raw pointer.
std::unique_ptr<QMimeData> FileList(const std::vector<std::filesystem::path>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
  data->setUrls(urls);
  return data;
}

// Delivers one synthetic event synchronously and reduces the outcome to a single value: the drop
// action if the event was accepted, Qt::IgnoreAction if not. Any type other than Drop and
// DragEnter is sent as a drag move.
Qt::DropAction Send(QWidget& host, QEvent::Type type, const QMimeData* data) {
  if (type == QEvent::Drop) {
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  }
  if (type == QEvent::DragEnter) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &enter);
    return enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
  }
  QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&host, &move);
  return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
}

class FolderDropTest : public ::testing::Test {
 protected:
  // Puts a real folder and a real file on disk, since the cases differ in what a path leads to.
  // The name "gone" in the table below is deliberately not among them.
  FolderDropTest() {
    std::filesystem::create_directory(folder_.File("Recordings"));
    std::ofstream(folder_.File("clip.mp4")) << "x";
    target_.Register(&host_);
  }

  TemporaryFolder folder_;
  FolderDropHost host_;
  // Declared after host_, so it is destroyed first, while the widget it was registered with still
  // exists.
  CClipFolderDropTarget target_;
};

TEST_F(FolderDropTest, FolderIsTakenOnlyWhenTheHostAllowsItAndNoClipDragRuns) {
  // Each row sets the host's two answers and the dragged entries. One folder is enough even behind
  // a file, as the second row shows. Nothing is created at the share path, yet it is expected to
  // be taken, so taking it cannot depend on finding a folder there.
  const struct {
    const char* name;
    LRESULT clipDragging;
    LRESULT allowed;
    std::vector<std::string> entries;
    Qt::DropAction expected;
  } cases[] = {
      {"folder", 0, 1, {"Recordings"}, Qt::CopyAction},
      {"file, then folder", 0, 1, {"clip.mp4", "Recordings"}, Qt::CopyAction},
      {"file alone", 0, 1, {"clip.mp4"}, Qt::IgnoreAction},
      {"missing path", 0, 1, {"gone"}, Qt::IgnoreAction},
      {"clip drag running", 1, 1, {"Recordings"}, Qt::IgnoreAction},
      {"host refuses folders", 0, 0, {"Recordings"}, Qt::IgnoreAction},
      {"share path", 0, 1, {"//server/share/Recordings"}, Qt::CopyAction},
      {"share path, clip drag running", 1, 1, {"//server/share/Recordings"}, Qt::IgnoreAction},
  };
  // The rows share one target without a leave event between them, so each enter has to replace the
  // answer of the row before. The move must then give the same result as its enter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.clipDragging = c.clipDragging;
    host_.folderDropAllowed = c.allowed;
    std::vector<std::filesystem::path> paths;
    // Entries starting with two slashes are used as they stand; the others are placed in the
    // temporary folder.
    for (const std::string& entry : c.entries)
      paths.push_back(entry.starts_with("//") ? std::filesystem::path(entry) : folder_.File(entry));
    const auto data = FileList(paths);
    EXPECT_EQ(Send(host_, QEvent::DragEnter, data.get()), c.expected);
    EXPECT_EQ(Send(host_, QEvent::DragMove, data.get()), c.expected);
  }
}

TEST_F(FolderDropTest, RefusalAtEntryHoldsForTheWholeDragEvenAfterAnAcceptedOne) {
  const auto data = FileList({folder_.File("Recordings")});
  ASSERT_EQ(Send(host_, QEvent::DragEnter, data.get()), Qt::CopyAction);
  // The second enter follows an accepted one, with no leave or drop between. It must overwrite
  // that acceptance, or the move and the drop below would still be taken.
  host_.clipDragging = 1;
  ASSERT_EQ(Send(host_, QEvent::DragEnter, data.get()), Qt::IgnoreAction);
  // The host would now agree again. A target that asked anew on the move would accept it, so the
  // refusal below can only come from the answer kept since the enter.
  host_.clipDragging = 0;
  const int asked = host_.questions;
  EXPECT_EQ(Send(host_, QEvent::DragMove, data.get()), Qt::IgnoreAction);
  EXPECT_EQ(host_.questions, asked);
  EXPECT_EQ(Send(host_, QEvent::Drop, data.get()), Qt::IgnoreAction);
  EXPECT_TRUE(host_.drops.empty());
}

TEST_F(FolderDropTest, DropHandsTheHostTheUnchangedListOnce) {
  // The file comes first and is no folder itself, yet the host must receive both paths in this
  // order: the target decides on the whole list and does not filter it.
  const auto data = FileList({folder_.File("clip.mp4"), folder_.File("Recordings")});
  ASSERT_EQ(Send(host_, QEvent::DragEnter, data.get()), Qt::CopyAction);
  EXPECT_EQ(Send(host_, QEvent::Drop, data.get()), Qt::CopyAction);
  ASSERT_EQ(host_.drops.size(), 1U);
  EXPECT_EQ(host_.drops[0], (std::vector<std::wstring>{platform::WideFromPath(folder_.File("clip.mp4")),
                                                       platform::WideFromPath(folder_.File("Recordings"))}));
}

TEST_F(FolderDropTest, ClipReferencesNeverBecomePresets) {
  ClipReferenceData clips(ClipList{MakeClipDouble({})});
  QList<QUrl> urls{QUrl::fromLocalFile(QString::fromStdString(folder_.File("Recordings").string()))};
  // The same folder URL is accepted when it comes in a plain file list, so the refusal here is due
  // to the clip references that travel with it.
  clips.setUrls(urls);
  EXPECT_EQ(Send(host_, QEvent::DragEnter, &clips), Qt::IgnoreAction);
}

// An operation button's target over a plain widget that records what it is
// told.
class ClipDropTest : public ::testing::Test {
 protected:
  ClipDropTest() { target_.Register(&button_, &notify_); }

  std::vector<RecordedMessage> told_;
  QWidget button_;
  // Holds on to told_, which therefore has to be declared, and so constructed, before it.
  MessageRecorder notify_{told_};
  CDragImageDropTarget target_;
};

TEST_F(ClipDropTest, OwnClipsAreTakenAndTheirDropTellsTheButton) {
  ClipReferenceData clips(ClipList{MakeClipDouble({}), MakeClipDouble({})});
  EXPECT_EQ(Send(button_, QEvent::DragEnter, &clips), Qt::CopyAction);
  EXPECT_EQ(Send(button_, QEvent::DragMove, &clips), Qt::CopyAction);
  // Entering and moving must tell the button nothing; only the drop does.
  EXPECT_TRUE(told_.empty());
  EXPECT_EQ(Send(button_, QEvent::Drop, &clips), Qt::CopyAction);
  // Gives a posted message the chance to arrive before the count is checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(told_.size(), 1U);
  EXPECT_EQ(told_[0].message, WM_CLIPS_DROPPED_ON_BUTTON);
}

TEST_F(ClipDropTest, FileListsAndForeignClipBytesAreRefused) {
  TemporaryFolder folder;
  std::ofstream(folder.File("clip.mp4")) << "x";
  const auto files = FileList({folder.File("clip.mp4")});
  QMimeData foreign;
  // The format name is the one for clip references, but the object is plain mime data holding
  // bytes, not a ClipReferenceData. The name alone must not be enough.
  foreign.setData(kClipReferenceFormat, QByteArray("2"));
  for (const QMimeData* data : {static_cast<const QMimeData*>(files.get()), static_cast<const QMimeData*>(&foreign)}) {
    EXPECT_EQ(Send(button_, QEvent::DragEnter, data), Qt::IgnoreAction);
    EXPECT_EQ(Send(button_, QEvent::DragMove, data), Qt::IgnoreAction);
    // The drop is sent although the enter was refused, so it has to be refused in its own right.
    EXPECT_EQ(Send(button_, QEvent::Drop, data), Qt::IgnoreAction);
  }
  // Without this, a message still waiting in the queue would go unseen and the check for silence
  // would prove little.
  QCoreApplication::processEvents();
  EXPECT_TRUE(told_.empty());
}

TEST(OperationButtonDropTest, SeveralClipsDroppedOnAButtonClickItExactlyOnce) {
  std::vector<RecordedMessage> panelLog;
  MessageRecorder panel(panelLog);
  auto* button = new CDropTargetButton(1102, &panel);
  // Three clips against one expected click: the click stands for the drop, not for each clip.
  ClipReferenceData clips(ClipList{MakeClipDouble({}), MakeClipDouble({}), MakeClipDouble({})});
  ASSERT_EQ(Send(*button, QEvent::DragEnter, &clips), Qt::CopyAction);
  ASSERT_EQ(Send(*button, QEvent::Drop, &clips), Qt::CopyAction);
  // The click is posted through the button, after the drop has ended.
  EXPECT_TRUE(panelLog.empty());
  // More than one round lets a click that is passed on in several posted steps arrive, and would
  // also bring out a second click.
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
  ASSERT_EQ(panelLog.size(), 1U);
  EXPECT_EQ(panelLog[0].message, WM_COMMAND);
  EXPECT_EQ(panelLog[0].wParam, MakeCommandWParam(1102, BN_CLICKED));
}

}  // namespace
