#pragma once
// Dialog 405, "Loading files": the open's progress over all files while its
// worker adds them to the timeline player and opens it. Cancel (the button
// or Escape) asks first; a Yes stops the open. The errors the open collected
// are shown in dialog 406 before the dialog closes. The dialog waits for its
// worker a bounded time when it goes; a worker still busy then (a file that
// does not answer) finishes on its own with its share of the job.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/frame/openflow/COpenFileJob.h"
#include "JovFilePlayer/frame/openflow/COpenFileTracks.h"
#include "platform/ui/Message.h"

class QLabel;
class QProgressBar;

class CDlgOpenFile final : public QDialog, public platform::ui::MessageTarget {
 public:
  // How long the dialog waits for its worker when it goes.
  static constexpr DWORD kWorkerWaitMs = 5000;

  CDlgOpenFile(QWidget* parent, IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IJovLogWriter* log,
               IRovaTimeLineFilePlayer* player);
  ~CDlgOpenFile() override;

  // Build the tracks before the dialog is shown.
  void SetContent(const std::wstring& contentPath, IPaxContentParser* parser, INT& movieFileCount,
                  std::vector<std::wstring>& channelNames);
  void SetMovieFiles(const std::vector<std::wstring>& paths, std::vector<std::wstring>& channelNames);

  // IDOK when the open ran to its end (OpenResult says how it went).
  int DoModal();
  [[nodiscard]] HRESULT OpenResult() const { return openResult_; }
  const COpenFileTracks& Tracks() const { return *tracks_; }

  QProgressBar* Progress() const { return progress_; }
  QLabel* CountLabel() const { return count_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;
  void done(int result) override;

 private:
  void OnInitDialog();
  void OnWorkDone();
  void ShowCount(INT done);

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  CJovLog log_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::shared_ptr<COpenFileTracks> tracks_;
  bool usesContentParser_ = false;
  std::shared_ptr<COpenFileJob> job_;
  HRESULT openResult_ = S_OK;
  bool started_ = false;
  bool asking_ = false;
  bool workDone_ = false;
  bool ended_ = false;
  QProgressBar* progress_;
  QLabel* count_;
};
