/*
 * Sets the platform variable before constructing QApplication, which reads it then, and keeps the
 * application alive until all tests have run.
 */
#include "support/QtTestMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <cstdlib>

int RunQtTests(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
