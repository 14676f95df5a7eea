#pragma once
// What the encode-format preset query tests share: a schema probe that
// found every optional group, and a preset's table, codes and extension
// as one line.

#include <gtest/gtest.h>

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
  EXPECT_EQ(preset->GetEncoderTable(&table, &id), S_OK);
  // The codes and the extension are written with or without the records;
  // the answers say whether there is one.
  const HRESULT videoAnswer = preset->GetVideoEncodeParam(&video, &record);
  EXPECT_EQ(videoAnswer, record ? S_OK : E_FAIL);
  const HRESULT audioAnswer = preset->GetAudioEncodeParam(&audio, &record);
  EXPECT_EQ(audioAnswer, record ? S_OK : S_FALSE) << "a database preset without an audio record";
  const HRESULT containerAnswer = preset->GetContainerParam(&container, &record, &ext);
  EXPECT_EQ(containerAnswer, record ? S_OK : E_FAIL);
  char codes[64];
  std::snprintf(codes, sizeof codes, "%x|%x|%x", static_cast<unsigned>(video), static_cast<unsigned>(audio),
                static_cast<unsigned>(container));
  return std::to_string(table) + "|" + std::to_string(id) + "|" + codes + "|" + platform::WideToUtf8(ext) + "\n";
}

// The record of the preset's video, audio or container, as Record, or null
// when the preset has none; the getter's answer must say which.
template <typename Record>
const Record* VideoRecord(ITeskDBEncoderSetting* preset) {
  INT code = 0;
  void* record = nullptr;
  const HRESULT answer = preset->GetVideoEncodeParam(&code, &record);
  EXPECT_EQ(answer, record ? S_OK : E_FAIL);
  return static_cast<const Record*>(record);
}
template <typename Record>
const Record* AudioRecord(ITeskDBEncoderSetting* preset) {
  INT code = 0;
  void* record = nullptr;
  const HRESULT answer = preset->GetAudioEncodeParam(&code, &record);
  EXPECT_EQ(answer, record ? S_OK : S_FALSE) << "a database preset without an audio record";
  return static_cast<const Record*>(record);
}
template <typename Record>
const Record* ContainerRecord(ITeskDBEncoderSetting* preset) {
  INT code = 0;
  void* record = nullptr;
  LPCWSTR ext = nullptr;
  const HRESULT answer = preset->GetContainerParam(&code, &record, &ext);
  EXPECT_EQ(answer, record ? S_OK : E_FAIL);
  return static_cast<const Record*>(record);
}
