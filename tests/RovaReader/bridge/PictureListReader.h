#pragma once
// An opened reader over pictures held in memory, the source of the wrapping
// readers' tests: I420 pictures at a chosen frame rate and field order,
// optional 16-bit stereo audio, and a record of every media request.

#include <optional>
#include <string>
#include <vector>

#include "DecodedPictures.h"
#include "RovaReader.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

struct PictureRequest {
  INT frame;
  UINT fourCC;
  UINT flags;

  bool operator==(const PictureRequest&) const = default;
};

struct SoundRequest {
  INT64 position;
  INT count;

  bool operator==(const SoundRequest&) const = default;
};

class PictureListReader final : public platform::ComObject<IRovaFileReader, IRovaFileReader2, IRovaFileReader5> {
 public:
  // totalFrames may exceed the pictures held; a frame without a picture is
  // answered as past the end (S_FALSE).
  static platform::ComPtr<PictureListReader> Create(UINT64 frameRate, INT fieldOrder, INT width, INT height,
                                                    std::vector<Bytes> pictures);

  PictureListReader(UINT64 frameRate, INT fieldOrder, INT width, INT height, std::vector<Bytes> pictures);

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

  // The format GetVideoInfo hands out; tests may change it.
  platform::ComPtr<IRovaVideoInfo> format;
  INT totalFrames;
  std::wstring path;
  HRESULT videoInfoResult = S_OK;
  HRESULT pictureResult = S_OK;  // a failure here fails every picture request
  // The delivered frame gives its storage away, so nothing can copy or
  // paint it.
  bool dropsStorage = false;
  // Audio at 48 kHz, present when set; GetAudioBuffer fills what it is
  // asked for with kSoundByte.
  std::optional<INT64> audioLength;
  INT samplesPerSec = 48000;
  static constexpr BYTE kSoundByte = 0x11;
  INT active = 1;

  std::vector<PictureRequest> pictureRequests;
  std::vector<SoundRequest> soundRequests;

 private:
  std::vector<Bytes> pictures_;
};

// An empty system-memory frame of a small I420 format.
platform::ComPtr<IRovaVideoFrame> MakeI420Frame(INT width, INT height);

// count pictures of width x height I420, picture i filled with the byte i + 1.
std::vector<Bytes> NumberedPictures(int count, INT width, INT height);
