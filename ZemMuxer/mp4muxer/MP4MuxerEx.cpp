/*
 * Takes samples from one buffer per track and appends them to the output in time order, recording
 * each in the sample table of its track. Init sets up buffers, tables and adapters; afterwards
 * UnlockBuffer and PutEndOfStream both drive MuxData, which starts the file layout on its first
 * run. MuxData asks NextTrack whose turn it is and hands the sample to WriteOut, which may first
 * cut a fragment or open a new media-data box. The layout, payload_ and the header estimate are
 * shared with the layout code, which turns the tables into the movie box when Close finishes the
 * file.
 */
#include "ZemMuxer/mp4muxer/MP4MuxerEx.h"

#include <unistd.h>

#include <algorithm>
#include <new>
#include <span>

#include "ZemMuxer/mp4/AvcConfiguration.h"
#include "ZemMuxer/mp4/SampleFlags.h"
#include "ZemMuxer/mp4/TrackDescription.h"
#include "ZemMuxer/samplebuffer/MpegBuffer.h"
#include "ZemMuxer/samplebuffer/SampleBuffer.h"
#include "ZemMuxer/utilities/H264FrameType.h"
#include "platform/win/DebugOutput.h"

namespace UMC {

namespace {

constexpr std::int32_t kH264 = 384;
// A track whose samples have reached this time is not served any more.
constexpr double kLastServedSeconds = 97243;
constexpr double kDefaultFrameRate = 30;

unsigned ThreadId() { return static_cast<unsigned>(::gettid()); }

// The picture type a sample carries in its data: H.264 by its first slice,
// MPEG-4 part 2 by its VOP coding type, MPEG-1 and MPEG-2 by their picture
// coding type; 0 when the data does not tell.
std::int32_t PictureTypeOf(std::int32_t streamType, std::span<const std::uint8_t> data) {
  if (streamType == kH264) return ClassifyH264Frame(data);
  const std::uint8_t code = streamType == 20 ? 0xB6 : 0x00;
  if (streamType != 20 && streamType != 17 && streamType != 18) return NONE_PICTURE;
  // The bound keeps both bytes read behind the start code inside the data. Only the first matching
  // start code counts.
  for (std::size_t i = 0; i + 5 < data.size(); ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1 || data[i + 3] != code) continue;
    // The coding type is the top two bits and counts from 0: a byte of 0x40 gives 1 + 1 = 2.
    if (streamType == 20) return (data[i + 4] >> 6) + 1;
    // The type follows the 10-bit temporal reference and so sits in bits 5 to 3 of the second
    // byte: 0x10 gives 2.
    const std::int32_t type = (data[i + 5] >> 3) & 7;
    return type >= I_PICTURE && type <= B_PICTURE ? type : NONE_PICTURE;
  }
  return NONE_PICTURE;
}

}  // namespace

Status MP4MuxerEx::Init(MuxerParams* params) {
  if (params == nullptr) return UMC_ERR_NULL_PTR;
  // Ends an earlier run first, which finishes its file if it was still open.
  Close();
  params_.reset(new (std::nothrow) MP4MuxerExParams);
  if (!params_) return UMC_ERR_ALLOC;
  // The extra settings exist only if the caller passed the extended type; otherwise the defaults
  // of the new object stay.
  if (const auto* extra = dynamic_cast<const MP4MuxerExParams*>(params); extra != nullptr) {
    Params().CopyExtraFrom(*extra);
  }
  if (const Status status = CopyMuxerParams(params); status != UMC_OK) return status;
  if (params_->dataWriter == nullptr) return UMC_ERR_NULL_PTR;
  configurationsReady_ = (params_->flags & kMp4ConfigurationsReady) != 0;
  const std::uint32_t extraFlags = Params().extraFlags;
  if ((extraFlags & kMp4Chapters) != 0) {
    // Media tracks are numbered from 1 to trackCount_, so the chapter track takes the next number.
    chapters_.Enable(static_cast<std::uint32_t>(trackCount_) + 1, (extraFlags & kMp4ChapterList) != 0);
  } else {
    chapters_.Enable(0, false);
  }

  try {
    for (std::int32_t index = 0; index < trackCount_; ++index) tracks_.push_back(std::make_unique<Track>());
  } catch (const std::bad_alloc&) {
    return UMC_ERR_NULL_PTR;
  }
  for (std::int32_t index = 0; index < trackCount_; ++index) {
    const TrackParams& given = params_->tracks[index];
    auto& buffer = buffers_[static_cast<std::size_t>(index)];
    if ((extraFlags & kMp4LookAhead) != 0) {
      buffer.reset(new (std::nothrow) MpegBuffer);
    } else {
      buffer.reset(new (std::nothrow) SampleBuffer);
    }
    if (!buffer) return UMC_ERR_ALLOC;
    MediaBufferParams bufferParams = given.bufferParams;
    if (const Status status = buffer->Init(&bufferParams); status != UMC_OK) return status;

    Track& track = (*tracks_[static_cast<std::size_t>(index)]);
    track.boxes.trackId = static_cast<std::uint32_t>(index) + 1;
    track.boxes.mediaTimeScale = timeScale_;
    if (given.type == VIDEO_TRACK) {
      track.video = true;
      track.streamType = given.videoInfo->streamType;
      DescribeVideoTrack(*given.videoInfo, track.boxes);
      const double rate = given.videoInfo->frameRate > 0 ? given.videoInfo->frameRate : kDefaultFrameRate;
      // The units per picture, cut to a whole number: 90000 at 30 pictures a second gives 3000.
      // The default rate above keeps a missing rate from causing a division by zero.
      track.table.Init(true, track.streamType, static_cast<std::uint32_t>(timeScale_ / rate));
      track.videoAdapter.Init(track.streamType, configurationsReady_);
    } else {
      track.streamType = given.audioInfo != nullptr ? given.audioInfo->streamType : 0;
      if (given.audioInfo != nullptr) DescribeAudioTrack(*given.audioInfo, track.boxes);
      track.table.Init(false, track.streamType, 0);
      track.audioAdapter.Init(track.streamType, configurationsReady_);
    }
  }
  if (lock_.Init() != UMC_OK) return UMC_ERR_INIT;
  // Set last, so that Close after a failed Init does not try to mux or finish a file.
  initialised_ = true;
  return UMC_OK;
}

