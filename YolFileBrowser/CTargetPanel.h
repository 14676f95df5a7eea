#pragma once
// The clip operation panel at the frame's right edge. Until its buttons are
// built it only keeps the content window it works on.

#include <memory>

#include "JovLogWriter.h"
#include "YolFileBrowser/CBrowserSetting.h"
#include "YolFileBrowser/CExporterUtil.h"
#include "YolFileBrowser/CInitDialogBar.h"

class CContentWnd;

class CTargetPanel final : public CInitDialogBar {
 public:
  CTargetPanel(std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log, std::shared_ptr<CExporterUtil> exporters);

  void SetContentWnd(CContentWnd* content) { content_ = content; }

 private:
  CContentWnd* content_ = nullptr;
};
