// The cursors a drag of list or tree items shows.
#pragma once

#include <QPixmap>

namespace qm::gui {

// The cursor of a drag of one item (a sheet beside the arrow) or of several
// (a stack of three sheets); its hot spot is the arrow's tip at the top left.
QPixmap ItemDragCursor(bool severalItems);

} // namespace qm::gui
