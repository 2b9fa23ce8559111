// The card image viewer: its controls, the resampling steps and their conditions, turning,
// greying, going back to the picture handed in, the status bar, and writing JPEG files.

#include "cards/Bitmap.h"
#include "cards/JpegCodec.h"
#include "cards/ui/FrmImgView.h"
#include "foundation/PubUnit.h"
#include "support/ScriptedServices.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace vlm;

namespace {

// The generator is seeded, so the same size and seed give the same picture on each run, and a
// failed comparison can be repeated.
Bitmap24 noise(int w, int h, quint32 seed = 1)
{
    QRandomGenerator rng(seed);
    Bitmap24 b(w, h);
    // The upper bound is exclusive: values run from 0 to 255 and fit the byte.
    for (auto& v : b.pixels)
        v = std::uint8_t(rng.bounded(256));
    return b;
}

// Walks the bytes in threes and needs the three of each pixel to be equal. It reads two bytes past
// i, so it relies on pixels holding whole triples without row padding. An empty picture counts as
// grey.
bool isGrey(const Bitmap24& b)
{
    for (size_t i = 0; i < b.pixels.size(); i += 3)
        if (b.pixels[i] != b.pixels[i + 1] || b.pixels[i] != b.pixels[i + 2])
            return false;
    return true;
}

QString sizeTextOf(const QSize& s) { return QStringLiteral("W:%1 H:%2").arg(s.width()).arg(s.height()); }

// A file that can't be opened reads as an empty array, so callers can't tell a missing file from
// an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds the first quantisation table segment of a JPEG and returns its first entry, which falls as
// quality rises. After the two marker bytes come two length bytes and one byte for precision and
// table number, hence offset 5. Returns -1 when there is no marker or the data ends too early.
int firstQuantStep(const QByteArray& jpeg)
{
    const int at = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    // The cast to quint8 matters where char is signed: a step above 127 would otherwise come out
    // negative and could be taken for the -1 of a failed search.
    return at < 0 || at + 5 >= jpeg.size() ? -1 : quint8(jpeg[at + 5]);
}

// A viewer opened as the openers do: created, handed a picture, shown without waiting.
QPointer<TFrm_ImgView> openViewer(const Bitmap24& picture)
{
    // No parent owns the window. It goes when it is closed, because of its delete-on-close
    // attribute, or when a test deletes it; the returned QPointer then turns null instead of
    // dangling.
    auto* w = new TFrm_ImgView;
    // The picture must be set before show(), since showing is what copies pubBMP into the shown
    // picture.
    w->pubBMP = picture;
    w->show();
    return w;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row where a
// matching _data function supplies rows. So each row starts with new scripted services, an empty
// temporary folder and no viewer of its own yet.
class TestImgView : public QObject {
    Q_OBJECT

    std::optional<test::ScriptedServices> m_services;
    std::optional<QTemporaryDir> m_dir;
    // A QPointer because the viewer can delete itself on closing; cleanup() then deletes null,
    // which does nothing.
    QPointer<TFrm_ImgView> m_view;

    // Opens the viewer a test works on and points its programFolder at the temporary folder, so
    // that Save writes there and not beside the test program. Call it once per test: cleanup()
    // deletes just the viewer held last.
    TFrm_ImgView& open(const Bitmap24& picture)
    {
        m_view = openViewer(picture);
        m_view->programFolder = m_dir->path();
        return *m_view;
    }
    QSize shownSize() const { return {m_view->shownPicture().width, m_view->shownPicture().height}; }
    // Presses a tool button by object name, through the same signal a user's click gives. A failed
    // check leaves this helper but not the calling test, which is marked as failed and carries on.
    void click(const QString& button)
    {
        auto* b = m_view->findChild<QToolButton*>(button);
        QVERIFY2(b, qPrintable(button));
        b->click();
    }
    // Triggers the menu entry directly, without opening the menu. Entries are found by object
    // name, so 50 looks for PM1_50.
    void zoomByMenu(int percent)
    {
        QAction* item = m_view->PM1->findChild<QAction*>(QStringLiteral("PM1_%1").arg(percent));
        QVERIFY(item);
        item->trigger();
    }

private Q_SLOTS:
    void init()
    {
        // Away from the windows: a cursor resting on a tool button puts its hint in the status bar.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCursor::setPos(screen.bottomRight());
        // The services must stand before a test creates its viewer, because the viewer's messages
        // and file dialogs are read back from them.
        m_services.emplace();
        m_dir.emplace();
    }
    void cleanup()
    {
        // The viewer goes first, while the folder and the services it was working with still
        // exist.
        delete m_view;
        m_dir.reset();
        m_services.reset();
    }

    void windowAndControls()
    {
        TFrm_ImgView& w = open(noise(40, 30));
        QCOMPARE(w.windowTitle(), QStringLiteral("Business Card Image View "));
        QVERIFY(!w.isModal());
        QCOMPARE(w.windowModality(), Qt::NonModal);
        QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(w.findChild<QScrollArea*>(QStringLiteral("ScrollBox1")), w.centralWidget());
        QCOMPARE(w.ScrollBox1->widget(), w.findChild<QWidget*>(QStringLiteral("Image1")));
        QCOMPARE(w.findChild<QStatusBar*>(QStringLiteral("SB")), w.statusBar());

        // Separators become "-" and other entries the object name of their widget, so one string
        // comparison covers the order, the grouping and any button too many or too few.
        QStringList layout;
        for (QAction* a : w.ToolBar1->actions())
            layout << (a->isSeparator() ? QStringLiteral("-") : w.ToolBar1->widgetForAction(a)->objectName());
        QCOMPARE(layout.join(u'|'),
            QStringLiteral("BtnSource|BtnSave|BtnSaveAs|-|BtnBlackWhite|BtnFixImage|-|"
                           "BtnRotateLeft|BtnRotateRight|-|ZoomBig|ZoomSmall|-|BtnClose"));
    }

    void buttonHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("BtnSource") << "BtnSource" << "Show Fact Image";
        QTest::newRow("BtnSave") << "BtnSave" << "Save Image";
        QTest::newRow("BtnSaveAs") << "BtnSaveAs" << "Save As ...";
        QTest::newRow("BtnBlackWhite") << "BtnBlackWhite" << "Black/White Image";
        QTest::newRow("BtnFixImage") << "BtnFixImage" << "Fit to Window";
        QTest::newRow("BtnRotateLeft") << "BtnRotateLeft" << "Rotate Left";
        QTest::newRow("BtnRotateRight") << "BtnRotateRight" << "Rotate Right";
        // An empty hint means the button has no tool tip; resting the mouse on it must leave the
        // size text in the status bar.
        QTest::newRow("ZoomBig") << "ZoomBig" << "";
        QTest::newRow("ZoomSmall") << "ZoomSmall" << "";
        QTest::newRow("BtnClose") << "BtnClose" << "";
    }

    // Picture buttons without captions; while the mouse rests on one, the status bar shows its
    // hint, and the size text again when it leaves.
    void buttonHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        TFrm_ImgView& w = open(noise(640, 400));
        auto* button = w.findChild<QToolButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), hint);
        QVERIFY(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly);
        QVERIFY(!button->icon().pixmap(QSize(24, 24)).isNull());

        // The enter and leave events are made up and delivered at once by sendEvent(), so the test
        // doesn't depend on where the real cursor is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(w.statusText(), hint.isEmpty() ? QStringLiteral("W:640 H:400") : hint);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(w.statusText(), QStringLiteral("W:640 H:400"));
    }

    void showingCopiesThePictureHandedIn()
    {
        // Kept apart from the viewer as the reference for the byte-for-byte comparison below.
        const Bitmap24 picture = noise(640, 400);
        TFrm_ImgView& w = open(picture);
        QVERIFY(w.shownPicture() == picture);
        QCOMPARE(w.Image1->picture().size(), QSize(640, 400));
        QCOMPARE(w.statusText(), QStringLiteral("W:640 H:400"));
        QCOMPARE(w.sizeText(), QStringLiteral("W:640 H:400"));
    }

    // Steps: "big", "small", "fit" or a percentage of the pop-up menu; after each the shown size
    // and the status text.
    void resamplingSteps_data()
    {
        QTest::addColumn<QSize>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<QSize>>("sizes");
        // One enlarging step multiplies both sides by 1.25: 640 becomes 800 and 400 becomes 500.
        QTest::newRow("enlarge") << QSize(640, 400) << QStringList{"big"} << QList<QSize>{{800, 500}};
        // One reducing step multiplies by 0.75, so 225 gives 168.75, rounded to 169. The fourth
        // click changes nothing, as 270x169 is below the smallest size that may still be reduced,
        // 300x200.
        QTest::newRow("reduce until too small")
            << QSize(640, 400) << QStringList{"small", "small", "small", "small"}
            << QList<QSize>{{480, 300}, {360, 225}, {270, 169}, {270, 169}};
        // A step starts from the shown picture, not from the one handed in: 800x500 times 0.75 is
        // 600x375.
        QTest::newRow("steps accumulate") << QSize(640, 400) << QStringList{"big", "small"}
                                          << QList<QSize>{{800, 500}, {600, 375}};
        // Either side being too small is enough to refuse. This row fails on width alone, the next
        // one on height alone, and 300x200 is the smallest size that passes.
        QTest::newRow("too narrow to reduce")
            << QSize(299, 400) << QStringList { "small" } << QList<QSize> { { 299, 400 } };
        QTest::newRow("too low to reduce")
            << QSize(400, 199) << QStringList { "small" } << QList<QSize> { { 400, 199 } };
        QTest::newRow("just large enough")
            << QSize(300, 200) << QStringList { "small" } << QList<QSize> { { 225, 150 } };
        // 1.25 rounds back to 1, so the size can't grow from here by this button.
        QTest::newRow("1x1 enlarged stays") << QSize(1, 1) << QStringList{"big"} << QList<QSize>{{1, 1}};
        // Menu percentages also apply to the shown picture: 25% of 320x200 is 80x50, not a quarter
        // of the original 640x400.
        QTest::newRow("menu 50 25") << QSize(640, 400) << QStringList { "50", "25" }
                                    << QList<QSize> { { 320, 200 }, { 80, 50 } };
        QTest::newRow("menu 100 150 200") << QSize(64, 40) << QStringList{"100", "150", "200"}
                                          << QList<QSize>{{64, 40}, {96, 60}, {192, 120}};
        QTest::newRow("menu 400") << QSize(10, 7) << QStringList{"400"} << QList<QSize>{{40, 28}};
        // 3.75 and 2.25 round to 4 and 2.
        QTest::newRow("menu 75 rounds") << QSize(5, 3) << QStringList{"75"} << QList<QSize>{{4, 2}};
        // A quarter of 1 rounds to 0, and a picture without pixels is not accepted, so the old one
        // stays.
        QTest::newRow("menu 25 would leave nothing")
            << QSize(1, 1) << QStringList { "25" } << QList<QSize> { { 1, 1 } };
    }

    void resamplingSteps()
    {
        QFETCH(QSize, start);
        QFETCH(QStringList, steps);
        QFETCH(QList<QSize>, sizes);
        open(noise(start.width(), start.height()));
        for (int i = 0; i < steps.size(); ++i) {
            const QString& step = steps[i];
            // Words stand for the tool buttons; anything else is read as a menu percentage.
            if (step == QLatin1String("big"))
                click(QStringLiteral("ZoomBig"));
            else if (step == QLatin1String("small"))
                click(QStringLiteral("ZoomSmall"));
            else
                zoomByMenu(step.toInt());
            // The size is checked in three places, the held picture, the status bar and the image
            // widget, because a step has to update them together.
            QCOMPARE(shownSize(), sizes[i]);
            QCOMPARE(m_view->statusText(), sizeTextOf(sizes[i]));
            QCOMPARE(m_view->Image1->picture().size(), sizes[i]);
        }
    }

    // Enlarging stops once the picture is as wide or as high as the screen.
    void enlargingStopsAtTheScreen_data()
    {
        QTest::addColumn<QSize>("lessThanScreen"); // subtracted from the screen size
        QTest::addColumn<bool>("grows");
        // Here the width equals the screen's while the height is 100 less, so one side reaching
        // the limit must be enough to stop.
        QTest::newRow("as wide as the screen") << QSize(0, 100) << false;
        QTest::newRow("as high as the screen") << QSize(100, 0) << false;
        // The limit is tested on the size before the step, so the result may be larger than the
        // screen: on a 1920x1080 screen, 1919x1079 would grow to about 2399x1349.
        QTest::newRow("one pixel smaller both ways") << QSize(1, 1) << true;
    }

    void enlargingStopsAtTheScreen()
    {
        QFETCH(QSize, lessThanScreen);
        QFETCH(bool, grows);
        // A viewer that is never shown, made to ask which screen a viewer belongs to. It is never
        // closed either, so delete-on-close doesn't compete with the unique_ptr.
        auto probe = std::make_unique<TFrm_ImgView>();
        const QSize screen = probe->screen()->geometry().size();
        const QSize start = screen - lessThanScreen;
        open(Bitmap24(start.width(), start.height()));
        click(QStringLiteral("ZoomBig"));
        QCOMPARE(shownSize() != start, grows);
        QCOMPARE(m_view->statusText(), sizeTextOf(shownSize()));
    }

    // The picture is resized by one factor to fill the picture area in one direction.
    void fitToWindow_data()
    {
        QTest::addColumn<QSize>("start");
        QTest::newRow("small and wide, enlarged") << QSize(100, 50);
        QTest::newRow("small and tall, enlarged") << QSize(30, 70);
        QTest::newRow("large, reduced") << QSize(4000, 300);
        QTest::newRow("large and tall, reduced") << QSize(300, 2000);
        QTest::newRow("1x1") << QSize(1, 1);
    }

    void fitToWindow()
    {
        QFETCH(QSize, start);
        TFrm_ImgView& w = open(noise(start.width(), start.height()));
        // The new window size reaches the scroll area through events, so they are processed before
        // the picture area is measured. The check that follows makes sure the area is large enough
        // for the expectations to mean something.
        w.resize(700, 520);
        QCoreApplication::processEvents();
        const QSize area = w.pictureAreaSize();
        QVERIFY(area.width() > 300 && area.height() > 200);
        click(QStringLiteral("BtnFixImage"));
        const QSize got = shownSize();
        QVERIFY2(got.width() <= area.width() && got.height() <= area.height(), qPrintable(sizeTextOf(got)));
        // Together with the check above, this says the picture fits and touches at least one pair
        // of edges, whether it had to grow or shrink.
        QVERIFY(got.width() == area.width() || got.height() == area.height());
        const double ratio = double(start.width()) / start.height();
        // Rounding to whole pixels shifts the ratio slightly, most when the short side is small,
        // hence a tolerance divided by that side. For 4000x300 in an area 690 wide, the height is
        // 51.75, rounded to 52; the ratio is 13.27 instead of 13.33, and about 0.51 is allowed.
        QVERIFY2(std::abs(double(got.width()) / got.height() - ratio)
                <= ratio * 2.0 / std::min(got.width(), got.height()),
            qPrintable(sizeTextOf(got)));
        if (start == QSize(1, 1)) {
            // A square picture is bounded by the shorter side of the area, so a single pixel must
            // grow to exactly that square.
            const int side = std::min(area.width(), area.height());
            QCOMPARE(got, QSize(side, side));
        }
        QCOMPARE(w.statusText(), sizeTextOf(got));
        // It fits: no scroll bars are needed any more.
        QCoreApplication::processEvents();
        QVERIFY(!w.ScrollBox1->horizontalScrollBar()->isVisible());
        QVERIFY(!w.ScrollBox1->verticalScrollBar()->isVisible());
    }

    void turning_data()
    {
        QTest::addColumn<QSize>("start");
        QTest::addColumn<QString>("button");
        // Angles count counter-clockwise, so a right turn is 270 degrees.
        QTest::addColumn<double>("angle");
        QTest::newRow("right 640x400") << QSize(640, 400) << "BtnRotateRight" << 270.0;
        QTest::newRow("left 640x400") << QSize(640, 400) << "BtnRotateLeft" << 90.0;
        QTest::newRow("right 4x2") << QSize(4, 2) << "BtnRotateRight" << 270.0;
        QTest::newRow("left 5x3") << QSize(5, 3) << "BtnRotateLeft" << 90.0;
        QTest::newRow("right 1x1") << QSize(1, 1) << "BtnRotateRight" << 270.0;
    }

    void turning()
    {
        QFETCH(QSize, start);
        QFETCH(QString, button);
        QFETCH(double, angle);
        const Bitmap24 picture = noise(start.width(), start.height());
        open(picture);
        click(button);
        // The expected picture comes from RotateBmp itself, so this shows which angle the button
        // passes on. That the angle turns the right way is checked separately by
        // turningDirection().
        QVERIFY(m_view->shownPicture() == RotateBmp(picture, angle, 0));
        QCOMPARE(shownSize(), start.transposed());
        QCOMPARE(m_view->statusText(), sizeTextOf(start.transposed()));
        // And back the other way: the size as handed in.
        click(button == QLatin1String("BtnRotateRight") ? QStringLiteral("BtnRotateLeft")
                                                        : QStringLiteral("BtnRotateRight"));
        // Just the size is compared after turning back, not the pixels.
        QCOMPARE(shownSize(), start);
    }

    // The buttons turn the way their names say: a mark in the top-left corner of an odd-sized
    // picture (no pixel is lost) ends in the top-right corner after Rotate Right (clockwise)
    // and in the bottom-left corner after Rotate Left.
    void turningDirection_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QPoint>("markAt");
        // Turned, the 7x5 picture is 5 wide and 7 high, so its top-right pixel is at (4, 0) and
        // its bottom-left one at (0, 6).
        QTest::newRow("right is clockwise") << "BtnRotateRight" << QPoint(4, 0);
        QTest::newRow("left is counter-clockwise") << "BtnRotateLeft" << QPoint(0, 6);
    }
    void turningDirection()
    {
        QFETCH(QString, button);
        QFETCH(QPoint, markAt);
        Bitmap24 picture(7, 5);
        std::uint8_t* corner = picture.row(0);
        corner[0] = corner[1] = corner[2] = 255;
        open(picture);
        click(button);
        const Bitmap24& shown = m_view->shownPicture();
        QCOMPARE(QSize(shown.width, shown.height), QSize(5, 7));
        const std::uint8_t* p = shown.row(markAt.y()) + 3 * markAt.x();
        // The sum reaches 765 only if all three colour bytes are 255, so a mark that moved or was
        // blended with its neighbours fails.
        QCOMPARE(int(p[0]) + p[1] + p[2], 3 * 255);
    }

    void blackAndWhite()
    {
        const Bitmap24 picture = noise(33, 21);
        TFrm_ImgView& w = open(picture);
        // Zooming first shows that greying works on the shown picture: the result must stay at
        // 66x42 and not fall back to 33x21.
        zoomByMenu(200);
        click(QStringLiteral("BtnBlackWhite"));
        QVERIFY(isGrey(w.shownPicture()));
        QCOMPARE(shownSize(), QSize(66, 42));
        QCOMPARE(w.statusText(), QStringLiteral("W:66 H:42"));
        // A copy, so that the second click can be compared with the first: greying a grey picture
        // must change nothing.
        const Bitmap24 once = w.shownPicture();
        click(QStringLiteral("BtnBlackWhite"));
        QVERIFY(w.shownPicture() == once);
        QVERIFY(w.pubBMP == picture); // the starting picture keeps its colours
    }

    void showFactImageAfterManySteps()
    {
        const Bitmap24 picture = noise(640, 400, 9);
        TFrm_ImgView& w = open(picture);
        for (const char* b : {"ZoomBig", "BtnRotateRight", "BtnBlackWhite", "ZoomSmall", "ZoomSmall",
                              "BtnFixImage", "BtnRotateLeft", "BtnRotateLeft"})
            click(QString::fromLatin1(b));
        zoomByMenu(50);
        // Makes sure the steps did alter the picture; otherwise the check after BtnSource would
        // pass without the button doing anything.
        QVERIFY(!(w.shownPicture() == picture));
        click(QStringLiteral("BtnSource"));
        QVERIFY(w.shownPicture() == picture);
        QCOMPARE(w.statusText(), QStringLiteral("W:640 H:400"));
        QCOMPARE(w.Image1->picture().size(), QSize(640, 400));
    }

    // With no pixels there is nothing to scale, fit, turn or grey, so these controls must leave
    // the picture empty and the status text at zero.
    void emptyPictureIsHarmless()
    {
        TFrm_ImgView& w = open(Bitmap24());
        QCOMPARE(w.statusText(), QStringLiteral("W:0 H:0"));
        for (const char* b :
            { "ZoomBig", "ZoomSmall", "BtnFixImage", "BtnRotateRight", "BtnBlackWhite", "BtnSource" })
            click(QString::fromLatin1(b));
        zoomByMenu(400);
        QVERIFY(w.shownPicture().isEmpty());
        QCOMPARE(w.statusText(), QStringLiteral("W:0 H:0"));
    }

    void saveImageWritesTheTemporaryFile()
    {
        // This viewer is not opened through open(), which would replace programFolder, so its
        // default can be seen. It lives on the stack and must not be closed, since closing would
        // try to delete it.
        TFrm_ImgView w;
        QCOMPARE(w.programFolder, QCoreApplication::applicationDirPath());
        QCOMPARE(w.tempJpegPath(),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tmpjpeg.jpg")));

        open(noise(64, 40));
        const QString path = m_dir->filePath(QStringLiteral("tmpjpeg.jpg"));
        QCOMPARE(m_view->tempJpegPath(), path);
        click(QStringLiteral("BtnSave"));
        QByteArray bytes = readFile(path);
        auto decoded = decodeJpeg(bytes);
        QVERIFY(decoded);
        QCOMPARE(QSize(decoded->width, decoded->height), QSize(64, 40));
        // The first entry of the standard luminance table is 16. Quality 80 scales it by 40
        // percent, and (16 * 40 + 50) / 100 gives 6 in whole numbers.
        QCOMPARE(firstQuantStep(bytes), 6); // quality 80
        QVERIFY(m_services->prompts->shown.isEmpty());
        // No window opens, so the status bar says what was done.
        QCOMPARE(m_view->statusText(), QStringLiteral("Saved to ") + QDir::toNativeSeparators(path));

        // Saved again after turning: the file is replaced.
        click(QStringLiteral("BtnRotateRight"));
        click(QStringLiteral("BtnSave"));
        decoded = decodeJpeg(readFile(path));
        QVERIFY(decoded);
        // 64x40 has become 40x64, so the file holds the turned picture and not the one from the
        // first save.
        QCOMPARE(QSize(decoded->width, decoded->height), QSize(40, 64));
    }

    void saveFailuresAreShown_data()
    {
        QTest::addColumn<bool>("missingFolder");
        QTest::addColumn<bool>("emptyPicture");
        QTest::newRow("folder missing") << true << false;
        QTest::newRow("no picture") << false << true;
    }

    void saveFailuresAreShown()
    {
        QFETCH(bool, missingFolder);
        QFETCH(bool, emptyPicture);
        TFrm_ImgView& w = open(emptyPicture ? Bitmap24() : noise(8, 8));
        // Set after open(), which assigns programFolder itself. Neither level of this path exists,
        // so the file can't be created, and the viewer is expected not to create the folders.
        if (missingFolder)
            w.programFolder = m_dir->filePath(QStringLiteral("gone/deeper"));
        click(QStringLiteral("BtnSave"));
        QVERIFY(!QFile::exists(w.tempJpegPath()));
        QVERIFY(!w.statusText().startsWith(QStringLiteral("Saved")));
        // Exactly one message must appear; the count also has to be checked before first(), which
        // needs a non-empty list.
        QCOMPARE(m_services->prompts->shown.size(), 1);
        const auto& shown = m_services->prompts->shown.first();
        QVERIFY(!shown.text.isEmpty());
        QCOMPARE(shown.caption, QStringLiteral("Information"));
        QCOMPARE(shown.kind, MsgKind::Error);
    }

    void saveAs_data()
    {
        QTest::addColumn<QString>("chosen"); // relative to the temporary folder; empty: cancelled
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "card" << "card.jpg";
        QTest::newRow("with extension") << "card.jpeg" << "card.jpeg";
        QTest::newRow("cancelled") << "" << "";
    }

    void saveAs()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        open(noise(50, 30));
        click(QStringLiteral("BtnRotateLeft"));
        // The cancelled row queues no file name, which stands for the user leaving the dialog
        // without choosing.
        if (!chosen.isEmpty())
            m_services->prompts->fileNames.enqueue(m_dir->filePath(chosen));
        click(QStringLiteral("BtnSaveAs"));
        QCOMPARE(m_services->prompts->fileDialogCaptions.size(), 1);
        QVERIFY(m_services->prompts->shown.isEmpty());
        // Save As writes to the chosen name alone and leaves the temporary file of the Save button
        // uncreated.
        QVERIFY(!QFile::exists(m_view->tempJpegPath()));
        if (written.isEmpty()) {
            // After cancelling, the whole folder must be empty, which also catches a file written
            // under an unexpected name.
            QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
            return;
        }
        const QByteArray bytes = readFile(m_dir->filePath(written));
        const auto decoded = decodeJpeg(bytes);
        QVERIFY(decoded);
        QCOMPARE(QSize(decoded->width, decoded->height), QSize(30, 50)); // the shown, turned picture
        QCOMPARE(firstQuantStep(bytes), 6);
    }

    void popUpMenu()
    {
        TFrm_ImgView& w = open(noise(64, 40));
        QStringList texts;
        for (QAction* a : w.PM1->actions())
            texts << a->text();
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(texts, (QStringList{"25%", "50%", "75%", "100%", "150%", "200%", "400%"}));
        QCOMPARE(w.Image1->contextMenuPolicy(), Qt::CustomContextMenu);
        // Emitting the signal stands in for a right click. The viewer must open the menu without
        // waiting for a choice, or this line would not return and the check below would come too
        // late.
        Q_EMIT w.Image1->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(w.PM1->isVisible());
        w.PM1->hide();
    }

    void closeReleasesTheWindow()
    {
        // Both viewers are held here and not in m_view, so cleanup() doesn't know them and the
        // test has to delete the one left over.
        QPointer<TFrm_ImgView> first = openViewer(noise(20, 10, 1));
        QPointer<TFrm_ImgView> second = openViewer(noise(30, 15, 2));
        QCOMPARE(second->sizeText(), QStringLiteral("W:30 H:15"));
        first->findChild<QToolButton*>(QStringLiteral("BtnClose"))->click();
        // Closing only schedules the deletion. Deferred deletes are not carried out by ordinary
        // event processing at this level, so they are delivered explicitly before the pointer is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(!second.isNull());
        QCOMPARE(second->sizeText(), QStringLiteral("W:30 H:15"));
        delete second;
    }

    // The viewer opens centred on the window it was opened from and wholly on the screen, also
    // when that window is near an edge.
    void opensCentredOnItsOpener_data()
    {
        QTest::addColumn<QPoint>("openerAt"); // relative to the available area; -1: at the far edge
        QTest::newRow("opener in the middle") << QPoint(10, 10);
        // The opener is nearly as large as the available area, so starting 100 pixels from the far
        // edges puts its centre off the screen, and a viewer centred there would be out of sight.
        QTest::newRow("opener at the bottom right") << QPoint(-1, -1);
    }
    void opensCentredOnItsOpener()
    {
        QFETCH(QPoint, openerAt);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget opener;
        opener.resize(area.width() - 40, area.height() - 40);
        opener.move(openerAt.x() < 0 ? area.right() - 100 : area.left() + openerAt.x(),
                    openerAt.y() < 0 ? area.bottom() - 100 : area.top() + openerAt.y());
        opener.show();
        m_view = new TFrm_ImgView(&opener);
        // A widget with a parent would otherwise be embedded in it; the flag keeps the viewer a
        // window of its own.
        m_view->setWindowFlag(Qt::Window);
        m_view->pubBMP = noise(40, 30);
        m_view->show();
        // The frame geometry includes the title bar and borders, so these must be on the screen
        // too.
        QVERIFY2(area.contains(m_view->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(m_view->x()).arg(m_view->y()).arg(m_view->width()).arg(m_view->height())));
        // Near the edge the viewer has to be moved away from the opener's centre, so centring is
        // checked for the middle row alone.
        if (openerAt.x() >= 0)
            QCOMPARE(m_view->frameGeometry().center(), opener.frameGeometry().center());
        // Deleted while the opener still exists; this takes it off the opener's list of children,
        // and m_view turns null for cleanup().
        delete m_view;
    }

    void remembersItsSize()
    {
        // Set before the first viewer opens, so that its size is stored in and read from the
        // temporary folder and not a real settings file.
        shared().SettingsFile = m_dir->filePath(QStringLiteral("VLM.ini"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        TFrm_ImgView& w = open(noise(20, 20));
        const QRect wanted(area.left() + 15, area.top() + 25, 420, 330);
        w.setGeometry(wanted);
        w.close();
        // Opened without open(), so m_view still refers to the closed viewer, whose deletion may
        // be pending, and this second one is deleted by hand.
        QPointer<TFrm_ImgView> again = openViewer(noise(20, 20));
        QCOMPARE(again->geometry(), wanted);
        delete again.data();
        // shared() outlives the test while the folder is removed in cleanup(), so the path must
        // not stay behind for later tests.
        shared().SettingsFile.clear();
    }
};

QTEST_MAIN(TestImgView)
#include "tst_imgview.moc"
