// The Excel 97-2003 writer, checked by reading its files back with FreeXL: cell kinds, Unicode
// texts long enough to run over record boundaries, many distinct texts, worksheets past the
// format's row limit, and files large enough for the extended allocation table. FreeXL follows
// a text over two string records at most; texts up to a cell's 32,767 characters, which take
// up to five, are read back with the program's own reader and their records checked one by one.

#include "interchange/CompoundFile.h"
#include "interchange/WorkbookReaders.h"
#include "interchange/XlsWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <freexl.h>

using namespace vlm;

namespace {

// A workbook opened with FreeXL for the duration of a test.
class FreeXl {
public:
    explicit FreeXl(const QString& path) { m_rc = freexl_open(QFile::encodeName(path).constData(), &m_handle); }
    ~FreeXl()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    bool ok() const { return m_rc == FREEXL_OK; }
    unsigned sheetCount() const
    {
        unsigned count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        return count;
    }
    QString sheetName(unsigned short i) const
    {
        const char* name = nullptr;
        freexl_get_worksheet_name(m_handle, i, &name);
        return QString::fromUtf8(name);
    }
    // Rows and columns of a worksheet.
    std::pair<unsigned, unsigned short> select(unsigned short sheet)
    {
        freexl_select_active_worksheet(m_handle, sheet);
        unsigned rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(m_handle, &rows, &cols);
        return {rows, cols};
    }
    FreeXL_CellValue cell(unsigned row, unsigned short col)
    {
        FreeXL_CellValue v;
        v.type = FREEXL_CELL_NULL;
        freexl_get_cell_value(m_handle, row, col, &v);
        return v;
    }
    QString text(unsigned row, unsigned short col)
    {
        const FreeXL_CellValue v = cell(row, col);
        return v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_DATE
                || v.type == FREEXL_CELL_DATETIME
            ? QString::fromUtf8(v.value.text_value)
            : QString();
    }

private:
    const void* m_handle = nullptr;
    int m_rc = -1;
};

} // namespace

