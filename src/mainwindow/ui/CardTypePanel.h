#pragma once
// Upper part of the main window's left column: the card category tree with its heading and the
// four item buttons below it.

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeView;

namespace vlm {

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

private:
    QWidget* makeItemButtons();
};

} // namespace vlm
