/*
 * Setters fill one settings record, and the prepare call hands that record with the engine makers
 * to PrepareRemuxEngine, which picks a maker and runs it. The container record type given as
 * template argument fixes the remuxer kind, and with it the engine choice and the settings field
 * that receives the record. The setters do not depend on each other, so their order is free, but
 * all of them have to come before the prepare call they are meant for.
 */
#pragma once
// The two remuxers: they only collect the settings, and their prepare call
// makes an engine that gets its own copy of them. The MP4 remuxer keeps an
// MP4 container record, the transport-stream remuxer a transport-stream
// one; both are copied whole when set and shared with every engine made
// afterwards. The last value set wins; one thread at a time.

#include <memory>
#include <type_traits>

#include "TeskRemuxer/front/RemuxEngineChoice.h"
#include "common/log/TeskLog.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/com/ServerObject.h"

template <typename Param, typename... Interfaces>
class CFileRemuxer : public platform::ServerObject<Interfaces...> {
 public:
  // The makers are copied and stay fixed for the object's life; only the settings change between
  // prepare calls.
  explicit CFileRemuxer(const RemuxEngineMakers& makers) : makers_(makers) {}

  // A refused interface leaves a null out pointer, as COM callers expect.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override try {
    if (out) *out = nullptr;
    return platform::ServerObject<Interfaces...>::QueryInterface(iid, out);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT SetLogger(ITeskLogger* logger) noexcept override {
    // Setting the logger that is already held changes nothing; another one replaces it for the
    // later log lines and for engines made afterwards.
    if (logger != settings_.logger.Get()) settings_.logger = platform::ComPtr<ITeskLogger>(logger);
    return S_OK;
  }

  HRESULT SetSourceFile(const wchar_t* path, INT64 in, INT64 out) noexcept override try {
    // A null path is kept as an empty one, so it is not refused here but goes on to the prepare
    // call. IN and OUT are stored unchecked as well; -1 stands for "not given".
    settings_.sourcePath = path ? path : L"";
    Log().Info(L"set source file : %s, IN : %I64d, OUT : %I64d", PathForLog(settings_.sourcePath.c_str()).c_str(), in,
               out);
    settings_.in = in;
    settings_.out = out;
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT SetOutputParam(const wchar_t* path, INT overwrite, const Param* param) noexcept override try {
    // Refused before anything is stored, so the previous output settings stay in force.
    if (!param) return E_POINTER;
    return platform::GuardResult([&] {
      Log().Info(L"set output filepath : %s, overwrite : %d", PathForLog(path ? path : L"").c_str(), overwrite);
      // The plain form is the sequence form with sequence 0.
      return KeepOutput(path, 0, overwrite, *param);
    });
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT SetOutputParamWithSequence(const wchar_t* path, INT sequence, INT overwrite,
                                     const Param* param) noexcept override try {
    if (!param) return E_POINTER;
    return platform::GuardResult([&] {
      Log().Info(L"set base output filepath : %s, sequence :%d, overwrite : %d", PathForLog(path ? path : L"").c_str(),
                 sequence, overwrite);
      return KeepOutput(path, sequence, overwrite, *param);
    });
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT SetInOutMargin(INT64 inMargin, INT64 outMargin) noexcept override {
    // Both margins are checked before either is stored: with 0 and -1 the call fails and the
    // earlier pair stays whole.
    if (inMargin < 0 || outMargin < 0) return E_INVALIDARG;
    settings_.inMargin = inMargin;
    settings_.outMargin = outMargin;
    return S_OK;
  }

  HRESULT SetAudioLevel(INT level) noexcept override {
    settings_.audioLevel = level;
    return S_OK;
  }

  HRESULT SetAudioChannelMapping(const RovaAudioChannelMapping* mapping) noexcept override try {
    if (!mapping) return E_POINTER;
    return platform::GuardResult([&] {
      // A new constant copy replaces the old one instead of changing it, so an engine made earlier
      // keeps the mapping it was given. As null is refused, a mapping once set can be replaced but
      // not taken back.
      settings_.channelMapping = std::make_shared<const RovaAudioChannelMapping>(*mapping);
      return S_OK;
    });
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT SetIgnoreVideo(INT ignore) noexcept override {
    settings_.ignoreVideo = ignore;
    return S_OK;
  }

  HRESULT SetIgnoreAudio(INT ignore) noexcept override {
    settings_.ignoreAudio = ignore;
    return S_OK;
  }

  HRESULT PrepareFileRemux(ITeskFileRemuxerEngine** engine) noexcept override try {
    if (!engine) return E_POINTER;
    // When no engine can be made the caller's pointer is left as it was.
    return platform::GuardResult([&] { return PrepareRemuxEngine(kKind, settings_, makers_, engine); });
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 private:
  // Every record type other than TeskMp4ContainerParam counts as the transport-stream kind, so a
  // third container needs a change here.
  static constexpr RemuxerKind kKind =
      std::is_same_v<Param, TeskMp4ContainerParam> ? RemuxerKind::Mp4 : RemuxerKind::Mpts;

  CTeskLog Log() const { return CTeskLog(settings_.logger.Get()); }

  [[nodiscard]] HRESULT KeepOutput(const wchar_t* path, INT sequence, INT overwrite, const Param& param) {
    // The copy is made first: if its allocation throws, no output setting has changed yet.
    auto copy = std::make_shared<const Param>(param);
    settings_.outputPath = path ? path : L"";
    settings_.sequence = sequence;
    settings_.overwrite = overwrite;
    // The two fields hold different record types, so the branch has to be settled at compile time;
    // the field of the other kind stays empty.
    if constexpr (kKind == RemuxerKind::Mp4)
      settings_.mp4Param = std::move(copy);
    else
      settings_.mptsParam = std::move(copy);
    return S_OK;
  }

  const RemuxEngineMakers makers_;
  RemuxEngineSettings settings_;
};

class CMp4FileRemuxer final : public CFileRemuxer<TeskMp4ContainerParam, ITeskMp4FileRemuxer, ITeskMp4FileRemuxer2,
                                                  ITeskMp4FileRemuxer3, ITeskMp4FileRemuxer4, ITeskMp4FileRemuxer5> {
 public:
  using CFileRemuxer::CFileRemuxer;
};

class CMptsFileRemuxer final
    : public CFileRemuxer<TeskMptsContainerParam, ITeskMptsFileRemuxer, ITeskMptsFileRemuxer2, ITeskMptsFileRemuxer3,
                          ITeskMptsFileRemuxer4, ITeskMptsFileRemuxer5> {
 public:
  using CFileRemuxer::CFileRemuxer;
};
