#pragma once
// The rows of the player's options sheet, in the order the tree shows them:
// each names its page's caption, when the product and the server object let
// it appear, and how its page is made.
//
// Threads: the UI thread.

#include <memory>
#include <span>
#include <vector>

#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

// What a row's page is made with; the accelerators are borrowed from the sheet's caller.
struct PlayerPageContext {
  IJovProductPlayerSetting* product;
  IJovPlayerSetting* settings;
  IJovLogWriter* log;
  const std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators;
};

using PlayerPageFactory = std::unique_ptr<CPropPage> (*)(const PlayerPageContext&);

// A face of the server object that a row needs.
enum class ServerFace { None, ConnectionInfo, FixedDestFolder };

struct PlayerOptionRow {
  // The page's caption, its place in the tree.
  const wchar_t* caption;
  // Product features that must all be on; 0 ends the list.
  INT features[2];
  ServerFace server;
  PlayerPageFactory factory;
  // The place of the exporters' pages; such a row has no page of its own.
  bool exporterPages = false;
};

// All rows, present or not.
std::span<const PlayerOptionRow> PlayerOptionRows();

// The rows that appear for this product and server object (either may be null), in order.
std::vector<const PlayerOptionRow*> PresentPlayerOptionRows(IJovProductPlayerSetting* product, IUnknown* server);
