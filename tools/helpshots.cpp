// vlmhelpshots: pictures of the program's windows for the help file, taken from the running
// program over a small made-up card collection, so that they always show the windows as they
// are. Usage: vlmhelpshots <output folder> <schema.sql> <seed.sql>
// Run under a display with a window manager (tools/help_screenshots.sh does that) to get the
// windows with their frames; on the offscreen platform the windows are drawn without them.

#include "ShotSupport.h"

#include "admin/ui/FrmAbout.h"
#include "admin/ui/FrmInputBoxCustom.h"
#include "cards/ui/FrmBCard.h"
#include "mainwindow/ui/FrmMain.h"
#include "notes/ui/FrmBornReminder.h"

#include <QApplication>

using namespace vlm;
using namespace vlm::shots;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    ShotSession session;
    if (!session.start(argc, argv, "vlmhelpshots", "<output folder> <schema.sql> <seed.sql>"))
        return argc < 4 ? 2 : 1;

    // Birthdays a few days ahead show in the birthday list; the later ones do not.
    const QDate today = QDate::currentDate();
    const struct {
        const char *first, *last, *company, *email, *tel;
        int birthdayIn;
    } people[] = {
        {"Anna", "Lindqvist", "Nordwave", "anna@nordwave.example", "+46 8 555 0142", 2},
        {"Ben", "Okafor", "Brightpath", "ben.okafor@brightpath.example", "+44 20 7946 0018", 5},
        {"Chloé", "Martin", "Atelier Lune", "chloe@atelierlune.example", "+33 1 55 55 01 23", 40},
        {"David", "Kim", "Hanbit Tech", "dkim@hanbit.example", "+82 2 555 0199", 120},
        {"Elena", "Rossi", "Verde Foods", "elena.rossi@verde.example", "+39 06 5555 0147", 200},
        {"Farid", "Haddad", "Cedar Logistics", "farid@cedar.example", "+961 1 555 014", 300},
    };
    int cardId = 1;
    for (const auto& p : people) {
        ShotCard card;
        card.id = cardId++;
        card.first = QString::fromUtf8(p.first);
        card.last = QString::fromUtf8(p.last);
        card.company = QString::fromUtf8(p.company);
        card.email = QString::fromUtf8(p.email);
        card.tel = QString::fromUtf8(p.tel);
        card.birthday = today.addDays(p.birthdayIn).addYears(-35);
        card.website = QStringLiteral("www.") + card.company.toLower() + QStringLiteral(".example");
        card.address = QStringLiteral("12 Harbour Street\nPortsmouth");
        card.zipCode = QStringLiteral("PO1 2AB");
        session.addCard(card);
    }

    bool ok = true;
    {
        TFrm_Main main;
        main.showMaximized();
        ok = session.save(&main, QStringLiteral("main"), 1400) && ok;

        auto* born = new TFrm_BornReminder(&main);
        born->show();
        ok = session.save(born, QStringLiteral("birthday"), 400) && ok;
        born->close();

        TFrm_InputBoxCustom box(&main);
        box.InitValue = 7;
        box.show();
        ok = session.save(&box, QStringLiteral("birthday_setup"), 400) && ok;
        box.hide();

        auto* editor = new TFrm_BCard(&main);
        editor->PubBcWhere = {QStringLiteral(" where ids=2"), {}};
        editor->show();
        ok = session.save(editor, QStringLiteral("card_editor"), 400) && ok;
        editor->close();

        TFrm_About about(&main);
        about.show();
        ok = session.save(&about, QStringLiteral("about"), 400) && ok;
        about.hide();
    }
    return ok ? 0 : 1;
}
