/*
 * Stands in for a real multiplexer where streams and units are handed over: these calls are
 * recorded in the public vectors in the order they arrive, and the test reads them back
 * afterwards. The other calls do no work and give fixed answers.
 */
#pragma once
// A remux multiplexer for tests: keeps the declared streams and every unit
// with its record, and answers what the test sets.

#include <cstdint>
#include <vector>

#include "TeskRemuxer/engine/ITeskRemuxMultiplexer.h"
#include "TeskRemuxer/streams/DemuxRecords.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class RecordingRemuxMultiplexer final : public platform::ComObject<ITeskRemuxMultiplexer> {
 public:
  // Owns a copy of the bytes, so it stays valid when the caller reuses its buffer.
  struct Unit {
    SAMPLE_INFO sample;
    std::vector<std::uint8_t> bytes;
    UINT chunkFlags;
  };

  static platform::ComPtr<RecordingRemuxMultiplexer> Create() {
    return platform::ComPtr(new RecordingRemuxMultiplexer);
  }

  HRESULT Open(const wchar_t*, INT, INT, const void*) noexcept override { return S_OK; }
  // The type is recorded even when addResult is a failure, so a test can see that a refused stream
  // was offered.
  HRESULT AddDemuxVideoInfo(INT mediaType, const void*) noexcept override {
    videoTypes.push_back(mediaType);
    return addResult;
  }
  HRESULT AddDemuxAudioInfo(INT mediaType, const void* description) noexcept override {
    audioTypes.push_back(mediaType);
    // The description must point to a RemuxAudioInfo whatever the media type; only the last one is
    // kept.
    audioInfo = *static_cast<const RemuxAudioInfo*>(description);
    return addResult;
  }
  HRESULT SetVideoEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length,
                           UINT chunkFlags) noexcept override {
    video.push_back({*sample, {data, data + length}, chunkFlags});
    return unitResult;
  }
  HRESULT SetAudioEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length) noexcept override {
    // Audio has no chunk flags, so its units carry 0.
    audio.push_back({*sample, {data, data + length}, 0});
    return unitResult;
  }
  HRESULT Start() noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Abandon() noexcept override { return S_OK; }
  HRESULT ResetForSplit() noexcept override { return S_OK; }
  std::int64_t GetCurrentOutputFileSize() noexcept override { return 0; }
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override {
    *path = L"";
    return S_OK;
  }
  INT GetResultOutputFileCount() noexcept override { return 0; }
  // No index is valid, in keeping with the count of 0, and the path is left untouched.
  HRESULT GetResultOutputFilePath(INT, const wchar_t**) noexcept override { return E_INVALIDARG; }

  // Both results may be changed between calls, to let a later stream or unit fail.
  HRESULT addResult = S_OK;
  HRESULT unitResult = S_OK;
  std::vector<INT> videoTypes;
  std::vector<INT> audioTypes;
  RemuxAudioInfo audioInfo{};
  std::vector<Unit> video;
  std::vector<Unit> audio;
};
