#include "YolFileBrowser/player/CClipInfoHdxWriter.h"

#include <algorithm>
#include <cwchar>

#include "YolFileBrowser/player/ClipContentDocument.h"
#include "platform/com/Boundary.h"

HRESULT CreateClipInfoHdxWriter(IYolClipInfoHdxWriter** writer) {
  if (!writer) return E_POINTER;
  return platform::GuardResult([&] {
    auto parser = std::make_shared<CContentParserClient>();
    // A parser that does not load ends the creation, so the caller gets no writer.
    if (FAILED(parser->Load())) return E_FAIL;
    return platform::CreateComObject<CClipInfoHdxWriter>(writer, platform::NoInit{}, std::move(parser));
  });
}

HRESULT CClipInfoHdxWriter::GetContentFileName(LPCWSTR moviePath, LPWSTR buffer, ULONG* length) noexcept {
  if (!moviePath || !length) return E_POINTER;
  return platform::GuardResult([&] {
    std::wstring name = FileNameOf(moviePath);
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
    name += L".hdx";
    // The capacity a caller must offer, so that a retry with it succeeds.
    const ULONG needed = static_cast<ULONG>(name.size() + 1);
    if (buffer && *length >= needed) std::wmemcpy(buffer, name.c_str(), needed);
    *length = needed;
    return S_OK;
  });
}

HRESULT CClipInfoHdxWriter::WriteContentFile(LPCWSTR path, BOOL version) noexcept {
  if (!clip_) return E_FAIL;
  if (!path) return E_POINTER;
  if (!parser_->IsLoaded()) return E_NOINTERFACE;
  return platform::GuardResult([&] {
    platform::ComPtr<IPaxContentParser> document;
    if (HRESULT hr = parser_->CreateDocument(document.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
    if (version) {
      if (auto versioned = platform::QueryAs<IPaxContentParser2>(document.Get())) versioned->SetVersion(1);
    }
    if (HRESULT hr = BuildClipContent(*clip_.Get(), {fullPath_ != FALSE, userName_, password_}, *document.Get());
        FAILED(hr))
      return hr;
    // The player opens this file next: a failed save must not pass for a
    // written one.
    return document->Save(path);
  });
}

HRESULT CClipInfoHdxWriter::SetTexts(LPCWSTR first, LPCWSTR second) noexcept {
  return platform::GuardResult([&] {
    firstText_ = first ? first : L"";
    secondText_ = second ? second : L"";
    return S_OK;
  });
}

HRESULT CClipInfoHdxWriter::SetClipInfo(IYolClipInfo* clip) noexcept {
  clip_ = platform::ComPtr<IYolClipInfo>(clip);
  return S_OK;
}

HRESULT CClipInfoHdxWriter::SetFullPath(BOOL fullPath) noexcept {
  fullPath_ = fullPath;
  return S_OK;
}

HRESULT CClipInfoHdxWriter::SetUserNamePassword(LPCWSTR userName, LPCWSTR password) noexcept {
  if (!userName || !password) return E_POINTER;
  return platform::GuardResult([&] {
    userName_ = userName;
    password_ = password;
    return S_OK;
  });
}
