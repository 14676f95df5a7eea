#pragma once
// One encode settings record of a preset, of the type its format code names,
// owned by the preset that keeps it. Empty when the preset has none.

#include <memory>

class PresetRecord {
 public:
  PresetRecord() = default;

  template <typename Record>
  static PresetRecord CopyOf(const Record& record) {
    return PresetRecord(std::make_shared<const Record>(record));
  }

  // Null when empty. Callers read the record through the pointer only.
  void* Get() const { return const_cast<void*>(record_.get()); }

 private:
  explicit PresetRecord(std::shared_ptr<const void> record) : record_(std::move(record)) {}

  std::shared_ptr<const void> record_;
};
