#pragma once
// "Initialize Database": empties the ticked parts of the card database (categories, cards with
// their images, contact notes, reminders, group mail) once the user has typed the word OK.
// Before anything is cleared it offers to copy the database file to a backup. The window stays
// open after a run, with its ticks and the typed word, and may run again.

#include "admin/DatabaseInit.h"
#include "foundation/ui/FrmBase.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vlm {

class TFrm_InitDB : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_InitDB(QWidget* parent = nullptr);

    // The parts now ticked, in list order.
    InitParts tickedParts() const;

    QLabel* Lbl_Header = nullptr;
    QListWidget* Chk_ListBox = nullptr;
    QPushButton* BitBtn3 = nullptr; // "Select all"
    QLineEdit* Edt_OK = nullptr;
    QPushButton* BitBtn2 = nullptr; // "Initialize", the default button
    QPushButton* BitBtn1 = nullptr; // "Close"

public Q_SLOTS:
    void Chk_ListBoxClickCheck(QListWidgetItem* item);
    void BitBtn3Click();
    void BitBtn2Click();
    void BitBtn1Click();

Q_SIGNALS:
    // The ticked parts were cleared: whoever shows the database's contents reads them again.
    void databaseInitialized();

private:
    void buildWindow();
    void FormCreate();
    // Asks whether to back up first and makes the copy; false when the run is to stop (the
    // user gave up choosing the file, or the copy failed and the user was told why).
    bool offerBackup();
};

} // namespace vlm
