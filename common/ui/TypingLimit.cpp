#include "common/ui/TypingLimit.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// Lives as a child of its edit. Each change of the text is cut back to the
// longer of the limit and the length before it, taking the surplus off the
// end of what the change inserted.
class TypingLimiter final : public QObject {
 public:
  TypingLimiter(QPlainTextEdit& edit, int limit) : QObject(&edit), edit_(edit), limit_(limit), length_(Length()) {
    connect(edit.document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { changeEnd_ = position + added; });
    connect(&edit, &QPlainTextEdit::textChanged, this, &TypingLimiter::Trim);
  }

 private:
  int Length() const { return edit_.document()->characterCount() - 1; }

  void Trim() {
    if (trimming_) return;
    const int length = Length();
    const int surplus = length - std::max(limit_, length_);
    if (surplus > 0) {
      trimming_ = true;
      const int end = std::clamp(changeEnd_, surplus, length);
      QTextCursor cursor(edit_.document());
      cursor.joinPreviousEditBlock();
      cursor.setPosition(end - surplus);
      cursor.setPosition(end, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      cursor.endEditBlock();
      trimming_ = false;
    }
    length_ = Length();
  }

  QPlainTextEdit& edit_;
  const int limit_;
  int length_;
  int changeEnd_ = 0;
  bool trimming_ = false;
};

}  // namespace

void LimitTyping(QPlainTextEdit& edit, int limit) { new TypingLimiter(edit, limit); }
