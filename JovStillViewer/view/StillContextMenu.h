#pragma once
// Menu 3000 of the still viewer: copy, save selection, actual size, fit and
// the full-screen pair, less what the place it opens in does not offer,
// without leading, trailing or doubled separators, with the shortcut texts.
// Its items carry their command ids as data and hand them to the target.

#include <QMenu>

#include "JovKBAccelerator.h"
#include "platform/ui/Commands.h"

struct StillMenuChoice {
  bool fullScreen;
  bool offerClipping;
};

// The menu belongs to parent and deletes itself when closed. Enabled states
// come from the target's update rules.
QMenu* BuildStillContextMenu(QWidget* parent, platform::ui::CommandTarget* target, StillMenuChoice choice,
                             IJovKBAccelerator* accelerator);
