/*
 * Filters the keys, wheel and mouse of a line edit so that its text stays a time code. The flag
 * formatted_ splits the behaviour: while it is clear, digits are typed and regrouped by TypeKey;
 * once NormalizeText sets it, keys and clicks act on whole two-digit fields. Changes of value in
 * that state go from text to fields to a frame number and back to text, which is what carries and
 * limits the fields. Rate and flags must be set before text is parsed, since they decide how the
 * digits are read.
 */
#include "JovFilePlayer/timeline/timecodeedit/CTimeCodeEdit.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "JovFilePlayer/timeline/timecodeedit/TimeCodeFields.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

// The space QLineEdit leaves between its contents rectangle and the text.
constexpr int kTextMargin = 2;

// Takes ASCII digits only, the same set the field parser can read; digits of other scripts are
// refused.
bool IsDigitKey(const QKeyEvent& event) {
  const QString text = event.text();
  return text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
}

// Keys that type nothing and that an edit passes on (focus, modifiers).
bool IsPassedOn(int key) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
      return true;
    default:
      return false;
  }
}

}  // namespace

CTimeCodeEdit::CTimeCodeEdit(QWidget* parent) : QLineEdit(parent) {
  // Only typed digits come in: no pasting, dropping or composing of text.
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CTimeCodeEdit::SetFrameRate(INT numerator, INT denominator) {
  numerator_ = numerator;
  denominator_ = denominator;
}

void CTimeCodeEdit::ParseTimeCode(const std::wstring& text, TIME_CODE* out) const {
  if (!out) return;
  *out = ParseTimeCodeFields(text, NominalFps(numerator_, denominator_), showFrames_, dropFrame_);
}

// The round trip through a frame number brings oversized fields into range: without a frame field,
// "90" is read as 90 seconds and comes back as 00:01:30.
void CTimeCodeEdit::NormalizeText() {
  TIME_CODE code{};
  ParseTimeCode(Text(), &code);
  SetFormattedText(TimeCodeDigitsOf(TimeCodeToFrame(code), numerator_, denominator_, dropFrame_, showFrames_));
  formatted_ = TRUE;
}

void CTimeCodeEdit::SetFormattedText(const std::wstring& digits) {
  setText(QString::fromStdWString(FormatTimeCodeDigits(digits, showFrames_, dropFrame_)));
}

void CTimeCodeEdit::keyPressEvent(QKeyEvent* event) {
  // Accepted up front, so a key that matches no branch below, Ctrl+V for instance, ends here and
  // changes nothing.
  event->accept();
  if (HandleKeyDown(*event)) return;
  if (IsDigitKey(*event) || event->key() == Qt::Key_Backspace) {
    TypeKey(*event);
  } else if (IsPassedOn(event->key())) {
    QLineEdit::keyPressEvent(event);
  }
}

bool CTimeCodeEdit::HandleKeyDown(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Backspace:
      // A formatted value swallows Backspace; otherwise false sends the key on to TypeKey, which
      // deletes.
      return formatted_;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The text is normalised before the message is posted, so the parent finds the final value
      // when it handles IDOK.
      NormalizeText();
      end(false);
      platform::ui::PostMessage(platform::ui::HandleOf(parentWidget()), WM_COMMAND, IDOK, 0);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (!formatted_) {
        QLineEdit::keyPressEvent(&event);
        return true;
      }
      // Each field takes two characters and a separator, so fields end at 2, 5, 8 and 11. An
      // 11-character text gives last = 3; with the minutes selected the end is 5, field 1, and
      // Right moves to field 2.
      const int last = std::max(0, (static_cast<int>(text().size()) - 2) / 3);
      const int field = (SelectionEnd() - 2) / 3 + (event.key() == Qt::Key_Left ? -1 : 1);
      SelectField(std::clamp(field, 0, last));
      return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (formatted_) StepField(event.key() == Qt::Key_Up ? 1 : -1);
      return true;
    case Qt::Key_Escape:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Delete:
      return true;
    default:
      return false;
  }
}

