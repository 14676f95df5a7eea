#pragma once
// The content file writer for clips over the content parser server.

#include <memory>
#include <string>

#include "YolClipInfoHdxWriter.h"
#include "common/content/ContentParserClient.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CClipInfoHdxWriter final : public platform::ComObject<IYolClipInfoHdxWriter> {
 public:
  // parser must not be null, as WriteContentFile calls it directly.
  explicit CClipInfoHdxWriter(std::shared_ptr<CContentParserClient> parser) : parser_(std::move(parser)) {}

  HRESULT GetContentFileName(LPCWSTR moviePath, LPWSTR buffer, ULONG* length) noexcept override;
  HRESULT WriteContentFile(LPCWSTR path, BOOL version) noexcept override;
  HRESULT SetTexts(LPCWSTR first, LPCWSTR second) noexcept override;
  HRESULT SetClipInfo(IYolClipInfo* clip) noexcept override;
  HRESULT SetFullPath(BOOL fullPath) noexcept override;
  HRESULT SetUserNamePassword(LPCWSTR userName, LPCWSTR password) noexcept override;

 private:
  std::shared_ptr<CContentParserClient> parser_;
  std::wstring firstText_;
  std::wstring secondText_;
  // Empty until SetClipInfo; WriteContentFile fails without it.
  platform::ComPtr<IYolClipInfo> clip_;
  BOOL fullPath_ = FALSE;
  std::wstring userName_;
  std::wstring password_;
};
