#pragma once
// The control face of the scripted player library: what its next player
// does, and what the players it made were given and answered. The library
// exports CreateJovFilePlayer and the two loop hooks as the player core does
// (its filter consumes key-downs), and GetScriptedPlayer and
// CloseScriptedPlayer for the tests.

#include <string>
#include <vector>

#include "JovFilePlayer.h"

struct ScriptedPlayerScript {
  HRESULT createResult = S_OK;
  HRESULT openResult = S_OK;
  // The folder the player makes its exchange files in.
  std::wstring exchangeFolder;
  // Written into the exchange files before the uploads when the player closes.
  std::string inOutUpload;
  std::string markerUpload;
};

struct ScriptedPlayerRecord {
  int created = 0;
  std::wstring commandLine;
  bool serverApiGiven = false;
  // The exchange files as the browser wrote them at the downloads.
  std::string inOutDownload;
  std::string markerDownload;
  std::vector<HRESULT> serverResults;
  int settingsShown = 0;
  HWND settingsParent = nullptr;
  BOOL exporterDisabled = FALSE;
  // Messages the library's filter was handed, and its idle calls.
  std::vector<UINT> filtered;
  int idleCalls = 0;
};

struct ScriptedPlayer {
  ScriptedPlayerScript script;
  ScriptedPlayerRecord record;
};

using GetScriptedPlayerFunction = ScriptedPlayer* (*)();
// Uploads the scripted files, lets the server interface go and calls the end
// callback, as the player's frame does when it is destroyed.
using CloseScriptedPlayerFunction = void (*)();
