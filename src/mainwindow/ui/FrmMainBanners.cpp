// The main window's banner strip (greetings on the left, coming birthdays on the right, the
// look-ahead button), the help, the product's web site and mail addresses, the About box, and
// the card list's mail and web site entries.

#include "foundation/DataSet.h"
#include "foundation/DesktopLinks.h"
#include "foundation/ProductLinks.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/DMVLMA.h"
#include "foundation/ui/PubUnitUi.h"
#include "admin/ui/FrmAbout.h"
#include "admin/ui/FrmInputBoxCustom.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/PreviewPanel.h"
#include "notes/Birthday.h"
#include "notes/Greeting.h"
#include "notes/ui/FadingBanner.h"
#include "notes/ui/FrmBornReminder.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace vlm {

void TFrm_Main::createBanner()
{
    Pnl_TopMain = new QWidget(this);
    Pnl_TopMain->setObjectName(QStringLiteral("Pnl_TopMain"));
    Pnl_TopMain->setAttribute(Qt::WA_StyledBackground);
    Pnl_TopMain->setStyleSheet(QStringLiteral(
        "#Pnl_TopMain { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 #1f4e85, stop:1 #2f6fb3); }"));
    auto* row = new QHBoxLayout(Pnl_TopMain);
    row->setContentsMargins(8, 2, 4, 2);
    row->setSpacing(8);

    AAFT_Greeting = new FadingBanner(Pnl_TopMain);
    AAFT_Greeting->setObjectName(QStringLiteral("AAFT_Greeting"));
    AAFT_Birthday = new FadingBanner(Pnl_TopMain);
    AAFT_Birthday->setObjectName(QStringLiteral("AAFT_Birthday"));
    AAFT_Birthday->setClickable(true);
    AAFT_Birthday->setAccessibleDescription(QStringLiteral("Opens the Birthday Reminder"));

    SpeedButton11 = new QToolButton(Pnl_TopMain);
    SpeedButton11->setObjectName(QStringLiteral("SpeedButton11"));
    SpeedButton11->setIcon(QIcon(QStringLiteral(":/icons/birthday_setup.svg")));
    SpeedButton11->setIconSize(QSize(18, 18));
    SpeedButton11->setAutoRaise(true);
    SpeedButton11->setFocusPolicy(Qt::TabFocus);
    SpeedButton11->setAccessibleName(QStringLiteral("Birthday Reminder Setup"));

    row->addWidget(AAFT_Greeting, 1);
    row->addWidget(AAFT_Birthday, 1);
    row->addWidget(SpeedButton11, 0, Qt::AlignBottom);
}

void TFrm_Main::connectBannerCommands()
{
    // The strip comes last in the Tab order, after the panels the user works in.
    setTabOrder(previewPanel->PG_Card, AAFT_Birthday);
    setTabOrder(AAFT_Birthday, SpeedButton11);
    connect(AAFT_Birthday, &FadingBanner::clicked, this, &TFrm_Main::AAFT_BirthdayClick);
    connect(SpeedButton11, &QToolButton::clicked, this, &TFrm_Main::SpeedButton11Click);
    connect(Timer_Greeting, &QTimer::timeout, this, &TFrm_Main::Timer_GreetingTimer);
    Btn_Help->setEnabled(true);
    connect(Btn_Help, &QToolButton::clicked, this, &TFrm_Main::Btn_HelpClick);

    const std::pair<const char*, void (TFrm_Main::*)()> entries[] = {
        {"Help2", nullptr}, // connected with the menu, it clicks Btn_Help
        {"Homepage1", &TFrm_Main::Homepage1Click},
        {"ContactSupport1", &TFrm_Main::ContactSupport1Click},
        {"SendFeedback1", &TFrm_Main::SendFeedback1Click},
        {"About1", &TFrm_Main::About1Click},
        {"Send1", &TFrm_Main::Send1Click},
        {"SendEmail2", &TFrm_Main::SendEmail2Click},
        {"VisitWebsite1", &TFrm_Main::VisitWebsite1Click},
    };
    for (const auto& [name, slot] : entries) {
        QAction* a = findChild<QAction*>(QString::fromUtf8(name));
        a->setEnabled(true);
        if (slot)
            connect(a, &QAction::triggered, this, slot);
    }
}

