/*
 * Sorts container codes into those of the MCLL group and the rest, and answers a request for a
 * demuxer with ROVA_E_NOT_SUPPORTED after logging the code.
 */
#include "RovaReader/MCLLDemuxerFactory.h"

#include "common/RovaLog.h"

bool IsMCLLContainer(UINT container) {
  switch (container) {
    case RovaContainer_MpegPs:
    case RovaContainer_MpegTs:
    case RovaContainer_Mp4:
    case RovaContainer_Mov:
    case RovaContainer_Matroska:
    case RovaContainer_Webm:
      return true;
    default:
      return false;
  }
}

// out is not written, so the caller must not rely on it after this result.
HRESULT CreateMCLLDemuxer(UINT container, UINT /*flags*/, IRovaLogger* logger, IMCLLDemuxer** /*out*/) {
  CRovaLog(logger).Info(L"no demuxer for container type 0x%08x in this engine", container);
  return ROVA_E_NOT_SUPPORTED;
}
