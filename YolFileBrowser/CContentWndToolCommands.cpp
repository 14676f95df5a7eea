// The content window's preset and tool commands: add, edit and delete a
// preset, presets from dropped folders, the search folder, the finder's
// condition as a preset, re-analysis of a preset, and the options and
// editor programs.

#include "YolFileBrowser/CContentWnd.h"

void CContentWnd::OnAddPreset() {}

void CContentWnd::OnEditPreset() {}

void CContentWnd::OnDeletePreset() {}

void CContentWnd::OnOpenSearchFolder() {}

LRESULT CContentWnd::OnDropFiles(WPARAM, LPARAM) { return 0; }

LRESULT CContentWnd::OnFinderConditionRegister(WPARAM, LPARAM) { return 0; }

void CContentWnd::OnRestartPresetAnalysis() {}

void CContentWnd::OnBrowserOptions() {}

void CContentWnd::OnPlayerOptions() {}

void CContentWnd::OnLaunchEditor() {}

bool CContentWnd::OnUpdateLaunchEditor() { return false; }
