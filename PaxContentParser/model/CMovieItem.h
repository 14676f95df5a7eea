#pragma once

#include <atomic>

#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/CHdpSlot.h"
#include "PaxContentParser/model/HdpValue.h"

class CMovieItem final : public CHdpRemarkHolder<IHdpMovieItem, IHdpMovieItem2, IHdpMovieItem3, IHdpMovieItem4> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMovieItem** out, LONG index) noexcept;

  explicit CMovieItem(LONG index);

  HRESULT GetIndex(LONG* index) noexcept override;
  HRESULT SetIndex(LONG index) noexcept override;
  HRESULT GetThumbnailFile(LPCWSTR* path) noexcept override;
  HRESULT SetThumbnailFile(LPCWSTR path) noexcept override;
  HRESULT GetMovieFile(LPCWSTR* path) noexcept override;
  HRESULT SetMovieFile(LPCWSTR path) noexcept override;
  HRESULT GetTime(SYSTEMTIME* time) noexcept override;
  HRESULT SetTime(const SYSTEMTIME* time) noexcept override;
  HRESULT GetDuration(LONG* duration) noexcept override;
  HRESULT SetDuration(LONG duration) noexcept override;
  HRESULT GetFrameCount(LONG* count) noexcept override;
  HRESULT SetFrameCount(LONG count) noexcept override;
  HRESULT GetFormat(LPCWSTR* format) noexcept override;
  HRESULT SetFormat(LPCWSTR format) noexcept override;
  HRESULT GetVideo(IHdpVideo** video) noexcept override;
  HRESULT CreateVideo(IHdpVideo** video) noexcept override;
  HRESULT SetVideo(IHdpVideo* video) noexcept override;
  HRESULT GetAudio(IHdpAudio** audio) noexcept override;
  HRESULT CreateAudio(IHdpAudio** audio) noexcept override;
  HRESULT SetAudio(IHdpAudio* audio) noexcept override;
  HRESULT RemoveAudio() noexcept override;

  HRESULT GetUserName(LPCWSTR* name) noexcept override;
  HRESULT SetUserName(LPCWSTR name) noexcept override;
  HRESULT GetPassword(LPCWSTR* password) noexcept override;
  HRESULT SetPassword(LPCWSTR password) noexcept override;

  LONG GetSectionCount() noexcept override;
  HRESULT GetSection(LONG index, IHdpMovieFileSection** section) noexcept override;
  HRESULT CreateSection(IHdpMovieFileSection** section) noexcept override;
  HRESULT AddSection(IHdpMovieFileSection* section) noexcept override;
  HRESULT RemoveSection(IHdpMovieFileSection* section) noexcept override;

  HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept override;
  HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept override;

 private:
  std::optional<LONG> index_;
  HdpText thumbnailFile_;
  HdpText movieFile_;
  /* Stored apart from timeUtc_, each with its own unset state, so the storage allows one to be
     present without the other. */
  std::optional<SYSTEMTIME> time_;
  std::optional<SYSTEMTIME> timeUtc_;
  std::optional<LONG> duration_;
  std::optional<LONG> frameCount_;
  HdpText format_;
  CHdpSlot<IHdpVideo> video_;
  CHdpSlot<IHdpAudio> audio_;
  /* A plain string has no unset state, unlike the HdpText fields: it starts empty and cannot tell
     a missing value from an empty one. */
  std::wstring userName_;
  std::wstring password_;
  /* Atomic, so concurrent updates of the counter itself are not lost; that gives no protection to
     sections_. */
  std::atomic<LONG> sectionCounter_{0};
  CHdpList<IHdpMovieFileSection> sections_;
};
