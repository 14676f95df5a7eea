#pragma once
// Rectangles come back from the drawing model through its drawing-area
// conversion, which can move an edge by a picture pixel on every pass; left
// alone, a mask would shrink each time its preset is edited. Those the user
// did not touch are therefore given back exactly as they were stored.

#include <optional>
#include <vector>

#include "platform/win/Records.h"

// returned with every rectangle that equals an unused one of shown (each
// stored rectangle as the model gives it back on its own, none for one it
// drops) replaced by the stored rectangle of that index; the others, drawn
// or moved by the user, stay as returned.
std::vector<RECT> KeepUnchangedMasks(const std::vector<RECT>& stored, const std::vector<std::optional<RECT>>& shown,
                                     std::vector<RECT> returned);
