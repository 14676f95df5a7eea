/*
 * Gathers what the host hands over through separate setters, then turns one Export call into a
 * modal dialog run over that state. Init has to succeed first: it creates the settings object that
 * the option pages and the export share, and fills the list of pages. Export wraps RunExport,
 * which loads the engines, fills the dialog's parameters and the context its Export button works
 * from, and blocks until the dialog closes. Option pages are made on demand and stay owned here
 * until the host gives them back.
 */
#include "JovExEncode/exporter/CJovExEncode.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "JovExEncode/exportdialog/CDlgExport.h"
#include "JovExEncode/exporter/DialogExport.h"
#include "JovExEncode/exportpage/HardwareProbe.h"
#include "JovExEncode/presetenum/DefaultEncodePresets.h"
#include "JovExEncode/presetenum/PresetFolder.h"
#include "JovExEncode/proppages/CPropEncoder.h"
#include "JovExEncode/proppages/CPropFileName.h"
#include "JovExEncode/proppages/CPropPreset.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "JovExEncode/timelinesections/TimelineSections.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/files/FileAccess.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"

namespace {

const GUID kEncodeExporterId = platform::MakeGuid("5972BC0C-4F61-4F2C-973B-A4713B158C0F");
constexpr unsigned kMovieExporterKind = 0x8;
// The product feature that offers the naming of several channels' files.
constexpr INT kFeatureFileNaming = 6;

// CreatePage finds the kind through pageIds_, so a new page needs a value here, an entry in Init
// and a case in that switch.
enum PageKind { kPresetPage, kEncoderPage, kFileNamePage };

// A fresh profile gets the presets that come with the installation.
void PlaceDefaultPresets(IJovProductPlayerSetting* product, const CJovLog& log) {
  const wchar_t* dataFolder = product ? product->GetDataFolder() : nullptr;
  // Without a product or a data folder there is no place for presets, and Init simply goes on.
  if (!dataFolder || !*dataFolder) return;
  const std::filesystem::path presets = EncodePresetFolder(*product);
  const std::filesystem::path shipped = platform::ProgramFolder() / kEncodePresetFolderName;
  const HRESULT hr = PlaceDefaultEncodePresets(shipped, presets);
  // Another success code passes without a log line. A failure only warns, so the exporter still
  // starts when no presets could be placed.
  if (hr == S_OK)
    log.Info(L"default encode presets placed : %s", platform::WideFromPath(presets).c_str());
  else if (FAILED(hr))
    log.Warn(L"default encode presets not placed (%08x) : %s from %s", static_cast<UINT>(hr),
             platform::WideFromPath(presets).c_str(), platform::WideFromPath(shipped).c_str());
}

}  // namespace

// Only stores its arguments; the work that can fail is left to Init, which can return a result.
CJovExEncode::CJovExEncode(IJovProductPlayerSetting* product, IJovLogWriter* log, EncodeEngineNames engines)
    : product_(product), log_(log), engines_(engines) {}

HRESULT CJovExEncode::Init() {
  localizedName_ = LoadExEncodeString(kExStringName);
  description_ = LoadExEncodeString(kExStringDescription);
  // The option pages, the dialog and the export context are all given this one object, so they
  // work on the same settings.
  settings_ = CreateExSetting(log_.Get(), ExporterSettingPath(product_.Get(), L"JovExEncode"), kEncodeExSetting);
  if (!settings_) return E_OUTOFMEMORY;
  PlaceDefaultPresets(product_.Get(), log_);
  // Two pages are always offered, at indexes 0 and 1; the product feature adds a third at index 2.
  // Without a product the count stays 2.
  pageIds_ = {kPresetPage, kEncoderPage};
  if (product_ && product_->IsPlayerFeatureEnabled(kFeatureFileNaming)) pageIds_.push_back(kFileNamePage);
  return S_OK;
}

HRESULT CJovExEncode::GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept {
  // The two texts are passed as pointers into strings that Init fills, so this object has to
  // outlive their use.
  return platform::WriteOut(
      out, {kEncodeExporterId, L"EncodeExporter", localizedName_.c_str(), description_.c_str(), kMovieExporterKind});
}

