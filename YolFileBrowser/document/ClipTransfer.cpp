/*
 * Packs the selected clips for the clipboard and for drags, and unpacks them on a drop. File URLs
 * come from BuildFileDropData in both cases, while a drag also carries a ClipReferenceData, whose
 * C++ type ClipsOfDrop later recognises. Clipboard data enters itself in a shared list while it
 * lives, so the document can keep a pointer it does not own.
 */
#include "YolFileBrowser/document/ClipTransfer.h"

#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <algorithm>
#include <vector>

#include "platform/text/Utf.h"
#include "platform/ui/Services.h"

namespace {

std::vector<const CYolOleDataSource*>& LiveSources() {
  static std::vector<const CYolOleDataSource*> sources;
  return sources;
}

void AddFileUrls(QMimeData& data, const CClipDoc& doc) { data.setUrls(BuildFileDropData(doc)); }

}  // namespace

CYolOleDataSource::CYolOleDataSource() { LiveSources().push_back(this); }

CYolOleDataSource::~CYolOleDataSource() { std::erase(LiveSources(), this); }

// The pointer is compared but not dereferenced, so asking about a source that is already destroyed
// is allowed. Null gives false.
bool CYolOleDataSource::IsAlive(const CYolOleDataSource* source) {
  const auto& sources = LiveSources();
  return source && std::find(sources.begin(), sources.end(), source) != sources.end();
}

ClipReferenceData::ClipReferenceData(ClipList clips) : clips_(std::move(clips)) {
  // Only the count: a reader in another process learns nothing it could use.
  setData(kClipReferenceFormat, QByteArray::number(static_cast<qulonglong>(clips_.size())));
}

QList<QUrl> BuildFileDropData(const CClipDoc& doc) {
  QList<QUrl> urls;
  for (const std::wstring& path : doc.SelectedCopyPaths())
    urls.push_back(QUrl::fromLocalFile(QString::fromStdWString(path)));
  return urls;
}

std::unique_ptr<ClipReferenceData> BuildClipPointerData(const CClipDoc& doc) {
  return std::make_unique<ClipReferenceData>(doc.GetSelectedClips());
}

void CopySelectionToClipboard(CClipDoc& doc) {
  auto* source = new CYolOleDataSource();
  AddFileUrls(*source, doc);
  doc.clipboardSource = source;
  // The clipboard takes ownership here and deletes the data when it is replaced, so
  // clipboardSource must be checked with IsAlive before use.
  QGuiApplication::clipboard()->setMimeData(source);
}

Qt::DropAction DoDragClips(CClipDoc& doc, QObject* source, const QPixmap& image) {
  std::unique_ptr<ClipReferenceData> data = BuildClipPointerData(doc);
  if (!doc.SelectionForbidsFileCopy()) AddFileUrls(*data, doc);
  QDrag drag(source);
  // The drag object takes ownership, hence the release.
  drag.setMimeData(data.release());
  if (!image.isNull()) drag.setPixmap(image);
  doc.dragging = 1;
  const Qt::DropAction action = platform::ui::CurrentServices().drags->Run(drag, Qt::CopyAction, Qt::CopyAction);
  doc.dragging = 0;
  return action;
}

ClipList ClipsOfDrop(const QMimeData* data) {
  // A null pointer and data of any other type both fail this cast and give an empty list.
  const auto* references = dynamic_cast<const ClipReferenceData*>(data);
  if (!references) return {};
  return references->Clips();
}
