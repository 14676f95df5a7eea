/*
 * Maps the requested interface to a class and builds it with the engine makers that class needs.
 * The makers are plain function pointers fixed at compile time, so choosing an object creates no
 * engine here. The out pointer is cleared first, which leaves it null on the paths that fail
 * before the query.
 */
#include "TeskRemuxer/server/RemuxerObjects.h"

#include "TeskRemuxer/copy/CGenericFileCopyEngine.h"
#include "TeskRemuxer/front/CFileCopiers.h"
#include "TeskRemuxer/front/CFileRemuxer.h"
#include "TeskRemuxer/mfsource/CMFFileSourceEngine.h"
#include "TeskRemuxer/mp4source/CMp4FileSourceEngine.h"
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"
#include "TeskRemuxer/mptscopy/CMptsFileCopyEngine.h"
#include "platform/com/ComObject.h"

namespace {

constexpr RemuxEngineMakers kSourceEngines{&CreateMp4FileSourceEngine, &CreateMFFileSourceEngine,
                                           &CreateMp2FileSourceEngine};
constexpr RemuxEngineMaker kPartialCopyEngine = &CreateMptsFileCopyEngine;
constexpr RemuxEngineMaker kGenericCopyEngine = &CreateGenericFileCopyEngine;

// Whatever made the creation fail, the caller is told only E_NOINTERFACE.
template <typename Object, typename Interface, typename... Args>
HRESULT Create(REFIID iid, void** out, Args... args) {
  Interface* object = nullptr;
  if (FAILED(platform::CreateComObject<Object>(&object, platform::NoInit{}, args...))) return E_NOINTERFACE;
  const HRESULT hr = object->QueryInterface(iid, out);
  // The query took its own reference for the caller, so the creation reference is dropped here.
  // After a failed query this release frees the object.
  object->Release();
  return hr;
}

}  // namespace

HRESULT CreateRemuxerObject(REFIID iid, void** out) {
  *out = nullptr;
  if (iid == IID_ITeskMp4FileRemuxer || iid == platform::IidOf<IUnknown>())
    return Create<CMp4FileRemuxer, ITeskMp4FileRemuxer>(iid, out, kSourceEngines);
  if (iid == IID_ITeskMptsFileRemuxer) return Create<CMptsFileRemuxer, ITeskMptsFileRemuxer>(iid, out, kSourceEngines);
  if (iid == IID_ITeskMptsFilePartialCopier)
    return Create<CMptsFilePartialCopier, ITeskMptsFilePartialCopier>(iid, out, kPartialCopyEngine);
  if (iid == IID_ITeskGenericFileCopier)
    return Create<CGenericFileCopier, ITeskGenericFileCopier>(iid, out, kGenericCopyEngine);
  return E_NOINTERFACE;
}
