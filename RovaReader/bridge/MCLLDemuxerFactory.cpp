/*
 * Maps a container code to a demuxer class, each family having two: one for RovaOpen_TimeAddressed
 * and one for opens without it.
 */
#include "RovaReader/bridge/MCLLDemuxerFactory.h"

#include "RovaReader/matroska/CMFMKVFrameDemuxer.h"
#include "RovaReader/matroska/CMFMKVTimeDemuxer.h"
#include "RovaReader/mp4/CMCLLMp4FrameDemuxer.h"
#include "RovaReader/mp4/CMCLLMp4TimeDemuxer.h"
#include "RovaReader/mpeg2/CMCLLMpeg2FrameDemuxer.h"
#include "RovaReader/mpeg2/CMCLLMpeg2TimeDemuxer.h"
#include "common/log/RovaLog.h"

// Accepts the same codes as the switch in CreateMCLLDemuxer. A family added to one must be added
// to the other, or a container is announced here and then refused there.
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

HRESULT CreateMCLLDemuxer(UINT container, UINT flags, IRovaLogger* logger, IMCLLDemuxer** out) {
  switch (container) {
    case RovaContainer_MpegPs:
    case RovaContainer_MpegTs:
      // Only this bit is tested; the other open flags have no influence on the choice of class.
      return (flags & RovaOpen_TimeAddressed) ? CMCLLMpeg2TimeDemuxer::CreateInstance(out, logger)
                                              : CMCLLMpeg2FrameDemuxer::CreateInstance(out, logger);
    case RovaContainer_Mp4:
    case RovaContainer_Mov:
      return (flags & RovaOpen_TimeAddressed) ? CMCLLMp4TimeDemuxer::CreateInstance(out, logger)
                                              : CMCLLMp4FrameDemuxer::CreateInstance(out, logger);
    case RovaContainer_Matroska:
    case RovaContainer_Webm:
      return (flags & RovaOpen_TimeAddressed) ? CMFMKVTimeDemuxer::CreateInstance(out, logger)
                                              : CMFMKVFrameDemuxer::CreateInstance(out, logger);
    default:
      break;
  }
  // RovaContainer_Unknown ends here too, since the probe can report it together with S_OK. out is
  // not written on this path.
  CRovaLog(logger).Info(L"no demuxer for container type 0x%08x in this engine", container);
  return ROVA_E_NOT_SUPPORTED;
}
