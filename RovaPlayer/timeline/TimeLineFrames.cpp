// Pictures of the timeline: one track's picture for the host, and the
// pictures of every track for the playback engine, decoded in parallel by
// the calling thread and the worker pool (a worker for each other track). A
// picture of a file that cannot be read fails the position.

#include <memory>

#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT kLayoutSingle = 32;

// A track reads black where it has no file; only a file whose picture
// could not be read fails the position.
[[nodiscard]] HRESULT ReadTrackFrame(CTrackReader& reader, INT64 position, UINT fourCC, IRovaVideoFrame* frame,
                                     INT step, UINT decodeFlags) {
  const HRESULT hr = reader.ReadFrame(position, fourCC, frame, step, decodeFlags, true);
  if (SUCCEEDED(hr) || FAILED(reader.FindFile(position, nullptr, nullptr, nullptr, nullptr))) return S_OK;
  return hr;
}

void MarkDecoded(IRovaVideoFrame* frame, UINT64 decoded) {
  platform::ComPtr<IRovaUserData> data;
  if (frame && SUCCEEDED(frame->GetUserData(data.ReleaseAndGetAddressOf())) && data)
    // Only a new key can fail, on an exhausted heap: the frame is then left
    // unmarked.
    (void)data->SetValue(CTimeLineFilePlayer::kDecodedKey, decoded);
}

// One track's share of a position, owned by the caller and its task alike.
// The caller waits for every task of its call before it returns, so no
// answer outlives the request it was made for: a seek that follows finds no
// decode of the earlier position still running.
struct PARALLEL_DECODE_TRACK_PARAM {
  CTrackReader* reader;
  platform::ComPtr<IRovaVideoFrame> frame;
  INT64 position;
  INT step;
  UINT decodeFlags;
  UINT fourCC;
  HRESULT result = S_OK;
  platform::Event done{platform::Event::ResetMode::Manual};
};

DWORD RunParallelDecode(void* context) {
  auto* owner = static_cast<std::shared_ptr<PARALLEL_DECODE_TRACK_PARAM>*>(context);
  std::shared_ptr<PARALLEL_DECODE_TRACK_PARAM> held = *owner;
  delete owner;
  if (held->frame) {
    held->result =
        ReadTrackFrame(*held->reader, held->position, held->fourCC, held->frame.Get(), held->step, held->decodeFlags);
    MarkDecoded(held->frame.Get(), 1);
  }
  held->done.Set();
  return 0;
}

}  // namespace

HRESULT CTimeLineFilePlayer::RenderAt(INT64 position, IRovaVideoFrameTuple* tuple, INT step) {
  if (!tuple) return E_POINTER;
  const INT layout = layout_;
  const INT trackCount = static_cast<INT>(tracks_.size());
  if (layout >= kLayoutSingle && layout < kLayoutSingle + kTrackSlots) {
    const INT shown = layout - kLayoutSingle;
    HRESULT read = S_OK;
    for (INT track = 0; track < trackCount; ++track) {
      platform::ComPtr<IRovaVideoFrame> frame;
      // A track without a frame in the tuple is not read.
      (void)tuple->GetAt(track, frame.ReleaseAndGetAddressOf());
      if (!frame) continue;
      if (track == shown) {
        read = ReadTrackFrame(*tracks_[static_cast<size_t>(track)].reader, position, outputFourCC_, frame.Get(), step,
                              DecodeFlags());
        MarkDecoded(frame.Get(), 1);
      } else {
        MarkDecoded(frame.Get(), 0);
      }
    }
    if (FAILED(read)) return read;
    return shown < trackCount ? S_OK : S_FALSE;
  }
  if (!workers_) return E_FAIL;
  std::vector<std::shared_ptr<PARALLEL_DECODE_TRACK_PARAM>> tasks;
  std::vector<platform::Event*> events;
  for (INT track = 0; track < trackCount; ++track) {
    auto task = std::make_shared<PARALLEL_DECODE_TRACK_PARAM>();
    task->reader = tracks_[static_cast<size_t>(track)].reader.get();
    (void)tuple->GetAt(track, task->frame.ReleaseAndGetAddressOf());  // without a frame, not read
    task->position = position;
    task->step = step;
    task->decodeFlags = DecodeFlags();
    task->fourCC = outputFourCC_;
    auto* handed = new std::shared_ptr<PARALLEL_DECODE_TRACK_PARAM>(task);
    // The last track is read on this thread, which would otherwise only wait
    // for it: a single track is read with no hand-over at all.
    if (track + 1 == trackCount) {
      (void)RunParallelDecode(handed);
    } else if (FAILED(workers_->Submit(&RunParallelDecode, handed))) {
      delete handed;
      task->done.Set();
    }
    events.push_back(&task->done);
    tasks.push_back(std::move(task));
  }
  if (!events.empty()) platform::WaitForMultipleEvents(events, true, INFINITE);
  for (const auto& task : tasks)
    if (FAILED(task->result)) return task->result;
  return S_OK;
}

HRESULT CTimeLineFilePlayer::GetTrackFrame(INT track, INT frame, UINT fourCC, IRovaVideoFrame** out) noexcept try {
  if (!out) return E_POINTER;
  CAutoLock lock(&PlayerLock());
  if (!IsBuiltTrack(track)) return E_INVALIDARG;
  CTrackReader& reader = *tracks_[static_cast<size_t>(track)].reader;
  if (!reader.TrackFormat()) return E_FAIL;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = reader.TrackFormat()->Clone(format.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr) && fourCC != 0) hr = format->SetFourCC(fourCC);
  platform::ComPtr<IRovaVideoFrame> picture;
  if (SUCCEEDED(hr)) hr = CreateRovaSystemMemoryVideoFrame(picture.ReleaseAndGetAddressOf(), format.Get(), logger_);
  if (FAILED(hr)) return hr;
  hr = reader.ReadFrame(INT64{frame} * 16, format->GetFourCC(), picture.Get(), 16, DecodeFlags());
  *out = picture.Get();
  (*out)->AddRef();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}
