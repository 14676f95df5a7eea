/*
 * Makes test stills by running ffmpeg, reads pictures back through Qt for comparison, and joins
 * log, product and player settings into the surroundings the viewer's tests run in.
 */
#include "StillFixtures.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"

bool MakeStill(const std::filesystem::path& path, int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const ProgramResult made =
      RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=1", "-frames:v",
                  "1", "-q:v", "2", path.string()});
  return made.exitCode == 0 && std::filesystem::exists(path);
}

QImage ReadPicture(const std::filesystem::path& path) {
  QImageReader reader(QString::fromStdString(path.string()));
  // Zero lifts Qt's allocation limit, so the size of a picture cannot make the check itself fail.
  reader.setAllocationLimit(0);
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The product is built from folder_, which must therefore be declared before it.
StillViewerEnvironment::StillViewerEnvironment()
    : log_(RecordingLogWriter::Create()), product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))) {
  product_->stillImageFolder = platform::WideFromPath(StillFolder());
  EXPECT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get()), S_OK);
}
