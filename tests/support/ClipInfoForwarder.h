/*
 * Holds one clip record and passes the interface's calls to it with arguments and results
 * unchanged, apart from Reserved. A double derives from this class, overrides the few answers it
 * wants to differ and can still ask inner_ for the original ones. Additional interfaces are named
 * as template arguments, and the derived class has to implement their methods itself.
 */
#pragma once
// A stand-in for a clip record that answers every call of IYolClipInfo from
// the record it wraps, for the doubles that change a few of the answers or
// which other interfaces the clip gives out.

#include <utility>

#include "YolClipInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

template <typename... Others>
class ClipInfoForwarder : public platform::ComObject<IYolClipInfo, Others...> {
 public:
  // The record must not be null: the forwarding methods use it without a check.
  explicit ClipInfoForwarder(platform::ComPtr<IYolClipInfo> inner) : inner_(std::move(inner)) {}

  // The strings and GUID pointers handed out are the wrapped record's own, not copies, so they
  // stay valid only as long as that record keeps them.
  LPCWSTR GetImporterName() noexcept override { return inner_->GetImporterName(); }
  const GUID* GetImporterGuid() noexcept override { return inner_->GetImporterGuid(); }
  void* GetOwner() noexcept override { return inner_->GetOwner(); }
  ULONG GetPresetCount() noexcept override { return inner_->GetPresetCount(); }
  LPCWSTR GetPresetName(ULONG index) noexcept override { return inner_->GetPresetName(index); }
  const GUID* GetPresetGuid(ULONG index) noexcept override { return inner_->GetPresetGuid(index); }
  LONG GetCheckSum() noexcept override { return inner_->GetCheckSum(); }
  LPCWSTR GetProjectPath() noexcept override { return inner_->GetProjectPath(); }
  LPCWSTR GetTitle() noexcept override { return inner_->GetTitle(); }
  HRESULT GetRecordDate(SYSTEMTIME* date) noexcept override { return inner_->GetRecordDate(date); }
  LONG GetDuration() noexcept override { return inner_->GetDuration(); }
  LONG GetMovieFileCount() noexcept override { return inner_->GetMovieFileCount(); }
  LPCWSTR GetMovieFilePath(ULONG index) noexcept override { return inner_->GetMovieFilePath(index); }
  ULONG GetChapterCount() noexcept override { return inner_->GetChapterCount(); }
  LONG GetChapter(ULONG index, LPCWSTR* stillPath) noexcept override { return inner_->GetChapter(index, stillPath); }
  // The exception to the forwarding: the answer is fixed, whatever the wrapped record would say.
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  DWORD GetClipCaps() noexcept override { return inner_->GetClipCaps(); }
  LONGLONG GetFileSize() noexcept override { return inner_->GetFileSize(); }
  DWORD GetClipType() noexcept override { return inner_->GetClipType(); }

 protected:
  platform::ComPtr<IYolClipInfo> inner_;
};
