#pragma once
// Optical recorders for tests: a provider that serves scripted drives and
// media and records what the drive library asked of them. Installed for the
// life of the object.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/imapi/Imapi.h"

struct FakeDrive {
  std::wstring id;
  std::vector<LONG> profiles;
  std::vector<std::wstring> volumePaths;
  std::wstring product = L"DVD RW DRIVE";
  bool initializeFails = false;
  // The medium: no physical type means an empty drive.
  bool hasMedia = true;
  LONG mediaType = 0;
  bool statusFails = false;
  bool blank = false;
  bool eraseFails = false;

  // What happened to it.
  int erases = 0;
  int ejects = 0;
  int exclusiveAcquired = 0;
  int exclusiveReleased = 0;
  std::wstring lastClientName;
};

class FakeImapi final : public platform::imapi::Provider {
 public:
  FakeImapi() { platform::imapi::SetProvider(this); }
  ~FakeImapi() override { platform::imapi::SetProvider(nullptr); }
  FakeImapi(const FakeImapi&) = delete;
  FakeImapi& operator=(const FakeImapi&) = delete;

  FakeDrive& Add(const std::wstring& id, std::vector<LONG> profiles, std::vector<std::wstring> volumePaths = {});
  FakeDrive& Drive(const std::wstring& id) { return *drives_.at(id); }
  bool masterFails = false;
  bool itemFails = false;

  HRESULT CreateDiscMaster(std::unique_ptr<platform::imapi::DiscMaster>& out) override;
  HRESULT InitializeDiscRecorder(const std::wstring& uniqueId,
                                 std::shared_ptr<platform::imapi::DiscRecorder>& out) override;
  HRESULT CreateDiscFormatData(std::unique_ptr<platform::imapi::DiscFormatData>& out) override;
  HRESULT CreateDiscFormatErase(std::unique_ptr<platform::imapi::DiscFormatErase>& out) override;

 private:
  std::vector<std::wstring> order_;
  std::map<std::wstring, std::unique_ptr<FakeDrive>> drives_;
};
