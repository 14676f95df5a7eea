/*
 * Plays the part of an IRovaFileReader whose answers are public fields that a test fills in. The
 * getters read those fields at each call, so a later change shows in the next answer. The four
 * video and audio info getters share Give, while calls that would open a file or read buffers
 * return E_NOTIMPL.
 */
#pragma once
// A file reader that answers only format questions, with the records a test
// gives: any record left null makes its question fail.

#include <string>

#include "RovaAudio.h"
#include "RovaFileReader.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class FakeFileReader final : public platform::ComObject<IRovaFileReader> {
 public:
  static platform::ComPtr<FakeFileReader> Create(std::wstring path) {
    auto reader = platform::ComPtr<FakeFileReader>(new FakeFileReader());
    reader->path = std::move(path);
    return reader;
  }

  std::wstring path;
  // The format is a plain value with no null state, so this flag is what makes GetStreamFormat
  // fail.
  bool hasStreamFormat = true;
  RovaStreamFormat streamFormat{RovaVideo_H264, RovaAudio_Aac, RovaContainer_Mp4};
  platform::ComPtr<IRovaVideoInfo> video;
  platform::ComPtr<IRovaVideoStreamInfo> videoStream;
  platform::ComPtr<IRovaAudioInfo> audio;
  platform::ComPtr<IRovaAudioStreamInfo> audioStream;
  INT totalFrames = 0;
  INT64 audioLength = 0;

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return S_OK; }
  // Hands out a pointer into path's own buffer; it holds only while the reader lives and path is
  // not changed.
  HRESULT GetPath(const wchar_t** out) noexcept override {
    *out = path.c_str();
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat* out) noexcept override {
    if (!hasStreamFormat) return E_FAIL;
    *out = streamFormat;
    return S_OK;
  }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override { return Give(video, out); }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override { return Give(videoStream, out); }
  HRESULT GetTotalFrames(INT* frames) noexcept override {
    *frames = totalFrames;
    return S_OK;
  }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override { return Give(audio, out); }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override { return Give(audioStream, out); }
  // Depends on the audio record: a test that sets audioLength but leaves audio null still gets
  // E_FAIL. GetTotalFrames has no such tie to video.
  HRESULT GetAudioLength(INT64* samples) noexcept override {
    if (!audio) return E_FAIL;
    *samples = audioLength;
    return S_OK;
  }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

 private:
  template <typename I>
  static HRESULT Give(const platform::ComPtr<I>& record, I** out) {
    // On failure *out is not written, so a caller must go by the HRESULT.
    if (!record) return E_FAIL;
    record.CopyTo(out);
    return S_OK;
  }
};
