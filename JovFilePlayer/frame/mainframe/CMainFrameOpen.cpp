// The frame's open: paths and a password become an open clip whose
// managers and windows all hold it, restored from the server and the
// project file.
#include <unistd.h>

#include <algorithm>
#include <cwctype>

#include "JovFilePlayer/content/window/CContentWnd.h"
#include "JovFilePlayer/dialogs/input/CDlgFileOrder.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/ClipServiceAdapters.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/frame/mainframe/PlayerArguments.h"
#include "JovFilePlayer/frame/openflow/CDlgOpenFile.h"
#include "JovFilePlayer/frame/openflow/ClipDataName.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/services/fileutil/FolderCleanup.h"
#include "JovFilePlayer/services/fileutil/PlayerPaths.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/project/CProjectSerializeHelper.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "JovFilePlayer/services/serverexchange/CServerSerializeHelper.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "RovaReader.h"
#include "RovaVideoInfo.h"
#include "common/log/RovaLoggerHelper.h"
#include "common/time/FileTimes.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

using platform::ComPtr;
using platform::QueryAs;

constexpr INT kFeatureContentFiles = 0;
constexpr INT kFeatureContentFilesToo = 1;
constexpr INT kFeatureProjectFile = 4;
constexpr INT kFeatureKeepMeterHistory = 15;
constexpr INT kFeatureStillOnlyCheck = 44;
constexpr UINT kStringPlayerInitFailed = 287;

std::wstring Unquoted(const std::wstring& text) {
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') return text.substr(1, text.size() - 2);
  return text;
}

bool HasContentExtension(const std::wstring& path) {
  if (path.size() < 4) return false;
  std::wstring extension = path.substr(path.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
  return extension == L".hdx";
}

}  // namespace

HRESULT CMainFrame::OpenFileList(std::vector<std::wstring> paths, std::wstring password) {
  StopIdleTimers();
  for (std::wstring& path : paths) path = Unquoted(path);
  password = Unquoted(password);
  log_.Info(L"open files begin, file count %d", static_cast<int>(paths.size()));
  bool analysisMarksLoaded = false;
  const HRESULT hr = OpenClip(paths, password, analysisMarksLoaded);
  log_.Info(L"open files end");
  if (SUCCEEDED(hr)) {
    RestoreFromServer(analysisMarksLoaded);
    openPaths_ = paths;
    openPassword_ = password;
  }
  std::fill(password.begin(), password.end(), L'\0');
  StartIdleTimer();
  return hr;
}

// The seek bar refreshes its in/out thumbnails and marker stills itself
// once it exists; the content window hears of changed markers here.
void CMainFrame::RestoreFromServer(bool analysisMarksLoaded) {
  bool refreshMarkers = false;
  if (InClientMode() && serverHelper_ && !analysisMarksLoaded) {
    log_.Info(L"CServerSerializeHelper::LoadInoutFromServerApi()");
    if (!settings_ || !settings_->GetServerSaveInOut()) {
      log_.Info(L"CSetting::GetServerSaveInOut() return FALSE. skip");
    } else if (std::wstring path; SUCCEEDED(serverHelper_->MakeExchangePath(kExchangeKeyInOut, path))) {
      if (FAILED(server_->DownloadInout(path.c_str()))) {
        log_.Error(L"CServerApi::DownloadInout() failed");
      } else if (FAILED(inOut_->Load(path.c_str()))) {
        log_.Info(L"CInOutManager::Load() failed");
      }
      if (!settings_->GetIsTempFilePreserved()) {
        ::unlink(platform::WideToUtf8(path).c_str());
        const wchar_t* temporary = product_ ? product_->GetTempFolder() : nullptr;
        if (temporary && *temporary) RemoveEmptyFolders(std::wstring(temporary) + L"/" + kExchangeKeyInOut);
      }
    }
  }
  if (InClientMode() && serverHelper_ && serverHelper_->LoadUserMarkerFromServerApi() == S_OK) refreshMarkers = true;
  if (projectHelper_) {
    log_.Info(L"CProjectSerializeHelper::LoadProjectFile()");
    std::wstring path;
    if (FAILED(projectHelper_->CreateProjectFileName(path))) {
      log_.Error(L"CreateProjectFilePath() failed");
    } else {
      log_.Info(L"Project file path : %s", path.c_str());
      if (SUCCEEDED(projectHelper_->LoadProjectFile())) {
        refreshMarkers = true;
      } else {
        log_.Error(L"CProjectSerializeHelper::LoadProjectFile() failed");
      }
    }
  }
  if (refreshMarkers || analysisMarksLoaded)
    platform::ui::PostMessage(platform::ui::HandleOf(this), WM_MARKER_LIST_CHANGED, 1, 0);
}

