/*
 * Serves oneVPL's session calls in software through a table of plain functions, whose mfxSession
 * handle is really a pointer to a heap-allocated Session. InitEx makes a Session with an empty
 * encoder slot, Init passes that slot to SoftEncodeInit, and the frame, sync and parameter calls
 * then go to the encoder found there. While the slot is empty those calls answer an error. Close
 * deletes the Session together with its encoder.
 */
#include "platform/hw/SoftVpl.h"

#include <memory>

#include "platform/hw/SoftVplEncoder.h"

namespace platform::hw {

namespace {

struct Session {
  std::unique_ptr<SoftVplEncoder> encoder;
};

Session* Of(mfxSession session) { return reinterpret_cast<Session*>(session); }

mfxStatus InitEx(mfxInitParam parameters, mfxSession* session) {
  if (!session) return MFX_ERR_NULL_PTR;
  // The mask drops the MFX_IMPL_VIA_ flags, so software asked for together with such a flag still
  // passes, while MFX_IMPL_AUTO is refused like hardware.
  if (MFX_IMPL_BASETYPE(parameters.Implementation) != MFX_IMPL_SOFTWARE) return MFX_ERR_UNSUPPORTED;
  *session = reinterpret_cast<mfxSession>(new Session);
  return MFX_ERR_NONE;
}

mfxStatus Close(mfxSession session) {
  if (!session) return MFX_ERR_INVALID_HANDLE;
  delete Of(session);
  return MFX_ERR_NONE;
}

mfxStatus QueryVersion(mfxSession session, mfxVersion* version) {
  if (!session || !version) return MFX_ERR_NULL_PTR;
  *version = SoftVplDescription().ApiVersion;
  return MFX_ERR_NONE;
}

// The wait time is ignored. A session without an encoder has no valid sync points, hence
// MFX_ERR_INVALID_HANDLE here where the encode calls answer MFX_ERR_NOT_INITIALIZED.
mfxStatus SyncOperation(mfxSession session, mfxSyncPoint point, mfxU32) {
  if (!session || !point) return MFX_ERR_NULL_PTR;
  Session& owner = *Of(session);
  if (!owner.encoder) return MFX_ERR_INVALID_HANDLE;
  return owner.encoder->SyncOperation(point);
}

mfxStatus Query(mfxSession session, mfxVideoParam* in, mfxVideoParam* out) {
  return session ? SoftEncodeQuery(in, out) : MFX_ERR_INVALID_HANDLE;
}

mfxStatus QueryIOSurf(mfxSession session, mfxVideoParam* parameters, mfxFrameAllocRequest* request) {
  return session ? SoftEncodeQueryIOSurf(parameters, request) : MFX_ERR_INVALID_HANDLE;
}

mfxStatus Init(mfxSession session, mfxVideoParam* parameters) {
  return session ? SoftEncodeInit(Of(session)->encoder, parameters) : MFX_ERR_INVALID_HANDLE;
}

mfxStatus EncodeClose(mfxSession session) {
  return session ? SoftEncodeClose(Of(session)->encoder) : MFX_ERR_INVALID_HANDLE;
}

mfxStatus GetVideoParam(mfxSession session, mfxVideoParam* parameters) {
  if (!session) return MFX_ERR_INVALID_HANDLE;
  Session& owner = *Of(session);
  if (!owner.encoder) return MFX_ERR_NOT_INITIALIZED;
  return owner.encoder->GetVideoParam(parameters);
}

// Per-frame encode control is ignored. A null surface is passed on, since it is the request to
// drain.
mfxStatus EncodeFrameAsync(mfxSession session, mfxEncodeCtrl*, mfxFrameSurface1* surface, mfxBitstream* bitstream,
                           mfxSyncPoint* point) {
  if (!session) return MFX_ERR_INVALID_HANDLE;
  Session& owner = *Of(session);
  if (!owner.encoder) return MFX_ERR_NOT_INITIALIZED;
  return owner.encoder->EncodeFrameAsync(surface, bitstream, point);
}

// Entries are matched by position to the members of VplFunctions. DecodeQuery and EncodeQuery
// share a signature, as do the three close calls, so swapping such a pair would still compile.
const VplFunctions kFunctions = {
    InitEx,
    Close,
    QueryVersion,
    SyncOperation,
    // The soft implementation decodes nothing.
    [](mfxSession, mfxBitstream*, mfxVideoParam*) { return MFX_ERR_UNSUPPORTED; },
    [](mfxSession, mfxVideoParam*, mfxVideoParam*) { return MFX_ERR_UNSUPPORTED; },
    [](mfxSession, mfxVideoParam*, mfxFrameAllocRequest*) { return MFX_ERR_UNSUPPORTED; },
    [](mfxSession, mfxVideoParam*) { return MFX_ERR_UNSUPPORTED; },
    [](mfxSession) { return MFX_ERR_NOT_INITIALIZED; },
    [](mfxSession, mfxBitstream*, mfxFrameSurface1*, mfxFrameSurface1**, mfxSyncPoint*) {
      return MFX_ERR_NOT_INITIALIZED;
    },
    Query,
    QueryIOSurf,
    Init,
    EncodeClose,
    GetVideoParam,
    EncodeFrameAsync,
};

}  // namespace

const VplFunctions& SoftVplFunctions() { return kFunctions; }

}  // namespace platform::hw
