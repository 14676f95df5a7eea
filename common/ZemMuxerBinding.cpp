#include "common/ZemMuxerBinding.h"

#include <mutex>

#include "common/TeskLog.h"
#include "platform/text/Path.h"

namespace {

// All lookups run before the check, so after a false result api may be partly filled and must not
// be called through.
bool BindAll(const platform::Module& module, ZemMuxerApi& api) {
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

HRESULT LoadZemMuxer(ITeskLogger* logger, const std::filesystem::path& path, platform::Module& module, ZemMuxerApi& api,
                     HRESULT notFound) {
  // BindAll runs only once the module has loaded; both failures share one log line and the
  // caller's code.
  if (FAILED(module.LoadPath(path)) || !BindAll(module, api)) {
    CTeskLog(logger).Error(L"ZemMuxer.so couldn't be loaded : %s", platform::WideFromPath(path).c_str());
    return notFound;
  }
  return S_OK;
}

HRESULT BindZemMuxer(ITeskLogger* logger, HRESULT notFound, const ZemMuxerApi** out) {
  static std::mutex lock;
  static ZemMuxerApi bound;
  static bool loaded = false;
  // Held during the load as well, so callers arriving together wait and then share one binding.
  const std::lock_guard guard(lock);
  if (!loaded) {
    platform::Module module;
    ZemMuxerApi api;
    if (const HRESULT result = LoadZemMuxer(logger, platform::ModulePath(L"ZemMuxer.so"), module, api, notFound);
        FAILED(result))
      return result;
    // The table's pointers outlive this local module, so the library must stay loaded after it
    // goes out of scope.
    module.Leak();
    bound = api;
    loaded = true;
  }
  *out = &bound;
  return S_OK;
}
