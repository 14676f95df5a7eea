#include "PictureListReader.h"

#include <gtest/gtest.h>

#include <cstring>

using platform::ComPtr;

namespace {

// Bytes per sample frame: 2 channels of 2 bytes each.
constexpr std::size_t kBlockAlign = 4;  // 16-bit stereo

ComPtr<IRovaVideoInfo> I420Format(INT width, INT height) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(VideoFourCC_I420), S_OK);
  format->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  return format;
}

// The packed planes of a picture into the frame's planes, row by row.
HRESULT WritePlanes(IRovaVideoFrame* frame, const Bytes& picture) {
  // The frame must already be allocated and offer the system-memory interface; GetVideoBuffer sees
  // to both before calling.
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  std::size_t at = 0;
  for (INT plane = 0; plane < memory->GetPlaneCount(); ++plane) {
    BYTE* pointer = nullptr;
    INT width = 0;
    INT stride = 0;
    INT height = 0;
    if (FAILED(memory->GetPlanePointer(plane, &pointer)) ||
        FAILED(memory->GetPlaneLayout(plane, &width, &stride, &height)))
      return E_FAIL;
    for (INT row = 0; row < height; ++row, at += static_cast<std::size_t>(width)) {
      // The source has no padding while the frame advances by stride, so at counts only visible
      // bytes. A 4x2 picture needs 8 + 2 + 2 = 12; a shorter one fails here, after its earlier
      // rows were written.
      if (at + static_cast<std::size_t>(width) > picture.size()) return E_FAIL;
      std::memcpy(pointer + row * stride, picture.data() + at, static_cast<std::size_t>(width));
    }
  }
  return S_OK;
}

}  // namespace

ComPtr<PictureListReader> PictureListReader::Create(UINT64 frameRate, INT fieldOrder, INT width, INT height,
                                                    std::vector<Bytes> pictures) {
  return ComPtr<PictureListReader>(new PictureListReader(frameRate, fieldOrder, width, height, std::move(pictures)));
}

// Members are initialised in declaration order, so totalFrames reads the size before pictures_
// takes the vector away.
PictureListReader::PictureListReader(UINT64 frameRate, INT fieldOrder, INT width, INT height,
                                     std::vector<Bytes> pictures)
    : format(I420Format(width, height)),
      totalFrames(static_cast<INT>(pictures.size())),
      path(L"/media/source.mp4"),
      pictures_(std::move(pictures)) {
  format->SetFrameRate(frameRate);
  format->SetFieldOrder(fieldOrder);
}

HRESULT PictureListReader::Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept { return E_UNEXPECTED; }
HRESULT PictureListReader::Close() noexcept { return S_OK; }

HRESULT PictureListReader::GetPath(const wchar_t** out) noexcept {
  *out = path.c_str();
  return S_OK;
}

HRESULT PictureListReader::GetStreamFormat(RovaStreamFormat* out) noexcept {
  *out = {RovaVideo_H264, audioLength ? RovaAudio_Aac : RovaAudio_None, RovaContainer_Mp4};
  return S_OK;
}

HRESULT PictureListReader::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (FAILED(videoInfoResult)) return videoInfoResult;
  format.CopyTo(out);
  return S_OK;
}

HRESULT PictureListReader::GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept { return E_NOTIMPL; }

HRESULT PictureListReader::GetTotalFrames(INT* frames) noexcept {
  *frames = totalFrames;
  return S_OK;
}

HRESULT PictureListReader::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!audioLength) return E_FAIL;
  ComPtr<IRovaAudioInfo> info;
  HRESULT hr = CreateRovaAudioInfo(info.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  info->SetSamplesPerSec(samplesPerSec);
  info->SetBitsPerSample(16);
  info->SetChannels(2);
  *out = info.Detach();
  return S_OK;
}

HRESULT PictureListReader::GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept { return E_NOTIMPL; }

HRESULT PictureListReader::GetAudioLength(INT64* sampleFrames) noexcept {
  if (!audioLength) return E_FAIL;
  *sampleFrames = *audioLength;
  return S_OK;
}

HRESULT PictureListReader::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept {
  pictureRequests.push_back({frame, fourCC, flags});
  if (FAILED(pictureResult)) return pictureResult;
  if (fourCC != 0 && fourCC != VideoFourCC_I420) return E_NOTIMPL;
  if (frame < 0 || static_cast<std::size_t>(frame) >= pictures_.size()) return S_FALSE;
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(destination);
  if (!memory) return E_NOINTERFACE;
  HRESULT hr = memory->Allocate(VideoFourCC_I420, format->GetWidth(), format->GetHeight());
  if (FAILED(hr)) return hr;
  hr = WritePlanes(destination, pictures_[static_cast<std::size_t>(frame)]);
  if (FAILED(hr) || !dropsStorage) return hr;
  ComPtr<IRovaBuffer> storage;
  return memory->ExchangeBuffer(nullptr, storage.ReleaseAndGetAddressOf());
}

HRESULT PictureListReader::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) noexcept {
  soundRequests.push_back({position, count});
  if (!audioLength) return E_FAIL;
  std::memset(buffer, kSoundByte, static_cast<std::size_t>(count) * kBlockAlign);
  if (delivered) *delivered = count;
  return S_OK;
}

HRESULT PictureListReader::Activate(INT value) noexcept {
  active = value;
  return S_OK;
}

HRESULT PictureListReader::GetUserData(IRovaUserData**) noexcept { return E_NOTIMPL; }

INT PictureListReader::IsActive() noexcept { return active; }

HRESULT PictureListReader::GetVideoBufferEx(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept {
  return GetVideoBuffer(frame, fourCC, destination, flags);
}

ComPtr<IRovaVideoFrame> MakeI420Frame(INT width, INT height) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), I420Format(width, height).Get(), nullptr),
            S_OK);
  return frame;
}

std::vector<Bytes> NumberedPictures(int count, INT width, INT height) {
  std::vector<Bytes> pictures;
  // 4x2 gives 4 * 2 * 3 / 2 = 12 bytes, the amount WritePlanes consumes; width and height should
  // be even.
  const auto bytes = static_cast<std::size_t>(width * height * 3 / 2);
  // The byte wraps at 256, so picture 255 is filled with 0 and picture 256 looks like picture 0.
  for (int i = 0; i < count; ++i) pictures.emplace_back(bytes, static_cast<std::uint8_t>(i + 1));
  return pictures;
}
