#pragma once
// The frame's windows: the preview and the recording information side by
// side in the inner splitter over the timeline in the outer one, the
// windows floating over the render window, and the full-screen window while
// full screen is on. The frame makes them; its parts read them here.

#include <QPointer>

#include "JovFilePlayer/content/window/CContentWnd.h"
#include "JovFilePlayer/frame/controls/CThinSplitterWnd.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/preview/osd/CRecOsdWnd.h"
#include "JovFilePlayer/preview/osd/CSpeedOsdWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"

class CFullScreenWnd;

struct FramePanes {
  CThinSplitterWnd* outerSplitter = nullptr;
  CThinSplitterWnd* innerSplitter = nullptr;
  QPointer<CPreviewWnd> preview;
  QPointer<CContentWnd> content;
  QPointer<CTimeLineWnd> timeline;
  QPointer<CAnnotationWnd> annotation;
  QPointer<CSpeedOsdWnd> speedOsd;
  QPointer<CRecOsdWnd> recOsd;
  QPointer<CFullScreenWnd> fullScreen;
};
