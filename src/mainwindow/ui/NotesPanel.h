#pragma once
// Lower left of the main window's right area: the contact notes of the current card.

#include <QWidget>

class QLabel;
class QTableView;
class QToolButton;

namespace vlm {

class NotesPanel : public QWidget {
    Q_OBJECT
public:
    explicit NotesPanel(QWidget* parent = nullptr);

    QLabel* Lbl_ActiveList = nullptr;
    QToolButton* Btn_Contact = nullptr;
    QTableView* GD_ActiveList = nullptr;
};

} // namespace vlm
