/*
 * Shows a dialog and waits in a local event loop that its finished signal or a timer quits.
 */
#include "support/ScriptedModalRunner.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

int ScriptedModalRunner::Run(QDialog& dialog) {
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(cap_, &loop, &QEventLoop::quit);
  dialog.show();
  if (onShown_) onShown_(dialog);
  // A quit sent before exec is lost, so a dialog the action has already closed would otherwise
  // wait out the whole cap.
  if (dialog.isVisible()) loop.exec();
  return dialog.result();
}
