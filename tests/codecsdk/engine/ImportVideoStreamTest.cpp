// An import video stream decodes a picture reached by a seek without frame
// threads, whose start would cost more than the picture, and reading on from
// there delivers the pictures that a seek to each of them delivers.

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/codecsdk/ImportApi.h"
#include "platform/codecsdk/formats/FourccCatalogue.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace platform::codecsdk;

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 120;

int ThreadsOfProcess() {
  int threads = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (const dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++threads;
  closedir(tasks);
  return threads;
}

// One I420 picture of the stream's size.
struct Picture {
  Picture() : bytes(kWidth * kHeight * 3 / 2) {
    frame.width = kWidth;
    frame.height = kHeight;
    frame.fourCC = MakeFourCC('I', '4', '2', '0');
    frame.plane[0] = bytes.data();
    frame.plane[1] = bytes.data() + kWidth * kHeight;
    frame.plane[2] = frame.plane[1] + kWidth * kHeight / 4;
    frame.stride[0] = static_cast<std::int32_t>(kWidth);
    frame.stride[1] = frame.stride[2] = static_cast<std::int32_t>(kWidth / 2);
  }
  std::vector<std::uint8_t> bytes;
  McFrameDescriptor frame{};
};

TEST(ImportVideoStreamTest, ASeekDecodesOnTheCallersThreadAndReadingOnMatchesSeeks) {
  TemporaryFolder folder;
  const std::string path = folder.File("gop.mp4").string();
  // B pictures and two key pictures, so that reading on reorders and passes
  // a key picture.
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=25", "-c:v", "libx264", "-bf",
                              "2", "-g", "25", "-pix_fmt", "yuv420p", path}));
  ImportFile file(nullptr, {});
  ASSERT_EQ(file.OpenW(platform::Utf8ToWide(path).c_str(), {}), kImportOk);
  ImportStreamInfo info;
  ASSERT_EQ(file.GetStreamInfo(0, info), kImportOk);
  ASSERT_EQ(info.type, kImportH264);
  ASSERT_EQ(info.total, 50);

  const std::unique_ptr<ImportStream> read = file.NewStream(0);
  ASSERT_TRUE(read);
  const int threadsBefore = ThreadsOfProcess();
  Picture first;
  ImportSeekRecord record{1, kImportSeekIndex};
  const ImportDecodeRequest request{1, &first.frame, nullptr};
  ImportFrameInfo delivered;
  ASSERT_EQ(read->Seek(record, &request, &delivered), kImportOk);
  EXPECT_EQ(ThreadsOfProcess(), threadsBefore);

  for (std::int64_t picture = 2; picture < info.total; ++picture) {
    SCOPED_TRACE(picture);
    Picture next;
    ASSERT_EQ(read->GetNext({1, &next.frame, nullptr}, delivered), kImportOk);
    const std::unique_ptr<ImportStream> sought = file.NewStream(0);
    Picture expected;
    ImportSeekRecord to{picture, kImportSeekIndex};
    const ImportDecodeRequest into{1, &expected.frame, nullptr};
    ImportFrameInfo at;
    ASSERT_EQ(sought->Seek(to, &into, &at), kImportOk);
    EXPECT_EQ(delivered.timeStamp, at.timeStamp);
    EXPECT_EQ(next.bytes, expected.bytes);
  }
}

}  // namespace
