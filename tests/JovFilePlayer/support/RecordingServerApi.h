/*
 * Logs the server calls that the player makes and answers them from public fields. Most calls go
 * through Call, which logs the text and looks up a result by the name in front of the bracket; the
 * transfers go through Transfer, which also keeps the path and can write a prepared file first.
 * The BOOL queries log themselves and return their own field. FindInterface decides at each query,
 * from the three offers flags, which further interfaces can be seen.
 */
#pragma once
// A server interface for the player core's tests: records every call in
// order ("Name(arguments)"), answers the results a test sets, and offers the
// further faces only when a test switches them on.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ServerApi.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

class RecordingServerApi final : public platform::ComObject<IServerApi, IServerApiFixedDestFolder,
                                                            IServerApiSorvandInfo, IServerApiExporterOption> {
 public:
  static platform::ComPtr<RecordingServerApi> Create() {
    return platform::ComPtr<RecordingServerApi>(new RecordingServerApi());
  }

  // The answer of a call by its name; S_OK when not set.
  std::map<std::wstring, HRESULT> results;
  std::vector<std::wstring> calls;

  // The flags are read at the moment of the query, so they must be set before the player asks for
  // the interface. Clearing one later does not take back a pointer it already holds.
  bool offersFixedDestFolder = false;
  bool offersSorvandInfo = false;
  bool offersExporterOption = false;
  BOOL fixedDestFolderUsed = TRUE;
  FixedDestFolderList fixedDestFolders;
  std::wstring sorvandTexts[4] = {L"one", L"two", L"three", L"four"};
  BOOL exporterOptionEnabled = TRUE;
  std::wstring exporterOptionText = L"option";
  BOOL maskPresetUploadUsed = FALSE;
  BOOL exporterSettingUploadUsed = FALSE;

  HRESULT SetFrameWindow(HWND) noexcept override { return Call(L"SetFrameWindow()"); }
  HRESULT Reserved1(void*) noexcept override { return Call(L"Reserved1()"); }
  HRESULT Reserved2(IUnknown*, IUnknown*, INT) noexcept override { return Call(L"Reserved2()"); }
  HRESULT NotifyStartupOpenDone() noexcept override { return Call(L"NotifyStartupOpenDone()"); }
  HRESULT SetContentParser(IUnknown*) noexcept override { return Call(L"SetContentParser()"); }
  HRESULT WritePlayStartLog() noexcept override { return Call(L"WritePlayStartLog()"); }
  HRESULT WritePlayEndLog() noexcept override { return Call(L"WritePlayEndLog()"); }
  HRESULT WriteEncodeStartLog(std::int32_t channelCount, const std::int32_t* channelIndexes,
                              RECORD_LOG_ID* record) noexcept override {
    // Lists the channel indexes with commas between them: a count of 3 with indexes 0, 2 and 5
    // logs "WriteEncodeStartLog(0,2,5)". A null list or a count of 0 leaves the brackets empty.
    std::wstring channels;
    for (std::int32_t i = 0; channelIndexes && i < channelCount; ++i)
      channels += (i ? L"," : L"") + std::to_wstring(channelIndexes[i]);
    const HRESULT hr = Call(L"WriteEncodeStartLog(" + channels + L")");
    // IDs start at 1 and are used up only by a successful start that has a record to fill. A
    // failed start leaves the record as it was.
    if (SUCCEEDED(hr) && record) record->id = ++lastRecordId;
    return hr;
  }
  HRESULT WriteEncodeEndLog(RECORD_LOG_ID* record, std::int32_t result) noexcept override {
    // A null record is logged as -1. Ending the first recorded encode with result 0 logs
    // "WriteEncodeEndLog(1,0)", which ties the end to its start.
    return Call(L"WriteEncodeEndLog(" + std::to_wstring(record ? record->id : -1) + L"," + std::to_wstring(result) +
                L")");
  }
  HRESULT GetUserRoles(INT* first, INT* second, INT* third) noexcept override {
    *first = 1;
    *second = 1;
    *third = 0;
    // The roles are filled in before the result is looked up, so they are set even when the test
    // makes this call fail.
    return Call(L"GetUserRoles()");
  }
  HRESULT DownloadInout(LPCWSTR path) noexcept override { return Transfer(L"DownloadInout", path); }
  HRESULT UploadInout(LPCWSTR path) noexcept override { return Transfer(L"UploadInout", path); }
  HRESULT DownloadUserMarker(LPCWSTR path) noexcept override { return Transfer(L"DownloadUserMarker", path); }
  HRESULT UploadUserMarker(LPCWSTR path) noexcept override { return Transfer(L"UploadUserMarker", path); }
  HRESULT DownloadMaskPreset(LPCWSTR path) noexcept override { return Transfer(L"DownloadMaskPreset", path); }
  // The answer is a BOOL and not an HRESULT, so the results map has no say here; the field gives
  // the answer.
  BOOL IsMaskPresetUploadUsed() noexcept override {
    calls.push_back(L"IsMaskPresetUploadUsed()");
    return maskPresetUploadUsed;
  }
  HRESULT UploadMaskPreset(LPCWSTR path) noexcept override { return Transfer(L"UploadMaskPreset", path); }
  HRESULT DownloadExporterSetting(LPCWSTR path, LPCWSTR exporterId) noexcept override {
    return Transfer(L"DownloadExporterSetting", path, exporterId);
  }
  BOOL IsExporterSettingUploadUsed() noexcept override {
    calls.push_back(L"IsExporterSettingUploadUsed()");
    return exporterSettingUploadUsed;
  }
  HRESULT UploadExporterSetting(LPCWSTR path, LPCWSTR exporterId) noexcept override {
    return Transfer(L"UploadExporterSetting", path, exporterId);
  }
  HRESULT GetStillFolderPath(LPCWSTR defaultFolder, std::wstring* folder) noexcept override {
    *folder = defaultFolder;
    // The proposed folder comes back unchanged, and it must not be null because it is assigned to
    // a string. The log does not include it.
    return Call(L"GetStillFolderPath()");
  }

  BOOL IsFixedDestFolderUsed() noexcept override {
    calls.push_back(L"IsFixedDestFolderUsed()");
    return fixedDestFolderUsed;
  }
  HRESULT GetFixedDestFolderList(FixedDestFolderList* list) noexcept override {
    *list = fixedDestFolders;
    return Call(L"GetFixedDestFolderList()");
  }
  // The fixed prefix makes a resolved path easy to tell from the one passed in: "out/a" becomes
  // "/resolved/out/a", while the log keeps "out/a".
  HRESULT ResolveDestFolder(LPCWSTR destination, std::wstring* resolvedPath) noexcept override {
    *resolvedPath = std::wstring(L"/resolved/") + destination;
    return Call(L"ResolveDestFolder(" + std::wstring(destination) + L")");
  }
  HRESULT GetSorvandInfo(std::wstring* text1, std::wstring* text2, std::wstring* text3,
                         std::wstring* text4) noexcept override {
    *text1 = sorvandTexts[0];
    *text2 = sorvandTexts[1];
    *text3 = sorvandTexts[2];
    *text4 = sorvandTexts[3];
    return Call(L"GetSorvandInfo()");
  }
  BOOL IsExporterOptionEnabled() noexcept override {
    calls.push_back(L"IsExporterOptionEnabled()");
    return exporterOptionEnabled;
  }
  HRESULT GetExporterOptionText(std::wstring* text) noexcept override {
    *text = exporterOptionText;
    return Call(L"GetExporterOptionText()");
  }

  // Text a download writes into its file, by the call's name.
  std::map<std::wstring, std::string> downloads;
  // The ID given out last, with 0 meaning none yet. A test may set it to choose where the
  // numbering goes on.
  std::int64_t lastRecordId = 0;
  // The paths the transfers were given, in order.
  std::vector<std::wstring> paths;

 protected:
  // IServerApi itself is not checked here, so it is found even with all three flags off.
  void* FindInterface(REFIID iid) noexcept override {
    if ((iid == platform::IidOf<IServerApiFixedDestFolder>() && !offersFixedDestFolder) ||
        (iid == platform::IidOf<IServerApiSorvandInfo>() && !offersSorvandInfo) ||
        (iid == platform::IidOf<IServerApiExporterOption>() && !offersExporterOption))
      return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  RecordingServerApi() = default;

  HRESULT Call(const std::wstring& call) {
    calls.push_back(call);
    // The name ends at the first bracket, so "WriteEncodeStartLog(0,1)" is looked up as
    // "WriteEncodeStartLog". One entry in results therefore covers that call whatever its
    // arguments.
    const auto name = call.substr(0, call.find(L'('));
    const auto found = results.find(name);
    return found == results.end() ? S_OK : found->second;
  }
  // The path goes into paths and stays out of the logged text, which shows just the exporter ID or
  // empty brackets. Logs can thus be compared without knowing the temporary folder in use.
  HRESULT Transfer(const wchar_t* name, LPCWSTR path, LPCWSTR exporterId = nullptr) {
    paths.push_back(path);
    // The file is written before the result is looked up, so a test that sets both a text and a
    // failure gets the file and the failure. A name without an entry touches no file.
    if (const auto text = downloads.find(name); text != downloads.end()) {
      const std::string file = platform::WideToUtf8(path);
      std::filesystem::create_directories(std::filesystem::path(file).parent_path());
      // The stream is a temporary that closes at the end of the statement, so the text is on file
      // before the caller goes on. Existing content is replaced, and binary mode keeps the line
      // ends as given.
      std::ofstream(file, std::ios::binary) << text->second;
    }
    return Call(std::wstring(name) + L"(" + (exporterId ? exporterId : L"") + L")");
  }
};
