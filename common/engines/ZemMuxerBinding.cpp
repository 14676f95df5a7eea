#include "common/engines/ZemMuxerBinding.h"

#include <mutex>

#include "common/log/TeskLog.h"
#include "platform/text/Path.h"

namespace {

const wchar_t* TextOf(std::uint64_t value) {
  const auto* text = reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(value));
  return text ? text : L"";
}

bool BindAll(const platform::Module& module, ZemMuxerApi& api) {
  api.open = module.Export<decltype(api.open)>("ZemMuxerOpen");
  api.addVideo = module.Export<decltype(api.addVideo)>("ZemMuxerAddVideoStream");
  api.addAudio = module.Export<decltype(api.addAudio)>("ZemMuxerAddAudioStream");
  api.start = module.Export<decltype(api.start)>("ZemMuxerStart");
  api.putVideo = module.Export<decltype(api.putVideo)>("ZemMuxerPutVideoData");
  api.putAudio = module.Export<decltype(api.putAudio)>("ZemMuxerPutAudioData");
  api.flush = module.Export<decltype(api.flush)>("ZemMuxerFlush");
  api.close = module.Export<decltype(api.close)>("ZemMuxerClose");
  api.setShownUntil = module.Export<decltype(api.setShownUntil)>("ZemMuxerSetShownUntil");
  return api.open && api.addVideo && api.addAudio && api.start && api.putVideo && api.putAudio && api.flush &&
         api.close && api.setShownUntil;
}

}  // namespace

HRESULT LoadZemMuxer(ITeskLogger* logger, const std::filesystem::path& path, platform::Module& module, ZemMuxerApi& api,
                     HRESULT notFound) {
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
  const std::lock_guard guard(lock);
  if (!loaded) {
    platform::Module module;
    ZemMuxerApi api;
    if (const HRESULT result = LoadZemMuxer(logger, platform::ModulePath(L"ZemMuxer.so"), module, api, notFound);
        FAILED(result))
      return result;
    module.Leak();
    bound = api;
    loaded = true;
  }
  *out = &bound;
  return S_OK;
}

std::optional<HRESULT> LogZemMuxerStatus(const CTeskLog& log, std::int32_t status, std::uint64_t value) {
  switch (status) {
    case MuxStatus_Begin:
      log.Info(L"ZemmuxCallback - MuxStatus_Begin");
      break;
    case MuxStatus_Abort:
      log.Info(L"ZemmuxCallback - MuxStatus_Abort");
      break;
    case MuxStatus_Done:
      log.Info(L"ZemmuxCallback - MuxStatus_Done");
      break;
    case MuxStatus_End:
      log.Info(L"ZemmuxCallback - MuxStatus_End - %I64d", static_cast<std::int64_t>(value));
      break;
    case MuxStatus_Error: {
      const auto failure = static_cast<HRESULT>(static_cast<std::uint32_t>(value));
      log.Error(L"ZemmuxCallback - MuxStatus_Error. error : %08x", static_cast<UINT>(failure));
      return failure;
    }
    case MuxStatus_NewFile:
      log.Info(L"ZemmuxCallback - MuxStatus_NewFile. new file name : %s", TextOf(value));
      break;
    case MuxStatus_ClosingStart:
      log.Info(L"ZemmuxCallback - MuxStatus_ClosingStart. closing file name : %s", TextOf(value));
      break;
    case MuxStatus_ClosingProgress:
      log.Info(L"ZemmuxCallback - MuxStatus_ClosingProgress. %d / %d", static_cast<INT>(value >> 32),
               static_cast<INT>(value & 0xFFFFFFFFu));
      break;
    case MuxStatus_Closed:
      log.Info(L"ZemmuxCallback - MuxStatus_Closed. file name : %s", TextOf(value));
      break;
    case MuxStatus_ClosingCompleted:
      log.Info(L"ZemmuxCallback - MuxStatus_ClosingCompleted");
      break;
    default:
      break;
  }
  return std::nullopt;
}