HRESULT CJovExEncode::GetIcon(int size, QIcon* out) noexcept {
  if (!out) return E_POINTER;
  // An unknown size counts as success and leaves *out as the caller set it.
  if (size != JOV_EXPORTER_ICON_SMALL && size != JOV_EXPORTER_ICON_LARGE) return S_OK;
  return platform::GuardResult([&] {
    const int side = size == JOV_EXPORTER_ICON_SMALL ? 16 : 32;
    *out = QIcon(QApplication::style()->standardIcon(QStyle::SP_MediaPlay).pixmap(side, side));
    return S_OK;
  });
}

// GetIcon assigns into the caller's own QIcon, which frees its picture itself, so nothing is left
// to release.
HRESULT CJovExEncode::ReleaseIcon(QIcon*) noexcept { return S_OK; }

// The three reader settings are only stored here; the next RunExport copies them into its context,
// so a change does not reach a dialog that is already open.
HRESULT CJovExEncode::SetFileReaderType(int type) noexcept {
  fileReaderType_ = type;
  return S_OK;
}

HRESULT CJovExEncode::SetFileReaderIndexMode(int mode) noexcept {
  fileReaderIndexMode_ = mode;
  return S_OK;
}

HRESULT CJovExEncode::SetFileReaderTimeBasedSeek(int timeBased) noexcept {
  fileReaderTimeBasedSeek_ = timeBased;
  return S_OK;
}

