#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QString>
#include <QWidget>

std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& step) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  if (!step.empty()) name += "." + step;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path folder = VYRA_SCREENSHOT_FOLDER;
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / (name + ".png");
  EXPECT_TRUE(widget.grab().save(QString::fromStdString(file.string()), "PNG")) << file;
  return file;
}
