/*
 * Turns the page's state and the host's context into an ExportJobsRequest and an ExportRun, then
 * hands both to StartExport, which calls back into the lambdas built here. The page is read at two
 * moments: preset, folder and file name before StartExport, the post action and the smart
 * renderer's program inside the callbacks. The callbacks capture locals and parameters by
 * reference, which holds because StartExport uses them before it returns. The host's raw channel
 * records are copied beforehand into owned data that the checked indexes pick from.
 */
#include "JovExEncode/exporter/DialogExport.h"

#include "JovExEncode/destination/ExportDestFolder.h"
#include "JovExEncode/progressdialog/CDlgProgress.h"
#include "JovExEncode/smartrender/SmartRenderer.h"
#include "JovOpticalDriveUtil.h"
#include "platform/ui/Handle.h"

namespace {

constexpr INT kFeatureMultiChannelNaming = 6;

const wchar_t* TextOr(const wchar_t* text) { return text ? text : L""; }

// A missing product counts as the feature being off.
INT NamingOf(const DialogExportContext& context, int exportedChannels) {
  CExSetting& settings = *context.settings;
  tinyxml2::XMLElement* general = settings.GetGeneral();
  const bool feature = context.product && context.product->IsPlayerFeatureEnabled(kFeatureMultiChannelNaming);
  return ExportChannelNaming(feature, settings.GetInt(general, kExMultiTrackFileNaming),
                             settings.GetInt(general, kExIsSameSingleTrackFileNaming), exportedChannels);
}

}  // namespace

std::vector<ExportChannel> ExportChannelsOf(const _JOV_EXPORT_CHANNEL_INFO* channels, int channelCount) {
  std::vector<ExportChannel> result;
  // A null array gives an empty list whatever the count says. The stored index is the position in
  // the host's array, by which the player and the in/out lists are addressed later.
  for (int i = 0; channels && i < channelCount; ++i) {
    ExportChannel channel;
    channel.index = i;
    channel.name = channels[i].name;
    for (int m = 0; channels[i].masks && m < channels[i].maskCount; ++m) channel.masks.push_back(channels[i].masks[m]);
    result.push_back(std::move(channel));
  }
  return result;
}

HRESULT ExportFromDialog(const DialogExportContext& context, CDlgExportMain& page, const std::vector<INT>& checked) {
  const HWND pageHandle = platform::ui::HandleOf(&page);
  ExportJobsRequest request;
  request.log = context.log;
  request.page = pageHandle;
  request.player = context.player.Get();
  request.preset = page.SelectedPreset();
  // Indexes outside the records are dropped without an error: with four channels, checked {1, 4,
  // -1} exports channel 1 alone. The order of checked becomes the order of the jobs.
  for (INT index : checked)
    if (index >= 0 && static_cast<size_t>(index) < context.channels.size())
      request.channels.push_back(context.channels[index]);
  request.inOuts = context.inOuts;
  request.annotationImagePath = context.annotationImage;
  request.jobLibrary = context.libraries.jobRegister.get();
  request.folder = page.DestinationFolder();
  request.typedName = page.FileName();
  // Has to follow the loop above, because the naming depends on how many channels were kept.
  request.naming = page.IsSmartRenderer() ? kChannelNamingNone : NamingOf(context, int(request.channels.size()));
  request.checkOpticalDrive = CheckOpticalDriveWritable;

  const std::wstring tempFolder = context.product ? TextOr(context.product->GetTempFolder()) : L"";
  ExportRun run;
  run.notify = context.encodeNotify.Get();
  run.saveSettings = [&page] { page.SaveDialogSettings(); };
  // The request is handed over below; the progress dialog keeps its own hold of the preset.
  run.runProgress = [&, preset = request.preset](EncodeJobList jobs) {
    ProgressDialogParams params;
    params.product = context.product;
    params.log = platform::ComPtr<IJovLogWriter>(context.log.Get());
    params.preset = preset;
    params.jobs = std::move(jobs);
    // Read when the jobs are about to run, after the overwrite question, not when the request was
    // filled.
    params.postAction = page.SelectedPostAction();
    params.contentParser = context.contentParser;
    params.serverInfo = context.serverInfo;
    params.fileReaderType = context.fileReaderType;
    params.fileReaderIndexMode = context.fileReaderIndexMode;
    params.fileReaderTimeBasedSeek = context.fileReaderTimeBasedSeek;
    params.tempFolder = tempFolder;
    CDlgProgress progress(std::move(params));
    progress.DoModal();
    return progress.Result();
  };
  run.smartRender = [&](INT channel, const std::wstring& outputPath) {
    return TMSRExportHelper::Export(pageHandle, context.log.Get(), tempFolder, page.SmartRendererProgram(),
                                    context.player.Get(), context.inOuts, channel, outputPath);
  };

  ExportShareSession session;
  ExportDestination destination;
  destination.page = pageHandle;
  destination.log = context.log;
  destination.settings = context.settings.get();
  destination.fixedDestinations = context.fixedDestinations.Get();
  // The folder callback runs before any output path is made, and what it leaves in folder is what
  // those paths are built from.
  return StartExport(std::move(request), run, page.IsSmartRenderer() != 0,
                     [&](std::wstring& folder) { return GetExportDestFolder(destination, folder, session); });
}
