// vlmuxshots: pictures of the main window, the card editor, the image viewer, the search and
// duplicate check windows, a message box and a file dialog, as a user sees them, so that their
// layout can be looked at on a small screen. Usage: vlmuxshots <output folder> <schema.sql>
// <seed.sql> [empty]. With "empty" the card collection has no cards.
// tools/ux_screenshots.sh runs it on a 1366 x 768 virtual display with a window manager.

#include "cards/ui/FrmBCard.h"
#include "cards/ui/FrmImgView.h"
#include "foundation/DMVLMA.h"
#include "foundation/Database.h"
#include "foundation/DatabaseMaker.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/QtServices.h"
#include "mainwindow/ui/FrmMain.h"
#include "search/ui/FrmFind.h"
#include "search/ui/FrmTautology.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

using namespace vlm;

namespace {

bool g_ok = true;
QString g_out;

void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The window with its frame, taken from the screen once the window manager has mapped it.
void save(QWidget* window, const QString& name, int settleMs = 500)
{
    QElapsedTimer mapping;
    mapping.start();
    while ((!window->windowHandle() || !window->windowHandle()->isExposed() || window->frameGeometry().width() < 50)
           && mapping.elapsed() < 10000)
        waitMs(50);
    waitMs(settleMs);
    QPixmap shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window->screen())
        shot = window->screen()->grabWindow(0);
    if (shot.isNull())
        shot = window->grab();
    const QString file = g_out + u'/' + name + QStringLiteral(".png");
    const bool ok = shot.save(file, "PNG");
    const QRect f = window->frameGeometry();
    std::printf("%s %s: window %dx%d at %d,%d (minimum %dx%d)\n", ok ? "wrote" : "FAILED", qPrintable(file), f.width(),
                f.height(), f.x(), f.y(), window->minimumSizeHint().width(), window->minimumSizeHint().height());
    g_ok = g_ok && ok;
}

// Runs a modal command and takes the picture of the modal window it opens, then closes that.
void shootModal(const QString& name, const std::function<void()>& command)
{
    QTimer::singleShot(300, [name]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            std::printf("FAILED %s: no modal window\n", qPrintable(name));
            g_ok = false;
            return;
        }
        save(modal, name);
        modal->close();
    });
    command();
}

void addCard(Database& db, int cardId, const QString& first, const QString& last, const QString& company)
{
    db.exec(QStringLiteral("insert into BusinessCard (Card_ID, Firstname, LastName, FullName, CompanyName0, "
                           "CompanyName1, NickName, Email0, Tel0, Pid, RecState, TitleID, CompanyADD0) "
                           "values (@Id, @F, @L, @Full, @C0, @C1, @S, @E, @T, 1, 0, 'Sales Manager', @A)"),
            {{QStringLiteral("@Id"), cardId},
             {QStringLiteral("@F"), first},
             {QStringLiteral("@L"), last},
             {QStringLiteral("@Full"), first + u' ' + last},
             {QStringLiteral("@C0"), company},
             {QStringLiteral("@C1"), company + QStringLiteral(" Ltd.")},
             {QStringLiteral("@S"), company.left(6)},
             {QStringLiteral("@E"), first.toLower() + QStringLiteral("@example.org")},
             {QStringLiteral("@T"), QStringLiteral("+44 20 7946 %1").arg(cardId, 4, 10, QLatin1Char('0'))},
             {QStringLiteral("@A"), QStringLiteral("%1 Harbour Street, Portsmouth").arg(cardId)}});
}

Bitmap24 samplePicture()
{
    QImage image(900, 560, QImage::Format_RGB32);
    image.fill(QColor(235, 240, 250));
    QPainter p(&image);
    p.setPen(QPen(Qt::darkBlue, 6));
    p.drawRect(20, 20, 860, 520);
    p.setFont(QFont(QStringLiteral("Sans"), 40));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Örjan Ålund\nNordwave"));
    return Bitmap24::fromImage(image);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    if (argc < 4) {
        std::fprintf(stderr, "usage: vlmuxshots <output folder> <schema.sql> <seed.sql> [empty]\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    const bool empty = argc > 4 && QString::fromLocal8Bit(argv[4]) == QLatin1String("empty");
    QDir().mkpath(g_out);
    installDesktopServices();

    QTemporaryDir work;
    const QString dbFile = work.filePath(QStringLiteral("VLMDB.vlm"));
    const QString key = QStringLiteral("ux-pictures");
    try {
        makeDatabase(dbFile, key, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } catch (const DbError& e) {
        std::fprintf(stderr, "vlmuxshots: %s\n", qPrintable(e.message()));
        return 1;
    }
    Database db;
    db.open(dbFile, key);
    TDM_VLMA dm(&db);
    shared().SettingsFile = work.filePath(QStringLiteral("VLM.ini"));
    if (!empty) {
        const char* const names[][3] = {{"Anna", "Lindqvist", "Nordwave"},   {"Ben", "Okafor", "Brightpath"},
                                        {"Chloé", "Martin", "Atelier Lune"}, {"David", "Kim", "Hanbit Tech"},
                                        {"Elena", "Rossi", "Verde Foods"},   {"Örjan", "Ålund", "Öresund AB"}};
        for (int i = 0; i < 40; ++i) {
            const auto& n = names[i % 6];
            addCard(db, i + 1, QString::fromUtf8(n[0]), QString::fromUtf8(n[1]) + QString::number(i / 6 + 1),
                    QString::fromUtf8(n[2]));
        }
    }
    const QString prefix = empty ? QStringLiteral("empty_") : QString();

    TFrm_Main main;
    main.showAtLastPlace(); // as the program starts: the first time maximized, in the layout that suits the screen
    save(&main, prefix + QStringLiteral("main"), 1500);
    if (!empty) {
        // The other arrangement of the lower panels, for comparison.
        const int first = main.currentLayout();
        main.applyLayout(first == 1 ? TFrm_Main::kLayoutCount : 1);
        save(&main, QStringLiteral("main_layout%1").arg(main.currentLayout()));
        main.applyLayout(first);
    }

    shootModal(prefix + QStringLiteral("editor"), [&]() {
        main.openCardEditor(empty ? CardQuery{QStringLiteral(" where ids>0"), {}} : CardQuery{QStringLiteral(" where ids=2"), {}},
                            0, 0);
    });

    {
        auto* editor = new TFrm_BCard(&main);
        editor->PubBcWhere = {QStringLiteral(" where ids=2"), {}};
        editor->show();
        waitMs(500);
        auto* viewer = new TFrm_ImgView(editor);
        viewer->setWindowFlag(Qt::Window);
        viewer->pubBMP = samplePicture();
        viewer->show();
        save(viewer, prefix + QStringLiteral("imageview"));
        viewer->close();
        editor->close();
    }

    shootModal(prefix + QStringLiteral("find"), [&]() { main.findWindow()->exec(); });
    shootModal(prefix + QStringLiteral("tautology"), [&]() { main.tautologyWindow()->exec(); });
    shootModal(prefix + QStringLiteral("message"), [&]() {
        Services::prompts().message(QStringLiteral("No Condition!"), QStringLiteral("Information"), MsgKind::Ok);
    });
    shootModal(prefix + QStringLiteral("filedialog"), [&]() {
        Services::prompts().saveFileName(QStringLiteral("Export DB Records to ..."), QDir::homePath(),
                                         QStringLiteral("Excel File (*.xls)"), QStringLiteral("xls"));
    });
    return g_ok ? 0 : 1;
}
