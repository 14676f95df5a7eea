#pragma once
// The list of the failures of a proxy-still export ("An error occurred
// while creating the file."), two lines per still: its name, then why.
//
// Threads: the UI thread.

#include <QDialog>
#include <string>
#include <vector>

class CDlgCopyFileError final : public QDialog {
 public:
  CDlgCopyFileError(const std::vector<std::wstring>& entries, QWidget* parent);
};
