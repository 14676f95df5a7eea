// The content window's clip commands: play, copy, convert, delete, DVD
// video, open folder, rename and re-analysis of the selected clips.

#include "YolFileBrowser/CContentWnd.h"

LRESULT CContentWnd::OnClipPlay(WPARAM, LPARAM) { return 0; }

LRESULT CContentWnd::OnPlayerFinished(WPARAM, LPARAM) { return 0; }

LRESULT CContentWnd::OnClipCopy(WPARAM, LPARAM) { return 0; }

LRESULT CContentWnd::OnClipConvert(WPARAM, LPARAM) { return 0; }

LRESULT CContentWnd::OnClipDelete(WPARAM, LPARAM) { return 0; }

LRESULT CContentWnd::OnClipDvdVideo(WPARAM, LPARAM) { return 0; }

LRESULT CContentWnd::OnClipOpenFolder(WPARAM, LPARAM) { return 0; }

void CContentWnd::OnRenameFile() {}

void CContentWnd::OnRedoClipAnalysis() {}
