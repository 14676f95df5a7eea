#pragma once
// The text limit of a multi-line edit as a Windows edit control keeps it: a
// text the program sets is shown whole however long it is, but what the user
// types, pastes or drops stops at the limit, and a text already past it can
// only get shorter. Lengths count UTF-16 units, as Windows counts them. UI
// thread only.

class QPlainTextEdit;

// From now on; the edit's current text stays as it is.
void LimitTyping(QPlainTextEdit& edit, int limit);
