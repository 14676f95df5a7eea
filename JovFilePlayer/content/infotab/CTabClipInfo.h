#pragma once
// The "Information" tab of the content window: the clip information view in
// its frame and, when the browser offers the clip comment service, the
// "Enter comments" button that edits the clip's comment in the browser's
// clip store.
//
// Threads: the UI thread. The comment dialog is modal.

#include <QWidget>

#include "JovFilePlayer/frame/openflow/MovieTrackInfo.h"
#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "ServerApi.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class QFrame;
class QPushButton;
class CClipInfoView;

class CTabClipInfo final : public QWidget {
 public:
  static constexpr int kFrameId = 1002;
  static constexpr int kEnterCommentsId = 1115;

  explicit CTabClipInfo(QWidget* parent = nullptr);

  // Once, before OnInitialUpdate; the server may be null.
  void Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                  IServerApi* server, IJovKBAccelerator* accelerator);
  // The view over the browser's services and the layout.
  void OnInitialUpdate();
  void SetClipInfo(SOURCE_INFO_PTR source, IRovaTimeLineFilePlayer* player);
  void RefreshPage();
  void OnEnterComments();

  CClipInfoView* View() const { return view_; }
  QPushButton* EnterCommentsButton() const { return enterComments_; }
  QFrame* ViewFrame() const { return frame_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void LayoutControls();

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IServerApi> server_;
  platform::ComPtr<IServerApiClipComment> clipComment_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  float scaleX_ = 1.0F;
  float scaleY_ = 1.0F;
  QFrame* frame_;
  CClipInfoView* view_;
  QPushButton* enterComments_;
};
