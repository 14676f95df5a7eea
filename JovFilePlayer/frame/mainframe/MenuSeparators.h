#pragma once
// Tidies a menu's separators after items were taken out: walking from the
// last item to the first, sub-menus first, a separator that is the last
// remaining item or directly precedes another separator goes; then one left
// at the top goes too.

class QMenu;

void RemoveStraySeparators(QMenu& menu);
