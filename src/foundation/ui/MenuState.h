#pragma once
// Submenus that follow their entries: a submenu whose entries are all disabled is shown
// disabled itself, so the user does not open it to find nothing to choose.

class QMenu;
class QMenuBar;

namespace vlm {

// Disables each submenu of menu (deepest first) whose visible entries are all disabled, and
// enables it again once one of them is enabled.
void updateSubmenuStates(QMenu* menu);

// Brings the submenus of every menu of bar in step now and each time that menu opens.
void keepSubmenusInStep(QMenuBar* bar);

} // namespace vlm
