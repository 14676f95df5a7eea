/*
 * Copies a list of folder and file pairs on a worker thread while a modal popup shows the
 * progress. The constructor reads the pairs, the first show event starts Work, and Work reports by
 * posting messages to the dialog's handle. OnMessage turns these into changes of the bar, so the
 * widgets are touched on the dialog's thread only. The end message joins the worker and closes the
 * dialog.
 */
#include "YolFileBrowser/dialogs/CDlgCopySetting.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <array>

#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

namespace {

// In wchar_t, for the source and the destination buffer alike.
constexpr DWORD kPathCapacity = 1024;

using PairReader = HRESULT (IYolProductPreviousVersionBrowserSetting::*)(INT, wchar_t*, DWORD, wchar_t*, DWORD);

// One loop for folders and files; read selects the interface method that fetches a pair. An index
// whose read fails is skipped, so 5 entries with one failure give 4 pairs. The buffers are zeroed
// anew each round, so no text is carried over from the pair before.
std::vector<COPY_PATH_PAIR> ReadPairs(const CJovLog& log, IYolProductPreviousVersionBrowserSetting* previous, INT count,
                                      PairReader read, bool folders) {
  std::vector<COPY_PATH_PAIR> pairs;
  for (INT i = 0; i < count; ++i) {
    std::array<wchar_t, kPathCapacity> source{};
    std::array<wchar_t, kPathCapacity> destination{};
    if (FAILED((previous->*read)(i, source.data(), kPathCapacity, destination.data(), kPathCapacity))) continue;
    pairs.push_back({source.data(), destination.data()});
    if (folders) {
      log.Info(L"src folder : %s, dst folder : %s", source.data(), destination.data());
    } else {
      log.Info(L"src file : %s, dst file : %s", source.data(), destination.data());
    }
  }
  return pairs;
}

std::vector<COPY_PATH_PAIR> FolderPairs(const CJovLog& log, IYolProductPreviousVersionBrowserSetting* previous) {
  log.Info(L"copy previous version settings");
  if (!previous) return {};
  return ReadPairs(log, previous, previous->GetFolderCount(), &IYolProductPreviousVersionBrowserSetting::GetFolderPair,
                   true);
}

std::vector<COPY_PATH_PAIR> FilePairs(const CJovLog& log, IYolProductPreviousVersionBrowserSetting* previous) {
  if (!previous) return {};
  return ReadPairs(log, previous, previous->GetFileCount(), &IYolProductPreviousVersionBrowserSetting::GetFilePair,
                   false);
}

}  // namespace

// log_ and handle_ are declared before copy_ and worker_, so both are ready when the pairs are
// read and before a thread can start. Without a previous version both lists are empty.
CDlgCopySetting::CDlgCopySetting(IJovLogWriter* log, IYolProductPreviousVersionBrowserSetting* previous)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      log_(log),
      handle_(platform::ui::HandleOf(this)),
      copy_(log, FolderPairs(log_, previous), FilePairs(log_, previous)),
      bar_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("650"));
  setStyleSheet(QStringLiteral("QDialog { background: #434343; } QLabel { color: white; }"));
  auto* text =
      new QLabel(QStringLiteral("Copying the configuration from the previous version. Please wait for a while."), this);
  text->setAlignment(Qt::AlignCenter);
  bar_->setObjectName(QStringLiteral("1211"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  auto* column = new QVBoxLayout(this);
  column->addWidget(text);
  column->addWidget(bar_);
  setMinimumWidth(480);
}

CDlgCopySetting::~CDlgCopySetting() {
  // Destroying a std::thread that is still joinable ends the program. After the end message, or if
  // the dialog was never shown, there is nothing to join.
  if (worker_.joinable()) worker_.join();
}

int CDlgCopySetting::DoModal() {
  platform::ui::CurrentServices().modal->Run(*this);
  return IDOK;
}

void CDlgCopySetting::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A further show event while the copy runs finds the worker joinable and does not start a second
  // one.
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

// Runs on the worker thread. Counting must come before copying, as the progress messages are
// measured against total_.
void CDlgCopySetting::Work() {
  platform::ui::PostMessage(handle_, WM_COPY_SETTING_COUNTING, 1, 0);
  log_.Info(L"target file counting");
  total_ = copy_.CountItems();
  log_.Info(L"total file num : %d", static_cast<int>(copy_.FilesInFolders()));
  platform::ui::PostMessage(handle_, WM_COPY_SETTING_COUNTING, 0, 0);
  copy_.Copy([this](unsigned done) { platform::ui::PostMessage(handle_, WM_COPY_SETTING_PROGRESS, done, 0); });
  log_.Info(L"copy finished");
  platform::ui::PostMessage(handle_, WM_COPY_SETTING_END, 0, 0);
}

LRESULT CDlgCopySetting::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COPY_SETTING_COUNTING:
      // An empty range makes the bar move without telling a share.
      bar_->setRange(0, wParam ? 0 : 100);
      break;
    case WM_COPY_SETTING_PROGRESS:
      // total_ was written before the first progress message was posted.
      if (total_ > 0) bar_->setValue(static_cast<int>(wParam * 100 / total_));
      break;
    case WM_COPY_SETTING_END:
      // Waits only for the last steps of Work, which posts this message at its very end.
      worker_.join();
      done(QDialog::Accepted);
      break;
    default:
      break;
  }
  return 0;
}
