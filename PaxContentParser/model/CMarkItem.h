#pragma once

#include "HdpContentMark.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/HdpValue.h"

class CMarkItem final
    : public CHdpRemarkHolder<IHdpMarkItem, IHdpMarkItem2, IHdpMarkItem3, IHdpMarkItem4, IHdpMarkItem5> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMarkItem** out, LONG index);

  explicit CMarkItem(LONG index);

  HRESULT GetIndex(LONG* index) override;
  HRESULT SetIndex(LONG index) override;
  HRESULT GetMarkFile(LPCWSTR* path) override;
  HRESULT SetMarkFile(LPCWSTR path) override;
  HRESULT GetTime(SYSTEMTIME* time) override;
  HRESULT SetTime(const SYSTEMTIME* time) override;
  HRESULT GetFormat(LPCWSTR* format) override;
  HRESULT SetFormat(LPCWSTR format) override;
  HRESULT GetQuality(LPCWSTR* quality) override;
  HRESULT SetQuality(LPCWSTR quality) override;
  HRESULT GetSize(SIZE* size) override;
  HRESULT SetSize(SIZE size) override;
  LONG GetLinkedMovieCount() override;
  HRESULT GetLinkedMovie(LONG index, IHdpLinkedMovie** link) override;
  HRESULT CreateLinkedMovie(IHdpLinkedMovie** link) override;
  HRESULT AddLinkedMovie(IHdpLinkedMovie* link) override;
  HRESULT RemoveLinkedMovie(IHdpLinkedMovie* link) override;

  HRESULT GetStereoImageType(LPCWSTR* type) override;
  HRESULT SetStereoImageType(LPCWSTR type) override;

  HRESULT GetUserName(LPCWSTR* name) override;
  HRESULT SetUserName(LPCWSTR name) override;
  HRESULT GetPassword(LPCWSTR* password) override;
  HRESULT SetPassword(LPCWSTR password) override;

  HRESULT GetMarkType(LONG* type) override;
  HRESULT SetMarkType(const LONG* type) override;
  HRESULT GetMarkComment(LPCWSTR* comment) override;
  HRESULT SetMarkComment(LPCWSTR comment) override;

  HRESULT GetTimeUTC(SYSTEMTIME* time) override;
  HRESULT SetTimeUTC(const SYSTEMTIME* time) override;

 private:
  std::optional<LONG> index_;
  HdpText markFile_;
  std::optional<SYSTEMTIME> time_;
  std::optional<SYSTEMTIME> timeUtc_;
  HdpText format_;
  HdpText quality_;
  std::optional<SIZE> size_;
  HdpText stereoImageType_;
  CHdpList<IHdpLinkedMovie> linkedMovies_;
  std::wstring userName_;
  std::wstring password_;
  std::optional<LONG> markType_;
  HdpText markComment_;
};
