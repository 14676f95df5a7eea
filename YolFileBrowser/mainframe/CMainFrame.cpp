/*
 * Builds the browser window in one fixed sequence, in which each step leaves members that later
 * ones read: settings, command-line effects, the plug-in and its login, exporters, importers,
 * stores, and last the visible bars and panes. The command line and the login preset both act by
 * writing the last catalog into the settings, so the settings are loaded before either. A refused
 * login, a missing column table or a bar or content window that cannot be created ends the
 * sequence; trouble with icons, exporters, importers or command-line options does not. The list of
 * removable drives is compared with the last known one, and the preset panel hears of it when it
 * differs.
 */
#include "YolFileBrowser/mainframe/CMainFrame.h"

#include <QFileIconProvider>
#include <QFileInfo>

#include "JovProductPlayerSetting.h"
#include "YolBrowserPlugin.h"
#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/mainframe/BrowserCommandLine.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "YolFileBrowser/shellbase/BrowserShellStrings.h"
#include "YolFileBrowser/store/CCatalogInfoCondition.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "common/files/RemovableDrives.h"
#include "common/ui/CenteredMessageBox.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"

// Null strings become empty ones here, because a std::wstring must not be built from a null
// pointer. The clock is called through environment_, which is declared before lastActivity_ and so
// is already filled; the parameter of that name has been moved from by then.
CMainFrame::CMainFrame(IYolProductBrowserSetting* product, IJovLogWriter* log, YolBrowserQuitCallback quit,
                       void* context, const wchar_t* commandLine, MainFrameEnvironment environment)
    : log_(log),
      product_(product),
      quit_(quit),
      quitContext_(context),
      commandLine_(commandLine ? commandLine : L""),
      environment_(std::move(environment)),
      productName_(product && product->GetProductName() ? product->GetProductName() : L""),
      loginLabel_(BrowserShellString(kStringLoginId)),
      lastActivity_(environment_.clock()) {
  setObjectName(QStringLiteral("Halden.Fernhill6"));
  // A provisional title; OnCreate replaces it with the product name once the settings are loaded.
  setWindowTitle(QString::fromStdWString(BrowserShellString(kStringApplicationTitle)));
}

// After a failed LoadFrame this is the second call of OnDestroy, so OnDestroy has to tolerate
// being run twice.
CMainFrame::~CMainFrame() { OnDestroy(); }

// A failure can come at several points, so OnDestroy must cope with a half-built frame: after a
// refused login, for example, there are no stores, panels or content window yet.
bool CMainFrame::LoadFrame() {
  if (OnCreate()) return true;
  OnDestroy();
  return false;
}

bool CMainFrame::OnCreate() {
  // The scale is read before its first use in the minimum size. At 1.25 the 960 x 590 minimum
  // becomes 1200 x 737, the cast dropping the half pixel.
  GetDpiScale(platform::ui::HandleOf(this), scaleX_, scaleY_);
  setMinimumSize(static_cast<int>(960 * scaleX_), static_cast<int>(590 * scaleY_));

  // Without player settings the browser's own settings stand alone.
  if (auto playerProduct = platform::QueryAs<IJovProductPlayerSetting>(product_.Get()))
    if (const HRESULT made = CreatePlayerSetting(playerSetting_.ReleaseAndGetAddressOf(), log_.Get(),
                                                 playerProduct.Get(), environment_.monitors);
        FAILED(made))
      log_.Error(L"CreatePlayerSetting() failed : 0x%08x", static_cast<unsigned>(made));
  settings_ =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), playerSetting_.Get(), environment_.monitors);
  // Has to come before ApplyCommandLine and Login, which change the last catalog on top of what
  // was loaded.
  settings_->Load();

  setWindowTitle(QString::fromStdWString(productName_));

  const std::wstring exeFileName = product_->GetExeFileName() ? product_->GetExeFileName() : L"";
  if (!exeFileName.empty()) {
    log_.Info(L"IconFileName : %s", exeFileName.c_str());
    const QFileInfo iconFile(
        QString::fromStdString((environment_.programFolder / platform::WideToUtf8(exeFileName)).string()));
    // If the file does not exist, frameIcon_ stays an empty icon unless the plug-in supplies one
    // further down.
    if (iconFile.exists()) {
      frameIcon_ = QFileIconProvider().icon(iconFile);
      log_.Info(L"app icon update");
    }
  }

  ApplyCommandLine();
  plugin_ = LoadBrowserPlugin(environment_.programFolder, log_.Get(), commandLine_.c_str());
  // Comes before exporters, importers and stores are loaded, so a refused login ends creation with
  // little to undo.
  if (!Login()) return false;
  // A plug-in that gives no icon leaves the browser's own.
  if (auto appIcon = platform::QueryAs<IYolPluginAppIcon>(plugin_.object.Get())) (void)appIcon->GetIcon(&frameIcon_);

  // The holder is made even if no loader is set, because the content window is handed it later; an
  // empty one simply yields no menu items.
  exporters_ = std::make_shared<CExporterUtil>();
  if (environment_.loadExporterManager) environment_.loadExporterManager(*exporters_, log_.Get());
  CollectExporterMenuItems();

  // The stored rectangle holds edges while Qt wants a size: left 100 and right 1300 give a width
  // of 1200.
  const RECT window = settings_->GetWindowRect("mainWindow");
  setGeometry(window.left, window.top, window.right - window.left, window.bottom - window.top);

  log_.Info(L"find importer");
  LoadImportersFromFolder(environment_.programFolder, product_.Get(), log_.Get(), importerModules_, importers_);
  LoadPluginImporters();
  // Runs after both sources have filled the list, so folder and plug-in importers share one order
  // before the panels receive it.
  SortAndSetUpImporters();

  CreateCatalogStores();
  if (FAILED(CreateColumnTable(log_.Get(), product_.Get(), columnTable_.ReleaseAndGetAddressOf()))) return false;
  CreateLabelStores();
  CreateMenus();
  // The order matters: CreateBars makes the host widget and the panels that CreateContentWnd then
  // uses, and the first failure skips the rest.
  if (!CreateStatusBar() || !CreateBars() || !CreateContentWnd()) return false;
  LayOutPanes();
  ShowLoginUser();
  setWindowIcon(frameIcon_);
  // Needs the preset panel, which UpdateRemovableDrives calls without a check.
  UpdateRemovableDrives();
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_INIT_SECOND_STAGE, 0, 0);
  return true;
}