HRESULT CJovExEncode::SetAnnotationImage(const wchar_t* pngPath) noexcept try {
  annotationImage_ = pngPath ? pngPath : L"";
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CJovExEncode::Reserved() noexcept { return E_NOTIMPL; }

HRESULT CJovExEncode::SetContentParser(IUnknown* parser) noexcept {
  if (contentParser_.Get() != parser) contentParser_ = platform::ComPtr<IUnknown>(parser);
  return S_OK;
}

HRESULT CJovExEncode::Set(const wchar_t* text1, const wchar_t* text2, const wchar_t*, const wchar_t* text4) noexcept {
  return platform::GuardResult([&] {
    auto text = [](const wchar_t* value) { return std::wstring(value ? value : L""); };
    // A new record replaces the old one instead of changing it, so whoever still holds the
    // previous pointer keeps the texts it was given. Null becomes an empty text, since a
    // std::wstring cannot be built from null; the third argument is dropped.
    serverInfo_ = std::make_shared<const CONTENT_INSTALLER_ARG_INFO>(
        CONTENT_INSTALLER_ARG_INFO{text(text1), text(text2), text(text4)});
    return S_OK;
  });
}

HRESULT CJovExEncode::SetCallback(IJovEncodeNotifyCallback* callback) noexcept {
  if (encodeNotify_.Get() != callback) encodeNotify_ = platform::ComPtr<IJovEncodeNotifyCallback>(callback);
  return S_OK;
}

HRESULT CJovExEncode::SetCallback(IJovFixedDestFolderCallback* callback) noexcept {
  if (fixedDestFolder_.Get() != callback) fixedDestFolder_ = platform::ComPtr<IJovFixedDestFolderCallback>(callback);
  return S_OK;
}

HRESULT CJovExEncode::RunExport(const wchar_t* title, IUnknown* timelinePlayer, int channelCount,
                                _JOV_EXPORT_CHANNEL_INFO* channels, std::wstring& error) {
  ExportEngineLibraries libraries;
  // Loading comes before anything else, so a library that fails ends the export with error filled
  // and no dialog shown.
  if (FAILED(LoadExportEngines(engines_, log_, libraries, error))) return E_FAIL;

  ExportDialogParams params;
  params.page.product = product_;
  params.page.log = platform::ComPtr<IJovLogWriter>(log_.Get());
  params.page.settings = settings_;
  params.page.title = title ? title : L"";
  params.page.inOuts = CopyChannelInOuts(channels, channelCount);
  params.page.contentParser = contentParser_;
  params.page.installerArguments = serverInfo_;
  params.page.fixedDestinations = fixedDestFolder_;
  // Testing channels first lets a null array pass with any count. One channel with masks is enough
  // to set the flag for the whole page.
  for (int i = 0; channels && i < channelCount; ++i)
    if (channels[i].masks && channels[i].maskCount > 0) params.page.masksSet = true;
  // A player without the timeline interface leaves the page without one: no
  // size estimate and no transport-stream rules.
  if (timelinePlayer)
    (void)timelinePlayer->QueryInterface(platform::IidOf<IRovaTimeLineFilePlayer>(),
                                         params.page.player.ReleaseAndGetVoidAddress());
  for (int i = 0; channels && i < channelCount; ++i) params.channelNames.emplace_back(channels[i].name);

  // The context copies the player and the ranges out of params, so it must be filled before params
  // is moved into the dialog below.
  DialogExportContext context;
  // The context keeps the libraries until this method returns, so several exports from one dialog
  // run on the same loaded set.
  context.libraries = std::move(libraries);
  context.product = product_;
  context.log = log_;
  context.player = params.page.player;
  context.inOuts = params.page.inOuts;
  context.settings = settings_;
  context.channels = ExportChannelsOf(channels, channelCount);
  context.annotationImage = annotationImage_;
  context.contentParser = contentParser_;
  context.serverInfo = serverInfo_;
  context.fileReaderType = fileReaderType_;
  context.fileReaderIndexMode = fileReaderIndexMode_;
  context.fileReaderTimeBasedSeek = fileReaderTimeBasedSeek_;
  context.encodeNotify = encodeNotify_;
  context.fixedDestinations = fixedDestFolder_;
  // The lambda holds context by reference. That works because DoModal blocks and the dialog,
  // declared later, is destroyed before context.
  params.startExport = [&context](CDlgExportMain& page, const std::vector<INT>& checked) {
    return ExportFromDialog(context, page, checked);
  };
  CDlgExport dialog(std::move(params));
  dialog.DoModal();
  return S_OK;
}

HRESULT CJovExEncode::Export(HWND owner, const wchar_t* title, IUnknown* timelinePlayer, int channelCount,
                             _JOV_EXPORT_CHANNEL_INFO* channels, int, _JOV_UI_STATE_MARKER_INFO*) noexcept try {
  // The guard turns an exception into a result at this point, so the image is still removed below
  // when the run threw. The outer catch covers what comes after.
  const HRESULT result = platform::GuardResult([&] {
    log_.Info(L"### Local encode exporter - movie export");
    std::wstring error;
    const HRESULT run = RunExport(title, timelinePlayer, channelCount, channels, error);
    // Only the loading of the engines fills error, so a failed export inside the dialog shows no
    // box here.
    if (!error.empty()) {
      log_.Error(L"%s", error.c_str());
      ShowCenteredMessageBox(owner, error, LoadExEncodeString(kExStringError), MB_OK | MB_ICONERROR);
    }
    return run;
  });
  // Waits until RunExport has returned, because each export started from the dialog is given this
  // same path.
  if (!annotationImage_.empty()) RemoveFile(annotationImage_);
  return result;
} catch (...) {
  return platform::ResultOfCurrentException();
}

int CJovExEncode::GetPageCount() noexcept { return static_cast<int>(pageIds_.size()); }

HRESULT CJovExEncode::CreatePage(int index, QWidget** out) noexcept {
  if (!out) return E_POINTER;
  // With two pages offered, 0 and 1 pass and 2 is refused. The cast in the lookup below relies on
  // the negative values being gone.
  if (index < 0 || index >= GetPageCount()) return E_INVALIDARG;
  return platform::GuardResult([&] {
    std::unique_ptr<QWidget> page;
    switch (pageIds_[static_cast<size_t>(index)]) {
      case kPresetPage:
        page = std::make_unique<CPropPreset>(product_.Get(), settings_, log_.Get());
        break;
      case kEncoderPage:
        page = std::make_unique<CPropEncoder>(settings_, product_.Get(), ProbeHardwareEncoders());
        break;
      case kFileNamePage:
        page = std::make_unique<CPropFileName>(settings_);
        break;
      default:
        return E_FAIL;
    }
    // The raw pointer is taken before the move empties page. *out is written only once the map
    // owns the widget, so if the insertion throws, the widget is freed and the host gets no
    // pointer to it.
    QWidget* handedOut = page.get();
    pages_.emplace(handedOut, std::move(page));
    *out = handedOut;
    return S_OK;
  });
}

HRESULT CJovExEncode::DestroyPage(QWidget* page) noexcept try {
  // Erasing the entry deletes the widget, so the host must not use the pointer afterwards. Null,
  // or a page already given back, is not in the map and gives S_FALSE.
  return pages_.erase(page) ? S_OK : S_FALSE;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The page number is ignored: every page shows the exporter's own icon.
HRESULT CJovExEncode::GetIcon(int, int size, QIcon* out) noexcept { return GetIcon(size, out); }

HRESULT CJovExEncode::DestroyIcon(QIcon* icon) noexcept { return ReleaseIcon(icon); }
