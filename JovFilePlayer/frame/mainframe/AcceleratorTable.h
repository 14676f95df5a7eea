#pragma once
// The frame's accelerator table: a key-down message whose key and held
// modifiers match an entry becomes that entry's command.

#include <optional>
#include <vector>

#include "JovKBAccelerator.h"
#include "platform/ui/Message.h"

// FSHIFT, FCONTROL and FALT of the modifiers held now.
BYTE HeldKeyModifiers();

// The first entry's command for a WM_KEYDOWN or WM_SYSKEYDOWN of its key
// with exactly its modifiers; none otherwise (and for unassigned entries).
std::optional<WORD> TranslateAccelerator(const std::vector<ACCEL>& table, const MSG& message, BYTE heldModifiers);
