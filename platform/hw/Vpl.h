#pragma once
// The oneVPL calls of the Quick Sync decoders and encoders and their
// capability checks, as a function table with session, decoder and encoder
// classes in the shape of libvpl's wrappers. By default the table is libvpl's
// dispatcher, which finds the machine's runtime (none here: sessions fail);
// while the test switch is set, the emulated GPU serves it
// (EmulatedGpuDriver.h). Sessions of the software implementation
// (MFX_IMPL_SOFTWARE) are served by the soft implementation over libavcodec
// (SoftVpl.h) in every build; while the test switch is set, through the
// emulated GPU, which adds the faults a test asks for. Any thread; a session
// serves one thread at a time.

// The 1.x session calls the decoder is written against.
#define MFX_DEPRECATED_OFF
#include <vpl/mfxjpeg.h>
#include <vpl/mfxvideo.h>
#include <vpl/mfxvp8.h>

namespace platform::hw {

struct VplFunctions {
  mfxStatus (*InitEx)(mfxInitParam parameters, mfxSession* session);
  mfxStatus (*Close)(mfxSession session);
  mfxStatus (*QueryVersion)(mfxSession session, mfxVersion* version);
  mfxStatus (*SyncOperation)(mfxSession session, mfxSyncPoint point, mfxU32 waitMs);
  mfxStatus (*DecodeHeader)(mfxSession session, mfxBitstream* bitstream, mfxVideoParam* parameters);
  mfxStatus (*DecodeQuery)(mfxSession session, mfxVideoParam* in, mfxVideoParam* out);
  mfxStatus (*DecodeQueryIOSurf)(mfxSession session, mfxVideoParam* parameters, mfxFrameAllocRequest* request);
  mfxStatus (*DecodeInit)(mfxSession session, mfxVideoParam* parameters);
  mfxStatus (*DecodeClose)(mfxSession session);
  mfxStatus (*DecodeFrameAsync)(mfxSession session, mfxBitstream* bitstream, mfxFrameSurface1* work,
                                mfxFrameSurface1** out, mfxSyncPoint* point);
  mfxStatus (*EncodeQuery)(mfxSession session, mfxVideoParam* in, mfxVideoParam* out);
  mfxStatus (*EncodeQueryIOSurf)(mfxSession session, mfxVideoParam* parameters, mfxFrameAllocRequest* request);
  mfxStatus (*EncodeInit)(mfxSession session, mfxVideoParam* parameters);
  mfxStatus (*EncodeClose)(mfxSession session);
  mfxStatus (*EncodeGetVideoParam)(mfxSession session, mfxVideoParam* parameters);
  mfxStatus (*EncodeFrameAsync)(mfxSession session, mfxEncodeCtrl* control, mfxFrameSurface1* surface,
                                mfxBitstream* bitstream, mfxSyncPoint* point);
};

// The table to use now.
const VplFunctions& CurrentVplFunctions();
// The soft implementation's table (SoftVpl.h).
const VplFunctions& SoftVplFunctions();
// The table that serves a session of implementation: the soft one for
// MFX_IMPL_SOFTWARE, else the current one.
const VplFunctions& VplFunctionsFor(mfxIMPL implementation);

class VplSession {
 public:
  explicit VplSession(const VplFunctions& functions) : functions_(&functions) {}
  // A session whose table follows the implementation each InitEx asks for.
  VplSession() : functions_(&CurrentVplFunctions()), followsImplementation_(true) {}
  VplSession(const VplSession&) = delete;
  VplSession& operator=(const VplSession&) = delete;
  ~VplSession() { Close(); }

  mfxStatus InitEx(mfxInitParam parameters) {
    Close();
    if (followsImplementation_) functions_ = &VplFunctionsFor(parameters.Implementation);
    return functions_->InitEx(parameters, &session_);
  }
  mfxStatus QueryVersion(mfxVersion* version) { return functions_->QueryVersion(session_, version); }
  mfxStatus SyncOperation(mfxSyncPoint point, mfxU32 waitMs) {
    return functions_->SyncOperation(session_, point, waitMs);
  }
  mfxStatus Close() {
    if (!session_) return MFX_ERR_NONE;
    const mfxStatus status = functions_->Close(session_);
    session_ = nullptr;
    return status;
  }
  operator mfxSession() const { return session_; }
  const VplFunctions& Functions() const { return *functions_; }

 private:
  const VplFunctions* functions_;
  bool followsImplementation_ = false;
  mfxSession session_ = nullptr;
};

class VplDecode {
 public:
  explicit VplDecode(VplSession& session) : session_(session) {}
  VplDecode(const VplDecode&) = delete;
  VplDecode& operator=(const VplDecode&) = delete;
  ~VplDecode() { Close(); }

  mfxStatus DecodeHeader(mfxBitstream* bitstream, mfxVideoParam* parameters) {
    return session_.Functions().DecodeHeader(session_, bitstream, parameters);
  }
  mfxStatus Query(mfxVideoParam* in, mfxVideoParam* out) { return session_.Functions().DecodeQuery(session_, in, out); }
  mfxStatus QueryIOSurf(mfxVideoParam* parameters, mfxFrameAllocRequest* request) {
    return session_.Functions().DecodeQueryIOSurf(session_, parameters, request);
  }
  mfxStatus Init(mfxVideoParam* parameters) { return session_.Functions().DecodeInit(session_, parameters); }
  mfxStatus Close() {
    if (!static_cast<mfxSession>(session_)) return MFX_ERR_NOT_INITIALIZED;
    return session_.Functions().DecodeClose(session_);
  }
  mfxStatus DecodeFrameAsync(mfxBitstream* bitstream, mfxFrameSurface1* work, mfxFrameSurface1** out,
                             mfxSyncPoint* point) {
    return session_.Functions().DecodeFrameAsync(session_, bitstream, work, out, point);
  }

 private:
  VplSession& session_;
};

// The encoder of a session; closing it (or its end) drops every output
// still held for SyncOperation.
class VplEncode {
 public:
  explicit VplEncode(VplSession& session) : session_(session) {}
  VplEncode(const VplEncode&) = delete;
  VplEncode& operator=(const VplEncode&) = delete;
  ~VplEncode() { Close(); }

  mfxStatus Query(mfxVideoParam* in, mfxVideoParam* out) { return session_.Functions().EncodeQuery(session_, in, out); }
  mfxStatus QueryIOSurf(mfxVideoParam* parameters, mfxFrameAllocRequest* request) {
    return session_.Functions().EncodeQueryIOSurf(session_, parameters, request);
  }
  mfxStatus Init(mfxVideoParam* parameters) { return session_.Functions().EncodeInit(session_, parameters); }
  mfxStatus Close() {
    if (!static_cast<mfxSession>(session_)) return MFX_ERR_NOT_INITIALIZED;
    return session_.Functions().EncodeClose(session_);
  }
  mfxStatus GetVideoParam(mfxVideoParam* parameters) {
    return session_.Functions().EncodeGetVideoParam(session_, parameters);
  }
  mfxStatus EncodeFrameAsync(mfxEncodeCtrl* control, mfxFrameSurface1* surface, mfxBitstream* bitstream,
                             mfxSyncPoint* point) {
    return session_.Functions().EncodeFrameAsync(session_, control, surface, bitstream, point);
  }

 private:
  VplSession& session_;
};

}  // namespace platform::hw
