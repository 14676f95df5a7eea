#pragma once
// What selected clips carry when they leave a clip view: the clips' files as
// URLs, for the desktop and other programs, and references to the clips
// themselves, for the browser's own drop targets. References never leave
// the process: they travel only inside a ClipReferenceData object, which a
// drop takes only when it is the very object this process made; the bytes
// under kClipReferenceFormat hold no addresses.
//
// Threads: UI thread only.

#include <QtCore/QMimeData>
#include <QtGui/QPixmap>
#include <memory>

#include "YolFileBrowser/document/CClipDoc.h"

inline constexpr const char* kClipReferenceFormat = "application/x-fern-hill-0687c38b-fa8d-4682-80fc-32eb3eff7c4d";

// Data put on the clipboard by a copy. Every living instance is listed, so
// that a holder that does not own one can ask whether it still exists.
class CYolOleDataSource : public QMimeData {
 public:
  CYolOleDataSource();
  ~CYolOleDataSource() override;
  static bool IsAlive(const CYolOleDataSource* source);
};

// Counted references to clips, in selection order.
class ClipReferenceData : public QMimeData {
 public:
  explicit ClipReferenceData(ClipList clips);
  const ClipList& Clips() const { return clips_; }

 private:
  ClipList clips_;
};

// The file URLs of the selection (capped by "maxClipboardCopyCount").
QList<QUrl> BuildFileDropData(const CClipDoc& doc);
// The references of every selected clip inside the list.
std::unique_ptr<ClipReferenceData> BuildClipPointerData(const CClipDoc& doc);

// Puts the selection's files on the clipboard and remembers the data as the
// document's clipboardSource.
void CopySelectionToClipboard(CClipDoc& doc);

// Drags the selection: the references always, the files unless a selected
// clip forbids copying them. dragging is 1 while the drag runs. The action
// the drag ended with.
Qt::DropAction DoDragClips(CClipDoc& doc, QObject* source, const QPixmap& image);

// The clips a drop carries, or none when the data did not come from this
// process's own drag.
ClipList ClipsOfDrop(const QMimeData* data);
