#pragma once
// The image-mastering calls the drive library makes, over libburn: the disc
// master lists the optical recorders, a recorder answers for its drive, the
// data format for the medium in it, the erase format blanks it. Results are
// HRESULTs as the system's interfaces return them. The provider that makes
// these objects is libburn's unless a test installs its own. One thread at a
// time.

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Result.h"
#include "platform/win/Types.h"

namespace platform::imapi {

// IMAPI_FORMAT2_DATA_MEDIA_STATE bits.
constexpr LONG kMediaStateBlank = 0x2;
constexpr LONG kMediaStateAppendable = 0x4;
constexpr LONG kMediaStateFinal = 0x4000;
constexpr LONG kMediaStateUnsupported = 0x8000;

class DiscRecorder {
 public:
  virtual ~DiscRecorder() = default;
  // The drive's unique identifier ("/dev/sr0").
  virtual std::wstring UniqueId() const = 0;
  [[nodiscard]] virtual HRESULT SupportedProfiles(std::vector<LONG>& profiles) = 0;
  // Where the medium in the drive is mounted; none when it is not.
  [[nodiscard]] virtual HRESULT VolumePathNames(std::vector<std::wstring>& paths) = 0;
  virtual HRESULT AcquireExclusiveAccess(bool force, const std::wstring& clientName) = 0;
  [[nodiscard]] virtual HRESULT ReleaseExclusiveAccess() = 0;
  virtual HRESULT ExclusiveAccessOwner(std::wstring& owner) = 0;
  [[nodiscard]] virtual HRESULT EjectMedia() = 0;
  virtual HRESULT CloseTray() = 0;
  [[nodiscard]] virtual HRESULT EnableMcn() = 0;
  virtual HRESULT DisableMcn() = 0;
  [[nodiscard]] virtual HRESULT LegacyDeviceNumber(LONG& number) = 0;
  virtual HRESULT ProductId(std::wstring& text) = 0;
  [[nodiscard]] virtual HRESULT ProductRevision(std::wstring& text) = 0;
  virtual HRESULT VendorId(std::wstring& text) = 0;
  [[nodiscard]] virtual HRESULT VolumeName(std::wstring& text) = 0;
};

class DiscMaster {
 public:
  virtual ~DiscMaster() = default;
  [[nodiscard]] virtual HRESULT IsSupportedEnvironment(bool& supported) = 0;
  virtual HRESULT Count(LONG& count) = 0;
  [[nodiscard]] virtual HRESULT Item(LONG index, std::wstring& uniqueId) = 0;
};

// What the data and erase formats share: bound to one recorder under a
// client name.
class DiscFormat {
 public:
  virtual ~DiscFormat() = default;
  [[nodiscard]] virtual HRESULT IsRecorderSupported(DiscRecorder& recorder, bool& supported) = 0;
  virtual HRESULT PutRecorder(std::shared_ptr<DiscRecorder> recorder) = 0;
  [[nodiscard]] virtual HRESULT PutClientName(const std::wstring& name) = 0;
};

class DiscFormatData : public DiscFormat {
 public:
  // IMAPI_MEDIA_PHYSICAL_TYPE of the medium in the drive.
  [[nodiscard]] virtual HRESULT CurrentPhysicalMediaType(LONG& type) = 0;
  virtual HRESULT CurrentMediaStatus(LONG& state) = 0;
  [[nodiscard]] virtual HRESULT MediaHeuristicallyBlank(bool& blank) = 0;
  virtual HRESULT FreeSectorsOnMedia(LONG& sectors) = 0;
  [[nodiscard]] virtual HRESULT TotalSectorsOnMedia(LONG& sectors) = 0;
};

class DiscFormatErase : public DiscFormat {
 public:
  // The quick erase.
  [[nodiscard]] virtual HRESULT EraseMedia() = 0;
};

class Provider {
 public:
  virtual ~Provider() = default;
  [[nodiscard]] virtual HRESULT CreateDiscMaster(std::unique_ptr<DiscMaster>& out) = 0;
  // A recorder object, not yet bound to a drive.
  [[nodiscard]] virtual HRESULT InitializeDiscRecorder(const std::wstring& uniqueId,
                                                       std::shared_ptr<DiscRecorder>& out) = 0;
  [[nodiscard]] virtual HRESULT CreateDiscFormatData(std::unique_ptr<DiscFormatData>& out) = 0;
  [[nodiscard]] virtual HRESULT CreateDiscFormatErase(std::unique_ptr<DiscFormatErase>& out) = 0;
};

// libburn's provider, or the one a test installed.
Provider& CurrentProvider();
// Installs a test's provider; null puts libburn's back.
void SetProvider(Provider* provider);

// IMAPI_MEDIA_PHYSICAL_TYPE of an MMC profile number (0 for none known).
LONG MediaTypeOfProfile(int profile);

}  // namespace platform::imapi
