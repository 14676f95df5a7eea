// The in/out tab's movie export: the records gathered for the chosen
// exporter, its optional faces configured, the annotation picture written
// when the layer shows, and Export called; the picture's folder and the
// credentials do not outlive the call.

#include <QComboBox>

#include "JovFilePlayer/content/inouttab/AnnotationPngFolder.h"
#include "JovFilePlayer/content/inouttab/CTabInOut.h"
#include "JovFilePlayer/content/inouttab/MovieExportRecords.h"
#include "JovFilePlayer/content/inouttab/MovieExportTitle.h"
#include "JovFilePlayer/lists/inout/InOutListColumns.h"
#include "platform/ui/MainWindow.h"

namespace {

constexpr UINT kNoSelectionString = 123;
constexpr UINT kLayoutMismatchString = 326;
// The layouts that preview the selected channels alone (32 + channel).
constexpr INT kFirstSelectedOnlyLayout = 32;
constexpr INT kLastSelectedOnlyLayout = 35;

// Reduces the ranges to their in and out values in the given order, which is the order the
// exporter receives. Each pointer is dereferenced, so none may be null.
std::vector<_JOV_IN_OUT_INFO> PairsOf(const std::vector<IN_OUT_W_IMAGE_INFO_PTR>& ranges) {
  std::vector<_JOV_IN_OUT_INFO> pairs;
  pairs.reserve(ranges.size());
  for (const auto& range : ranges) pairs.push_back({range->in, range->out});
  return pairs;
}

}  // namespace

// Configures the exporter, gathers the records, prepares the annotation picture and only then
// calls Export. Any step that fails or is cancelled returns before Export, and the last used
// exporter in the settings then stays as it was.
void CTabInOut::OnBnClickedButtonExport() {
  log_.Info(L"CTabInOut::OnBnClickedButtonExport()");
  // A player that does not pause is exported from all the same.
  if (player_) (void)player_->PlayPause(FALSE);
  IJovExporter* exporter = SelectedExporter();
  if (!exporter) {
    log_.Error(L"m_ComboExporter.GetCurSel() return -1");
    return;
  }
  if (!player_ || !inOut_ || !maskPresets_) {
    log_.Error(L"!m_pTimeLinePlayer || !m_pInOutManager || !m_pMaskPresetManager");
    return;
  }
  _JOV_EXPORTER_DESC desc{};
  if (FAILED(exporter->GetExporterDesc(&desc))) {
    log_.Error(L"IJovExporter::GetExporterDesc() failed");
    return;
  }
  log_.Info(L"Selected exporter : %s", desc.localizedName ? desc.localizedName : L"");
  // QueryAs gives null for an interface the exporter lacks, and that setting is then skipped. Of
  // the interfaces queried here, only IJovMovieExporter is required.
  if (parser_) {
    if (const auto hdx = platform::QueryAs<IJovExporteHdxInfo>(exporter)) hdx->SetContentParser(parser_.Get());
  }
  const auto movie = platform::QueryAs<IJovMovieExporter>(exporter);
  if (!movie) {
    log_.Error(L"no IJovMovieExporter interface");
    return;
  }
  if (const auto reader = platform::QueryAs<IJovMovieExporter2>(exporter))
    reader->SetFileReaderType(settings_ ? settings_->GetRovaFileReaderType() : 0);
  if (const auto index = platform::QueryAs<IJovMovieExporter3>(exporter))
    index->SetFileReaderIndexMode(settings_ ? settings_->GetFileReaderUseIndexMode() : 0);
  if (const auto seek = platform::QueryAs<IJovMovieExporter4>(exporter))
    seek->SetFileReaderTimeBasedSeek(settings_ ? settings_->GetFileReaderUseTimeBasedSeek() : 0);

  INT tracks = 0;
  (void)player_->GetTrackCount(&tracks);
  CMovieExportRecords records(tracks, files_ ? files_->GetChannelNames() : std::vector<std::wstring>{});
  // Without settings, every range is exported.
  const HRESULT collected = settings_ && settings_->GetUseMovieExportSelectedInOut() != 0
                                ? CollectSelectedInOuts(records)
                                : CollectAllInOuts(records);
  // Also taken when the user declines to export everything: E_ABORT is a failure code, so the
  // export ends here.
  if (FAILED(collected)) return;
  records.FillCredentials(access_);
  records.FillMaskRects(maskPresets_->Presets(), maskPresets_->GetSelectedIndex());
  records.FillMarkers(markers_.Get());

  // Made only when a picture is written, and deleted with it on every way out.
  CAnnotationPngFolder annotationFolder;
  // A return of 1 means that no picture is needed and passes this test, as only negative values
  // count as failure. The folder object lives in this scope, so the picture is still there while
  // Export runs.
  if (FAILED(PrepareExportAnnotation(annotationFolder, exporter))) return;
  if (const auto timeCode = platform::QueryAs<IJovExporterTimeCodeParam>(exporter)) {
    // The rate and the origin date from SetContent, but these four are read again for each export
    // so that settings changed since then take effect.
    timeCode_.displayTimecodeMode = settings_ ? settings_->GetDisplayTimecodeMode() : 0;
    timeCode_.tcDropFrame = settings_ ? settings_->GetTcDropFrame() : 0;
    timeCode_.rcCounterFrame = settings_ ? settings_->GetRcCounterFrame() : 0;
    timeCode_.tcRound24H = settings_ ? settings_->GetTcRound24H() : 0;
    const HRESULT given = timeCode->SetTimeCodeParam(&timeCode_);
    log_.Info(L"set timecode param to exporter");
    if (FAILED(given)) return;
  }
  const std::wstring title = MovieExportTitle(contentPath_, player_.Get());
  // The exporter tells the user how its export went; the last exporter is
  // remembered either way.
  (void)movie->Export(platform::ui::MainWindow(), title.c_str(), player_.Get(), records.ChannelCount(),
                      records.Channels(), records.MarkCount(), records.Marks());
  // Wipes as soon as Export returns instead of waiting for the destructor, which still covers the
  // earlier returns.
  records.WipeCredentials();
  // A setting the document cannot take keeps its value before.
  if (settings_) (void)settings_->SetLastMovieExporter(desc.id);
}

