/*
 * Turns an encoder table number into the process that runs it, passing on the result of the
 * creating call.
 */
#include "JovExEncode/progressdialog/CodingProcessMaker.h"

#include "JovExEncode/encodeprocess/CEncodeProcess.h"
#include "JovExEncode/remuxprocess/CRemuxProcess.h"
#include "TeskEncodeResult.h"
#include "common/log/TeskLog.h"

HRESULT MakeCodingProcess(INT table, ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job,
                          UINT readerFlags, ICodingProcess** out) {
  // The range test relies on the encoding tables being numbered without a gap from the first to
  // the last named here.
  if (table >= TeskEncoderTable_AvcAacMp4 && table <= TeskEncoderTable_HevcAacMpts)
    return CreateEncodeProcess(out, logger, preset, job, static_cast<INT>(readerFlags));
  if (table == TeskEncoderTable_Mp4Remux || table == TeskEncoderTable_MptsPartialCopy)
    return CreateRemuxProcess(out, logger, preset, job, static_cast<INT>(readerFlags));
  // The DVD image table is refused like an unknown one, but without a log line.
  if (table != TeskEncoderTable_DvdIso) CTeskLog(logger).Error(L"unknown encoder table : %d", table);
  return TESK_E_INVALID_PARAMETER;
}