void MP4MuxerEx::SetTimeScale(std::uint32_t unitsPerSecond) {
  if (unitsPerSecond == 0) return;  // a track without a time scale has no times
  timeScale_ = unitsPerSecond;
  for (const auto& track : tracks_) track->boxes.mediaTimeScale = unitsPerSecond;
}

Status MP4MuxerEx::SetChapter(double seconds, std::wstring_view title) {
  if (!initialised_) {
    platform::WriteDebugOutput(L"SetChapter after Close is ignored\n");
    return UMC_OK;
  }
  chapters_.Add(seconds, title);
  return UMC_OK;
}

Status MP4MuxerEx::UnlockBuffer(MediaData* data, std::int32_t track) {
  if (data == nullptr || data->DataSize() == 0) return UMC_OK;
  if (track < 0 || track >= trackCount_) return UMC_ERR_INVALID_PARAMS;
  if (buffers_.empty()) return UMC_ERR_NOT_INITIALIZED;
  const Status status = buffers_[static_cast<std::size_t>(track)]->UnLockInputBuffer(data, UMC_OK);
  if (status != UMC_OK) {
    platform::WriteDebugOutput(L"UnlockBuffer Failed\n");
    // The other tracks may still have samples waiting, so muxing goes on, but the caller gets the
    // error of the buffer.
    MuxData(false);
    return status;
  }
  return MuxData(false);
}

Status MP4MuxerEx::PutEndOfStream(std::int32_t track) {
  const Status status = Muxer::PutEndOfStream(track);
  if (status != UMC_OK && status != UMC_ERR_NULL_PTR) return status;
  return MuxData(false);
}

// Picks the track whose written samples reach least far, which keeps the tracks interleaved by
// time. With tracks at 2.0, 1.5 and 1.5 seconds the second is chosen, as a tie goes to the lower
// index. The result is -1 when no track is left to serve.
std::int32_t MP4MuxerEx::NextTrack() const {
  std::int32_t chosen = -1;
  for (std::int32_t index = 0; index < trackCount_; ++index) {
    const MP4TrackSampleTable& table = (*tracks_[static_cast<std::size_t>(index)]).table;
    if (table.ended || table.LastWrittenSeconds() >= kLastServedSeconds) continue;
    if (chosen < 0 ||
        table.LastWrittenSeconds() < (*tracks_[static_cast<std::size_t>(chosen)]).table.LastWrittenSeconds()) {
      chosen = index;
    }
  }
  return chosen;
}

