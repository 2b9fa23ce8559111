#pragma once
// "Reminder Action": the pop-up that shows a reminder at its due second, above every other
// window, and plays its sound as often as the reminder says (0: over and over until Stop or
// Close). Only a playback that ended by itself counts; Stop and Close never start the sound
// again. A sound that cannot be played leaves the reminder shown, silently, with a line that
// says so. However the window is closed, the reminder is marked as passed (unless the database
// is open read-only: then nothing is written).

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vlm {

class DataSet;
class SoundPlayer;

class TFrm_AlertWindow : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_AlertWindow(QWidget* parent = nullptr);
    ~TFrm_AlertWindow() override;

    qint32 PubIds = 0;       // the reminder to show; set before showing
    qint32 PriPlayTimes = 0; // the reminder's play count (0: loop)
    qint32 PlayCount = 0;    // how often the sound has been started

    DataSet* Ads_Alert = nullptr;
    SoundPlayer* Mp1 = nullptr;

    QLineEdit* DBEdit1 = nullptr;      // Alerttype
    QLineEdit* DBEdit2 = nullptr;      // AlertDate
    QPlainTextEdit* DBMemo1 = nullptr; // AlertMemo
    QLabel* Lbl_Sound = nullptr;       // says why the sound is not heard, when it is not
    QPushButton* Btn_Close = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public Q_SLOTS:
    void FormShow();
    void Btn_CloseClick();
    void Btn_CancelClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Mp1Notify();
    void showRow();
    void markPassed();
    void showSoundProblem(const QString& path, const QString& reason);

    std::unique_ptr<SoundPlayer> m_player;
    bool m_shown = false;
    bool m_passMarked = false;
};

} // namespace vlm
