// vlmuxshots: pictures of the main window, the card editor, the image viewer, the search and
// duplicate check windows, a message box and a file dialog, as a user sees them, so that their
// layout can be looked at on a small screen. Usage: vlmuxshots <output folder> <schema.sql>
// <seed.sql> [empty]. With "empty" the card collection has no cards.
// tools/ux_screenshots.sh runs it on a 1366 x 768 virtual display with a window manager.
// Each picture is of the whole screen, to show where the window stands on it.

#include "ShotSupport.h"

#include "cards/ui/FrmBCard.h"
#include "cards/ui/FrmImgView.h"
#include "foundation/Services.h"
#include "mainwindow/ui/FrmMain.h"
#include "merge/ui/FrmMergeCards.h"
#include "search/ui/FrmFind.h"
#include "search/ui/FrmTautology.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace vlm;
using namespace vlm::shots;

namespace {

ShotSession* g_session = nullptr;
bool g_ok = true;

void save(QWidget* window, const QString& name, int settleMs = 500)
{
    g_ok = g_session->save(window, name, settleMs, ShotArea::Screen) && g_ok;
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
    ShotSession session;
    if (!session.start(argc, argv, "vlmuxshots", "<output folder> <schema.sql> <seed.sql> [empty]"))
        return argc < 4 ? 2 : 1;
    g_session = &session;
    const bool empty = argc > 4 && QString::fromLocal8Bit(argv[4]) == QLatin1String("empty");
    if (!empty) {
        const char* const names[][3] = {{"Anna", "Lindqvist", "Nordwave"},   {"Ben", "Okafor", "Brightpath"},
                                        {"Chloé", "Martin", "Atelier Lune"}, {"David", "Kim", "Hanbit Tech"},
                                        {"Elena", "Rossi", "Verde Foods"},   {"Örjan", "Ålund", "Öresund AB"}};
        for (int i = 0; i < 40; ++i) {
            const auto& n = names[i % 6];
            ShotCard card;
            card.id = i + 1;
            card.first = QString::fromUtf8(n[0]);
            card.last = QString::fromUtf8(n[1]) + QString::number(i / 6 + 1);
            card.company = QString::fromUtf8(n[2]);
            card.nickName = card.company.left(6);
            card.email = card.first.toLower() + QStringLiteral("@example.org");
            card.tel = QStringLiteral("+44 20 7946 %1").arg(card.id, 4, 10, QLatin1Char('0'));
            card.address = QStringLiteral("%1 Harbour Street, Portsmouth").arg(card.id);
            session.addCard(card);
        }
        // Doubles for the merge window: the same people written down again elsewhere.
        ShotCard anna{41, QStringLiteral("Anna"), QStringLiteral("Lindqvist1"), QStringLiteral("Nordwave AB"),
                      QStringLiteral("Annie"), QStringLiteral("anna.lindqvist@nordwave.se"),
                      QStringLiteral("+44 20 7946 0999"), QStringLiteral("Box 12, Portsmouth"), QStringLiteral("PO1 2AB"),
                      QStringLiteral("www.nordwave.se"), QDate(1984, 3, 9)};
        session.addCard(anna);
        anna.id = 42;
        anna.company = QStringLiteral("Nordwave");
        anna.email = QStringLiteral("anna@example.org");
        anna.tel = QStringLiteral("+44 20 7946 0001");
        anna.website.clear();
        anna.birthday = {};
        session.addCard(anna);
        ShotCard ben{43, QStringLiteral("Ben"), QStringLiteral("Okafor1"), QStringLiteral("Brightpath Ltd"), {},
                     QStringLiteral("ben.okafor@brightpath.co.uk"), QStringLiteral("020 7946 0002"), {}, {}, {}, {}};
        session.addCard(ben);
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
    {
        // The groups a check by name finds among the doubles added above (the made-up cards carry
        // no search keys, so they are named here).
        const auto idsOf = [&](std::initializer_list<int> numbers) {
            QList<qint64> ids;
            for (int n : numbers)
                ids << session.db()
                           .scalar(QStringLiteral("select Ids from BusinessCard where Card_ID=@n"), {{QStringLiteral("n"), n}})
                           .toLongLong();
            return ids;
        };
        QList<MergeGroup> groups;
        if (!empty)
            groups = {MergeGroup{idsOf({1, 41, 42}), {DuplicateField::Name, DuplicateField::Email}},
                      MergeGroup{idsOf({2, 43}), {DuplicateField::Name}}};
        auto* merge = new TFrm_MergeCards(&main);
        merge->setGroups(groups);
        merge->show();
        save(merge, prefix + QStringLiteral("merge_cards"));
        if (!empty && merge->currentPlan()) {
            mergeCards(session.db(), *merge->currentPlan());
            merge->close();
            merge = new TFrm_MergeCards(&main);
            merge->show();
            merge->PG_Merge->setCurrentWidget(merge->Tab_PastMerges);
            save(merge, QStringLiteral("merge_cards_past"));
            keepSeparate(session.db(), groups.last().cards);
            merge->close();
            merge = new TFrm_MergeCards(&main);
            merge->show();
            merge->PG_Merge->setCurrentWidget(merge->Tab_KeptSeparate);
            save(merge, QStringLiteral("merge_cards_kept_separate"));
        }
        merge->close();
    }
    return g_ok ? 0 : 1;
}
