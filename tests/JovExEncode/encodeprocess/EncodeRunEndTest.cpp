// The end of a started encode run over an operator that answers as the
// test says: the operator is stopped after a run that went well and aborted
// after one that failed or was stopped, and the messages and result files
// follow the run's result and the stop's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "JovExEncode/encodeprocess/EncodeRunEnd.h"
#include "TeskEncodeResult.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using Message = std::tuple<UINT, WPARAM, LPARAM>;

class AnsweringOperator final : public platform::ComObject<ITeskEncOpeartor, ITeskEncOpeartor4> {
 public:
  // Given by both StopEncode and AbortEncode, so a case can show that the answer counts after a
  // good run and is ignored after a failed one.
  HRESULT stopAnswer = S_OK;
  int stops = 0;
  int aborts = 0;
  std::vector<std::wstring> files;

  HRESULT StartEncode() noexcept override { return S_OK; }
  HRESULT SetVideoFrame(IRovaVideoFrame*, INT) noexcept override { return S_OK; }
  HRESULT SetAudioBuffer(const BYTE*, UINT, INT) noexcept override { return S_OK; }
  HRESULT StopEncode() noexcept override {
    ++stops;
    return stopAnswer;
  }
  HRESULT AbortEncode() noexcept override {
    ++aborts;
    return stopAnswer;
  }
  HRESULT ResetForSplit() noexcept override { return S_OK; }
  HRESULT GetCurrentOutputFilePath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  INT64 GetCurrentOutputFileSize() noexcept override { return 0; }
  INT64 GetResultOutputFileCount() noexcept override { return static_cast<INT64>(files.size()); }
  // The pointer goes into the string held in files, so it is good only while that vector is left
  // unchanged.
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override {
    *path = files[static_cast<std::size_t>(index)].c_str();
    return S_OK;
  }
};

struct EndCase {
  const char* name;
  // The run's own result goes in, the operator answers with stop, and result is what EndEncodeRun
  // has to return.
  HRESULT run;
  HRESULT stop;
  HRESULT result;
  std::vector<Message> messages;
  // One flag for three effects that go together: the paths are handed out, the result file is
  // logged, and the finished part stays on disk.
  bool files;
  bool aborted;
};

TEST(EncodeRunEnd, StopsOrAbortsTheOperatorAndPostsTheStatusOfTheResult) {
  // A good run takes the stop's answer: S_OK with TESK_E_DISK_FULL gives TESK_E_DISK_FULL. A
  // failed run keeps its own: TESK_E_WRITE_FILE with TESK_E_DISK_FULL gives TESK_E_WRITE_FILE.
  // Progress 1000, the whole job, is posted on success only.
  const EndCase cases[] = {
      {"success",
       S_OK,
       S_OK,
       S_OK,
       {{WM_ENCODE_PROGRESS, 1000, 0}, {WM_ENCODE_STATUS, EncodeStatus_Finished, 0}},
       true,
       false},
      {"a file that cannot be finished",
       S_OK,
       TESK_E_DISK_FULL,
       TESK_E_DISK_FULL,
       {{WM_ENCODE_STATUS, EncodeStatus_Error, TESK_E_DISK_FULL}},
       false,
       false},
      {"a failed run",
       TESK_E_WRITE_FILE,
       S_OK,
       TESK_E_WRITE_FILE,
       {{WM_ENCODE_STATUS, EncodeStatus_Error, TESK_E_WRITE_FILE}},
       false,
       true},
      {"a failed run keeps its own code",
       TESK_E_WRITE_FILE,
       TESK_E_DISK_FULL,
       TESK_E_WRITE_FILE,
       {{WM_ENCODE_STATUS, EncodeStatus_Error, TESK_E_WRITE_FILE}},
       false,
       true},
      {"a stopped run",
       E_ABORT,
       TESK_E_DISK_FULL,
       E_ABORT,
       {{WM_ENCODE_STATUS, EncodeStatus_Cancelled, E_ABORT}},
       false,
       true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto logger = RecordingTeskLogger::Create();
    auto encodeOperator = platform::ComPtr(new AnsweringOperator);
    encodeOperator->stopAnswer = c.stop;
    // A part a split finished and, under the name of the file of the run's
    // end, what the multiplexer leaves there when that file fails: an old
    // file it was to replace.
    TemporaryFolder folder;
    // The order matters: the last path stands for the file that the end of the run was to finish,
    // and the one before it for a part already finished by a split.
    for (const char* name : {"a.mp4", "a-0001.mp4"}) {
      // The temporary stream closes at the end of the statement, so the file is complete on disk
      // before the run is ended.
      std::ofstream(folder.File(name)) << "frames";
      encodeOperator->files.push_back(platform::WideFromPath(folder.File(name)));
    }
    std::vector<Message> posted;
    std::vector<std::wstring> files;
    const HRESULT hr = EndEncodeRun(
        c.run, *encodeOperator.Get(), CTeskLog(logger.Get()),
        [&](UINT message, WPARAM wParam, LPARAM lParam) { posted.emplace_back(message, wParam, lParam); }, files);
    EXPECT_EQ(c.result, hr);
    // Exactly one of the two calls is made, and once: a stop count of 1 goes with an abort count
    // of 0, and the other way round.
    EXPECT_EQ(c.aborted ? 0 : 1, encodeOperator->stops);
    EXPECT_EQ(c.aborted ? 1 : 0, encodeOperator->aborts);
    EXPECT_EQ(c.messages, posted);
    EXPECT_EQ(c.files ? encodeOperator->files : std::vector<std::wstring>{}, files);
    // The log line carries the bare file name and not the full path, so the expected text is cut
    // down to "a-0001.mp4".
    EXPECT_EQ(c.files, logger->Contains(
                           RecordingTeskLogger::Level::Info,
                           L"result file : " + platform::WideFromPath(
                                                   platform::PathFromWide(encodeOperator->files.back()).filename())));
    EXPECT_EQ(c.files, std::filesystem::exists(folder.File("a.mp4"))) << "a failed run's parts are removed";
    // Checked in every case: after a success the file is a result, and after a failure it must
    // survive the removal that takes a.mp4.
    EXPECT_TRUE(std::filesystem::exists(folder.File("a-0001.mp4"))) << "an old file is kept";
  }
}

}  // namespace
