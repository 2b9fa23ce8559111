#pragma once
// Upper part of the main window's right area: the heading strip with the quick find, the card
// list, and the letter bar below it.

#include <QList>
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

class CardListPanel : public QWidget {
    Q_OBJECT
public:
    explicit CardListPanel(QWidget* parent = nullptr);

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

private:
    QWidget* makeHeadingStrip();
    QWidget* makeLetterBar();
    void fillFilterFields();
    QToolButton* makeLetterButton(QWidget* bar, const QString& name, const QString& text, int tag);
    void keepAtMostOneLetterDown(QAbstractButton* pressed, bool down);
};

} // namespace vlm
