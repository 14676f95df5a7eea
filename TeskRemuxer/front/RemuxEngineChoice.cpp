/*
 * Picks the source engine for a prepare call from the file name's extension and falls back to the
 * other engine when the first one fails. IsMp4FamilySource sets the order of the attempts, and
 * MakeMp4Side narrows the MP4 side to one of two makers by the container record. Nothing is kept
 * between calls, and the caller's pointer is written only on success.
 */
#include "TeskRemuxer/front/RemuxEngineChoice.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string_view>

#include "common/log/TeskLog.h"
#include "common/log/UrlForLog.h"

namespace {

constexpr INT kMediaFoundationReader = 2;

[[nodiscard]] HRESULT MakeMp4Side(RemuxerKind kind, const RemuxEngineSettings& settings,
                                  const RemuxEngineMakers& makers, ITeskFileRemuxerEngine** out) {
  // The record is missing until an output has been set, hence the null test before the reader type
  // is read. Without a record, or for the transport-stream remuxer, mp4Source is taken.
  const bool mediaFoundation =
      kind == RemuxerKind::Mp4 && settings.mp4Param && settings.mp4Param->FileReaderType == kMediaFoundationReader;
  return (mediaFoundation ? makers.mediaFoundationSource : makers.mp4Source)(settings, out);
}

}  // namespace

std::wstring SourceExtension(const std::wstring& path) {
  // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, the start of the whole
  // text.
  const std::size_t nameStart = path.find_last_of(L'/') + 1;
  const std::size_t dot = path.find_last_of(L'.');
  // A dot in a folder name does not count: in "/a.b/clip" the name starts at 5 and the last dot is
  // at 2, so the result is empty, while "/v/clip.MP4" gives ".MP4".
  if (dot == std::wstring::npos || dot < nameStart) return {};
  return path.substr(dot);
}

bool IsMp4FamilySource(RemuxerKind kind, const std::wstring& path) {
  std::wstring extension = SourceExtension(path);
  // The extension keeps the path's letter case, so it is lowered here before it meets the
  // lower-case list.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
  constexpr std::array<std::wstring_view, 3> kCommon{L".mp4", L".m4a", L".m4v"};
  if (std::find(kCommon.begin(), kCommon.end(), extension) != kCommon.end()) return true;
  return kind == RemuxerKind::Mp4 && extension == L".mov";
}

HRESULT PrepareRemuxEngine(RemuxerKind kind, const RemuxEngineSettings& settings, const RemuxEngineMakers& makers,
                           ITeskFileRemuxerEngine** out) {
  const CTeskLog log(settings.logger.Get());
  log.Info(L"prepare file remux : %s", PathForLog(settings.sourcePath.c_str()).c_str());
  ITeskFileRemuxerEngine* engine = nullptr;
  HRESULT hr = E_FAIL;
  if (IsMp4FamilySource(kind, settings.sourcePath)) {
    log.Info(L"open mp4 file source engine");
    hr = MakeMp4Side(kind, settings, makers, &engine);
    if (FAILED(hr) && hr != TESK_REMUX_E_DELETE_OUTPUT) {
      log.Info(L"mp4 file source engine open failed. next, open mp2 file source engine");
      // From here on hr is the second maker's result; the first one's code is not passed on.
      hr = makers.mp2Source(settings, &engine);
    }
  } else {
    log.Info(L"open mp2 file source engine");
    hr = makers.mp2Source(settings, &engine);
    if (FAILED(hr) && hr != TESK_REMUX_E_DELETE_OUTPUT) {
      log.Info(L"mp2 file source engine open failed. next, open mp4 file source engine");
      hr = MakeMp4Side(kind, settings, makers, &engine);
    }
  }
  if (FAILED(hr)) {
    if (kind == RemuxerKind::Mp4)
      log.Info(L"cannot open file");
    else
      log.Error(L"mp2 file source engine open failed.");
    return hr;
  }
  *out = engine;
  return hr;
}
