#pragma once
// The profile side of the Windows Media Format SDK stand-in for writing:
// the profile manager with its codec information (IWMProfileManager,
// IWMCodecInfo), the profile (IWMProfile) and a stream configuration
// (IWMStreamConfig with IWMVideoMediaProps, IWMPropertyVault and
// IWMStreamConfig2 folded in). The codecs offered are those libavcodec
// encodes: Windows Media Video 8 ('WMV2') and Windows Media Audio 2
// (tag 0x161) at 16 bits, 1 or 2 channels. 'WMV3', 'WVC1' and Windows
// Media Audio Professional have no Linux encoder and are not offered.
// Threads: no lock; one thread at a time.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wmf/WmfTypes.h"

namespace platform::wmf {

struct WmStreamConfig {
  GUID streamType{};  // WMMEDIATYPE_Video or WMMEDIATYPE_Audio
  WORD streamNumber = 0;
  std::wstring streamName;
  std::wstring connectionName;
  DWORD bitrate = 0;
  WM_MEDIA_TYPE mediaType{};  // the compressed format
  // IWMVideoMediaProps: 0 (fastest) to 100 (best picture), and the
  // largest distance of two key frames in 100 ns units (0: the codec's).
  DWORD quality = 50;
  REFERENCE_TIME maxKeyFrameSpacing = 0;
  // IWMPropertyVault: "_VBRENABLED" (0 or 1), "_VBRQUALITY" (1 to 100),
  // "_RMAX", "_BMAX", as 32-bit values.
  std::map<std::wstring, DWORD> properties;
  // IWMStreamConfig2::AddDataUnitExtension: the sample extensions the
  // stream's samples may carry, with their sizes in bytes.
  std::map<GUID, WORD> dataUnitExtensions;
};

class WmProfile {
 public:
  // A fresh configuration of that type with the next free stream number.
  [[nodiscard]] HRESULT CreateNewStream(REFGUID streamType, WmStreamConfig* config) const;
  // E_INVALIDARG for a type other than video and audio, a format not
  // offered, or a number already used.
  [[nodiscard]] HRESULT AddStream(const WmStreamConfig& config);
  DWORD GetStreamCount() const { return static_cast<DWORD>(streams_.size()); }
  const std::vector<WmStreamConfig>& Streams() const { return streams_; }

 private:
  std::vector<WmStreamConfig> streams_;
};

class WmProfileManager {
 public:
  // E_INVALIDARG for a version other than WMT_VER_9_0.
  [[nodiscard]] HRESULT CreateEmptyProfile(DWORD version, std::shared_ptr<WmProfile>* profile) const;
  // IWMCodecInfo: codecs of a major type, their formats in order.
  [[nodiscard]] HRESULT GetCodecInfoCount(REFGUID streamType, DWORD* count) const;
  HRESULT GetCodecFormatCount(REFGUID streamType, DWORD codec, DWORD* count) const;
  [[nodiscard]] HRESULT GetCodecFormat(REFGUID streamType, DWORD codec, DWORD format, WmStreamConfig* config) const;
};

[[nodiscard]] HRESULT WMCreateProfileManager(std::unique_ptr<WmProfileManager>& out);

}  // namespace platform::wmf
