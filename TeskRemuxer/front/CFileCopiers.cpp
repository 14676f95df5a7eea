/*
 * Collects the settings of a copy job and makes the engine that runs it. The setters only store
 * what they are given, without looking at the file system, and a later call replaces an earlier
 * one. PrepareFileCopy then passes the collected settings to maker_ through MakeEngine; the copy
 * itself begins when the caller starts the engine. The two copiers share the output half and
 * differ in what they keep of the source call.
 */
#include "TeskRemuxer/front/CFileCopiers.h"

#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"

template <typename Primary, typename Second>
HRESULT CFileCopier<Primary, Second>::SetOutputParam(const wchar_t* path, INT overwrite, const void* param) noexcept
    try {
  // A copy takes no container parameters, so a non-null one is refused before any setting changes.
  if (param) return E_INVALIDARG;
  return platform::GuardResult([&] {
    Log().Info(L"set output filepath : %s, overwrite : %d", PathForLog(path ? path : L"").c_str(), overwrite);
    // Sequence 0 also replaces a number left by an earlier SetOutputParamWithSequence.
    KeepOutput(path, 0, overwrite);
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

template <typename Primary, typename Second>
HRESULT CFileCopier<Primary, Second>::SetOutputParamWithSequence(const wchar_t* path, INT sequence, INT overwrite,
                                                                 const void* param) noexcept try {
  if (param) return E_INVALIDARG;
  return platform::GuardResult([&] {
    Log().Info(L"set base output filepath : %s, sequence :%d, overwrite : %d", PathForLog(path ? path : L"").c_str(),
               sequence, overwrite);
    KeepOutput(path, sequence, overwrite);
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

template <typename Primary, typename Second>
void CFileCopier<Primary, Second>::KeepOutput(const wchar_t* path, INT sequence, INT overwrite) {
  // A null path is stored as an empty one, since a wstring cannot be built from null.
  settings_.outputPath = path ? path : L"";
  settings_.sequence = sequence;
  settings_.overwrite = overwrite;
}

template <typename Primary, typename Second>
HRESULT CFileCopier<Primary, Second>::MakeEngine(const wchar_t* openText, ITeskFileRemuxerEngine** engine) {
  if (!engine) return E_POINTER;
  return platform::GuardResult([&] {
    const CTeskLog log = Log();
    log.Info(L"prepare file partial copy : %s", PathForLog(settings_.sourcePath.c_str()).c_str());
    log.Info(L"%s", openText);
    // The engine works from its own copies, so setters called after this change only engines made
    // later.
    const HRESULT hr = maker_(settings_, engine);
    if (FAILED(hr)) log.Info(L"cannot open file");
    return hr;
  });
}

// The template's bodies are in this source file, so each interface pair in use needs its
// instantiation here for other sources to link.
template class CFileCopier<ITeskMptsFilePartialCopier, ITeskMptsFilePartialCopier2>;
template class CFileCopier<ITeskGenericFileCopier, ITeskGenericFileCopier2>;

HRESULT CMptsFilePartialCopier::SetSourceFile(const wchar_t* path, INT64 in, INT64 out) noexcept {
  return platform::GuardResult([&] {
    settings_.sourcePath = path ? path : L"";
    Log().Info(L"set source file : %s, IN : %I64d, OUT : %I64d", PathForLog(settings_.sourcePath.c_str()).c_str(), in,
               out);
    settings_.in = in;
    settings_.out = out;
    return S_OK;
  });
}

HRESULT CMptsFilePartialCopier::SetInOutMargin(INT64 inMargin, INT64 outMargin) noexcept {
  // Both margins are checked before either is stored, so a refused call leaves the earlier pair
  // whole; zero is accepted.
  if (inMargin < 0 || outMargin < 0) return E_INVALIDARG;
  settings_.inMargin = inMargin;
  settings_.outMargin = outMargin;
  return S_OK;
}

HRESULT CMptsFilePartialCopier::PrepareFileCopy(ITeskFileRemuxerEngine** engine) noexcept try {
  return MakeEngine(L"open mpts file copy engine", engine);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The in and out points are ignored, as the generic engine copies from byte 0 to the end of the
// source.
HRESULT CGenericFileCopier::SetSourceFile(const wchar_t* path, INT64, INT64) noexcept {
  return platform::GuardResult([&] {
    settings_.sourcePath = path ? path : L"";
    Log().Info(L"set source file : %s", PathForLog(settings_.sourcePath.c_str()).c_str());
    return S_OK;
  });
}

HRESULT CGenericFileCopier::PrepareFileCopy(ITeskFileRemuxerEngine** engine) noexcept try {
  return MakeEngine(L"open generic file copy engine", engine);
} catch (...) {
  return platform::ResultOfCurrentException();
}
