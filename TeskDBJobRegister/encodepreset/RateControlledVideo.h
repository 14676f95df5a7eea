#pragma once
// The codec columns of the video formats with rate control (H.264, HEVC,
// MPEG-2, AV1 and VP9) and their reading into the video record.

#include <string>

#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"

// ", video_use_vbr, ... video_gop_num": with video_use_cavlc for H.264 and
// without video_slice_num for VP9.
std::wstring RateControlledVideoColumns(const _TeskDBSchemaInfo& schema, bool cavlc, bool sliceNum);

// Reads the columns of RateControlledVideoColumns from column on into
// video (its bUseCavlc when the record has one); the column after them.
template <typename Record>
int ReadRateControlledVideo(OdbcRow& row, int column, bool sliceNum, Record& video) {
  video.RateControlMode = row.Byte(column++, video.RateControlMode);
  video.Bitrate = row.Integer(column++, video.Bitrate);
  video.MaxBitrate = row.Integer(column++, video.MaxBitrate);
  video.ConstantQP = row.Integer(column++, 25);
  video.BitDepth = row.Integer(column++, 8);
  if (sliceNum) video.SliceNum = row.Integer(column++, 0);
  video.Profile = row.Byte(column++, video.Profile);
  video.Level = row.Byte(column++, video.Level);
  video.bUseD3dAllocator = row.Byte(column++, video.bUseD3dAllocator);
  video.EncodeDevice = row.Byte(column++, video.EncodeDevice);
  video.EncodeQuality = row.Byte(column++, video.EncodeQuality);
  if constexpr (requires { video.bUseCavlc; }) video.bUseCavlc = row.Byte(column++, 0);
  video.GopNum = row.Integer(column++, video.GopNum);
  return column;
}
