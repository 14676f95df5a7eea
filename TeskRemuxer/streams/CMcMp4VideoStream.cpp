/*
 * Runs a stream through three modes. While Holding, DeliverSample copies each unit into held_; the
 * fifth valid time in a row makes SampleInfoMap assign table times to all of them and sets
 * TimesApplied. DeliverPreserved then has to be called until nothing is held, which sets Passing.
 * The sample table must be set before that fifth time arrives.
 */
#include "TeskRemuxer/streams/CMcMp4VideoStream.h"

#include <cstring>
#include <new>

namespace {
// Valid times in a row after which the sample table is trusted.
constexpr int VALID_TIMES_TO_MAP = 5;
}  // namespace

CMcMp4VideoStream::CMcMp4VideoStream(ITeskLogger* logger) : CVideoStream(logger) {}

void CMcMp4VideoStream::SetSampleTable(const demuxer_sample_info* entries, std::size_t count) {
  table_.assign(entries, entries + count);
}

HRESULT CMcMp4VideoStream::DeliverSample(const SAMPLE_INFO& sample, const BYTE* data, UINT length, UINT chunkFlags) {
  if (mode_ == Mode::Passing) return CVideoStream::DeliverSample(sample, data, length, chunkFlags);
  // New samples are refused until the held ones are out, since they would overtake them.
  if (mode_ == Mode::TimesApplied) return E_FAIL;

  auto held = std::make_shared<DEMUXED_BUFFER>();
  held->sample = sample;
  held->chunkFlags = chunkFlags;
  if (FAILED(CreateByteBuffer(held->data.ReleaseAndGetAddressOf(), static_cast<INT>(length)))) throw std::bad_alloc();
  // Copied, because the unit has to outlast this call.
  if (length) std::memcpy(held->data->GetPointer(), data, length);
  held_.push_back(std::move(held));

  if (!sample.bTimeValid) {
    // The unit stays held; only the count starts again.
    validInARow_ = 0;
    return 0;
  }
  if (++validInARow_ < VALID_TIMES_TO_MAP) return 0;
  const HRESULT hr = SampleInfoMap(sample);
  if (FAILED(hr)) return KeepFailure(hr);
  mode_ = Mode::TimesApplied;
  return 0;
}

HRESULT CMcMp4VideoStream::SampleInfoMap(const SAMPLE_INFO& current) {
  std::size_t found = 0;
  while (found < table_.size() && table_[found].timestamp != current.rtStart) ++found;
  if (found == table_.size()) {
    log_.Error(L"current time stamp is not found in SampleInfoMap. timestamp : %I64d", current.rtStart);
    held_.clear();
    return E_FAIL;
  }
  const std::size_t count = held_.size();
  // The current sample is the last one held, so the others need entries before its own: with five
  // held, a match at index 3 is one entry short.
  if (found + 1 < count) {
    log_.Error(L"current time stamp is found. but index is invalid. timestamp : %I64d", current.rtStart);
    held_.clear();
    return E_FAIL;
  }
  log_.Info(L"apply timestamp. preserved ES data count is %I64d", static_cast<std::int64_t>(count));
  // A match at index 9 with five held gives entries 5 to 9, in the order the units arrived.
  const std::size_t first = found + 1 - count;
  for (std::size_t k = 0; k < count; ++k) {
    const demuxer_sample_info& entry = table_[first + k];
    SAMPLE_INFO& sample = held_[k]->sample;
    sample.bTimeValid = 1;
    sample.rtStart = entry.timestamp;
    sample.rtStop = entry.timestamp + entry.duration;
  }
  return 0;
}

UINT CMcMp4VideoStream::DeliverPreserved() {
  UINT length = 0;
  if (!held_.empty()) {
    // This reference keeps the unit alive after it leaves the queue.
    const std::shared_ptr<DEMUXED_BUFFER> oldest = held_.front();
    held_.pop_front();
    length = static_cast<UINT>(oldest->data->GetLength());
    // A failure is kept in the stream.
    (void)DeliverRebased(oldest->sample, oldest->data->GetPointer(), length, oldest->chunkFlags);
  }
  // Checked after the removal, so the mode changes with the last held unit and the next sample
  // passes straight through.
  if (held_.empty()) {
    log_.Info(L"all preserved ES data is delivered");
    mode_ = Mode::Passing;
  }
  return length;
}
