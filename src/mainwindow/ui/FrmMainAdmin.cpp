// The main window's maintenance entries: the four lookup list setup windows of the Option
// menu, and database initialisation in the File menu with the reload that follows it.

#include "admin/ui/FrmInitDB.h"
#include "admin/ui/FrmLookupList.h"
#include "foundation/DataSet.h"
#include "foundation/ui/PubUnitUi.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/CardTypePanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "notes/ui/ReminderWatch.h"

#include <QAction>

namespace vlm {

namespace {

// Opens the setup window of class T over the main window, after offering to close the others.
template <typename T> void openModal(TFrm_Main* owner)
{
    ShowOnlyForm<T>(true, [owner] { return new T(owner); });
}

} // namespace

void TFrm_Main::connectAdminCommands()
{
    const std::pair<const char*, void (TFrm_Main::*)()> entries[] = {
        {"itleType1", &TFrm_Main::itleType1Click},
        {"Importancelevel1", &TFrm_Main::Importancelevel1Click},
        {"ModefyInfoFromType1", &TFrm_Main::ModefyInfoFromType1Click},
        {"ModifyActionType1", &TFrm_Main::ModifyActionType1Click},
        {"Initialize1", &TFrm_Main::Initialize1Click},
    };
    for (const auto& [name, slot] : entries) {
        QAction* a = findChild<QAction*>(QString::fromUtf8(name));
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, slot);
    }
}

void TFrm_Main::itleType1Click() { openModal<TFrm_TitleType>(this); }

void TFrm_Main::Importancelevel1Click() { openModal<TFrm_ImporanceLevelType>(this); }

void TFrm_Main::ModefyInfoFromType1Click() { openModal<TFrm_InfoFromType>(this); }

void TFrm_Main::ModifyActionType1Click() { openModal<TFrm_ActionType>(this); }

void TFrm_Main::Initialize1Click()
{
    ShowOnlyForm<TFrm_InitDB>(true, [this] {
        auto* form = new TFrm_InitDB(this);
        connect(form, &TFrm_InitDB::databaseInitialized, this, &TFrm_Main::reloadAfterInitialize);
        return form;
    });
}

void TFrm_Main::reloadAfterInitialize()
{
    cardTypePanel->loadTree(); // fully expanded; a category that is gone gives way to the root
    // The list's after-scroll reads the current card's notes again; an emptied list closes them.
    cardListPanel->reloadKeeping(cardListPanel->currentIds());
    if (Ads_AlertList->isOpen())
        reloadReminderList(Ads_AlertList->isEmpty() ? 0 : Ads_AlertList->value(QStringLiteral("Ids")).toInt());
    // Reminders and cards that are gone must not pop up or be announced any more.
    reminderWatch->watch();
    showBirthdayBanner();
    rewriteCounts();
}

} // namespace vlm
