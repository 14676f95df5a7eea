#pragma once
// The reader callers get: it picks a concrete reader for each file by its
// extension and the open flags, checks the file against the allowed
// formats, forwards every call to that reader, and paints masks and
// attaches overlays on the way back from a video read.
// Threads: opening and closing exclude every other call; the calls in
// between run side by side, each reader keeping its own state safe, so a
// sound read need not wait for a picture's decode.

#include <shared_mutex>
#include <string_view>
#include <vector>

#include "RovaReader/bridge/FileFamily.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "RovaReaderControls.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CReaderBridge final
    : public platform::ComObject<IRovaFileReader, IRovaFileReader2, IRovaFileReader3, IRovaFileReader4> {
 public:
  CReaderBridge(ReaderFactories factories, IRovaLogger* logger);
  ~CReaderBridge() override;

  // The mask and overlay controls, and every interface the bridge does not
  // have, come from the objects behind it.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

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

  HRESULT IsSupportedExtension(const wchar_t* pathOrExtension) noexcept override;

  HRESULT AddAllowedVideoFormats(const UINT* codes, INT count) noexcept override;
  HRESULT AddAllowedAudioFormats(const UINT* codes, INT count) noexcept override;
  HRESULT AddAllowedContainerFormats(const UINT* codes, INT count) noexcept override;
  HRESULT ClearAllowedVideoFormats() noexcept override;
  HRESULT ClearAllowedAudioFormats() noexcept override;
  HRESULT ClearAllowedContainerFormats() noexcept override;

 private:
  struct OpenRequest {
    const wchar_t* path;
    UINT flags;
    ID3D11Device* device;
    platform::Event* cancel;

    OpenRequest With(UINT otherFlags) const { return {path, otherFlags, device, cancel}; }
  };

  [[nodiscard]] HRESULT Dispatch(const OpenRequest& request);
  [[nodiscard]] HRESULT OpenMpegFamily(const OpenRequest& request);
  [[nodiscard]] HRESULT OpenMatroska(const OpenRequest& request);
  [[nodiscard]] HRESULT OpenWithSdk(const OpenRequest& request);
  [[nodiscard]] HRESULT OpenStill(FileFamily family, const OpenRequest& request);
  [[nodiscard]] HRESULT TryReader(ReaderKind kind, const OpenRequest& request);
  [[nodiscard]] HRESULT CheckAllowedFormats(std::wstring_view path);
  [[nodiscard]] HRESULT AttachControls();
  void CloseLocked();
  void WakeInner();
  [[nodiscard]] HRESULT ApplyMasks(INT frame, IRovaVideoFrame* destination);
  void AttachOverlays(INT frame, IRovaVideoFrame* destination);

  template <typename Call>
  [[nodiscard]] HRESULT Forward(Call call);

  const ReaderFactories factories_;
  const CRovaLog log_;
  // Held exclusively while the inner reader and the controls change.
  std::shared_mutex lock_;
  platform::ComPtr<IRovaFileReader> inner_;
  platform::ComPtr<IRovaFileReaderMaskControl> masks_;
  platform::ComPtr<IRovaFileReaderImageOverlayControl> overlays_;
  // Set before Open from the opening thread, so they take no lock.
  std::vector<UINT> allowedVideo_;
  std::vector<UINT> allowedAudio_;
  std::vector<UINT> allowedContainers_;
};