void CMainFrame::ApplyCommandLine() {
  BrowserCommandLineOptions options = ParseBrowserCommandLine(commandLine_, log_.Get());
  if (options.presetName) settings_->SetLastCatalog(CLSID_YolLocalCatalogInfoManager, options.presetName->c_str());
  for (const BrowserFinderOption& option : options.finder) {
    // The condition object is made for the first finder option, so without options
    // finderConditions_ stays null. A failure stops the loop but keeps the conditions already
    // added.
    if (!finderConditions_ && FAILED(CreateCatalogInfoCondition(finderConditions_.ReleaseAndGetAddressOf()))) break;
    const auto record = MakeFinderCondition(option.item, EncodeFinderText(option.value));
    if (!record || FAILED(finderConditions_->AddCondition(record))) break;
  }
  // The preset name and the finder options have been applied by now; an error text is reported in
  // addition and does not undo them.
  if (options.errorText.empty()) return;
  log_.Error(L"%s", options.errorText.c_str());
  ShowCenteredMessageBox(platform::ui::HandleOf(this), options.errorText, BrowserShellString(kStringError),
                         MB_OK | MB_ICONINFORMATION);
}

// A plug-in without the login interface counts as logged in. User name, preset and label are
// optional: a missing name stays empty, which later keeps the login label off the menu bar, and a
// missing label leaves the default text set in the constructor.
bool CMainFrame::Login() {
  auto login = platform::QueryAs<IYolPluginLogin>(plugin_.object.Get());
  if (!login) return true;
  INT reserved = 0;
  const wchar_t* userName = nullptr;
  if (FAILED(login->Login(&reserved, &userName))) {
    log_.Warn(L"plugin login failed");
    return false;
  }
  if (userName) loginUserName_ = userName;
  if (auto preset = platform::QueryAs<IYolPluginLoginPreset>(plugin_.object.Get())) {
    GUID store{};
    const wchar_t* presetName = nullptr;
    if (SUCCEEDED(preset->GetPreset(&store, &presetName)) && presetName) settings_->SetLastCatalog(store, presetName);
    const wchar_t* label = nullptr;
    if (SUCCEEDED(preset->GetUserLabel(&label)) && label) loginLabel_ = label;
  }
  return true;
}

