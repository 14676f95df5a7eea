#pragma once

#include "HdpContentMark.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/HdpValue.h"

class CMarkItem final
    : public CHdpRemarkHolder<IHdpMarkItem, IHdpMarkItem2, IHdpMarkItem3, IHdpMarkItem4, IHdpMarkItem5> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMarkItem** out, LONG index) noexcept;

  explicit CMarkItem(LONG index);

  HRESULT GetIndex(LONG* index) noexcept override;
  HRESULT SetIndex(LONG index) noexcept override;
  HRESULT GetMarkFile(LPCWSTR* path) noexcept override;
  HRESULT SetMarkFile(LPCWSTR path) noexcept override;
  HRESULT GetTime(SYSTEMTIME* time) noexcept override;
  HRESULT SetTime(const SYSTEMTIME* time) noexcept override;
  HRESULT GetFormat(LPCWSTR* format) noexcept override;
  HRESULT SetFormat(LPCWSTR format) noexcept override;
  HRESULT GetQuality(LPCWSTR* quality) noexcept override;
  HRESULT SetQuality(LPCWSTR quality) noexcept override;
  HRESULT GetSize(SIZE* size) noexcept override;
  HRESULT SetSize(SIZE size) noexcept override;
  LONG GetLinkedMovieCount() noexcept override;
  HRESULT GetLinkedMovie(LONG index, IHdpLinkedMovie** link) noexcept override;
  HRESULT CreateLinkedMovie(IHdpLinkedMovie** link) noexcept override;
  HRESULT AddLinkedMovie(IHdpLinkedMovie* link) noexcept override;
  HRESULT RemoveLinkedMovie(IHdpLinkedMovie* link) noexcept override;

  HRESULT GetStereoImageType(LPCWSTR* type) noexcept override;
  HRESULT SetStereoImageType(LPCWSTR type) noexcept override;

  HRESULT GetUserName(LPCWSTR* name) noexcept override;
  HRESULT SetUserName(LPCWSTR name) noexcept override;
  HRESULT GetPassword(LPCWSTR* password) noexcept override;
  HRESULT SetPassword(LPCWSTR password) noexcept override;

  HRESULT GetMarkType(LONG* type) noexcept override;
  HRESULT SetMarkType(const LONG* type) noexcept override;
  HRESULT GetMarkComment(LPCWSTR* comment) noexcept override;
  HRESULT SetMarkComment(LPCWSTR comment) noexcept override;

  HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept override;
  HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept override;

 private:
  /* Given by the constructor and free to change through SetIndex; it is not the item's position in
     the mark's list. */
  std::optional<LONG> index_;
  HdpText markFile_;
  std::optional<SYSTEMTIME> time_;
  std::optional<SYSTEMTIME> timeUtc_;
  HdpText format_;
  HdpText quality_;
  /* Width and height are present or absent together. */
  std::optional<SIZE> size_;
  HdpText stereoImageType_;
  /* Holds a reference per entry, so a listed link stays alive after its creator has released it. */
  CHdpList<IHdpLinkedMovie> linkedMovies_;
  /* A std::wstring has no absent state: a name never set and one set to empty text look the same
     here. The same goes for password_. */
  std::wstring userName_;
  std::wstring password_;
  /* Empty means that no type is set, so 0 stays free as an ordinary value. */
  std::optional<LONG> markType_;
  HdpText markComment_;
};
