/*
 * Shows one reminder as a modal pop-up, plays its sound the set number of times and records that
 * it has passed. The caller sets PubIds before showing; the first show loads that row of AlertList
 * through FormShow, which fills the fields and starts the sound. Each natural end of the sound
 * comes back to Mp1Notify, which decides by PriPlayTimes and PlayCount whether to start it again.
 * Close, Esc and a window-system close all stop the sound and go through markPassed, which does
 * its work once per window.
 */
#include "notes/ui/FrmAlertWindow.h"

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/Services.h"
#include "foundation/ui/WindowPlacement.h"
#include "notes/ui/NotesParts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vlm {

namespace {
const QString kCaption = QStringLiteral("Reminder Action");
}

// Only builds the controls. No data is read here, because PubIds is set after construction;
// reading waits for the first show.
TFrm_AlertWindow::TFrm_AlertWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_AlertWindow"));
    setWindowTitle(kCaption);
    // Above every window, without title-bar buttons: it is left through Close.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    Ads_Alert = new DataSet(conn(), this);
    Ads_Alert->setObjectName(QStringLiteral("Ads_Alert"));
    // markPassed later edits and posts a row through this data set, so the table and its key field
    // are named here.
    Ads_Alert->setBaseTable(QStringLiteral("AlertList"), QStringLiteral("Ids"));
    // m_player owns the player and Mp1 merely points to it. The signal is connected before a sound
    // is started, so even the end of a very short one reaches Mp1Notify.
    m_player = Services::sound().createPlayer();
    Mp1 = m_player.get();
    connect(Mp1, &SoundPlayer::finished, this, &TFrm_AlertWindow::Mp1Notify);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(notesui::makeTitleStrip(kCaption, this));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(14, 12, 14, 8);
    body->setSpacing(14);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Img_Alert"));
    picture->setPixmap(QIcon(QStringLiteral(":/icons/alarm_clock.svg")).pixmap(QSize(80, 80)));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    body->addWidget(picture);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit2 = new QLineEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setTabChangesFocus(true);
    for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit2)})
        static_cast<QLineEdit*>(w)->setReadOnly(true);
    DBMemo1->setReadOnly(true);
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Action Type"), DBEdit1), 0, 0);
    grid->addWidget(DBEdit1, 0, 1);
    // With a buddy set, a single ampersand would mark an access key; the doubled one shows as
    // "Date & Time".
    grid->addWidget(label(QStringLiteral("Date && Time"), DBEdit2), 1, 0);
    grid->addWidget(DBEdit2, 1, 1);
    grid->addWidget(label(QStringLiteral("Action Note"), DBMemo1), 2, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    body->addLayout(grid, 1);
    layout->addLayout(body, 1);

    Lbl_Sound = new QLabel(this);
    Lbl_Sound->setObjectName(QStringLiteral("Lbl_Sound"));
    // The text holds a file path, so it is shown as it stands and never read as markup.
    Lbl_Sound->setTextFormat(Qt::PlainText);
    Lbl_Sound->setWordWrap(true);
    Lbl_Sound->setStyleSheet(QStringLiteral("color: #b3261e;"));
    Lbl_Sound->setContentsMargins(14, 0, 14, 0);
    Lbl_Sound->hide();
    layout->addWidget(Lbl_Sound);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(14, 8, 14, 12);
    buttons->addStretch(1);
    Btn_Cancel = notesui::makeButton("Btn_Cancel", QStringLiteral("S&top"), QStringLiteral("Cancel Current Opteration"), this);
    Btn_Close = notesui::makeButton("Btn_Close", QStringLiteral("&Close"), QStringLiteral("Close the window"), this);
    // makeButton switches autoDefault off, so the default is set explicitly: Enter closes the
    // window, while Btn_Cancel only silences the sound.
    Btn_Close->setDefault(true);
    buttons->addWidget(Btn_Cancel);
    buttons->addWidget(Btn_Close);
    layout->addLayout(buttons);
    connect(Btn_Close, &QPushButton::clicked, this, &TFrm_AlertWindow::Btn_CloseClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFrm_AlertWindow::Btn_CancelClick);

    setMinimumSize(460, 300);
    resize(520, 330);
}

TFrm_AlertWindow::~TFrm_AlertWindow() = default;

