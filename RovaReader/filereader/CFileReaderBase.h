#pragma once
// What the file readers that hold their own records share: the lock every
// call takes, the open sequence (close, open, close again on a failure), and
// the path, video and audio records, channel map and user data that a format
// class fills in while it opens and that this class hands out. A format class
// opens and closes its file and serves its pictures and sound.
//
// The base destructor cannot reach CloseFile any more: a format class that
// closes on destruction does so in its own destructor.

#include <string>

#include "RovaReaderControls.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CFileReaderBase : public platform::ComObject<IRovaFileReader, IRovaFileReader2> {
 public:
  // Also answers IRovaFileReaderAudioChannelMap with the map's own object
  // while there is one.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  // Keeps the channel map unless CloseFile drops it.
  HRESULT Close() noexcept override;
  HRESULT GetPath(const wchar_t** path) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT GetUserData(IRovaUserData** out) noexcept override;

 protected:
  explicit CFileReaderBase(IRovaLogger* logger) : log_(logger) {}
  ~CFileReaderBase() override = default;

  // Under the lock, after a close: opens the file and fills in the records.
  [[nodiscard]] virtual HRESULT OpenFile(const wchar_t* path, UINT flags, platform::Event* cancel) = 0;
  // Under the lock: drops what the format class made; the records go after.
  virtual void CloseFile() = 0;
  // CloseFile, then the path, the records and the user data.
  void CloseLocked();

  const CRovaLog log_;
  CCritSec lock_;
  std::wstring path_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  platform::ComPtr<IRovaVideoStreamInfo> videoStreamInfo_;
  platform::ComPtr<IRovaAudioInfo> audioInfo_;
  platform::ComPtr<IRovaAudioStreamInfo> audioStreamInfo_;
  platform::ComPtr<IRovaFileReaderAudioChannelMap> channelMap_;
  platform::ComPtr<IRovaUserData> userData_;
};
