// The report designer window, driven as a person drives it: the mouse on the drawing area, the
// keys, the tool bars, the property panel and the page set-up. Each change is checked in the
// template file the designer saves: moving by keys with undo and redo, missing and unreadable
// templates, saves that fail without harming the old file, the question on closing, selecting,
// aligning and spacing, page set-up, properties, inserting objects, copying and pasting, and the
// live preview over the cards.

#include "foundation/PubUnit.h"
#include "reports/ReportData.h"
#include "reports/ReportDesignDocument.h"
#include "reports/ReportEngine.h"
#include "reports/ReportXml.h"
#include "reports/ui/FrmReportDesigner.h"
#include "reports/ui/FrmReportDesignerField.h"
#include "reports/ui/FrmReportDesignerPageSetup.h"
#include "reports/ui/ReportDesignerCanvas.h"
#include "reports/ui/ReportDesignerProperties.h"
#include "support/ModalWindow.h"
#include "support/ReportChecks.h"
#include "support/ScriptedServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include "TestPaths.h"

using namespace vlm;
using vlm::test::allTexts;
using vlm::test::objectNamed;

namespace {

// The order matters: card() gives its values by position, so a field added, dropped or moved here
// needs the same change there. Both hold thirteen entries, and Tel0, the seventh name, takes the
// seventh value.
const QStringList kFields = {"Card_ID", "FullName", "TitleID", "CompanyName1", "CompanyADD0", "Zipcode0",
                             "Tel0", "Tel1", "Fax1", "MobileNo", "Email0", "Email1", "Website"};

QVariantList card(int id, const QString& name, const QString& company)
{
    return {id, name, QStringLiteral("Buyer"), company, QStringLiteral("Street %1\nTown").arg(id),
            QStringLiteral("%1").arg(10000 + id), QStringLiteral("+1 555 %1").arg(id), QVariant(), QVariant(),
            QVariant(), QStringLiteral("c%1@example.com").arg(id), QVariant(), QVariant()};
}

// The current card is the second of the three listed.
ReportData cards()
{
    const QList<QVariantList> rows{card(1, "Anna Åberg", "Alpha AB"), card(2, "Bruno Brandt", "Beta GmbH"),
                                   card(3, "Ada Lovelace", "Analytical Engines")};
    ReportData data;
    // mid(1, 1) cuts a table of one row, Bruno Brandt, out of the same rows the listed cards use.
    // A report over the current card therefore shows him alone, and one over the listed cards
    // shows him between the other two.
    data.add(currentCardDataSetName(), std::make_shared<ReportTableSource>(kFields, rows.mid(1, 1)));
    data.add(listedCardsDataSetName(), std::make_shared<ReportTableSource>(kFields, rows));
    return data;
}

// A file that cannot be opened gives a null array, just as a missing one does. The test of missing
// templates relies on this: its null content equals what is read back when no file was made.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test gets its own services, temporary folder and window. A test copies a template with
// shipped(), opens it with open(), works the canvas, tool bars or panel through the helpers, and
// reads the outcome either from the document in memory or, through saveAndRead(), from the file on
// disk. Questions and messages do not reach a screen: a test queues the answers in prompts()
// beforehand and looks afterwards at what was shown.
class TestReportDesigner : public QObject {
    Q_OBJECT

    std::optional<test::ScriptedServices> m_services;
    std::optional<QTemporaryDir> m_dir;
    // A guarded pointer turns null when the window is deleted, so a test may delete its window
    // itself and cleanup() can still delete m_w without harm.
    QPointer<TFrm_ReportDesigner> m_w;

    test::ScriptedPrompts& prompts() { return *m_services->prompts; }
    TFrm_ReportDesigner& w() { return *m_w; }
    ReportDesignDocument& doc() { return *m_w->document(); }
    ReportDesignerCanvas* canvas() { return m_w->canvas(); }
    ReportDesignerProperties* panel() { return m_w->Pnl_Properties; }
    QString folder() const { return m_dir->path() + QStringLiteral("/Resource/Fr/"); }

    // Puts a fresh, writable copy of a template from the source tree into the test's own folder
    // and returns its path, or an empty string when the copy fails. Tests save over this copy, so
    // the template in the source tree stays as it is.
    QString shipped(const QString& name)
    {
        const QString path = folder() + name;
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(path);
        if (!QFile::copy(vlm::test::sourceDir() + QStringLiteral("/resources/Fr/") + name, path))
            return QString();
        // A copy takes over the permissions of its source. Where the source tree is read-only,
        // saving over the copy would fail without this line.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // Opens the window on a template and returns whether it became the active one, which the
    // keyboard tests need. The pointer to an earlier window is simply overwritten here, so a test
    // that opens a second window deletes the first one before.
    bool open(const QString& path)
    {
        m_w = new TFrm_ReportDesigner;
        // Tests close the window and then ask isVisible(). The object must outlive its closing for
        // that, and cleanup() deletes it.
        m_w->setAttribute(Qt::WA_DeleteOnClose, false);
        m_w->setTemplatesFolder(folder());
        m_w->setData(cards());
        m_w->openTemplate(path);
        m_w->resize(1300, 740);
        m_w->show();
        m_w->activateWindow();
        const bool active = QTest::qWaitForWindowActive(m_w);
        QTest::qWait(20); // the first zoom is set once the window is laid out
        // The zoom has to come after the wait, or the first zoom set by the layout would replace
        // it. At 96 dots to the inch a zoom of 2 gives about 7.6 pixels to the millimetre, so a
        // text 3.3 mm high is some 25 pixels high.
        canvas()->setZoom(2.0); // large enough for a mouse to hit a 3 mm line
        return active;
    }

    // Looks an object up by name and returns the first match. If there is none, the result is an
    // empty reference whose isObject() is false, which the cut test uses to show that an object
    // has gone. Bands are among the items too and are passed over, since object() is asked for
    // objects alone.
    ReportItemRef find(const QString& name)
    {
        for (const ReportItemRef& ref : doc().items())
            if (ref.isObject() && doc().object(ref).name == name)
                return ref;
        return ReportItemRef{};
    }
    // Where the middle of an object, or a point in mm on the page, is on the drawing area.
    QPoint pixelOf(const ReportItemRef& ref) { return canvas()->toPixels(doc().itemRect(ref).center()).toPoint(); }
    QPoint pixelAt(const QPointF& mm) { return canvas()->toPixels(mm).toPoint(); }
    // Clicks the middle of the object. Where another object lies on top of that point, the click
    // reaches that one instead, so a test that has moved things over each other must choose its
    // own point.
    void click(const QString& name, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(canvas(), Qt::LeftButton, mods, pixelOf(find(name)));
    }
    // Takes both points in canvas pixels, not millimetres. The stop half way gives the canvas a
    // move during the drag as well as one at its end, as a real mouse would.
    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }
    // Sorted, so that the expected list does not depend on the order of the clicks or of the
    // objects in the band.
    QStringList selectedNames()
    {
        QStringList names;
        for (const ReportItemRef& ref : doc().selectedObjects())
            names << doc().object(ref).name;
        names.sort();
        return names;
    }
    // Sends the key to the drawing area itself. Tests that use a window-wide shortcut, such as
    // Ctrl+S or F4, send it to the window instead.
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(canvas(), Qt::Key(k), mods); }
    // Looks for the button in the second tool bar, then in the first, and clicks it as a person
    // would. A failed check inside a helper marks the test as failed but returns from the helper
    // alone, so the calling test runs on to its own next check.
    void clickTool(const char* action)
    {
        QWidget* button = w().ToolBar2->widgetForAction(w().action(action));
        if (!button)
            button = w().ToolBar1->widgetForAction(w().action(action));
        QVERIFY2(button, action);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Runs a step that opens a modal window and hands the window to fill.
    template <typename Window> void withModal(const std::function<void()>& step, const std::function<void(Window*)>& fill)
    {
        // The fill function runs while the modal window is open and has to close it, by OK or by
        // reject(), so that the step can return.
        test::withModal<Window>(this, step, fill);
    }
    // Saves with Ctrl+S and reads the template back from disk, so the checks that follow see what
    // was written and not what the document holds in memory. An empty template comes back if the
    // window cannot be activated or the save did not go through.
    ReportTemplate saveAndRead()
    {
        // A modal dialog that closed leaves no window active here; a window manager would
        // give the designer the keys back.
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w))
            return ReportTemplate();
        QTest::keyClick(m_w, Qt::Key_S, Qt::ControlModifier);
        // The window still counting as changed is the sign that the save failed. The messages
        // shown so far are printed, because they say why.
        if (w().isWindowModified()) {
            qWarning("not saved: %s", qPrintable(prompts().texts().join(" | ")));
            return ReportTemplate();
        }
        QString error;
        ReportTemplate t = loadReportFile(doc().fileName(), &error);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return t;
    }

