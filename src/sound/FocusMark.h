#pragma once

class QAbstractItemView;

// A list whose current entry is also the selected one shows its focus only as a frame a
// shade darker than the selection: this one draws a dotted frame in the entry's text colour
// around the current entry while the list has the focus.
void GiveFocusMark(QAbstractItemView* view);