HRESULT CTabInOut::CollectAllInOuts(CMovieExportRecords& records) {
  log_.Info(L"export all in/out");
  // Decides the order of the ranges: if 50-80 is stored ahead of 10-20, they are exported in that
  // order with the feature on, and with 10-20 first when it is off.
  const bool userOrder = product_ && product_->IsPlayerFeatureEnabled(kFeatureKeepListOrder);
  for (int channel = 0; channel < records.ChannelCount(); ++channel) {
    std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
    {
      // One consistent list, though only this thread edits.
      CAutoLock held(&inOut_->GetLock());
      const INT count = inOut_->GetInOutCount(channel);
      for (INT k = 0; k < count; ++k) {
        IN_OUT_W_IMAGE_INFO_PTR range;
        const HRESULT got =
            userOrder ? inOut_->GetInOut(channel, k, range) : inOut_->GetInOutInTimeOrder(channel, k, range);
        // A range that cannot be fetched is left out and the rest are still exported.
        if (SUCCEEDED(got) && range) ranges.push_back(std::move(range));
      }
    }
    records.SetRanges(channel, PairsOf(ranges));
  }
  return S_OK;
}

// Gathers the ranges the user picked on the player's first selected track and gives the same list
// to all channels. If nothing is picked, the user may choose to export everything instead.
HRESULT CTabInOut::CollectSelectedInOuts(CMovieExportRecords& records) {
  log_.Info(L"export selected in/out");
  if (!player_) return E_FAIL;
  const INT track = player_->GetFirstSelectedTrack();
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
  // Without check boxes the rows selected in the list count. With them the checked ranges count,
  // but only while the list shows the player's first selected track; otherwise nothing is gathered
  // and the question below is asked.
  if (!settings_ || settings_->GetUseMovieListCheckBox() == 0) {
    list_->GetSelectedInOuts(track, ranges);
  } else if (track == list_->Model()->Track()) {
    const INT count = inOut_->GetInOutCount(track);
    for (INT k = 0; k < count; ++k) {
      IN_OUT_W_IMAGE_INFO_PTR range;
      if (SUCCEEDED(inOut_->GetInOut(track, k, range)) && range && range->checked != 0) ranges.push_back(range);
    }
  }
  if (ranges.empty()) {
    log_.Info(L"no selected in/out");
    if (AskYesNo(kNoSelectionString)) {
      log_.Info(L"use all in/out");
      return CollectAllInOuts(records);
    }
    log_.Info(L"cancelled");
    // The caller sees a failure and ends the export without calling the exporter.
    return E_ABORT;
  }
  // The selection is made on one track and applies to every channel.
  for (int channel = 0; channel < records.ChannelCount(); ++channel) records.SetRanges(channel, PairsOf(ranges));
  return S_OK;
}

// Returns S_OK once a picture is written and handed over, 1 when the export goes on without one,
// and a negative value when it must stop. The player is used unchecked, so the caller has to make
// sure there is one.
HRESULT CTabInOut::PrepareExportAnnotation(CAnnotationPngFolder& folder, IJovExporter* exporter) {
  log_.Info(L"PrepareExportAnnotation()");
  const auto annotationExporter = platform::QueryAs<IJovMovieAnnotationExporter>(exporter);
  if (!annotationExporter) {
    log_.Info(L"annotation composite is not supported");
    return 1;
  }
  if (!annotation_ || !annotation_->IsLayerShown()) {
    log_.Info(L"annotation window is hide. not need composite");
    // The exporter object is reused between exports, so a path set by an earlier one, whose folder
    // is deleted by now, has to be replaced.
    annotationExporter->SetAnnotationImage(L"");
    return 1;
  }
  INT tracks = 0;
  (void)player_->GetTrackCount(&tracks);
  const INT layout = player_->GetLayout();
  // Layouts 32 to 35 pass without a question, and so does a single track. Two tracks in layout 4
  // make the user confirm; in layout 33 they do not.
  if (tracks > 1 && (layout < kFirstSelectedOnlyLayout || layout > kLastSelectedOnlyLayout)) {
    log_.Info(L"confirm annotation composite is not matched");
    if (!AskYesNo(kLayoutMismatchString)) {
      log_.Info(L"cancelled");
      return E_ABORT;
    }
  }
  log_.Info(L"use annotation composite");
  const wchar_t* temp = product_ ? product_->GetTempFolder() : nullptr;
  // A missing temporary folder becomes an empty parent, which Create refuses, so the export stops
  // here with E_FAIL.
  if (!folder.Create(temp ? temp : L"")) {
    log_.Error(L"create annotation folder failed");
    return E_FAIL;
  }
  const std::wstring path = AnnotationPngPath(folder.Path());
  const HRESULT written = annotation_->ExportAnnotationImage(path.c_str());
  if (FAILED(written)) {
    log_.Error(L"create annotation PNG file failed : %s", path.c_str());
    return written;
  }
  log_.Info(L"create annotation PNG file succeeded : %s", path.c_str());
  // Set only after the picture was written, so the exporter is not given the path of a failed one.
  annotationExporter->SetAnnotationImage(path.c_str());
  return S_OK;
}
