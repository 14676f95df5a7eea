// The drop target for files from other programs: the owner's veto, the test
// that a dropped path exists, and the paths the window receives.

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "JovFilePlayer/frame/controls/CClipDropTarget.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageBridge.h"
#include "support/TemporaryFolder.h"

namespace {

// A window that keeps the paths of each WM_DROPFILES it receives.
class DropWindow final : public QWidget, public platform::ui::MessageTarget {
 public:
  std::vector<std::vector<std::wstring>> drops;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_DROPFILES) drops.push_back(reinterpret_cast<const DropFileList*>(wParam)->paths);
    return 0;
  }
};

struct Veto {
  BOOL allow = TRUE;
  int asked = 0;
  DWORD keyState = 0;
  QPoint point;
  static BOOL Ask(void* userData, const QMimeData*, DWORD keyState, QPoint point) {
    auto* veto = static_cast<Veto*>(userData);
    ++veto->asked;
    veto->keyState = keyState;
    veto->point = point;
    return veto->allow;
  }
};

class CClipDropTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_.File("still.jpg")) << "x";
    std::filesystem::create_directory(folder_.File("folder"));
    window_.resize(100, 100);
    target_.SetVetoCallback(&Veto::Ask, &veto_);
    target_.Register(&window_);
  }
  QMimeData* Files(const std::vector<std::filesystem::path>& paths) {
    auto* data = new QMimeData();
    QList<QUrl> urls;
    for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    data->setUrls(urls);
    data_.reset(data);
    return data;
  }
  // Enters with the data; whether the drag is taken as a copy.
  bool Enter(QMimeData* data, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QDragEnterEvent enter(QPoint(30, 40), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&window_, &enter);
    return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
  }
  void Drop(QMimeData* data) {
    QDropEvent drop(QPointF(30, 40), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window_, &drop);
  }

  TemporaryFolder folder_;
  DropWindow window_;
  CClipDropTarget target_;
  Veto veto_;
  std::unique_ptr<QMimeData> data_;
};

TEST_F(CClipDropTargetTest, ADragIsTakenWhenOneOfItsPathsExists) {
  const struct {
    std::vector<std::string> names;
    bool taken;
  } cases[] = {
      {{"still.jpg"}, true},    {{"folder"}, true}, {{"missing.jpg", "folder"}, true},
      {{"missing.jpg"}, false}, {{}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : c.names) paths.push_back(folder_.File(name));
    EXPECT_EQ(Enter(Files(paths)), c.taken) << (c.names.empty() ? "nothing" : c.names.front());
    EXPECT_EQ(target_.IsAccepting(), c.taken ? TRUE : FALSE);
  }
  auto* text = new QMimeData();
  text->setText(QStringLiteral("still.jpg"));
  data_.reset(text);
  EXPECT_FALSE(Enter(text)) << "text is not a file";
}

TEST_F(CClipDropTargetTest, TheOwnersVetoRefusesADragOfExistingFiles) {
  veto_.allow = FALSE;
  EXPECT_FALSE(Enter(Files({folder_.File("still.jpg")}), Qt::ShiftModifier | Qt::ControlModifier));
  EXPECT_EQ(veto_.asked, 1);
  EXPECT_EQ(veto_.keyState, 0x1u | 0x4u | 0x8u) << "left button, Shift and Ctrl";
  EXPECT_EQ(veto_.point, QPoint(30, 40));
  veto_.allow = TRUE;
  EXPECT_TRUE(Enter(Files({folder_.File("still.jpg")})));
}

TEST_F(CClipDropTargetTest, ADropHandsTheWindowEveryPathInOrder) {
  QMimeData* data = Files({folder_.File("missing.jpg"), folder_.File("still.jpg"), folder_.File("folder")});
  ASSERT_TRUE(Enter(data));
  Drop(data);
  ASSERT_EQ(window_.drops.size(), 1u);
  const std::vector<std::wstring> expected = {
      QString::fromStdString(folder_.File("missing.jpg").string()).toStdWString(),
      QString::fromStdString(folder_.File("still.jpg").string()).toStdWString(),
      QString::fromStdString(folder_.File("folder").string()).toStdWString()};
  EXPECT_EQ(window_.drops[0], expected);

  QMimeData* refused = Files({folder_.File("missing.jpg")});
  EXPECT_FALSE(Enter(refused));
  Drop(refused);
  EXPECT_EQ(window_.drops.size(), 1u) << "a refused drag drops nothing";
}

}  // namespace
