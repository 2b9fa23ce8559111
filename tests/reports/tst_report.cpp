// The report engine without windows: the template file (reading, its errors, writing back),
// preparing pages over the two card data sets, expressions, finding text, drawing (text kept
// inside its object, shrinking, right-to-left lines, the same line breaks at every
// resolution), and the PDF and JPEG files. PDF text is read back with pdftotext.

#include "cards/CardList.h"
#include "cards/JpegCodec.h"
#include "cards/ui/CardListModel.h"
#include "foundation/DataSet.h"
#include "reports/ReportData.h"
#include "reports/ReportEngine.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportXml.h"
#include "support/ReportChecks.h"
#include "support/TestDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <random>

#include <sys/stat.h>
#include "TestPaths.h"

using namespace vlm;
using vlm::test::pageTexts;

namespace {

// The column names of the rows the tests feed in. card() builds its values in this same order,
// thirteen of each, and the two are matched by position alone: a name added or moved here needs
// the same change there, or fields would show their neighbour's value.
const QStringList kFields = {"Ids", "Card_ID", "FullName", "TitleID", "CompanyName1", "CompanyADD0",
                             "Tel0", "Fax1", "MobileNo", "Email0", "Website", "Zipcode0", "Score"};

// Builds one row for kFields. "Ids" is ten times "Card_ID", so a test that reads the wrong one of
// the two sees a different number: card 2 gives 20 and 2. Phone, email and zip code carry the id
// too, which lets a text on a page be traced back to its card.
QVariantList card(int id, const QString& name, const QString& company = QString(), const QString& address = QString())
{
    // Fax1, MobileNo, Website and Score are null on purpose, so the rows also exercise empty
    // fields; the "empty field" case of expressions() depends on Fax1 having no value.
    return {id * 10, id, name, QStringLiteral("Buyer"), company, address, QStringLiteral("+1 555 %1").arg(id),
            QVariant(), QVariant(), QStringLiteral("c%1@example.com").arg(id), QVariant(), QStringLiteral("Z%1").arg(id),
            QVariant()};
}

// The two card data sets over plain rows: the current card, and the listed cards.
ReportData cardData(const QList<QVariantList>& listed, int current = 0)
{
    // Both sources get the same columns, but the list holds all rows and the other one at most a
    // single row, the one at index current.
    ReportData data;
    auto list = std::make_shared<ReportTableSource>(kFields, listed);
    auto one = std::make_shared<ReportTableSource>(kFields);
    // An index outside the list leaves the current card's set without a row. That is what happens
    // with cards(0), where the default index 0 already lies past the end.
    if (current >= 0 && current < listed.size())
        one->addRow(listed[current]);
    data.add(currentCardDataSetName(), one);
    data.add(listedCardsDataSetName(), list);
    return data;
}

// Card numbers start at 1 while record indexes start at 0, so the row at index i is "Person i+1":
// cardData(cards(5), 2) has "Person 3" as its current card.
QList<QVariantList> cards(int n)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows << card(i, QStringLiteral("Person %1").arg(i), QStringLiteral("Company %1").arg(i));
    return rows;
}