void CTimeCodeEdit::TypeKey(QKeyEvent& event) {
  // The first key after normalising replaces the old value instead of adding to it.
  if (formatted_) {
    clear();
    formatted_ = FALSE;
  }
  QLineEdit::keyPressEvent(&event);
  // Regroups from the right after each key: "12:34" plus 5 is "12:345", then "12345", shown as
  // "1:23:45". Digits past the eighth, or the sixth without frames, are cut off.
  if (!text().isEmpty()) SetFormattedText(WithoutSeparators(Text()).substr(0, showFrames_ ? 8 : 6));
  end(false);
}

void CTimeCodeEdit::StepField(int step) {
  // Selection and caret are read before the text changes, because setText clears the selection and
  // moves the caret to the end.
  const bool selected = hasSelectedText();
  const int start = selectionStart();
  const int length = static_cast<int>(selectedText().size());
  // Remembers which end the caret was on; a negative length given to setSelection puts it back at
  // the start.
  const bool caretAtStart = selected && cursorPosition() == start;
  const int caret = cursorPosition();

  TIME_CODE code{};
  ParseTimeCode(Text(), &code);
  switch ((SelectionEnd() - 2) / 3) {
    case 0:
      code.hours += step;
      break;
    case 1:
      code.minutes += step;
      break;
    case 2:
      code.seconds += step;
      break;
    default:
      code.frames += step;
      break;
  }
  // A field may be out of range here; the frame number carries it. At 30 fps without drop-frame,
  // 00:00:59:29 stepped up in the frames is frame 1800, shown as 00:01:00:00. A step below frame 0
  // stays at 0.
  SetFormattedText(TimeCodeDigitsOf(TimeCodeToFrame(code), numerator_, denominator_, dropFrame_, showFrames_));
  formatted_ = TRUE;

  if (!selected)
    setCursorPosition(caret);
  else if (caretAtStart)
    setSelection(start + length, -length);
  else
    setSelection(start, length);
}

void CTimeCodeEdit::SelectField(int field) { setSelection(field * 3, 2); }

int CTimeCodeEdit::SelectionEnd() const { return hasSelectedText() ? selectionEnd() : cursorPosition(); }

void CTimeCodeEdit::wheelEvent(QWheelEvent* event) {
  if (!formatted_) {
    QLineEdit::wheelEvent(event);
    return;
  }
  event->accept();
  StepField(event->angleDelta().y() >= 0 ? 1 : -1);
}

int CTimeCodeEdit::FieldAt(QPoint point) const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents =
      style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
  const QFontMetrics metrics(font());
  const int x = point.x() - (contents.left() + kTextMargin);
  const int y = point.y() - (contents.top() + (contents.height() - metrics.height() + 1) / 2);

  // Three-character pieces from the right: "HH", ":MM", ":SS", ":FF".
  const QString shown = text();
  std::vector<int> prefixEnds;
  // For "01:02:03:04" the ends are 2, 5, 8 and 11. A separator belongs to the field on its right,
  // so a click on one selects that field.
  for (int end = static_cast<int>(shown.size()); end > 0; end -= 3) prefixEnds.insert(prefixEnds.begin(), end);
  for (std::size_t field = 0; field < prefixEnds.size(); ++field) {
    const QString prefix = shown.left(prefixEnds[field]);
    if (metrics.horizontalAdvance(prefix) >= x && metrics.height() >= y) return static_cast<int>(field);
  }
  // A point right of the text or below its line falls to the last field; an empty text gives 0.
  return std::max(0, static_cast<int>(prefixEnds.size()) - 1);
}

void CTimeCodeEdit::mousePressEvent(QMouseEvent* event) {
  if (!formatted_ || event->button() != Qt::LeftButton) {
    QLineEdit::mousePressEvent(event);
    return;
  }
  event->accept();
  setFocus(Qt::MouseFocusReason);
  // Set until the left button is released, so that a drag cannot stretch the selection beyond the
  // chosen field.
  fieldClick_ = true;
  SelectField(FieldAt(event->position().toPoint()));
}

void CTimeCodeEdit::mouseMoveEvent(QMouseEvent* event) {
  if (fieldClick_) {
    event->accept();
    return;
  }
  QLineEdit::mouseMoveEvent(event);
}

void CTimeCodeEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (fieldClick_ && event->button() == Qt::LeftButton) {
    fieldClick_ = false;
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}
