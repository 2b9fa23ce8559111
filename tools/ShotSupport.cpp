/*
 * Carries a picture run from the command line to the PNG files. start() must succeed before cards
 * are added, because it creates the database that addCard() writes to. save() keeps the event loop
 * turning through waitMs() until the window is mapped and settled, then grabs it from the screen
 * or, failing that, has the widget draw itself.
 */
#include "ShotSupport.h"

#include "foundation/DatabaseMaker.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/QtServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace vlm::shots {

namespace {

// A value left empty is written as NULL, as a card that never had it.
QVariant orNull(const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); }

// A null pixmap is 0 x 0 and so counts as too small, which lets save() use this both to start its
// loop and to choose the fallback.
bool tooSmall(const QPixmap& shot) { return shot.width() < 50 || shot.height() < 50; }

} // namespace

// Events are handled in slices of at most 20 ms with a 10 ms sleep between them, so timers and
// repaints go on without a busy loop. The wait can overrun ms slightly, and with 0 it returns
// without handling events.
void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool ShotSession::start(int argc, char** argv, const char* tool, const char* usage)
{
    // argc counts the program name, so 4 means the three required arguments are there.
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s %s\n", tool, usage);
        return false;
    }
    m_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(m_out);
    installDesktopServices();

    const QString dbFile = m_work.filePath(QStringLiteral("VLMDB.vlm"));
    const QString key = QStringLiteral("picture-run");
    try {
        makeDatabase(dbFile, key, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        m_db.emplace();
        m_db->open(dbFile, key);
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s: %s\n", tool, qPrintable(e.message()));
        return false;
    }
    // The data module points into m_db, so it is made after it; as the later member it is also
    // destroyed first.
    m_dm.emplace(&*m_db);
    // Kept in the temporary folder, so a run starts without earlier settings and leaves none
    // behind.
    shared().SettingsFile = m_work.filePath(QStringLiteral("VLM.ini"));
    return true;
}

// Derives the full name and the second company name, so "Nordwave" also gives "Nordwave Ltd."; an
// invalid birthday is written as NULL.
void ShotSession::addCard(const ShotCard& card)
{
    const QString full = card.first + u' ' + card.last;
    m_db->exec(QStringLiteral("insert into BusinessCard (Card_ID, Firstname, LastName, FullName, CompanyName0, "
                              "CompanyName1, NickName, Email0, Tel0, Birthday, Pid, RecState, TitleID, Website, "
                              "CompanyADD0, Zipcode0) values (@Id, @F, @L, @Full, @C0, @C1, @S, @E, @T, @B, 1, 0, "
                              "'Sales Manager', @W, @A, @Z)"),
               {{QStringLiteral("@Id"), card.id},
                {QStringLiteral("@F"), card.first},
                {QStringLiteral("@L"), card.last},
                {QStringLiteral("@Full"), full},
                {QStringLiteral("@C0"), card.company},
                {QStringLiteral("@C1"), card.company + QStringLiteral(" Ltd.")},
                {QStringLiteral("@S"), orNull(card.nickName)},
                {QStringLiteral("@E"), orNull(card.email)},
                {QStringLiteral("@T"), orNull(card.tel)},
                {QStringLiteral("@B"), card.birthday.isValid()
                                           ? QVariant(dateTimeToDb(QDateTime(card.birthday, QTime(0, 0))))
                                           : QVariant()},
                {QStringLiteral("@W"), orNull(card.website)},
                {QStringLiteral("@A"), orNull(card.address)},
                {QStringLiteral("@Z"), orNull(card.zipCode)}});
}

bool ShotSession::save(QWidget* window, const QString& name, int settleMs, ShotArea area)
{
    // On a busy machine the window manager may take a while to map the window.
    QElapsedTimer mapping;
    mapping.start();
    // Gives up after 10 seconds and carries on with the window as it is.
    while ((!window->windowHandle() || !window->windowHandle()->isExposed() || window->frameGeometry().width() < 50)
           && mapping.elapsed() < 10000)
        waitMs(50);
    waitMs(settleMs); // shown and laid out (and, for the main window, the banners faded in)

    // Only a display with a window manager shows the frames; offscreen the window draws itself.
    // A busy machine may hand back a picture of nothing: try again a few times before that.
    QPixmap shot;
    QScreen* screen = window->screen();
    const QRect frame = window->frameGeometry();
    // Makes at most five grabs with 500 ms between them, so a failing screen costs about two
    // seconds.
    for (int attempt = 0; attempt < 5 && tooSmall(shot); ++attempt) {
        if (attempt > 0)
            waitMs(500);
        // Other platforms leave the loop with an empty picture, which leads to the fallback below.
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !screen)
            break;
        // Window 0 is the whole screen; the second form cuts the frame rectangle out of it,
        // including whatever covers the window there.
        shot = area == ShotArea::Screen ? screen->grabWindow(0)
                                        : screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    // The fallback shows the window alone, without its frame, even when ShotArea::Screen was asked
    // for.
    if (tooSmall(shot))
        shot = window->grab();

    const QString file = m_out + u'/' + name + QStringLiteral(".png");
    const bool ok = shot.save(file, "PNG");
    // Printed next to the real size, to show how far the window could still shrink.
    const QSize minimum = window->minimumSizeHint();
    std::printf("%s %s (%dx%d): window %dx%d at %d,%d (minimum %dx%d)\n", ok ? "wrote" : "FAILED", qPrintable(file),
                shot.width(), shot.height(), frame.width(), frame.height(), frame.x(), frame.y(), minimum.width(),
                minimum.height());
    return ok;
}

} // namespace vlm::shots
