/*
 * Greys out submenus that offer nothing to choose and enables them again once they do. The states
 * are worked out when keepSubmenusInStep() runs and again each time a menu of the bar is about to
 * show.
 */
#include "foundation/ui/MenuState.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vlm {

namespace {

// True when the menu offers at least one entry the user can choose.
bool offersSomething(const QMenu* menu)
{
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            return true;
    return false;
}

} // namespace

void updateSubmenuStates(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        QMenu* submenu = action->menu();
        if (!submenu)
            continue;
        // Inner submenus go first, because offersSomething() reads the enabled state this call
        // sets on their entries.
        updateSubmenuStates(submenu);
        action->setEnabled(offersSomething(submenu));
    }
}

void keepSubmenusInStep(QMenuBar* bar)
{
    for (QAction* action : bar->actions()) {
        QMenu* menu = action->menu();
        if (!menu)
            continue;
        updateSubmenuStates(menu);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { updateSubmenuStates(menu); });
    }
}

} // namespace vlm
