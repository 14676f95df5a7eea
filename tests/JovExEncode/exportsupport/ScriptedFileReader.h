#pragma once
// A file reader on a test's timeline: its path, stream format, frame count
// and video format as the test sets them, and, only when set, the faces of
// a proxy reader (the original's path), a section reader (its offset) and
// a frame-rate converter (its source frames).

#include <functional>
#include <optional>
#include <string>

#include "RovaReader.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class ScriptedFileReader final : public platform::ComObject<IRovaFileReader, IRovaProxyFileInfo, IRovaSectionFileReader,
                                                            IRovaFrameRateConvertReader> {
 public:
  static platform::ComPtr<ScriptedFileReader> Create(std::wstring path) {
    return platform::ComPtr<ScriptedFileReader>(new ScriptedFileReader(std::move(path)));
  }

  std::wstring path;
  RovaStreamFormat format{RovaVideo_H264, RovaAudio_Aac, RovaContainer_Mp4};
  INT totalFrames = 0;
  platform::ComPtr<IRovaVideoInfo> videoInfo;
  std::optional<std::wstring> originalPath;
  std::optional<INT> sectionOffset;
  std::function<INT(INT)> sourceFrameOf;

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) override { return E_NOTIMPL; }
  HRESULT Close() override { return S_OK; }
  HRESULT GetPath(const wchar_t** out) override {
    *out = path.c_str();
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat* out) override {
    *out = format;
    return S_OK;
  }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) override {
    if (!videoInfo) return E_FAIL;
    videoInfo.CopyTo(out);
    return S_OK;
  }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT* frames) override {
    *frames = totalFrames;
    return S_OK;
  }
  HRESULT GetAudioInfo(IRovaAudioInfo**) override { return E_NOTIMPL; }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) override { return E_NOTIMPL; }
  HRESULT Activate(INT) override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) override { return E_NOTIMPL; }

  HRESULT SetProxyFilePath(const wchar_t*) override { return E_NOTIMPL; }
  HRESULT GetProxyFilePath(const wchar_t** out) override {
    *out = originalPath->c_str();
    return S_OK;
  }

  HRESULT GetOffsetFrame(INT* frame) override {
    *frame = *sectionOffset;
    return S_OK;
  }
  HRESULT GetSourceTotalFrames(INT*) override { return E_NOTIMPL; }
  HRESULT GetAudioOffset(INT64*) override { return E_FAIL; }
  HRESULT GetSourceAudioLength(INT64*) override { return E_FAIL; }

  UINT64 GetFrameRate() override { return 0; }
  HRESULT ConvertFrameIndex(INT frame, INT* sourceFrame) override {
    *sourceFrame = sourceFrameOf(frame);
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    if ((iid == platform::IidOf<IRovaProxyFileInfo>() && !originalPath) ||
        (iid == platform::IidOf<IRovaSectionFileReader>() && !sectionOffset) ||
        (iid == platform::IidOf<IRovaFrameRateConvertReader>() && !sourceFrameOf))
      return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  explicit ScriptedFileReader(std::wstring filePath) : path(std::move(filePath)) {}
};
