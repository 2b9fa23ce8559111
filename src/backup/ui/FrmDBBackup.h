#pragma once
// The backup program's one window. The first page says what backup and restore need; "Next"
// ends a running main program of the same folder (after asking) and shows the page with both
// sections: "Backup" copies the database to a chosen file, "Restore" puts a chosen backup in its
// place after the typed word "OK" and the checks, then offers to start the main program again.
// Closing the window ends the program.

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vlm {

class UpperCaseEdit;

class TFrm_DBBackup : public QDialog {
    Q_OBJECT
public:
    // appFolder: the program folder whose VLMDB.vlm is backed up and restored.
    explicit TFrm_DBBackup(const QString& appFolder, QWidget* parent = nullptr);

    QStackedWidget* Pages = nullptr;
    QWidget* Pnl_First = nullptr;     // the first page
    QWidget* Pnl_Sections = nullptr;  // the backup and restore sections
    QLineEdit* Edt_Backup = nullptr;  // the last backup file
    QPushButton* Btn_Save = nullptr;
    QLabel* Lbl_KeyNote = nullptr;     // a backup elsewhere needs this installation's key
    QPushButton* Btn_SaveKey = nullptr;
    QLineEdit* Edt_Restore = nullptr; // the chosen backup; typing has no effect
    QPushButton* Btn_Open = nullptr;
    UpperCaseEdit* Edt_OK = nullptr;
    QPushButton* Btn_Next = nullptr;
    QPushButton* Btn_Restore = nullptr;
    QPushButton* Btn_Close = nullptr;

    // Where both file dialogs start: Backup/ in the program folder.
    QString backupFolder() const;
    // The backup chosen with "Open", the one a restore uses; empty until one was chosen.
    QString restoreFile() const { return m_restoreFile; }
    bool firstPageShown() const;
    // True while a copy or the ending of the main program runs; the window cannot close then.
    bool isBusy() const { return m_busy; }

    // Asks for the key of the installation that made a backup which neither this installation's
    // key nor the shipped one opens; opens tells whether a key opens it. The key, or nullopt when
    // the user gave up. By default the window "Key of the Backup".
    std::function<std::optional<QString>(const QString& file, const std::function<bool(const QString&)>& opens)>
        askBackupKey;

public Q_SLOTS:
    void Btn_NextClick();
    void Btn_SaveClick();
    void Btn_OpenClick();
    void Btn_RestoreClick();
    void Btn_SaveKeyClick();
    void Btn_CloseClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    QWidget* createFirstPage();
    QWidget* createSections();
    void showSections();
    // Says so and gives true when file is one of the program's own files.
    bool refuseOwnFile(const QString& file);
    // Runs work on a thread of its own while the window keeps painting; its result.
    bool runAside(const std::function<bool()>& work);
    void setBusy(bool busy);
    void waitPainting(int ms);

    QString m_appFolder;
    QString m_restoreFile;
    bool m_shown = false;
    bool m_busy = false;
};

} // namespace vlm