class TestXlsWriter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString save(const QByteArray& bytes)
    {
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("w%1.xls").arg(++n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void cellsKeepTheirKinds()
    {
        XlsWriter w;
        w.addSheet(QStringLiteral("Cards"));
        w.addRow({XlsCell::ofHeading("Card_ID"), XlsCell::ofHeading("Name"), XlsCell::ofHeading("Birthday"),
                  XlsCell::ofHeading("Edit Date"), XlsCell::ofHeading("Rate")});
        w.addRow({XlsCell::ofNumber(42), XlsCell::ofText(QString::fromUtf8("Zoë 山田 \u20AC")),
                  XlsCell::ofDate(QDateTime(QDate(1985, 4, 12), QTime(0, 0)), false),
                  XlsCell::ofDate(QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5)), true), XlsCell::ofNumber(2.5)});
        w.addRow({XlsCell(), XlsCell::ofText("second\nline")});
        FreeXl x(save(w.finish()));
        QVERIFY(x.ok());
        QCOMPARE(x.sheetCount(), 1u);
        QCOMPARE(x.sheetName(0), QString("Cards"));
        QCOMPARE(x.select(0), std::make_pair(3u, (unsigned short)5));
        QCOMPARE(x.text(0, 2), QString("Birthday"));
        QCOMPARE(x.cell(1, 0).type, (unsigned char)FREEXL_CELL_INT);
        QCOMPARE(x.cell(1, 0).value.int_value, 42);
        QCOMPARE(x.text(1, 1), QString::fromUtf8("Zoë 山田 \u20AC"));
        QCOMPARE(x.cell(1, 2).type, (unsigned char)FREEXL_CELL_DATE);
        QCOMPARE(x.text(1, 2), QString("1985-04-12"));
        QCOMPARE(x.cell(1, 3).type, (unsigned char)FREEXL_CELL_DATETIME);
        QCOMPARE(x.text(1, 3), QString("2024-03-15 14:30:05"));
        QCOMPARE(x.cell(1, 4).type, (unsigned char)FREEXL_CELL_DOUBLE);
        QCOMPARE(x.cell(1, 4).value.double_value, 2.5);
        QCOMPARE(x.cell(2, 0).type, (unsigned char)FREEXL_CELL_NULL);
        QCOMPARE(x.text(2, 1), QString("second\nline"));
    }

    void textsRunOverRecordBoundaries()
    {
        // Two-byte characters across the 8,224-byte record limit, thousands of distinct texts
        // (the string index has many buckets), and texts beyond what a cell keeps.
        const QString wide = QString(8221, QChar(0x5C71));
        const QString latin = QString(16000, QLatin1Char('x'));
        XlsWriter w;
        w.addSheet(QStringLiteral("T"));
        w.addRow({XlsCell::ofText(wide), XlsCell::ofText(latin), XlsCell::ofText(wide.left(8000))});
        for (int i = 0; i < 5000; ++i)
            w.addRow({XlsCell::ofText(QStringLiteral("text %1 ").arg(i) + QString(i % 50, QChar(0xE9))),
                      XlsCell::ofText(QStringLiteral("same"))});
        FreeXl x(save(w.finish()));
        QVERIFY(x.ok());
        QCOMPARE(x.select(0).first, 5001u);
        QCOMPARE(x.text(0, 0), wide);
        QCOMPARE(x.text(0, 1), latin);
        QCOMPARE(x.text(0, 2), wide.left(8000));
        for (int i : {0, 1, 777, 4999})
            QCOMPARE(x.text(unsigned(i) + 1, 0), QStringLiteral("text %1 ").arg(i) + QString(i % 50, QChar(0xE9)));
        QCOMPARE(x.text(5000, 1), QString("same"));
    }

    void textsUpToTheCellLimitAreKeptWhole_data()
    {
        // Texts over up to five string records, after a short text so they start part-way into
        // a record; the cut never splits a character made of two UTF-16 units.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const int limit = XlsWriter::kMaxTextLength;
        const QString pair = QString::fromUtf8("\U0001F600");
        QTest::newRow("Latin-1 at the limit") << QString(limit, QChar(0xE9)) << QString(limit, QChar(0xE9));
        QTest::newRow("two-byte at the limit") << QString(limit, QChar(0x5C71)) << QString(limit, QChar(0x5C71));
        QTest::newRow("Latin-1 past the limit") << QString(limit + 1, QLatin1Char('a')) << QString(limit, QLatin1Char('a'));
        QTest::newRow("a pair across the limit") << QString(limit - 1, QLatin1Char('a')) + pair
                                                 << QString(limit - 1, QLatin1Char('a'));
        QTest::newRow("a pair at the end") << QString(limit - 2, QLatin1Char('a')) + pair
                                           << QString(limit - 2, QLatin1Char('a')) + pair;
    }
    void textsUpToTheCellLimitAreKeptWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        XlsWriter w;
        w.addSheet(QStringLiteral("T"));
        w.addRow({XlsCell::ofText(QStringLiteral("short")), XlsCell::ofText(text), XlsCell::ofText(QStringLiteral("after"))});
        w.addRow({XlsCell::ofText(text + QStringLiteral("!"))});
        const QByteArray file = w.finish();
        const Worksheet sheet = readWorkbookFile(save(file));
        QCOMPARE(sheet.displayText(1, 2).size(), kept.size());
        QCOMPARE(sheet.displayText(1, 2), kept);
        QCOMPARE(sheet.displayText(1, 3), QString("after"));
        QCOMPARE(sheet.displayText(2, 1), XlsWriter::cutText(text + QStringLiteral("!")));

        // Record by record: none longer than the format allows, and each CONTINUE of the
        // string table that carries on a text's characters starts with a flags byte (0 or 1).
        const std::optional<QByteArray> stream = compoundFileStream(file, {QStringLiteral("Workbook")});
        QVERIFY(stream);
        int continues = 0;
        for (qsizetype at = 0; at + 4 <= stream->size();) {
            const quint16 type = quint8(stream->at(at)) | quint8(stream->at(at + 1)) << 8;
            const quint16 length = quint8(stream->at(at + 2)) | quint8(stream->at(at + 3)) << 8;
            QVERIFY(length <= 8224);
            if (type == 0x003C) {
                ++continues;
                QVERIFY(quint8(stream->at(at + 4)) <= 1);
            }
            at += 4 + length;
        }
        QVERIFY(continues >= 3);
    }

    void aFullSheetRefusesMoreRows()
    {
        XlsWriter w;
        w.addSheet(QStringLiteral("S"));
        for (int i = 0; i < XlsWriter::kMaxRows; ++i)
            w.addRow({XlsCell::ofNumber(i)});
        QCOMPARE(w.rowsInSheet(), XlsWriter::kMaxRows);
        QVERIFY_THROWS_EXCEPTION(std::length_error, w.addRow({XlsCell::ofNumber(0)}));
        QVERIFY_THROWS_EXCEPTION(std::length_error, XlsWriter().addRow(std::vector<XlsCell>(257)));
        w.addSheet(QStringLiteral("S (2)"));
        w.addRow({XlsCell::ofNumber(65536)});
        FreeXl x(save(w.finish()));
        QVERIFY(x.ok());
        QCOMPARE(x.sheetCount(), 2u);
        QCOMPARE(x.select(0).first, 65536u);
        QCOMPARE(x.cell(65535, 0).value.int_value, 65535);
        QCOMPARE(x.select(1).first, 1u);
        QCOMPARE(x.cell(0, 0).value.int_value, 65536);
    }

    void largeFilesUseTheExtendedAllocationTable()
    {
        // Over 109 allocation sectors (7 MB) the table continues in further sectors.
        XlsWriter w;
        w.addSheet(QStringLiteral("Big"));
        for (int i = 0; i < 60000; ++i)
            w.addRow({XlsCell::ofText(QStringLiteral("%1 ").arg(i) + QString(120, QChar(u'a' + i % 26)))});
        const QByteArray bytes = w.finish();
        QVERIFY(bytes.size() > 109 * 128 * 512);
        FreeXl x(save(bytes));
        QVERIFY(x.ok());
        QCOMPARE(x.select(0).first, 60000u);
        QCOMPARE(x.text(59999, 0), QStringLiteral("59999 ") + QString(120, QChar(u'a' + 59999 % 26)));
    }
};

QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
