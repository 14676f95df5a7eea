#pragma once
// A vendor's probe result: one slot per codec, empty or owning one
// capability record. Written only by the vendor's probe, under its lock;
// read afterwards without one.

#include <cstddef>
#include <memory>
#include <vector>

#include "HwEncodeProbe.h"

class CEncCheckerCache {
 public:
  explicit CEncCheckerCache(std::size_t slots) : slots_(slots) {}
  virtual ~CEncCheckerCache() = default;
  CEncCheckerCache(const CEncCheckerCache&) = delete;
  CEncCheckerCache& operator=(const CEncCheckerCache&) = delete;

  // Fills the slots; the answer is what the slots hold.
  virtual void Probe() = 0;

  bool Has(std::size_t slot) const { return slot < slots_.size() && slots_[slot]; }
  [[nodiscard]] bool Copy(std::size_t slot, HW_ENCODER_CAPS* caps) const {
    if (!Has(slot) || !caps) return false;
    *caps = *slots_[slot];
    return true;
  }

 protected:
  HW_ENCODER_CAPS& Create(std::size_t slot) {
    slots_[slot] = std::make_unique<HW_ENCODER_CAPS>();
    return *slots_[slot];
  }

 private:
  std::vector<std::unique_ptr<HW_ENCODER_CAPS>> slots_;
};
