#pragma once
// Dialog 520, "Edit Comment": the comment of the clip or of still markers.
// The given comment is shown whole with all of it selected; typing stops at
// 1000 characters. OK hands back the edit's text; nothing is stored here.
// UI thread only.

#include <QDialog>
#include <string>

class QPlainTextEdit;

class CDlgCommentEdit final : public QDialog {
 public:
  static constexpr int kDialogId = 520;
  static constexpr int kEditId = 1166;
  static constexpr int kCommentLimit = 1000;

  CDlgCommentEdit(QWidget* parent, std::wstring comment);

  // IDOK when the comment was accepted; GetComment then holds the edit's text.
  int DoModal();
  const std::wstring& GetComment() const { return comment_; }
  QPlainTextEdit& Edit() const { return *edit_; }

 protected:
  void accept() override;

 private:
  std::wstring comment_;
  QPlainTextEdit* edit_;
};
