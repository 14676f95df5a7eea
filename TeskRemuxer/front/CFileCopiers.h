#pragma once
// The two copiers: the transport-stream partial copier (IN to OUT with
// margins) and the generic copier (the whole file). Like the remuxers they
// only collect the settings; the prepare call makes the engine. They take
// no parameter record. One thread at a time.

#include "TeskRemuxer/engine/RemuxEngineSettings.h"
#include "common/log/TeskLog.h"
#include "platform/com/Boundary.h"
#include "platform/com/ServerObject.h"

// What both copiers share: the logger and the output settings.
template <typename Primary, typename Second>
class CFileCopier : public platform::ServerObject<Primary, Second> {
 public:
  // A refused interface leaves a null out pointer, as COM callers expect.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override try {
    if (out) *out = nullptr;
    return platform::ServerObject<Primary, Second>::QueryInterface(iid, out);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT SetLogger(ITeskLogger* logger) noexcept override {
    if (logger != settings_.logger.Get()) settings_.logger = platform::ComPtr<ITeskLogger>(logger);
    return S_OK;
  }
  HRESULT SetOutputParam(const wchar_t* path, INT overwrite, const void* param) noexcept override;
  HRESULT SetOutputParamWithSequence(const wchar_t* path, INT sequence, INT overwrite,
                                     const void* param) noexcept override;

 protected:
  explicit CFileCopier(RemuxEngineMaker maker) : maker_(maker) {}
  CTeskLog Log() const { return CTeskLog(settings_.logger.Get()); }
  // Logs the prepare lines around the maker's call.
  [[nodiscard]] HRESULT MakeEngine(const wchar_t* openText, ITeskFileRemuxerEngine** engine);

  const RemuxEngineMaker maker_;
  RemuxEngineSettings settings_;

 private:
  void KeepOutput(const wchar_t* path, INT sequence, INT overwrite);
};

class CMptsFilePartialCopier final : public CFileCopier<ITeskMptsFilePartialCopier, ITeskMptsFilePartialCopier2> {
 public:
  explicit CMptsFilePartialCopier(RemuxEngineMaker maker) : CFileCopier(maker) {}
  HRESULT SetSourceFile(const wchar_t* path, INT64 in, INT64 out) noexcept override;
  HRESULT SetInOutMargin(INT64 inMargin, INT64 outMargin) noexcept override;
  HRESULT PrepareFileCopy(ITeskFileRemuxerEngine** engine) noexcept override;
};

class CGenericFileCopier final : public CFileCopier<ITeskGenericFileCopier, ITeskGenericFileCopier2> {
 public:
  explicit CGenericFileCopier(RemuxEngineMaker maker) : CFileCopier(maker) {}
  // IN and OUT are ignored: the whole file is copied.
  HRESULT SetSourceFile(const wchar_t* path, INT64 in, INT64 out) noexcept override;
  HRESULT PrepareFileCopy(ITeskFileRemuxerEngine** engine) noexcept override;
};
