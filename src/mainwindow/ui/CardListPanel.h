#pragma once
// Upper part of the main window's right area: the heading strip with the quick find, the card
// list, and the letter bar below it.

#include "cards/CardList.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace vlm {

class BandedHeader;
class CardListModel;
class DataSet;

// The picture a drag of count cards from the list shows beside the pointer, and where it sits
// from the pointer's tip.
QPixmap cardsDragPixmap(int count, const QWidget* view);
QPoint cardsDragHotSpot();

class CardListPanel : public QWidget {
    Q_OBJECT
public:
    explicit CardListPanel(QWidget* parent = nullptr);

    // The card rows the list keeps in view however small the window or the panels beside it.
    static constexpr int kRowsKeptInView = 15;

    QLabel* Lbl_BCList = nullptr;
    QLabel* Lbl_Find = nullptr;
    QLineEdit* Edt_Find = nullptr;
    QPushButton* Btn_Find = nullptr;
    QToolButton* Btn_BCard = nullptr;
    QToolButton* Btn_Gridmode = nullptr;
    QTableView* Grid_BCList = nullptr;
    QComboBox* Cb_QFieldText = nullptr;
    QComboBox* Cb_QFieldName = nullptr;
    QToolButton* Btn_Num = nullptr;
    // Btn_A .. Btn_Z, in letter order; each carries its tag (1..26) as id in letterGroup.
    QList<QToolButton*> letterButtons;
    // All 27 letter buttons (Btn_Num has id 0). At most one is down; all may be up.
    QButtonGroup* letterGroup = nullptr;

    // The listed cards; opened by the first load.
    DataSet* Ads_BCardList = nullptr;
    CardListModel* model = nullptr;
    BandedHeader* bands = nullptr;

    // Loads the list with a query (its condition travels with its values); the letter filter
    // in force stays in force. Emits listEmptied() when nothing is listed.
    void loadList(const CardQuery& query);
    // The query the list holds now.
    CardQuery currentQuery() const { return m_query; }
    bool isOpen() const;
    bool isEmpty() const;
    // Reloads the present query (after its beforeReload step) and makes the card with this key
    // current again when it is still listed (the first card otherwise).
    void reloadKeeping(qint64 ids);
    qint64 currentIds() const;
    // The selected cards' keys, in the order of selection.
    QList<qint64> selectedIds() const;
    // The keys of every listed card (those the letter filter lets through), first to last.
    QList<qint64> listedIds() const;
    bool locateCard(qint64 ids);

public Q_SLOTS:
    void Btn_FindClick();
    void Btn_NumClick(int tag, bool down);
    void Btn_GridmodeClick(bool down);

signals:
    void listEmptied();
    void currentCardChanged();     // after-scroll of the list
    void countsChanged();          // data or position changed
    // A hint for the status bar, good until the user's next action.
    void statusHint(const QString& text);
    // The list was loaded or reloaded; what it lists is to be described afresh.
    void listLoaded();
    // The user did something that makes a hint shown before stale.
    void userActed();
    void dragStarting(const QList<qint64>& ids);
    void openCardRequested();      // double click

private:
    void setUpGrid();
    void Ds_BCardListDataChange();
    void syncViewToDataSet();
    QWidget* makeHeadingStrip();
    QWidget* makeLetterBar();
    void fillFilterFields();
    QToolButton* makeLetterButton(QWidget* bar, const QString& name, const QString& text, int tag);
    void keepAtMostOneLetterDown(QAbstractButton* pressed, bool down);

    CardQuery m_query;
    bool m_syncing = false;
    bool m_quickFindPrepared = false;
};

} // namespace vlm
