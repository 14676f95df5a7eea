/*
 * Runs a whole-file copy on the engine's own thread. RunThread passes the result of StartFileCopy
 * straight to FinishRun, which turns it into the final status and state.
 */
#include "TeskRemuxer/copy/CGenericFileCopyEngine.h"

#include "platform/com/ComObject.h"
#include "platform/win/Thread.h"

namespace {
constexpr std::size_t kBlockBytes = 65536;
}  // namespace

CGenericFileCopyEngine::CGenericFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system)
    : CFileCopyEngine(settings, system) {}

// The run thread calls the virtual RunThread and uses base members, so it has to be joined while
// the object is still whole.
CGenericFileCopyEngine::~CGenericFileCopyEngine() { Stop(); }

HRESULT CGenericFileCopyEngine::GetDuration(INT64*) noexcept { return E_NOINTERFACE; }

void CGenericFileCopyEngine::RunThread() {
  platform::SetCurrentThreadName(L"CopyThread");
  Log().Info(L"start copy thread");
  SendStatus(TeskRemuxerEngineStatus_FileParseStart);
  // Nothing is parsed here; the two parse statuses go out back to back, before any file is opened.
  SendStatus(TeskRemuxerEngineStatus_FileParseDone);
  SetState(TeskRemuxerEngineState_Running);
  FinishRun(StartFileCopy(0, std::nullopt, kBlockBytes), RunKind::Copy);
  Log().Info(L"end copy thread");
}

HRESULT CreateGenericFileCopyEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out) {
  return CreateGenericFileCopyEngine(settings, CopyEngineSystem{}, out);
}

HRESULT CreateGenericFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system,
                                    ITeskFileRemuxerEngine** out) {
  return platform::CreateComObject<CGenericFileCopyEngine>(out, platform::NoInit{}, settings, system);
}
