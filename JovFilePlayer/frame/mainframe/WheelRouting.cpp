/*
 * Decides by widget identity: the preview matches only itself, the render window also its
 * descendants, and a null preview or render matches nothing.
 */
#include "JovFilePlayer/frame/mainframe/WheelRouting.h"

#include <QWidget>

WheelTarget RouteWheel(const QWidget* underCursor, const QWidget* preview, const QWidget* render, bool control) {
  if (!underCursor) return WheelTarget::None;
  const bool overPreview =
      (preview && underCursor == preview) || (render && (underCursor == render || render->isAncestorOf(underCursor)));
  if (!overPreview) return WheelTarget::UnderCursor;
  return control ? WheelTarget::RenderWindow : WheelTarget::Timeline;
}
