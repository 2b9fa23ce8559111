// The fading banner: how a text becomes lines, what a line shows, the order lines are shown
// in, the fade and hold times, where a line is drawn, and clicks.

#include "notes/Birthday.h"
#include "notes/ui/FadingBanner.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace vlm;

namespace {

// The leftmost and rightmost columns holding a light pixel, drawn over black.
std::pair<int, int> inkColumns(FadingBanner& banner)
{
    QImage image(banner.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    banner.render(&image);
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// Shows the next line as it is at the end of its fade. The banners of these tests fade in a
// tenth of the usual time and hold a line until told to move on.
void showNext(FadingBanner& b)
{
    b.setTimings(100, 600000);
    b.fadeToNextLine();
    QTRY_VERIFY_WITH_TIMEOUT(!b.isFading(), 3000);
}

} // namespace

class TestGreetingBanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitIntoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QString so = QString(QChar(0x0E));
        QTest::newRow("nobody's birthday") << birthdayBannerText({})
                                           << QStringList{"THERE ISN'T ANY BIRTHDAY OF ANYBODY RECENTLY."};
        QTest::newRow("two birthdays")
            << birthdayBannerText({{1, "A", "X", QDate(1990, 1, 1), 1}, {2, "B", "Y", QDate(1990, 1, 1), 2}})
            << QStringList{"[1]A of X will have Birthday  1 Days later.",
                           so + "[2]B of Y will have Birthday  2 Days later.", so};
        QTest::newRow("line feeds and CR LF") << "a\nb\r\nc" << QStringList{"a", "b", "c"};
        QTest::newRow("empty line kept inside") << "a\r\rb" << QStringList{"a", "", "b"};
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void splitIntoLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        FadingBanner b;
        b.setText(text);
        QCOMPARE(b.lines(), lines);
    }

    void whatALineShows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("left");
        QTest::newRow("plain") << "Good day" << "Good day" << false;
        QTest::newRow("tagged") << "<Left>Good day" << "Good day" << true;
        QTest::newRow("tag only at the start") << "Good <Left>day" << "Good <Left>day" << false;
        QTest::newRow("control character") << QString(QChar(0x0E)) + "[2]B" << "[2]B" << false;
    }
    void whatALineShows()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QFETCH(bool, left);
        QCOMPARE(FadingBanner::displayText(line), shown);
        QCOMPARE(FadingBanner::isLeftJustified(line), left);
    }

    // Lines that show nothing are passed over; the cycle goes on without end.
    void cyclesThroughShownLines()
    {
        FadingBanner b;
        b.setText(birthdayBannerText({{1, "A", "X", QDate(1990, 1, 1), 1}, {2, "B", "Y", QDate(1990, 1, 1), 2}}));
        QCOMPARE(b.currentIndex(), -1);
        QList<int> order;
        for (int i = 0; i < 5; ++i) {
            showNext(b);
            order << b.currentIndex();
        }
        QCOMPARE(order, QList<int>({0, 1, 0, 1, 0}));

        // New lines: the cycle goes on from where it was.
        b.setLines({"<Left>a", "<Left>b", "<Left>c"});
        showNext(b);
        QCOMPARE(b.currentLine(), QStringLiteral("<Left>b"));
        b.setLines({"<Left>only"});
        QCOMPARE(b.currentIndex(), 0);
        showNext(b);
        QCOMPARE(b.currentLine(), QStringLiteral("<Left>only"));
        b.setLines({});
        showNext(b);
        QCOMPARE(b.currentIndex(), -1);
    }

    // A second to fade, ten seconds to hold, then on to the next line by itself.
    void fadeAndHoldTimes()
    {
        FadingBanner b;
        QCOMPARE(b.fadeDuration(), 1000);
        QCOMPARE(b.holdDuration(), 10000);
        b.setLines({"one", "two"});
        QElapsedTimer t;
        t.start();
        b.fadeToNextLine();
        QVERIFY(b.isFading());
        QTRY_VERIFY_WITH_TIMEOUT(!b.isFading(), 3000);
        QVERIFY2(t.elapsed() >= 900, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(b.currentIndex(), 0);

        // The cycle on its own, with shorter times: fade, hold, and on to the next line.
        b.setTimings(50, 250);
        b.fadeToNextLine();
        QCOMPARE(b.currentIndex(), 1);
        QTest::qWait(150);
        QVERIFY(!b.isFading());
        QCOMPARE(b.currentIndex(), 1); // held
        QTRY_COMPARE_WITH_TIMEOUT(b.currentIndex(), 0, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(b.currentIndex(), 1, 2000);
    }

    void whereLinesAreDrawn()
    {
        FadingBanner b;
        b.resize(600, 40);
        b.setLines({"<Left>Hi", "Hi"});
        showNext(b);
        const auto [leftL, rightL] = inkColumns(b);
        QVERIFY2(leftL < 12, qPrintable(QString::number(leftL)));
        showNext(b);
        const auto [leftC, rightC] = inkColumns(b);
        QVERIFY2(leftC > 250 && rightC < 350, qPrintable(QStringLiteral("%1..%2").arg(leftC).arg(rightC)));
        // White text: the brightest pixel is white.
        QImage image(b.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        b.render(&image);
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                brightest = std::max(brightest, qGray(image.pixel(x, y)));
        QCOMPARE(brightest, 255);
        QVERIFY(b.font().bold());
        QCOMPARE(b.font().pixelSize(), 13);
    }

    void clicks()
    {
        FadingBanner b;
        b.resize(200, 30);
        QSignalSpy spy(&b, &FadingBanner::clicked);
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(spy.count(), 0); // not clickable
        QCOMPARE(b.focusPolicy(), Qt::NoFocus);
        b.setClickable(true);
        QCOMPARE(b.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(b.focusPolicy(), Qt::TabFocus);
        QTest::mouseClick(&b, Qt::LeftButton);
        QTest::keyClick(&b, Qt::Key_Return);
        QTest::keyClick(&b, Qt::Key_Space);
        QTest::mouseClick(&b, Qt::RightButton);
        QCOMPARE(spy.count(), 3);
    }
};

QTEST_MAIN(TestGreetingBanner)
#include "tst_greetingbanner.moc"