HRESULT CMainFrame::FindContentFile(const std::vector<std::wstring>& paths, const std::wstring& password,
                                    std::wstring& contentPath, ComPtr<IPaxContentParser>& parser) {
  for (const std::wstring& path : paths) {
    if (!HasContentExtension(path)) continue;
    ComPtr<IPaxContentParser> document;
    if (!contentParser_ || FAILED(contentParser_->CreateDocument(document.ReleaseAndGetAddressOf())) || !document) {
      log_.Error(L"IPaxContentParser couldn't be created");
      return E_FAIL;
    }
    HRESULT loaded = E_FAIL;
    if (const auto protectedDocument = QueryAs<IPaxContentParser3>(document.Get())) {
      log_.Info(L"hdx file open with password. file : %s, password : %s", path.c_str(), kPasswordMask);
      loaded = protectedDocument->Load(path.c_str(), password.c_str());
    } else {
      log_.Info(L"hdx file open. file : %s", path.c_str());
      loaded = document->Load(path.c_str());
    }
    if (SUCCEEDED(loaded)) {
      parser = document;
      contentPath = path;
      log_.Info(L"found hdx file : %s", path.c_str());
      return S_OK;
    }
    log_.Warn(L"hdx file parsing failed %s", path.c_str());
  }
  log_.Info(L"not found hdx file. maybe movie file(s)");
  return S_OK;
}

