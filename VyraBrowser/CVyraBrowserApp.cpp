#include "VyraBrowser/CVyraBrowserApp.h"

#include <QCoreApplication>
#include <QWidget>
#include <clocale>
#include <locale>

#include "VyraBrowser/CLog4cxxWriter.h"
#include "VyraBrowser/CVyxProductSetting.h"
#include "VyraBrowser/DefaultLogConfiguration.h"
#include "VyraBrowser/ProductDataFolder.h"
#include "VyraBrowser/StartupEnvironmentLog.h"
#include "YolFileBrowser.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Module.h"

namespace {

// Character classification for every text the program converts; numbers and
// dates stay in the classic form.
constexpr char kCharacterLocale[] = "C.UTF-8";

void SetProcessLocale() {
  try {
    std::locale::global(std::locale(std::locale::classic(), kCharacterLocale, std::locale::ctype));
  } catch (const std::runtime_error&) {
    // Without the locale the classic one stays.
  }
  // The C library gets the locale separately, so its conversions use UTF-8 even when the C++
  // locale above could not be made.
  std::setlocale(LC_ALL, kCharacterLocale);
}

// A fresh profile gets the log configuration that comes with the
// installation before the first line is written. Without a configuration
// the program runs without a log, and says so on the debug output, where a
// user who started it from a terminal sees it.
[[nodiscard]] HRESULT PlaceLogConfiguration() {
  std::wstring productFolder;
  HRESULT hr = LocateProductDataFolder(productFolder);
  if (FAILED(hr)) {
    platform::DebugOutput(L"no data folder (%08x): the program runs without a log", static_cast<UINT>(hr));
    return hr;
  }
  const std::wstring programFolder = platform::Utf8ToWide(platform::ProgramFolder().string());
  hr = PlaceDefaultLogConfiguration(programFolder, productFolder);
  if (FAILED(hr))
    platform::DebugOutput(L"no %s in \"%s\" and none placed from \"%s\" (%08x): the program runs without a log",
                          kLogConfigurationName, productFolder.c_str(), programFolder.c_str(), static_cast<UINT>(hr));
  return hr;
}

}  // namespace

CVyraBrowserApp::~CVyraBrowserApp() = default;

bool CVyraBrowserApp::InitInstance(const std::wstring& commandLine) {
  const HRESULT placed = PlaceLogConfiguration();
  if (FAILED(CreateLog4cxxWriter(log_.ReleaseAndGetAddressOf()))) return false;
  log_->InfoLog(L"###############################################################");
  log_->InfoLog(L"Vyra Browser start");
  if (placed == S_OK) log_->InfoLog(L"default log configuration placed in the data folder");
  SetProcessLocale();
  LogStartupEnvironment();

  instance_ = std::make_unique<SingleInstance>();
  const SingleInstance::Result instance = instance_->Acquire();
  if (instance == SingleInstance::Result::Unavailable)
    log_->WarnLog(L"no private runtime folder for the single-instance lock");
  if (instance == SingleInstance::Result::AlreadyRunning) {
    secondInstance_ = true;
    log_->InfoLog(L"Vyra Browser already exists");
    instance_->SendRaise();
    return false;
  }
  if (!StartBrowser(commandLine)) return false;
  if (!instance_->Listen([this] { RaiseMainWindow(); }))
    log_->WarnLog(L"another start cannot raise this browser: not listening");
  return true;
}

void CVyraBrowserApp::LogStartupEnvironment() {
  // Best effort: the log goes on without what cannot be found out.
  (void)LogVersionInformation(log_.Get());
  LogIpAddresses(log_.Get());
  (void)LogDeviceClass(log_.Get(), DeviceClass::Display);
  (void)LogDeviceClass(log_.Get(), DeviceClass::Media);
}

bool CVyraBrowserApp::StartBrowser(const std::wstring& commandLine) {
  platform::ComPtr<IYolProductBrowserSetting> product;
  if (FAILED(CreateVyxProductSetting(product.ReleaseAndGetAddressOf(), log_.Get()))) return false;
  QCoreApplication::setApplicationName(QString::fromWCharArray(product->GetProductName()));

  platform::ComPtr<IYolFileBrowser> browser;
  if (FAILED(CreateYolFileBrowser(browser.ReleaseAndGetVoidAddress(), product.Get(), log_.Get()))) return false;
  if (FAILED(browser->CheckPreviousVersionSetting())) log_->WarnLog(L"previous version setting not checked");
  HWND frame = nullptr;
  if (FAILED(browser->CreateMainWindow(&CVyraBrowserApp::OnBrowserQuit, this, commandLine.c_str(), &frame)) || !frame)
    return false;
  mainWindow_ = frame;
  return true;
}

void CVyraBrowserApp::RaiseMainWindow() {
  log_->InfoLog(L"raise request received");
  if (QWidget* window = platform::ui::WidgetOf(mainWindow_)) {
    // A minimized window has to be restored first; raising alone would leave it minimized.
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
  }
}

// Passed to the core as a plain function pointer, hence static; the context it gets is this
// object, which it does not need.
LONG CVyraBrowserApp::OnBrowserQuit(void*) {
  platform::ui::PostQuitMessage(0);
  return 0;
}

int CVyraBrowserApp::ExitInstance() {
  // The log is empty when InitInstance could not make the writer. The end line must precede the
  // Reset, which gives up this object's reference to it.
  if (log_) log_->InfoLog(L"Vyra Browser end");
  log_.Reset();
  instance_.reset();
  return 0;
}
