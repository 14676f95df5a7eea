#include "JovFilePlayer/services/fileutil/CHashSHA256.h"

#include <span>

#include "platform/crypto/Sha256.h"

namespace {

// The provider's status for a failure without a more precise cause.
constexpr int kStatusUnsuccessful = static_cast<int>(0xC0000001u);

}  // namespace

CHashBase::CHashBase(IJovLogWriter* log) : log_(log), hash_(std::make_unique<platform::crypto::Sha256>()) {
  if (!hash_->IsReady()) log_.Error(L"BCryptCreateHash failed with status: %d", kStatusUnsuccessful);
}

CHashBase::~CHashBase() = default;

void CHashBase::HashData(const BYTE* data, ULONG length) {
  if (!hash_->IsReady()) {
    log_.Error(L"Hash object is not initialized.");
    return;
  }
  if (length == 0) return;
  if (!hash_->Update(std::span<const BYTE>(data, length)))
    log_.Error(L"BCryptHashData failed with status: %d", kStatusUnsuccessful);
}

std::vector<BYTE> CHashBase::GetDigest() {
  if (!hash_->IsReady()) {
    log_.Error(L"Hash object is not initialized.");
    return {};
  }
  std::vector<BYTE> digest = hash_->Finish();
  if (digest.empty())
    log_.Error(L"BCryptFinishHash failed with status: %d", kStatusUnsuccessful);
  else if (!hash_->IsReady())
    log_.Error(L"BCryptCreateHash failed with status: %d", kStatusUnsuccessful);
  return digest;
}
