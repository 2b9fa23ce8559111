#pragma once
// The window that merges duplicate cards. On its first page the groups of cards that stand for
// the same person or company, and for the current group a grid with one row per field and one
// column per card, beside a column showing the merged card before anything is written (drawn
// first, next to the field names, so that it stays in sight however many cards follow):
// single-valued fields take the value chosen in its drop-down, multi-valued ones join every
// distinct value, and what finds no place goes to the memo (listed below the grid). The user
// picks the card to keep, takes cards out of the group, merges it or keeps its cards separate.
// The second page lists the merges that can be taken back, the third the pairs of cards kept
// separate.
//
// Choices are kept per group while the window is open; closing it with choices that were not
// merged asks first.

#include "foundation/ui/FrmBase.h"
#include "merge/CardMerge.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace vlm {

class TFrm_MergeCards : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_MergeCards(QWidget* parent = nullptr);

    // The groups to work through; the first becomes the current one. Cards of a group that no
    // longer exist are left out, and so is a group left with fewer than two cards.
    void setGroups(const QList<MergeGroup>& groups);
    int groupCount() const { return static_cast<int>(m_groups.size()); }
    // The current group's plan, or nullptr when there is no group left.
    const MergePlan* currentPlan() const;
    // The grid's column that shows the merged card (the last of the model, shown first), and the
    // row of a field (-1 when not shown).
    int mergedColumn() const;
    int rowOfField(const QString& key) const;
    // The grid's column of a card of the current group (-1 when it is not in it).
    int columnOfCard(qint64 ids) const;
    // The text the merged card shows for a field.
    QString mergedText(const QString& key) const;
    // The drop-down of a single-valued field in the merged column (nullptr when the cards hold
    // fewer than two values for it).
    QComboBox* choiceBox(const QString& key) const;

    QTabWidget* PG_Merge = nullptr;
    QWidget* Tab_Groups = nullptr;
    QWidget* Tab_PastMerges = nullptr;
    QWidget* Tab_KeptSeparate = nullptr;

    QListWidget* Lb_Groups = nullptr;
    QLabel* Lbl_GroupNote = nullptr; // "No duplicate groups" and the like, in place of the grid
    QComboBox* Cb_Survivor = nullptr;
    QPushButton* Btn_TakeOut = nullptr;
    QTableWidget* Grid_Fields = nullptr;
    QListWidget* Lb_MemoLines = nullptr;
    QPushButton* Btn_Merge = nullptr;
    QPushButton* Btn_KeepSeparate = nullptr;

    QTreeWidget* Lv_PastMerges = nullptr;
    QPushButton* Btn_UndoMerge = nullptr;

    QTreeWidget* Lv_KeptSeparate = nullptr;
    QPushButton* Btn_RemoveMark = nullptr;

    QPushButton* Btn_Close = nullptr;

public Q_SLOTS:
    void Btn_MergeClick();
    void Btn_KeepSeparateClick();
    void Btn_TakeOutClick();
    void Btn_UndoMergeClick();
    void Btn_RemoveMarkClick();
    void Btn_CloseClick();
    // Esc: closes as the Close button does, asking first when choices were not merged.
    void reject() override;

Q_SIGNALS:
    // Cards were merged or a merge was taken back: lists that show cards must be read again.
    void cardsChanged();

protected:
    bool hasUnsavedChanges() const override;
    QString unsavedChangesQuestion() const override;
    bool saveUnsavedChanges() override;
    void discardUnsavedChanges() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct GroupState {
        MergeGroup group;
        std::optional<MergePlan> plan;
        // The proposal as first read, to tell whether the user changed anything.
        QList<qint64> proposedCards;
        qint64 proposedSurvivor = 0;
        QVariantMap proposedValues;
    };

    QWidget* createGroupsPage();
    QWidget* createPastMergesPage();
    QWidget* createKeptSeparatePage();
    void setUpTabOrder();

    void fillGroupList();
    void showGroup(int index);
    bool ensurePlan(GroupState& state);
    void fillGrid();
    void refreshMerged();
    void updateCommands();
    void chooseFromCell(int row, int column);
    void chooseValue(int row, int index);
    bool groupChanged(const GroupState& state) const;
    QList<int> changedGroups() const;
    // Merges the group; false when it failed (the user has been told why).
    bool mergeGroup(int index);
    void removeGroup(int index);
    void fillPastMerges();
    void fillKeptSeparate();

    QList<GroupState> m_groups;
    int m_current = -1;
    bool m_filling = false;
    QList<QComboBox*> m_choiceBoxes;
    QHash<QString, int> m_fieldRows;
};

// Finds the merge groups of a duplicate check with a progress window over parent that appears
// after delayMs and can cancel the search (nullopt then). An error is shown and gives nullopt.
std::optional<QList<MergeGroup>> findMergeGroupsWithProgress(QWidget* parent, const DuplicateFields& fields,
                                                             bool useAnd, int delayMs = 500);

// Takes a merge back after asking, naming the merge; then runs refresh (the lists read again, so
// that the cards that came back are in sight) and tells what the undo kept or changed. True
// when the merge was taken back. Errors are shown.
bool undoMergeAsking(const MergeRecordInfo& merge, const std::function<void()>& refresh = {});

// The question asked before a merge is taken back, and the report after it.
QString undoMergeQuestion(const MergeRecordInfo& merge);
QString undoOutcomeText(const MergeRecordInfo& merge, const UndoOutcome& outcome);

} // namespace vlm
