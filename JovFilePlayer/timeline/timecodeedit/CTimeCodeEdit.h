#pragma once
// A one-line edit for a time code. It takes digits only and shows them as
// HH:MM:SS:FF (HH:MM:SS without a frame field, ";" before the frames in
// drop-frame notation). Once normalised (Return, or its owner) it is in the
// formatted state: typing starts a new value, Left and Right and a click
// select a field, and Up, Down and the wheel step the selected field, which
// carries into its neighbours as the frame count it names changes. Return
// also posts WM_COMMAND IDOK to the parent. UI thread only.

#include <QLineEdit>
#include <string>

#include "JovFilePlayer/timeline/timecode/TimeCode.h"

class CTimeCodeEdit final : public QLineEdit {
 public:
  explicit CTimeCodeEdit(QWidget* parent = nullptr);

  // Set by the owner before the edit is used; 30000/1001 until then.
  void SetFrameRate(INT numerator, INT denominator);
  void SetShowFrames(BOOL showFrames) { showFrames_ = showFrames; }
  void SetDropFrame(BOOL dropFrame) { dropFrame_ = dropFrame; }
  BOOL IsFormatted() const { return formatted_; }

  // Reads the text as a time code and shows the time code of the frame it
  // names (a dropped number moves to the frame before it).
  void NormalizeText();
  // The fields of text with the edit's rate and drop-frame flag.
  void ParseTimeCode(const std::wstring& text, TIME_CODE* out) const;
  // Shows a digit string in display form.
  void SetFormattedText(const std::wstring& digits);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Up, Down, Left, Right, Return and the keys the edit ignores; false for
  // the keys that type.
  bool HandleKeyDown(QKeyEvent& event);
  void TypeKey(QKeyEvent& event);
  void StepField(int step);
  void SelectField(int field);
  // Where the caret or the selection ends.
  int SelectionEnd() const;
  // The field under a point of the edit, by the widths of the text's growing
  // prefixes of fields.
  int FieldAt(QPoint point) const;
  std::wstring Text() const { return text().toStdWString(); }

  INT numerator_ = 30000;
  INT denominator_ = 1001;
  BOOL showFrames_ = FALSE;
  BOOL dropFrame_ = FALSE;
  BOOL formatted_ = FALSE;
  // A press that selected a field: the moves and release after it do nothing.
  bool fieldClick_ = false;
};
