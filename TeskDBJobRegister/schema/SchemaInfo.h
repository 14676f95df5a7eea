#pragma once
// Which later parts of the preset tables the job database has, probed
// afresh at each read of the preset list: one sample column stands for a
// whole schema step, so the preset queries select a column only where its
// flag is 1 and a literal default otherwise.

#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskLogger.h"

// 1 when the column or table exists, else 0.
struct _TeskDBSchemaInfo {
  INT mp4RemuxAudioLevelDbX10;
  INT mp4RemuxAudioChannels;
  INT avcAacRemoveAudioStream;
  INT avcAacUseAudioChannelMapping;
  INT avcAacAudioFadeInMsec;
  INT avcAacAudioLevelControlMode;
  INT mp4RemuxMultiplexerType;
  INT mp4RemuxUseSourceTimestamp;
  INT mp4RemuxFileReaderType;
  INT avcAacWatermarkId;
  INT avcAacThumbnailId;
  INT avcAacFastStartMoov;
  INT avcAacWorkFolderPath;
  INT mp4RemuxFastStartMoov;
  INT mp4RemuxWorkFolderPath;
  INT mptsPartialCopyForceRemux;
  INT mptsPartialCopyContainerUseVbr;
  INT avcAacConvertVideoRangeFull;
  INT avcAacConvertColorDescription;
  INT avcAacFileSplitDurationSec;
  INT avcAacVideoCqp;
  INT hevcAacVideoBitdepth;
  INT hevcAacVideoSliceNum;
  INT avcAacBurnInTimecodes;
  INT avcAacFileNameTemplate;
  INT postActionApplicationTable;
  INT dummyTable;
};
static_assert(sizeof(_TeskDBSchemaInfo) == 27 * sizeof(INT));

// Runs every probe into its flag, in the record's order; a probe that fails
// leaves its flag 0 (the caller zeroes the record first). Always S_OK.
[[nodiscard]] HRESULT QueryDBSchemaInfo(ITeskLogger* logger, OdbcConnectionHandle connection, _TeskDBSchemaInfo* info);
