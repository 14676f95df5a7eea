/*
 * Run builds the viewer in a fixed order: the frame, the parser library, then the stills named on
 * the command line. frame_ is set first because OpenStills hands its marker list to it, and
 * parser_ must be loaded before OpenStills asks it for a document. A frame or a library that
 * cannot be made ends Run with an error. A bad option or a marker manager that cannot be created
 * does not: it is logged, and the viewer opens all the same.
 */
#include "JovStillViewer/standalone/CStillViewerImpl.h"

#include <cwctype>

#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/resources/StillViewerStrings.h"
#include "JovStillViewer/standalone/StillViewerArguments.h"
#include "common/markers/CMarkerManager.h"
#include "common/text/WindowsCommandLine.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

constexpr wchar_t kContentParserLibrary[] = L"PaxContentParser.dll";

// The extension includes its dot and is compared without regard to case: "scan.HDX" passes, while
// "scan.hdx2" already fails the length test with five characters.
bool IsContentFile(const std::wstring& path) {
  const std::wstring extension = platform::WideFromPath(platform::PathFromWide(path).extension());
  if (extension.size() != 4) return false;
  const wchar_t* expected = L".hdx";
  for (std::size_t i = 0; i < 4; ++i) {
    if (std::towlower(static_cast<wint_t>(extension[i])) != static_cast<wint_t>(expected[i])) return false;
  }
  return true;
}

