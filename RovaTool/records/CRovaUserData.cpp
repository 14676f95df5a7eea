#include "RovaTool/records/CRovaUserData.h"

#include "RovaTool/records/CloneRecord.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

#include <iterator>

HRESULT CRovaUserData::Create(IRovaUserData** out, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaUserData>(out, platform::NoInit{}, logger);
}

CRovaUserData::CRovaUserData(IRovaLogger* logger) : log_(logger) {}

INT CRovaUserData::GetCount() noexcept { return static_cast<INT>(entries_.size()); }

// Walks the map from its start, so the cost grows with the index. With keys 7 and 3 stored, index
// 0 is key 3. An index out of range gives end(), which callers must test before use.
std::map<INT, UINT64>::iterator CRovaUserData::EntryAt(INT index) {
  if (index < 0 || index >= GetCount()) return entries_.end();
  return std::next(entries_.begin(), index);
}

HRESULT CRovaUserData::GetAt(INT index, INT* key, UINT64* value) noexcept try {
  const auto entry = EntryAt(index);
  if (entry == entries_.end()) return E_INVALIDARG;
  if (key) *key = entry->first;
  if (value) *value = entry->second;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaUserData::RemoveAt(INT index) noexcept try {
  const auto entry = EntryAt(index);
  if (entry == entries_.end()) return E_INVALIDARG;
  entries_.erase(entry);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaUserData::GetValue(INT key, UINT64* value) noexcept try {
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return E_INVALIDARG;
  return platform::WriteOut(value, entry->second);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaUserData::SetValue(INT key, UINT64 value) noexcept {
  return platform::GuardResult([&] {
    entries_[key] = value;
    return S_OK;
  });
}

HRESULT CRovaUserData::Remove(INT key) noexcept try { return entries_.erase(key) ? S_OK : S_FALSE; } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaUserData::Clear() noexcept {
  entries_.clear();
  return S_OK;
}

HRESULT CRovaUserData::Clone(IRovaUserData** out) noexcept try {
  return CloneRecord<IRovaUserData>(this, out, [this](IRovaUserData** copy) { return Create(copy, log_.Get()); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaUserData::CopyTo(IRovaUserData* destination) noexcept {
  if (!destination) return E_POINTER;
  // Copying a bag onto itself would clear it before reading it.
  if (destination == this) return S_OK;
  destination->Clear();
  for (const auto& [key, value] : entries_) {
    const HRESULT hr = destination->SetValue(key, value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaUserData(IRovaUserData** out, IRovaLogger* logger) {
  return CRovaUserData::Create(out, logger);
}
