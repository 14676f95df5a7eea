#pragma once
// What the encode-format preset query tests share: a schema probe that
// found every optional group, and a preset's table, codes and extension
// as one line.

#include <cstdio>
#include <string>

#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"
#include "platform/text/Utf.h"

inline _TeskDBSchemaInfo NewSchema() {
  _TeskDBSchemaInfo schema;
  INT* flags = reinterpret_cast<INT*>(&schema);
  for (std::size_t i = 0; i < sizeof schema / sizeof(INT); ++i) flags[i] = 1;
  return schema;
}

// "table|id|video|audio|container|ext", codes in hex.
inline std::string FormatLine(ITeskDBEncoderSetting* preset) {
  INT table = -1, id = -1, video = 0, audio = 0, container = 0;
  void* record = nullptr;
  LPCWSTR ext = nullptr;
  preset->GetEncoderTable(&table, &id);
  preset->GetVideoEncodeParam(&video, &record);
  preset->GetAudioEncodeParam(&audio, &record);
  preset->GetContainerParam(&container, &record, &ext);
  char codes[64];
  std::snprintf(codes, sizeof codes, "%x|%x|%x", static_cast<unsigned>(video), static_cast<unsigned>(audio),
                static_cast<unsigned>(container));
  return std::to_string(table) + "|" + std::to_string(id) + "|" + codes + "|" + platform::WideToUtf8(ext) + "\n";
}

// The record of the preset's video, audio or container, as Record.
template <typename Record>
const Record* VideoRecord(ITeskDBEncoderSetting* preset) {
  INT code = 0;
  void* record = nullptr;
  preset->GetVideoEncodeParam(&code, &record);
  return static_cast<const Record*>(record);
}
template <typename Record>
const Record* AudioRecord(ITeskDBEncoderSetting* preset) {
  INT code = 0;
  void* record = nullptr;
  preset->GetAudioEncodeParam(&code, &record);
  return static_cast<const Record*>(record);
}
template <typename Record>
const Record* ContainerRecord(ITeskDBEncoderSetting* preset) {
  INT code = 0;
  void* record = nullptr;
  LPCWSTR ext = nullptr;
  preset->GetContainerParam(&code, &record, &ext);
  return static_cast<const Record*>(record);
}
