#pragma once

#include <atomic>

#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/CHdpSlot.h"
#include "PaxContentParser/model/HdpValue.h"

class CMovieItem final : public CHdpRemarkHolder<IHdpMovieItem, IHdpMovieItem2, IHdpMovieItem3, IHdpMovieItem4> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMovieItem** out, LONG index);

  explicit CMovieItem(LONG index);

  HRESULT GetIndex(LONG* index) override;
  HRESULT SetIndex(LONG index) override;
  HRESULT GetThumbnailFile(LPCWSTR* path) override;
  HRESULT SetThumbnailFile(LPCWSTR path) override;
  HRESULT GetMovieFile(LPCWSTR* path) override;
  HRESULT SetMovieFile(LPCWSTR path) override;
  HRESULT GetTime(SYSTEMTIME* time) override;
  HRESULT SetTime(const SYSTEMTIME* time) override;
  HRESULT GetDuration(LONG* duration) override;
  HRESULT SetDuration(LONG duration) override;
  HRESULT GetFrameCount(LONG* count) override;
  HRESULT SetFrameCount(LONG count) override;
  HRESULT GetFormat(LPCWSTR* format) override;
  HRESULT SetFormat(LPCWSTR format) override;
  HRESULT GetVideo(IHdpVideo** video) override;
  HRESULT CreateVideo(IHdpVideo** video) override;
  HRESULT SetVideo(IHdpVideo* video) override;
  HRESULT GetAudio(IHdpAudio** audio) override;
  HRESULT CreateAudio(IHdpAudio** audio) override;
  HRESULT SetAudio(IHdpAudio* audio) override;
  HRESULT RemoveAudio() override;

  HRESULT GetUserName(LPCWSTR* name) override;
  HRESULT SetUserName(LPCWSTR name) override;
  HRESULT GetPassword(LPCWSTR* password) override;
  HRESULT SetPassword(LPCWSTR password) override;

  LONG GetSectionCount() override;
  HRESULT GetSection(LONG index, IHdpMovieFileSection** section) override;
  HRESULT CreateSection(IHdpMovieFileSection** section) override;
  HRESULT AddSection(IHdpMovieFileSection* section) override;
  HRESULT RemoveSection(IHdpMovieFileSection* section) override;

  HRESULT GetTimeUTC(SYSTEMTIME* time) override;
  HRESULT SetTimeUTC(const SYSTEMTIME* time) override;

 private:
  std::optional<LONG> index_;
  HdpText thumbnailFile_;
  HdpText movieFile_;
  std::optional<SYSTEMTIME> time_;
  std::optional<SYSTEMTIME> timeUtc_;
  std::optional<LONG> duration_;
  std::optional<LONG> frameCount_;
  HdpText format_;
  CHdpSlot<IHdpVideo> video_;
  CHdpSlot<IHdpAudio> audio_;
  std::wstring userName_;
  std::wstring password_;
  std::atomic<LONG> sectionCounter_{0};
  CHdpList<IHdpMovieFileSection> sections_;
};
