#pragma once
// Asks for the database key of the installation that made a backup, when neither this
// installation's key nor the shipped one opens it: typed, or read from that installation's
// deploy.ini (or a key file saved by its backup program). A key is taken only once it opens the
// backup; a wrong one is said and may be corrected.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vlm {

class TFrm_BackupKey : public QDialog {
    Q_OBJECT
public:
    // opens tells whether a key opens the backup.
    TFrm_BackupKey(const QString& backupFile, std::function<bool(const QString&)> opens,
                   QWidget* parent = nullptr);
    ~TFrm_BackupKey() override;

    QLabel* Lbl_Explain = nullptr;
    QLineEdit* Edt_Key = nullptr;
    QCheckBox* Chk_ShowKey = nullptr;
    QPushButton* Btn_FromFile = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    // The key that opened the backup; empty unless the window was accepted.
    QString key() const { return m_key; }

public Q_SLOTS:
    void Btn_FromFileClick();
    void Btn_OkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_backupFile;
    std::function<bool(const QString&)> m_opens;
    QString m_key;
    bool m_placed = false;
};

} // namespace vlm
