/*
 * Picks a video back end from a constant table and creates it. CreateVideoBackEnd reads the device
 * out of the untyped settings record, FindVideoBackEnd turns kind and device into a row, and the
 * row's routine casts the record back to its own type and calls the class. The record kind is the
 * only type information, so it must match what the pointer really points to.
 */
#include "TeskEncEngine/videobackends/VideoBackEndTable.h"

#include <iterator>

#include "TeskEncEngine/qsv/CQSVAv1Encoder.h"
#include "TeskEncEngine/qsv/CQSVAvcEncoder.h"
#include "TeskEncEngine/qsv/CQSVHevcEncoder.h"
#include "TeskEncEngine/qsv/CQSVM2vEncoder.h"
#include "TeskEncEngine/qsv/CQSVMJpegEncoder.h"
#include "TeskEncEngine/qsv/CQSVVp9Encoder.h"
#include "TeskEncEngine/vp9/CVpxEncoder.h"
#include "TeskEncodeParam.h"
#include "common/TeskLog.h"

namespace {

HRESULT CreateQsvAvc(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, void* record) {
  return CQSVAvcEncoder::CreateInstance(out, logger, format, static_cast<TeskAvcEncodeParam*>(record));
}

HRESULT CreateQsvHevc(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, void* record) {
  return CQSVHevcEncoder::CreateInstance(out, logger, format, static_cast<TeskHevcEncodeParam*>(record));
}

HRESULT CreateQsvAv1(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, void* record) {
  return CQSVAv1Encoder::CreateInstance(out, logger, format, static_cast<TeskAv1EncodeParam*>(record));
}

HRESULT CreateQsvVp9(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, void* record) {
  return CQSVVp9Encoder::CreateInstance(out, logger, format, static_cast<TeskVp9EncodeParam*>(record));
}

// Takes the same record type as CreateQsvVp9, so the two VP9 rows can be chosen by device alone
// without converting the settings.
HRESULT CreateVpx(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, void* record) {
  return CVpxEncoder::CreateInstance(out, logger, format, static_cast<TeskVp9EncodeParam*>(record));
}

HRESULT CreateQsvM2v(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, void* record) {
  return CQSVM2vEncoder::CreateInstance(out, logger, format, static_cast<TeskM2vEncodeParam*>(record));
}

HRESULT CreateQsvMJpeg(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, void* record) {
  return CQSVMJpegEncoder::CreateInstance(out, logger, format, static_cast<TeskMJpegEncodeParam*>(record));
}

// A kind with a kAnyOtherDevice row accepts every device value; one without it accepts just the
// values listed. Device 0 thus finds Quick Sync for Avc but no row for Hevc. A null routine still
// leaves the class name for the error log.
constexpr VideoBackEndRow kRows[] = {
    {VideoRecordKind::Avc, 2, L"CNvEncAvcEncoder", nullptr},
    {VideoRecordKind::Avc, 3, L"CVCEAvcEncoder", nullptr},
    {VideoRecordKind::Avc, kAnyOtherDevice, L"CQSVAvcEncoder", &CreateQsvAvc},
    {VideoRecordKind::Hevc, 1, L"CQSVHevcEncoder", &CreateQsvHevc},
    {VideoRecordKind::Hevc, 2, L"CNvEncHevcEncoder", nullptr},
    {VideoRecordKind::Hevc, 3, L"CVCEHevcEncoder", nullptr},
    {VideoRecordKind::Av1, 1, L"CQSVAv1Encoder", &CreateQsvAv1},
    {VideoRecordKind::Av1, 2, L"CNvEncAv1Encoder", nullptr},
    {VideoRecordKind::Vp9, 0, L"CVpxEncoder", &CreateVpx},
    {VideoRecordKind::Vp9, kAnyOtherDevice, L"CQSVVp9Encoder", &CreateQsvVp9},
    {VideoRecordKind::M2v, kAnyOtherDevice, L"CQSVM2vEncoder", &CreateQsvM2v},
    {VideoRecordKind::MJpeg, kAnyOtherDevice, L"CQSVMJpegEncoder", &CreateQsvMJpeg},
    {VideoRecordKind::Vfw, kAnyOtherDevice, L"CVfwEncoder", nullptr},
};

INT EncodeDeviceOf(VideoRecordKind kind, const void* record) {
  switch (kind) {
    case VideoRecordKind::Avc:
      return static_cast<const TeskAvcEncodeParam*>(record)->EncodeDevice;
    case VideoRecordKind::Hevc:
    case VideoRecordKind::Av1:
    case VideoRecordKind::Vp9:
      // The cast from void* adjusts no address, so these three records must begin with their
      // TeskVideoEncodeParam part.
      return static_cast<const TeskVideoEncodeParam*>(record)->EncodeDevice;
    default:
      // These kinds have one row each, stored under this same value, so the search finds it as an
      // exact match.
      return kAnyOtherDevice;
  }
}

}  // namespace

const VideoBackEndRow* FindVideoBackEnd(VideoRecordKind kind, INT encodeDevice) {
  const VideoBackEndRow* other = nullptr;
  for (const VideoBackEndRow& row : kRows) {
    if (row.kind != kind) continue;
    if (row.encodeDevice == encodeDevice) return &row;
    // Only remembered, so an exact match later in the table still wins: Avc with 3 returns the AMF
    // row, Avc with 7 ends on the Quick Sync one. The row is static, so the returned pointer stays
    // valid.
    if (row.encodeDevice == kAnyOtherDevice) other = &row;
  }
  return other;
}

HRESULT CreateVideoBackEnd(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, VideoRecordKind kind,
                           void* record) {
  // Must come first, because EncodeDeviceOf reads through the record unchecked.
  if (!out || !record) return E_POINTER;
  const VideoBackEndRow* row = FindVideoBackEnd(kind, EncodeDeviceOf(kind, record));
  if (!row) return E_FAIL;
  const HRESULT hr = row->create ? row->create(out, logger, format, record) : E_NOTIMPL;
  // Also reached for E_NOTIMPL, so choosing a class without a routine is logged by name; a missing
  // row returned earlier, having no name to log.
  if (FAILED(hr)) CTeskLog(logger).Error(L"cannot create video encoder - %s::CreateInstance()", row->className);
  return hr;
}
