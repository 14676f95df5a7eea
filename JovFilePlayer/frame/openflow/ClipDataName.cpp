#include "JovFilePlayer/frame/openflow/ClipDataName.h"

#include "common/text/Fnv1a.h"
#include "platform/text/Format.h"

std::wstring FileStem(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"/\\");
  std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
  if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
  return name;
}

std::wstring MakeClipDataName(const std::wstring& path) {
  return platform::FormatWide(L"%s_%08x", FileStem(path).c_str(), static_cast<unsigned>(LowFnv1a64(path)));
}
