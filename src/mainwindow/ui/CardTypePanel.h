#pragma once
// Upper part of the main window's left column: the card category tree with its heading and the
// four item buttons below it. The tree is drawn from the category table; the buttons add,
// rename and delete categories; cards dragged from the card list are dropped on its items.

#include <QPersistentModelIndex>
#include <QWidget>

class QLabel;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace vlm {

class DataSet;

class CardTypePanel : public QWidget {
    Q_OBJECT
public:
    explicit CardTypePanel(QWidget* parent = nullptr);

    QLabel* Lbl_BCType = nullptr;
    QTreeView* Tree_Ctype = nullptr;
    QPushButton* Btn_NewNode = nullptr;
    QPushButton* Btn_NewChildNode = nullptr;
    QPushButton* Btn_EditNode = nullptr;
    QPushButton* Btn_DelNode = nullptr;

    // The category rows; its current row is the selected item. Null until loadTree().
    DataSet* ADQ_CardType = nullptr;

    // Reads every category and builds the tree, fully expanded, keeping the selected item
    // when it still exists (the root item otherwise). With announce, itemSelected is emitted when the selection changed; without it the caller
    // loads the list it needs itself, so that it is loaded once.
    void loadTree(bool announce = true);
    // Selects the item (the root when it is gone) and announces it even when it was selected
    // already, so that the list shows it.
    void selectAndAnnounce(int id);
    bool isLoaded() const;

    int selectedId() const;
    QString selectedCaption() const;
    bool selectItem(int id);
    QStandardItemModel* treeModel() const { return m_model; }
    // The caption the tree shows for the item (empty when there is none).
    QString captionOf(int id) const;
    // The item's place counted as the tree shows the items, top to bottom (1-based; 0 when the
    // tree has no such item).
    int displayPosition(int id) const;
    // The item cards are being dragged over, drawn marked but not selected; 0 when no drag
    // is over the tree.
    int dropTargetId() const;

public Q_SLOTS:
    void Btn_NewNodeClick();
    void Btn_NewChildNodeClick();
    void Btn_EditNodeClick();
    void Btn_DelNodeClick();
    void Tree_CtypeDblClick();

signals:
    // The selected item changed (Tree_CtypeChange): the card list shows its cards.
    void itemSelected(int id, const QString& caption);
    // The category counts or position changed: the counts line is rewritten.
    void countsChanged();
    // Cards were dropped on the item with this id; the selection has not moved.
    void cardsDropped(int targetId);
    // The user gave the item a new name.
    void itemRenamed(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeItemButtons();
    void Tree_CtypeChange();
    void Ds_CardTypeDataChange();
    void captionEdited(QStandardItem* item);
    void addItemUnder(int parentId);
    QStandardItem* selectedItem() const;
    bool selectedIsSystem() const;
    QStandardItem* findItem(int id) const;
    void setDropTarget(const QModelIndex& index);

    QStandardItemModel* m_model = nullptr;
    bool m_building = false;
    int m_announced = 0; // how many times itemSelected was emitted
    QPersistentModelIndex m_dropTarget;
};

} // namespace vlm
