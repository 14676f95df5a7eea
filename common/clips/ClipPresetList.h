#pragma once
// The presets an importer's clip record belongs to, in the order they were
// added, each GUID once. Entries stay in place while the list grows, so
// handed-out names stay valid.
//
// Threads: one thread at a time, as the record that holds it.

#include <deque>
#include <string>

#include "platform/com/Guid.h"
#include "platform/win/Types.h"

class CClipPresetList {
 public:
  ULONG Count() const noexcept { return static_cast<ULONG>(presets_.size()); }
  // Null past the end.
  LPCWSTR Name(ULONG index) const noexcept;
  // An all-zero GUID past the end.
  const GUID* Id(ULONG index) const noexcept;

  void Clear() noexcept { presets_.clear(); }
  // Adds nothing when a preset of that GUID is listed; a null name is an
  // empty one. Throws std::bad_alloc.
  void Add(LPCWSTR name, const GUID& id);

 private:
  struct Preset {
    std::wstring name;
    GUID id;
  };

  std::deque<Preset> presets_;
};
