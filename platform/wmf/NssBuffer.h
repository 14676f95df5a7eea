#pragma once
// One sample (INSSBuffer, INSSBuffer3): its bytes and the sample extension
// properties it carries. The reader's samples are immutable once handed
// out, so holders on any thread may share them; the writer's are filled by
// the one owner that allocated them before it writes them.

#include <map>
#include <vector>

#include "platform/com/OutValue.h"
#include "platform/wmf/WmfTypes.h"

namespace platform::wmf {

class NssBuffer {
 public:
  explicit NssBuffer(std::vector<BYTE> bytes) : bytes_(std::move(bytes)), capacity_(bytes_.size()) {}

  [[nodiscard]] HRESULT GetBufferAndLength(const BYTE** buffer, DWORD* length) const {
    if (!buffer || !length) return E_POINTER;
    *buffer = bytes_.data();
    *length = static_cast<DWORD>(bytes_.size());
    return S_OK;
  }

  // ASF_E_NOTFOUND when the sample does not carry the property; with a null
  // value only the size is reported; E_INVALIDARG when *size is too small.
  [[nodiscard]] HRESULT GetProperty(REFGUID id, void* value, DWORD* size) const {
    if (!size) return E_POINTER;
    const auto found = properties_.find(id);
    if (found == properties_.end()) return ASF_E_NOTFOUND;
    const std::vector<BYTE>& bytes = found->second;
    if (value && *size < bytes.size()) return E_INVALIDARG;
    *size = static_cast<DWORD>(bytes.size());
    if (value) std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(value));
    return S_OK;
  }

  void SetProperty(REFGUID id, std::vector<BYTE> value) { properties_[id] = std::move(value); }

  // The writable bytes, as many as were allocated.
  [[nodiscard]] HRESULT GetBuffer(BYTE** buffer) { return platform::WriteOut(buffer, bytes_.data()); }
  DWORD GetMaxLength() const { return static_cast<DWORD>(capacity_); }
  // E_INVALIDARG above the allocated size.
  [[nodiscard]] HRESULT SetLength(DWORD length) {
    if (length > capacity_) return E_INVALIDARG;
    bytes_.resize(length);
    return S_OK;
  }

 private:
  std::vector<BYTE> bytes_;
  std::size_t capacity_;
  std::map<GUID, std::vector<BYTE>> properties_;
};

}  // namespace platform::wmf
