// The report designer's document without windows: every change undone and redone exactly,
// alignment and spacing, objects moved onto another band, copying and pasting, where bands
// stand (as the printed pages have them), page set-up with rows and label heights, finding
// objects under the mouse, the grid, a new report's defaults, and saving only what reads back.

#include "reports/ReportDesignDocument.h"
#include "reports/ReportEngine.h"
#include "reports/ReportXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <functional>

using namespace vlm;

namespace {

// Makes an object with a known name, and uses that name as field or text where the kind has one,
// so a test can recognise an object by name alone. With an empty name, as in the insert operation,
// a text object has empty text too.
ReportObject box(ReportObjectKind kind, const QString& name, const QRectF& g)
{
    ReportObject o;
    o.kind = kind;
    o.name = name;
    o.geometry = g;
    if (kind == ReportObjectKind::Field)
        o.field = name;
    if (kind == ReportObjectKind::Text)
        o.text = name;
    return o;
}

// A page with every kind of band: header (band 0), data on the listed cards in two columns
// (band 1), footer (band 2) and background (band 3); three objects on the data band.
ReportTemplate sample()
{
    // Several tests depend on these exact numbers: the expected rectangles, row counts and hit
    // points further down are worked out from the heights 15, 40 and 8 and from the objects'
    // places. Change a value here and those must be worked out again.
    ReportTemplate t;
    t.name = QStringLiteral("Sample");
    ReportPage p;
    p.columns = 2;
    p.columnGap = 10;
    ReportBand header;
    header.kind = ReportBandKind::PageHeader;
    header.height = 15;
    header.objects.push_back(box(ReportObjectKind::Text, "Title", QRectF(0, 2, 80, 8)));
    ReportBand data;
    data.kind = ReportBandKind::Data;
    data.dataSet = listedCardsDataSetName();
    data.height = 40;
    data.objects.push_back(box(ReportObjectKind::Field, "FullName", QRectF(0, 0, 10, 4)));
    data.objects.push_back(box(ReportObjectKind::Field, "Tel0", QRectF(50, 6, 10, 4)));
    data.objects.push_back(box(ReportObjectKind::Rect, "Frame", QRectF(15, 20, 10, 8)));
    ReportBand footer;
    footer.kind = ReportBandKind::PageFooter;
    footer.height = 8;
    // A line is held as the rectangle between its two end points, so this flat rule has a width of
    // 190 and a height of 0. That makes it the edge case for resizing and for finding objects
    // under the mouse.
    footer.objects.push_back(box(ReportObjectKind::Line, "Rule", QRectF(QPointF(0, 1), QPointF(190, 1))));
    ReportBand background;
    background.kind = ReportBandKind::Background;
    background.objects.push_back(box(ReportObjectKind::Ellipse, "Mark", QRectF(180, 0, 30, 30)));
    p.bands = {header, data, footer, background};
    t.pages.push_back(p);
    return t;
}

// Positions in the list given to p.bands in sample(); the two must stay in the same order. They
// stop being right once a band has been taken out in front of them, as deleting the header does.
constexpr int kHeader = 0;
constexpr int kData = 1;
constexpr int kFooter = 2;
constexpr int kBackground = 3;

using Operation = std::function<bool(ReportDesignDocument&)>;

// The table serves twice: its keys become the test rows, and the test looks its operation up again
// by the same key. An operation must return true on a successful change and make that change its
// last undo step, since the test undoes one step and compares. It is built once, on the first
// call.
const QHash<QString, Operation>& operations()
{
    static const QHash<QString, Operation> ops = {
        {"move", [](ReportDesignDocument& d) {
             // Selects two objects that are not neighbours, with one left alone between them. The
             // upward half millimetre takes FullName from 0 to -0.5, above its band's top edge.
             d.setSelection({{kData, 0}, {kData, 2}});
             return d.moveSelection(QPointF(1.5, -0.5));
         }},
        {"move onto another band", [](ReportDesignDocument& d) {
             // Title's middle is 6 mm down the header; 20 mm further is 26 mm, which is 11 mm into
             // the data band below the 15 mm header. The second argument allows the change of
             // band.
             d.setSelection({{kHeader, 0}});
             return d.moveSelection(QPointF(0, 20), true);
         }},
        {"resize", [](ReportDesignDocument& d) {
             d.setSelection({{kData, 1}});
             return d.resizeSelection(QSizeF(2, 3));
         }},
        {"resize a line", [](ReportDesignDocument& d) {
             // Changes both directions of an object that starts with no height: 10 mm less across,
             // 2 mm more down.
             d.setSelection({{kFooter, 0}});
             return d.resizeSelection(QSizeF(-10, 2));
         }},
        {"resize a band", [](ReportDesignDocument& d) {
             // An object index of -1 means the band itself. Only a height is given here, taking
             // the data band from 40 to 37.5 mm.
             d.setSelection({{kData, -1}});
             return d.resizeSelection(QSizeF(0, -2.5));
         }},
        {"new geometry", [](ReportDesignDocument& d) {
             // The width is negative on purpose: the right edge, 25, lies left of the left edge,
             // 30. Undo, redo and rounding must cope with such a rectangle as well.
             return d.setObjectGeometry({kData, 2}, QRectF(30, 30, -5, 4));
         }},
        {"property", [](ReportDesignDocument& d) {
             // One edit over two objects has to be one step, so that a single undo takes the bold
             // off both.
             d.setSelection({{kData, 0}, {kData, 1}});
             return d.editObjects("Bold", [](ReportObject& o) { o.font.bold = true; });
         }},
        {"insert", [](ReportDesignDocument& d) {
             // The object comes without a name. Success is read from the returned reference, which
             // must point at an object and not at a band or nothing.
             return d.insertObject(kFooter, box(ReportObjectKind::Text, QString(), QRectF(1, 1, 20, 5))).isObject();
         }},
        {"delete objects", [](ReportDesignDocument& d) {
             // Taking out object 0 moves object 2 to index 1, so deleting and restoring depend on
             // order. Undo has to put both back at their old indexes, or the comparison with the
             // earlier report fails.
             d.setSelection({{kData, 0}, {kData, 2}});
             return d.deleteSelection();
         }},
        {"delete a band", [](ReportDesignDocument& d) {
             // The header is the first band and holds an object. Deleting it shifts the index of
             // the bands after it, and undo must bring back the band, its contents and its place
             // in the list.
             d.setSelection({{kHeader, -1}});
             return d.deleteSelection();
         }},
        {"align", [](ReportDesignDocument& d) {
             // Frame already has the lowest bottom edge, 28 mm, so FullName and Tel0 are the ones
             // that move.
             d.setSelection({{kData, 0}, {kData, 1}, {kData, 2}});
             return d.align(ReportAlignment::Bottom);
         }},
        {"distribute", [](ReportDesignDocument& d) {
             d.setSelection({{kData, 0}, {kData, 1}, {kData, 2}});
             return d.distribute(Qt::Vertical);
         }},
        {"bring to front", [](ReportDesignDocument& d) {
             // Object 0 is the rearmost and, in the next operation, object 2 the foremost of the
             // data band. Both therefore have somewhere to go; an object already at its end of the
             // order would give no change to undo.
             d.setSelection({{kData, 0}});
             return d.bringToFront();
         }},
        {"send to back", [](ReportDesignDocument& d) {
             d.setSelection({{kData, 2}});
             return d.sendToBack();
         }},
        {"add a band", [](ReportDesignDocument& d) { return d.addBand(ReportBandKind::PageHeader); }},
        {"page set-up", [](ReportDesignDocument& d) {
             // Starts from the page's present set-up, so that just the three values set below
             // differ. Turning the paper and adding a column in one call must still be undone as
             // one step.
             ReportPageSetup s = pageSetupOf(d.page());
             s.width = 297;
             s.height = 210;
             s.columns = 3;
             return d.setPageSetup(s);
         }},
        {"add a page", [](ReportDesignDocument& d) { return d.addPage(); }},
        {"delete a page", [](ReportDesignDocument& d) { return d.deletePage(); }},
        {"paste", [](ReportDesignDocument& d) {
             // Copies from one band and pastes on another, which checks the clip and the paste
             // together; the selection it ends with must return on redo too.
             d.setSelection({{kData, 0}, {kData, 1}});
             return d.paste(d.copySelection(), kFooter);
         }},
        {"report name", [](ReportDesignDocument& d) {
             // Goes through the general way to change the whole template, for values that belong
             // to no page, band or object.
             return d.change("Name", [](ReportTemplate& t) { t.name = "Renamed"; });
         }},
    };
    return ops;
}

} // namespace

class TestReportDesignerDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyChangeIsUndoneAndRedoneExactly_data()
    {
        QTest::addColumn<QString>("operation");
        QStringList names = operations().keys();
        // A QHash gives its keys in no fixed order; sorting keeps the rows in the same order from
        // run to run.
        names.sort();
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyChangeIsUndoneAndRedoneExactly()
    {
        QFETCH(QString, operation);
        // Adding a band needs a page without one; deleting a page, a second page.
        ReportTemplate start = sample();
        // Without the header the data band has index 0, so the kData constants no longer fit. That
        // does no harm here, because adding a band uses none of them.
        if (operation == "add a band")
            start.pages.front().bands.erase(start.pages.front().bands.begin() + kHeader);
        if (operation == "delete a page")
            start.pages.push_back(start.pages.front());
        ReportDesignDocument doc;
        doc.setReport(start);
        QVERIFY(!doc.isModified());
        QVERIFY(operations().value(operation)(doc));
        // The step under test is the last one; what came before it stays.
        QUndoStack* undo = doc.undoStack();
        // An operation may leave more than one step, so the test asks for at least one and treats
        // the last as the one to check.
        QVERIFY(undo->count() >= 1);
        QVERIFY(doc.isModified());
        // The page shown and the selection are kept along with the report: redo must bring back
        // what the user was looking at, not just the data.
        const ReportTemplate after = doc.report();
        const int pageAfter = doc.pageIndex();
        const QList<ReportItemRef> selectionAfter = doc.selection();
        undo->undo();
        const ReportTemplate before = doc.report();
        // Guards the comparisons below. If undo did nothing, before and after would be equal and
        // the rest of the test would pass without proving anything.
        QVERIFY(!(before == after));
        undo->redo();
        QCOMPARE(doc.report(), after);
        QCOMPARE(doc.pageIndex(), pageAfter);
        QCOMPARE(doc.selection(), selectionAfter);
        // Undoes a second time, after the redo, to show that redo left the step able to restore
        // the same state again.
        undo->undo();
        QCOMPARE(doc.report(), before);
        // Undoing everything gives back the report as it was opened, unchanged and unmodified.
        while (undo->canUndo())
            undo->undo();
        // Also shows that opening the report did not alter it, since the comparison is with the
        // template handed to setReport and not with a copy read back from the document.
        QCOMPARE(doc.report(), start);
        QVERIFY(!doc.isModified());
        // Every geometry stays on the hundredth of a millimetre a file holds.
        undo->setIndex(undo->count());
        // The stack has just been put at its end, so this looks at the report with the operation
        // in force. Right and bottom are sums of position and size in a QRectF, so the sizes are
        // checked along with the corners.
        for (const ReportPage& p : doc.report().pages)
            for (const ReportBand& b : p.bands)
                for (const ReportObject& o : b.objects)
                    for (double v : {o.geometry.left(), o.geometry.top(), o.geometry.right(), o.geometry.bottom()})
                        QCOMPARE(roundMm(v), v);
    }

    void nothingChangedIsNoStep()
    {
        // All the calls share one document and the step count is read at the end, so a single call
        // that pushes an empty step makes the test fail even if it returned false.
        ReportDesignDocument doc;
        doc.setReport(sample());
        doc.setSelection({{kData, 0}});
        QVERIFY(!doc.moveSelection(QPointF(0, 0)));
        QVERIFY(!doc.align(ReportAlignment::Left)); // already at the band's left edge
        // The function does run but leaves the object equal to what it was. Whether there is a
        // step has to depend on the result, not on an edit having been asked for.
        QVERIFY(!doc.editObjects("Same", [](ReportObject& o) { o.name = o.name; }));
        QVERIFY(!doc.addBand(ReportBandKind::Data)); // one of a kind a page
        QVERIFY(!doc.deletePage());                  // the only page
        QVERIFY(!doc.distribute(Qt::Horizontal));    // one object
        QCOMPARE(doc.undoStack()->count(), 0);
        QVERIFY(!doc.isModified());
    }

    void alignAndDistribute_data()
    {
        QTest::addColumn<QList<int>>("objects"); // indexes on the data band
        // The two spacing codes are negative so that they cannot be mistaken for an alignment,
        // whose values must be 0 or more for the test to tell them apart.
        QTest::addColumn<int>("how");             // ReportAlignment, or -1/-2 for spacing across/down
        QTest::addColumn<QList<QRectF>>("expected");
        // FullName (0,0,10,4), Tel0 (50,6,10,4), Frame (15,20,10,8); the data band is 90 mm wide.
        const QList<int> all{0, 1, 2};
        // Several selected objects are aligned to the box around them all, here 0 to 60 mm across
        // and 0 to 28 mm down, and not to the band. Each row lists all three objects, so one that
        // should have stayed is checked too.
        QTest::newRow("left") << all << int(ReportAlignment::Left)
                              << QList<QRectF>{{0, 0, 10, 4}, {0, 6, 10, 4}, {0, 20, 10, 8}};
        // The middle of 0 to 60 is 30; less half of a 10 mm width gives a left edge of 25.
        QTest::newRow("centres") << all << int(ReportAlignment::HCenter)
                                 << QList<QRectF>{{25, 0, 10, 4}, {25, 6, 10, 4}, {25, 20, 10, 8}};
        QTest::newRow("right") << all << int(ReportAlignment::Right)
                               << QList<QRectF>{{50, 0, 10, 4}, {50, 6, 10, 4}, {50, 20, 10, 8}};
        QTest::newRow("tops") << all << int(ReportAlignment::Top)
                              << QList<QRectF>{{0, 0, 10, 4}, {50, 0, 10, 4}, {15, 0, 10, 8}};
        // The middle of 0 to 28 is 14. The 4 mm objects start at 12 and the 8 mm Frame at 10: the
        // middles agree, not the tops.
        QTest::newRow("middles") << all << int(ReportAlignment::VCenter)
                                 << QList<QRectF>{{0, 12, 10, 4}, {50, 12, 10, 4}, {15, 10, 10, 8}};
        QTest::newRow("bottoms") << all << int(ReportAlignment::Bottom)
                                 << QList<QRectF>{{0, 24, 10, 4}, {50, 24, 10, 4}, {15, 20, 10, 8}};
        // A single object has no others to line up with, so its band is the measure: (90 - 10) / 2
        // = 40 across, and in the next row 40 - 8 = 32 down.
        QTest::newRow("one object, centred on its band")
            << QList<int>{1} << int(ReportAlignment::HCenter)
            << QList<QRectF>{{0, 0, 10, 4}, {40, 6, 10, 4}, {15, 20, 10, 8}};
        QTest::newRow("one object, to its band's bottom")
            << QList<int>{2} << int(ReportAlignment::Bottom)
            << QList<QRectF>{{0, 0, 10, 4}, {50, 6, 10, 4}, {15, 32, 10, 8}};
        // Across: lefts 0, 15, 50; 60 mm of room, 30 of objects: gaps of 15 mm.
        QTest::newRow("spaced across") << all << -1 << QList<QRectF>{{0, 0, 10, 4}, {50, 6, 10, 4}, {25, 20, 10, 8}};
        // Down: tops 0, 6, 20; 28 mm of room, 16 of objects: gaps of 6 mm.
        QTest::newRow("spaced down") << all << -2 << QList<QRectF>{{0, 0, 10, 4}, {50, 10, 10, 4}, {15, 20, 10, 8}};
    }

    void alignAndDistribute()
    {
        QFETCH(QList<int>, objects);
        QFETCH(int, how);
        QFETCH(QList<QRectF>, expected);
        ReportDesignDocument doc;
        doc.setReport(sample());
        QList<ReportItemRef> selection;
        for (int o : objects)
            selection << ReportItemRef{kData, o};
        doc.setSelection(selection);
        // A code of 0 or more is cast straight to ReportAlignment. The return value is not looked
        // at; the rectangles below decide.
        if (how >= 0)
            doc.align(ReportAlignment(how));
        else
            doc.distribute(how == -1 ? Qt::Horizontal : Qt::Vertical);
        // Goes over the whole band and not over the selection, so objects outside the selection
        // must be where they were.
        for (int o = 0; o < 3; ++o)
            QCOMPARE(doc.band(kData).objects[size_t(o)].geometry, expected[o]);
    }

    void objectsMovedOntoAnotherBandKeepTheirPlaceOnThePage()
    {
        ReportDesignDocument doc;
        doc.setReport(sample());
        // itemRect measures on the page, while an object's geometry counts from its band. Holding
        // on to the page place is what lets the test see that the object did not jump when its
        // band changed.
        const QRectF before = doc.itemRect({kHeader, 0}); // Title, 80 x 8 mm at the header's top
        doc.setSelection({{kHeader, 0}, {kData, 1}});
        // 20 mm down: Title's middle lands on the data band; Tel0 stays on it.
        QVERIFY(doc.moveSelection(QPointF(0, 20), true));
        QCOMPARE(doc.band(kHeader).objects.size(), size_t(0));
        // Three objects of its own and Title. Tel0 was moved too but must not be counted twice or
        // lost.
        QCOMPARE(doc.band(kData).objects.size(), size_t(4));
        const QList<ReportItemRef> selected = doc.selection();
        QCOMPARE(selected.size(), 2);
        QStringList names;
        for (const ReportItemRef& ref : selected) {
            QCOMPARE(ref.band, kData);
            names << doc.object(ref).name;
        }
        names.sort();
        QCOMPARE(names, (QStringList{"Tel0", "Title"}));
        // Title joined the data band last, behind the three already there, so it has index 3. The
        // order of the selection itself is not relied on.
        const ReportItemRef title = selected.front().object == 3 ? selected.front() : selected.back();
        QCOMPARE(doc.itemRect(title), before.translated(0, 20));
        // On the data band its position counts from the band's corner, 15 mm lower than the header's.
        QCOMPARE(doc.object(title).geometry, QRectF(0, 7, 80, 8));
        // Without permission to change bands it stays where it belongs.
        doc.undoStack()->undo();
        doc.setSelection({{kHeader, 0}});
        // The top becomes 2 + 20 = 22 mm, below the header's own 15 mm. The object may hang
        // outside its band; it is neither held back nor handed on.
        QVERIFY(doc.moveSelection(QPointF(0, 20), false));
        QCOMPARE(doc.band(kHeader).objects.front().geometry, QRectF(0, 22, 80, 8));
    }

    void pasteStepsAsideAndNamesEachObjectOnce()
    {
        ReportDesignDocument doc;
        doc.setReport(sample());
        doc.setSelection({{kData, 0}, {kData, 2}});
        // The clip is a piece of data of its own: the same bytes are pasted three times below,
        // although the document and its selection change in between.
        const QByteArray clip = doc.copySelection();
        QVERIFY(!clip.isEmpty());
        QVERIFY(doc.paste(clip, kData));
        QVERIFY(doc.paste(clip, kData));
        QVERIFY(doc.paste(clip, kFooter));
        const auto& data = doc.band(kData).objects;
        // Three objects to begin with and two from each of two pastes. New ones go to the end, so
        // the first paste has indexes 3 and 4, the second 5 and 6.
        QCOMPARE(data.size(), size_t(7));
        // Each paste on the same band stands 2 mm further right and down than the last.
        QCOMPARE(data[3].geometry, QRectF(2, 2, 10, 4));
        QCOMPARE(data[4].geometry, QRectF(17, 22, 10, 8));
        // The second paste stands 4 mm from the original although the clip still holds the
        // original place, so the step aside depends on what is already on the band.
        QCOMPARE(data[5].geometry, QRectF(4, 4, 10, 4));
        // On a band without them they keep their place.
        QCOMPARE(doc.band(kFooter).objects[1].geometry, QRectF(0, 0, 10, 4));
        // The pasted objects are selected, and no two objects share a name.
        QCOMPARE(doc.selection(), (QList<ReportItemRef>{{kFooter, 1}, {kFooter, 2}}));
        QSet<QString> names;
        for (const ReportBand& b : doc.page().bands)
            for (const ReportObject& o : b.objects) {
                // Names are compared in lower case and across all bands of the page, so two that
                // differ only in capitals, or that stand on different bands, count as the same.
                QVERIFY2(!names.contains(o.name.toLower()), qPrintable(o.name));
                names.insert(o.name.toLower());
            }
        QCOMPARE(data[3].name, QStringLiteral("FullName1"));
        // Something that is not a clip of objects pastes nothing.
        QVERIFY(!doc.paste("<velmora-report", kData));
        // The clip is good here but the band does not exist; an index outside the page must be
        // refused.
        QVERIFY(!doc.paste(clip, 99));
    }

    void bandsStandWhereThePrintPutsThem_data()
    {
        QTest::addColumn<int>("columns");
        // 0 means that the columns share the width left between the margins and gaps; any other
        // value used here is the width itself.
        QTest::addColumn<double>("columnWidth");
        QTest::addColumn<double>("leftMargin");
        QTest::addColumn<double>("topMargin");
        QTest::newRow("one column") << 1 << 0.0 << 10.0 << 10.0;
        QTest::newRow("labels, shared width") << 3 << 0.0 << 4.5 << 12.7;
        QTest::newRow("labels, own width") << 2 << 63.5 << 0.0 << 0.0;
    }

    void bandsStandWhereThePrintPutsThem()
    {
        QFETCH(int, columns);
        QFETCH(double, columnWidth);
        QFETCH(double, leftMargin);
        QFETCH(double, topMargin);
        ReportTemplate t = sample();
        ReportPage& p = t.pages.front();
        p.columns = columns;
        p.columnWidth = columnWidth;
        p.leftMargin = leftMargin;
        p.topMargin = topMargin;
        ReportDesignDocument doc;
        doc.setReport(t);
        ReportData data;
        // A single record, so that the data band is laid out once and the four bands on the page
        // can be matched one to one with the four of the design.
        data.add(listedCardsDataSetName(),
                 std::make_shared<ReportTableSource>(QStringList{"FullName"}, QList<QVariantList>{{"A"}}));
        const PreparedReport prepared(t, data);
        const ReportPageLayout layout = prepared.layout(0);
        QCOMPARE(int(layout.bands.size()), 4);
        // Bands are matched by kind, which works because the sample has one of each; the order in
        // which the layout lists them does not matter.
        for (const ReportPlacedBand& placed : layout.bands) {
            int band = -1;
            for (int b = 0; b < 4; ++b)
                if (doc.band(b).kind == placed.band->kind)
                    band = b;
            const QRectF r = doc.bandRect(band);
            // Place and width must agree with the engine's layout, otherwise the designer would
            // show objects somewhere other than where they print. Heights are not compared.
            QCOMPARE(r.topLeft(), placed.origin);
            QCOMPARE(r.width(), placed.width);
        }
    }

    void pageSetupRowsAndLabelHeights_data()
    {
        QTest::addColumn<double>("topMargin");
        QTest::addColumn<double>("rowGap");
        QTest::addColumn<bool>("headerAndFooter");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("height");
        // (297 - 0.5 - 0.5) / 8 = 37. In the next row seven labels have six gaps between them:
        // (277 - 6 x 3) / 7 = 37.
        QTest::newRow("A4 sheet of 8 rows") << 0.5 << 0.0 << false << 8 << 37.0;
        QTest::newRow("row gaps") << 10.0 << 3.0 << false << 7 << 37.0;
        // (297 - 20 - 15 - 8) / 3 = 84.666..., cut to 84.66 so that three still fit.
        QTest::newRow("header and footer take room") << 10.0 << 0.0 << true << 3 << 84.66;
        // One row has no gap beside it, so the 5 mm must not be taken off: 297 - 20 = 277.
        QTest::newRow("one row") << 10.0 << 5.0 << false << 1 << 277.0;
        // 277 mm shared by 1000 rows needs a height between two hundredths: none gives them.
        QTest::newRow("rows no height gives") << 10.0 << 0.0 << false << 1000 << 0.0;
    }

    void pageSetupRowsAndLabelHeights()
    {
        QFETCH(double, topMargin);
        QFETCH(double, rowGap);
        QFETCH(bool, headerAndFooter);
        QFETCH(int, rows);
        QFETCH(double, height);
        ReportPage page = sample().pages.front();
        // Leaves the data band alone on the page, now at index 0, so header and footer take no
        // height. In the other case the background stays as well, yet takes no room from the rows.
        if (!headerAndFooter)
            page.bands = {page.bands[kData]};
        ReportPageSetup s = pageSetupOf(page);
        s.topMargin = s.bottomMargin = topMargin;
        s.rowGap = rowGap;
        QCOMPARE(dataBandHeightForRows(page, s, rows), height);
        // A height of 0 says that no height gives this number of rows: at 0.27 mm there would be
        // 1025, at 0.28 mm 989. There is then nothing to apply.
        if (height > 0) {
            s.dataBandHeight = height;
            // Goes the other way, from height to rows. At 84.66 mm three rows need 253.98 of the
            // 254 mm; at 84.67 they would need 254.01 and just two would fit.
            QCOMPARE(pageSetupRows(page, s), rows);
            applyPageSetup(page, s);
            // The page's own count must agree with the one worked out from the set-up before it
            // was applied.
            QCOMPARE(page.dataRows(), rows);
        }
    }

    void pageSetupsThatLeaveNoRoom_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Each refused row breaks one limit, starting from a set-up that is accepted, so the
        // message can be tied to its cause. Margins of 105 mm on both sides use up all 210 mm;
        // with two columns a single gap of 190 mm uses up all that the margins leave.
        QTest::newRow("margins") << "margins" << "margins leave no room";
        QTest::newRow("gaps") << "gaps" << "column gaps leave no room";
        QTest::newRow("no columns") << "columns" << "1 to 100 label columns";
        QTest::newRow("no paper") << "paper" << "1 to 1200 mm";
        // One hundredth of a millimetre over the limit, with the limit itself in the next row, so
        // both sides of the boundary are covered.
        QTest::newRow("longer than any paper") << "long paper" << "1 to 1200 mm";
        QTest::newRow("the longest paper") << "longest paper" << "";
        QTest::newRow("flat label") << "label" << "0.1 to 10000 mm high";
        QTest::newRow("fits") << "" << "";
    }

    void pageSetupsThatLeaveNoRoom()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        ReportDesignDocument doc;
        doc.setReport(sample());
        ReportPageSetup s = pageSetupOf(doc.page());
        if (change == "margins")
            s.leftMargin = s.rightMargin = 105;
        else if (change == "gaps")
            s.columnGap = 190;
        else if (change == "columns")
            s.columns = 0;
        else if (change == "paper")
            s.width = 0;
        else if (change == "long paper")
            s.height = 1200.01;
        else if (change == "longest paper")
            s.height = 1200;
        else if (change == "label")
            s.dataBandHeight = 0;
        else
            s.columns = 4;
        QString error;
        // The expected message decides the outcome as well: where none is expected the set-up must
        // be accepted and the document becomes modified, otherwise it must be refused and leave
        // the document as it was.
        QCOMPARE(doc.setPageSetup(s, &error), message.isEmpty());
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(doc.isModified(), message.isEmpty());
    }

    void paperNames_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("A4 portrait") << QSizeF(210, 297) << "A4";
        // A name fits the paper either way round, so width and height may be exchanged.
        QTest::newRow("A4 landscape") << QSizeF(297, 210) << "A4";
        QTest::newRow("Letter") << QSizeF(215.9, 279.4) << "Letter";
        QTest::newRow("business card") << QSizeF(90, 54) << "Business card";
        QTest::newRow("DL envelope") << QSizeF(220, 110) << "DL envelope";
        // One millimetre short is already no A4: the name must not hide that the size is another
        // one.
        QTest::newRow("nearly A4") << QSizeF(210, 296) << "";
    }

    void paperNames()
    {
        QFETCH(QSizeF, size);
        QFETCH(QString, name);
        QCOMPARE(reportPaperName(size), name);
    }

    void findingObjectsUnderTheMouse()
    {
        ReportDesignDocument doc;
        ReportTemplate t = sample();
        // A rectangle over FullName: the later object is on top.
        t.pages[0].bands[kData].objects.push_back(box(ReportObjectKind::Rect, "Cover", QRectF(0, 0, 30, 10)));
        doc.setReport(t);
        const QPointF data = doc.bandRect(kData).topLeft();
        // The point lies in both FullName and Cover. The higher index is drawn later, so the
        // search has to prefer it.
        QCOMPARE(doc.itemAt(data + QPointF(2, 2)), (ReportItemRef{kData, 3}));
        // Just outside an object, slack finds it; without slack the band is found.
        const QPointF beside = data + QPointF(50 - 0.3, 7);
        // The point is 0.3 mm left of Tel0, which begins at 50 mm; a slack of 0.5 mm reaches it.
        QCOMPARE(doc.itemAt(beside, 0), (ReportItemRef{kData, -1}));
        QCOMPARE(doc.itemAt(beside, 0.5), (ReportItemRef{kData, 1}));
        // A thin line is found near it, not only exactly on it.
        const QPointF onRule = doc.bandRect(kFooter).topLeft() + QPointF(100, 1.4);
        // The rule runs 1 mm below the footer's top and the point is at 1.4 mm, so it is 0.4 mm
        // away. With no height of its own, the line could hardly be hit without slack.
        QCOMPARE(doc.itemAt(onRule, 0.5), (ReportItemRef{kFooter, 0}));
        QCOMPARE(doc.itemAt(onRule, 0), (ReportItemRef{kFooter, -1}));
        // The background counts only where no other band is; off the paper there is nothing.
        QCOMPARE(doc.itemAt(QPointF(2, 2)), (ReportItemRef{kBackground, -1}));
        QCOMPARE(doc.itemAt(QPointF(-5, -5)), ReportItemRef{});
        // A rubber band takes only what lies wholly inside it.
        const QList<ReportItemRef> inside = doc.objectsWithin(QRectF(data + QPointF(-1, -1), QSizeF(62, 12)));
        // The rubber band ends 61 mm across and 11 mm down the data band. Tel0 ends at 60 and 10
        // and is taken; Frame starts at 20 mm down and is not. The bands themselves are not
        // listed.
        QCOMPARE(inside, (QList<ReportItemRef>{{kData, 0}, {kData, 1}, {kData, 3}}));
    }

    void gridSteps_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("snapped");
        QTest::addColumn<double>("next");
        QTest::addColumn<double>("previous");
        QTest::newRow("between lines") << 3.3 << 1.0 << 3.0 << 4.0 << 3.0;
        // A value on a line moves on by a full step in either direction; it must not be given back
        // as its own next line.
        QTest::newRow("on a line") << 5.0 << 2.5 << 5.0 << 7.5 << 2.5;
        // Below zero, next still means towards larger numbers: from -1.2 the next line is -1.0 and
        // the previous one -1.5.
        QTest::newRow("negative") << -1.2 << 0.5 << -1.0 << -1.0 << -1.5;
        // Rounding noise counts as being on the line. Otherwise the next line would be 10, a move
        // too small to see, instead of 15.
        QTest::newRow("a hair below a line") << 9.9999999 << 5.0 << 10.0 << 15.0 << 5.0;
    }

    void gridSteps()
    {
        QFETCH(double, value);
        QFETCH(double, step);
        QFETCH(double, snapped);
        QFETCH(double, next);
        QFETCH(double, previous);
        QCOMPARE(snapToGrid(value, step), snapped);
        QCOMPARE(nextGridLine(value, step, +1), next);
        QCOMPARE(nextGridLine(value, step, -1), previous);
    }

    void aNewReportHasTheDesignersDefaults()
    {
        ReportDesignDocument doc;
        doc.setReport(ReportTemplate()); // an empty report is given a page to design on
        const ReportPage& p = doc.page();
        QCOMPARE(QSizeF(p.width, p.height), QSizeF(210, 297));
        QVERIFY(!p.landscape());
        for (double m : {p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin})
            QCOMPARE(m, 10.0);
        QCOMPARE(p.bands.size(), size_t(1));
        QCOMPARE(p.bands.front().kind, ReportBandKind::Data);
        QCOMPARE(p.bands.front().dataSet, currentCardDataSetName());
        // Arial of 13 pixels at 96 pixels to the inch.
        const ReportFont font = ReportDesignDocument::defaultFont();
        QCOMPARE(font.family, QStringLiteral("Arial"));
        // A font size is held in points, 72 to the inch, so 13 pixels are 9.75 points.
        QCOMPARE(font.size * 96 / 72, 13.0);
        QVERIFY(doc.fileName().isEmpty());
        // The page put in by setReport belongs to opening the report and is not an edit, so a new
        // report can be closed without a question about saving.
        QVERIFY(!doc.isModified());
    }

    void savingWritesOnlyWhatReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Card.fr3");
        ReportDesignDocument doc;
        doc.setReport(sample());
        QString error;
        QVERIFY2(doc.save(path, &error), qPrintable(error));
        QCOMPARE(doc.fileName(), path);
        QVERIFY(!doc.isModified());
        // Reads the file back from disk and compares it with the whole report, so anything lost in
        // writing shows here.
        QCOMPARE(loadReportFile(path), doc.report());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes of the good file are kept so that the refused save below can be shown to have
        // left it untouched. The file is closed again before the next save.
        const QByteArray saved = file.readAll();
        file.close();

        // A text whose expression is not closed would make the next print refuse the file:
        // it is not written, the old file stays, and the report stays unsaved.
        doc.setSelection({{kHeader, 0}});
        doc.editObjects("Text", [](ReportObject& o) { o.text = "Total [Page# of it"; });
        QVERIFY(!doc.save(path, &error));
        QVERIFY2(error.contains("Card.fr3") && error.contains("no closing"), qPrintable(error));
        QVERIFY(doc.isModified());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
        file.close();

        // A folder that is not there: nothing written, nothing left behind.
        doc.undoStack()->undo();
        // The undo just above takes back the faulty text, so the next save can fail on the folder
        // alone, and returns to the saved state. The move then makes the report modified again,
        // which gives the isModified check after the failure something to prove.
        doc.setSelection({{kData, 0}});
        doc.moveSelection(QPointF(1, 1));
        QVERIFY(!doc.save(dir.filePath("gone/Card.fr3"), &error));
        QVERIFY(error.contains("gone"));
        QVERIFY(doc.isModified());
        // A failed save must not take over the new path, or the next plain save would go to a
        // folder that does not exist.
        QCOMPARE(doc.fileName(), path);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"Card.fr3"});
    }
};

// Starts without a GUI application, so the document must do all of this with no window or screen.
// The moc file is included after it because the Q_OBJECT class is defined in this source and not
// in a header.
QTEST_GUILESS_MAIN(TestReportDesignerDocument)
#include "tst_reportdesignerdocument.moc"