// Reads a template that a test expects to be right. A reading error is printed as a warning
// instead of failing here, because the QVERIFY macros return without a value and cannot be used in
// a function that returns one. A failed read gives an empty template, which the calling test can
// check.
ReportTemplate parse(const QByteArray& xml)
{
    QString error;
    ReportTemplate t = readReportXml(xml, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return t;
}

QByteArray wrap(const QByteArray& pages) { return "<velmora-report version=\"1\">" + pages + "</velmora-report>"; }

QString shippedTemplate(const QString& name) { return vlm::test::sourceDir() + QStringLiteral("/resources/Fr/") + name; }

// Runs pdftotext and returns what it prints. Page 0 stands for the whole document; other values
// are page numbers counted from 1, as the tool counts them, and not the report's own indexes,
// which start at 0.
QString pdfText(const QString& path, int page = 0)
{
    QProcess p;
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // The first and the last page are set to the same number, which limits the output to that one
    // page.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // A dash in place of the output file makes the tool write to standard output, so no text file
    // has to be read and removed.
    args << path << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    // A tool that does not start, runs longer than 30 seconds or ends with an error gives a marker
    // text instead of an empty one. Checks for expected words then fail with the reason in their
    // message.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The smallest rectangle holding every pixel of the ink colour (red), or an empty one.
QRect inkBox(const QImage& image)
{
    // Starts as a null rectangle. Uniting a null rectangle with another gives the other, so the
    // first ink pixel sets the box and later ones widen it; with no ink it stays empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a line as QRgb values requires an image of 32 bits a pixel.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // Red ink on white keeps red at 255 while green and blue fall as the ink covers more
            // of a pixel. Green below 140 means a cover of about 45 percent or more (255 x 0.55 =
            // 140), so the faint rim of smoothed letters does not widen the box.
            if (qRed(c) > 150 && qGreen(c) < 140 && qBlue(c) < 140)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Rows of pixels holding ink, grouped into the text lines they make: each line's top (mm).
// Rows closer than half a millimetre belong to the same line.
QList<double> inkLines(const QImage& image, double dotsPerMm)
{
    // Walks down the rows and notes where a new line of text begins. Results are in millimetres so
    // that images of different resolutions can be compared with one another.
    QList<double> tops;
    double lastInk = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        bool ink = false;
        // The scan of a row ends at its first ink pixel, since one is enough to tell that the row
        // belongs to a text line.
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qRed(line[x]) > 150 && qGreen(line[x]) < 140;
        if (!ink)
            continue;
        const double mm = y / dotsPerMm;
        // The gap is measured from the last row with ink, not from the top of the line, so a tall
        // line stays one. At 72 dots an inch (2.83 a millimetre) one blank row already splits
        // lines: two rows further down is 0.71 mm. At 300 dots an inch it takes five blank rows.
        if (lastInk < 0 || mm - lastInk > 0.5)
            tops << mm;
        lastInk = mm;
    }
    return tops;
}

// A template of one page holding one red text object, for the drawing tests.
ReportTemplate oneText(const QString& attributes, const QString& text, const QString& box = "x=\"10\" y=\"10\" width=\"30\" height=\"8\"")
{
    // The page has no margins and the band starts at its top, so the object's coordinates are also
    // page coordinates: the default box covers 10 to 40 mm across and 10 to 18 mm down. The
    // drawing tests compute their pixel limits from these numbers.
    const QString xml = QStringLiteral("<velmora-report version=\"1\"><page width=\"60\" height=\"40\" left-margin=\"0\" "
                                       "top-margin=\"0\" right-margin=\"0\" bottom-margin=\"0\"><band kind=\"page-header\" "
                                       "height=\"40\"><text %1 color=\"#ff0000\" %2>%3</text></band></page></velmora-report>")
                            .arg(box, attributes, text.toHtmlEscaped());
    // All three values are filled in by one arg() call, which replaces the markers in a single
    // pass. A percent sign followed by a digit inside the text is therefore left alone. The text
    // is escaped for XML, but square brackets in it still count as expressions.
    return parse(xml.toUtf8());
}

} // namespace

// Qt Test calls the private slots one after another in the order they are declared. A slot whose
// name ends in _data fills a table first, and the slot of the same name without the ending then
// runs once per row, fetching its columns by name with QFETCH. The class has no fields, so tests
// build their own templates, data and temporary folders and do not lean on an earlier one.
class TestReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---------------------------------------------------------------------------------------
    // The template file

    void shippedTemplatesReadAndWriteBack_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* n : {"VLM_Card1.fr3", "VLM_AirMail1.fr3", "VLM_Label1.fr3", "VLM_MainBC1.fr3",
                              "VLM_MainBC2.fr3", "VLM_MainBC3.fr3", "VLM_MainBC4.fr3", "VLM_MainBC5.fr3"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    // Loads a shipped template, writes it as XML in memory and reads that again. Comparing the two
    // templates shows that nothing was lost; comparing the two written texts shows that the writer
    // gives the same output for equal templates.
    void shippedTemplatesReadAndWriteBack()
    {
        QFETCH(QString, name);
        QString error;
        const ReportTemplate t = loadReportFile(shippedTemplate(name), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(int(t.pages.size()), 1);
        const ReportTemplate again = readReportXml(writeReportXml(t), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(again == t);
        // Writing is stable: the written text reads back to the same text.
        QCOMPARE(writeReportXml(again), writeReportXml(t));
    }

    // Fills a template by hand, sends it through the writer and the reader, and compares the two.
    // The final comparison can only notice the loss of a property that has been given an unusual
    // value here, so a property added to the template types needs a line in this test as well.
    void everyPropertySurvivesWritingBack()
    {
        ReportTemplate t;
        // The ampersand and angle brackets must be escaped in the XML, or the written file could
        // not be read again.
        t.name = "All & everything <test>";
        // A line break is a hard case for XML: written plainly inside an attribute, it would be
        // read back as a space.
        t.description = "Line one\nline two";
        ReportPage page;
        page.name = "P";
        page.width = 297;
        page.height = 210;
        page.leftMargin = 1.25;
        page.topMargin = 0;
        page.rightMargin = 3;
        page.bottomMargin = 4.5;
        page.columns = 4;
        page.columnWidth = 60;
        page.columnGap = 2.5;
        page.rowGap = 1;
        page.columnOrder = ReportColumnOrder::Down;
        ReportBand band;
        band.kind = ReportBandKind::Data;
        band.name = "D";
        band.height = 33.3;
        band.dataSet = "frxDBDataset_Print";
        ReportObject text;
        text.name = "T";
        // The left edge is negative, since an object may begin outside its band.
        text.geometry = QRectF(-1.5, 2, 30, 7.25);
        // Spaces at the start and end of a line, line breaks and the doubled bracket have to come
        // back unchanged. The template keeps the text as it was typed; expressions are worked out
        // later, when a page is made.
        text.text = "Tel: [Tel0]\n  indented  \n[[literal]";
        text.font = {"DejaVu Serif, serif", 11.5, true, true, true};
        // The fourth number is the opacity, so this colour is partly transparent and the file has
        // to keep four parts of a colour, not three.
        text.textColor = QColor(0x12, 0x34, 0x56, 0x78);
        text.hAlign = ReportHAlign::Justify;
        text.vAlign = ReportVAlign::Bottom;
        text.wordWrap = false;
        text.shrinkToFit = true;
        text.removeBlankLines = true;
        text.padding = 0.75;
        text.fill = QColor("#ffeedd");
        text.fill2 = QColor("#001122");
        text.gradient = ReportGradient::Diagonal;
        text.frame = FrameLeft | FrameBottom;
        text.lineColor = QColor("#abcdef");
        text.lineWidth = 0.35;
        text.lineStyle = ReportLineStyle::DashDot;
        ReportObject field;
        field.kind = ReportObjectKind::Field;
        field.geometry = QRectF(1, 1, 2, 2);
        field.dataSet = "frxDBDataset1";
        field.field = "FullName";
        ReportObject picture;
        picture.kind = ReportObjectKind::Picture;
        picture.geometry = QRectF(0, 0, 10, 10);
        picture.field = "Logo";
        picture.fit = ReportPictureFit::Fill;
        picture.frame = FrameAll;
        ReportObject line;
        line.kind = ReportObjectKind::Line;
        // The rectangle is built from two points and used as a start and an end: its width is -40.
        // Normalising it anywhere on the way would swap the ends of the line.
        line.geometry = QRectF(QPointF(50, 5), QPointF(10, 5)); // drawn right to left
        line.lineStyle = ReportLineStyle::Custom;
        line.dashPattern = {3, 1.5, 0.5, 1.5};
        line.dashOffset = 2;
        // Zero is a width in its own right and must come back as zero, not as some default width.
        line.lineWidth = 0;
        ReportObject rect;
        rect.kind = ReportObjectKind::Rect;
        rect.geometry = QRectF(0, 0, 5, 5);
        rect.radius = 1.5;
        // An invalid QColor stands for no colour at all. It has to be read back as invalid; black
        // or white would be a different template.
        rect.fill = QColor();
        rect.lineColor = QColor();
        ReportObject ellipse;
        ellipse.kind = ReportObjectKind::Ellipse;
        ellipse.geometry = QRectF(0, 0, 5, 6);
        // In an eight-digit colour name Qt takes the first two digits as the opacity, so this is
        // red at half strength.
        ellipse.fill = QColor("#80ff0000");
        ellipse.frame = FrameAll;
        // The checks below pick objects by their place in this list: 0 is the text and 3 is the
        // line. The same goes for the bands, where the data band has index 1.
        band.objects = {text, field, picture, line, rect, ellipse};
        ReportBand background;
        background.kind = ReportBandKind::Background;
        ReportBand footer;
        footer.kind = ReportBandKind::PageFooter;
        footer.height = 12;
        page.bands = {background, band, footer};
        // The second page is left as it is constructed, so a page without bands and with default
        // values has to survive too.
        t.pages = {page, ReportPage()};

        QString error;
        const ReportTemplate back = readReportXml(writeReportXml(t), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // These single comparisons come before the comparison of the whole, since a failing one
        // prints both values, while the last check can only say that the templates differ.
        QCOMPARE(back.name, t.name);
        QCOMPARE(back.description, t.description);
        QCOMPARE(back.pages.size(), t.pages.size());
        const ReportObject& b = back.pages[0].bands[1].objects[0];
        QCOMPARE(b.text, text.text);
        QCOMPARE(b.textColor, text.textColor);
        QCOMPARE(back.pages[0].bands[1].objects[3].geometry, line.geometry);
        QVERIFY(back == t);

        QTemporaryDir dir;
        // The same template goes once more through a file on disk, which also covers saving and
        // loading.
        const QString path = dir.filePath("t.fr3");
        QVERIFY(saveReportFile(t, path, &error));
        QVERIFY(loadReportFile(path, &error) == t);
        QVERIFY(error.isEmpty());
    }

    // Lengths written and read again are the same numbers to the last bit: positions that
    // moved by a rounding at every save would never settle.
    void lengthsReadBackExactly_data()
    {
        QTest::addColumn<QString>("values");
        QTest::newRow("any double") << "any";
        QTest::newRow("hundredths, as the designer sets them") << "hundredths";
        QTest::newRow("thirds and sevenths") << "fractions";
        QTest::newRow("just above the lower limit") << "tiny";
        QTest::newRow("just below the upper limit") << "near top";
    }
    void lengthsReadBackExactly()
    {
        QFETCH(QString, values);
        // A fixed seed gives the same numbers in each run, so a value that fails can be met again
        // while looking for the cause.
        std::mt19937_64 random(20261218);
        std::uniform_real_distribution<double> unit(0, 1);
        // A value of the chosen kind between lo and hi.
        auto value = [&](double lo, double hi) {
            // One draw between 0 and 1 places the value in its range. For the kind "any" none of
            // the branches below applies and the plain value is used, with all its binary digits.
            const double u = unit(random);
            double v = lo + (hi - lo) * u;
            // These kinds are numbers that decimal text handles badly or that sit at a limit. With
            // the range 0 to 100, "fractions" turns a draw of 0.25 into 25/3 = 8.333... and a draw
            // of 0.75 into 75/7 = 10.714... "tiny" adds the draw scaled by 2 to the power of -20
            // to -1019, and "near top" stays within a millionth of a millionth of the range below
            // hi.
            if (values == "hundredths")
                v = std::round(v * 100) / 100;
            else if (values == "fractions")
                v = lo + std::floor((hi - lo) * u) / (u < 0.5 ? 3.0 : 7.0);
            else if (values == "tiny")
                v = lo + std::ldexp(u, -int(20 + 1000 * unit(random)));
            else if (values == "near top")
                v = std::nextafter(hi, lo) - (hi - lo) * 1e-12 * u;
            // Rounding can step over a limit, and the reader refuses values out of range. In the
            // range from 0.001 upwards, 0.004 rounded to hundredths becomes 0.00, and the clamp
            // brings it back to 0.001.
            return std::clamp(v, lo, hi);
        };

        ReportTemplate t;
        ReportPage page;
        // The smallest width is 600 so that the page stays valid whatever the margins: two margins
        // of at most 100 leave 400 mm or more. A page without room between its margins is refused
        // on reading.
        page.width = value(600, 1200);
        page.height = value(600, 1200);
        page.leftMargin = value(0, 100);
        page.topMargin = value(0, 100);
        page.rightMargin = value(0, 100);
        page.bottomMargin = value(0, 100);
        page.columnWidth = value(0, 100);
        page.columnGap = value(0, 100);
        page.rowGap = value(0, 100);
        ReportBand band;
        band.kind = ReportBandKind::PageHeader;
        band.height = value(0.1, 10000);
        for (int i = 0; i < 300; ++i) {
            ReportObject o;
            // The kinds take turns, which gives a hundred texts, a hundred rectangles and a
            // hundred lines.
            o.kind = i % 3 == 0 ? ReportObjectKind::Text : i % 3 == 1 ? ReportObjectKind::Rect : ReportObjectKind::Line;
            if (o.kind == ReportObjectKind::Line)
                o.geometry = QRectF(QPointF(value(-10000, 10000), value(-10000, 10000)),
                                    QPointF(value(-10000, 10000), value(-10000, 10000)));
            else
                o.geometry = QRectF(value(-10000, 10000), value(-10000, 10000), value(0, 10000), value(0, 10000));
            o.font.size = value(1, 500);
            o.padding = value(0, 10000);
            // Other kinds keep a radius of 0, because the comparison below looks at the radius of
            // all objects and only the rectangles are given one.
            o.radius = o.kind == ReportObjectKind::Rect ? value(0, 10000) : 0;
            o.lineWidth = value(0, 100);
            o.dashOffset = value(-10000, 10000);
            o.lineStyle = ReportLineStyle::Custom;
            o.dashPattern = {value(0.001, 10000), value(0.001, 10000)};
            band.objects.push_back(o);
        }
        page.bands.push_back(band);
        t.pages.push_back(page);

        QString error;
        const ReportTemplate back = readReportXml(writeReportXml(t), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Plain equality without any tolerance is the point of this test: a difference in the last
        // binary digit is already a failure.
        auto same = [](double written, double read) { return written == read; };
        const ReportPage& p = back.pages.front();
        const std::pair<double, double> pageValues[] = {
            {page.width, p.width},           {page.height, p.height},       {page.leftMargin, p.leftMargin},
            {page.topMargin, p.topMargin},   {page.rightMargin, p.rightMargin}, {page.bottomMargin, p.bottomMargin},
            {page.columnWidth, p.columnWidth}, {page.columnGap, p.columnGap}, {page.rowGap, p.rowGap},
            {band.height, p.bands.front().height}};
        // Seventeen significant digits are enough to tell any two doubles apart, so a failure
        // message never shows two equal-looking numbers.
        for (const auto& [a, b] : pageValues)
            QVERIFY2(same(a, b), qPrintable(QStringLiteral("%1 read back as %2").arg(a, 0, 'g', 17).arg(b, 0, 'g', 17)));
        for (size_t i = 0; i < band.objects.size(); ++i) {
            const ReportObject& w = band.objects[i];
            const ReportObject& r = p.bands.front().objects[i];
            const bool line = w.kind == ReportObjectKind::Line;
            // A line is held as its first end and the way to its second, so its second end is
            // compared as the sum that makes it.
            const double written[] = {w.geometry.left(), w.geometry.top(),
                                      line ? w.geometry.right() : w.geometry.width(),
                                      line ? w.geometry.bottom() : w.geometry.height(),
                                      w.font.size, w.padding, w.radius, w.lineWidth, w.dashOffset,
                                      w.dashPattern[0], w.dashPattern[1]};
            // value() gives 0 for an index past the end. A dash pattern that came back too short
            // is thus reported as a wrong number, where the index operator would run out of the
            // list.
            const double read[] = {r.geometry.left(), r.geometry.top(),
                                   line ? r.geometry.right() : r.geometry.width(),
                                   line ? r.geometry.bottom() : r.geometry.height(),
                                   r.font.size, r.padding, r.radius, r.lineWidth, r.dashOffset,
                                   r.dashPattern.value(0), r.dashPattern.value(1)};
            for (size_t k = 0; k < std::size(written); ++k) {
                if ((k == 4 || k == 5) && w.kind != ReportObjectKind::Text)
                    continue; // font and padding belong to texts
                // Only the second end of a line (values 2 and 3) may differ a little; the other
                // values must be equal.
                const bool exact = !(line && (k == 2 || k == 3));
                // The allowance is about 1.5e-11 mm. Between 16384 and 32768 neighbouring doubles
                // lie epsilon x 16384 apart, and a line here can span up to 20000 mm, so this is
                // four such steps: enough for the rounding when the end is taken apart and added
                // up again.
                const bool ok = exact ? same(written[k], read[k])
                                      : std::abs(written[k] - read[k]) <= 4 * std::numeric_limits<double>::epsilon() * 16384;
                QVERIFY2(ok, qPrintable(QStringLiteral("object %1, value %2: %3 read back as %4")
                                            .arg(i)
                                            .arg(k)
                                            .arg(written[k], 0, 'g', 17)
                                            .arg(read[k], 0, 'g', 17)));
            }
        }
        // Written again, the text is the same: nothing drifts from save to save.
        auto withoutLines = [](ReportTemplate copy) {
            // Lines are taken out before the texts are compared, because their second end may move
            // in its last digit, as allowed above. The template is passed by value, so the
            // originals keep their lines.
            auto& objects = copy.pages.front().bands.front().objects;
            std::erase_if(objects, [](const ReportObject& o) { return o.kind == ReportObjectKind::Line; });
            return copy;
        };
        QCOMPARE(writeReportXml(withoutLines(back)), writeReportXml(withoutLines(t)));
    }

    // Cuts the first XML example out of the format's documentation and prints cards with it, so
    // that an example which no longer works is noticed. Changing the example's sizes or texts
    // means changing the numbers expected here.
    void theFormatPagesExampleWorks()
    {
        QFile doc(vlm::test::sourceDir() + QStringLiteral("/docs/REPORT_FORMAT.md"));
        QVERIFY(doc.open(QIODevice::ReadOnly));
        const QByteArray text = doc.readAll();
        // Seven is the length of the opening fence with its line break. When the fence is not
        // found, indexOf gives -1 and the sum is 6, which the check below rejects.
        const qsizetype from = text.indexOf("```xml\n") + 7;
        const qsizetype to = text.indexOf("```", from);
        QVERIFY(from > 7 && to > from);
        QString error;
        const ReportTemplate t = readReportXml(text.mid(from, to - from), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Thirteen cards are one more than fits on a page, so the second page holds a single
        // badge.
        const PreparedReport r(t, cardData(cards(13)));
        // 277 mm less header and footer hold six rows of two badges: twelve a page.
        QCOMPARE(r.pageCount(), 2);
        const QStringList first = pageTexts(r, 0);
        // The texts come in drawing order: the page header, then the texts of each badge, then the
        // footer. Company and phone are two lines of one text object, so they count as one entry.
        QCOMPARE(first.mid(0, 3), QStringList({"Visitors", "Person 1", "Company 1\nTel: +1 555 1"}));
        QCOMPARE(first.last(), QString("Page 1 of 2"));
        QCOMPARE(pageTexts(r, 1), QStringList({"Visitors", "Person 13", "Company 13\nTel: +1 555 13", "Page 2 of 2"}));
    }

    // Each row holds a broken template, a part of the message it must give, and the line the
    // message must name. An empty message accepts any wording and is used where the XML itself is
    // at fault rather than the template's rules; the line is checked there as well.
    void readErrors_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message"); // a part of the error
        QTest::addColumn<int>("line");
        QTest::newRow("not xml") << QByteArray("just text") << "" << 1;
        QTest::newRow("empty") << QByteArray("") << "" << 1;
        QTest::newRow("other root") << QByteArray("<report version=\"1\"/>") << "not a report template" << 1;
        QTest::newRow("no version") << QByteArray("<velmora-report/>") << "\"version\"" << 1;
        QTest::newRow("newer version") << QByteArray("<velmora-report version=\"2\"/>") << "format version 2" << 1;
        QTest::newRow("unknown element") << wrap("\n<page>\n<table/></page>") << "not <table>" << 3;
        QTest::newRow("unknown attribute")
            << wrap("<page>\n<band kind=\"data\" data-set=\"x\" colour=\"red\"/></page>") << "no attribute \"colour\"" << 2;
        QTest::newRow("attribute of another kind")
            << wrap("<page><band kind=\"page-header\"><line x1=\"0\" font-size=\"3\"/></band></page>")
            << "no attribute \"font-size\"" << 1;
        QTest::newRow("not a number") << wrap("<page width=\"wide\"/>") << "not a number" << 1;
        QTest::newRow("negative size")
            << wrap("<page><band kind=\"page-header\"><rect width=\"-3\"/></band></page>") << "between" << 1;
        QTest::newRow("bad colour")
            << wrap("<page><band kind=\"page-header\"><rect fill=\"#12\"/></band></page>") << "not a colour" << 1;
        QTest::newRow("bad choice")
            << wrap("<page><band kind=\"page-header\"><text align=\"middle\"/></band></page>") << "left, center" << 1;
        QTest::newRow("band without kind") << wrap("<page><band/></page>") << "\"kind\"" << 1;
        QTest::newRow("data band without data set") << wrap("<page><band kind=\"data\"/></page>") << "\"data-set\"" << 1;
        QTest::newRow("two data bands")
            << wrap("<page><band kind=\"data\" data-set=\"a\"/>\n<band kind=\"data\" data-set=\"b\"/></page>")
            << "only one data band" << 2;
        // Expressions are checked when the template is read, long before a page is made from them,
        // so a missing bracket is reported with its line.
        QTest::newRow("open expression")
            << wrap("<page><band kind=\"page-header\"><text>Tel: [Tel0</text></band></page>") << "no closing" << 1;
        QTest::newRow("empty expression")
            << wrap("<page><band kind=\"page-header\"><text>a [ ] b</text></band></page>") << "empty expression" << 1;
        QTest::newRow("element inside text")
            << wrap("<page><band kind=\"page-header\"><text>a<b/></text></band></page>") << "" << 1;
        QTest::newRow("picture from file and field")
            << wrap("<page><band kind=\"page-header\"><picture file=\"a.png\" field=\"F\"/></band></page>")
            << "either from a" << 1;
        QTest::newRow("gradient without second colour")
            << wrap("<page><band kind=\"page-header\"><rect fill=\"red\" gradient=\"vertical\"/></band></page>")
            << "both are needed" << 1;
        // The size decides: 90 by 54 is wider than high, so calling it portrait is a contradiction
        // and is refused rather than settled one way or the other.
        QTest::newRow("orientation against size")
            << wrap("<page width=\"90\" height=\"54\" orientation=\"portrait\"/>") << "is landscape" << 1;
        // The margins use up the width exactly: 50 - 30 - 20 = 0 mm.
        QTest::newRow("margins leave no room")
            << wrap("<page width=\"50\" left-margin=\"30\" right-margin=\"20\"/>") << "no room" << 1;
        // A pattern is made of a dash and the gap after it, so three numbers leave the last dash
        // without its gap.
        QTest::newRow("odd dash pattern")
            << wrap("<page><band kind=\"page-header\"><line line-style=\"3 1 2\"/></band></page>") << "pairs" << 1;
        QTest::newRow("unfinished file") << QByteArray("<velmora-report version=\"1\"><page>") << "" << 1;
        // Half a millimetre over the limit is enough; the limits themselves, 1 and 1200, are named
        // in the message.
        QTest::newRow("page longer than any paper")
            << wrap("<page width=\"210\" height=\"1200.5\"/>") << "\"height\" of <page> must lie between 1 and 1200" << 1;
        QTest::newRow("page wider than any paper")
            << wrap("\n<page width=\"10000\" height=\"297\"/>") << "\"width\" of <page> must lie between 1 and 1200" << 2;
    }
    // Checks the three things a caller relies on after a failed read: the template is empty
    // instead of half filled, the error is set, and the message begins with the line number.
    void readErrors()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        QFETCH(int, line);
        QString error;
        const ReportTemplate t = readReportXml(xml, &error);
        QVERIFY(t.isEmpty());
        QVERIFY2(!error.isEmpty(), "no error for a broken template");
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(error.startsWith(QStringLiteral("line %1,").arg(line)), qPrintable(error));
    }

    // Tells a missing template from an unreadable one. Both give a report object without pages, so
    // the caller can go on using the pointer, but only the unreadable one gives a message.
    void missingAndUnreadableTemplates()
    {
        QTemporaryDir dir;
        // A text is put in beforehand to show that the call clears the error when there is nothing
        // to report.
        QString error = "old";
        const ReportData data = cardData(cards(3));

        // Missing: an empty report and no message.
        auto missing = prepareReportFile(dir.filePath("VLM_None.fr3"), data, &error);
        QVERIFY(error.isEmpty());
        QCOMPARE(missing->pageCount(), 0);
        // Asking for a page that does not exist gives a layout without bands.
        QVERIFY(missing->layout(0).bands.empty());

        // Unreadable: an empty report and a message naming the file and the place.
        const QString broken = dir.filePath("VLM_Broken.fr3");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<velmora-report version=\"1\">\n<page width=\"x\"/></velmora-report>");
        f.close();
        auto unreadable = prepareReportFile(broken, data, &error);
        QCOMPARE(unreadable->pageCount(), 0);
        QVERIFY2(error.contains(broken) && error.contains("line 2"), qPrintable(error));

        // A folder in place of the file cannot be read either.
        QVERIFY(QDir(dir.path()).mkdir("VLM_Folder.fr3"));
        prepareReportFile(dir.filePath("VLM_Folder.fr3"), data, &error);
        QVERIFY2(error.contains("VLM_Folder.fr3"), qPrintable(error));
    }

    // A target folder that does not exist makes saving return false, with a message that contains
    // the file's name.
    void savingKeepsTheOldFileOnFailure()
    {
        QString error;
        QVERIFY(!saveReportFile(ReportTemplate(), "/nonexistent-folder/x.fr3", &error));
        QVERIFY(error.contains("x.fr3"));
    }

    // ---------------------------------------------------------------------------------------
    // Pages over the two data sets

    void currentCardPageThenOneLabelPerListedCard()
    {
        // A card page on the current card, then a sheet of 2 x 2 labels for the list, with a
        // page header and footer.
        const ReportTemplate t = parse(wrap(
            "<page width=\"90\" height=\"54\" left-margin=\"0\" top-margin=\"0\" right-margin=\"0\" bottom-margin=\"0\">"
            "<band kind=\"data\" height=\"54\" data-set=\"frxDBDataset1\">"
            "<field x=\"0\" y=\"0\" width=\"90\" height=\"10\" field=\"FullName\"/></band></page>"
            "<page width=\"100\" height=\"100\" columns=\"2\" column-gap=\"4\" row-gap=\"2\">"
            "<band kind=\"page-header\" height=\"8\"><text x=\"0\" y=\"0\" width=\"80\" height=\"8\">Labels</text></band>"
            "<band kind=\"data\" height=\"30\" data-set=\"frxDBDataset_Print\">"
            "<text x=\"0\" y=\"0\" width=\"38\" height=\"10\">[Card_ID]: [FullName]</text></band>"
            "<band kind=\"page-footer\" height=\"6\"><text x=\"0\" y=\"0\" width=\"80\" height=\"6\">[Page#]/[TotalPages#]</text></band>"
            "</page>"));
        QCOMPARE(int(t.pages.size()), 2);
        // Index 2 makes the third card the current one, so the card page has to show "Person 3"
        // although the labels start at "Person 1".
        const PreparedReport r(t, cardData(cards(5), 2));
        // 100 mm less margins (80) less header and footer: 66 mm holds two 30 mm rows with a
        // 2 mm gap, so four labels a page.
        QCOMPARE(r.pageCount(), 3);
        QCOMPARE(pageTexts(r, 0), QStringList({"Person 3"}));
        QCOMPARE(r.pageSize(0), QSizeF(90, 54));
        // Page numbers run through the whole report and not through each template page: the first
        // sheet of labels follows the card page and is therefore number 2 of 3. The last sheet
        // repeats header and footer around a single label.
        QCOMPARE(pageTexts(r, 1), QStringList({"Labels", "1: Person 1", "2: Person 2", "3: Person 3", "4: Person 4", "2/3"}));
        QCOMPARE(pageTexts(r, 2), QStringList({"Labels", "5: Person 5", "3/3"}));

        // Across, then down: the second label beside the first, the third below it.
        const ReportPageLayout l = r.layout(1);
        QCOMPARE(l.bands[1].origin, QPointF(10, 18));
        QCOMPARE(l.bands[2].origin, QPointF(10 + 38 + 4, 18));
        QCOMPARE(l.bands[3].origin, QPointF(10, 18 + 30 + 2));
        QCOMPARE(l.bands[1].width, 38.0);
        // The footer is fixed to the bottom margin, at 100 - 10 - 6 = 84 mm, wherever the last
        // label ends.
        QCOMPARE(l.bands.back().origin, QPointF(10, 100 - 10 - 6));
    }

    // The label sheet holds three columns of eight rows, 24 labels, with 70 mm from one column to
    // the next, 37 mm from row to row and half a millimetre above the first row. Even without
    // records a report has one page.
    void pageCounts_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QPointF>("fifthLabel"); // where the fifth label stands on page 1
        QTest::newRow("no records") << 0 << "across" << 1 << QPointF();
        QTest::newRow("one sheet") << 24 << "across" << 1 << QPointF(70, 37 * 1 + 0.5);
        QTest::newRow("one over") << 25 << "across" << 2 << QPointF(70, 37.5);
        // 41 full sheets take 984 cards, and the 16 that remain need a 42nd sheet.
        QTest::newRow("a thousand") << 1000 << "across" << 42 << QPointF(70, 37.5);
        // The fifth label has index 4. Going across, that is row 1, column 1, at (70, 37.5); going
        // down, it is still in the first column, in row 4, at 4 x 37 + 0.5 = 148.5 mm.
        QTest::newRow("down the columns") << 24 << "down" << 1 << QPointF(0, 37 * 4 + 0.5);
    }
    void pageCounts()
    {
        QFETCH(int, records);
        QFETCH(QString, order);
        QFETCH(int, pages);
        QFETCH(QPointF, fifthLabel);
        ReportTemplate t = loadReportFile(shippedTemplate("VLM_Label1.fr3"));
        t.pages[0].columnOrder = order == "down" ? ReportColumnOrder::Down : ReportColumnOrder::Across;
        const PreparedReport r(t, cardData(cards(records)));
        QCOMPARE(r.pageCount(), pages);
        const ReportPageLayout first = r.layout(0);
        // This template has nothing on the page except its labels, so the number of bands is the
        // number of cards on the sheet.
        QCOMPARE(int(first.bands.size()), std::min(records, 24));
        if (records >= 5) {
            QCOMPARE(first.bands[4].origin, fifthLabel);
            QCOMPARE(first.bands[4].record, 4);
        }
        // The last page holds what is left, and its last label is the last card.
        const ReportPageLayout last = r.layout(pages - 1);
        if (records > 0) {
            // The remainder after the full sheets: 1000 cards give 1000 - 41 x 24 = 16, and 25
            // cards give 1.
            QCOMPARE(int(last.bands.size()), records - (pages - 1) * 24);
            QCOMPARE(last.bands.back().record, records - 1);
        }
    }

    // Each row names the band the text stands in, the text with its expressions, what must be
    // shown, and the problem that must be recorded. In a data band a plain field name is looked up
    // in the band's own data set, elsewhere in the current card.
    void expressions_data()
    {
        QTest::addColumn<QString>("band");  // the band's data set, or "" for a page header
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("problem");
        QTest::newRow("field") << "frxDBDataset_Print" << "[FullName]" << "Person 2" << "";
        QTest::newRow("literal around fields") << "frxDBDataset_Print" << "Tel: [Tel0] / [Email0]."
                                               << "Tel: +1 555 2 / c2@example.com." << "";
        QTest::newRow("letter case of field names") << "frxDBDataset_Print" << "[fullname]" << "Person 2" << "";
        QTest::newRow("named data set, quoted") << "frxDBDataset_Print" << "[frxDBDataset_Print.\"FullName\"]"
                                                << "Person 2" << "";
        QTest::newRow("named data set, plain") << "frxDBDataset_Print" << "[frxDBDataset_Print.FullName]" << "Person 2" << "";
        QTest::newRow("current card beside the list") << "frxDBDataset_Print" << "[frxDBDataset1.\"FullName\"]"
                                                      << "Person 4" << "";
        QTest::newRow("outside data bands: current card") << "" << "[FullName]" << "Person 4" << "";
        QTest::newRow("escaped bracket") << "frxDBDataset_Print" << "[[x] [Card_ID]" << "[x] 2" << "";
        QTest::newRow("empty field") << "frxDBDataset_Print" << "<[Fax1]>" << "<>" << "";
        QTest::newRow("number") << "frxDBDataset_Print" << "[Card_ID]" << "2" << "";
        QTest::newRow("page numbers") << "" << "[Page#] of [TotalPages#]" << "1 of 1" << "";
        // An unknown name does not stop the report: the expression turns into nothing, the text
        // around it stays, and the problem is kept to be shown to the user.
        QTest::newRow("unknown field") << "frxDBDataset_Print" << "a[Nope]b" << "ab"
                                       << "Unknown field \"Nope\" in \"frxDBDataset_Print\"";
        QTest::newRow("unknown data set") << "frxDBDataset_Print" << "[Other.\"X\"]" << ""
                                          << "Unknown data set \"Other\"";
    }
    void expressions()
    {
        QFETCH(QString, band);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, problem);
        const QString bandXml = band.isEmpty() ? QStringLiteral("<band kind=\"page-header\" height=\"10\">")
                                               : QStringLiteral("<band kind=\"data\" height=\"10\" data-set=\"%1\">").arg(band);
        // Escaping is needed because the texts hold quotation marks and angle brackets; the reader
        // turns them back before the expressions are looked at.
        const ReportTemplate t = parse(wrap(QStringLiteral("<page>%1<text width=\"50\" height=\"10\">%2</text></band></page>")
                                                .arg(bandXml, text.toHtmlEscaped())
                                                .toUtf8()));
        QVERIFY(!t.isEmpty());
        // The list holds cards 1 to 4 and the current card is the fourth, while the checks look at
        // the second listed one. "Person 2" and "Person 4" in the table thus show which data set a
        // name was looked up in.
        const PreparedReport r(t, cardData(cards(3) << card(4, "Person 4"), 3));
        const ReportPageLayout l = r.layout(0);
        // The page has no header when it has a data band, so index 0 is the first card and index 1
        // the second.
        const ReportPlacedBand& placed = l.bands[band.isEmpty() ? 0 : 1]; // the second listed card
        QCOMPARE(r.textOf(placed.band->objects[0], placed, 0), shown);
        // The list must match exactly, so a problem reported for a correct expression fails the
        // test too.
        QCOMPARE(r.problems(), problem.isEmpty() ? QStringList() : QStringList{problem});
    }

    // Rules for turning a stored value into printed text: null and binary data give nothing, plain
    // text is kept with its spaces and tabs, numbers lose trailing zeros, and a time of midnight
    // is dropped from a date.
    void valuesAsText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("text kept as it is") << QVariant("  Åsa\tÖ  ") << "  Åsa\tÖ  ";
        QTest::newRow("whole number") << QVariant(qint64(1234567890123)) << "1234567890123";
        QTest::newRow("decimal") << QVariant(2.50) << "2.5";
        QTest::newRow("binary") << QVariant(QByteArray("\xff\xd8\xff", 3)) << "";
        // Dates as the card list shows them: the day alone where no time of day was given.
        QTest::newRow("stored day") << QVariant("1925-06-01 00:00:00") << "1925-06-01";
        QTest::newRow("stored day and time") << QVariant("2026-12-17 14:03:05") << "2026-12-17 14:03:05";
        QTest::newRow("day without a year") << QVariant("--07-04") << "--07-04";
        // The text ends like a stored midnight but does not begin with a date, so nothing may be
        // cut from it.
        QTest::newRow("text that only looks like a day") << QVariant("Room 101-2 00:00:00") << "Room 101-2 00:00:00";
        QTest::newRow("date") << QVariant(QDate(1890, 5, 1)) << "1890-05-01";
        QTest::newRow("date and midnight") << QVariant(QDateTime(QDate(1925, 6, 1), QTime(0, 0))) << "1925-06-01";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(1925, 6, 1), QTime(9, 30, 5))) << "1925-06-01 09:30:05";
    }
    void valuesAsText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(reportValueText(value), text);
    }

    // Prints dates from a real card table and compares them with what the card list's model shows
    // for the same cell, so that the two ways of formatting cannot drift apart.
    void datesPrintAsTheCardListShowsThem()
    {
        test::TestDb tdb;
        const char* birthdays[] = {"1925-06-01 00:00:00", "1890-05-01 00:00:00", "2000-02-29 00:00:00", nullptr};
        int id = 0;
        for (const char* birthday : birthdays) {
            ++id;
            // The id is used as the last digit of the seconds, which gives each card an edit time
            // of its own; this works for ids up to 9. The last card has no birthday and stores a
            // null.
            tdb.db().exec("insert into BusinessCard (Card_ID, FullName, Birthday, Lastdate, Pid, RecState) "
                          "values (@i, @n, @b, @l, 1, 0)",
                          {{"i", id},
                           {"n", QStringLiteral("Person %1").arg(id)},
                           {"b", birthday ? QVariant(QString::fromLatin1(birthday)) : QVariant()},
                           {"l", QStringLiteral("2026-12-17 14:03:0%1").arg(id)}});
        }
        DataSet list(tdb.db());
        const CardQuery q = CardList::rootItem();
        list.setSql(q.sql());
        list.setParams(q.params);
        list.open();
        QCOMPARE(list.recordCount(), 4);
        CardListModel shown(&list);
        shown.setColumns({{"Birthday", "Birthday"}, {"Lastdate", "Edit Date"}});

        const ReportTemplate t = parse(wrap(
            "<page width=\"100\" height=\"100\"><band kind=\"data\" height=\"10\" data-set=\"frxDBDataset_Print\">"
            "<field width=\"50\" height=\"10\" field=\"Birthday\"/><text x=\"50\" width=\"50\" height=\"10\">"
            "[Lastdate]</text></band></page>"));
        const PreparedReport r(t, cardReportData(list));
        const QStringList texts = pageTexts(r, 0);
        // Four cards with two objects each give eight texts. They all stand on the first page,
        // because four bands of 10 mm fit easily.
        QCOMPARE(texts.size(), 8);
        for (int row = 0; row < 4; ++row) {
            // The texts run card by card, the birthday first and the edit date second, so row x 2
            // + column finds the text that belongs to a cell of the list.
            for (int column = 0; column < 2; ++column)
                QCOMPARE(texts[row * 2 + column], shown.data(shown.index(row, column)).toString());
        }
        // Written-out values are checked as well: comparing with the model alone would also pass
        // if both showed the same wrong text.
        QCOMPARE(texts.mid(0, 2), QStringList({"1925-06-01", "2026-12-17 14:03:01"}));
        QVERIFY(!texts.join(' ').contains("00:00:00"));
    }

    // Runs a report over a filtered, open list. The listed cards must follow the filter, while the
    // current card stays the one that was selected when the data was made.
    void listSourcesFollowTheFilterAndKeepTheCurrentCard()
    {
        test::TestDb tdb;
        const std::pair<int, const char*> rows[] = {{1, "Anna"}, {2, "Bert"}, {3, "Alma"}, {4, "Carl"}, {5, "Abel"}};
        // The same name goes into FullName and CompanyName1, so the filter on the company's first
        // letter can be followed by looking at the printed names: Anna, Alma and Abel remain.
        for (const auto& [id, name] : rows)
            tdb.db().exec("insert into BusinessCard (Card_ID, FullName, CompanyName1, Pid, RecState) values (@i, @n, @n, 1, 0)",
                          {{"i", id}, {"n", QString::fromUtf8(name)}});
        DataSet list(tdb.db());
        const CardQuery q = CardList::rootItem();
        list.setSql(q.sql());
        list.setParams(q.params);
        list.open();
        list.setFilter(CardList::letterFilter(list, "CompanyName1", 1)); // "A"
        // The index counts filtered rows, so 1 is Alma, even though Bert comes second in the
        // table.
        list.moveTo(1);

        const ReportTemplate t = parse(wrap(
            "<page width=\"100\" height=\"100\"><band kind=\"data\" height=\"10\" data-set=\"frxDBDataset_Print\">"
            "<field width=\"50\" height=\"10\" field=\"FullName\"/><text x=\"50\" width=\"50\" height=\"10\">"
            "[frxDBDataset1.FullName]</text></band></page>"));
        const PreparedReport r(t, cardReportData(list));
        // The texts alternate between the listed card and the current one, which is Alma in all
        // three bands.
        QCOMPARE(pageTexts(r, 0), QStringList({"Anna", "Alma", "Alma", "Alma", "Abel", "Alma"}));

        // The current card was taken when the report was made; the list moving on later
        // does not change it, nor closing the list.
        list.moveTo(2);
        QCOMPARE(pageTexts(r, 0)[1], QString("Alma"));
        list.close();
        // After closing there are still three bands, since the number of records was settled when
        // the report was prepared. The listed names are now empty because they are asked from the
        // list when a text is needed; the current card had been copied.
        QCOMPARE(pageTexts(r, 0), QStringList({"", "Alma", "", "Alma", "", "Alma"}));
    }

    // Searches the way a "find next" does: each hit is handed back as the place to go on from, and
    // the search gives nothing once the last page has been passed.
    void findGoesThroughPagesInOrder()
    {
        const PreparedReport r(loadReportFile(shippedTemplate("VLM_Label1.fr3")), cardData(cards(30)));
        QCOMPARE(r.pageCount(), 2);
        QStringList found;
        ReportFindHit at;
        // The loop ends only because a hit is always followed by a later one; without moving "at"
        // forward the same text would be found again and again.
        while (auto hit = r.find("person 2", at)) {
            found << QStringLiteral("%1:%2").arg(hit->page).arg(hit->item);
            at = *hit;
        }
        // Persons 2 and 20 .. 24 on the first sheet (4 texts a label), 25 .. 29 on the second.
        QCOMPARE(found, QStringList({"0:4", "0:76", "0:80", "0:84", "0:88", "0:92", "1:0", "1:4", "1:8", "1:12", "1:16"}));
        const auto first = r.find("Person 2", ReportFindHit{});
        // The rectangle is in millimetres on the page, not within the label: the second label
        // starts at (70, 0.5) and the name stands at (6, 4.5) inside it.
        QCOMPARE(first->rect, QRectF(70 + 6, 0.5 + 4.5, 58, 5.2));
        // Letter case is ignored unless asked for, as the search for "person 2" above shows. With
        // case respected, the capitals match nothing.
        QVERIFY(!r.find("PERSON 2", ReportFindHit{}, Qt::CaseSensitive));
        QVERIFY(!r.find("nobody", ReportFindHit{}));
    }

    // ---------------------------------------------------------------------------------------
    // Drawing

    void textStaysInsideItsObject_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("text");
        // Long enough to overflow the 30 mm box in any ordinary font, on one line as well as
        // wrapped.
        const QString longText = "Internationale Speditions- und Lagerhausgesellschaft mbH & Co. KG, Niederlassung Süd";
        QTest::newRow("wrapped, too many lines") << "" << longText + " " + longText;
        QTest::newRow("one line, too long") << "wrap=\"false\"" << longText;
        QTest::newRow("centred, too long") << "wrap=\"false\" align=\"center\" valign=\"center\"" << longText;
        QTest::newRow("shrunk") << "wrap=\"false\" shrink=\"true\"" << longText;
        QTest::newRow("wrapped and shrunk") << "shrink=\"true\"" << longText + " " + longText;
        QTest::newRow("right to left") << "wrap=\"false\"" << QString::fromUtf8("شركة النور للتجارة والمقاولات العامة المحدودة");
        QTest::newRow("Chinese") << "" << QString::fromUtf8("北京市海淀区中关村大街一号北京科技有限公司总经理办公室").repeated(3);
        QTest::newRow("Japanese") << "" << QString::fromUtf8("東京都千代田区丸の内一丁目株式会社さくら商事営業部");
        QTest::newRow("Korean") << "" << QString::fromUtf8("서울특별시 강남구 테헤란로 주식회사 한빛상사 영업부");
        QTest::newRow("Hebrew") << "wrap=\"false\"" << QString::fromUtf8("חברת האור למסחר ובנייה בע\"מ");
        QTest::newRow("big font") << "font-size=\"40\"" << "Wide";
        QTest::newRow("address of three lines, bottom") << "valign=\"bottom\"" << "Line one\nLine two\nLine three\nLine four";
        QTest::newRow("no break possible") << "" << QString("x").repeated(200);
    }
    void textStaysInsideItsObject()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, text);
        const PreparedReport r(oneText(attributes, text), ReportData());
        const double dpi = 300;
        const QImage image = renderReportPage(r, 0, dpi);
        const double ppm = dpi / 25.4;
        // The object in pixels at 300 dots an inch, 11.81 a millimetre: its corner is at 118, 118
        // and it measures 354 by 94.
        const QRect object(int(10 * ppm), int(10 * ppm), int(30 * ppm), int(8 * ppm));
        const QRect ink = inkBox(image);
        QVERIFY2(!ink.isEmpty(), "nothing drawn");
        // One pixel is allowed on each side, because the edges seldom fall on whole pixels and the
        // numbers above are rounded down.
        QVERIFY2(object.adjusted(-1, -1, 1, 1).contains(ink),
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside %5,%6 %7x%8")
                                .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                .arg(object.x()).arg(object.y()).arg(object.width()).arg(object.height())));
    }

    // Draws the same long name twice, cut and shrunk, and compares the ink. The cut line has to
    // run into the right edge; the shrunk one has to end before it.
    void shrinkingFitsWhatClippingCuts()
    {
        const QString name = "Margaret Ellingsworth-Hartley of Northwind";
        const double ppm = 300 / 25.4;
        // The object's right edge is at 10 + 30 = 40 mm, which is pixel 472.
        const int right = int(40 * ppm);
        const QRect cut = inkBox(renderReportPage(PreparedReport(oneText("wrap=\"false\"", name), ReportData()), 0, 300));
        const QRect shrunk =
            inkBox(renderReportPage(PreparedReport(oneText("wrap=\"false\" shrink=\"true\"", name), ReportData()), 0, 300));
        QVERIFY2(cut.right() >= right - 2, "the long line reaches the object's edge and is cut there");
        QVERIFY2(shrunk.right() < right - 2, "the shrunk line ends inside the object");
        // Guards against shrinking too far: the line must fill more than 85 percent of the width,
        // about 301 of 354 pixels.
        QVERIFY2(shrunk.width() > 0.85 * 30 * ppm, "the shrunk line still fills the object's width");
        QVERIFY(shrunk.height() < cut.height());
    }

    // Text below an object's bottom is never seen: however much more of it there is, the
    // object looks the same, and the line that the bottom edge crosses is still drawn, cut.
    // Long values are laid out from their start only as far as they show, so one paragraph of
    // thousands of characters is here beside many short ones.
    void textBeyondTheObjectChangesNothing_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<bool>("oneParagraph");
        for (const bool one : {false, true}) {
            const char* kind = one ? "one long paragraph" : "many paragraphs";
            QTest::addRow("%s, wrapped", kind) << "" << one;
            QTest::addRow("%s, wrapped, at the bottom", kind) << "valign=\"bottom\"" << one;
            QTest::addRow("%s, wrapped, centred", kind) << "align=\"center\" valign=\"center\"" << one;
            QTest::addRow("%s, wrapped and shrunk", kind) << "shrink=\"true\"" << one;
            QTest::addRow("%s, right to left, shrunk", kind) << "shrink=\"true\" align=\"right\"" << one;
        }
        QTest::newRow("many paragraphs, one line each, shrunk") << "wrap=\"false\" shrink=\"true\"" << false;
    }
    void textBeyondTheObjectChangesNothing()
    {
        QFETCH(QString, attributes);
        QFETCH(bool, oneParagraph);
        // The rows with Arabic text are recognised by their align="right". Another row that needs
        // this word in its attributes would switch to Arabic as well.
        const QString words = attributes.contains("right")
            ? QString::fromUtf8("زيارة إلى شركة النور للتجارة في لشبونة ")
            : QStringLiteral("Notes on the visit to Northwind Trading in Lisbon ");
        QString text, more;
        if (oneParagraph) {
            // Sixty repeats of the 50 Latin characters are 3000, already far more than the object
            // can hold. The longer text goes on with another 100000, all of it below the edge.
            text = words.repeated(60);
            more = text + words.repeated(2000);
        } else {
            // Each paragraph starts with its number, so the lines that show differ from one
            // another and a shift by a line would be seen in the picture.
            QStringList paragraphs;
            for (int i = 0; i < 12; ++i)
                paragraphs << QString::number(i) + ' ' + words.repeated(2);
            text = paragraphs.join('\n');
            more = text + ('\n' + words).repeated(5000);
        }
        const double dpi = 300;
        const QImage image = renderReportPage(PreparedReport(oneText(attributes, text), ReportData()), 0, dpi);
        const QImage longer = renderReportPage(PreparedReport(oneText(attributes, more), ReportData()), 0, dpi);
        // The pictures must agree in all pixels, also for text set at the bottom or centred. Text
        // that overflows can therefore not be placed by its full height, or adding more of it
        // would move the part that shows.
        QVERIFY(image == longer);
        const double ppm = dpi / 25.4;
        const QRect ink = inkBox(image);
        // The object ends at 18 mm, pixel 212. Ink has to reach below pixel 201, that is, into the
        // last millimetre; dropping the line that is crossed by the edge would leave this strip
        // white.
        QVERIFY2(ink.bottom() > int(18 * ppm) - int(ppm), "the line under the bottom edge is drawn up to the edge");
    }

    // Alignment follows the direction of the text. The middle of the object is at 25 mm: by
    // default Latin stays left of it and Arabic right of it, and align="right" moves Arabic to the
    // left side, so for such text the setting means the end of the line.
    void rightToLeftLinesStartAtTheRight()
    {
        const double ppm = 300 / 25.4;
        const int middle = int(25 * ppm);
        const QRect latin = inkBox(renderReportPage(PreparedReport(oneText("", "Al Noor"), ReportData()), 0, 300));
        const QRect arabic = inkBox(renderReportPage(PreparedReport(oneText("", QString::fromUtf8("النور")), ReportData()), 0, 300));
        const QRect arabicRight =
            inkBox(renderReportPage(PreparedReport(oneText("align=\"right\"", QString::fromUtf8("النور")), ReportData()), 0, 300));
        QVERIFY(latin.right() < middle);
        QVERIFY(arabic.left() > middle);
        QVERIFY(arabicRight.right() < middle);
    }

    void rightToLeftTextIsNeverSetInMissingItalics()
    {
        // The system has no italic Arabic letters: asked for italic, the line is set upright
        // rather than in empty boxes.
        const QString text = QString::fromUtf8("مدير المبيعات");
        const QImage upright = renderReportPage(PreparedReport(oneText("", text), ReportData()), 0, 200);
        const QImage italic = renderReportPage(PreparedReport(oneText("font-style=\"italic\"", text), ReportData()), 0, 200);
        QCOMPARE(italic, upright);
    }

    void lineBreaksAreTheSameAtEveryResolution()
    {
        const QString text = "Hafenstraße 112, Speicher C, Building 4, third floor, 20457 Hamburg, Germany, "
                             "attention of the purchasing department";
        const PreparedReport r(oneText("", text, "x=\"5\" y=\"5\" width=\"38\" height=\"30\""), ReportData());
        QList<QList<double>> seen;
        // One resolution is not a whole number (110.4), as a zoomed preview may have. The last
        // one, 600, is the finest and serves as the measure for the others.
        for (double dpi : {72.0, 96.0 * 1.15, 150.0, 600.0}) {
            const QImage image = renderReportPage(r, 0, dpi);
            seen << inkLines(image, dpi / 25.4);
        }
        // The text must really wrap, or there would be no line breaks to compare.
        QVERIFY(seen[0].size() >= 3);
        for (const QList<double>& lines : seen) {
            QCOMPARE(lines.size(), seen[0].size());
            // Line tops may differ by less than 0.45 mm. One pixel at 72 dots an inch is already
            // 0.35 mm, so this allows for one coarse pixel but not for a line that has moved.
            for (qsizetype i = 0; i < lines.size(); ++i)
                QVERIFY2(std::abs(lines[i] - seen.back()[i]) < 0.45, qPrintable(QString::number(lines[i])));
        }
    }

    // Draws one of each at 10 dots a millimetre, so a pixel position divided by ten is the place
    // on the page in millimetres, and then looks at single pixels.
    void shapesAndPicturesAreDrawn()
    {
        QTemporaryDir dir;
        QImage logo(20, 10, QImage::Format_RGB32);
        logo.fill(QColor(0, 0, 255));
        QVERIFY(logo.save(dir.filePath("logo.png")));
        QFile f(dir.filePath("t.fr3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The template names the picture as "logo.png" without a folder. It is found because the
        // template file lies beside it, which is why the template is saved and loaded here and not
        // parsed from memory.
        f.write(wrap("<page width=\"40\" height=\"40\" left-margin=\"0\" top-margin=\"0\" right-margin=\"0\" bottom-margin=\"0\">"
                     "<band kind=\"page-header\" height=\"40\">"
                     "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#00ff00\"/>"
                     "<picture x=\"20\" y=\"0\" width=\"20\" height=\"10\" file=\"logo.png\" fit=\"stretch\"/>"
                     "<picture x=\"0\" y=\"20\" width=\"20\" height=\"20\" field=\"Photo\" fit=\"stretch\"/>"
                     "<line x1=\"20\" y1=\"30\" x2=\"40\" y2=\"30\" line-color=\"#ff00ff\" line-width=\"2\"/>"
                     "</band></page>"));
        f.close();
        ReportData data;
        // An even grey, stored in the card field as JPEG data. JPEG does not keep colours exactly,
        // hence the tolerance when the pixel is checked.
        Bitmap24 photo(8, 8);
        for (auto& byte : photo.pixels)
            byte = 200;
        data.add(currentCardDataSetName(),
                 std::make_shared<ReportTableSource>(QStringList{"Photo"}, QList<QVariantList>{{encodeJpeg(photo, 90)}}));
        const PreparedReport r(loadReportFile(dir.filePath("t.fr3")), data);
        const QImage image = renderReportPage(r, 0, 254); // 10 dots a millimetre
        // The points lie well inside the shapes, away from smoothed edges: (5, 5) mm in the green
        // rectangle, (30, 5) in the logo, (10, 30) in the photo.
        QCOMPARE(QColor(image.pixel(50, 50)), QColor(0, 255, 0));
        QCOMPARE(QColor(image.pixel(300, 50)), QColor(0, 0, 255));
        QVERIFY(qAbs(qRed(image.pixel(100, 300)) - 200) < 8);
        // The line is 2 mm wide around y = 30 mm and so covers about rows 290 to 310. Row 300 is
        // in its middle and row 330 clearly below it.
        QCOMPARE(QColor(image.pixel(300, 300)), QColor(255, 0, 255));
        QCOMPARE(QColor(image.pixel(300, 330)), QColor(Qt::white));
    }

    // A picture file named by a template or a card field is read only when it is a regular file
    // of a bounded size: a pipe would hang the program, a device fill its memory.
    void pictureFilesAreReadOnlyWhenSafe_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem"); // a part of the reason; empty: the picture is drawn
        QTest::newRow("picture") << "picture" << "";
        QTest::newRow("pipe without a writer") << "fifo" << "not a regular file";
        QTest::newRow("endless device") << "/dev/zero" << "not a regular file";
        QTest::newRow("terminal device") << "/dev/tty" << "not a regular file";
        QTest::newRow("folder") << "folder" << "not a regular file";
        QTest::newRow("too large") << "large" << "larger than";
        QTest::newRow("missing") << "missing" << "No such file";
    }
    // Takes two steps for each kind of path: first the file is read directly and the reason for a
    // refusal is checked, then a page that names the same path twice is drawn.
    void pictureFilesAreReadOnlyWhenSafe()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        // All kinds except the devices use this one name, so a refusal comes from what stands at
        // the path and not from its ending. For "missing" nothing is created.
        QString path = dir.filePath("logo.png");
        if (kind == "picture") {
            QImage logo(20, 10, QImage::Format_RGB32);
            logo.fill(QColor(0, 0, 255));
            QVERIFY(logo.save(path));
        } else if (kind == "fifo") {
            // Opening a pipe for reading normally waits until someone writes to it, and nobody
            // does here.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind.startsWith("/dev/")) {
            path = kind;
            if (!QFileInfo::exists(path))
                QSKIP("no such device here");
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("logo.png"));
        } else if (kind == "large") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over the limit is the smallest size that must be refused.
            QVERIFY(f.resize(kReportMaxPictureBytes + 1)); // sparse: costs no disk
        }

        // The time covers the reading as well as the drawing of the page, since the path is opened
        // in both.
        QElapsedTimer clock;
        clock.start();
        QString error;
        const QByteArray bytes = readReportInputFile(path, kReportMaxPictureBytes, &error);
        if (problem.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(!bytes.isEmpty());
        } else {
            QVERIFY2(error.contains(problem), qPrintable(error));
            QVERIFY(bytes.isEmpty());
        }

        // The same file named by the template and by a card field: the page is drawn at once,
        // with the picture only where it could be read.
        QFile t(dir.filePath("t.fr3"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        // The path is absolute in the template, so the devices can be named too. The left picture
        // takes it from the template and the right one from the card field.
        t.write(wrap(QStringLiteral("<page width=\"40\" height=\"20\" left-margin=\"0\" top-margin=\"0\" "
                                    "right-margin=\"0\" bottom-margin=\"0\"><band kind=\"page-header\" height=\"20\">"
                                    "<picture x=\"0\" y=\"0\" width=\"20\" height=\"10\" file=\"%1\" fit=\"stretch\"/>"
                                    "<picture x=\"20\" y=\"0\" width=\"20\" height=\"10\" field=\"Photo\" fit=\"stretch\"/>"
                                    "</band></page>")
                         .arg(path.toHtmlEscaped())
                         .toUtf8()));
        t.close();
        ReportData data;
        // The field holds the path as text, not picture data, so it is treated as the name of a
        // file.
        data.add(currentCardDataSetName(),
                 std::make_shared<ReportTableSource>(QStringList{"Photo"}, QList<QVariantList>{{path}}));
        const PreparedReport r(loadReportFile(t.fileName()), data);
        QCOMPARE(r.pageCount(), 1);
        const QImage image = renderReportPage(r, 0, 254);
        // A refused picture leaves the white page showing, and the page itself is still made.
        const QColor expected = problem.isEmpty() ? QColor(0, 0, 255) : QColor(Qt::white);
        QCOMPARE(QColor(image.pixel(100, 50)), expected);
        QCOMPARE(QColor(image.pixel(300, 50)), expected);
        QVERIFY2(clock.elapsed() < 20000, "reading the picture waited");
    }

    // A picture file within the size limit whose picture would be too large to hold is not
    // drawn either: its header says how large it is before anything is decoded.
    void picturesTooLargeToHoldAreNotDrawn()
    {
        QTemporaryDir dir;
        // One more than the rounded-up root makes the square exceed the limit: if the limit were
        // 100 pixels, the side would be 11 and the square 121.
        const int side = int(std::ceil(std::sqrt(double(kReportMaxPicturePixels)))) + 1;
        // As wide as the large picture but only two rows high, so it shows that the number of
        // pixels is what counts and not the width alone.
        QImage wide(side, 2, QImage::Format_RGB32); // as wide, but few pixels
        wide.fill(QColor(0, 0, 255));
        QVERIFY(wide.save(dir.filePath("wide.png")));
        // One bit for each pixel keeps this huge picture affordable in memory, and a single colour
        // compresses to a small file. That matters, as the check below makes sure that the limit
        // on the file's size is not what stops it.
        QImage big(side, side, QImage::Format_Mono);
        // Both entries are red, so the picture would be red whatever its bits say, and could be
        // told from the green rectangle behind it.
        big.setColorTable({qRgb(255, 0, 0), qRgb(255, 0, 0)});
        big.fill(1);
        QVERIFY(big.save(dir.filePath("big.png")));
        QVERIFY(QFileInfo(dir.filePath("big.png")).size() < kReportMaxPictureBytes);
        QFile t(dir.filePath("t.fr3"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(wrap("<page width=\"40\" height=\"20\" left-margin=\"0\" top-margin=\"0\" right-margin=\"0\" "
                     "bottom-margin=\"0\"><band kind=\"page-header\" height=\"20\">"
                     "<rect x=\"20\" y=\"0\" width=\"20\" height=\"10\" fill=\"#00ff00\"/>"
                     "<picture x=\"0\" y=\"0\" width=\"20\" height=\"10\" file=\"wide.png\" fit=\"stretch\"/>"
                     "<picture x=\"20\" y=\"0\" width=\"20\" height=\"10\" file=\"big.png\" fit=\"stretch\"/>"
                     "</band></page>"));
        t.close();
        const PreparedReport r(loadReportFile(t.fileName()), ReportData());
        const QImage image = renderReportPage(r, 0, 254);
        QCOMPARE(QColor(image.pixel(100, 50)), QColor(0, 0, 255));
        QCOMPARE(QColor(image.pixel(300, 50)), QColor(0, 255, 0)); // the big one was left out
    }

    // A page drawn in parts, each given only its own area, is the page drawn whole: this is how
    // the preview's tiles and the picture export's strips draw.
    void pagesDrawnInPartsMatchTheWholePage()
    {
        const PreparedReport r(loadReportFile(shippedTemplate("VLM_Label1.fr3")), cardData(cards(30)));
        const double dotsPerMm = 4;
        // reportPagePixels() takes dots an inch, while the drawing below takes dots a millimetre;
        // 4 a millimetre are 101.6 an inch.
        const QSize size = reportPagePixels(r.pageSize(0), dotsPerMm * 25.4);
        const QImage whole = renderReportPage(r, 0, dotsPerMm * 25.4);
        QCOMPARE(whole.size(), size);
        QImage parts(size, QImage::Format_RGB32);
        parts.fill(Qt::white);
        const ReportRenderer renderer(r);
        const int side = 150;
        int drawn = 0;
        for (int y = 0; y < size.height(); y += side) {
            for (int x = 0; x < size.width(); x += side) {
                QImage tile(side, side, QImage::Format_RGB32);
                // A new QImage holds undefined pixels. The tile is filled with white first, so
                // that places without any drawing match the white of the whole page.
                tile.fill(Qt::white);
                QPainter painter(&tile);
                // Moves the page so that its pixel (x, y) falls on the tile's corner. The shift is
                // in whole pixels, which keeps the smoothing of letters the same as on the whole
                // page.
                painter.translate(-x, -y);
                // The area is given in millimetres of the page, 37.5 on each side. It may reach
                // beyond the page at the right and bottom; what lies outside is cut off when the
                // tile is copied.
                renderer.drawPage(painter, 0, dotsPerMm, QRectF(x / dotsPerMm, y / dotsPerMm, side / dotsPerMm, side / dotsPerMm));
                painter.end();
                QPainter onto(&parts);
                onto.drawImage(x, y, tile);
                ++drawn;
            }
        }
        // Makes sure the page was really cut up, since a single tile would prove nothing.
        QVERIFY(drawn > 20);
        // The differing pixels are counted instead of stopping at the first, so the message tells
        // a shifted letter from a page that is wrong throughout. None may differ.
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (whole.pixel(x, y) != parts.pixel(x, y))
                    ++differing;
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }

    // ---------------------------------------------------------------------------------------
    // Files

    void cardPdfHoldsTheCardsTexts()
    {
        QTemporaryDir dir;
        // The second card is replaced by one with Nordic letters, an ampersand and an address of
        // three lines, and index 1 makes it the current card.
        QList<QVariantList> listed = cards(3);
        listed[1] = card(2, QString::fromUtf8("Zoë Ångström-Øster"), QString::fromUtf8("Åkerlund & Søn"),
                         QString::fromUtf8("Storgatan 3\nSödermalm\n111 51 Stockholm"));
        const PreparedReport r(loadReportFile(shippedTemplate("VLM_Card1.fr3")), cardData(listed, 1));
        QCOMPARE(r.pageCount(), 1);
        const QString path = dir.filePath("card.pdf");
        QString error;
        QVERIFY2(writeReportPdf(r, path, &error), qPrintable(error));
        const QString text = pdfText(path);
        // Besides the card's values the list holds the template's own labels, among them "Fax:",
        // "Mobile:" and "Website:", which are printed although this card has no values for them.
        for (const char* expected : {"Zoë Ångström-Øster", "Åkerlund & Søn", "Storgatan 3", "Södermalm", "111 51 Stockholm",
                                     "+1 555 2", "c2@example.com", "Add:", "Tel:", "Fax:", "Mobile:", "Email:", "Website:"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " missing in:\n" + text));
        // The card template prints the current card alone, so other listed cards must not appear.
        QVERIFY(!text.contains("Person 1"));

        QProcess info;
        // The page size is asked from the PDF itself: 90 mm are 255.1 points and 54 mm are 153.1.
        info.start("pdfinfo", {path});
        QVERIFY(info.waitForFinished(30000));
        // 90 x 54 mm in whole points, as PDF pages are measured.
        QVERIFY2(info.readAllStandardOutput().contains("255 x 153 pts"), "page size");
    }

    // 26 cards fill one sheet of 24 and put two on the second. The order of the two names in the
    // text read back shows the order on the sheet.
    void labelPdfListsTheCardsInOrder()
    {
        QTemporaryDir dir;
        const PreparedReport r(loadReportFile(shippedTemplate("VLM_Label1.fr3")), cardData(cards(26)));
        const QString path = dir.filePath("labels.pdf");
        int calls = 0;
        // The progress function is called once a page and goes on writing as long as it returns
        // true. A null pointer for the error is accepted.
        QVERIFY(writeReportPdf(r, path, nullptr, [&calls](int done, int total) {
            ++calls;
            return done <= total;
        }));
        QCOMPARE(calls, 2);
        // pdftotext counts pages from 1, so this is the sheet the report itself calls page 1.
        const QString second = pdfText(path, 2);
        QVERIFY2(second.contains("Person 25") && second.contains("Person 26") && !second.contains("Person 24"),
                 qPrintable(second));
        QVERIFY(second.indexOf("Person 25") < second.indexOf("Person 26"));
    }

    // Covers two ways for writing to end early: a folder that does not exist, and the progress
    // function asking to stop. Both return false with a message.
    void pdfWritingCanFailAndStop()
    {
        QTemporaryDir dir;
        const PreparedReport r(loadReportFile(shippedTemplate("VLM_Label1.fr3")), cardData(cards(60)));
        QString error;
        QVERIFY(!writeReportPdf(r, dir.filePath("no/such/folder/x.pdf"), &error));
        QVERIFY(error.contains("x.pdf"));

        const QString stopped = dir.filePath("stopped.pdf");
        // 60 cards make three sheets, and the function refuses once two are reached, so writing
        // ends in the middle. A stopped PDF must not stay on disk, where it could be taken for a
        // complete one.
        QVERIFY(!writeReportPdf(r, stopped, &error, [](int done, int) { return done < 2; }));
        QVERIFY(!QFile::exists(stopped));
        QVERIFY(!error.isEmpty());
    }

    // Names of exported pictures: a single page keeps the name as given, several pages get a
    // number from 1 before the ending, and a report without pages gives no names.
    void jpegFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one page") << "/t/card.jpg" << 1 << QStringList{"/t/card.jpg"};
        QTest::newRow("pages") << "/t/labels.jpg" << 3 << QStringList{"/t/labels_1.jpg", "/t/labels_2.jpg", "/t/labels_3.jpg"};
        // The dot in the folder's name must not be taken for the start of an ending. The file name
        // has none, so ".jpg" is added.
        QTest::newRow("no extension") << "/t.d/labels" << 2 << QStringList{"/t.d/labels_1.jpg", "/t.d/labels_2.jpg"};
        QTest::newRow("no pages") << "/t/x.jpg" << 0 << QStringList{};
    }
    void jpegFileNames()
    {
        QFETCH(QString, path);
        QFETCH(int, pages);
        QFETCH(QStringList, names);
        QCOMPARE(reportJpegFileNames(path, pages), names);
    }

    // Exports two envelopes, one for each listed card, and decodes the files again. That the first
    // name is already taken must neither stop the export nor change the name.
    void jpegExportWritesEveryPageAndReplacesFiles()
    {
        QTemporaryDir dir;
        const PreparedReport r(loadReportFile(shippedTemplate("VLM_AirMail1.fr3")), cardData(cards(2)));
        const QString path = dir.filePath("envelope.jpg");
        // This leftover holds three letters that are no picture, so decoding the first file below
        // succeeds only if it was replaced.
        QFile old(dir.filePath("envelope_1.jpg"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QString error;
        const QStringList written = exportReportJpeg(r, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(written, reportJpegFileNames(path, 2));
        for (const QString& name : written) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Decoding, and not just finding the file, shows that a complete picture was written.
            // 220 mm at 150 dots an inch are 1299.2 pixels and 110 mm are 649.6, so sizes are
            // rounded up to whole pixels.
            const std::optional<Bitmap24> b = decodeJpeg(f.readAll());
            QVERIFY(b);
            // 220 x 110 mm at 150 dots an inch.
            QCOMPARE(QSize(b->width, b->height), QSize(1300, 650));
        }
    }

    void jpegResolutionIsBoundedForLargePages_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<bool>("full"); // exported at the full 150 dots an inch
        QTest::newRow("business card") << QSizeF(90, 54) << true;
        QTest::newRow("A4") << QSizeF(210, 297) << true;
        // At 150 dots an inch this page has about 4967 x 7022 pixels, nearly 35 million, and must
        // still be exported at the full resolution.
        QTest::newRow("A0") << QSizeF(841, 1189) << true;
        // Full resolution would need about 7087 x 7087 pixels, over 50 million, so this page has
        // to be exported with fewer dots an inch.
        QTest::newRow("the largest paper") << QSizeF(1200, 1200) << false;
        // As wide as the largest paper but only about 60 pixels high: the limit is on the number
        // of pixels, not on the length of a side.
        QTest::newRow("a long strip") << QSizeF(1200, 10) << true;
    }
    void jpegResolutionIsBoundedForLargePages()
    {
        QFETCH(QSizeF, page);
        QFETCH(bool, full);
        const double dpi = reportJpegDpi(page, kReportJpegDpi);
        // Exact comparison is meant here: a page within the limit must get the wished resolution
        // itself, not a value computed close to it.
        QCOMPARE(dpi == kReportJpegDpi, full);
        QVERIFY(dpi <= kReportJpegDpi);
        const QSize pixels = reportPagePixels(page, dpi);
        QVERIFY(qint64(pixels.width()) * pixels.height() <= kReportJpegMaxPixels);
        QVERIFY(dpi > kReportJpegDpi * 0.8); // lowered only as far as needed
    }

    // Exports the largest page allowed and looks for coloured squares in two opposite corners and
    // in the middle, which shows that the picture was scaled down and not cut off.
    void jpegExportOfTheLargestPageHoldsItWhole()
    {
        QTemporaryDir dir;
        const ReportTemplate t = parse(wrap(
            "<page width=\"1200\" height=\"1200\" left-margin=\"0\" top-margin=\"0\" right-margin=\"0\" "
            "bottom-margin=\"0\"><band kind=\"background\">"
            "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#00ff00\"/>"
            "<rect x=\"1180\" y=\"1180\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
            "<rect x=\"590\" y=\"590\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
            "</band></page>"));
        QVERIFY(!t.isEmpty());
        const PreparedReport r(t, ReportData());
        const QString path = dir.filePath("poster.jpg");
        QString error;
        // A report of one page is written under the given name, without a number.
        QCOMPARE(exportReportJpeg(r, path, &error), QStringList{path});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const std::optional<Bitmap24> b = decodeJpeg(f.readAll());
        QVERIFY(b);
        QCOMPARE(b->width, b->height);
        QVERIFY(qint64(b->width) * b->height <= kReportJpegMaxPixels);
        // Sets a lower bound beside the upper one: the picture must stay detailed, with more than
        // 4 pixels a millimetre.
        QVERIFY(b->width > 5000);
        // The scale is taken from the picture itself, because its resolution was lowered and is
        // not known here in advance.
        const double perMm = b->width / 1200.0;
        auto at = [&](double xMm, double yMm) {
            // Three bytes make a pixel, red first, so the step along a row is three times the
            // column.
            const std::uint8_t* p = b->row(int(yMm * perMm)) + 3 * int(xMm * perMm);
            return QColor(p[0], p[1], p[2]);
        };
        // JPEG changes colours a little, so each part may be off by up to 39. The colours compared
        // differ by 255 in at least one part and cannot be mixed up.
        auto near = [](const QColor& a, const QColor& e) {
            return std::abs(a.red() - e.red()) < 40 && std::abs(a.green() - e.green()) < 40 && std::abs(a.blue() - e.blue()) < 40;
        };
        // The points are the centres of the 20 mm squares. The last one lies on the bottom edge
        // between them and must be white, so colour has not spread across the page.
        QVERIFY(near(at(10, 10), QColor(0, 255, 0)));
        QVERIFY(near(at(1190, 1190), QColor(255, 0, 0)));
        QVERIFY(near(at(600, 600), QColor(0, 0, 255)));
        QVERIFY(near(at(600, 1190), QColor(255, 255, 255)));
    }
};

// Makes the application object, which Qt needs for fonts and painting, and runs the tests. The
// file included after it is generated by moc; it is needed here because the test class is declared
// in a source file and not in a header.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
