/*
 * Walks the frame tree depth first and goes into tables as well, so a table nested in another's
 * cell is reached.
 */
#include "common/text/TextTableRules.h"

#include <QTextFrame>
#include <QTextTable>

void DropTableRules(QTextFrame& frame) {
  for (QTextFrame* child : frame.childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) {
      QTextTableFormat format = table->format();
      format.setBorder(0);
      format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
      table->setFormat(format);
    }
    DropTableRules(*child);
  }
}
