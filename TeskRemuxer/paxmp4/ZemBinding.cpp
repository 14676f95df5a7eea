/*
 * Resolves the library's exports into a local table and copies it to the process-wide one only
 * when every pointer was found, so a caller gets either a complete table or an error. The mutex
 * covers the loaded check, the load and the copy together, so two first callers cannot both bind.
 */
#include "TeskRemuxer/paxmp4/ZemBinding.h"

#include <mutex>

#include "TeskRemuxer.h"
#include "common/TeskLog.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"

namespace {

// Every slot is assigned before the test, so a single missing export leaves a partly filled table,
// which the caller must discard.
bool BindAll(const platform::Module& module, RemuxZemApi& api) {
  api.open = module.Export<decltype(api.open)>("ZemMuxerOpen");
  api.addVideo = module.Export<decltype(api.addVideo)>("ZemMuxerAddVideoStream");
  api.addAudio = module.Export<decltype(api.addAudio)>("ZemMuxerAddAudioStream");
  api.start = module.Export<decltype(api.start)>("ZemMuxerStart");
  api.putVideo = module.Export<decltype(api.putVideo)>("ZemMuxerPutVideoData");
  api.putAudio = module.Export<decltype(api.putAudio)>("ZemMuxerPutAudioData");
  api.flush = module.Export<decltype(api.flush)>("ZemMuxerFlush");
  api.close = module.Export<decltype(api.close)>("ZemMuxerClose");
  return api.open && api.addVideo && api.addAudio && api.start && api.putVideo && api.putAudio && api.flush &&
         api.close;
}

}  // namespace

HRESULT BindRemuxZem(ITeskLogger* logger, const RemuxZemApi** out) {
  static std::mutex lock;
  static RemuxZemApi bound;
  static bool loaded = false;
  const std::lock_guard guard(lock);
  if (!loaded) {
    const std::filesystem::path path = platform::ModulePath(L"ZemMuxer.so");
    platform::Module module;
    RemuxZemApi api;
    if (FAILED(module.LoadPath(path)) || !BindAll(module, api)) {
      CTeskLog(logger).Error(L"ZemMuxer.so couldn't be loaded : %s", platform::WideFromPath(path).c_str());
      return TESK_REMUX_E_LIBRARY_NOT_FOUND;
    }
    // The bound pointers outlive this local object, whose end must therefore not unload the
    // library.
    module.Leak();
    bound = api;
    loaded = true;
  }
  *out = &bound;
  return S_OK;
}
