/*
 * Spreads one stream of samples over one or more MP4 files, each written by a muxer of its own in
 * segments_; calls go to the last segment. Init copies the parameters and opens the first segment,
 * and each put adds to the byte counts and then asks SplitIfDue. Without video the split happens
 * at once; with video splitDue_ is set and PutSample splits just before the next picture that can
 * start a file. Close finishes the segments, then the writers made here, then drops the
 * parameters. writerLock_ guards only the writer used for position queries.
 */
#include "ZemMuxer/mp4split/CMP4MuxerExMan.h"

#include <span>

#include "ZemMuxer/mp4split/SplitFileName.h"
#include "ZemMuxer/utilities/H264FrameType.h"
#include "platform/win/DebugOutput.h"

namespace UMC {

namespace {

constexpr std::size_t kLongestPath = 520;
constexpr std::int32_t kH264 = 384;

}  // namespace

void CMP4MuxerExMan::Notify(std::uint32_t kind, const wchar_t* path, std::uint32_t a, std::uint32_t b) const {
  // Close drops the parameters, so a manager that is not open sends nothing.
  if (!managerParams_ || managerParams_->statusCallback == nullptr) return;
  const MP4MuxStatusRecord record{kind, path, managerParams_->callbackContext, a, b, {0, 0}};
  managerParams_->statusCallback(&record);
}

Status CMP4MuxerExMan::Init(MuxerParams* params) {
  if (params == nullptr) return UMC_ERR_NULL_PTR;
  Close();
  managerParams_ = std::make_unique<MP4MuxerExParams>();
  if (const Status copied = managerParams_->CopyFrom(*params); copied != UMC_OK) return copied;
  // Plain MuxerParams leave the added fields at their defaults, among them the split size of
  // 4096000 KiB.
  if (const auto* extra = dynamic_cast<const MP4MuxerExParams*>(params); extra != nullptr) {
    managerParams_->CopyExtraFrom(*extra);
  }
  return OpenSegment();
}

Status CMP4MuxerExMan::OpenSegment() {
  if (!managerParams_) return UMC_ERR_NOT_INITIALIZED;
  auto muxer = std::make_shared<MP4MuxerEx>();
  auto params = std::make_shared<MP4MuxerExParams>();
  if (const Status copied = params->CopyFrom(*managerParams_); copied != UMC_OK) return copied;
  params->CopyExtraFrom(*managerParams_);

  // 0 means the first file, which uses the caller's own writer and path; later ones are numbered
  // from 1 and get a writer that writers_ owns.
  const std::size_t opened = segments_.size();
  if (opened > 0) {
    // A base path of 515 characters passes and one of 516 is refused.
    if (managerParams_->outputPath.size() + 4 >= kLongestPath) return UMC_ERR_FAILED;
    const std::wstring path =
        SplitFileName(managerParams_->outputPath, managerParams_->namingStyle, static_cast<std::uint32_t>(opened));
    Notify(5, path.c_str());
    std::unique_ptr<CFileCacheWriter> writer = MakeWriter();
    FileWriterParams writerParams;
    writerParams.fileName = path;
    if (const Status made = writer->Init(&writerParams); made != UMC_OK) {
      platform::DebugOutput(L"CMP4MuxerExMan cannot create %s (system error %d)\n", path.c_str(),
                            writer->LastWriteError());
      return made;
    }
    params->dataWriter = writer.get();
    params->outputPath = path;
    std::lock_guard hold(writerLock_);
    currentWriter_ = writer.get();
    writers_.push_back(std::move(writer));
  } else {
    std::lock_guard hold(writerLock_);
    currentWriter_ = managerParams_->dataWriter;
  }

  const Status initialised = muxer->Init(params.get());
  if (muxer->GetTimeScale() != timeScale_) muxer->SetTimeScale(timeScale_);
  Notify(0, params->outputPath.c_str());
  // The segment is added even if Init failed, so Close still visits it and sends its messages.
  segments_.push_back({std::move(muxer), std::move(params)});
  return initialised;
}

Status CMP4MuxerExMan::SplitSegment() {
  Segment* current = Last();
  if (current == nullptr) return UMC_ERR_FAILED;
  // Everything queued has to reach this file now, because later calls go to the next one. Without
  // kMp4CloseAtSplit the file itself stays open until Close.
  for (std::int32_t track = 0; track < current->params->trackCount; ++track) current->muxer->PutEndOfStream(track);
  current->muxer->Flush();
  if ((managerParams_->extraFlags & kMp4CloseAtSplit) != 0) {
    const auto files = static_cast<std::uint32_t>(segments_.size());
    Notify(1, current->params->outputPath.c_str(), files - 1, files);
    const Status closed = current->muxer->Close();
    Notify(3, current->params->outputPath.c_str());
    if (closed != UMC_OK) return closed;
  }
  return OpenSegment();
}

Status CMP4MuxerExMan::SplitIfDue() {
  const Segment& current = *Last();
  if ((managerParams_->extraFlags & kMp4NoSplit) != 0 || splitDue_) return UMC_OK;
  // Each count is rounded down to whole KiB on its own: 1500 bytes of video and 1500 of audio make
  // 1 + 1 = 2 KiB.
  if (current.videoBytes / 1024 + current.audioBytes / 1024 < managerParams_->splitSizeKiB) return UMC_OK;
  // With video the next file must begin with a key picture, or it would
  // lose every picture up to one: the split waits for it.
  if (VideoTrack() != nullptr) {
    splitDue_ = true;
    return UMC_OK;
  }
  return SplitSegment();
}

const sVideoStreamInfo* CMP4MuxerExMan::VideoTrack() const {
  for (std::int32_t track = 0; track < managerParams_->trackCount; ++track) {
    if (managerParams_->tracks[track].type == VIDEO_TRACK) return managerParams_->tracks[track].videoInfo;
  }
  return nullptr;
}

bool CMP4MuxerExMan::StartsFile(const MediaData& sample) const {
  std::int32_t type = sample.GetFrameType();
  const sVideoStreamInfo* video = VideoTrack();
  if (type == NONE_PICTURE && video != nullptr && video->streamType == kH264) {
    type = ClassifyH264Frame(std::span<const std::uint8_t>(sample.DataStart(), sample.DataSize()));
  }
  // A type that is still unknown counts as a start; otherwise a stream whose types cannot be told
  // would never split.
  return type == I_PICTURE || type == NONE_PICTURE;
}

Status CMP4MuxerExMan::PutSample(MediaData* data, std::int32_t n, bool video) {
  if (Last() == nullptr) return UMC_ERR_FAILED;
  // The split comes before the put, so this picture becomes the first video sample of the new
  // file. Until then audio too goes to the old one.
  if (splitDue_ && video && data != nullptr && StartsFile(*data)) {
    splitDue_ = false;
    if (const Status split = SplitSegment(); split != UMC_OK) return split;
  }
  // Fetched again after the split, because the last segment is then a new one.
  Segment* current = Last();
  const Status put = video ? current->muxer->PutVideoData(data, n) : current->muxer->PutAudioData(data, n);
  if (put != UMC_OK) {
    platform::WriteDebugOutput(video ? L"PutVideoData failed. start MuxData\n"
                                     : L"PutAudioData failed. start MuxData\n");
    // Writing out what is queued can make room in the track buffers. The failure is still returned
    // and the sample is not counted, so it is up to the caller to put it again.
    current->muxer->MuxData(false);
    return put;
  }
  const auto size = static_cast<std::uint32_t>(data != nullptr ? data->DataSize() : 0);
  (video ? current->videoBytes : current->audioBytes) += size;
  return SplitIfDue();
}

Status CMP4MuxerExMan::PutVideoData(MediaData* data, std::int32_t n) { return PutSample(data, n, true); }
Status CMP4MuxerExMan::PutAudioData(MediaData* data, std::int32_t n) { return PutSample(data, n, false); }

Status CMP4MuxerExMan::PutData(MediaData* data, std::int32_t track) {
  Segment* current = Last();
  if (current == nullptr) return UMC_ERR_FAILED;
  if (const Status put = current->muxer->PutData(data, track); put != UMC_OK) return put;
  current->otherBytes += static_cast<std::uint32_t>(data != nullptr ? data->DataSize() : 0);
  return SplitIfDue();
}

// A lock and its unlock must meet the same segment, so no put that may split can come between
// them.
Status CMP4MuxerExMan::LockBuffer(MediaData* data, std::int32_t track) {
  Segment* current = Last();
  return current == nullptr ? UMC_ERR_FAILED : current->muxer->LockBuffer(data, track);
}

Status CMP4MuxerExMan::UnlockBuffer(MediaData* data, std::int32_t track) {
  Segment* current = Last();
  return current == nullptr ? UMC_ERR_FAILED : current->muxer->UnlockBuffer(data, track);
}

Status CMP4MuxerExMan::PutEndOfStream(std::int32_t track) {
  Segment* current = Last();
  return current == nullptr ? UMC_ERR_FAILED : current->muxer->PutEndOfStream(track);
}

Status CMP4MuxerExMan::Flush() {
  Segment* current = Last();
  return current == nullptr ? UMC_ERR_FAILED : current->muxer->Flush();
}

std::int32_t CMP4MuxerExMan::GetTrackIndex(std::int32_t type, std::int32_t n) const {
  return segments_.empty() ? UMC_ERR_FAILED : segments_.back().muxer->GetTrackIndex(type, n);
}

Status CMP4MuxerExMan::SetChapter(double seconds, std::wstring_view title) {
  Segment* current = Last();
  return current == nullptr ? UMC_ERR_FAILED : current->muxer->SetChapter(seconds, title);
}

// Reaches the newest segment only, and does nothing when there is none.
void CMP4MuxerExMan::SetShownFrom(double seconds) {
  if (Segment* current = Last()) current->muxer->SetShownFrom(seconds);
}

void CMP4MuxerExMan::SetShownUntil(double seconds) {
  if (Segment* current = Last()) current->muxer->SetShownUntil(seconds);
}

Status CMP4MuxerExMan::GetPosition(std::uint32_t* low, std::uint32_t* high) {
  // Held through the call so that Close, which clears the pointer under this lock before it
  // destroys the writers, cannot take the writer away meanwhile.
  std::lock_guard hold(writerLock_);
  return currentWriter_ == nullptr ? UMC_ERR_FAILED : currentWriter_->GetPosition(low, high);
}

Status CMP4MuxerExMan::Close() {
  Status result = UMC_OK;
  const bool closedAtSplit = managerParams_ && (managerParams_->extraFlags & kMp4CloseAtSplit) != 0;
  const auto files = static_cast<std::uint32_t>(segments_.size());
  for (std::uint32_t index = 0; index < files; ++index) {
    Segment& segment = segments_[index];
    if (closedAtSplit && index + 1 < files) continue;  // finished at its split
    Notify(1, segment.params->outputPath.c_str(), index, files);
    // One failure does not keep the other files from being finished; the last failure is the one
    // returned.
    if (const Status closed = segment.muxer->Close(); closed != UMC_OK) result = closed;
    Notify(3, segment.params->outputPath.c_str());
  }
  if (managerParams_) {
    segments_.clear();
    Notify(4, managerParams_->outputPath.c_str());
  }
  {
    std::lock_guard hold(writerLock_);
    currentWriter_ = nullptr;
  }
  // The muxers are closed before this because they write their movie boxes through these writers
  // as they finish.
  for (auto& writer : writers_) {
    if (const Status closed = writer->Close(); closed != UMC_OK) result = closed;
  }
  writers_.clear();
  managerParams_.reset();
  splitDue_ = false;
  Muxer::Close();
  return result;
}

}  // namespace UMC
