#include "JovFilePlayer/options/sheet/PlayerOptionRows.h"

#include <iterator>

#include "JovFilePlayer/options/pages/CPropButtonCustomize.h"
#include "JovFilePlayer/options/pages/CPropContents.h"
#include "JovFilePlayer/options/pages/CPropFileReader.h"
#include "JovFilePlayer/options/pages/CPropFixedDestFolder.h"
#include "JovFilePlayer/options/pages/CPropGeneral.h"
#include "JovFilePlayer/options/pages/CPropGrowing.h"
#include "JovFilePlayer/options/pages/CPropInfoTab.h"
#include "JovFilePlayer/options/pages/CPropLicense.h"
#include "JovFilePlayer/options/pages/CPropMovieTab.h"
#include "JovFilePlayer/options/pages/CPropMultiInstance.h"
#include "JovFilePlayer/options/pages/CPropPreview.h"
#include "JovFilePlayer/options/pages/CPropPreviewLayout.h"
#include "JovFilePlayer/options/pages/CPropProjectFile.h"
#include "JovFilePlayer/options/pages/CPropProxy.h"
#include "JovFilePlayer/options/pages/CPropServerSave.h"
#include "JovFilePlayer/options/pages/CPropShortCut.h"
#include "JovFilePlayer/options/pages/CPropStillCapture.h"
#include "JovFilePlayer/options/pages/CPropStillTab.h"
#include "JovFilePlayer/options/pages/CPropStillView.h"
#include "JovFilePlayer/options/pages/CPropTimeCode.h"
#include "JovFilePlayer/options/pages/CPropTimeLine.h"
#include "ServerApi.h"

namespace {

constexpr UINT kStillButtonsCaption = 340;

// The shapes of the pages' constructors, so that a row names its page class alone.
template <typename Page>
std::unique_ptr<CPropPage> WithSettings(const PlayerPageContext& c) {
  return std::make_unique<Page>(c.settings);
}
template <typename Page>
std::unique_ptr<CPropPage> WithProductAndSettings(const PlayerPageContext& c) {
  return std::make_unique<Page>(c.product, c.settings);
}
template <typename Page>
std::unique_ptr<CPropPage> WithSettingsAndLog(const PlayerPageContext& c) {
  return std::make_unique<Page>(c.settings, c.log);
}

std::unique_ptr<CPropPage> MainButtons(const PlayerPageContext& c) {
  return std::make_unique<CPropButtonCustomize>(c.product, c.settings, TRUE, 0);
}
std::unique_ptr<CPropPage> StillButtons(const PlayerPageContext& c) {
  return std::make_unique<CPropButtonCustomize>(c.product, c.settings, FALSE, kStillButtonsCaption);
}
std::unique_ptr<CPropPage> ShortCut(const PlayerPageContext& c) {
  return std::make_unique<CPropShortCut>(c.settings, c.log, c.accelerators);
}

constexpr ServerFace kNoServer = ServerFace::None;

const PlayerOptionRow kRows[] = {
    {L"General settings", {41, 0}, kNoServer, WithSettings<CPropGeneral>},
    {L"General settings::Multiple launch", {5, 0}, kNoServer, WithSettings<CPropMultiInstance>},
    {L"General settings::Timeline", {0, 0}, kNoServer, WithProductAndSettings<CPropTimeLine>},
    {L"General settings::Time code", {0, 0}, kNoServer, WithProductAndSettings<CPropTimeCode>},
    {L"General settings::Button customize", {0, 0}, kNoServer, MainButtons},
    {L"General settings::Button customize (still)", {44, 0}, kNoServer, StillButtons},
    {L"General settings::Keyboard shortcuts", {34, 0}, kNoServer, ShortCut},
    {L"General settings::Proxy mode", {7, 0}, kNoServer, WithSettings<CPropProxy>},
    {L"General settings::File reader", {0, 0}, kNoServer, WithSettingsAndLog<CPropFileReader>},
    {L"General settings::Growing file", {3, 0}, kNoServer, WithSettingsAndLog<CPropGrowing>},
    {L"General settings::Still image capture", {0, 0}, kNoServer, WithProductAndSettings<CPropStillCapture>},
    {L"General settings::Editing settings", {0, 0}, ServerFace::ConnectionInfo, WithSettings<CPropServerSave>},
    {L"Record information", {0, 0}, kNoServer, WithProductAndSettings<CPropContents>},
    {L"General settings::Preview", {0, 0}, kNoServer, WithProductAndSettings<CPropPreview>},
    {L"General settings::Preview::Preview layout", {6, 0}, kNoServer, WithSettings<CPropPreviewLayout>},
    {L"General settings::Project file", {4, 0}, kNoServer, WithSettings<CPropProjectFile>},
    {L"Record information::Movie tab", {28, 0}, kNoServer, WithSettings<CPropMovieTab>},
    {L"Record information::Still image tab", {0, 0}, kNoServer, WithSettings<CPropStillTab>},
    {L"Record information::Still image tab::Still image viewer",
     {38, 0},
     kNoServer,
     WithProductAndSettings<CPropStillView>},
    {L"Record information::Information tab", {40, 46}, kNoServer, WithSettings<CPropInfoTab>},
    {L"Exporter::Fixed destination", {0, 0}, ServerFace::FixedDestFolder, WithSettings<CPropFixedDestFolder>},
    {L"", {0, 0}, kNoServer, nullptr, true},
    {L"Open source license", {42, 0}, kNoServer, WithSettings<CPropLicense>},
};

bool FeaturesOn(IJovProductPlayerSetting* product, const INT (&features)[2]) {
  for (INT feature : features) {
    if (feature != 0 && !(product && product->IsPlayerFeatureEnabled(feature))) return false;
  }
  return true;
}

}  // namespace

std::span<const PlayerOptionRow> PlayerOptionRows() { return kRows; }

std::vector<const PlayerOptionRow*> PresentPlayerOptionRows(IJovProductPlayerSetting* product, IUnknown* server) {
  const bool connectionInfo = static_cast<bool>(platform::QueryAs<IServerApiConnectionInfo>(server));
  const bool fixedDestFolder = static_cast<bool>(platform::QueryAs<IServerApiFixedDestFolder>(server));
  std::vector<const PlayerOptionRow*> present;
  for (const PlayerOptionRow& row : kRows) {
    if (!FeaturesOn(product, row.features)) continue;
    if (row.server == ServerFace::ConnectionInfo && !connectionInfo) continue;
    if (row.server == ServerFace::FixedDestFolder && !fixedDestFolder) continue;
    present.push_back(&row);
  }
  return present;
}