// ---------------------------------------------------------------------------------------------
// Birthdays

void TFrm_Main::LoadRemBirthday()
{
    RemBirthday = comingBirthdays(conn(), Services::clock().now().date(), shared().BirthdayAheadDays);
    RemBirthdayCount = int(RemBirthday.size());
}

void TFrm_Main::showBirthdayBanner()
{
    LoadRemBirthday();
    AAFT_Birthday->setText(birthdayBannerText(RemBirthday));
    AAFT_Birthday->fadeToNextLine();
}

void TFrm_Main::AAFT_BirthdayClick() { ShowOnlyForm<TFrm_BornReminder>(true); }

void TFrm_Main::SpeedButton11Click()
{
    TFrm_InputBoxCustom box(this);
    box.InitValue = shared().BirthdayAheadDays;
    box.exec();
    // Written in either case, as the value always has been; the banner keeps its lines until
    // the next start, the birthday window uses the new value from its next opening.
    storeBirthdayAheadDays(box.Okflag ? box.InitValue : shared().BirthdayAheadDays);
}

// ---------------------------------------------------------------------------------------------
// Greetings

void TFrm_Main::showGreetingBanner()
{
    shared().GreetingLines.clear();
    LoadGreetingLines();
    AAFT_Greeting->setLines(shared().GreetingLines);
    AAFT_Greeting->fadeToNextLine();
}

void TFrm_Main::Timer_GreetingTimer()
{
    if (m_loginRefused)
        return; // the login is not through (yet)
    shared().GreetingLines.clear();
    LoadGreetingLines();
    AAFT_Greeting->setLines(shared().GreetingLines);
}

// ---------------------------------------------------------------------------------------------
// Help, the product's site and addresses, About

void TFrm_Main::Btn_HelpClick() { Services::desktop().openFile(shared().AppFolder + QStringLiteral("VLMhelp.html")); }

void TFrm_Main::Homepage1Click()
{
    openWebAddress(productLinks().website);
}

void TFrm_Main::ContactSupport1Click()
{
    Services::desktop().openUrl(
        mailLink(productLinks().supportEmail, {{QStringLiteral("subject"), QStringLiteral("Supportion for Velmora")}}));
}

void TFrm_Main::SendFeedback1Click()
{
    Services::desktop().openUrl(mailLink(productLinks().feedbackEmail,
                                         {{QStringLiteral("subject"), QStringLiteral("Suggestion about Velmora")}}));
}

void TFrm_Main::About1Click()
{
    if (!m_about)
        m_about = new TFrm_About(this);
    m_about->exec();
}

// ---------------------------------------------------------------------------------------------
// Mail and web site of the current card

void TFrm_Main::mailToCurrentCard(const QString& column)
{
    if (cardListPanel->isEmpty())
        return;
    // The address goes out as stored, a blank in front included; only a blank one is skipped.
    const QString address = cardListPanel->Ads_BCardList->text(column);
    if (address.trimmed().isEmpty())
        return;
    Services::desktop().openUrl(mailLink(address));
}

void TFrm_Main::Send1Click() { mailToCurrentCard(QStringLiteral("Email0")); }

void TFrm_Main::SendEmail2Click() { mailToCurrentCard(QStringLiteral("Email1")); }

void TFrm_Main::VisitWebsite1Click()
{
    if (cardListPanel->isEmpty())
        return;
    openWebAddress(cardListPanel->Ads_BCardList->text(QStringLiteral("Website")));
}

} // namespace vlm
