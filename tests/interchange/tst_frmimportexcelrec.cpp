// The spreadsheet import window driven as a user would: opening a workbook (and one that cannot
// be read), relating provided fields to target fields by double click, by dragging onto a row
// of the grid (marked while dragging) and onto the list itself, emptying a relation, closing
// with changed relations, cancelling the confirmation, importing (twice), choosing how dates
// that read either way are read, and a value that stops the import.

#include "WorkbookFixtures.h"
#include "foundation/DMVLMA.h"
#include "interchange/TextDecoding.h"
#include "interchange/ui/FrmImportExcelRec.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace vlm;
using test::FixtureRows;

// Drives the spreadsheet import window with simulated clicks, keys and drag events, then checks
// its grid, its two field lists, the recorded prompts and the database. Test input is queued
// first: file names and answers go into the scripted prompts, and the window takes them when a
// button is clicked. Helpers find mapping rows by target name, so the tests do not depend on row
// numbers. shownSource() reads the window's model and storedSource() the database table; comparing
// the two shows whether a change has been saved or only made on screen.
class TestFrmImportExcelRec : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // Turns null by itself when the window is destroyed, which is how the tests see that closing
    // went through. After a successful close w() must not be used until a new window has been
    // assigned.
    QPointer<TFrm_ImportExcelRec> m_w;
    // Made once with the test object, not in init(), so the tests share this directory and their
    // files stay until the end of the run.
    QTemporaryDir m_dir;

    Database& db() { return m_app->db(); }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }
    TFrm_ImportExcelRec& w() { return *m_w; }

    // Keeps list order and duplicates, so a comparison checks both. One blank item gives {""},
    // which is not equal to the result for a list without items.
    QStringList provided(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Makes the mapping row of this target the grid's current row.
    void selectTarget(const QString& targetName)
    {
        // Column 1 holds the target name but is hidden in the grid, so the match is made there and
        // the current index is set on column 0.
        for (int r = 0; r < w().Ds_AddEROption->rowCount(); ++r)
            if (w().Ds_AddEROption->index(r, 1).data().toString() == targetName) {
                w().EH_Caption->setCurrentIndex(w().Ds_AddEROption->index(r, 0));
                return;
            }
        // Returns from this helper only: the failure is recorded, but the calling test runs on
        // with the former row still current.
        QFAIL("no such target");
    }
    // Gives the model row, or -1 when no row has this target; index() then yields an invalid
    // index.
    int rowOf(const QString& targetName)
    {
        for (int r = 0; r < w().Ds_AddEROption->rowCount(); ++r)
            if (w().Ds_AddEROption->index(r, 1).data().toString() == targetName)
                return r;
        return -1;
    }
    // A point inside the grid row of this target.
    QPoint pointOnRow(const QString& targetName)
    {
        // Scrolling comes first because visualRect() is relative to the viewport and follows the
        // scroll position. The point therefore holds only until the grid scrolls again, so it is
        // asked for just before each use.
        w().EH_Caption->scrollTo(w().Ds_AddEROption->index(rowOf(targetName), 0));
        return w().EH_Caption->visualRect(w().Ds_AddEROption->index(rowOf(targetName), 0)).center();
    }
    // Reads the hidden source column, unsaved edits included. An emptied relation gives an empty
    // string and an unknown target "(none)", so a mistyped name cannot pass for an emptied
    // relation.
    QString shownSource(const QString& targetName)
    {
        for (int r = 0; r < w().Ds_AddEROption->rowCount(); ++r)
            if (w().Ds_AddEROption->index(r, 1).data().toString() == targetName)
                return w().Ds_AddEROption->index(r, 3).data().toString();
        return "(none)";
    }
    // Reads the saved mapping past the window. coalesce turns an SQL null into "(null)", so a
    // relation stored as empty can be told from an empty text.
    QString storedSource(const QString& targetName)
    {
        return db().scalar("select coalesce(F_Scr_Name, '(null)') from ImportOption where F_Tar_Name=@t", {{"t", targetName}})
            .toString();
    }
    void open(const FixtureRows& rows, const QString& format = "xlsx")
    {
        // The name has to be queued before the click, since the click handler asks the scripted
        // file dialog for it at once.
        prompts().fileNames.enqueue(test::writeWorkbook(m_dir.path(), format, rows));
        QTest::mouseClick(w().Btn_Open, Qt::LeftButton);
    }
    // Drops a provided field on a widget's viewport as a drag from the list would.
    void dropOn(QWidget* viewport, const QPoint& at)
    {
        // The bytes "x" name no field: callers choose the field beforehand by setting the current
        // row of LB_Caption. The events only point to this object, which is enough because
        // sendEvent() delivers them before it returns.
        QMimeData mime;
        mime.setData(ProvidedFieldList::kMime, "x");
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        // In a real drag Qt sends no moves or drop to a widget that refused the enter event.
        // Events sent by hand arrive regardless, so acceptance has to be checked here.
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
    }
    int cards() { return db().scalar("select count(*) from BusinessCard").toInt(); }

private slots:
    // Fixes the default locale so that results do not vary with the machine's settings. A test
    // that changes it has to set it back, as this runs once and not before each test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        // The fixture must exist before the window, which shows the mapping stored in the
        // fixture's database as soon as it is created.
        m_app.emplace();
        m_w = new TFrm_ImportExcelRec;
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
    }
    void cleanup()
    {
        // The window goes before the database it works on. If a test has already closed it, the
        // pointer is null and the delete does nothing.
        delete m_w;
        m_app.reset();
    }

    void opensWithTheStoredMappingAndNoWorkbook()
    {
        QCOMPARE(w().windowTitle(), QString("Import Data From Excel"));
        QCOMPARE(w().Ds_AddEROption->rowCount(), 28);
        QCOMPARE(w().Ds_AddEROption->headerData(2, Qt::Horizontal).toString(), QString("Source Field(Excel Column)"));
        // The helpers still read these two columns through the model; hiding them affects the view
        // only.
        QVERIFY(w().EH_Caption->isColumnHidden(1) && w().EH_Caption->isColumnHidden(3));
        QCOMPARE(w().EH_Caption->currentIndex().row(), 0);
        // Before a file is opened each list holds a single blank item, not zero items.
        QCOMPARE(provided(w().LB_Caption), QStringList({""}));
        QCOMPARE(provided(w().LB_Name), QStringList({""}));
        QVERIFY(!w().Btn_OK->isEnabled());
        QVERIFY(w().Edt_Path->isReadOnly());
        w().Btn_OKClick(); // nothing opened: nothing asked
        QVERIFY(prompts().shown.isEmpty());
    }

    void openingListsTheHeaders()
    {
        // Five header cells give four fields: the blank third one is left out, the spaces around
        // "Padded" are kept, and the repeated "First Name" is listed twice.
        open({{"First Name", " Padded ", "", "Tel 1", "First Name"}, {"Ann", "x", "y", "555", "Bea"}});
        QCOMPARE(w().Edt_Path->text(), QDir::toNativeSeparators(m_dir.filePath("cards.xlsx")));
        QVERIFY(w().Btn_OK->isEnabled());
        QCOMPARE(provided(w().LB_Caption), QStringList({"First Name", " Padded ", "Tel 1", "First Name"}));
        QCOMPARE(provided(w().LB_Name), provided(w().LB_Caption));
        QCOMPARE(prompts().fileDialogCaptions, QStringList({"Open"}));

        // Giving up in the file dialog changes nothing.
        QTest::mouseClick(w().Btn_Open, Qt::LeftButton);
        // The only queued file name was used by the first opening, so the scripted dialog returned
        // none this time and the four fields stand.
        QCOMPARE(provided(w().LB_Caption).size(), 4);
    }

    void aFileThatIsNoWorkbookIsNamedWithTheReason()
    {
        const QString path = m_dir.filePath("broken.xlsx");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first four bytes are the signature of a zip archive, the container of xlsx files,
        // but no archive follows. Reading therefore fails inside the container, and the reason
        // shown speaks of a zip archive.
        f.write("PK\x03\x04 this is not really a zip archive");
        f.close();
        prompts().fileNames.enqueue(path);
        QTest::mouseClick(w().Btn_Open, Qt::LeftButton);
        QCOMPARE(prompts().shown.size(), 1);
        QCOMPARE(prompts().shown[0].caption, QString("Information"));
        QVERIFY(prompts().lastText().startsWith("The file \"" + QDir::toNativeSeparators(path)
                                                + "\" cannot be read as a workbook: "));
        QVERIFY(prompts().lastText().contains("zip archive"));
        // A failed opening leaves the window as it was before: no path, no import button and the
        // single blank item.
        QVERIFY(w().Edt_Path->text().isEmpty());
        QVERIFY(!w().Btn_OK->isEnabled());
        QCOMPARE(provided(w().LB_Caption), QStringList({""}));
    }

    // A text file shows the encoding it was read in; choosing another (by keyboard alone) reads
    // it again. Workbooks name their own encoding: the choice is off for them.
    void theEncodingOfATextFileIsShownAndCanBeChanged()
    {
        QVERIFY(!w().Cmb_Encoding->isEnabled());
        const QString path = m_dir.filePath("mixed.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first two lines are UTF-8, but the last holds the single byte E9, which is not valid
        // UTF-8 before a comma. The mixed reading has to decode both "Zoë" and "José" correctly,
        // so neither encoding alone would do for the whole file.
        f.write(QString::fromUtf8("Vorname,Straße\r\nZoë,x\r\n").toUtf8() + "Jos\xE9,y\r\n");
        f.close();
        prompts().fileNames.enqueue(path);
        QTest::mouseClick(w().Btn_Open, Qt::LeftButton);
        QVERIFY(w().Cmb_Encoding->isEnabled());
        QCOMPARE(w().Cmb_Encoding->currentText(), QString(kUtf8AndWindows1252));
        QCOMPARE(provided(w().LB_Caption), QStringList({"Vorname", QString::fromUtf8("Straße")}));
        QCOMPARE(w().worksheet()->displayText(2, 1), QString::fromUtf8("Zoë"));
        QCOMPARE(w().worksheet()->displayText(3, 1), QString::fromUtf8("José"));

        // Alt+E must move the focus to the encoding box, as the next check shows; the Down key
        // then picks the following entry.
        QTest::keyClick(&w(), Qt::Key_E, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w().Cmb_Encoding);
        QTest::keyClick(w().Cmb_Encoding, Qt::Key_Down);
        QCOMPARE(w().Cmb_Encoding->currentText(), QString("Windows-1252"));
        QCOMPARE(w().worksheet()->textEncoding(), QString("Windows-1252"));
        // The UTF-8 bytes of "ß" are C3 9F, which Windows-1252 reads as "Ã" and "Ÿ"; "ë" is C3 AB
        // and becomes "Ã«". These garbled texts prove that the file was read again and not just
        // relabelled.
        QCOMPARE(provided(w().LB_Caption), QStringList({"Vorname", QString::fromUtf8("StraÃŸe")}));
        QCOMPARE(w().worksheet()->displayText(2, 1), QString::fromUtf8("ZoÃ«"));
        QVERIFY(prompts().shown.isEmpty());

        open({{"First Name"}, {"Ann"}});
        QVERIFY(!w().Cmb_Encoding->isEnabled());
        // An index of -1 means that no entry is selected, so no encoding from the earlier text
        // file stays on show.
        QCOMPARE(w().Cmb_Encoding->currentIndex(), -1);
    }

    void relatingAndEmptyingFields()
    {
        open({{"Vorname", "Nachname", "Telefon"}, {"Ann", "Lee", "555"}});
        // Double click (and Enter) put the selected field into the current row.
        selectTarget("NickName");
        w().LB_Caption->setCurrentRow(0);
        w().LB_CaptionDblClick();
        QCOMPARE(shownSource("NickName"), QString("Vorname"));
        selectTarget("Tel0");
        w().LB_Caption->setCurrentRow(2);
        w().LB_Caption->setFocus();
        QTest::keyClick(w().LB_Caption, Qt::Key_Return);
        QCOMPARE(shownSource("Tel0"), QString("Telefon"));
        // A drop goes to the row under the pointer, not the selected row, and makes it current.
        selectTarget("Firstname");
        // Field 1, "Nachname", is the one to be dropped, while "Firstname" is the current grid
        // row. The drop on "LastName" must leave the source of "Firstname" alone.
        w().LB_Caption->setCurrentRow(1);
        dropOn(w().EH_Caption->viewport(), pointOnRow("LastName"));
        QCOMPARE(shownSource("LastName"), QString("Nachname"));
        QCOMPARE(shownSource("Firstname"), QString("First Name"));
        QCOMPARE(w().EH_Caption->currentIndex().row(), rowOf("LastName"));
        // Emptying, from the pop-up menu and with the Delete key.
        selectTarget("NickName");
        w().Empty1->trigger();
        QCOMPARE(shownSource("NickName"), QString());
        QCOMPARE(w().Empty1->text(), QString("Empty (Not Import)"));
        selectTarget("Tel0");
        w().EH_Caption->setFocus();
        QTest::keyClick(w().EH_Caption, Qt::Key_Delete);
        QCOMPARE(shownSource("Tel0"), QString());
        // Nothing is stored before an import is confirmed.
        QCOMPARE(storedSource("LastName"), QString("Last Name"));
        QCOMPARE(storedSource("Tel0"), QString("Tel 1"));
    }

    void theRowUnderThePointerIsMarkedWhileDragging()
    {
        open({{"Vorname"}, {"Ann"}});
        selectTarget("Firstname");
        QMimeData mime;
        mime.setData(ProvidedFieldList::kMime, "x");
        QWidget* viewport = w().EH_Caption->viewport();
        QDragEnterEvent enter(pointOnRow("Tel0"), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        // Two rows in turn show that the mark follows the pointer and does not stay on the row
        // entered first.
        for (const char* target : {"Tel0", "NickName"}) {
            QDragMoveEvent move(pointOnRow(target), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
            QVERIFY(move.isAccepted());
            QCOMPARE(w().EH_Caption->dropTargetRow(), rowOf(target));
            // Marked, not selected.
            QCOMPARE(w().EH_Caption->currentIndex().row(), rowOf("Firstname"));
        }
        // The mark is drawn: the row looks different while it is the drop target.
        const QRect rowRect = w().EH_Caption->visualRect(w().Ds_AddEROption->index(rowOf("NickName"), 0));
        // Taken while "NickName", the last row visited, is still marked; the leave event below
        // clears the mark. Both pictures use the same rectangle, so a difference can only come
        // from how that row is drawn.
        const QImage marked = viewport->grab(rowRect).toImage();
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
        QCOMPARE(w().EH_Caption->dropTargetRow(), -1);
        QVERIFY(viewport->grab(rowRect).toImage() != marked);
        // Entering, moving and leaving without a drop must not relate anything.
        QCOMPARE(shownSource("NickName"), QString("Nick Name"));
    }

    void closingWithChangedRelationsAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        // The test empties the relation of "NickName", so saving stores a null, read back as
        // "(null)". The other two answers must leave the shipped "Nick Name" in the table.
        QTest::newRow("save") << int(MsgYes) << true << "(null)";
        QTest::newRow("discard") << int(MsgNo) << true << "Nick Name";
        QTest::newRow("cancel") << int(MsgCancel) << false << "Nick Name";
    }
    void closingWithChangedRelationsAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        // Without a change Close asks nothing.
        QTest::mouseClick(w().Btn_Close, Qt::LeftButton);
        // The window may be destroyed only once the event loop runs, so the check is repeated
        // while events are processed until the pointer turns null.
        QTRY_VERIFY(!m_w);
        QVERIFY(prompts().shown.isEmpty());
        // The first window is gone, so the changed-relations case needs a new one.
        m_w = new TFrm_ImportExcelRec;
        w().show();
        selectTarget("NickName");
        w().Empty1->trigger();
        prompts().answers.enqueue(answer);
        QTest::mouseClick(w().Btn_Close, Qt::LeftButton);
        QCOMPARE(prompts().texts(), QStringList({"The relations have been changed but not saved. Save them?"}));
        QCOMPARE(prompts().shown[0].kind, MsgKind::SaveDiscardCancel);
        if (closed)
            QTRY_VERIFY(!m_w);
        else
            QVERIFY(m_w && w().isVisible());
        QCOMPARE(storedSource("NickName"), stored);
    }

    void datesThatReadEitherWayAreReadAsChosen_data()
    {
        QTest::addColumn<QStringList>("birthdays");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("preselected");
        QTest::addColumn<int>("choice"); // -1: as preselected
        QTest::addColumn<QStringList>("stored");
        // 17 and 25 cannot be months, so both values read only as day first and the choice stays
        // hidden.
        QTest::newRow("settled day first: nothing to ask")
            << QStringList{"17/12/1960", "25/01/1970"} << false << "" << -1
            << QStringList{"1960-12-17 00:00:00", "1970-01-25 00:00:00"};
        // 17/12/1960 reads only as day first, but 01/02/1961 could be either, so the choice is
        // offered. Kept at day first, the second date becomes 1 February.
        QTest::newRow("either way, the file shows day first")
            << QStringList{"17/12/1960", "01/02/1961"} << true << "Day/Month/Year" << -1
            << QStringList{"1960-12-17 00:00:00", "1961-02-01 00:00:00"};
        // Neither value settles the order. Entry 1 of the choice is month first, so 01/02/1961 is
        // stored as 2 January and 03/04/1962 as 4 March.
        QTest::newRow("either way, month first chosen")
            << QStringList{"01/02/1961", "03/04/1962"} << true << "Day/Month/Year" << 1
            << QStringList{"1961-01-02 00:00:00", "1962-03-04 00:00:00"};
    }
    void datesThatReadEitherWayAreReadAsChosen()
    {
        QFETCH(QStringList, birthdays);
        QFETCH(bool, offered);
        QFETCH(QString, preselected);
        QFETCH(int, choice);
        QFETCH(QStringList, stored);
        // The C locale writes no numeric date of its own.
        QLocale::setDefault(QLocale::c());
        FixtureRows rows{{"First Name", "Birthday"}};
        for (const QString& b : birthdays)
            rows.append({"Ann", b});
        // CSV cells carry no date type, so the birthdays reach the window as plain text whose
        // order has to be worked out.
        open(rows, "csv");
        // The locale is set back before the checks, because a failing QCOMPARE leaves the test at
        // once and would pass the C locale on to later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(w().Cb_DateOrder->isVisible(), offered);
        if (offered)
            QCOMPARE(w().Cb_DateOrder->currentText(), preselected);
        if (choice >= 0)
            w().Cb_DateOrder->setCurrentIndex(choice);
        QLocale::setDefault(QLocale::c());
        QTest::mouseClick(w().Btn_OK, Qt::LeftButton);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(prompts().lastText(), QString("%1 Records have been Imported!").arg(birthdays.size()));
        QStringList found;
        // Sorted so that the stored dates line up with the rows of the file, as the lists are
        // compared by position.
        Statement s(db(), "select Birthday from BusinessCard order by Ids");
        while (s.step())
            found << s.value(0).toString();
        QCOMPARE(found, stored);
        // Unmapping the birthday takes the question away.
        if (offered) {
            selectTarget("Birthday");
            w().Empty1->trigger();
            QVERIFY(!w().Cb_DateOrder->isVisible());
        }
    }

    void droppingOnTheListSwapsFields_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("droppedOn"); // -1: below the last item
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("assigned");
        // Dragging row 0 onto row 2 swaps "A" and "C". The current row stays 0, which now holds
        // "C", and that field goes to the selected target.
        QTest::newRow("onto another field") << 0 << 2 << QStringList{"C", "B", "A"} << "C";
        QTest::newRow("onto itself") << 1 << 1 << QStringList{"A", "B", "C"} << "B";
        // A drop below the last item neither reorders the list nor relates a field, so "NickName"
        // keeps its shipped source.
        QTest::newRow("below the last field") << 0 << -1 << QStringList{"A", "B", "C"} << "Nick Name";
    }
    void droppingOnTheListSwapsFields()
    {
        QFETCH(int, dragged);
        QFETCH(int, droppedOn);
        QFETCH(QStringList, order);
        QFETCH(QString, assigned);
        open({{"A", "B", "C"}, {"1", "2", "3"}});
        selectTarget("NickName");
        w().LB_Caption->setCurrentRow(dragged);
        // For -1 the point lies near the bottom edge of the viewport. This counts as below the
        // last field only while the three items do not fill the list's height.
        const QRect target = droppedOn >= 0 ? w().LB_Caption->visualItemRect(w().LB_Caption->item(droppedOn))
                                            : QRect(QPoint(5, w().LB_Caption->viewport()->height() - 3), QSize(1, 1));
        dropOn(w().LB_Caption->viewport(), target.center());
        QCOMPARE(provided(w().LB_Caption), order);
        QCOMPARE(provided(w().LB_Name), order);
        QCOMPARE(w().LB_Caption->currentRow(), dragged);
        QCOMPARE(shownSource("NickName"), assigned);
    }

    void cancellingTheQuestionKeepsTheMappingUnsaved()
    {
        open({{"Vorname"}, {"Ann"}});
        selectTarget("Firstname");
        w().LB_CaptionDblClick();
        prompts().answers.enqueue(MsgCancel);
        QTest::mouseClick(w().Btn_OK, Qt::LeftButton);
        QCOMPARE(prompts().texts(), QStringList({"Do you confirm to Import Data?"}));
        QCOMPARE(prompts().shown[0].kind, MsgKind::OkCancel);
        // The grid's change stays in the window: the mapping is written only when the import is
        // confirmed.
        QCOMPARE(storedSource("Firstname"), QString("First Name"));
        QCOMPARE(cards(), 0);
        // Closing after edits and discarding them keeps the stored mapping as it was too.
        prompts().answers.enqueue(MsgNo);
        QTest::mouseClick(w().Btn_Close, Qt::LeftButton);
        QTRY_VERIFY(!m_w);
        QCOMPARE(storedSource("Firstname"), QString("First Name"));
    }

    void importingStoresTheMappingAndCountsTheCards()
    {
        // The blank third data row ends the import, so "Late Row" is not read and the count is 2.
        open({{"Vorname", "Last Name"}, {"Ann", "Lee"}, {"Bo", "Chen"}, {"", ""}, {"Late", "Row"}}, "ods");
        selectTarget("Firstname");
        w().LB_Caption->setCurrentRow(0);
        w().LB_CaptionDblClick();
        // No answer is queued, and the scripted confirmation then counts as agreed.
        QTest::mouseClick(w().Btn_OK, Qt::LeftButton);
        QCOMPARE(prompts().texts(), QStringList({"Do you confirm to Import Data?", "2 Records have been Imported!"}));
        QCOMPARE(prompts().shown[1].caption, QString("Information"));
        QCOMPARE(storedSource("Firstname"), QString("Vorname"));
        // The workbook has no full name column, so these values show that the name is put together
        // from first and last name.
        QCOMPARE(db().scalar("select group_concat(FullName, ',') from BusinessCard").toString(), QString("Ann Lee,Bo Chen"));
        // The window stays open; a second import adds the same rows again.
        QVERIFY(w().isVisible());
        QTest::mouseClick(w().Btn_OK, Qt::LeftButton);
        QCOMPARE(prompts().lastText(), QString("2 Records have been Imported!"));
        // Two cards from each import make four; equal rows are not merged.
        QCOMPARE(cards(), 4);
    }

    void aValueThatCannotBeStoredIsReported()
    {
        // The headings are row 1, so Bob's entry is row 3, and "Birthday" is the second column, B.
        // The message must give the position as a spreadsheet shows it.
        open({{"First Name", "Birthday"}, {"Ann", "1985-04-12"}, {"Bob", "soon"}}, "csv");
        QTest::mouseClick(w().Btn_OK, Qt::LeftButton);
        // The confirmation and the error are the only messages: an import that stops shows no
        // closing count.
        QCOMPARE(prompts().shown.size(), 2);
        QCOMPARE(prompts().shown[1].kind, MsgKind::Error);
        QVERIFY2(prompts().lastText().startsWith("Row 3, column B (\"Birthday\"): the value \"soon\""),
                 qPrintable(prompts().lastText()));
        // Ann's row came before the bad value and stays stored, so a stopped import is not undone
        // as a whole.
        QCOMPARE(cards(), 1);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestFrmImportExcelRec)
#include "tst_frmimportexcelrec.moc"
