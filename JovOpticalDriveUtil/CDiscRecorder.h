#pragma once
// One optical recorder: its identity, profiles and volume paths, exclusive
// access and the tray. Every call of the drive keeps its result as the last
// result; text getters give empty texts without a drive.

#include <memory>
#include <string>
#include <vector>

#include "platform/imapi/Imapi.h"

class CDiscRecorder {
 public:
  virtual ~CDiscRecorder() = default;
};

class CDiscRecorderImpl : public CDiscRecorder {
 public:
  [[nodiscard]] virtual HRESULT GetLastResult() const { return result_; }
  virtual std::shared_ptr<platform::imapi::DiscRecorder> GetInterface() const { return recorder_; }
  virtual std::wstring GetUniqueId() const { return uniqueId_; }
  // Binds the drive, then reads its profiles and volume paths; the first
  // failing result, or S_OK.
  [[nodiscard]] virtual HRESULT Initialize(const std::wstring& uniqueId);
  // 1 when one of the supported profiles can be written.
  virtual int CanWrite() const;
  // The client name must be 1 to 63 letters, digits, spaces or , - . : ; _
  // (else 0 without asking the drive); 1 on success.
  virtual int AcquireExclusiveAccess(bool force, const std::wstring& clientName);
  virtual int ReleaseExclusiveAccess();
  virtual std::wstring GetExclusiveAccessOwner();
  virtual int EjectMedia();
  virtual int CloseTray();
  virtual int EnableMcn();
  virtual int DisableMcn();
  virtual LONG GetLegacyDeviceNumber();
  virtual std::wstring GetProductId();
  virtual std::wstring GetProductRevision();
  virtual std::wstring GetVendorId();
  virtual std::wstring GetVolumeName();
  virtual size_t GetVolumePathCount() const { return volumePaths_.size(); }
  virtual std::wstring GetVolumePath(size_t index) const;
  virtual size_t GetProfileCount() const { return profiles_.size(); }
  virtual LONG GetProfile(size_t index) const;

 private:
  int Succeeded(HRESULT result);
  std::wstring Text(HRESULT (platform::imapi::DiscRecorder::*getter)(std::wstring&));

  std::shared_ptr<platform::imapi::DiscRecorder> recorder_;
  std::vector<std::wstring> volumePaths_;
  HRESULT result_ = S_OK;
  std::wstring uniqueId_;
  std::vector<LONG> profiles_;
};

// Whether the client name is one a drive accepts for exclusive access.
bool IsValidClientName(const std::wstring& name);
