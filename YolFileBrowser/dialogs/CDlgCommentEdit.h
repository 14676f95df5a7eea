#pragma once
// The dialog that edits a clip's comment: free text taken as it is. A
// longer comment is shown whole, but typing stops at 1000 characters.

#include <QDialog>
#include <string>

class QPlainTextEdit;

class CDlgCommentEdit final : public QDialog {
 public:
  explicit CDlgCommentEdit(std::wstring comment);

  // IDOK when the comment was accepted; GetComment then holds it.
  int DoModal();
  const std::wstring& GetComment() const { return comment_; }

 protected:
  void accept() override;

 private:
  std::wstring comment_;
  QPlainTextEdit* edit_;
};
