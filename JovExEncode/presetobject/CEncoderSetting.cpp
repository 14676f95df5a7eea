/*
 * Keeps the fields of one preset and answers the getters from them. Names, records and formats are
 * handed out as pointers into the object or its shared records, not as copies, so a caller must
 * hold the preset while using them. A null out pointer gives E_INVALIDARG in the getters, and a
 * missing record or format gives E_FAIL with a null pointer. A change of encode device produces a
 * second preset and leaves this one as it was.
 */
#include "JovExEncode/presetobject/CEncoderSetting.h"

#include <utility>

#include "RovaFileReader.h"
#include "TeskEncodeParam.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"

namespace {

// Points *out at the value inside the member itself, so nothing is allocated and the caller must
// not free it.
template <typename Value>
[[nodiscard]] HRESULT GetOptional(std::optional<Value>& value, Value** out) {
  if (!out) return E_INVALIDARG;
  *out = value ? &*value : nullptr;
  return value ? S_OK : E_FAIL;
}

// The code is written even when the record is empty, so a caller can still learn the format from
// an E_FAIL answer.
[[nodiscard]] HRESULT GetRecord(INT code, const PresetRecord& record, INT* codeOut, void** recordOut) {
  if (!codeOut || !recordOut) return E_INVALIDARG;
  *codeOut = code;
  *recordOut = record.Get();
  return *recordOut ? S_OK : E_FAIL;
}

// The cast is unchecked: Record must be the type that CopyOf stored, and the record must not be
// empty. The stored record may be shared with other presets, so the device is set on a copy.
template <typename Record>
PresetRecord WithDevice(const PresetRecord& record, INT device) {
  Record copy = *static_cast<const Record*>(record.Get());
  copy.EncodeDevice = device;
  return PresetRecord::CopyOf(copy);
}

}  // namespace

// The file name is taken from fields_, since the parameter has already been moved from. This
// relies on fields_ being declared before fileName_.
CEncoderSetting::CEncoderSetting(Fields fields)
    : fields_(std::move(fields)), fileName_(platform::WideFromPath(platform::PathFromWide(fields_.path).filename())) {}

HRESULT CEncoderSetting::CreateInstance(Fields fields, ITeskDBEncoderSetting** out) {
  return platform::CreateComObject<CEncoderSetting, ITeskDBEncoderSetting>(out, platform::NoInit{}, std::move(fields));
}

HRESULT CEncoderSetting::GetEncoderTable(INT* table, INT* id) noexcept {
  if (!table || !id) return E_INVALIDARG;
  *table = fields_.table;
  *id = 0;
  return S_OK;
}

HRESULT CEncoderSetting::GetName(LPCWSTR* name) noexcept {
  if (!name) return E_INVALIDARG;
  *name = fields_.name.c_str();
  return S_OK;
}

// The empty text is a literal, so the pointer stays valid even after the preset is gone.
HRESULT CEncoderSetting::GetComment(LPCWSTR* comment) noexcept {
  if (!comment) return E_INVALIDARG;
  *comment = L"";
  return S_OK;
}

HRESULT CEncoderSetting::GetDisplayPriority(INT* priority) noexcept {
  if (!priority) return E_INVALIDARG;
  *priority = fields_.displayPriority;
  return S_OK;
}

HRESULT CEncoderSetting::GetVideoEncodeParam(INT* code, void** record) noexcept try {
  return GetRecord(fields_.videoCode, fields_.video, code, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncoderSetting::GetVideoFormat(_TeskEncodeVideoFormatInfo** record) noexcept try {
  return GetOptional(fields_.videoFormat, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncoderSetting::GetAudioEncodeParam(INT* code, void** record) noexcept try {
  return GetRecord(fields_.audioCode, fields_.audio, code, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncoderSetting::GetAudioFormat(_TeskEncodeAudioFormatInfo** record) noexcept try {
  return GetOptional(fields_.audioFormat, record);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncoderSetting::GetContainerParam(INT* code, void** record, LPCWSTR* fileExt) noexcept try {
  if (!fileExt) return E_INVALIDARG;
  const HRESULT hr = GetRecord(fields_.containerCode, fields_.container, code, record);
  // The extension is given for an empty record too; only bad arguments leave *fileExt unwritten.
  if (hr != E_INVALIDARG) *fileExt = fields_.fileExt.c_str();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncoderSetting::GetAudioLevel(INT** dBx10) noexcept try {
  return GetOptional(fields_.audioLevel, dBx10);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncoderSetting::GetPlaybackSpeedRate(INT* percent) noexcept {
  if (!percent) return E_INVALIDARG;
  *percent = fields_.speedRate;
  return S_OK;
}

// Copying the fields shares the audio and container records with this preset, and only the video
// record is replaced. The copy can throw, and the handler turns that into a result because an
// exception leaving a noexcept function would end the process.
HRESULT CEncoderSetting::CopyWithEncodeDevice(INT device, ITeskDBEncoderSetting** out) noexcept try {
  if (!out) return E_POINTER;
  if (!fields_.video.Get()) return E_INVALIDARG;
  Fields fields = fields_;
  // The video code selects the type the untyped record is cast to. Codes without a case are
  // refused before anything is cast.
  switch (static_cast<UINT>(fields_.videoCode)) {
    case RovaVideo_H264:
      fields.video = WithDevice<TeskAvcEncodeParam>(fields_.video, device);
      break;
    case RovaVideo_Hevc:
      fields.video = WithDevice<TeskHevcEncodeParam>(fields_.video, device);
      break;
    case RovaVideo_Mpeg:
      fields.video = WithDevice<TeskM2vEncodeParam>(fields_.video, device);
      break;
    default:
      return E_INVALIDARG;
  }
  return CreateInstance(std::move(fields), out);
} catch (...) {
  return platform::ResultOfCurrentException();
}
