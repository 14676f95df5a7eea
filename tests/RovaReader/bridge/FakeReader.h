#pragma once
// Readers that stand in for the engine's concrete readers in bridge tests:
// each kind follows a script and every reader records what was asked of it
// in one shared journal.

#include <map>
#include <string>
#include <vector>

#include "RovaReader.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "platform/com/ComObject.h"
#include "platform/win/Event.h"

struct FakeScript {
  HRESULT createResult = S_OK;
  bool throwOnCreate = false;  // as a reader whose library cannot be bound
  HRESULT openResult = S_OK;
  HRESULT streamFormatResult = S_OK;
  RovaStreamFormat format{RovaVideo_H264, RovaAudio_Aac, RovaContainer_Mp4};
  // The picture GetVideoBuffer allocates into a system-memory destination;
  // 0 allocates nothing.
  UINT pictureFourCC = 0;
  INT pictureWidth = 16;
  INT pictureHeight = 8;
  bool setsTimeCode = false;
  // When set, a video read sets videoReadHeld once it is journalled and
  // then waits for releaseVideoRead, as a decode that takes its time.
  platform::Event* videoReadHeld = nullptr;
  platform::Event* releaseVideoRead = nullptr;
};

struct FakeOpen {
  ReaderKind kind;
  UINT flags;

  bool operator==(const FakeOpen&) const = default;
};

class FakeWorld {
 public:
  FakeScript& Script(ReaderKind kind) { return scripts_[kind]; }
  ReaderFactories Factories();

  std::vector<FakeOpen> opens;
  // "Open", "Close", "Activate(n)", "GetVideoBuffer(frame, flags)", "GetAudioBuffer", "Destroyed" ...
  std::vector<std::wstring> calls;
  int alive = 0;

 private:
  std::map<ReaderKind, FakeScript> scripts_;
};

class FakeReader final : public platform::ComObject<IRovaFileReader, IRovaFileReader2, IRovaFileReader5> {
 public:
  FakeReader(FakeWorld& world, ReaderKind kind);
  ~FakeReader() override;

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT GetPath(const wchar_t** path) noexcept override;
  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override;
  HRESULT Activate(INT active) noexcept override;
  HRESULT GetUserData(IRovaUserData** out) noexcept override;
  INT IsActive() noexcept override;
  HRESULT GetVideoBufferEx(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;

 private:
  FakeWorld& world_;
  const ReaderKind kind_;
  std::wstring path_;
  INT active_ = 0;
};
