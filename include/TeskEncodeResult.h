#pragma once
// The encode engine's own result codes, returned beside the standard ones
// (S_OK, S_FALSE, E_FAIL, E_INVALIDARG, E_NOTIMPL, E_ABORT, E_OUTOFMEMORY).
// The encode exporter shows the user a text for most of them; no other code
// of the range 0x80040501..0x80040525 is used. The encode exporter itself
// returns TESK_E_AUDIO_SAMPLE_CALC when it cannot count a run's samples per
// frame.

#include "platform/com/Result.h"

enum TeskEncodeResult : HRESULT {
  TESK_E_INVALID_PARAMETER = platform::ItfError(0x0501),
  TESK_E_LIBRARY_NOT_FOUND = platform::ItfError(0x0502),
  TESK_E_TIMEOUT = platform::ItfError(0x0503),
  TESK_E_DEVICE = platform::ItfError(0x0504),
  TESK_E_ENCODER_RESOURCES = platform::ItfError(0x0505),
  TESK_E_WRITE_FILE = platform::ItfError(0x0506),
  TESK_E_MUXER_REFUSED = platform::ItfError(0x0507),
  TESK_E_WM_WRITER = platform::ItfError(0x0508),
  TESK_E_WM_VIDEO_CODEC = platform::ItfError(0x0509),
  TESK_E_WM_AUDIO_CODEC = platform::ItfError(0x050A),
  TESK_E_WM_FILE_NAME = platform::ItfError(0x050B),
  TESK_E_CREATE_FILE = platform::ItfError(0x050C),
  TESK_E_DELETE_FILE = platform::ItfError(0x050D),
  TESK_E_NAME_SEQUENCE_FULL = platform::ItfError(0x050E),
  TESK_E_CREATE_FOLDER = platform::ItfError(0x050F),
  TESK_E_DISK_FULL = platform::ItfError(0x0510),
  TESK_E_INVALID_PATH = platform::ItfError(0x0511),
  TESK_E_FRAME_NOT_SUBMITTED = platform::ItfError(0x0512),
  TESK_E_AUDIO_ENCODE = platform::ItfError(0x0513),
  TESK_E_AAC_CODEC = platform::ItfError(0x0514),
  TESK_E_MUXER_OPEN = platform::ItfError(0x0515),
  TESK_E_MUXER_START = platform::ItfError(0x0516),
  TESK_E_WOULD_WAIT = platform::ItfError(0x0517),
  TESK_E_QSV_SESSION = platform::ItfError(0x0518),
  TESK_E_QSV_UNSUPPORTED = platform::ItfError(0x0519),
  TESK_E_NVENC_INIT = platform::ItfError(0x051A),
  TESK_E_NVENC_PARAMETER = platform::ItfError(0x051B),
  TESK_E_NVENC_MEMORY = platform::ItfError(0x051C),
  TESK_E_IMAGE_SIZE = platform::ItfError(0x051D),
  TESK_E_VIDEO_PARAMETER = platform::ItfError(0x051E),
  TESK_E_WEBM_VIDEO_TRACK = platform::ItfError(0x0520),
  TESK_E_WEBM_AUDIO_TRACK = platform::ItfError(0x0521),
  TESK_E_AMF_INIT = platform::ItfError(0x0522),
  TESK_E_AMF_COMPONENT = platform::ItfError(0x0523),
  TESK_E_AUDIO_SAMPLE_CALC = platform::ItfError(0x0524),
  TESK_E_OPUS_CREATE = platform::ItfError(0x0525),
};
