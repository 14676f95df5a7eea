/*
 * Finds the importer whose id equals the clip's importer GUID and runs the rename dialog on its
 * rename interface. The search goes on after a match that cannot rename or a dialog that was not
 * confirmed, and only IDOK ends it with success.
 */
#include "YolFileBrowser/dialogs/RenameClipFile.h"

#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"
#include "YolFileBrowser/dialogs/CSelectRenameFile.h"
#include "YolImporterClipServices.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

HRESULT RenameClipFileWithImporter(IYolClipInfo* clip, const std::vector<IYolImporter*>& importers,
                                   const std::vector<LONG>& checkSums, QWidget* parent) {
  const GUID* producer = clip ? clip->GetImporterGuid() : nullptr;
  if (!producer) return E_FAIL;
  for (IYolImporter* importer : importers) {
    IMPORTER_DESC desc{};
    // Null entries and importers that give no description are passed over; they do not end the
    // search.
    if (!importer || FAILED(importer->GetImporterDesc(&desc)) || desc.id != *producer) continue;
    platform::ComPtr<IYolImporterClipRename> rename;
    if (FAILED(platform::ComPtr<IYolImporter>(importer).As(rename)) || !rename) {
      ShowCenteredMessageBox(platform::ui::HandleOf(parent), BrowserDialogString(kDialogStringRenameUnsupported),
                             BrowserDialogString(kDialogStringConfirm), MB_OK | MB_ICONWARNING);
      continue;
    }
    // The dialog gets a borrowed pointer: rename keeps the interface alive until the modal dialog
    // has returned and been destroyed.
    CSelectRenameFile dialog(clip, rename.Get(), checkSums, parent);
    if (dialog.DoModal() == IDOK) return S_OK;
  }
  return E_FAIL;
}
