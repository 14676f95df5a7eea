#include "YolFileBrowser/dialogs/CDlgDeleteFile.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "YolCatalogInfo.h"
#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"
#include "YolWatchFolderSetting.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

// Keeps the pointer to the caller's list and reads it on the worker, so the list has to outlive
// the run.
CDlgDeleteFile::CDlgDeleteFile(IJovLogWriter* log, const std::vector<IYolClipInfo*>* clips,
                               IYolCatalogInfoManager* store)
    : log_(log),
      clips_(clips),
      store_(store),
      handle_(platform::ui::HandleOf(this)),
      deletion_(log),
      pathStatic_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("643"));
  setWindowTitle(QStringLiteral("Deleting clips"));
  pathStatic_->setObjectName(QStringLiteral("1210"));
  pathStatic_->setMinimumWidth(480);
  // The label's width does not follow its text, so a long path cannot widen the dialog; the
  // minimum of 480 still holds.
  pathStatic_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar_->setObjectName(QStringLiteral("1211"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(pathStatic_);
  column->addWidget(bar_);
}

CDlgDeleteFile::~CDlgDeleteFile() {
  if (worker_.joinable()) worker_.join();
}

int CDlgDeleteFile::DoModal() {
  platform::ui::CurrentServices().modal->Run(*this);
  return IDOK;
}

void CDlgDeleteFile::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Keeps a repeated show event from starting a second deletion.
  if (worker_.joinable()) return;
  bar_->setRange(0, 100);
  ShowProgress();
  worker_ = std::thread([this] { Work(); });
}

void CDlgDeleteFile::Work() {
  if (clips_) {
    for (IYolClipInfo* clip : *clips_)
      if (clip) deletion_.AddClip(*clip, SearchFoldersOf(*clip));
  }
  deletion_.Run([this](const std::wstring& file, int percent) {
    // Path and percentage change together under the lock, so the dialog cannot show one file with
    // another's figure. Posting does not wait for the dialog; if several messages queue up, each
    // shows the newest state.
    CAutoLock lock(&stateLock_);
    currentFile_ = file;
    percent_ = percent;
    platform::ui::PostMessage(handle_, WM_DELETE_PROGRESS, 0, 0);
  });
  platform::ui::PostMessage(handle_, WM_DELETE_END, 0, 0);
}

// Collects the folders of the presets the clip belongs to. A preset with no name, no entry in the
// store or no folder is passed over, and two presets on the same folder list it twice. Without a
// store the list is empty.
std::vector<std::wstring> CDlgDeleteFile::SearchFoldersOf(IYolClipInfo& clip) {
  std::vector<std::wstring> folders;
  if (!store_) return folders;
  const ULONG presets = clip.GetPresetCount();
  for (ULONG i = 0; i < presets; ++i) {
    const wchar_t* name = clip.GetPresetName(i);
    platform::ComPtr<IYolCatalogInfo> preset;
    if (!name || FAILED(store_->GetCatalogInfo(name, preset.ReleaseAndGetAddressOf())) || !preset) continue;
    platform::ComPtr<IYolWatchFolderSetting> setting;
    if (FAILED(preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf())) || !setting) continue;
    const wchar_t* folder = setting->GetFolderPath();
    if (folder && *folder) folders.emplace_back(folder);
  }
  return folders;
}

LRESULT CDlgDeleteFile::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == WM_DELETE_PROGRESS) ShowProgress();
  if (message == WM_DELETE_END) OnEnd();
  return 0;
}

void CDlgDeleteFile::ShowProgress() {
  CAutoLock lock(&stateLock_);
  // Cutting in the middle keeps both the start of the path and the file name in view.
  pathStatic_->setText(pathStatic_->fontMetrics().elidedText(QString::fromStdWString(currentFile_), Qt::ElideMiddle,
                                                             pathStatic_->contentsRect().width()));
  bar_->setValue(percent_);
}

void CDlgDeleteFile::OnEnd() {
  // The end message is the worker's last step, so this wait is short; the destructor then has
  // nothing left to join.
  worker_.join();
  done(QDialog::Accepted);
}

// Reads the count from deletion_, so it belongs after DoModal has returned.
void CDlgDeleteFile::ShowResult(HWND owner) const {
  const int left = deletion_.FilesLeft();
  std::wstring text = BrowserDialogString(left == 0 ? kDialogStringClipDeleted : kDialogStringFilesNotDeleted);
  // The placeholder is filled in by hand: with 3 files left, "%d" becomes "3". A text without it
  // stays as it is.
  if (const std::size_t count = text.find(L"%d"); count != std::wstring::npos)
    text.replace(count, 2, std::to_wstring(left));
  if (left == 0) {
    log_.Info(L"%s", text.c_str());
  } else {
    log_.Error(L"%s", text.c_str());
  }
  ShowCenteredMessageBox(owner, text, BrowserDialogString(kDialogStringConfirm),
                         MB_OK | (left == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
}