void TFrm_AlertWindow::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example after restoring. m_shown
    // lets the loading run once per object, so changing PubIds after the first show has no effect.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        placeCentred(this);
        FormShow();
    }
    QDialog::showEvent(event);
}

// Loads the row and shows it before touching the sound, so the reminder is readable even if
// playing fails. A reminder without a sound path returns early and is marked only on closing; one
// with a path is marked here, whether or not the sound could be played.
void TFrm_AlertWindow::FormShow()
{
    Ads_Alert->close();
    Ads_Alert->setSql(QStringLiteral("select Ids, AlertDate, Alerttype, PlayPath,PlayTimes, AlertMemo, AlertDelay, "
                                     "Finishflag,NeedAlertFlag, Passflag, AlertBeforeHour, AlertBeforeMinute, "
                                     "AlertBeforeSecond from AlertList where ids=@Ids"));
    Ads_Alert->setParams({{QStringLiteral("@Ids"), PubIds}});
    Ads_Alert->open();
    showRow();
    if (Ads_Alert->isEmpty())
        return; // the reminder is gone: empty fields, no sound
    const QString path = Ads_Alert->text(QStringLiteral("PlayPath"));
    if (path.isEmpty())
        return;
    // Read before playing starts, because Mp1Notify compares against it. A value that is not a
    // number becomes 0, which means endless repetition.
    PriPlayTimes = Ads_Alert->value(QStringLiteral("PlayTimes")).toInt();
    // play is tried only if open succeeded. On failure PlayCount stays 0.
    if (!Mp1->open(path) || !Mp1->play())
        showSoundProblem(path, Mp1->errorText());
    else
        PlayCount = 1;
    markPassed();
}

void TFrm_AlertWindow::showRow()
{
    const bool hasRow = !Ads_Alert->isEmpty();
    DBEdit1->setText(hasRow ? Ads_Alert->text(QStringLiteral("Alerttype")) : QString());
    const QDateTime date = hasRow ? Ads_Alert->dateTime(QStringLiteral("AlertDate")) : QDateTime();
    DBEdit2->setText(date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
    DBMemo1->setPlainText(hasRow ? Ads_Alert->text(QStringLiteral("AlertMemo")) : QString());
}

void TFrm_AlertWindow::showSoundProblem(const QString& path, const QString& reason)
{
    QString text = QStringLiteral("The sound file (%1) can not be played").arg(path);
    // Appended rather than passed through arg, so a percent sign in the reason is left alone.
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    Lbl_Sound->setText(text);
    Lbl_Sound->show();
}

// With PriPlayTimes 3, FormShow leaves PlayCount at 1; the first end raises it to 2, the second to
// 3, and the third stops because 3 >= 3. With 0 the limit is never applied.
void TFrm_AlertWindow::Mp1Notify()
{
    // Only a playback that ended by itself arrives here.
    if (PriPlayTimes != 0 && PlayCount >= PriPlayTimes)
        return;
    if (Mp1->play())
        ++PlayCount;
}

void TFrm_AlertWindow::Btn_CancelClick() { Mp1->stop(); }

// Called from FormShow and from each way of closing. It needs an open data set with a row;
// otherwise it leaves the flag unset and writes nothing.
void TFrm_AlertWindow::markPassed()
{
    if (m_passMarked || !Ads_Alert->isOpen() || Ads_Alert->isEmpty())
        return;
    // Set before the read-only check and the write, so later calls return at once and the row is
    // not posted twice.
    m_passMarked = true;
    // A database the program may not change keeps the reminder as it is: the pop-up only shows
    // it and closes.
    if (conn().isReadOnly())
        return;
    Ads_Alert->edit();
    Ads_Alert->setValue(QStringLiteral("Passflag"), 1);
    Ads_Alert->post();
}

void TFrm_AlertWindow::Btn_CloseClick()
{
    Mp1->stop();
    markPassed();
    accept();
}

void TFrm_AlertWindow::reject()
{
    // Esc closes the reminder the way Close does.
    Btn_CloseClick();
}

// QDialog::closeEvent calls reject on a visible dialog, which leads to Btn_CloseClick. The steps
// then run a second time, and m_passMarked keeps the row from being written again.
void TFrm_AlertWindow::closeEvent(QCloseEvent* event)
{
    Mp1->stop();
    markPassed();
    QDialog::closeEvent(event);
}

} // namespace vlm
