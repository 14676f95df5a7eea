/*
 * Each axis is worked out alone from how much the client area has grown since the start. Placement
 * begins from the geometry noted in Add and not from the current one, so repeated resizing builds
 * up no drift.
 */
#include "JovFilePlayer/dialogs/mask/AnchoredLayout.h"

#include <QWidget>

namespace {

// The near and far edge (far just outside) of one axis.
void PlaceAxis(int nearEdge, int farEdge, int grown, bool nearAnchored, bool farAnchored, int& placedNear,
               int& placedFar) {
  // For edges 10 and 60 and a growth of 20: both anchors give 10 to 80, far only 30 to 80, near
  // only or none 10 to 60.
  placedNear = nearEdge;
  placedFar = farEdge;
  if (farAnchored) {
    placedFar += grown;
    if (!nearAnchored) placedNear += grown;
  }
}

}  // namespace

QRect AnchoredRect(const QRect& initial, const QSize& initialClient, const QSize& client, unsigned anchors) {
  int left = 0, right = 0, top = 0, bottom = 0;
  PlaceAxis(initial.left(), initial.left() + initial.width(), client.width() - initialClient.width(),
            (anchors & kAnchorLeft) != 0, (anchors & kAnchorRight) != 0, left, right);
  PlaceAxis(initial.top(), initial.top() + initial.height(), client.height() - initialClient.height(),
            (anchors & kAnchorTop) != 0, (anchors & kAnchorBottom) != 0, top, bottom);
  // A client area shrunk far enough would cross the edges; the size then stops at 0.
  return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

void CAnchoredLayout::Add(QWidget& control, unsigned anchors) {
  entries_.push_back(Entry{&control, control.geometry(), anchors});
}

void CAnchoredLayout::Apply(const QSize& client) const {
  if (!Started()) return;
  for (const Entry& entry : entries_)
    entry.control->setGeometry(AnchoredRect(entry.initial, initialClient_, client, entry.anchors));
}
