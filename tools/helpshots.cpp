// vlmhelpshots: pictures of the program's windows for the help file, taken from the running
// program over a small made-up card collection, so that they always show the windows as they
// are. Usage: vlmhelpshots <output folder> <schema.sql> <seed.sql>
// Run under a display with a window manager (tools/help_screenshots.sh does that) to get the
// windows with their frames; on the offscreen platform the windows are drawn without them.

#include "admin/ui/FrmAbout.h"
#include "admin/ui/FrmInputBoxCustom.h"
#include "cards/ui/FrmBCard.h"
#include "foundation/DMVLMA.h"
#include "foundation/Database.h"
#include "foundation/DatabaseMaker.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/QtServices.h"
#include "mainwindow/ui/FrmMain.h"
#include "notes/ui/FrmBornReminder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <cstdio>

using namespace vlm;

namespace {

void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The window as the user sees it: with its frame when a window manager draws one.
bool save(QWidget* window, const QString& file, int settleMs = 400)
{
    // On a busy machine the window manager may take a while to map the window.
    QElapsedTimer mapping;
    mapping.start();
    while ((!window->windowHandle() || !window->windowHandle()->isExposed() || window->frameGeometry().width() < 50)
           && mapping.elapsed() < 10000)
        waitMs(50);
    waitMs(settleMs); // shown and laid out (and, for the main window, the banners faded in)
    QPixmap shot;
    QScreen* screen = window->screen();
    // A busy machine may hand back a picture of nothing; try again a few times, then draw the
    // window without its frame.
    for (int attempt = 0; attempt < 5 && (shot.width() < 50 || shot.height() < 50); ++attempt) {
        if (attempt > 0)
            waitMs(500);
        if (QGuiApplication::platformName() == QLatin1String("xcb") && screen)
            shot = screen->grabWindow(0, window->frameGeometry().x(), window->frameGeometry().y(),
                                      window->frameGeometry().width(), window->frameGeometry().height());
    }
    if (shot.width() < 50 || shot.height() < 50)
        shot = window->grab();
    const bool ok = shot.save(file, "PNG");
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", qPrintable(file), shot.width(), shot.height());
    return ok;
}

void addCard(Database& db, int cardId, const QString& first, const QString& last, const QString& company,
             const QString& email, const QDate& birthday, const QString& tel)
{
    db.exec(QStringLiteral("insert into BusinessCard (Card_ID, Firstname, LastName, FullName, CompanyName0, "
                           "CompanyName1, Email0, Tel0, Birthday, Pid, RecState, TitleID, Website, CompanyADD0, "
                           "Zipcode0) values (@Id, @F, @L, @Full, @C0, @C1, @E, @T, @B, 1, 0, @Title, @W, @A, @Z)"),
            {{QStringLiteral("@Id"), cardId},
             {QStringLiteral("@F"), first},
             {QStringLiteral("@L"), last},
             {QStringLiteral("@Full"), first + u' ' + last},
             {QStringLiteral("@C0"), company},
             {QStringLiteral("@C1"), company + QStringLiteral(" Ltd.")},
             {QStringLiteral("@E"), email},
             {QStringLiteral("@T"), tel},
             {QStringLiteral("@B"), dateTimeToDb(QDateTime(birthday, QTime(0, 0)))},
             {QStringLiteral("@Title"), QStringLiteral("Sales Manager")},
             {QStringLiteral("@W"), QStringLiteral("www.") + company.toLower() + QStringLiteral(".example")},
             {QStringLiteral("@A"), QStringLiteral("12 Harbour Street\nPortsmouth")},
             {QStringLiteral("@Z"), QStringLiteral("PO1 2AB")}});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    if (argc < 4) {
        std::fprintf(stderr, "usage: vlmhelpshots <output folder> <schema.sql> <seed.sql>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    installDesktopServices();

    QTemporaryDir work;
    const QString dbFile = work.filePath(QStringLiteral("VLMDB.vlm"));
    const QString key = QStringLiteral("help-pictures");
    try {
        makeDatabase(dbFile, key, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } catch (const DbError& e) {
        std::fprintf(stderr, "vlmhelpshots: %s\n", qPrintable(e.message()));
        return 1;
    }
    Database db;
    db.open(dbFile, key);
    TDM_VLMA dm(&db);
    shared().SettingsFile = work.filePath(QStringLiteral("VLM.ini"));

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
    for (const auto& p : people)
        addCard(db, cardId++, QString::fromUtf8(p.first), QString::fromUtf8(p.last), QString::fromUtf8(p.company),
                QString::fromUtf8(p.email), today.addDays(p.birthdayIn).addYears(-35), QString::fromUtf8(p.tel));

    bool ok = true;
    {
        TFrm_Main main;
        main.showMaximized();
        ok = save(&main, out + QStringLiteral("/main.png"), 1400) && ok;

        auto* born = new TFrm_BornReminder(&main);
        born->show();
        ok = save(born, out + QStringLiteral("/birthday.png")) && ok;
        born->close();

        TFrm_InputBoxCustom box(&main);
        box.InitValue = 7;
        box.show();
        ok = save(&box, out + QStringLiteral("/birthday_setup.png")) && ok;
        box.hide();

        auto* editor = new TFrm_BCard(&main);
        editor->PubBcWhere = {QStringLiteral(" where ids=2"), {}};
        editor->show();
        ok = save(editor, out + QStringLiteral("/card_editor.png")) && ok;
        editor->close();

        TFrm_About about(&main);
        about.show();
        ok = save(&about, out + QStringLiteral("/about.png")) && ok;
        about.hide();
    }
    return ok ? 0 : 1;
}
