#pragma once
// The audio streams a low-level demuxer keeps, heard as one block: the
// combined format (the first stream's with every stream's channels), the
// block's length, the read that lays each stream's frames into its slice of
// every block frame, and the hand-out of a stream's packets to its decoder.
// One thread at a time, the demuxer's.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "RovaReader/audiodecoders/AudioInterleave.h"
#include "RovaReader/audiodecoders/DemuxedAudioStream.h"

// The formats of the streams, for choosing which of them share the block.
template <class Stream>
std::vector<AudioStreamShape> DemuxedAudioShapes(const std::vector<std::unique_ptr<Stream>>& streams) {
  std::vector<AudioStreamShape> shapes;
  for (const auto& stream : streams) {
    shapes.push_back({static_cast<UINT>(stream->samplesPerSec), static_cast<UINT>(stream->info->GetBitsPerSample()),
                      static_cast<UINT>(stream->info->GetChannels())});
  }
  return shapes;
}

// Sets combined to the block's format and length to the longest stream's
// length (never below 0: a stream that ends before the video starts has
// nothing to play). Nothing for no streams.
template <class Stream>
[[nodiscard]] HRESULT CombineDemuxedAudio(const std::vector<std::unique_ptr<Stream>>& streams,
                                          platform::ComPtr<IRovaAudioInfo>& combined, INT64& length) {
  if (streams.empty()) return S_OK;
  const HRESULT hr = streams.front()->info->Clone(combined.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  INT channels = 0;
  length = 0;
  for (const auto& stream : streams) {
    channels += stream->info->GetChannels();
    length = std::max(length, stream->length);
  }
  return combined->SetChannels(channels);
}

// Reads wanted block frames at position into destination, silent where no
// stream gives sound; delivered is the most frames a stream reports, never
// past the block's length. S_FALSE without streams, and when fewer frames
// than wanted lie inside the length (none from its end on).
template <class Stream>
[[nodiscard]] HRESULT ReadDemuxedAudio(const std::vector<std::unique_ptr<Stream>>& streams, IRovaAudioInfo* combined,
                                       INT64 length, INT64 position, BYTE* destination, UINT wanted, UINT* delivered,
                                       const CRovaLog& log) {
  if (!delivered || (!destination && wanted > 0)) return E_POINTER;
  *delivered = 0;
  if (streams.empty()) return S_FALSE;
  const auto combinedAlign = static_cast<UINT>(combined->GetBlockAlign());
  std::memset(destination, 0, std::size_t{wanted} * combinedAlign);
  if (position < 0) return E_FAIL;
  const auto within = static_cast<UINT>(std::clamp<INT64>(length - position, 0, wanted));
  if (within == 0) return S_FALSE;

  std::vector<BYTE> scratch;
  std::size_t sliceOffset = 0;
  for (const auto& stream : streams) {
    const auto blockAlign = static_cast<UINT>(stream->blockAlign);
    scratch.resize(std::size_t{within} * blockAlign);
    UINT reported = 0;
    const UINT written = stream->Read(position, within, scratch.data(), &reported, log);
    CopyIntoInterleavedSlice(scratch.data(), blockAlign, written, destination + sliceOffset, combinedAlign);
    *delivered = std::max(*delivered, std::min(reported, within));
    sliceOffset += blockAlign;
  }
  return *delivered < wanted ? S_FALSE : S_OK;
}

// The next packet of the stream a decoder names by its context; 1 (no more)
// for a context that names none.
template <class Stream>
INT ReadDemuxedAudioSample(const std::vector<std::unique_ptr<Stream>>& streams, void* streamContext,
                           McSampleRecord* record) {
  for (const auto& stream : streams) {
    if (stream.get() == streamContext) return stream->ReadSample(record);
  }
  return 1;
}
