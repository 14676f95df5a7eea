#pragma once
// The modal dialog that deletes the files of a list of clips on its own
// worker thread, shows the file being deleted, and closes when the work is
// done. It cannot be aborted. The caller keeps the clips alive until DoModal
// returns, may then ask which clips kept files, takes the deleted clips off
// its list and then shows the message that says whether every file went.

#include <QDialog>
#include <string>
#include <thread>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfoManager.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/dialogs/ClipFileDeletion.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class QLabel;
class QProgressBar;

inline constexpr UINT WM_DELETE_PROGRESS = 0xB400;
inline constexpr UINT WM_DELETE_END = 0xB401;

class CDlgDeleteFile final : public QDialog, public platform::ui::MessageTarget {
 public:
  // The clips' search folders are those of their presets in the store.
  CDlgDeleteFile(IJovLogWriter* log, const std::vector<IYolClipInfo*>* clips, IYolCatalogInfoManager* store);
  ~CDlgDeleteFile() override;

  // Runs until the worker has ended; IDOK.
  int DoModal();
  // After DoModal: the message box, on owner, that says whether every file
  // went.
  void ShowResult(HWND owner) const;

  // After DoModal: files refused or not deleted, and the clips that kept them.
  int FilesLeft() const { return deletion_.FilesLeft(); }
  std::vector<IYolClipInfo*> ClipsWithFilesLeft() const { return deletion_.ClipsWithFilesLeft(); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the close box do nothing: the deletion runs to its end.
  void reject() override {}

 private:
  void Work();
  std::vector<std::wstring> SearchFoldersOf(IYolClipInfo& clip);
  void ShowProgress();
  void OnEnd();

  CJovLog log_;
  const std::vector<IYolClipInfo*>* clips_;
  platform::ComPtr<IYolCatalogInfoManager> store_;
  HWND handle_;
  CCritSec stateLock_;
  std::wstring currentFile_;
  int percent_ = 0;
  ClipFileDeletion deletion_;
  std::thread worker_;
  QLabel* pathStatic_;
  QProgressBar* bar_;
};
