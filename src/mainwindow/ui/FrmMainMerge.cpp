// The main window's merge commands: "Merge Duplicate Cards..." in the Tools menu and the card
// list's pop-up menu, and Edit > "Undo Merge".

#include "foundation/DMVLMA.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/VlmApplication.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "merge/ui/FrmMergeCards.h"
#include "search/ui/FrmTautology.h"

#include <QAction>

#include <algorithm>

namespace vlm {

void TFrm_Main::connectMergeCommands()
{
    const std::pair<const char*, void (TFrm_Main::*)()> entries[] = {
        {"MergeCards1", &TFrm_Main::MergeCards1Click},
        {"UndoMerge1", &TFrm_Main::UndoMerge1Click},
    };
    for (const auto& [name, slot] : entries) {
        QAction* a = findChild<QAction*>(QString::fromLatin1(name));
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, slot);
    }
}

void TFrm_Main::MergeCards1Click()
{
    QList<MergeGroup> groups;
    QList<qint64> selected = cardListPanel->selectedIds();
    if (selected.size() >= 2) {
        // The cards the user picked are one group, whatever a check would say of them.
        std::sort(selected.begin(), selected.end());
        groups << MergeGroup{selected, {}};
    } else {
        TFrm_Tautology* check = tautologyWindow();
        DuplicateFields fields;
        bool useAnd = false;
        if (!check->lastCheck(&fields, &useAnd)) {
            // No check yet in this run: the user chooses its fields first, and the list shows
            // the doubles as after any check.
            check->exec();
            if (!check->oKflag)
                return;
            cardListPanel->loadList(check->pubQuery());
            check->lastCheck(&fields, &useAnd);
        }
        const std::optional<QList<MergeGroup>> found =
            findMergeGroupsWithProgress(this, fields, useAnd, check->progressDelayMs);
        if (!found)
            return; // cancelled, or an error that was shown
        groups = *found;
    }
    auto* window = new TFrm_MergeCards(this);
    window->setGroups(groups);
    connect(window, &TFrm_MergeCards::cardsChanged, this, &TFrm_Main::refreshAfterMerge);
    window->exec(); // releases itself when it closes
}

void TFrm_Main::UndoMerge1Click()
{
    QList<MergeRecordInfo> merges;
    try {
        merges = pastMerges(conn());
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    if (merges.isEmpty()) {
        ShowMsg(QStringLiteral("There is no merge to undo."), QStringLiteral("Information"), QStringLiteral("ok"));
        return;
    }
    undoMergeAsking(merges.first(), [this] { refreshAfterMerge(); });
}

void TFrm_Main::refreshAfterMerge()
{
    // A duplicate list runs its check again on the reload, so merged cards leave it and cards
    // that came back join it.
    Tbn_RefreshClick();
    rewriteCounts();
    if (!cardListPanel->isEmpty())
        Ads_BCardListAfterScroll();
}

} // namespace vlm
