#pragma once
// The codec SDK's import library: it opens a media file, walks its streams
// and hands out each stream's decoded pictures and PCM by frame index, by
// sample index or by time (27 MHz ticks), seeking and decoding by itself.
// Stands in over libavformat and libavcodec: every byte is read through an
// external I/O record (the caller's, or one over the local file), streams
// position independently (each through a demuxer context of its own, but
// an MP4's streams take turns on one, whose every open reads the file's
// sample index), and the open indexes the file once so that every picture
// has a frame index and a time.

#include <memory>
#include <string>

#include "platform/codecsdk/records/ImportRecords.h"
#include "platform/codecsdk/records/McCallbacks.h"

namespace platform::codecsdk {

// How the file is read and what its open learnt (engine/ImportIndex.h).
struct ImportFileAccess;
struct ImportFileIndex;

class ImportFile {
 public:
  // callbacks (may be null) and the poll's context must outlive the file.
  ImportFile(const McCallbacks* callbacks, ImportCancelPoll cancel);
  ~ImportFile();
  ImportFile(const ImportFile&) = delete;
  ImportFile& operator=(const ImportFile&) = delete;

  // 0 on success. The settings' record must outlive the file.
  int OpenW(const wchar_t* path, const ImportOpenSettings& settings);
  ImportContainerInfo ContainerInfo() const;
  std::int32_t StreamCount() const;
  int GetStreamInfo(std::int32_t stream, ImportStreamInfo& info) const;
  // Null for a stream number outside the file. The file must outlive it.
  std::unique_ptr<ImportStream> NewStream(std::int32_t stream);
  // Sleeping closes every input of the file; the next read after a wake
  // opens them again.
  void Sleep();
  void Wake();
  // 0 and the start time code of an MXF file that carries one.
  int GetStartTimecode(ImportTimecode& timecode) const;

 private:
  std::unique_ptr<ImportFileAccess> access_;
  std::unique_ptr<ImportFileIndex> index_;
};

}  // namespace platform::codecsdk
