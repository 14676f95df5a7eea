/*
 * Answers questions about a media file from an index built once. OpenW fills index_, the getters
 * and NewStream read it, and access_ carries the callbacks and the cancel poll that opening and
 * reading go through. Until OpenW succeeds, the getters report an empty file or kImportFailed.
 */
#include "platform/codecsdk/ImportApi.h"

#include "platform/codecsdk/engine/ImportIndex.h"

namespace platform::codecsdk {

ImportFile::ImportFile(const McCallbacks* callbacks, ImportCancelPoll cancel)
    : access_(std::make_unique<ImportFileAccess>()) {
  access_->callbacks = callbacks;
  access_->cancel = cancel;
}

ImportFile::~ImportFile() = default;

int ImportFile::OpenW(const wchar_t* path, const ImportOpenSettings& settings) {
  // index_ is set only by a successful open, so a second open is refused after a success but not
  // after a failure.
  if (!path || index_) return kImportFailed;
  auto index = std::make_unique<ImportFileIndex>();
  if (FAILED(OpenImportFile(*access_, path, settings, *index))) return kImportFailed;
  index_ = std::move(index);
  return kImportOk;
}

ImportContainerInfo ImportFile::ContainerInfo() const { return index_ ? index_->container : ImportContainerInfo{}; }

std::int32_t ImportFile::StreamCount() const { return index_ ? static_cast<std::int32_t>(index_->streams.size()) : 0; }

int ImportFile::GetStreamInfo(std::int32_t stream, ImportStreamInfo& info) const {
  // StreamCount() is 0 without an index, so this test also keeps a null index_ from being
  // dereferenced.
  if (stream < 0 || stream >= StreamCount()) return kImportFailed;
  info = index_->streams[static_cast<std::size_t>(stream)].info;
  return kImportOk;
}

std::unique_ptr<ImportStream> ImportFile::NewStream(std::int32_t stream) {
  if (stream < 0 || stream >= StreamCount()) return nullptr;
  return NewImportStream(*access_, index_->streams[static_cast<std::size_t>(stream)]);
}

void ImportFile::Sleep() { ReleaseImportInputs(*access_); }

// Inputs are opened again by the first read that needs one.
void ImportFile::Wake() {}

int ImportFile::GetStartTimecode(ImportTimecode& timecode) const {
  if (!index_ || !index_->timecode) return kImportFailed;
  timecode = *index_->timecode;
  return kImportOk;
}

}  // namespace platform::codecsdk