HRESULT CMainFrame::OpenClip(std::vector<std::wstring>& paths, const std::wstring& password,
                             bool& analysisMarksLoaded) {
  analysisMarksLoaded = false;
  log_.Info(L"check hdx file or not");
  for (std::wstring& path : paths)
    if (std::wstring canonical; GetCanonicalPath(path, canonical)) path = canonical;

  std::wstring contentPath;
  ComPtr<IPaxContentParser> parser;
  if (product_ && (product_->IsPlayerFeatureEnabled(kFeatureContentFiles) ||
                   product_->IsPlayerFeatureEnabled(kFeatureContentFilesToo)))
    (void)FindContentFile(paths, password, contentPath, parser);  // without one the paths open as they are
  if (!parser && paths.size() >= 2) {
    CDlgFileOrder order(this, paths);
    if (order.DoModal() != IDOK) {
      log_.Info(L"file open cancelled by user");
      return E_FAIL;
    }
    if (!order.Result().empty()) paths = order.Result();
  }

  ComPtr<IRovaLogger> logger;
  // A logger that cannot be made stays null, and nothing is logged.
  (void)CreateRovaLoggerHelper(log_.Get(), logger.ReleaseAndGetAddressOf());
  ComPtr<IRovaTimeLineFilePlayer> player;
  if (FAILED(CreateRovaTimeLineFilePlayer(player.ReleaseAndGetAddressOf(), logger.Get())) || !player) return E_FAIL;

  auto source = std::make_shared<_SOURCE_INFO>();
  INT startFrameOfDay = 0;
  UINT64 frameRate = 0;
  INT64 originOffset = 0;
  std::wstring clipDataName;
  std::vector<std::shared_ptr<CNetConnector>> shares;
  std::vector<std::wstring> channelNames;
  if (const HRESULT hr = RunOpenFileDialog(player.Get(), paths, contentPath, parser.Get(), source, startFrameOfDay,
                                           frameRate, originOffset, clipDataName, shares, channelNames);
      FAILED(hr)) {
    platform::ui::PostMessage(platform::ui::HandleOf(this), WM_RECALC_LAYOUT, 0, 0);
    return hr;
  }
  SetClipTitle(paths, parser.Get());
  if (InClientMode()) {
    server_->SetContentParser(parser.Get());
    server_->WritePlayStartLog();
    // Fails only for a null pointer.
    (void)server_->GetUserRoles(&userRoles_->first, &userRoles_->second, &userRoles_->third);
  }
  ConnectExporterCallbacks(log_.Get(), server_.Get(), {userRoles_->first, userRoles_->second, userRoles_->third},
                           exporters_, exporterCallbacks_);

  player_ = player;
  player_->SetNotifyCallback(&CMainFrame::PlayerNotifyProc, this);
  INT mode = product_ && product_->IsPlayerFeatureEnabled(kFeatureKeepMeterHistory) ? PlayerMode_KeepMeterHistory : 0;
  if (settings_ && settings_->GetPauseAfterSeek()) mode |= PlayerMode_PauseOnSeek;
  player_->SetMode(mode);
  // An engine that does not start paused shows no picture; the open goes on.
  (void)player_->PlayPause(0);

  inOut_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), clipDataName, player_.Get(), originOffset);
  const wchar_t* stillImageFolder = product_ ? product_->GetStillImageFolder() : nullptr;
  std::wstring stillFolder = stillImageFolder ? stillImageFolder : L"";
  if (InClientMode()) {
    std::wstring fromServer;
    if (SUCCEEDED(server_->GetStillFolderPath(stillFolder.c_str(), &fromServer))) stillFolder = fromServer;
  }
  if (FAILED(environment_.makeMarkerManager(markers_.ReleaseAndGetAddressOf(), log_.Get(), settings_.Get(), stillFolder,
                                            clipDataName, player_.Get(), originOffset)) ||
      !markers_) {
    log_.Error(L"CreateMarkerManager() failed");
    // The player runs paused by now: nothing of the clip may stay behind.
    CloseFiles();
    return E_FAIL;
  }
  // Marks that cannot be read are left out; the clip plays without them.
  if (parser) (void)markers_->LoadFromContentParser(parser.Get(), contentPath.c_str());

  fileManager_ = std::make_shared<CTimeLineFileManager>(
      log_.Get(), product_.Get(), settings_.Get(), clipDataName, player_.Get(), channelNames,
      [logger](IRovaFileReader** reader) { return CreateRovaFileReader(reader, logger.Get()); });
  INT recording = 0;
  (void)fileManager_->Refresh(&recording);  // recording stays 0 when it cannot be read
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_PLACE_REC_OSD, static_cast<WPARAM>(recording), 0);
  const BOOL hasVideo = HasVideo();
  if (panes_.recOsd) panes_.recOsd->SetRecording(recording);
  ReapplyKeptMaskPreset();
  panes_.preview->SetPlayer(player_.Get());
  panes_.timeline->SetContent(player_.Get(), inOut_, markers_.Get(), fileManager_, startFrameOfDay, parser.Get(),
                              hasVideo, recording);
  panes_.content->SetContent(contentPath, parser.Get(), source, player_.Get(), inOut_, markers_.Get(), fileManager_,
                             RovaPairFirst(frameRate), RovaPairSecond(frameRate), startFrameOfDay, {}, TRUE);
  if (panes_.annotation) {
    panes_.annotation->SetPlayer(player_.Get());
    panes_.annotation->UpdateOverlay();
  }
  if (InClientMode() && serverHelper_)
    serverHelper_->SetClip(std::make_shared<InOutManagerFaces>(inOut_), markers_.Get());
  if (product_ && product_->IsPlayerFeatureEnabled(kFeatureProjectFile))
    projectHelper_ = std::make_unique<CProjectSerializeHelper>(
        log_.Get(), product_.Get(), settings_.Get(), contentPath, std::make_shared<PlayerTimelineFiles>(player_.Get()),
        std::make_shared<InOutManagerFaces>(inOut_), markers_.Get());
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_RECALC_LAYOUT, 0, 0);
  return S_OK;
}