// Writes samples until the track whose turn it is has none ready. The lock is held throughout, so
// callers on several threads cannot mix their output.
Status MP4MuxerEx::MuxData(bool flush) {
  if (!initialised_) return UMC_ERR_NOT_INITIALIZED;
  ScopedMutexLock hold(lock_);
  if (!layoutStarted_) {
    if (const Status status = StartLayout(); status != UMC_OK) return status;
    layoutStarted_ = true;
  }
  for (;;) {
    const std::int32_t index = NextTrack();
    if (index < 0) return UMC_OK;
    MediaBuffer& buffer = *buffers_[static_cast<std::size_t>(index)];
    MediaData sample;
    const Status locked = buffer.LockOutputBuffer(&sample);
    // When flushing, no more data will come, so an empty buffer counts as the end of its track and
    // the others go on.
    if (locked == UMC_ERR_END_OF_STREAM || (locked == UMC_ERR_NOT_ENOUGH_DATA && flush)) {
      (*tracks_[static_cast<std::size_t>(index)]).table.ended = true;
      continue;
    }
    // Other tracks may have samples ready, but writing them now would put them ahead of this one,
    // so the call waits for more input.
    if (locked == UMC_ERR_NOT_ENOUGH_DATA) return UMC_OK;
    if (locked != UMC_OK) return locked;

    bool dropped = false;
    Track& track = (*tracks_[static_cast<std::size_t>(index)]);
    if (track.video && !keyPictureSeen_) {
      std::int32_t type = sample.GetFrameType();
      if (type == NONE_PICTURE) type = PictureTypeOf(track.streamType, {sample.DataStart(), sample.DataSize()});
      // A picture whose type nobody can tell is not held back.
      dropped = type != I_PICTURE && type != NONE_PICTURE;
      keyPictureSeen_ = !dropped;
    } else if (!track.video) {
      // With look-ahead, sound is dropped as well until the picture track has started; a file with
      // a single track is exempt, as no picture would ever set the flag.
      dropped = (Params().extraFlags & kMp4LookAhead) != 0 && trackCount_ > 1 && !keyPictureSeen_;
    }
    const Status written = dropped ? UMC_OK : WriteOut(index, sample);
    // The sample leaves the buffer whatever became of it: one that cannot
    // be written would block its track for ever.
    sample.AdvanceData(static_cast<std::int64_t>(sample.DataSize()));
    buffer.UnLockOutputBuffer(&sample);
    if (written != UMC_OK) return written;
    if (dropped) return UMC_OK;
  }
}

Status MP4MuxerEx::WriteOut(std::int32_t index, MediaData& sample) {
  Track& track = (*tracks_[static_cast<std::size_t>(index)]);
  MediaData* out = &sample;
  Status adaptation = UMC_OK;
  if (track.video && FragmentDue(index, PictureTypeOf(track.streamType, {sample.DataStart(), sample.DataSize()}))) {
    if (const Status status = CutFragment(); status != UMC_OK) return status;
  }
  if (track.video) {
    adaptation = track.videoAdapter.AdjustVideoData(out);
    if (adaptation != UMC_OK) {
      platform::DebugOutput(L"[%x] AdjustVideoData() failed %.4f\n", ThreadId(), sample.GetStartTime());
      return adaptation;
    }
  } else {
    // Unlike a video failure, an audio failure does not end the method: whatever data the sample
    // still holds is written and the status is returned at the end.
    adaptation = track.audioAdapter.AdjustAudioData(sample);
    if (adaptation != UMC_OK) {
      platform::DebugOutput(L"[%x] AdjustAudioData() failed %.4f\n", ThreadId(), sample.GetStartTime());
    }
  }
  const std::uint64_t size = out->DataSize();
  if (size == 0) return adaptation;
  // The 8 bytes are the box header, which counts towards the size. The box is closed before the
  // sample that would pass the limit, so no sample is split between two boxes.
  if (layout_ == Layout::MovieAtEnd && !largeHeaders_ && payload_ + size + 8 > mediaDataLimit_) {
    if (const Status status = CloseMediaDataBox(); status != UMC_OK) return status;
  }
  std::uint64_t end = 0;
  if (const Status status = PutBytes(index, out->DataStart(), size, end); status != UMC_OK) {
    platform::DebugOutput(L"[%x] PutData() failed %.4f %d\n", ThreadId(), sample.GetStartTime(),
                          static_cast<int>(size));
    return status;
  }
  payload_ += size;
  // PutBytes reports the position behind the sample, so one of 500 bytes that ends at 1532 is
  // recorded at 1032.
  track.table.Record(end - size, {out->DataStart(), size}, out->GetFrameType(), (out->GetFlags() & kKeyFrameFlag) != 0,
                     out->GetStartTime(), timeScale_);
  // Keeps the estimate of the header size growing with the samples, at a lower rate once fragments
  // are written; FragmentDue reads it.
  headerEstimate_ += fragmented_ ? 8 : 20;
  return adaptation;
}

}  // namespace UMC