// A string-table text with its one "%s" replaced; the texts are data, never a format.
std::wstring WithValue(UINT id, const std::wstring& value) {
  // A text without "%s", such as the empty one for an id without a string, comes back unchanged
  // and the value is dropped.
  std::wstring text = LoadStillViewerString(id);
  const std::size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

CStillViewerImpl::CStillViewerImpl(IJovProductPlayerSetting* product, IJovLogWriter* log, IJovPlayerSetting* settings)
    : product_(product), log_(log), settings_(settings) {}

// The function-level try turns an exception from anywhere below into an HRESULT; since Run is
// noexcept, one that escaped would end the process.
HRESULT CStillViewerImpl::Run(JovStillViewerQuitCallback quit, void* context, LPCWSTR commandLine, HWND* frame) noexcept
    try {
  auto* made = static_cast<CStillFrame*>(CStillFrame::GetThisClass()->CreateObject());
  if (!made) return E_FAIL;
  // frame_ is a QPointer, so it turns null by itself when the frame is deleted, here after a
  // failed CreateFrame or later on.
  frame_ = made;
  made->InitStillFrame(1, quit, context, log_.Get(), product_.Get(), settings_.Get());
  made->setWindowTitle(QString::fromStdWString(LoadStillViewerString(IDS_STILL_TITLE)));
  // The RECT holds edges, not a size: without settings the window is 800 by 600 pixels with its
  // corner at 10, 10.
  const RECT rect = settings_ ? settings_->GetStillFrameWindowRect() : RECT{10, 10, 810, 610};
  if (FAILED(made->CreateFrame(rect, true))) {
    delete made;
    return E_FAIL;
  }
  const HRESULT loaded = LoadContentParser();
  if (FAILED(loaded)) return loaded;
  // The result needs no test, as ParseCommandLine returns S_OK on each of its paths. A null
  // command line counts as empty and opens the frame without a still.
  ParseCommandLine(commandLine ? commandLine : L"");
  if (frame) *frame = platform::ui::HandleOf(made);
  made->raise();
  made->activateWindow();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// parser_ is assigned only after Load has succeeded, so a non-null parser_ means a loaded library.
HRESULT CStillViewerImpl::LoadContentParser() {
  if (log_) log_->InfoLog(L"create content parser loader");
  auto client = std::make_shared<CContentParserClient>();
  if (SUCCEEDED(client->Load())) {
    parser_ = std::move(client);
    return S_OK;
  }
  if (log_) log_->ErrorLog(L"content parser loader couldn't be loaded");
  ShowMessage(WithValue(IDS_FAILED_TO_LOAD, kContentParserLibrary), MB_ICONERROR);
  return E_FAIL;
}

HRESULT CStillViewerImpl::ParseCommandLine(const std::wstring& commandLine) {
  if (commandLine.empty()) return S_OK;
  const std::vector<std::wstring> arguments = SplitWindowsCommandLine(commandLine);
  // File names are patients' data: the log gets the options' names and the count of files only.
  if (log_) log_->InfoLog(L"command line : %d arguments", static_cast<int>(arguments.size()));
  const StillViewerArguments read = ReadStillViewerArguments(arguments);
  for (const std::wstring& option : read.options) {
    if (log_) log_->InfoLog(L"option : %s", option.c_str());
  }
  // The error does not end the method: with "viewer a.jpg -file -x" the user is told about the
  // option, and a.jpg, read before it, is still opened.
  if (read.optionWithoutValue) {
    const std::wstring text = WithValue(IDS_BAD_OPTION, *read.optionWithoutValue);
    if (log_) log_->WarnLog(L"no option value %s", read.optionWithoutValue->c_str());
    ShowMessage(text, MB_ICONINFORMATION);
  }
  if (log_) log_->InfoLog(L"file count : %d", static_cast<int>(read.files.size()));
  // Nothing is shown then; the command line itself was read.
  if (!read.files.empty() && FAILED(OpenStills(read.files)) && log_)
    log_->ErrorLog(L"the stills' marker manager couldn't be created");
  return S_OK;
}

// Takes the marks from the first content file that loads, or else makes one marker per file. files
// must not be empty, because the base name is the stem of its first entry; ParseCommandLine checks
// that before the call.
HRESULT CStillViewerImpl::OpenStills(const std::vector<std::wstring>& files) {
  const wchar_t* stillFolder = product_ ? product_->GetStillImageFolder() : L"";
  const std::wstring baseName = platform::WideFromPath(platform::PathFromWide(files.front()).stem());
  platform::ComPtr<IJovMarkerManager> markers;
  const HRESULT created = CreateMarkerManager(markers.ReleaseAndGetAddressOf(), log_.Get(), settings_.Get(),
                                              stillFolder ? stillFolder : L"", baseName);
  if (FAILED(created)) return created;

  platform::ComPtr<IPaxContentParser> content;
  std::wstring contentPath;
  // A file that fails to parse only moves the search on, but a document that cannot be created
  // ends it. With a.hdx unreadable, b.hdx good and c.jpg, b.hdx supplies the marks and c.jpg is
  // not added by itself.
  for (const std::wstring& file : files) {
    if (!IsContentFile(file)) continue;
    platform::ComPtr<IPaxContentParser> document;
    if (!parser_ || FAILED(parser_->CreateDocument(document.ReleaseAndGetAddressOf())) || !document) {
      if (log_) log_->ErrorLog(L"IPaxContentParser couldn't be created");
      break;
    }
    if (FAILED(document->Load(file.c_str()))) {
      if (log_) log_->WarnLog(L"hdx file parsing failed");
      continue;
    }
    if (log_) log_->InfoLog(L"found hdx file");
    content = document;
    contentPath = file;
    break;
  }
  if (content) {
    // Marks and stills that cannot be read or taken are left out; the viewer
    // shows the ones it has.
    (void)markers->LoadFromContentParser(content.Get(), contentPath.c_str());
  } else {
    if (log_) log_->InfoLog(L"hdx file not found, check still file or not");
    // Every file is offered here, a content file that failed to parse included. The result of
    // AddMarker is dropped, so one refused file does not keep the others out.
    for (const std::wstring& file : files) (void)markers->AddMarker(JOV_MARKER_TYPE_CLIP, 0, 0, 0, file.c_str(), 0, -1);
  }
  if (frame_) {
    // The manager goes in before the index, since index 0 refers to the list just set.
    frame_->SetMarkerManager(markers.Get(), 0);
    frame_->SetMarkerIndex(0);
  }
  return S_OK;
}

void CStillViewerImpl::ShowMessage(const std::wstring& text, UINT style) {
  const std::wstring caption = LoadStillViewerString(IDS_ERROR);
  platform::ui::CurrentServices().messageBoxes->Create({nullptr, text, caption, style | MB_OK, false})->Run();
}
