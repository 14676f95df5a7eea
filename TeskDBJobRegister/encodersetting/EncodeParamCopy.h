#pragma once
// The private copies of encode settings records a preset keeps, chosen by
// the record's format code.

#include <cstring>
#include <memory>

#include "platform/win/Types.h"

// A copy of one settings record of the type a format code names.
using EncodeParamRecord = std::unique_ptr<void, void (*)(void*)>;

template <typename Record>
EncodeParamRecord CopyEncodeParam(const void* source) {
  auto* copy = new Record;
  std::memcpy(static_cast<void*>(copy), source, sizeof(Record));
  return EncodeParamRecord(copy, [](void* record) { delete static_cast<Record*>(record); });
}

struct KeptEncodeParam {
  INT code = 0;
  EncodeParamRecord record{nullptr, nullptr};
};

// The code as the preset keeps it and a copy of the record it names. A code
// the table does not know becomes the none code of its kind, without a
// record; so does a code that names no record (PCM, no video stream). A
// known code given without a record is kept without one.
KeptEncodeParam KeepVideoEncodeParam(INT code, const void* record);
KeptEncodeParam KeepAudioEncodeParam(INT code, const void* record);
KeptEncodeParam KeepContainerParam(INT code, const void* record);
