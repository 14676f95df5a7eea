// The import library's open over raw H.264 streams whose start codes are
// damaged: a stretch without any is read only up to a bound, and the open
// then fails with a message; a shorter one opens as before.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>

#include "CountingLocalIo.h"
#include "platform/codecsdk/ImportApi.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using namespace platform::codecsdk;

struct ErrorLines {
  std::string text;

  static int Print(void* context, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    static_cast<ErrorLines*>(context)->text += std::string(line) + "\n";
    return 0;
  }
};

TEST(ImportReadBoundTest, AStretchWithoutStartCodesIsReadOnlyUpToTheBound) {
  TemporaryFolder folder;
  const std::string stream = folder.File("stream.264").string();
  ASSERT_EQ(
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=320x240:rate=25:duration=2", "-c:v", "libx264", "-g", "10", "-f", "h264", stream})
          .exitCode,
      0);
  const std::string head = ReadWholeFile(stream);
  ASSERT_GT(head.size(), 1000u);
  // No zero byte, so no start code: a parser gathers all of it into one
  // packet unless the reading stops.
  const auto damage = [](std::size_t bytes) {
    std::string filler(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) filler[i] = static_cast<char>(1 + i % 251);
    return filler;
  };
  struct Case {
    const char* name;
    std::size_t damagedBytes;
    bool opens;
  };
  constexpr std::size_t kMiB = 1 << 20;
  const Case cases[] = {{"one MiB", kMiB, true}, {"96 MiB", 96 * kMiB, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string path = folder.File("damaged.264").string();
    {
      // The damage follows the first pictures; the stream goes on after it.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << head.substr(0, head.size() / 2) << damage(test.damagedBytes) << head.substr(head.size() / 2);
    }
    const std::uint64_t size = head.size() + test.damagedBytes;
    CountingLocalIo counting;
    ErrorLines errors;
    McCallbacks callbacks;
    callbacks.context = &errors;
    callbacks.err_printf = &ErrorLines::Print;
    ImportFile file(&callbacks, {});
    ImportOpenSettings settings;
    settings.flags = kImportExternalIo;
    settings.io = counting.Record(size);
    const int opened = file.OpenW(platform::Utf8ToWide(path).c_str(), settings);
    if (test.opens) {
      EXPECT_EQ(opened, kImportOk);
      continue;
    }
    EXPECT_NE(opened, kImportOk);
    // The bound (32 MiB) and what was read before the stretch began.
    EXPECT_LT(counting.bytesRead, 40 * kMiB);
    EXPECT_NE(errors.text.find("no packet in 33554432 bytes of the elementary stream"), std::string::npos)
        << errors.text;
  }
}

}  // namespace
