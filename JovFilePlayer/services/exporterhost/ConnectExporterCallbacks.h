#pragma once
// What the player hands its exporters after each successful open when a
// server runs it (client mode): the encode log callback, the server's
// product-server texts, the host values two exporters of other makes ask
// for, and the fixed destination callback when the server defines
// destinations. Server faces that are missing skip their step.
//
// Threads: the UI thread.

#include <array>

#include "JovExporter.h"
#include "ServerApi.h"
#include "common/exporters/JovExporterLoader.h"
#include "platform/com/ComPtr.h"

// The callbacks the frame keeps from an open to the next close.
struct ExporterCallbacks {
  platform::ComPtr<IJovEncodeNotifyCallback> encodeNotify;
  platform::ComPtr<IJovFixedDestFolderCallback> fixedDestFolder;
};

// Two exporter ids the system does not ship but answers when present.
inline constexpr GUID kHostValueExporterId = platform::MakeGuid("C9EF281D-E4A0-445D-8049-CC535F6D3B5D");
inline constexpr GUID kHostOptionExporterId = platform::MakeGuid("35676999-7091-426E-B420-0444233F43BA");

// server null: the player runs on its own, nothing happens. userRoles are
// the server's three user-role values.
void ConnectExporterCallbacks(IJovLogWriter* log, IServerApi* server, const std::array<INT, 3>& userRoles,
                              const JovExporterList& exporters, ExporterCallbacks& callbacks);