HRESULT CMainFrame::RunOpenFileDialog(IRovaTimeLineFilePlayer* player, const std::vector<std::wstring>& paths,
                                      const std::wstring& contentPath, IPaxContentParser* parser,
                                      const SOURCE_INFO_PTR& source, INT& startFrameOfDay, UINT64& frameRate,
                                      INT64& originOffset, std::wstring& clipDataName,
                                      std::vector<std::shared_ptr<CNetConnector>>& shares,
                                      std::vector<std::wstring>& channelNames) {
  CDlgOpenFile dialog(this, product_.Get(), settings_.Get(), log_.Get(), player);
  if (parser) {
    INT movieFiles = 0;
    dialog.SetContent(contentPath, parser, movieFiles, channelNames);
    clipDataName = MakeClipDataName(contentPath);
    if (movieFiles == 0) log_.Info(L"hdx file has no movie");
    source->contentPath = contentPath;
    source->contentParser = ComPtr<IPaxContentParser>(parser);
  } else {
    log_.Info(L"hdx file not found, check movie file or not");
    dialog.SetMovieFiles(paths, channelNames);
    clipDataName = paths.empty() ? std::wstring() : MakeClipDataName(paths.front());
  }
  if (dialog.DoModal() != IDOK) {
    log_.Info(L"movie open cancelled");
    return E_FAIL;
  }
  if (FAILED(dialog.OpenResult())) return E_FAIL;
  shares = dialog.Tracks().ShareConnections();
  if (FAILED(player->CreatePreview())) {
    const std::wstring message = LoadPlayerString(kStringPlayerInitFailed);
    log_.Error(L"%s", message.c_str());
    ShowError(message, MB_ICONERROR);
    return E_FAIL;
  }
  source->recordStartTime = dialog.Tracks().RecordStartTime();
  originOffset = dialog.Tracks().OriginOffset();
  INT64 numerator = 0;
  INT64 denominator = 1;
  ComPtr<IRovaVideoInfo> format;
  if (SUCCEEDED(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) && format) {
    const UINT64 rate = format->GetFrameRate();
    numerator = static_cast<INT64>(rate & 0xFFFFFFFF);
    denominator = static_cast<INT64>(rate >> 32);
  }
  frameRate = static_cast<UINT64>(numerator) | (static_cast<UINT64>(denominator) << 32);
  SYSTEMTIME origin{};
  if (source->recordStartTime) {
    origin = *source->recordStartTime;
    if (origin.wYear && origin.wMonth && origin.wDay)
      if (const std::optional<LONGLONG> start = FileTimeOf(origin))
        origin = SystemTimeOfFileTime(*start + originOffset * 10 / 27).value_or(origin);
  }
  const INT64 millisecondsOfDay =
      ((INT64{origin.wHour} * 3600 + origin.wMinute * 60 + origin.wSecond) * 1000 + origin.wMilliseconds);
  startFrameOfDay = denominator > 0 ? static_cast<INT>(millisecondsOfDay * numerator / denominator / 1000) : 0;
  return S_OK;
}

void CMainFrame::SetClipTitle(const std::vector<std::wstring>& paths, IPaxContentParser* parser) {
  clipTitle_.clear();
  if (parser) {
    ComPtr<IHdpContent> content;
    LPCWSTR name = nullptr;
    if (SUCCEEDED(parser->GetContent(content.ReleaseAndGetAddressOf())) && content &&
        SUCCEEDED(content->GetName(&name)) && name)
      clipTitle_ = name;
  } else if (!paths.empty()) {
    clipTitle_ = FileStem(paths.front());
  }
  if (!clipTitle_.empty()) setWindowTitle(QString::fromStdWString(clipTitle_ + L" - " + productName_));
}

BOOL CMainFrame::HasVideo() {
  if (!product_ || !product_->IsPlayerFeatureEnabled(kFeatureStillOnlyCheck) || !player_) return TRUE;
  INT frames = 0;
  if (SUCCEEDED(player_->GetTotalFrameCount(&frames)) && frames > 1) return TRUE;
  INT tracks = 0;
  if (FAILED(player_->GetTrackCount(&tracks))) return FALSE;
  for (INT track = 0; track < tracks; ++track) {
    INT files = 0;
    if (FAILED(player_->GetFileCount(track, &files))) continue;
    for (INT file = 0; file < files; ++file) {
      ComPtr<IRovaFileReader> reader;
      RovaStreamFormat format{};
      if (SUCCEEDED(player_->GetFileInfo(track, file, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), nullptr)) &&
          reader && SUCCEEDED(reader->GetStreamFormat(&format)) && format.video != 0 && !(format.video & 0x1000))
        return TRUE;
    }
  }
  return FALSE;
}
