/*
 * Sets up the panel, which cannot become narrower than 120 pixels.
 */
#include "YolFileBrowser/CTargetPanel.h"

CTargetPanel::CTargetPanel(std::shared_ptr<CBrowserSetting>, IJovLogWriter*, std::shared_ptr<CExporterUtil>) {
  setMinimumWidth(120);
}
