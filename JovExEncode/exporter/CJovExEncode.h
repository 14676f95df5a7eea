#pragma once
// The movie exporter ("Encode videos"): loads the encode engine, the remux
// engine and the job description library for each export, and opens the
// export dialog over the host's timeline and channels. The annotation image
// the host hands over is deleted after every export. It adds its option
// pages to the host's options sheet: presets, hardware encoders and, when the
// product allows it, the naming of several channels' files.
//
// Threads: every call runs on the host's UI thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JovExEncode/exporter/EngineLibrary.h"
#include "JovExEncode/postaction/ContentInstallerInfo.h"
#include "JovExporter.h"
#include "common/exporters/CExSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CJovExEncode final
    : public platform::ComObject<IJovExporter, IJovExporterResource, IJovMovieExporter, IJovMovieExporter2,
                                 IJovMovieExporter3, IJovMovieExporter4, IJovMovieAnnotationExporter,
                                 IJovExporteHdxInfo, IJovExporterSorvandInfo, IJovExporterEncodeNotify,
                                 IJovExporterFixedDestFolder, IJovExporterPropPage> {
 public:
  CJovExEncode(IJovProductPlayerSetting* product, IJovLogWriter* log, EncodeEngineNames engines = {});

  // Loads the texts and the settings of "JovExEncode.xml" and decides the
  // option pages.
  [[nodiscard]] HRESULT Init();

  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override;
  HRESULT GetIcon(int size, QIcon* out) noexcept override;
  HRESULT ReleaseIcon(QIcon* icon) noexcept override;
  // S_OK once the dialog has closed, whatever it exported; E_FAIL after a
  // message when an engine library cannot be loaded.
  HRESULT Export(HWND owner, const wchar_t* title, IUnknown* timelinePlayer, int channelCount,
                 _JOV_EXPORT_CHANNEL_INFO* channels, int markCount, _JOV_UI_STATE_MARKER_INFO* marks) noexcept override;
  HRESULT SetFileReaderType(int type) noexcept override;
  HRESULT SetFileReaderIndexMode(int mode) noexcept override;
  HRESULT SetFileReaderTimeBasedSeek(int timeBased) noexcept override;
  HRESULT SetAnnotationImage(const wchar_t* pngPath) noexcept override;
  HRESULT Reserved() noexcept override;
  HRESULT SetContentParser(IUnknown* parser) noexcept override;
  HRESULT Set(const wchar_t* text1, const wchar_t* text2, const wchar_t* text3, const wchar_t* text4) noexcept override;
  HRESULT SetCallback(IJovEncodeNotifyCallback* callback) noexcept override;
  HRESULT SetCallback(IJovFixedDestFolderCallback* callback) noexcept override;
  int GetPageCount() noexcept override;
  HRESULT CreatePage(int index, QWidget** out) noexcept override;
  HRESULT DestroyPage(QWidget* page) noexcept override;
  HRESULT GetIcon(int page, int size, QIcon* out) noexcept override;
  HRESULT DestroyIcon(QIcon* icon) noexcept override;

  const std::shared_ptr<const CONTENT_INSTALLER_ARG_INFO>& ServerInfo() const { return serverInfo_; }

 private:
  [[nodiscard]] HRESULT RunExport(const wchar_t* title, IUnknown* timelinePlayer, int channelCount,
                                  _JOV_EXPORT_CHANNEL_INFO* channels, std::wstring& error);

  const platform::ComPtr<IJovProductPlayerSetting> product_;
  const CJovLog log_;
  const EncodeEngineNames engines_;
  std::shared_ptr<CExSetting> settings_;
  std::wstring localizedName_;
  std::wstring description_;
  platform::ComPtr<IUnknown> contentParser_;
  std::shared_ptr<const CONTENT_INSTALLER_ARG_INFO> serverInfo_;
  int fileReaderType_ = 1;
  int fileReaderIndexMode_ = 1;
  int fileReaderTimeBasedSeek_ = 0;
  std::wstring annotationImage_;
  platform::ComPtr<IJovEncodeNotifyCallback> encodeNotify_;
  platform::ComPtr<IJovFixedDestFolderCallback> fixedDestFolder_;
  // The kinds of the pages offered, by index: 0 presets, 1 hardware
  // encoders, 2 file naming.
  std::vector<int> pageIds_;
  std::map<QWidget*, std::unique_ptr<QWidget>> pages_;
};
