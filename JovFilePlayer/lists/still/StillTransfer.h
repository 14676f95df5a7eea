#pragma once
// What the still list hands other programs: the still files of the
// selected markers as file URLs (each file once, whatever the case of its
// path), with the first selected still that decodes as a picture on the
// clipboard, and the drag picture of up to five thumbnails with the count.
//
// Threads: the UI thread.

#include <QFont>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <memory>
#include <vector>

#include "JovMarkerManager.h"

// Markers without still file are left out.
QList<QUrl> StillFileUrls(const std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers);

// The URLs and the picture; null when no marker has a still file.
std::unique_ptr<QMimeData> MakeStillClipboardData(const std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers);

// The first five thumbnails at 120 x 90 (times scale), the first at the
// bottom left in front and each further one 10 pixels right and up behind
// it, on transparency; the count in a badge centred on the front picture.
inline constexpr int kStillDragPictures = 5;
QImage MakeStillDragPicture(const std::vector<std::shared_ptr<const QImage>>& thumbnails, int count, const QFont& font,
                            float scale);
