#pragma once
// The export dialog ("Encode video"): a check box per channel of the
// timeline with the length of its chosen ranges, the export page below
// them, and Export and Close. Export hands the checked channels over and
// leaves the dialog open for the next export; a preset that takes one
// channel keeps only one box checked.
//
// Threads: the UI thread.

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JovExEncode/exportpage/CDlgExportMain.h"
#include "common/log/JovLog.h"
#include "platform/ui/Message.h"

class QCheckBox;
class QPushButton;

struct ExportDialogParams {
  // Passed on to the page; its owner becomes this dialog.
  ExportPageParams page;
  ExportPageEnvironment environment = DefaultExportPageEnvironment();
  // One per channel record; empty names show "Channel n".
  std::vector<std::wstring> channelNames;
  // Runs the export of the checked channels (ascending) from the page.
  std::function<HRESULT(CDlgExportMain& page, const std::vector<INT>& channels)> startExport;
};

class CDlgExport final : public QDialog, public platform::ui::MessageTarget {
 public:
  static constexpr int kChannelBoxes = 4;

  explicit CDlgExport(ExportDialogParams params, QWidget* parent = nullptr);

  // Runs the dialog through the modal runner.
  int DoModal();
  HWND Handle() const { return handle_; }
  CDlgExportMain& Page() { return *page_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void reject() override;

 private:
  void OnInitDialog();
  void OnChannelClicked(int box);
  void UpdateSelection();
  std::vector<INT> CheckedChannels() const;
  void OnExport();

  ExportDialogParams params_;
  const CJovLog log_;
  const HWND handle_;
  INT trackCount_ = 0;
  std::array<QCheckBox*, kChannelBoxes> boxes_{};
  CDlgExportMain* page_;
  QPushButton* export_;
};
