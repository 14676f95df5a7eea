#pragma once
// The resize rule of the mask dialogs: each control keeps the distance of
// some of its edges to the same edges of the client area, as laid out at
// the start. UI thread only.

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

enum AnchorEdge : unsigned {
  kAnchorLeft = 0x1,
  kAnchorTop = 0x2,
  kAnchorRight = 0x4,
  kAnchorBottom = 0x8,
};

// Where a control laid out at initial in a client area of initialClient
// goes in one of client: an edge anchored on both sides of an axis
// stretches, one anchored on the far side only moves with that side, and
// an axis anchored on the near side only, or not at all, stays as it was.
QRect AnchoredRect(const QRect& initial, const QSize& initialClient, const QSize& client, unsigned anchors);

class CAnchoredLayout {
 public:
  // Notes the control's geometry now, against the client size given to Start.
  void Add(QWidget& control, unsigned anchors);
  void Start(const QSize& initialClient) { initialClient_ = initialClient; }
  // Places every control for the client size.
  void Apply(const QSize& client) const;
  bool Started() const { return initialClient_.isValid(); }

 private:
  struct Entry {
    QWidget* control;
    QRect initial;
    unsigned anchors;
  };
  std::vector<Entry> entries_;
  QSize initialClient_;
};
