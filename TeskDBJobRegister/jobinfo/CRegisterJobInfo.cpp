#include "TeskDBJobRegister/jobinfo/CRegisterJobInfo.h"

#include "TeskDBJobRegister/jobinfo/CRegisterNetConnectionInfo.h"
#include "TeskDBJobRegister/jobinfo/CRegisterSourceInfo.h"
#include "TeskDBJobRegister/jobinfo/CRegisterSovRegistrationInfo.h"
#include "TeskDBJobRegister/jobinfo/ListIndex.h"
#include "platform/com/Boundary.h"

namespace {

// Hands out a listed object with a reference of the caller's.
template <typename Interface>
HRESULT GetListed(const std::vector<platform::ComPtr<Interface>>& list, INT index, Interface** out) noexcept {
  if (!out || !IsListIndex(index, list.size())) return E_INVALIDARG;
  list[static_cast<std::size_t>(index)].CopyTo(out);
  return S_OK;
}

template <typename Interface>
HRESULT Append(std::vector<platform::ComPtr<Interface>>& list, Interface* object) noexcept {
  if (!object) return E_INVALIDARG;
  return platform::GuardResult([&] {
    list.emplace_back(object);
    return S_OK;
  });
}

}  // namespace

HRESULT CRegisterJobInfo::Create(ITeskDBRegisterJobInfo** out) noexcept {
  if (!out) return E_INVALIDARG;
  return platform::CreateComObject<CRegisterJobInfo>(out, platform::NoInit{});
}

HRESULT CRegisterJobInfo::SetEncoder(INT table, INT id) noexcept {
  encoderTable_ = table;
  encoderId_ = id;
  return S_OK;
}

HRESULT CRegisterJobInfo::GetEncoder(INT* table, INT* id) noexcept {
  if (!table || !id) return E_INVALIDARG;
  *table = encoderTable_;
  *id = encoderId_;
  return S_OK;
}

HRESULT CRegisterJobInfo::SetDestination(LPCWSTR path, INT overwrite) noexcept {
  const HRESULT hr = destination_.Set(path);
  if (FAILED(hr)) return hr;
  overwrite_ = overwrite;
  return S_OK;
}

HRESULT CRegisterJobInfo::GetDestination(LPCWSTR* path, INT* overwrite) noexcept {
  if (!path || !overwrite) return E_INVALIDARG;
  *path = destination_.Get();
  *overwrite = overwrite_;
  return S_OK;
}

HRESULT CRegisterJobInfo::CreateSourceInfo(ITeskDBRegisterSourceInfo** source) noexcept {
  return CRegisterSourceInfo::Create(source);
}

HRESULT CRegisterJobInfo::AddSourceInfo(ITeskDBRegisterSourceInfo* source) noexcept { return Append(sources_, source); }

HRESULT CRegisterJobInfo::ClearSourceInfo() noexcept {
  sources_.clear();
  return S_OK;
}

HRESULT CRegisterJobInfo::GetSourceInfo(INT index, ITeskDBRegisterSourceInfo** source) noexcept {
  return GetListed(sources_, index, source);
}

HRESULT CRegisterJobInfo::CreateNetConnectionInfo(ITeskDBRegisterNetConnectionInfo** connection) noexcept {
  return CRegisterNetConnectionInfo::Create(connection);
}

HRESULT CRegisterJobInfo::AddNetConnectionInfo(ITeskDBRegisterNetConnectionInfo* connection) noexcept {
  return Append(connections_, connection);
}

HRESULT CRegisterJobInfo::ClearNetConnectionInfo() noexcept {
  connections_.clear();
  return S_OK;
}

HRESULT CRegisterJobInfo::GetNetConnectionInfo(INT index, ITeskDBRegisterNetConnectionInfo** connection) noexcept {
  return GetListed(connections_, index, connection);
}

HRESULT CRegisterJobInfo::AddPostAction(INT table, INT id) noexcept {
  return platform::GuardResult([&] {
    postActions_.push_back({table, id});
    return S_OK;
  });
}

HRESULT CRegisterJobInfo::ClearPostActions() noexcept {
  postActions_.clear();
  return S_OK;
}

HRESULT CRegisterJobInfo::GetPostAction(INT index, INT* table, INT* id) noexcept {
  if (!table || !id || !IsListIndex(index, postActions_.size())) return E_INVALIDARG;
  const PostAction& action = postActions_[static_cast<std::size_t>(index)];
  *table = action.table;
  *id = action.id;
  return S_OK;
}

HRESULT CRegisterJobInfo::AddNetConnectionId(INT id) noexcept {
  return platform::GuardResult([&] {
    connectionIds_.push_back(id);
    return S_OK;
  });
}

HRESULT CRegisterJobInfo::ClearNetConnectionIds() noexcept {
  connectionIds_.clear();
  return S_OK;
}

HRESULT CRegisterJobInfo::GetNetConnectionId(INT index, INT* id) noexcept {
  if (!id || !IsListIndex(index, connectionIds_.size())) return E_INVALIDARG;
  *id = connectionIds_[static_cast<std::size_t>(index)];
  return S_OK;
}

HRESULT CRegisterJobInfo::CreateSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo** registration) noexcept {
  return CRegisterSovRegistrationInfo::Create(registration);
}

HRESULT CRegisterJobInfo::SetSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo* registration) noexcept {
  registration_ = platform::ComPtr<ITeskDBRegisterSovRegistrationInfo>(registration);
  return S_OK;
}

HRESULT CRegisterJobInfo::GetSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo** registration) noexcept {
  if (!registration) return E_INVALIDARG;
  if (!registration_) {
    *registration = nullptr;
    return E_FAIL;
  }
  registration_.CopyTo(registration);
  return S_OK;
}

HRESULT CRegisterJobInfo::AddRelationalFile(LPCWSTR path, INT useFileCopy) noexcept {
  if (!FitsJobText(path)) return E_INVALIDARG;
  return platform::GuardResult([&] {
    RelationalFile& file = relationalFiles_.emplace_back();
    (void)file.path.Set(path);  // fits: checked above
    file.useFileCopy = useFileCopy;
    return S_OK;
  });
}

HRESULT CRegisterJobInfo::ClearRelationalFiles() noexcept {
  relationalFiles_.clear();
  return S_OK;
}

HRESULT CRegisterJobInfo::GetRelationalFile(INT index, LPCWSTR* path, INT* useFileCopy) noexcept {
  if (!path || !useFileCopy || !IsListIndex(index, relationalFiles_.size())) return E_INVALIDARG;
  const RelationalFile& file = relationalFiles_[static_cast<std::size_t>(index)];
  *path = file.path.Get();
  *useFileCopy = file.useFileCopy;
  return S_OK;
}
