#pragma once
// What the export dialog's Export does with the page: the checked channels
// become an export request over the libraries loaded for this export, run
// through the progress dialog or handed to the smart renderer.
//
// Threads: the UI thread.

#include <memory>
#include <string>
#include <vector>

#include "JovExEncode/exporter/EngineLibrary.h"
#include "JovExEncode/exportjob/ExportJobs.h"
#include "JovExEncode/exportpage/CDlgExportMain.h"
#include "JovExEncode/postaction/ContentInstallerInfo.h"
#include "JovExporter.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/exporters/CExSetting.h"
#include "common/log/JovLog.h"

struct DialogExportContext {
  ExportEngineLibraries libraries;
  platform::ComPtr<IJovProductPlayerSetting> product;
  CJovLog log;
  platform::ComPtr<IRovaTimeLineFilePlayer> player;
  ChannelInOutLists inOuts;
  std::shared_ptr<CExSetting> settings;
  // Every channel record of the host, in its order.
  std::vector<ExportChannel> channels;
  std::wstring annotationImage;
  platform::ComPtr<IUnknown> contentParser;
  std::shared_ptr<const CONTENT_INSTALLER_ARG_INFO> serverInfo;
  INT fileReaderType = 0;
  INT fileReaderIndexMode = 0;
  INT fileReaderTimeBasedSeek = 0;
  platform::ComPtr<IJovEncodeNotifyCallback> encodeNotify;
  platform::ComPtr<IJovFixedDestFolderCallback> fixedDestinations;
};

std::vector<ExportChannel> ExportChannelsOf(const _JOV_EXPORT_CHANNEL_INFO* channels, int channelCount);

// The export of the checked channels (ascending indexes into the records).
[[nodiscard]] HRESULT ExportFromDialog(const DialogExportContext& context, CDlgExportMain& page,
                                       const std::vector<INT>& checked);