private Q_SLOTS:
    void init()
    {
        m_services.emplace();
        m_dir.emplace();
        QVERIFY(QDir(m_dir->path()).mkpath("Resource/Fr"));
        // The trailing slash is part of the value. Pointing the application folder at the
        // temporary one keeps a test from reading or changing the window placements of the machine
        // it runs on.
        shared().AppFolder = m_dir->path() + QLatin1Char('/'); // window placements are kept here
    }

    void cleanup()
    {
        // The window goes first, because the folder it was opened on and the prompts it asks have
        // to outlast it.
        delete m_w;
        m_dir.reset();
        m_services.reset();
    }

    // ---------------------------------------------------------------------------------------
    // Load, move by a key, undo, redo, save, load again

    void keysMoveAndResizeAndTheSavedFileHoldsIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QRectF>("geometry"); // after the key; a line from its top left to its bottom right
        // Tel0 stands at 19, 31.4 and is 66 x 3.3 mm; the grid is 1 mm and snapping is on.
        const QString card = "VLM_Card1.fr3";
        // The key goes to the next grid line rather than adding a millimetre. Sideways the two
        // agree, 19 to 20, but the top edge at 31.4 goes down to 32, not 32.4, and up to 31, not
        // 30.4.
        QTest::newRow("right, to the next grid line") << card << "Tel0" << int(Qt::Key_Right) << 0 << QRectF(20, 31.4, 66, 3.3);
        QTest::newRow("down, to the next grid line") << card << "Tel0" << int(Qt::Key_Down) << 0 << QRectF(19, 32, 66, 3.3);
        QTest::newRow("up") << card << "Tel0" << int(Qt::Key_Up) << 0 << QRectF(19, 31, 66, 3.3);
        // Ctrl leaves the grid aside and moves by 0.1 mm, so 19 becomes 18.9.
        QTest::newRow("a tenth left") << card << "Tel0" << int(Qt::Key_Left) << int(Qt::ControlModifier)
                                      << QRectF(18.9, 31.4, 66, 3.3);
        QTest::newRow("wider") << card << "Tel0" << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QRectF(19, 31.4, 67, 3.3);
        // With Shift the lower edge moves, not the object: 31.4 + 3.3 = 34.7 goes to the grid line
        // at 35, which leaves a height of 35 - 31.4 = 3.6.
        QTest::newRow("taller, bottom to the grid") << card << "Tel0" << int(Qt::Key_Down) << int(Qt::ShiftModifier)
                                                    << QRectF(19, 31.4, 66, 3.6);
        // Shift and Ctrl together resize by a tenth off the grid, so the height goes from 3.3 to
        // 3.2 while the top edge stays at 31.4.
        QTest::newRow("a tenth lower") << card << "Tel0" << int(Qt::Key_Up) << int(Qt::ShiftModifier | Qt::ControlModifier)
                                       << QRectF(19, 31.4, 66, 3.2);
        QTest::newRow("label") << "VLM_Label1.fr3" << "FullName" << int(Qt::Key_Down) << 0 << QRectF(6, 5, 58, 5.2);
        // For a line the rectangle holds its two end points. This one is upright, so both have x =
        // 98 and the width is 0; Shift with an arrow moves the second point and leaves the first.
        QTest::newRow("a line's end") << "VLM_AirMail1.fr3" << "ToRule" << int(Qt::Key_Down) << int(Qt::ShiftModifier)
                                      << QRectF(QPointF(98, 54), QPointF(98, 95));
    }

    void keysMoveAndResizeAndTheSavedFileHoldsIt()
    {
        QFETCH(QString, file);
        QFETCH(QString, object);
        QFETCH(int, keyCode);
        QFETCH(int, modifiers);
        QFETCH(QRectF, geometry);
        const QString path = shipped(file);
        // Read before the designer opens the file, as an independent copy. It shows first that
        // opening changes nothing, and later serves as the base of the expected result.
        const ReportTemplate original = loadReportFile(path);
        QVERIFY(open(path));
        QCOMPARE(doc().report(), original);
        QVERIFY(!w().isWindowModified());

        click(object);
        QCOMPARE(selectedNames(), QStringList{object});
        const QRectF before = doc().object(doc().selectedObjects().front()).geometry;
        key(keyCode, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(doc().object(find(object)).geometry, geometry);
        QVERIFY(w().isWindowModified());
        QVERIFY(w().windowTitle().contains(file));

        QTest::keyClick(m_w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc().object(find(object)).geometry, before);
        // Undoing the one change brings the document back to what the file holds, so the window
        // must stop counting as changed. Redo makes it changed again.
        QVERIFY(!w().isWindowModified());
        QTest::keyClick(m_w, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(doc().object(find(object)).geometry, geometry);
        QVERIFY(w().isWindowModified());

        const ReportTemplate saved = saveAndRead();
        QVERIFY(!w().isWindowModified());
        QCOMPARE(w().savedFiles(), QStringList{path});
        // The file holds the template as opened, with only that object changed: object by object.
        ReportTemplate expected = original;
        // The patch covers the first page, where the objects of these templates are looked for by
        // name. All other values stay as first read, so a save that altered anything else would
        // show up as a difference.
        for (ReportBand& b : expected.pages.front().bands)
            for (ReportObject& o : b.objects)
                if (o.name == object)
                    o.geometry = geometry;
        // The sizes are compared before the elements, so the indexes stay in range. Going object
        // by object lets a failure name the object; the comparison of the whole templates at the
        // end covers the page and band settings that the loop leaves out.
        QCOMPARE(saved.pages.size(), expected.pages.size());
        for (size_t p = 0; p < saved.pages.size(); ++p) {
            QCOMPARE(saved.pages[p].bands.size(), expected.pages[p].bands.size());
            for (size_t b = 0; b < saved.pages[p].bands.size(); ++b) {
                const auto& got = saved.pages[p].bands[b].objects;
                const auto& want = expected.pages[p].bands[b].objects;
                QCOMPARE(got.size(), want.size());
                for (size_t o = 0; o < got.size(); ++o) {
                    QCOMPARE(got[o].name, want[o].name);
                    QCOMPARE(got[o].geometry, want[o].geometry);
                    QVERIFY2(got[o] == want[o], qPrintable(want[o].name));
                }
            }
        }
        QCOMPARE(saved, expected);
    }

    // ---------------------------------------------------------------------------------------
    // Missing and unreadable templates

    void missingOrUnreadableTemplatesOpenEmpty_data()
    {
        // Null and empty differ here: isNull() is true for QByteArray() and no file is written,
        // while an empty but non-null array would make an empty file.
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<QString>("message");    // part of the message shown; empty: none
        QTest::newRow("missing") << QByteArray() << QString();
        QTest::newRow("not a template") << QByteArray("Name;Phone\nAnna;123\n") << "line 1";
        QTest::newRow("newer format") << QByteArray("<velmora-report version=\"9\"><page/></velmora-report>")
                                      << "format version 9";
        QTest::newRow("unknown attribute")
            << QByteArray("<velmora-report version=\"1\">\n<page colour=\"red\"/>\n</velmora-report>")
            << "has no attribute \"colour\"";
    }

    void missingOrUnreadableTemplatesOpenEmpty()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = folder() + "VLM_Label1.fr3";
        if (!content.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QVERIFY(open(path));
        if (message.isEmpty()) {
            QVERIFY(prompts().shown.isEmpty());
        } else {
            // One error and no more, naming both the file and the cause, so the user learns which
            // template failed and why.
            QCOMPARE(prompts().shown.size(), 1);
            const test::ShownMessage shown = prompts().shown.front();
            QCOMPARE(shown.kind, MsgKind::Error);
            QVERIFY2(shown.text.contains("VLM_Label1.fr3") && shown.text.contains(message), qPrintable(shown.text));
        }
        // An empty report without a file name, as a new report is made.
        QVERIFY(doc().fileName().isEmpty());
        QVERIFY(w().windowTitle().contains("Untitled"));
        QCOMPARE(QSizeF(doc().page().width, doc().page().height), QSizeF(210, 297));
        QCOMPARE(doc().page().band(ReportBandKind::Data)->objects.size(), size_t(0));

        // A text placed on it takes the designer's font.
        clickTool("Act_InsertText");
        // The point is given from the corner of the band, because the margins set the band in from
        // the paper's edge. The click at 10.2, 5.3 is off the grid on purpose: the text has to
        // land at 10, 5.
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, pixelAt(doc().bandRect(0).topLeft() + QPointF(10.2, 5.3)));
        QCOMPARE(doc().band(0).objects.size(), size_t(1));

        // Save asks for a name, in the templates folder, offering the template's own name;
        // the file that could not be read is not touched unless chosen.
        prompts().fileNames << folder() + "Mine";
        const ReportTemplate saved = saveAndRead();
        QCOMPARE(prompts().fileDialogDirs, QStringList{folder() + "VLM_Label1.fr3"});
        QCOMPARE(doc().fileName(), folder() + "Mine.fr3");
        // For the missing template both sides are null, which shows that saving under another name
        // did not make the file either.
        QCOMPARE(fileBytes(path), content);
        QCOMPARE(saved.pages.size(), size_t(1));
        const ReportPage& page = saved.pages.front();
        QCOMPARE(QSizeF(page.width, page.height), QSizeF(210, 297));
        QVERIFY(!page.landscape());
        for (double m : {page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin})
            QCOMPARE(m, 10.0);
        const ReportObject& text = page.bands.front().objects.front();
        QCOMPARE(text.kind, ReportObjectKind::Text);
        QCOMPARE(text.geometry, QRectF(10, 5, 50, 5)); // on the 1 mm grid, at its usual size
        QCOMPARE(text.font.family, QStringLiteral("Arial"));
        QCOMPARE(text.font.size, 9.75); // 13 pixels at 96 pixels to the inch
        // Saved once, it has a name: the next save asks nothing.
        key(Qt::Key_Right);
        saveAndRead();
        QCOMPARE(prompts().fileDialogDirs.size(), 1);
        QVERIFY(!w().isWindowModified());
    }

    // ---------------------------------------------------------------------------------------
    // Saving that fails

    void aFailedSaveLeavesTheOldFileWhole()
    {
        const QString path = shipped("VLM_Card1.fr3");
        const QByteArray old = fileBytes(path);
        QVERIFY(open(path));
        click("TelLabel");
        // The old text is selected first so that the typing replaces it. The opening bracket
        // begins a field that is not closed, and the panel reports this while the typing goes on,
        // before any save.
        panel()->Edt_Text->setFocus();
        panel()->Edt_Text->selectAll();
        QTest::keyClicks(panel()->Edt_Text, "Tel [Tel0");
        QCOMPARE(doc().object(find("TelLabel")).text, QStringLiteral("Tel [Tel0"));
        QVERIFY(panel()->Lbl_TextProblem->isVisible());
        QVERIFY(panel()->Lbl_TextProblem->text().contains("no closing"));

        // The text would make the file unreadable: nothing is written.
        QTest::keyClick(m_w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompts().shown.size(), 1);
        QCOMPARE(prompts().shown.front().kind, MsgKind::Error);
        QVERIFY2(prompts().shown.front().text.contains("no closing"), qPrintable(prompts().shown.front().text));
        QCOMPARE(fileBytes(path), old);
        QVERIFY(w().isWindowModified());
        QVERIFY(w().savedFiles().isEmpty());
        // The typing counts as one step, and the whole of it is taken back at once.
        QCOMPARE(doc().undoStack()->count(), 1);

        // Mended, the text could be saved.
        QTest::keyClick(panel()->Edt_Text, Qt::Key_End);
        QTest::keyClick(panel()->Edt_Text, Qt::Key_BracketRight);
        QVERIFY(!panel()->Lbl_TextProblem->isVisible());

        // The disk takes only a few bytes more: the write fails part way, and the old file
        // stays whole, with nothing left beside it.
        const QStringList filesBefore = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        // The normal limit is kept so that it can be put back. Only the soft limit is lowered,
        // because a process without special rights may raise that one again but not a lowered hard
        // limit.
        const rlimit normal = limit;
        limit.rlim_cur = 64;
        // A write beyond the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error that the designer can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        QTest::keyClick(m_w, Qt::Key_S, Qt::ControlModifier);
        // The limit holds for the whole process, the test's own output files included. It is
        // lifted right after the key and before the checks, because a failing check returns at
        // once and would leave it in force.
        setrlimit(RLIMIT_FSIZE, &normal);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(prompts().shown.size(), 2);
        QCOMPARE(prompts().shown.last().kind, MsgKind::Error);
        QVERIFY(prompts().shown.last().text.contains("VLM_Card1.fr3"));
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), filesBefore);
        QVERIFY(w().isWindowModified());
        QVERIFY(w().savedFiles().isEmpty());

        // The folder has gone: nothing is written, nothing is left behind, nothing is lost.
        QVERIFY(QDir(folder()).removeRecursively());
        QTest::keyClick(m_w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompts().shown.size(), 3);
        QVERIFY(prompts().shown.last().text.contains("VLM_Card1.fr3"));
        // The save must not make the folder anew; the error and the unsaved text in the window are
        // the whole outcome.
        QVERIFY(!QDir(folder()).exists());
        QVERIFY(w().isWindowModified());
        QCOMPARE(doc().object(find("TelLabel")).text, QStringLiteral("Tel [Tel0]"));
    }

    // ---------------------------------------------------------------------------------------
    // Closing with unsaved changes

    void closingWithUnsavedChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<double>("storedX");
        // The x position expected in the file after closing. The key moves Tel0 from 19 to 20, and
        // 20 reaches the disk only when the question is answered with Yes.
        QTest::newRow("save") << int(MsgYes) << false << 20.0;
        QTest::newRow("discard") << int(MsgNo) << false << 19.0;
        QTest::newRow("cancel") << int(MsgCancel) << true << 19.0;
    }

    void closingWithUnsavedChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, stays);
        QFETCH(double, storedX);
        const QString path = shipped("VLM_Card1.fr3");
        QVERIFY(open(path));
        click("Tel0");
        key(Qt::Key_Right);
        // Esc drops the selection, then would close the window: not with a change unsaved.
        key(Qt::Key_Escape);
        QVERIFY(doc().selection().isEmpty());
        key(Qt::Key_Escape);
        QVERIFY(w().isVisible());
        QVERIFY(prompts().shown.isEmpty());

        // Queued before close(), which asks the question and waits for its answer.
        prompts().answers << answer;
        w().close();
        QCOMPARE(prompts().shown.size(), 1);
        QCOMPARE(prompts().shown.front().kind, MsgKind::SaveDiscardCancel);
        QVERIFY(prompts().shown.front().text.contains("VLM_Card1.fr3"));
        QCOMPARE(w().isVisible(), stays);
        // Read from disk, since the document in memory holds the moved object whatever the answer
        // was.
        QCOMPARE(objectNamed(loadReportFile(path), "Tel0")->geometry.x(), storedX);
    }

    void escapeClosesAWindowWithNothingUnsaved()
    {
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        click("Tel0");
        key(Qt::Key_Right);
        // The undo leaves nothing unsaved, although the change could still be redone. The first
        // Esc then drops the selection and the second closes the window without a question.
        QTest::keyClick(m_w, Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        QVERIFY(!w().isVisible());
        QVERIFY(prompts().shown.isEmpty());
    }

    // ---------------------------------------------------------------------------------------
    // Selecting

    void selectingWithTheMouseAndTheKeys()
    {
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        click("Tel0");
        QCOMPARE(selectedNames(), QStringList{"Tel0"});
        // Shift adds an object to the selection. Ctrl on an object already selected takes it out
        // again, which leaves Fax1.
        click("Fax1", Qt::ShiftModifier);
        QCOMPARE(selectedNames(), (QStringList{"Fax1", "Tel0"}));
        click("Tel0", Qt::ControlModifier);
        QCOMPARE(selectedNames(), QStringList{"Fax1"});
        // Several selected show no handles; one shows eight, a line two.
        click("Tel0", Qt::ShiftModifier);
        QVERIFY(canvas()->handleRects().isEmpty());
        click("Rule");
        QCOMPARE(canvas()->handleRects().size(), 2);

        // A rubber band from the desk above the paper takes what lies wholly inside it.
        drag(pixelAt(QPointF(4, -2)), pixelAt(QPointF(88, 45.2)));
        QCOMPARE(selectedNames(),
                 (QStringList{"AddLabel", "CompanyADD0", "CompanyName1", "Email0", "EmailLabel", "Fax1", "FaxLabel",
                              "FullName", "MobileLabel", "MobileNo", "Rule", "Tel0", "TelLabel", "TitleID"}));
        // A click on the desk drops the selection.
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, pixelAt(QPointF(45, -2)));
        QVERIFY(doc().selection().isEmpty());

        // Tab walks through the band and its objects in order; Shift+Tab walks back.
        key(Qt::Key_Tab);
        // An object index of -1 stands for the band itself, so {0, -1} is band 0 with none of its
        // objects. The panel follows the selection and shows the band's group, then the position
        // group once an object is selected.
        QCOMPARE(doc().selection(), (QList<ReportItemRef>{{0, -1}}));
        QVERIFY(panel()->Grp_Band->isVisible());
        key(Qt::Key_Tab);
        QCOMPARE(selectedNames(), QStringList{"Paper"});
        QVERIFY(panel()->Grp_Position->isVisible());
        key(Qt::Key_Backtab);
        QCOMPARE(doc().selection(), (QList<ReportItemRef>{{0, -1}}));
        // A band's label selects the band.
        key(Qt::Key_Escape);
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, canvas()->bandLabelRect(0).center().toPoint());
        QCOMPARE(doc().selectedBand(), 0);
        // Select All takes every object of the page.
        key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(doc().selectedObjects().size(), int(doc().band(0).objects.size()));
        // F4 goes to the selection's properties, F6 back to the page.
        click("Tel0");
        QTest::keyClick(m_w, Qt::Key_F4);
        // Tel0 is a field object, so the keyboard goes to the box that chooses its field. F6 is
        // then sent to whichever widget has the focus, since it must work from inside the panel.
        QCOMPARE(QApplication::focusWidget(), panel()->Cb_Field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), canvas());
    }

    void draggingMovesResizesAndChangesBandHeights()
    {
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        // Tel0 (19, 31.4) dragged by about 10.3 x 2 mm lands on the grid: 29, 33.
        const QPoint from = pixelOf(find("Tel0"));
        const double ppm = canvas()->pixelsPerMm();
        // Moved by the drag, the corner would stand at 29.3, 33.4, and it snaps to 29, 33. Cutting
        // the distance to whole pixels loses less than one pixel, about 0.13 mm at this zoom,
        // which the grid absorbs.
        drag(from, from + QPoint(int(10.3 * ppm), int(2.0 * ppm)));
        QCOMPARE(doc().object(find("Tel0")).geometry.topLeft(), QPointF(29, 33));
        // Its lower right handle (the fifth) makes it 2 mm wider and, on the grid, 0.7 mm higher.
        const QRectF handle = canvas()->handleRects().at(4);
        // The right edge goes from 29 + 66 = 95 to 97 and the lower one from 33 + 3.3 = 36.3 to
        // 37, which gives 68 x 4 mm. The upper left corner stays where it is.
        drag(handle.center().toPoint(), (handle.center() + QPointF(2 * ppm, 0.7 * ppm)).toPoint());
        QCOMPARE(doc().object(find("Tel0")).geometry, QRectF(29, 33, 68, 4));
        // With Alt the grid lets go. (Tel0's lower part now lies under Fax1: it is taken above.)
        const QPoint at = pixelAt(doc().itemRect(find("Tel0")).topLeft() + QPointF(30, 0.5));
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::AltModifier, at);
        QTest::mouseMove(canvas(), at + QPoint(int(3.55 * ppm), 0));
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::AltModifier, at + QPoint(int(3.55 * ppm), 0));
        const double x = doc().object(find("Tel0")).geometry.x();
        // Without the grid, 29 + 3.55 gives about 32.55, less what is lost to whole pixels. On the
        // grid x would be 32 or 33, and both lie outside the range checked. The value must also be
        // one that roundMm leaves as it is.
        QVERIFY2(x > 32.3 && x < 32.8 && roundMm(x) == x, qPrintable(QString::number(x)));
        // The band's lower edge, taken in its label, changes its height.
        const QRectF label = canvas()->bandLabelRect(0);
        drag(QPoint(int(label.center().x()), int(label.bottom())),
             QPoint(int(label.center().x()), int(label.bottom() - 4 * ppm)));
        // The band was 54 mm high and its edge was pulled up by 4 mm. The four drags of this test,
        // two moves, a resize and the band, make one undo step each.
        QCOMPARE(doc().band(0).height, 50.0);
        QCOMPARE(doc().undoStack()->count(), 4);
    }

    // ---------------------------------------------------------------------------------------
    // Aligning and spacing through the tool bar

    void aligningThroughTheToolBar_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<QRectF>>("expected"); // FullName, Tel0, MobileLabel
        // FullName 5, 3.2, 80 x 6.6; Tel0 19, 31.4, 66 x 3.3; MobileLabel 6, 38.2, 13 x 3.3.
        QTest::newRow("left") << "Act_AlignLeft"
                              << QList<QRectF>{{5, 3.2, 80, 6.6}, {5, 31.4, 66, 3.3}, {5, 38.2, 13, 3.3}};
        // The middle of 5 and 85 is 45, so Tel0 begins at 45 - 33 = 12 and MobileLabel at 45 - 6.5
        // = 38.5.
        QTest::newRow("centres") << "Act_AlignCenter"
                                 << QList<QRectF>{{5, 3.2, 80, 6.6}, {12, 31.4, 66, 3.3}, {38.5, 38.2, 13, 3.3}};
        QTest::newRow("right") << "Act_AlignRight"
                               << QList<QRectF>{{5, 3.2, 80, 6.6}, {19, 31.4, 66, 3.3}, {72, 38.2, 13, 3.3}};
        QTest::newRow("tops") << "Act_AlignTop"
                              << QList<QRectF>{{5, 3.2, 80, 6.6}, {19, 3.2, 66, 3.3}, {6, 3.2, 13, 3.3}};
        // The middle of 3.2 and 41.5 is 22.35. FullName, 6.6 mm high, begins at 22.35 - 3.3 =
        // 19.05, and the two others, 3.3 mm high, at 22.35 - 1.65 = 20.7.
        QTest::newRow("middles") << "Act_AlignMiddle"
                                 << QList<QRectF>{{5, 19.05, 80, 6.6}, {19, 20.7, 66, 3.3}, {6, 20.7, 13, 3.3}};
        QTest::newRow("bottoms") << "Act_AlignBottom"
                                 << QList<QRectF>{{5, 34.9, 80, 6.6}, {19, 38.2, 66, 3.3}, {6, 38.2, 13, 3.3}};
        // The outer two stay and the gaps become equal. Between 9.8, the lower edge of FullName,
        // and 38.2 there are 28.4 mm; less the 3.3 of Tel0 that leaves 25.1, or 12.55 for each
        // gap, so Tel0 begins at 22.35.
        QTest::newRow("spaced down") << "Act_DistributeV"
                                     << QList<QRectF>{{5, 3.2, 80, 6.6}, {19, 22.35, 66, 3.3}, {6, 38.2, 13, 3.3}};
    }

    void aligningThroughTheToolBar()
    {
        QFETCH(QString, action);
        QFETCH(QList<QRectF>, expected);
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        click("FullName");
        click("Tel0", Qt::ShiftModifier);
        click("MobileLabel", Qt::ShiftModifier);
        QCOMPARE(selectedNames(), (QStringList{"FullName", "MobileLabel", "Tel0"}));
        clickTool(action.toLatin1().constData());
        const ReportTemplate saved = saveAndRead();
        // The names stand in the order of the expected column, which is not the sorted order that
        // selectedNames() gives.
        const QStringList names{"FullName", "Tel0", "MobileLabel"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(objectNamed(saved, names[i])->geometry, expected[i]);
        // Spacing needs three objects, aligning one.
        click("Tel0");
        QVERIFY(w().action("Act_AlignLeft")->isEnabled());
        QVERIFY(!w().action("Act_DistributeH")->isEnabled());
    }

    // ---------------------------------------------------------------------------------------
    // Page set-up

    void pageSetUpThroughTheDialog_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("paper"); // empty: keep; "Custom": type the size below
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("margin");
        QTest::addColumn<int>("columns");
        // 0 means that the test leaves the number of rows alone, and the band keeps the height it
        // has.
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("gap");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("labelHeight");
        // Letter is 215.9 x 279.4 mm upright, so the two sides change places when it lies across.
        // The label stays 54 mm high, as no rows are set.
        QTest::newRow("Letter across") << "VLM_Card1.fr3" << "Letter" << true << 5.0 << 1 << 0 << 0.0
                                       << QSizeF(279.4, 215.9) << 54.0;
        QTest::newRow("business card upright") << "VLM_Card1.fr3" << "Business card" << false << 0.0 << 1 << 0 << 0.0
                                               << QSizeF(54, 90) << 54.0;
        QTest::newRow("DL envelope") << "VLM_AirMail1.fr3" << "DL envelope" << true << 0.0 << 1 << 0 << 0.0
                                     << QSizeF(220, 110) << 110.0;
        // A4 less 2 x 5 mm: 287 mm and 4 gaps of 2 mm shared by 5 rows.
        QTest::newRow("label sheet, 2 x 5 with gaps") << "VLM_Label1.fr3" << "" << false << 5.0 << 2 << 5 << 2.0
                                                      << QSizeF(210, 297) << 55.8;
        // A size of its own, typed: the paper box shows it as custom, three labels across.
        QTest::newRow("custom size, 3 x 8") << "VLM_Label1.fr3" << "Custom" << false << 4.0 << 3 << 8 << 1.0
                                            << QSizeF(200.5, 280) << 33.12;
    }

    void pageSetUpThroughTheDialog()
    {
        QFETCH(QString, file);
        QFETCH(QString, paper);
        QFETCH(bool, landscape);
        QFETCH(double, margin);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(double, gap);
        QFETCH(QSizeF, size);
        QFETCH(double, labelHeight);
        QVERIFY(open(shipped(file)));
        withModal<TFrm_ReportDesignerPageSetup>([this] { clickTool("Act_PageSetup"); },
                                                [&](TFrm_ReportDesignerPageSetup* d) {
            if (paper == "Custom") {
                d->Edt_PaperWidth->setValue(size.width());
                d->Edt_PaperHeight->setValue(size.height());
                // Typing a size that is no listed paper moves the paper box to its custom entry,
                // which carries no paper name as its data.
                QVERIFY(d->Cb_Paper->currentData().toString().isEmpty());
                QVERIFY(d->Cb_Paper->currentText().startsWith("Custom"));
            } else if (!paper.isEmpty()) {
                const int index = d->Cb_Paper->findData(paper);
                QVERIFY(index >= 0);
                d->Cb_Paper->setCurrentIndex(index);
                // setCurrentIndex() does not send activated(), which a combo box keeps for a
                // choice made by the user. The test sends it so that the dialog reacts as it would
                // to a person.
                Q_EMIT d->Cb_Paper->activated(index);
            }
            (landscape ? d->Rb_Landscape : d->Rb_Portrait)->click();
            for (QDoubleSpinBox* box : {d->Edt_LeftMargin, d->Edt_TopMargin, d->Edt_RightMargin, d->Edt_BottomMargin})
                box->setValue(margin);
            d->Edt_Columns->setValue(columns);
            d->Edt_ColumnGap->setValue(gap);
            d->Edt_RowGap->setValue(gap);
            // Set last, when paper, margins and gaps are in place, because the label height asked
            // for by the rows is worked out from all of them.
            if (rows > 0)
                d->Edt_Rows->setValue(rows);
            QVERIFY2(d->problem().isEmpty(), qPrintable(d->problem()));
            QVERIFY(d->Lbl_Summary->text().contains(QStringLiteral("%1 x").arg(columns)));
            d->Btn_Box->button(QDialogButtonBox::Ok)->click();
        });
        const ReportTemplate saved = saveAndRead();
        // A failed save gives an empty template, and taking its first page would then go wrong.
        QVERIFY(!saved.isEmpty());
        const ReportPage& page = saved.pages.front();
        QCOMPARE(QSizeF(page.width, page.height), size);
        QCOMPARE(page.landscape(), landscape);
        for (double m : {page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin})
            QCOMPARE(m, margin);
        QCOMPARE(page.columns, columns);
        QCOMPARE(page.columnGap, gap);
        QCOMPARE(page.rowGap, gap);
        QCOMPARE(page.band(ReportBandKind::Data)->height, labelHeight);
        if (rows > 0)
            QCOMPARE(page.dataRows(), rows);
        // Undone in one step, as it was made.
        QTest::keyClick(m_w, Qt::Key_Z, Qt::ControlModifier);
        // Compared with the template in the source tree, because the copy in the test's folder has
        // just been saved over. One undo takes back paper, margins, columns, gaps and label height
        // together, even past the save.
        QCOMPARE(doc().report(), loadReportFile(vlm::test::sourceDir() + QStringLiteral("/resources/Fr/") + file));
    }

    void pageSetUpRefusesWhatLeavesNoRoom()
    {
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        withModal<TFrm_ReportDesignerPageSetup>([this] { w().action("Act_PageSetup")->trigger(); },
                                                [&](TFrm_ReportDesignerPageSetup* d) {
            // Two margins of 50 mm are more than the card's width of 90 mm. The dialog disables OK
            // and says why, and leaving it by reject() must not count as a change.
            d->Edt_LeftMargin->setValue(50);
            d->Edt_RightMargin->setValue(50);
            QVERIFY(!d->Btn_Box->button(QDialogButtonBox::Ok)->isEnabled());
            QVERIFY(d->Lbl_Summary->text().contains("no room"));
            d->reject();
        });
        QVERIFY(!w().isWindowModified());
    }

    // ---------------------------------------------------------------------------------------
    // The property panel

    void propertiesThroughThePanel()
    {
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        // Stands in for the colour dialog and answers with a fixed colour, so no window opens. The
        // chooser is static and shared by all panels, so it is set back further down, before the
        // results are read.
        ReportDesignerProperties::setColorChooser([](const QColor&, QWidget*) { return QColor("#336699"); });
        click("Tel0");
        ReportDesignerProperties* p = panel();
        // The panel shows the groups that suit the selection: Tel0 is a field object, so it gets
        // the field group in place of the text group.
        QVERIFY(p->Grp_Font->isVisible() && p->Grp_Field->isVisible() && !p->Grp_Text->isVisible());
        QCOMPARE(p->Edt_Left->value(), 19.0);
        p->Edt_Left->setValue(25);
        p->Edt_Width->setValue(50);
        p->Edt_FontSize->setValue(12);
        p->Chk_Bold->click();
        // Entry 1 is centred. Setting the index from code sends no activated(), so the next line
        // sends it by hand.
        p->Cb_HAlign->setCurrentIndex(1);
        Q_EMIT p->Cb_HAlign->activated(1);
        p->Chk_WordWrap->click();
        // The template has shrinking switched on for Tel0, so this click turns it off, while the
        // clicks on bold and word wrap turn those on.
        p->Chk_Shrink->click();
        p->Chk_FrameBottom->click();
        p->Btn_TextColor->click();
        p->Cb_Field->setFocus();
        p->Cb_Field->lineEdit()->selectAll();
        QTest::keyClicks(p->Cb_Field->lineEdit(), "Tel1");
        QTest::keyClick(p->Cb_Field->lineEdit(), Qt::Key_Return);
        // Every change is a step of its own.
        QCOMPARE(doc().undoStack()->count(), 10);
        ReportDesignerProperties::setColorChooser(nullptr);

        const ReportTemplate saved = saveAndRead();
        const ReportObject o = *objectNamed(saved, "Tel0");
        QCOMPARE(o.geometry, QRectF(25, 31.4, 50, 3.3));
        QCOMPARE(o.font.size, 12.0);
        QVERIFY(o.font.bold);
        QCOMPARE(o.hAlign, ReportHAlign::Center);
        QVERIFY(o.wordWrap);
        QVERIFY(!o.shrinkToFit);
        QCOMPARE(o.frame, int(FrameBottom));
        QCOMPARE(o.textColor, QColor("#336699"));
        QCOMPARE(o.field, QStringLiteral("Tel1"));

        // Several objects: a change applies to each it fits.
        click("TelLabel");
        click("Rule", Qt::ShiftModifier);
        // Both the text and the line have a line width, so both take it. Italic means something
        // for the text alone, and the line must not keep the change from reaching TelLabel.
        p->Edt_LineWidth->setValue(0.5);
        p->Chk_Italic->click();
        QCOMPARE(doc().object(find("TelLabel")).lineWidth, 0.5);
        QCOMPARE(doc().object(find("Rule")).lineWidth, 0.5);
        QVERIFY(doc().object(find("TelLabel")).font.italic);

        // A band, and the report with nothing selected.
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, canvas()->bandLabelRect(0).center().toPoint());
        QVERIFY(p->Grp_Band->isVisible() && !p->Grp_Position->isVisible());
        p->Edt_BandHeight->setValue(50);
        key(Qt::Key_Escape);
        QVERIFY(p->Grp_Report->isVisible());
        p->Edt_ReportName->setText("My card");
        // setText() does not send editingFinished(), which is the signal that the user is done
        // with the box.
        Q_EMIT p->Edt_ReportName->editingFinished();
        const ReportTemplate again = saveAndRead();
        QCOMPARE(again.name, QStringLiteral("My card"));
        QCOMPARE(again.pages.front().bands.front().height, 50.0);
        QVERIFY(objectNamed(again, "TelLabel")->font.italic);
    }

    // Scrolling the panel with the wheel over its drop-downs and number boxes scrolls the panel
    // and changes nothing; a control with the keyboard focus still takes the wheel.
    void theWheelScrollsThePanelAndChangesNoValue_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("field") << "Cb_Field";
        QTest::newRow("font size") << "Edt_FontSize";
        QTest::newRow("alignment") << "Cb_HAlign";
        QTest::newRow("width") << "Edt_Width";
    }
    void theWheelScrollsThePanelAndChangesNoValue()
    {
        QFETCH(QString, control);
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        m_w->resize(1300, 600); // the panel then scrolls
        click("Tel0");
        ReportDesignerProperties* p = panel();
        QWidget* box = p->findChild<QWidget*>(control);
        QVERIFY(box && box->isVisible());
        QScrollBar* bar = p->verticalScrollBar();
        // The panel's scroll range is worked out after the resize and the new selection have been
        // processed, so the test waits for it.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(0);
        p->ensureWidgetVisible(box);
        const int scrolled = bar->value();
        const int delta = scrolled < bar->maximum() ? -120 : 120; // down while it can go down
        // The focus has to be away from the box, since the rule under test depends on it.
        canvas()->setFocus();
        QVERIFY(!box->hasFocus());
        const ReportTemplate before = doc().report();
        const int steps = doc().undoStack()->count();
        auto wheel = [&](int angle) {
            const QPoint at = box->rect().center();
            // The event goes straight to the box, as if the mouse stood over it. An angle of 120
            // is one notch of a usual wheel, positive away from the user and negative towards him.
            QWheelEvent e(at, box->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &e);
        };
        wheel(delta);
        wheel(delta);
        // Both the undo count and the report are compared: the first would show a step that was
        // made and reversed, the second a change that passed the undo stack by.
        QCOMPARE(doc().undoStack()->count(), steps);
        QVERIFY(doc().report() == before);
        QCOMPARE(objectNamed(doc().report(), "Tel0")->field, QStringLiteral("Tel0"));
        QVERIFY2(delta < 0 ? bar->value() > scrolled : bar->value() < scrolled, "the panel did not scroll");
        QVERIFY(!box->hasFocus());

        // With the focus the control takes the wheel, as the keys would change it.
        box->setFocus();
        QVERIFY(box->hasFocus());
        // One notch down and two up change something wherever the value stands: at one end of the
        // range one direction does nothing, but the other still does. Two up after one down also
        // leave a value in mid-range different from its start.
        wheel(-120);
        wheel(120);
        wheel(120);
        QVERIFY(doc().undoStack()->count() > steps);
    }

    // ---------------------------------------------------------------------------------------
    // Inserting objects

    void insertingObjects_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("how");    // click, drag (from 10,10 to 30,25 on the band) or enter
        QTest::addColumn<QString>("answer"); // field dialog: "field" or "data set:field"; picture file
        QTest::addColumn<bool>("inserted");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRectF>("geometry");
        QTest::addColumn<QString>("source"); // field, data set.field, or file
        QTest::newRow("text") << "Act_InsertText" << "click" << "" << true << int(ReportObjectKind::Text)
                              << QRectF(10, 10, 50, 5) << "";
        QTest::newRow("rectangle drawn") << "Act_InsertRect" << "drag" << "" << true << int(ReportObjectKind::Rect)
                                         << QRectF(10, 10, 20, 15) << "";
        QTest::newRow("ellipse") << "Act_InsertEllipse" << "click" << "" << true << int(ReportObjectKind::Ellipse)
                                 << QRectF(10, 10, 20, 20) << "";
        QTest::newRow("line drawn") << "Act_InsertLine" << "drag" << "" << true << int(ReportObjectKind::Line)
                                    << QRectF(QPointF(10, 10), QPointF(30, 25)) << "";
        // Enter places it under the selected Tel0 (19, 31.4, 66 x 3.3).
        QTest::newRow("line by the keys") << "Act_InsertLine" << "enter" << "" << true << int(ReportObjectKind::Line)
                                          << QRectF(QPointF(19, 35.7), QPointF(59, 35.7)) << "";
        // "mail" fits both Email0 and Email1, and the first is taken. A field of the band's own
        // data set is stored without the name of that set, unlike the one in the next row.
        QTest::newRow("field of the band's data set") << "Act_InsertField" << "click" << "mail" << true
                                                      << int(ReportObjectKind::Field) << QRectF(10, 10, 50, 5)
                                                      << "Email0";
        QTest::newRow("field of the listed cards")
            << "Act_InsertField" << "click" << "frxDBDataset_Print:Tel" << true << int(ReportObjectKind::Field)
            << QRectF(10, 10, 50, 5) << "frxDBDataset_Print.Tel0";
        QTest::newRow("field dialog cancelled") << "Act_InsertField" << "click" << "-" << false << 0 << QRectF() << "";
        QTest::newRow("picture beside the template") << "Act_InsertPicture" << "click" << "logo.png" << true
                                                     << int(ReportObjectKind::Picture) << QRectF(10, 10, 30, 20)
                                                     << "logo.png";
        // With an empty answer no file name is queued for the file dialog, which then counts as
        // cancelled.
        QTest::newRow("picture dialog cancelled") << "Act_InsertPicture" << "click" << "" << false << 0 << QRectF()
                                                  << "";
    }

    void insertingObjects()
    {
        QFETCH(QString, tool);
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QFETCH(bool, inserted);
        QFETCH(int, kind);
        QFETCH(QRectF, geometry);
        QFETCH(QString, source);
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        const size_t before = doc().band(0).objects.size();
        // The picture has to be a real file, because the end of the test has the renderer load it.
        if (tool == "Act_InsertPicture" && !answer.isEmpty()) {
            QImage logo(8, 8, QImage::Format_RGB32);
            logo.fill(Qt::red);
            QVERIFY(logo.save(folder() + answer));
            prompts().fileNames << folder() + answer;
        }
        // The selection comes before the tool, since a click with the tool armed would place the
        // object there.
        if (how == "enter")
            click("Tel0");
        clickTool(tool.toLatin1().constData());
        QVERIFY(w().action(tool.toLatin1().constData())->isChecked());
        const QPointF origin = doc().bandRect(0).topLeft();
        // The points lie a little off the grid on either side, so that both directions of rounding
        // are tried: 10.2 and 9.8 go to 10, 29.8 to 30 and 25.2 to 25.
        const auto place = [&] {
            if (how == "click")
                QTest::mouseClick(canvas(), Qt::LeftButton, {}, pixelAt(origin + QPointF(10.2, 9.8)));
            else if (how == "drag")
                drag(pixelAt(origin + QPointF(10.2, 9.8)), pixelAt(origin + QPointF(29.8, 25.2)));
            else
                key(Qt::Key_Return);
        };
        if (tool == "Act_InsertField") {
            withModal<TFrm_ReportDesignerField>(place, [&](TFrm_ReportDesignerField* d) {
                QCOMPARE(d->dataSet(), currentCardDataSetName()); // the band's own comes first
                if (answer == "-") {
                    d->reject();
                    return;
                }
                // This name hides the find() helper inside the function. It holds the text for the
                // filter box, without the part before the colon that chose the data set.
                QString find = answer;
                if (answer.contains(':')) {
                    d->Cb_DataSet->setCurrentIndex(d->Cb_DataSet->findData(answer.section(':', 0, 0)));
                    Q_EMIT d->Cb_DataSet->activated(d->Cb_DataSet->currentIndex());
                    find = answer.section(':', 1);
                }
                QTest::keyClicks(d->Edt_Filter, find);
                d->Btn_Box->button(QDialogButtonBox::Ok)->click();
            });
        } else {
            place();
        }
        // The tool is used once; selecting is back.
        QVERIFY(w().action("Act_ToolSelect")->isChecked());
        QCOMPARE(doc().band(0).objects.size(), before + (inserted ? 1 : 0));
        // A cancelled dialog must leave no trace at all, not even an undo step that would make the
        // window count as changed.
        if (!inserted) {
            QVERIFY(!w().isWindowModified());
            return;
        }
        const ReportTemplate saved = saveAndRead();
        QVERIFY(!saved.isEmpty());
        // A new object is added behind the others in the band, so it is the last one. It is also
        // left selected, ready for the panel.
        const ReportObject o = saved.pages.front().bands.front().objects.back();
        QCOMPARE(int(o.kind), kind);
        QCOMPARE(o.geometry, geometry);
        QVERIFY(!o.name.isEmpty());
        const QString got = o.kind == ReportObjectKind::Picture ? o.file
                          : o.kind == ReportObjectKind::Field   ? (o.dataSet.isEmpty() ? o.field : o.dataSet + "." + o.field)
                                                                : QString();
        QCOMPARE(got, source);
        QCOMPARE(selectedNames(), QStringList{o.name});
        if (o.kind == ReportObjectKind::Rect || o.kind == ReportObjectKind::Ellipse)
            QCOMPARE(o.frame, int(FrameAll));
        if (o.kind == ReportObjectKind::Picture) {
            // The renderer finds the picture beside the template.
            const PreparedReport prepared(saved, cards());
            const ReportPageLayout l = prepared.layout(0);
            QVERIFY(!prepared.pictureOf(l.bands.front().band->objects.back(), l.bands.front()).isNull());
        }
    }

    void escapeDropsAnArmedTool()
    {
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        w().action("Act_InsertRect")->trigger();
        QVERIFY(canvas()->tool().has_value());
        // The first use of Esc here is to drop the tool, so the window stays open although nothing
        // is unsaved. The click after it must then place nothing.
        key(Qt::Key_Escape);
        QVERIFY(!canvas()->tool().has_value());
        QVERIFY(w().action("Act_ToolSelect")->isChecked());
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, pixelAt(QPointF(45, 27)));
        QVERIFY(!w().isWindowModified());
    }

    // ---------------------------------------------------------------------------------------
    // Copy, paste, cut and delete

    void copyPasteCutAndDeleteByKeys()
    {
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        const size_t count = doc().band(0).objects.size();
        click("Tel0");
        key(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(ReportDesignDocument::clipboardMimeType()));
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(doc().band(0).objects.size(), count + 1);
        const ReportObject copy = doc().band(0).objects.back();
        // The place of Tel0 is taken by Tel0 itself, so the copy is set 2 mm to the right and 2 mm
        // down: 19 to 21 and 31.4 to 33.4. It also needs a name of its own, because objects are
        // found by name.
        QCOMPARE(copy.geometry, QRectF(21, 33.4, 66, 3.3));
        QCOMPARE(copy.field, QStringLiteral("Tel0"));
        QVERIFY(copy.name != "Tel0");
        // The paste leaves the copy selected, so Delete removes the copy and not the original.
        key(Qt::Key_Delete);
        QCOMPARE(doc().band(0).objects.size(), count);
        click("Fax1");
        key(Qt::Key_X, Qt::ControlModifier);
        QVERIFY(!find("Fax1").isObject());
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(doc().object(find("Fax1")).geometry, QRectF(19, 34.8, 66, 3.3)); // its own place was free
        // Four undos for four steps: paste, delete, cut and paste. Copying changes the clipboard
        // and not the report, so it makes no step.
        QTest::keyClick(m_w, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(m_w, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(m_w, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(m_w, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!w().isWindowModified());
        // In a text field the keys keep their usual meaning: Delete deletes a letter.
        click("TelLabel");
        panel()->Edt_Name->setFocus();
        panel()->Edt_Name->setCursorPosition(0);
        QTest::keyClick(panel()->Edt_Name, Qt::Key_Delete);
        QCOMPARE(panel()->Edt_Name->text(), QStringLiteral("elLabel"));
        // The object is still there under its old name, so the key did not delete it, and the
        // half-edited name has not been taken over yet.
        QVERIFY(find("TelLabel").isObject());
    }

    // ---------------------------------------------------------------------------------------
    // Live preview and zoom

    void thePreviewShowsTheCardsAsTheyPrint()
    {
        QVERIFY(open(shipped("VLM_Label1.fr3")));
        // A label for every listed card.
        QStringList texts = allTexts(*w().previewReport());
        for (const char* name : {"Anna Åberg", "Bruno Brandt", "Ada Lovelace"})
            QVERIFY2(texts.contains(QString::fromUtf8(name)), name);
        // Changing the field shows the new values once the burst of changes is over.
        click("FullName");
        panel()->Cb_Field->setCurrentText("CompanyName1");
        // Setting the text from code does not send activated(). The 0 passed along is not what
        // decides the field: the result below follows the text of the box.
        Q_EMIT panel()->Cb_Field->activated(0);
        // The preview is rebuilt after a short delay, so the check is repeated until the name has
        // gone or the time runs out.
        QTRY_VERIFY(!allTexts(*w().previewReport()).contains("Bruno Brandt"));
        // Beta GmbH is listed once but printed twice: once where the label prints the company
        // anyway, and once in the object that used to print the name.
        QCOMPARE(allTexts(*w().previewReport()).count("Beta GmbH"), 2);
        // A field the cards do not have prints nothing and is named below the preview.
        panel()->Cb_Field->setCurrentText("FulName");
        Q_EMIT panel()->Cb_Field->activated(0);
        QTRY_VERIFY(w().Lbl_PreviewInfo->text().contains("FulName"));

        // The card: the current card, drawn by the print's own renderer.
        delete m_w;
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        texts = allTexts(*w().previewReport());
        QVERIFY(texts.contains("Bruno Brandt"));
        QVERIFY(!texts.contains("Anna Åberg"));
    }

    void zoomShowsThePageAtItsRealSize()
    {
        QVERIFY(open(shipped("VLM_Card1.fr3")));
        w().Cb_Zoom->setCurrentText("100%");
        // setCurrentText() does not send textActivated(), which stands for a choice made by the
        // user.
        Q_EMIT w().Cb_Zoom->textActivated("100%");
        // An inch is 25.4 mm, so at 96 dots to the inch a millimetre takes about 3.78 pixels and
        // the 90 mm card about 340.
        const double perMm = canvas()->logicalDpiX() / 25.4;
        QCOMPARE(canvas()->pixelsPerMm(), perMm);
        // The page does not begin at the corner of the drawing area, so the place of its own
        // corner is taken off before distances are compared.
        const QPointF corner = canvas()->toPixels(QPointF(0, 0));
        QCOMPARE(canvas()->toPixels(QPointF(90, 54)) - corner, QPointF(90 * perMm, 54 * perMm));
        w().action("Act_ZoomIn")->trigger();
        QCOMPARE(canvas()->zoom(), 1.2);
        QCOMPARE(w().Cb_Zoom->currentText(), QStringLiteral("120%"));
        // Clicks still find the objects at any zoom.
        click("Email0");
        QCOMPARE(selectedNames(), QStringList{"Email0"});
    }
};

// Makes a main function with a QApplication, which the widgets need, and runs the private slots as
// tests. The moc output is included below it because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
