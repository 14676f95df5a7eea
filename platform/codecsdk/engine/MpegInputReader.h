#pragma once
// The older MPEG-input interface's work (MpegInput.h) over the import
// library's index and streams: the first decodable video and audio stream
// of a file, their properties in the information record, pictures by frame
// index into the frame description the record names and PCM by sample
// position from the audio stream's first sample. One thread at a time.

#include <cstdint>
#include <memory>

#include "platform/codecsdk/records/ImportRecords.h"
#include "platform/codecsdk/records/McCallbacks.h"
#include "platform/codecsdk/records/MpegInputRecords.h"

namespace platform::codecsdk {

struct ImportFileAccess;
struct ImportFileIndex;

class MpegInReader {
 public:
  // callbacks may be null; they must outlive the reader.
  explicit MpegInReader(const McCallbacks* callbacks);
  ~MpegInReader();
  MpegInReader(const MpegInReader&) = delete;
  MpegInReader& operator=(const MpegInReader&) = delete;

  MpegInInfo& Info() { return info_; }
  bool IsOpen() const { return index_ != nullptr; }
  bool HasVideo() const { return video_ != nullptr; }
  bool HasAudio() const { return audio_ != nullptr; }

  // kMpegInOk with the record filled in, else kMpegInFailed and closed.
  int Open(const wchar_t* path);
  void Close();
  // These need the stream and, for pictures, the record's frame description.
  int SeekFrame(std::int32_t frame);
  int NextFrame();
  // Sample frames delivered, -1 on failure.
  std::int32_t SeekSample(std::uint8_t* destination, std::int64_t position, std::uint32_t count);
  std::int32_t NextSample(std::uint8_t* destination, std::uint32_t count);
  int VideoColour(ImportColourInfo& colour) const;
  int StartTimecode(ImportTimecode& timecode) const;
  // Closes every input of the file; the next read opens its own again.
  void Sleep();

 private:
  void DescribeVideo(const ImportStreamInfo& stream);
  void DescribeAudio(const ImportStreamInfo& stream);

  const McCallbacks* const callbacks_;
  MpegInInfo info_;
  std::unique_ptr<ImportFileAccess> access_;
  std::unique_ptr<ImportFileIndex> index_;
  // The streams read through the file's inputs, so they go first.
  std::unique_ptr<ImportStream> video_;
  std::unique_ptr<ImportStream> audio_;
  // The audio stream's first sample as the import library counts samples
  // (from time 0).
  std::int64_t audioFirstIndex_ = 0;
  ImportColourInfo colour_;
};

}  // namespace platform::codecsdk
