/*
 * Builds the tree sheet, fills it in one pass over the present rows, runs it modally and saves the
 * settings once after OK. A row either makes a page through its factory from the shared context,
 * or marks where the exporters' pages go in. The pages are owned by this function, in builtIn and
 * exporterPages, and the sheet gets plain pointers to them.
 */
#include "JovFilePlayer/options/sheet/PlayerOptionsSheet.h"

#include <QIcon>
#include <memory>

#include "JovFilePlayer/options/sheet/ExporterPages.h"
#include "JovFilePlayer/options/sheet/PlayerOptionRows.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/TreeOptionsSheet.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr UINT kStringCaption = 173;
constexpr UINT kStringSelectPage = 174;
constexpr INT kMovieExportFeature = 27;
constexpr float kTreeWidth = 220.0f;
constexpr float kTreeImage = 16.0f;

}  // namespace

int ShowPlayerOptionsSheet(HWND window, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                           IJovLogWriter* log, std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators,
                           IUnknown* server, const JovExporterList& exporters) {
  const float scale = platform::ui::GetDpiScale(window).x;
  const PlayerPageContext context{product, settings, log, accelerators};
  // Declared before the sheet, so the sheet lets go of the pages before they go.
  std::vector<std::unique_ptr<CPropPage>> builtIn;
  ExporterPages exporterPages;

  CTreeOptionsSheet sheet(QString::fromStdWString(LoadPlayerString(kStringCaption)));
  sheet.setObjectName(QStringLiteral("PlayerOptionsSheet"));
  sheet.SetTreeWidth(static_cast<int>(kTreeWidth * scale));
  const int imageSize = static_cast<int>(kTreeImage * scale);
  sheet.SetDefaultImage(imageSize, DefaultTreeImage(imageSize));
  sheet.SetBranchText(QString::fromStdWString(LoadPlayerString(kStringSelectPage)));

  for (const PlayerOptionRow* row : PresentPlayerOptionRows(product, server)) {
    if (row->exporterPages) {
      // Without a product, movie export counts as off.
      const bool movieExport = product && product->IsPlayerFeatureEnabled(kMovieExportFeature);
      exporterPages.Add(sheet, exporters, movieExport, log);
      continue;
    }
    // Growth of builtIn moves the owning pointers, not the pages, so page pointers given to the
    // sheet earlier stay valid.
    builtIn.push_back(row->factory(context));
    sheet.AddPage(builtIn.back().get(), builtIn.back()->Title());
  }
  // The first page present differs by product and server; with no page of the player's own,
  // front() would be undefined.
  if (!builtIn.empty()) sheet.SetActivePage(builtIn.front().get());

  const int result = sheet.DoModal();
  // Save logs a file it cannot write; the settings hold for this session.
  if (result == IDOK && settings) (void)settings->Save();
  return result;
}
