/*
 * Answers the preset interfaces from public fields that a test may change between calls. The
 * getters hand out pointers to those fields or to the test's own records, never copies, so an
 * answer is good for as long as the preset and the records live. An absent value gives E_FAIL,
 * which lets a test choose between a preset's value and the default of the code that asks.
 */
#pragma once
// A preset of the encode tests: codes and records set by the test, each
// record (and each of the audio level, channel map, fades and speed)
// answered only when present.

#include <optional>

#include "TeskDBEncoderSetting.h"
#include "TeskEncodeParam.h"
#include "platform/com/ComObject.h"

class FakePreset final
    : public platform::ComObject<ITeskDBEncoderSetting, ITeskDBEncoderSetting2, ITeskDBEncoderSetting4,
                                 ITeskDBEncoderSetting6, ITeskDBEncoderSetting10> {
 public:
  INT encoderTable = 0;
  // The three default codes come without records, so a fresh preset names no usable codec or
  // container until a test sets both.
  INT videoCode = 0x10000000;
  INT audioCode = 0x20000000;
  INT containerCode = 0x40000000;
  // Not owned: the test keeps the record alive, and its type must fit the code set beside it.
  void* videoRecord = nullptr;
  void* audioRecord = nullptr;
  void* containerRecord = nullptr;
  // Held by value. A pointer given out earlier shows a later assignment too, and must not be used
  // after the value is reset.
  std::optional<_TeskEncodeVideoFormatInfo> videoFormat;
  std::optional<_TeskEncodeAudioFormatInfo> audioFormat;
  std::optional<INT> audioLevel;
  std::optional<_TeskEncodeAudioChannelMappingInfo> channelMapping;
  std::optional<_TeskEncodeAudioFadeInfo> fade;
  std::optional<INT> speed;

  HRESULT GetEncoderTable(INT* table, INT* id) noexcept override {
    *table = encoderTable;
    *id = 1;
    return S_OK;
  }
  HRESULT GetName(LPCWSTR* name) noexcept override {
    *name = L"test preset";
    return S_OK;
  }
  HRESULT GetComment(LPCWSTR* comment) noexcept override {
    *comment = L"";
    return S_OK;
  }
  HRESULT GetDisplayPriority(INT* priority) noexcept override {
    *priority = 0;
    return S_OK;
  }
  // The code is answered even when the record is missing; see Answer.
  HRESULT GetVideoEncodeParam(INT* code, void** record) noexcept override {
    return Answer(code, videoCode, record, videoRecord);
  }
  HRESULT GetVideoFormat(_TeskEncodeVideoFormatInfo** record) noexcept override {
    *record = videoFormat ? &*videoFormat : nullptr;
    return videoFormat ? S_OK : E_FAIL;
  }
  HRESULT GetAudioEncodeParam(INT* code, void** record) noexcept override {
    return Answer(code, audioCode, record, audioRecord);
  }
  HRESULT GetAudioFormat(_TeskEncodeAudioFormatInfo** record) noexcept override {
    *record = audioFormat ? &*audioFormat : nullptr;
    return audioFormat ? S_OK : E_FAIL;
  }
  // The extension is empty for every container, so a test puts it into the job's destination path
  // instead.
  HRESULT GetContainerParam(INT* code, void** record, LPCWSTR* fileExt) noexcept override {
    *fileExt = L"";
    return Answer(code, containerCode, record, containerRecord);
  }
  HRESULT GetAudioLevel(INT** dBx10) noexcept override { return Optional(audioLevel, dBx10); }
  HRESULT GetAudioChannelMapping(_TeskEncodeAudioChannelMappingInfo** record) noexcept override {
    return Optional(channelMapping, record);
  }
  HRESULT GetAudioFade(_TeskEncodeAudioFadeInfo** record) noexcept override { return Optional(fade, record); }
  // Returns the value itself instead of a pointer, and leaves the output untouched when no speed
  // is set.
  HRESULT GetPlaybackSpeedRate(INT* percent) noexcept override {
    if (!speed) return E_FAIL;
    *percent = *speed;
    return S_OK;
  }

 private:
  // Clears the output to null on failure, so a caller that looks at the pointer instead of the
  // result sees the absence too.
  template <typename Value>
  static HRESULT Optional(std::optional<Value>& value, Value** out) {
    *out = value ? &*value : nullptr;
    return value ? S_OK : E_FAIL;
  }
  // Writes the code before the result is decided. PCM sound, for instance, is asked for with code
  // 0x20000004 and a null record: the caller gets E_FAIL and still learns the code.
  static HRESULT Answer(INT* code, INT value, void** record, void* present) {
    *code = value;
    *record = present;
    return present ? S_OK : E_FAIL;
  }
};
