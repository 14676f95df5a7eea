#pragma once
// Which video back end serves a codec's settings record on which device,
// for the composite encoders: H.264 by EncodeDevice (2 NVENC, 3 AMF, any
// other Quick Sync), HEVC (1 Quick Sync, 2 NVENC, 3 AMF) and AV1 (1 Quick
// Sync, 2 NVENC) with no back end for other values, VP9 (0 software, other
// Quick Sync), and MPEG-2, Motion JPEG and Video for Windows each on one
// class. A row whose class is not built in has no creation routine.

#include "TeskLogger.h"
#include "TeskVideoEncoder.h"

// The settings record a composite was given.
enum class VideoRecordKind { Avc, Hevc, M2v, MJpeg, Av1, Vp9, Vfw };

// Makes the back end from the record of its kind (a TeskAvcEncodeParam* for
// Avc, ...), as the class's CreateInstance.
using VideoBackEndCreate = HRESULT (*)(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                       void* record);

struct VideoBackEndRow {
  VideoRecordKind kind;
  INT encodeDevice;  // kAnyOtherDevice for the row of every other value
  const wchar_t* className;
  VideoBackEndCreate create;  // null while the class is not built in
};
constexpr INT kAnyOtherDevice = -1;

// The row for a record and its EncodeDevice (not consulted for MPEG-2,
// Motion JPEG and Video for Windows); null when no back end serves it.
const VideoBackEndRow* FindVideoBackEnd(VideoRecordKind kind, INT encodeDevice);

// What a composite encoder's SetVideoEncodeParam does: E_FAIL without a
// row, E_NOTIMPL for a row without its class; a failed creation logs
// "cannot create video encoder - <class>::CreateInstance()" and answers the
// back end's result.
HRESULT CreateVideoBackEnd(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, VideoRecordKind kind,
                           void* record);
