#pragma once
// The parameter sets of one kind, by id. The first set of an id fills its
// slot; a later different set of that id waits as the id's pending version
// (one per id: a newer one replaces it), and look-ups prefer it. An
// identical repeat changes nothing. One thread at a time.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "ZemTsRepair/h264/H264HeapObjects.h"

namespace UMC {

template <typename T>
class H264Array {
 public:
  explicit H264Array(H264_Heap_Objects& heap) : heap_(heap) {}
  H264Array(const H264Array&) = delete;
  H264Array& operator=(const H264Array&) = delete;
  ~H264Array() { Reset(); }

  void Store(std::uint32_t id, const T& value) {
    if (id >= slots_.size()) Grow(id);
    T*& slot = slots_[id];
    if (slot == nullptr) {
      slot = heap_.Allocate(value);
    } else {
      auto pending = FindPending(id);
      const T* newest = pending != pending_.end() ? pending->second : slot;
      if (*newest == value) return;
      T* copy = heap_.Allocate(value);
      if (pending != pending_.end()) {
        heap_.Free(pending->second);
        pending_.erase(pending);
      }
      try {
        pending_.emplace_back(id, copy);
      } catch (...) {
        heap_.Free(copy);
        throw;
      }
    }
    lastStoredId_ = static_cast<std::int32_t>(id);
  }

  // The pending version of id, else the stored one; null when none.
  const T* Find(std::uint32_t id) const {
    auto pending =
        std::find_if(pending_.rbegin(), pending_.rend(), [id](const auto& entry) { return entry.first == id; });
    if (pending != pending_.rend()) return pending->second;
    return id < slots_.size() ? slots_[id] : nullptr;
  }

  std::size_t PendingCount() const { return pending_.size(); }
  std::int32_t LastStoredId() const { return lastStoredId_; }

  void Reset() {
    for (auto& [id, object] : pending_) heap_.Free(object);
    pending_.clear();
    for (T*& slot : slots_) {
      heap_.Free(slot);
      slot = nullptr;
    }
    lastStoredId_ = -1;
  }

 private:
  auto FindPending(std::uint32_t id) {
    return std::find_if(pending_.begin(), pending_.end(), [id](const auto& entry) { return entry.first == id; });
  }

  void Grow(std::uint32_t id) {
    std::size_t size = std::max<std::size_t>(slots_.size(), 4);
    while (size <= id) size *= 2;
    slots_.resize(size, nullptr);
  }

  H264_Heap_Objects& heap_;
  std::vector<T*> slots_;
  std::vector<std::pair<std::uint32_t, T*>> pending_;
  std::int32_t lastStoredId_ = -1;
};

}  // namespace UMC