// Flattens the menu items of the exporters into exporterItems_. The position in that list is also
// the offset of the item's command id, which RebuildViewMenu assigns and InvokeExporterItem turns
// back into a position.
void CMainFrame::CollectExporterMenuItems() {
  IYolExporterManager* manager = exporters_->Manager();
  if (!manager) return;
  const INT count = manager->GetCount();
  for (INT i = 0; i < count; ++i) {
    _YOL_EXPORTER_INFO info{};
    info.size = 64;
    if (FAILED(manager->GetInfo(static_cast<UINT>(i), &info)) || !info.name) continue;
    platform::ComPtr<IUnknown> exporter;
    if (FAILED(manager->CreateExporter(info.name, exporter.ReleaseAndGetAddressOf())) || !exporter) continue;
    auto menu = platform::QueryAs<IYolExporterMenu>(exporter.Get());
    if (!menu) continue;
    const INT items = menu->GetMenuItemCount();
    for (INT j = 0; j < items; ++j) {
      const wchar_t* text = nullptr;
      // Only a failed call drops the item; a call that succeeds with a null text keeps it with an
      // empty one.
      if (FAILED(menu->GetMenuItemText(j, &text))) {
        log_.Warn(L"exporter menu item not added (no text) : %s", info.name);
        continue;
      }
      // Only so many items have a command of their own.
      if (exporterItems_.size() >= kExporterItemLimit) {
        log_.Warn(L"exporter menu item not added (no command left) : %s", text ? text : L"");
        continue;
      }
      // Stores j, the exporter's own index, not the list position. If an exporter's item 0 has no
      // text, its item 1 may stand first in the list and is still invoked as 1.
      exporterItems_.push_back(std::make_shared<ExporterMenuItem>(ExporterMenuItem{exporter, text ? text : L"", j}));
    }
  }
}

void CMainFrame::LoadPluginImporters() {
  auto pluginImporters = platform::QueryAs<IYolPluginImporters>(plugin_.object.Get());
  if (!pluginImporters) return;
  const INT count = pluginImporters->GetCount();
  for (INT i = 0; i < count; ++i) {
    platform::ComPtr<IYolImporter> importer;
    if (FAILED(pluginImporters->GetImporter(i, importer.ReleaseAndGetAddressOf())) || !importer) continue;
    // An importer that refuses the log goes on without it.
    if (auto writer = platform::QueryAs<IYolImporterLogWriter>(importer.Get())) (void)writer->SetLogWriter(log_.Get());
    importers_.push_back(std::move(importer));
  }
}

void CMainFrame::SortAndSetUpImporters() {
  auto nameOf = [](IYolImporter* importer) {
    IMPORTER_DESC desc{};
    (void)importer->GetImporterDesc(&desc);  // a refused one sorts as an empty name
    return QString::fromWCharArray(desc.name ? desc.name : L"");
  };
  // Stable, so importers whose names differ only in case keep their load order. Those without a
  // name come first.
  std::stable_sort(importers_.begin(), importers_.end(), [&](const auto& a, const auto& b) {
    return nameOf(a.Get()).compare(nameOf(b.Get()), Qt::CaseInsensitive) < 0;
  });
  // The newer interfaces are optional; an importer that lacks one is left with its own reader
  // settings.
  for (const auto& importer : importers_) {
    if (auto third = platform::QueryAs<IYolImporter3>(importer.Get())) {
      third->SetFileReaderType(settings_->GetParseFileReaderType());
      third->SetFileReaderUseIndexMode(settings_->GetParseFileReaderUseIndexMode());
    }
    if (auto fourth = platform::QueryAs<IYolImporter4>(importer.Get()))
      fourth->SetFileReaderUseTimeBasedSeek(settings_->GetParseFileReaderUseTimeBasedSeek());
  }
}

bool CMainFrame::UpdateRemovableDrives() {
  log_.Info(L"enumerate removable drive begin");
  std::vector<std::wstring> drives =
      environment_.removableDrives ? environment_.removableDrives() : std::vector<std::wstring>{};
  log_.Info(L"enumerate removable drive end");
  // Vector equality also compares order, so the same drives listed differently count as a change.
  // With no drives at the first call, empty equals empty and the panel is not told.
  if (drives == removableDrives_) return false;
  removableDrives_ = std::move(drives);
  log_.Info(L"Set removable drives : %zu", removableDrives_.size());
  catalogPanel_->SetRemovableDrives(removableDrives_);
  return true;
}

// Monitors, exporter loader and clock keep the defaults given in the struct.
MainFrameEnvironment ProgramEnvironment() {
  MainFrameEnvironment environment;
  environment.programFolder = platform::ProgramFolder();
  environment.watchDevices = true;
  environment.removableDrives = [] {
    // The provider lives for one query; when none can be made, the result is an empty list.
    std::unique_ptr<VolumeProvider> volumes = CreateUdevVolumeProvider();
    return volumes ? GetRemovableDriveMask(*volumes) : std::vector<std::wstring>{};
  };
  return environment;
}
