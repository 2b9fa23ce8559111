// The card editor over a real database, driven through its controls and handlers: new cards
// and their defaults, the copy for a card of the same company, the modes and the tool buttons,
// moving and the record counter, saving and cancelling with a picture, deleting, the e-mail
// check, letter-case conversion, the search keys written with every save, pictures, the
// addresses handed to the desktop, and the hand-over of the condition with its values.

#include "cards/Bitmap.h"
#include "cards/JpegCodec.h"
#include "cards/SearchKeys.h"
#include "cards/ui/BCardParts.h"
#include "cards/ui/FrmBCard.h"
#include "cards/ui/FrmImgView.h"
#include "foundation/ui/DateField.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace vlm;

namespace {

// Blue-to-full ramps make a picture whose bytes depend only on its size: the first byte of a pixel
// grows with x, the second with y, the third stays 128. For w = 64, x = 0 gives 0, x = 32 gives 32
// * 255 / 63 = 129 and x = 63 gives 255. The max(1, ...) keeps a picture one pixel wide or high
// from dividing by zero.
Bitmap24 gradient(int w, int h)
{
    Bitmap24 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A pixel takes three bytes, and the start of the line is asked of row() instead of
            // being reckoned from the width, so the loop need not know how lines are laid out in
            // memory.
            std::uint8_t* p = b.row(y) + 3 * x;
            p[0] = std::uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = 128;
        }
    return b;
}

// The result serves both as the content of a file offered to the load dialog and as the bytes put
// straight into BcImage. The tests tell pictures apart by their size, so sizes within one test
// differ where two pictures could be mixed up.
QByteArray jpegOf(int w, int h) { return encodeJpeg(gradient(w, h), 90); }

// A failed QVERIFY marks the running test as failed but returns only from this helper, so the
// caller goes on. The file is closed, and its data flushed, when f goes out of scope; a reader may
// open the path as soon as the helper returns.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that cares
// whether the file is there has to ask for that separately, as the picture test does with
// QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// JPEG loses detail, so pixels cannot be compared after encoding; the size is what survives. Data
// that does not decode gives QSize(), which is -1 x -1 and therefore differs from any real picture
// size and also from the 0 x 0 of a null image.
QSize jpegSize(const QByteArray& data)
{
    const std::optional<Bitmap24> b = decodeJpeg(data);
    return b ? QSize(b->width, b->height) : QSize();
}

// Types as a user does, so that the field reaches the record through its binding.
void typeInto(QWidget* w, const QString& text)
{
    const bool hasControlChars = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32; });
    if (auto* e = qobject_cast<QLineEdit*>(w); e && hasControlChars) {
        // Key clicks would turn a tab into a focus move; the text arrives as if pasted.
        e->setText(text);
        // QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for changes made
        // by the user. The signal is sent by hand so that listeners for user input hear of this
        // text as well.
        emit e->textEdited(text);
    } else if (e) {
        // The old text is removed with a key press of its own because keyClicks with an empty
        // string sends nothing. Without the Delete, a row that empties a field, such as Edt_LName
        // in anEmptyCardIsNotStored, would leave the old text standing.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        // A QPlainTextEdit has no textEdited signal; setPlainText replaces the whole content and
        // emits textChanged, so one call covers new, longer and empty text alike.
        p->setPlainText(text);
    } else {
        // This also catches a null pointer, since both casts then fail: a control name that
        // findChild does not know ends here and not in a crash.
        QFAIL("not a text field");
    }
}

// These are object names looked up with findChild, so they must match the form letter for letter,
// odd spellings included. Their order is the order in which enabledToolButtons reports, and the
// expected lists are compared with it as they stand: a new button has to go to the same place in
// both.
const QStringList kToolButtons{"btnfirst", "btnpiror", "BtnNext", "BtnLast", "BtnAdd",    "BtnEdit",   "BtnDelete",
                               "BtnSave",  "BtnCancel", "BtnFind", "BtnLocate", "BtnFormat", "BtnHelp", "btnExit"};

} // namespace

// Test class with one private slot for each behaviour; a slot ending in _data supplies the rows
// for the slot of the same name. init and cleanup run around every single row, so no row sees the
// cards, files or windows of another. A typical test fills the tables with the add helpers, calls
// open(), drives the editor through w() and then reads the database again.
class TestFrmBCard : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // The folder is handed to the editor as programFolder, so tmpjpeg.jpg appears here, and it
    // also holds the files that the scripted dialogs choose. It is removed with its contents when
    // the optional is reset.
    std::optional<QTemporaryDir> m_dir;
    // The editor deletes itself once it has closed, and the QPointer then turns null. Tests use
    // that to see that it is really gone, and cleanup uses it to avoid deleting it a second time.
    QPointer<TFrm_BCard> m_w;

    Database& db() { return m_app->db(); }
    // Answers and file names are queued here before the action that will ask for them, and the
    // questions asked can be read afterwards. Where a test queues no answer, as when a card is
    // moved to the trash box in editAfterMovingToTheTrashBoxStaysOnTheCard, it counts on OK.
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }
    test::RecordingDesktop& desktop() { return *m_app->services.desktop; }
    // Valid only between open() and the moment the editor has deleted itself; after a close that
    // succeeds, look at m_w instead.
    TFrm_BCard& w() { return *m_w; }
    QString dir() const { return m_dir->path(); }

    // Writes a card past the editor and returns its key Ids, which is not the Card_ID passed in.
    // With {"LastName", "Lee"} the statement becomes insert into BusinessCard (Card_ID,LastName)
    // values (@Card_ID,@LastName). The keys of the map go into the SQL text as column names, while
    // the values are bound, so quotes in them do no harm. No search key is computed here, so a key
    // found later was written by the editor.
    qint64 addCard(int cardId, const QVariantMap& fields = {})
    {
        QStringList cols{"Card_ID"};
        QStringList vals{"@Card_ID"};
        QVariantMap params{{"@Card_ID", cardId}};
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            cols << it.key();
            vals << "@" + it.key();
            params.insert("@" + it.key(), it.value());
        }
        db().exec("insert into BusinessCard (" + cols.join(',') + ") values (" + vals.join(',') + ")", params);
        return db().lastInsertId();
    }
    // The first argument is the card's Ids as returned by addCard, not its Card_ID. A null value
    // makes a row that has no picture, which is a different state from having no row.
    void addImage(qint64 ids, const QVariant& bytes)
    {
        db().exec("insert into BcImage (BC_IDs, BcImage) values (@i, @b)", {{"i", ids}, {"b", bytes}});
    }
    // Every note gets the same date, so a test with two notes cannot rely on the date to tell
    // which comes first.
    qint64 addNote(qint64 ids, const QString& memo)
    {
        db().exec("insert into ActiveList (CustId, ActiveMemo, ActiveDate) values (@i, @m, '2024-01-02 10:00:00')",
                  {{"i", ids}, {"m", memo}});
        return db().lastInsertId();
    }
    // The column name is pasted into the statement, so it must be a literal from the test. The
    // value is read from the table and not from the editor's record, which is what shows that
    // something was really saved.
    QVariant stored(qint64 ids, const QString& column)
    {
        return db().scalar("select " + column + " from BusinessCard where Ids=@i", {{"i", ids}});
    }
    int count(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params).toInt(); }
    // Takes the highest Ids as the card stored last, so call it before adding further cards by
    // hand. On an empty table max() is null and the result is 0.
    qint64 newestCard() { return db().scalar("select max(Ids) from BusinessCard").toLongLong(); }

    // Starts the editor the way a caller does. The tests use doFlag -1 for plain viewing, 0 to
    // stand on the card with the key ids, 1 to begin with a new card and 2 to begin with a copy
    // for the same company. They expect the cards to be loaded and the mode to be set when this
    // returns.
    TFrm_BCard& open(const CardQuery& where = {}, int doFlag = -1, qint64 ids = 0)
    {
        // The form has no parent, so it belongs to the test until it closes itself or cleanup
        // deletes it. The fields are assigned before show() so that they are in place when the
        // form first appears.
        m_w = new TFrm_BCard;
        m_w->programFolder = dir();
        m_w->PubBcWhere = where;
        m_w->DoFlag = doFlag;
        m_w->PubIds = ids;
        m_w->show();
        return *m_w;
    }
    QWidget* control(const QString& name) { return w().findChild<QWidget*>(name); }
    QString shownSize() { return w().findChild<QLabel*>("Lbl_State")->text(); }
    // Goes through kToolButtons in order, so the result can be compared with a literal list. The
    // found button is used without a check, which means that every name in the list has to exist
    // on the form.
    QStringList enabledToolButtons()
    {
        QStringList out;
        for (const QString& name : kToolButtons)
            if (w().findChild<QToolButton*>(name)->isEnabled())
                out << name;
        return out;
    }
    // Puts the file into the temporary folder and returns the full path, ready to be queued in
    // prompts().fileNames. The ending is kept as given, because upper and lower case in it are
    // part of what the tests cover.
    QString pictureFile(const QString& name, const QByteArray& data)
    {
        const QString path = dir() + "/" + name;
        writeFile(path, data);
        return path;
    }

private slots:
    void init()
    {
        m_app.emplace();
        m_dir.emplace();
    }
    // The order matters: the editor goes first, while the database and services it uses are still
    // alive, then the viewers it may have left behind, then the folder and last the application
    // fixture.
    void cleanup()
    {
        if (m_w)
            delete m_w.data();
        // Viewers are top-level windows of their own and outlive the editor, so they are found
        // through the application. They are gathered before any is deleted and held by QPointer,
        // so one that has gone in the meantime is null, and deleting null does nothing.
        QList<QPointer<TFrm_ImgView>> viewers;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<TFrm_ImgView*>(top))
                viewers.append(viewer);
        for (const QPointer<TFrm_ImgView>& viewer : viewers)
            delete viewer.data();
        // The override cursor belongs to the application and not to the editor, so a pointer left
        // over from the format mode would show in the tests that follow. The check comes after the
        // editor is deleted, so it also covers tests that end while the format mode is on.
        QVERIFY2(!QApplication::overrideCursor(), "the hand pointer was left on");
        m_dir.reset();
        m_app.reset();
    }

    // --- A new card -----------------------------------------------------------------------

    void newCardStartsWithNextNumberAndRootCategory_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QList<int>{} << 1;
        QTest::newRow("3 and 10") << QList<int>{3, 10} << 11;
        // This order tells the highest number from the latest one: last card plus one would give 4
        // and the number of cards plus one would give 3, while highest plus one gives 11.
        QTest::newRow("10 and then 3") << QList<int>{10, 3} << 11;
    }
    void newCardStartsWithNextNumberAndRootCategory()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, expected);
        // A category ordered before the root item: the root must be found by its memo.
        db().exec("insert into CardType (pid, caption, orderid, NoteType, Memo) values (1, 'Early', -5, 0, '')");
        for (int n : numbers)
            addCard(n);
        // The way the main window asks for a new card.
        open({numbers.isEmpty() ? QString() : QStringLiteral(" where 1=2 "), {}}, 1);

        QCOMPARE(w().addflag, 1);
        QCOMPARE(w().viewflag, 0);
        QCOMPARE(w().Edt_CardID->value(), expected);
        QCOMPARE(w().Edt_CardType->currentText(), QString("All Cards"));
        QCOMPARE(w().CHK_Targ->isChecked(), false);
        QVERIFY(w().PG->currentIndex() == 0);
        // The total counts the cards listed and not those in the table: the condition 1=2 lists
        // none, although two cards exist in the rows with numbers.
        QCOMPARE(w().recordCounterText(), QString("Records: New / 0"));

        // A last name is enough to get past the refusal of empty cards, so the other stored values
        // checked below are the defaults.
        typeInto(w().Edt_LName, "Lee");
        w().BtnSaveClick();
        const qint64 ids = newestCard();
        QCOMPARE(stored(ids, "Card_ID").toInt(), expected);
        QCOMPARE(stored(ids, "Pid").toInt(), 1);
        QCOMPARE(stored(ids, "TargetFlag").toInt(), 0);
        // A card that was never in the trash box has a null state, not 0, which is why conditions
        // for live cards have to test for null as well, as in
        // editAfterMovingToTheTrashBoxStaysOnTheCard.
        QVERIFY(stored(ids, "RecState").isNull());
        QCOMPARE(w().viewflag, 1);
        // The saved card is listed and shown even though the condition the editor was opened with,
        // 1=2, does not select it.
        QCOMPARE(w().recordCounterText(), QString("Records: 1 / 1"));
    }

    void cardOfSameCompanyCopiesCompanyData_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("menu item, memo copied") << true;
        QTest::newRow("opening with DoFlag 2, memo left out") << false;
    }
    // The source card is filled in completely so that both halves can be checked: the company's
    // columns must arrive in the new card, and the personal ones must stay null. The two ways in
    // differ only in the memo.
    void cardOfSameCompanyCopiesCompanyData()
    {
        QFETCH(bool, fromMenu);
        db().exec("insert into CardType (pid, caption, orderid, NoteType, Memo) values (1, 'Work', 3, 0, '')");
        const int work = int(db().lastInsertId());
        // This map does double duty: it is part of the source card, and the loop after the save
        // goes through it to compare the copy. A column added here is therefore checked as copied
        // without further code.
        const QVariantMap company{{"CompanyName0", "ACME"},       {"CompanyName1", "Acme Tools Co."},
                                  {"CompanyADD0", "1 Main St\nSpringfield"},
                                  {"Tel0", "555-1"},             {"Tel1", "555-2"},
                                  {"Fax0", "555-3"},             {"Fax1", "555-4"},
                                  {"Email0", "info@acme.com"},   {"Email1", "sales@acme.com"},
                                  {"Website", "www.acme.com"}};
        QVariantMap source = company;
        source.insert({{"Firstname", "Ann"},      {"LastName", "Lee"},        {"NickName", "Annie"},
                       {"TitleID", "CEO"},        {"Birthday", "1980-05-01 00:00:00"},
                       {"MobileNo", "0170"},      {"Msn", "ann@msn"},         {"ICQ", "123"},
                       {"AIM", "annaim"},         {"ImportanceLevel", "High"}, {"InfoFrom", "Fair"},
                       {"TargetFlag", 1},         {"Memo", "met at the fair"}, {"Zipcode0", "AB1"},
                       {"Pid", work}});
        const qint64 sourceIds = addCard(7, source);
        // The newest card has number 2 and the source has 7, so the expected 8 can only come from
        // the highest number. The editor lists just the source card.
        addCard(2);

        // Listing the source card alone makes it the current card, which is the one copied.
        const CardQuery thisCard{QStringLiteral(" where ids=%1").arg(sourceIds), {}};
        if (fromMenu) {
            open(thisCard);
            w().AddasameCompanyBusinessCard1Click();
        } else {
            open(thisCard, 2);
        }
        QCOMPARE(w().addflag, 1);
        QCOMPARE(w().Edt_CSForm->text(), QString("ACME"));
        QCOMPARE(w().Edt_CardType->currentText(), QString("Work"));
        QCOMPARE(w().Edt_CardID->value(), 8);
        w().BtnSaveClick();

        const qint64 ids = newestCard();
        QVERIFY(ids != sourceIds);
        for (auto it = company.cbegin(); it != company.cend(); ++it)
            QCOMPARE(stored(ids, it.key()).toString(), it.value().toString());
        QCOMPARE(stored(ids, "Pid").toInt(), work);
        // A null column and an empty text both turn into an empty string here, so the row without
        // the memo accepts either.
        QCOMPARE(stored(ids, "Memo").toString(), fromMenu ? QString("met at the fair") : QString());
        // These must be null and not empty text. TargetFlag is checked on its own below because a
        // new card stores 0 there, whatever the source had.
        for (const char* personal : {"Firstname", "LastName", "NickName", "TitleID", "Birthday", "MobileNo", "Msn",
                                     "ICQ", "AIM", "ImportanceLevel", "InfoFrom", "Zipcode0"})
            QVERIFY2(stored(ids, personal).isNull(), personal);
        QCOMPARE(stored(ids, "TargetFlag").toInt(), 0);
        QCOMPARE(stored(ids, "Card_ID").toInt(), 8);
    }

    void choosingACategoryFilesTheCard()
    {
        db().exec("insert into CardType (pid, caption, orderid, NoteType, Memo) values (1, 'Work', 5, 0, '')");
        const int work = int(db().lastInsertId());
        // Friends hangs below Work and not below the root, so the list has to walk down the tree
        // to show it.
        db().exec("insert into CardType (pid, caption, orderid, NoteType, Memo) values (@p, 'Friends', 6, 0, '')",
                  {{"p", work}});
        const int friends = int(db().lastInsertId());
        const qint64 ids = addCard(1, {{"Pid", work}, {"LastName", "Lee"}});
        open();
        // Tree order, the trash box not offered.
        QStringList offered;
        for (int i = 0; i < w().Edt_CardType->count(); ++i)
            offered << w().Edt_CardType->itemText(i);
        QCOMPARE(offered, (QStringList{"All Cards", "Work", "Friends"}));
        QCOMPARE(w().Edt_CardType->currentText(), QString("Work"));
        w().BtnEditClick();
        // A key press picks the entry as a user would; QComboBox::setCurrentIndex does not emit
        // the activated signal. Down moves one entry, from Work at index 1 to Friends at index 2,
        // and the list must be enabled for it, hence the Edit before.
        QTest::keyClick(w().Edt_CardType, Qt::Key_Down);
        QCOMPARE(w().Edt_CardType->currentText(), QString("Friends"));
        w().BtnSaveClick();
        QCOMPARE(stored(ids, "Pid").toInt(), friends);
    }

    // --- Modes ----------------------------------------------------------------------------

    void modesEnableTheirToolButtonsAndFields_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withSearch");
        QTest::addColumn<QStringList>("enabled");
        // The names follow the order of kToolButtons, because the two lists are compared element
        // by element.
        const QStringList viewing{"btnfirst", "btnpiror", "BtnNext", "BtnLast", "BtnAdd", "BtnEdit",
                                  "BtnDelete", "BtnLocate", "BtnFormat", "BtnHelp", "btnExit"};
        QTest::newRow("viewing") << "viewing" << false << viewing;
        QStringList withFind = viewing;
        // Position 7 is directly behind BtnDelete and ahead of BtnLocate, where kToolButtons has
        // BtnFind once the disabled Save and Cancel are left out.
        withFind.insert(7, "BtnFind");
        QTest::newRow("viewing, search available") << "viewing" << true << withFind;
        QTest::newRow("adding") << "adding" << true << QStringList{"BtnSave", "BtnCancel", "BtnFormat"};
        QTest::newRow("editing") << "editing" << true << QStringList{"BtnSave", "BtnCancel", "BtnFormat"};
    }
    void modesEnableTheirToolButtonsAndFields()
    {
        QFETCH(QString, mode);
        QFETCH(bool, withSearch);
        QFETCH(QStringList, enabled);
        addCard(1, {{"LastName", "Lee"}});
        open();
        // The search button is enabled only when a runner has been set, even in viewing. This one
        // is not called in the test; its presence is all that counts. In adding and editing the
        // button stays disabled although the runner is there.
        if (withSearch)
            w().setSearchRunner([] { return std::optional<CardQuery>(); });
        if (mode == "adding")
            w().BtnAddClick();
        if (mode == "editing")
            w().BtnEditClick();

        QCOMPARE(enabledToolButtons(), enabled);
        // The three modes exclude each other: with the sum at 1 and the three comparisons that
        // follow, exactly the flag of the current mode is set.
        QCOMPARE(w().viewflag + w().addflag + w().editflag, 1);
        QCOMPARE(w().viewflag == 1, mode == "viewing");
        QCOMPARE(w().addflag == 1, mode == "adding");
        QCOMPARE(w().editflag == 1, mode == "editing");

        const bool readOnly = mode == "viewing";
        // The search for line edits also finds those that Qt builds into spin boxes, date fields
        // and editable lists. The prefix leaves only the form's own fields, and the others are
        // checked below through the widget that owns them.
        for (QLineEdit* e : w().PG->widget(0)->findChildren<QLineEdit*>()) {
            if (e->objectName().startsWith("Edt_"))
                QVERIFY2(e->isReadOnly() == readOnly, qPrintable(e->objectName()));
        }
        for (QPlainTextEdit* e : {w().Edt_Cadd, w().Edt_memo})
            QVERIFY2(e->isReadOnly() == readOnly, qPrintable(e->objectName()));
        QCOMPARE(w().Edt_CardID->isReadOnly(), readOnly);
        QCOMPARE(w().Edt_Birthday->isReadOnly(), readOnly);
        // Combo boxes and check boxes have no read-only state in Qt, so viewing disables them,
        // whereas the text fields stay enabled and can still be selected and copied from.
        for (QWidget* c : std::initializer_list<QWidget*>{w().Edt_CardType, w().Edt_Title, w().Edt_ImportanceLevel,
                                                          w().Edt_InfoFrom, w().CHK_Targ})
            QVERIFY2(c->isEnabled() == !readOnly, qPrintable(c->objectName()));
    }

    void movingSetsButtonsAndCounter_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("buttons"); // First, Prior, Next, Last: + enabled, - disabled
        // Arriving at an end does not disable anything; pressing First or Last does, and so does a
        // step that would go past the end. So the first card shows all four buttons enabled after
        // opening, but First and Prior disabled after F or P.
        QTest::newRow("opened") << "" << 1 << "++++";
        QTest::newRow("first") << "F" << 1 << "--++";
        QTest::newRow("third of twelve") << "NN" << 3 << "++++";
        QTest::newRow("prior on the first card") << "P" << 1 << "--++";
        QTest::newRow("prior onto the first card") << "NP" << 1 << "++++";
        QTest::newRow("last") << "L" << 12 << "++--";
        QTest::newRow("next on the last card") << "LN" << 12 << "++--";
        // L shows card 12 and disables Next and Last, P goes to 11 and enables all four, and N
        // returns to 12 with all four still enabled, because that step did not run past the end.
        QTest::newRow("next onto the last card") << "LPN" << 12 << "++++";
        QTest::newRow("prior from the end") << "LP" << 11 << "++++";
    }
    void movingSetsButtonsAndCounter()
    {
        QFETCH(QString, moves);
        QFETCH(int, card);
        QFETCH(QString, buttons);
        // The cards are stored from 12 down to 1, so the order of storing is the reverse of the
        // order wanted. Positions come out right only if the order by in the condition is kept.
        for (int n = 12; n >= 1; --n)
            addCard(n);
        open({" where Card_ID>0 order by Card_ID", {}});
        // click() does nothing on a disabled button. In "LN" the L has already disabled Next, so
        // the N has no effect and the card stays at 12.
        for (QChar m : moves) {
            if (m == 'F')
                w().btnfirst->click();
            else if (m == 'P')
                w().btnpiror->click();
            else if (m == 'N')
                w().BtnNext->click();
            else
                w().BtnLast->click();
        }
        QCOMPARE(w().Edt_CardID->value(), card);
        QCOMPARE(w().recordCounterText(), QString("Records: %1 / 12").arg(card));
        QString got;
        for (QToolButton* b : {w().btnfirst, w().btnpiror, w().BtnNext, w().BtnLast})
            got += b->isEnabled() ? '+' : '-';
        QCOMPARE(got, buttons);
    }

    // --- Saving and cancelling ------------------------------------------------------------

    void pictureLoadedWhileAddingIsStoredOnlyWhenSaved_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void pictureLoadedWhileAddingIsStoredOnlyWhenSaved()
    {
        QFETCH(bool, save);
        addCard(1, {{"LastName", "Old"}});
        open();
        w().BtnAddClick();
        typeInto(w().Edt_LName, "Neo");
        // The ending is in capitals, so the choice of the picture format has to ignore case.
        prompts().fileNames << pictureFile("card.JPG", jpegOf(64, 40));
        w().SpeedButton1Click();

        // The flag says that a picture is waiting for the card being added. There is no Ids yet to
        // store it under, so it is kept in view and in tmpjpeg.jpg, while BcImage stays empty
        // until the save.
        QVERIFY(w().WhenAddRedAddImage);
        QCOMPARE(w().shownPicture().size(), QSize(64, 40));
        QCOMPARE(shownSize(), QString("W:64  H:40"));
        QCOMPARE(jpegSize(readFile(dir() + "/tmpjpeg.jpg")), QSize(64, 40));
        QCOMPARE(count("select count(*) from BcImage"), 0);
        typeInto(w().Edt_FName, "Tom"); // typing on keeps the loaded picture in view
        QCOMPARE(w().shownPicture().size(), QSize(64, 40));
        // The bytes are kept for comparison with the second pass through the dialog. No file name
        // is queued for that one, which the scripted dialog treats as giving up.
        const QByteArray loaded = readFile(dir() + "/tmpjpeg.jpg");
        w().SpeedButton1Click(); // the dialog given up: nothing changes
        QCOMPARE(w().shownPicture().size(), QSize(64, 40));
        QCOMPARE(readFile(dir() + "/tmpjpeg.jpg"), loaded);
        QVERIFY(w().WhenAddRedAddImage);

        if (save)
            w().BtnSaveClick();
        else
            w().BtnCancelClick();

        QCOMPARE(w().viewflag, 1);
        // The flag has to be cleared after either way out, or the next card added would be taken
        // to have a picture of its own.
        QVERIFY(!w().WhenAddRedAddImage);
        QVERIFY(QFile::exists(dir() + "/tmpjpeg.jpg"));
        if (save) {
            const qint64 ids = newestCard();
            QCOMPARE(stored(ids, "LastName").toString(), QString("Neo"));
            QCOMPARE(count("select count(*) from BcImage where BC_IDs=@i", {{"i", ids}}), 1);
            const QByteArray image = db().scalar("select BcImage from BcImage where BC_IDs=@i", {{"i", ids}}).toByteArray();
            // The stored bytes are those of the file exactly, so the picture is not encoded again
            // on its way into the table, which would cost quality.
            QCOMPARE(image, readFile(dir() + "/tmpjpeg.jpg"));
            QCOMPARE(w().shownPicture().size(), QSize(64, 40));
            QCOMPARE(w().recordCounterText(), QString("Records: 2 / 2"));
        } else {
            QCOMPARE(count("select count(*) from BusinessCard"), 1);
            QCOMPARE(count("select count(*) from BcImage"), 0);
            QVERIFY(w().shownPicture().isNull()); // the old card has no picture
            QCOMPARE(w().Edt_LName->text(), QString("Old"));
        }
    }

    // A card and its picture go into two tables but must be stored together or not at all. The
    // test makes the second write fail, checks that the first was taken back, and then saves again
    // from the same input.
    void failedPictureWriteStoresNeitherHalf()
    {
        addCard(1);
        open();
        w().BtnAddClick();
        typeInto(w().Edt_LName, "Neo");
        prompts().fileNames << pictureFile("card.jpg", jpegOf(32, 20));
        w().SpeedButton1Click();
        // The trigger refuses the image row inside the database itself, so the editor sees an
        // ordinary database error in the middle of its save.
        db().execScript("CREATE TRIGGER no_images BEFORE INSERT ON BcImage BEGIN SELECT RAISE(ABORT, 'disk full'); END;");

        QVERIFY_THROWS_EXCEPTION(DbError, w().BtnSaveClick());
        // Only the card from the start of the test is left: the new one must not remain without
        // its picture.
        QCOMPARE(count("select count(*) from BusinessCard"), 1);
        QCOMPARE(count("select count(*) from BcImage"), 0);
        // Still adding, with the input in place, so the user can save again.
        QCOMPARE(w().addflag, 1);
        QCOMPARE(w().Edt_LName->text(), QString("Neo"));
        QCOMPARE(w().Edt_CardID->value(), 2);
        QVERIFY(w().WhenAddRedAddImage);

        db().execScript("DROP TRIGGER no_images;");
        // With the trigger gone, the same click must succeed without anything being typed again.
        // The total of 2 shows that the failed attempt left no second copy behind.
        w().BtnSaveClick();
        const qint64 ids = newestCard();
        QCOMPARE(stored(ids, "LastName").toString(), QString("Neo"));
        QCOMPARE(count("select count(*) from BusinessCard"), 2);
        QCOMPARE(count("select count(*) from BcImage where BC_IDs=@i", {{"i", ids}}), 1);
    }

    // --- Nothing typed is lost by a slip -----------------------------------------------------

    void closingWithUnsavedTypingAsks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored"); // the last name stored afterwards
        QTest::newRow("adding, save") << "adding" << int(MsgYes) << true << "Neo";
        QTest::newRow("adding, discard") << "adding" << int(MsgNo) << true << "";
        QTest::newRow("adding, cancel") << "adding" << int(MsgCancel) << false << "";
        QTest::newRow("editing, save") << "editing" << int(MsgYes) << true << "Neo";
        QTest::newRow("editing, discard") << "editing" << int(MsgNo) << true << "Lee";
        QTest::newRow("editing, cancel") << "editing" << int(MsgCancel) << false << "Lee";
    }
    // Yes saves and closes, No closes without saving, and Cancel keeps the editor open in its mode
    // with the text in place. Each answer is tried while adding and while editing.
    void closingWithUnsavedTypingAsks()
    {
        QFETCH(QString, mode);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        // This local name hides the member function stored(), which is why the function is called
        // through this-> further down.
        QFETCH(QString, stored);
        const qint64 lee = addCard(1, {{"LastName", "Lee"}});
        open();
        if (mode == "adding")
            w().BtnAddClick();
        else
            w().BtnEditClick();
        typeInto(w().Edt_LName, "Neo");
        prompts().answers << answer;
        w().close();
        QCOMPARE(prompts().texts(), QStringList{"Save the changes to this card?"});
        QCOMPARE(prompts().shown[0].kind, MsgKind::SaveDiscardCancel);
        // Picks the card to look at afterwards. While editing it is Lee; while adding it is the
        // new card if one was saved, and 0 otherwise, since then there is no row to read and the
        // count at the end covers it.
        const qint64 target = mode == "adding" ? (closed && stored == "Neo" ? newestCard() : 0) : lee;
        if (closed) {
            // The editor is deleted from the event loop and not inside close(), so the check has
            // to wait for it. The same wait is used wherever a test closes the editor.
            QTRY_VERIFY(m_w.isNull());
        } else {
            QVERIFY(!m_w.isNull() && w().isVisible());
            QCOMPARE(mode == "adding" ? w().addflag : w().editflag, 1);
            QCOMPARE(w().Edt_LName->text(), QString("Neo"));
        }
        if (target)
            QCOMPARE(this->stored(target, "LastName").toString(), stored);
        QCOMPARE(count("select count(*) from BusinessCard"), mode == "adding" && stored == "Neo" ? 2 : 1);
    }

    // Answering Yes starts a normal save, and that can be refused: nothing was typed, so the
    // empty-card message follows the question. A refused save must also cancel the close, or the
    // editor would vanish as if the card had been stored.
    void closingWhenTheSaveIsRefusedStaysOpen()
    {
        addCard(1, {{"LastName", "Lee"}});
        open();
        w().BtnAddClick();
        prompts().answers << MsgYes;
        w().close();
        QCOMPARE(prompts().texts(), (QStringList{"Save the changes to this card?", "The card is empty."}));
        QVERIFY(!m_w.isNull() && w().isVisible());
        QCOMPARE(w().addflag, 1);
        // Discarding then closes it.
        prompts().answers << MsgNo;
        w().close();
        QTRY_VERIFY(m_w.isNull());
        QCOMPARE(count("select count(*) from BusinessCard"), 1);
    }

    void escapeNeverClosesWhileTyping_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("adding") << "adding";
        QTest::newRow("editing") << "editing";
    }
    void escapeNeverClosesWhileTyping()
    {
        QFETCH(QString, mode);
        addCard(1, {{"LastName", "Lee"}});
        open();
        if (mode == "adding")
            w().BtnAddClick();
        else
            w().BtnEditClick();
        typeInto(w().Edt_LName, "Neo");
        // Escape reaches a dialog through the focused field, while reject() is what other ways of
        // dismissing it end in. Both are tried, and neither may close the editor, change the text
        // or even ask a question.
        QTest::keyClick(w().Edt_LName, Qt::Key_Escape);
        w().reject();
        QVERIFY(!m_w.isNull() && w().isVisible());
        QCOMPARE(w().Edt_LName->text(), QString("Neo"));
        QVERIFY(prompts().shown.isEmpty());
    }

    // Edit starts from the stored row of the card shown and changes exactly that card, however
    // the editor's set was opened.
    void editChangesTheCardJustAdded_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("a filter that matches no card") << "no match";
        QTest::newRow("one card, same company") << "ids";
        QTest::newRow("a category") << "category";
        QTest::newRow("a quick find with a bound value") << "quick find";
    }
    void editChangesTheCardJustAdded()
    {
        QFETCH(QString, opener);
        db().exec("insert into CardType (pid, caption, orderid, NoteType, Memo) values (1, 'Work', 5, 0, '')");
        const int work = int(db().lastInsertId());
        const qint64 ann = addCard(1, {{"Firstname", "Ann"}, {"LastName", "Smith"}, {"Pid", work}});
        const qint64 bob = addCard(2, {{"Firstname", "Bob"}, {"LastName", "Smith"}, {"Pid", work}});
        // Joins three columns into one string so that a card can be compared in one go. In SQL the
        // result is null as soon as one part is null, so both cards are given all three values.
        auto snapshot = [this](qint64 ids) {
            return db().scalar("select Firstname||'|'||LastName||'|'||Card_ID from BusinessCard where Ids=@i",
                               {{"i", ids}});
        };
        const QVariant annBefore = snapshot(ann);
        const QVariant bobBefore = snapshot(bob);

        // In most of these sets the new card is not among the cards the condition selects: 1=2
        // selects none, ids= selects Ann, and a search for "smi" finds Smith but not New. If Edit
        // looked for the card through the condition alone, it could end up on another card or on
        // none.
        if (opener == "no match")
            open({" where 1=2 ", {}}, 1);
        else if (opener == "ids")
            open({QStringLiteral(" where ids=%1").arg(ann), {}}, 2);
        else if (opener == "category")
            open({QStringLiteral(" where  pid=%1").arg(work), {}}, 1);
        else
            open(CardList::quickFind("smi"), 1);
        QCOMPARE(w().addflag, 1);
        // Both names are typed in every row, so the card can be told from Ann and Bob and is not
        // empty.
        typeInto(w().Edt_FName, "Zed");
        typeInto(w().Edt_LName, "New");
        w().BtnSaveClick();
        QCOMPARE(w().viewflag, 1);
        const qint64 added = newestCard();

        w().BtnEditClick();
        QCOMPARE(w().editflag, 1);
        QCOMPARE(w().Edt_FName->text(), QString("Zed"));
        typeInto(w().Edt_FName, "Zoe");
        w().BtnSaveClick();

        QCOMPARE(stored(added, "Firstname").toString(), QString("Zoe"));
        QCOMPARE(stored(added, "LastName").toString(), QString("New"));
        // The other two cards must come through both saves unchanged, which would show an edit
        // that landed on the wrong row.
        QCOMPARE(snapshot(ann), annBefore);
        QCOMPARE(snapshot(bob), bobBefore);
        QVERIFY(prompts().shown.isEmpty());
    }

    void editReadsTheStoredRow()
    {
        const qint64 ids = addCard(1, {{"LastName", "Lee"}});
        addCard(2, {{"LastName", "Kim"}});
        open();
        // The row is changed past the editor, which still shows "Lee". Edit must fetch the stored
        // value, or saving would put the old name back over the newer one.
        db().exec("update BusinessCard set LastName='Leigh' where Ids=@i", {{"i", ids}});
        w().BtnEditClick();
        QCOMPARE(w().Edt_LName->text(), QString("Leigh"));
        // Reading the single row again must not shrink the list to that one card.
        QCOMPARE(w().Ads_BCard->recordCount(), 2);
    }

    // Edit finds no row for the card shown, tells the user and stays in viewing. The remaining row
    // is Kim, so the deleted card is not created again either.
    void editOfACardDeletedElsewhereIsRefused()
    {
        const qint64 ids = addCard(1, {{"LastName", "Lee"}});
        addCard(2, {{"LastName", "Kim"}});
        open();
        db().exec("delete from BusinessCard where Ids=@i", {{"i", ids}});
        w().BtnEditClick();
        QCOMPARE(prompts().shown.size(), 1);
        QVERIFY(prompts().lastText().contains("no longer in the database"));
        QCOMPARE(w().viewflag, 1);
        QCOMPARE(count("select count(*) from BusinessCard"), 1);
    }

    void editAfterMovingToTheTrashBoxStaysOnTheCard()
    {
        addCard(1, {{"LastName", "Lee"}});
        const qint64 kim = addCard(2, {{"LastName", "Kim"}});
        // The condition lists live cards only, so a card moved to the trash box stops matching it
        // while it is still shown. Reading the set anew at that point would leave the editor on
        // Lee, and the typing would go into the wrong card.
        open({" where (recstate>=0 or recstate is null) order by card_id", {}});
        w().BtnLastClick();
        w().BtnDeleteClick(); // to the trash box, answered OK
        QCOMPARE(stored(kim, "RecState").toInt(), -1);
        w().BtnEditClick();
        typeInto(w().Edt_LName, "Kimura");
        w().BtnSaveClick();
        QCOMPARE(stored(kim, "LastName").toString(), QString("Kimura"));
        QCOMPARE(count("select count(*) from BusinessCard where LastName='Lee'"), 1);
    }

    // What counts as content: blanks alone do not, while a memo or a picture alone does. Emptying
    // a stored card is refused in the same way as saving an empty new one.
    void anEmptyCardIsNotStored_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<bool>("stored");
        QTest::newRow("adding, nothing typed") << "adding" << "" << false << false;
        QTest::newRow("adding, only blanks") << "adding" << "   " << false << false;
        QTest::newRow("adding, a memo") << "adding" << "met at the fair" << false << true;
        QTest::newRow("adding, only a picture") << "adding" << "" << true << true;
        QTest::newRow("editing, everything emptied") << "editing" << "" << false << false;
    }
    void anEmptyCardIsNotStored()
    {
        QFETCH(QString, mode);
        QFETCH(QString, memo);
        QFETCH(bool, withPicture);
        QFETCH(bool, stored);
        const qint64 ids = addCard(1, {{"LastName", "Lee"}});
        open();
        if (mode == "adding") {
            w().BtnAddClick();
        } else {
            // LastName is the only text this card has, so clearing it leaves a card with nothing
            // but its number.
            w().BtnEditClick();
            typeInto(w().Edt_LName, "");
        }
        typeInto(w().Edt_memo, memo);
        if (withPicture) {
            prompts().fileNames << pictureFile("card.jpeg", jpegOf(20, 10));
            w().SpeedButton1Click();
        }
        w().BtnSaveClick();
        if (stored) {
            QVERIFY(prompts().shown.isEmpty());
            QCOMPARE(w().viewflag, 1);
            QCOMPARE(count("select count(*) from BusinessCard"), 2);
            // The rows that are stored end here; everything below concerns a refused save.
            return;
        }
        QCOMPARE(prompts().texts(), QStringList{"The card is empty."});
        QCOMPARE(mode == "adding" ? w().addflag : w().editflag, 1);
        QCOMPARE(count("select count(*) from BusinessCard"), 1);
        // The refusal while editing must leave the stored name alone, although the field on screen
        // is empty.
        QCOMPARE(this->stored(ids, "LastName").toString(), QString("Lee"));
    }

    // Walks one card through the cases in order: shown, refused, changed, emptied and given
    // without a year. Each step starts from the state the one before left, so the steps cannot be
    // reordered freely.
    void birthdayField()
    {
        const qint64 ids = addCard(1, {{"LastName", "Lee"}, {"Birthday", "1975-03-14"}});
        open();
        QCOMPARE(w().Edt_Birthday->date(), QDate(1975, 3, 14));
        // Read-only like the other fields, and with the same look.
        QVERIFY(w().Edt_Birthday->isReadOnly());
        QCOMPARE(w().Edt_Birthday->lineEdit()->palette().color(QPalette::Base),
                 w().Edt_FName->palette().color(QPalette::Base));
        w().BtnEditClick();
        QVERIFY(!w().Edt_Birthday->isReadOnly());
        QLineEdit* text = w().Edt_Birthday->lineEdit();
        // Sets the text in one piece and reports it as user input, because keys would have to pass
        // the date field section by section. It also lets the test enter text that is no complete
        // date.
        auto type = [text](const QString& s) {
            text->setText(s);
            emit text->textEdited(s);
        };
        type("1799-12-31");
        w().BtnSaveClick();
        QCOMPARE(prompts().shown.size(), 1);
        QVERIFY(prompts().lastText().startsWith("The Birthday \"1799-12-31\" is not a date"));
        // A refused date keeps the editor in editing, which the next step needs: it types the
        // correction without pressing Edit again.
        QCOMPARE(w().editflag, 1);
        type("1961-08-04");
        w().BtnSaveClick();
        // Dates are stored with a time of midnight, while the card began with a plain 1975-03-14;
        // the field reads both forms.
        QCOMPARE(stored(ids, "Birthday").toString(), QString("1961-08-04 00:00:00"));
        w().BtnEditClick();
        type("");
        w().BtnSaveClick();
        // An emptied date is stored as null and comes back as an empty field, not as some earliest
        // date.
        QVERIFY(stored(ids, "Birthday").isNull());
        QCOMPARE(w().Edt_Birthday->lineEdit()->text(), QString());
        // A day and month without the year.
        w().BtnEditClick();
        type("--07-04");
        w().BtnSaveClick();
        // A birthday without a year is stored under the year 1604, which is a leap year, so 29
        // February has a place in it as well. The field recognises that year and shows only day
        // and month.
        QCOMPARE(stored(ids, "Birthday").toString(), QString("1604-07-04 00:00:00"));
        QCOMPARE(w().Edt_Birthday->lineEdit()->text(), QLocale().toString(QDate(1604, 7, 4), DateField::monthDayFormat()));
    }

    // With no card in the table there is no current record behind the editor, so loading and
    // showing a picture must work without one. The size shown and the size stored are both
    // checked.
    void pictureWhileAddingTheFirstCard()
    {
        open();
        QCOMPARE(w().Ads_BCard->recordCount(), 0);
        w().BtnAddClick();
        prompts().fileNames << pictureFile("first.jpeg", jpegOf(32, 20));
        w().SpeedButton1Click();
        QCOMPARE(prompts().fileDialogCaptions, QStringList{"Load Business Card image"});
        QCOMPARE(w().shownPicture().size(), QSize(32, 20));
        typeInto(w().Edt_LName, "First");
        w().BtnSaveClick();
        const qint64 ids = newestCard();
        QCOMPARE(jpegSize(db().scalar("select BcImage from BcImage where BC_IDs=@i", {{"i", ids}}).toByteArray()),
                 QSize(32, 20));
    }

    void everySaveStoresFullNameAndKeys_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariantMap>("typed");    // control -> text
        QTest::addColumn<QVariantMap>("expected"); // column -> value, invalid for null
        // TTel shows how a key is made: "+1 (555) 010-2030" and "555 0199" lose all but their
        // digits and are joined to 155501020305550199. The name keys keep letters only, so
        // "Mary-Ann", "O'Neil" and "M2" give MaryAnnONeilM, while the fax key keeps letters and
        // digits.
        QTest::newRow("adding, every key source filled")
            << "adding"
            << QVariantMap{{"Edt_FName", "Mary-Ann"},     {"Edt_LName", "O'Neil"},
                           {"Edt_NName", "M2"},           {"Edt_CSForm", "ACME"},
                           {"Edt_CFName", "Acme Tools Co., Ltd. (No.2)"},
                           {"Edt_Cadd", "Room 5, 12 High St."}, {"Edt_Tel1", "+1 (555) 010-2030"},
                           {"Edt_Tel2", "555 0199"},      {"Edt_Fax1", "fax-1"},
                           {"Edt_Email1", "a.b@x.com"},   {"Edt_WebSite", "http://x.com/"}}
            << QVariantMap{{"FullName", "Mary-Ann O'Neil"}, {"TName", "MaryAnnONeilM"},
                           {"TCname", "ACMEAcmeToolsCoLtdNo"}, {"TCAddr", "RoomHighSt"},
                           {"TTel", "155501020305550199"}, {"TFax", "fax1"},
                           {"TEmail", "abxcom"},         {"Twebsite", "httpxcom"}};
        // A key whose source fields are all empty must be null and not empty text. FullName holds
        // just "Lee", without the blank that would otherwise part the two names.
        QTest::newRow("adding, only a last name")
            << "adding" << QVariantMap{{"Edt_LName", "Lee"}}
            << QVariantMap{{"FullName", "Lee"}, {"TName", "Lee"}, {"TCname", QVariant()}, {"TCAddr", QVariant()},
                           {"TTel", QVariant()}, {"TFax", QVariant()}, {"TEmail", QVariant()}, {"Twebsite", QVariant()}};
        QTest::newRow("editing, emptied fields are stored as null")
            << "editing" << QVariantMap{{"Edt_FName", ""}, {"Edt_Tel1", ""}, {"Edt_Cadd", ""}}
            << QVariantMap{{"Firstname", QVariant()}, {"Tel0", QVariant()}, {"CompanyADD0", QVariant()},
                           {"FullName", "Lee"},       {"TName", "Lee"},     {"TTel", QVariant()},
                           {"TCAddr", QVariant()},    {"TEmail", "abc"}};
    }
    void everySaveStoresFullNameAndKeys()
    {
        QFETCH(QString, mode);
        QFETCH(QVariantMap, typed);
        QFETCH(QVariantMap, expected);
        const qint64 existing =
            addCard(1, {{"Firstname", "Ann"}, {"LastName", "Lee"}, {"Tel0", "123"}, {"Email0", "a@b.c"},
                        {"CompanyADD0", "5 Road"}});
        open();
        if (mode == "adding")
            w().BtnAddClick();
        else
            w().BtnEditClick();
        // The map hands out the controls in alphabetical order and not in the order written above,
        // so a row must not depend on which field is typed first.
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            typeInto(control(it.key()), it.value().toString());
        w().BtnSaveClick();

        const qint64 ids = mode == "adding" ? newestCard() : existing;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant got = stored(ids, it.key());
            // An invalid QVariant in the expected map stands for null. Comparing strings would not
            // do, since null and empty text both become "".
            if (it.value().isValid())
                QVERIFY2(got.toString() == it.value().toString(), qPrintable(it.key() + ": " + got.toString()));
            else
                QVERIFY2(got.isNull(), qPrintable(it.key() + " is not null: " + got.toString()));
        }
    }

    // --- Deleting -------------------------------------------------------------------------

    void deleting_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("result");
        // The questions are compared letter for letter with what the editor shows, so wording and
        // punctuation have to be changed in both places together.
        const QString toTrash = "Do you Confirm to Delete Current Record?";
        const QString fromTrash = "The Record was in Trash Box,Do you Confirm to Delete it from Trash Box!";
        const QString direct = "Do you Confirm to Direct Delete Current Record?";
        QTest::newRow("live card to the trash box") << 0 << "Del" << int(MsgOk) << toTrash << "trash";
        QTest::newRow("menu item Delete to Trash Box") << 0 << "menu" << int(MsgOk) << toTrash << "trash";
        QTest::newRow("card in the trash box for good") << -1 << "Del" << int(MsgOk) << fromTrash << "gone";
        QTest::newRow("direct delete of a live card") << 0 << "direct" << int(MsgOk) << direct << "gone";
        QTest::newRow("cancelled") << 0 << "Del" << int(MsgCancel) << toTrash << "kept";
        QTest::newRow("direct delete cancelled") << -1 << "direct" << int(MsgCancel) << direct << "kept";
    }
    // A plain delete depends on the card's state: a live card moves to the trash box, and a card
    // already there is removed for good. The direct delete skips the trash box. The second card,
    // with a note and a picture of its own, shows that only the target's data is touched.
    void deleting()
    {
        QFETCH(int, state);
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QString, result);
        // A negative RecState marks a card in the trash box, and category 2 is the trash box
        // itself, so the two values are set together as the editor does it.
        const qint64 target = addCard(1, {{"Firstname", "Ann"}, {"RecState", state}, {"Pid", state < 0 ? 2 : 1}});
        addNote(target, "called");
        addImage(target, jpegOf(20, 10));
        const qint64 other = addCard(2, {{"Firstname", "Bob"}});
        addNote(other, "visited");
        addImage(other, jpegOf(30, 10));
        // The condition does not look at RecState, so a card moved to the trash box stays in the
        // list, and the counter then reads 1 / 2 and not 1 / 1.
        open({" where Card_ID>0 order by Card_ID", {}});
        QCOMPARE(w().Lbl_DeleteState->isVisible(), state < 0);

        prompts().answers << answer;
        if (command == "Del")
            w().BtnDelete->click();
        else if (command == "menu")
            w().DeletetoTrashBox1->trigger();
        else
            w().Delete1->trigger();

        QCOMPARE(prompts().texts(), QStringList{question});
        QCOMPARE(prompts().shown.value(0).caption, QString("Information"));
        QCOMPARE(count("select count(*) from BusinessCard where Ids=@i", {{"i", other}}), 1);
        QCOMPARE(count("select count(*) from ActiveList where CustId=@i", {{"i", other}}), 1);
        QCOMPARE(count("select count(*) from BcImage where BC_IDs=@i", {{"i", other}}), 1);
        const int targetRows = count("select count(*) from BusinessCard where Ids=@i", {{"i", target}});
        // The target starts with one note and one picture, so the sum is 2 while both are kept and
        // 0 once both are gone. A removal of only one of them gives 1 and fails in every branch.
        const int targetExtras = count("select count(*) from ActiveList where CustId=@i", {{"i", target}})
            + count("select count(*) from BcImage where BC_IDs=@i", {{"i", target}});
        if (result == "gone") {
            QCOMPARE(targetRows, 0);
            QCOMPARE(targetExtras, 0);
            QCOMPARE(w().recordCounterText(), QString("Records: 1 / 1"));
            QCOMPARE(w().Edt_FName->text(), QString("Bob"));
            // The sizes differ on purpose: 30 x 10 is Bob's picture, so this shows that the
            // picture follows the move to the next card and the deleted card's 20 x 10 is no
            // longer in view.
            QCOMPARE(w().shownPicture().size(), QSize(30, 10));
            QVERIFY(!w().Lbl_DeleteState->isVisible());
        } else if (result == "trash") {
            QCOMPARE(stored(target, "RecState").toInt(), -1);
            QCOMPARE(stored(target, "Pid").toInt(), 2);
            QCOMPARE(stored(target, "TName").toString(), QString("Ann")); // the keys were computed again
            QCOMPARE(targetExtras, 2);
            QCOMPARE(w().recordCounterText(), QString("Records: 1 / 2"));
            QVERIFY(w().Lbl_DeleteState->isVisible());
        } else {
            QCOMPARE(targetRows, 1);
            QCOMPARE(stored(target, "RecState").toInt(), state);
            QCOMPARE(targetExtras, 2);
            QCOMPARE(w().recordCounterText(), QString("Records: 1 / 2"));
        }
    }

    // Once the last card is gone there is no next card to move to, and the picture and the trash
    // box label have to be cleared without one. The card starts in the trash box so that a single
    // plain delete removes it.
    void deletingTheLastCardLeavesNoPicture()
    {
        const qint64 ids = addCard(1, {{"RecState", -1}});
        addImage(ids, jpegOf(20, 10));
        open();
        QCOMPARE(w().shownPicture().size(), QSize(20, 10));
        w().BtnDeleteClick();
        QCOMPARE(count("select count(*) from BusinessCard"), 0);
        QVERIFY(w().shownPicture().isNull());
        QCOMPARE(w().recordCounterText(), QString("Records: 0 / 0"));
        QVERIFY(!w().Lbl_DeleteState->isVisible());
    }

    // --- E-mail check ---------------------------------------------------------------------

    void emailCheck_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("email1");
        QTest::addColumn<QString>("email2");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("kept"); // what the checked field holds afterwards
        QTest::newRow("empty is no misspelling") << "editing" << 1 << "" << "" << false << "";
        QTest::newRow("no at sign") << "adding" << 1 << "ann.x.com" << "" << true << "ann.x.com";
        QTest::newRow("at sign and a blank") << "editing" << 1 << "ann @x.com" << "" << true << "ann @x.com";
        QTest::newRow("passes") << "editing" << 1 << "ann@x.com" << "" << false << "ann@x.com";
        QTest::newRow("outer blanks removed") << "adding" << 1 << "  ann@x.com\t" << "" << false << "ann@x.com";
        // Here the first address is fine and the second is not, and in the next row it is the
        // other way round, so a handler that looked at the wrong field would give the wrong answer
        // in both.
        QTest::newRow("second field checks its own text") << "editing" << 2 << "ok@x.com" << "bad" << true << "bad";
        QTest::newRow("second field passes") << "editing" << 2 << "bad" << " ok@x.com " << false << "ok@x.com";
        QTest::newRow("viewing checks nothing") << "viewing" << 1 << "" << "" << false << "";
    }
    // The handlers are called directly, without moving the focus, so that the rule for the text
    // can be tested apart from the focus events; those have their own test below.
    void emailCheck()
    {
        QFETCH(QString, mode);
        QFETCH(int, field);
        QFETCH(QString, email1);
        QFETCH(QString, email2);
        QFETCH(bool, asks);
        QFETCH(QString, kept);
        const qint64 ids = addCard(1, {{"Email0", "old@x.com"}, {"LastName", "Lee"}});
        open();
        if (mode == "adding")
            w().BtnAddClick();
        else if (mode == "editing")
            w().BtnEditClick();
        if (mode != "viewing") {
            typeInto(w().Edt_Email1, email1);
            typeInto(w().Edt_Email2, email2);
        }
        // Cancel means going on with the address as it is. The answer is queued in every row and
        // simply stays unused where no question is asked.
        prompts().answers << MsgCancel;
        if (field == 1)
            w().Edt_Email1Exit();
        else
            w().Edt_Email2Exit();

        QCOMPARE(prompts().shown.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(prompts().shown[0].text, QString("Email Spelling is Wrong,Retype again?"));
            QCOMPARE(prompts().shown[0].caption, QString("Infomation"));
            QCOMPARE(prompts().shown[0].kind, MsgKind::OkCancel);
        }
        if (mode == "viewing")
            return;
        QLineEdit* checked = field == 1 ? w().Edt_Email1 : w().Edt_Email2;
        QCOMPARE(checked->text(), kept);
        // Saving is never blocked, and what the field holds is what is stored.
        w().BtnSaveClick();
        // The total is unchanged after the save, so saving does not repeat the question for an
        // address the user has already been asked about.
        QCOMPARE(prompts().shown.size(), asks ? 1 : 0);
        const qint64 saved = mode == "adding" ? newestCard() : ids;
        QCOMPARE(stored(saved, field == 1 ? "Email0" : "Email1").toString(), kept);
    }

    // One question per change: leaving again with the same text asks nothing, an address that
    // was there when the editing began is not asked about, a changed one is.
    void emailCheckAsksOncePerChange()
    {
        addCard(1, {{"LastName", "Lee"}, {"Email0", "stored-without-at"}});
        open();
        w().BtnEditClick();
        // The stored address has no at sign, but it was not changed since Edit was pressed, so
        // leaving the field asks nothing.
        w().Edt_Email1Exit();
        QCOMPARE(prompts().shown.size(), 0);
        typeInto(w().Edt_Email1, "still wrong");
        prompts().answers << MsgOk;
        w().Edt_Email1Exit();
        QCOMPARE(prompts().shown.size(), 1);
        // Second exit with the text unchanged: the editor has to remember what it last asked
        // about, or each pass through the field would bring the question up again.
        w().Edt_Email1Exit();
        QCOMPARE(prompts().shown.size(), 1);
        typeInto(w().Edt_Email1, "wrong again");
        prompts().answers << MsgCancel;
        w().Edt_Email1Exit();
        QCOMPARE(prompts().shown.size(), 2);
        typeInto(w().Edt_Email1, "ann@x.com");
        w().Edt_Email1Exit();
        QCOMPARE(prompts().shown.size(), 2);
    }

    void emailCheckRunsWhenTheFocusLeavesTheField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("Enter, retype") << int(Qt::Key_Return) << int(MsgOk) << "Edt_Email1";
        QTest::newRow("Tab, go on") << int(Qt::Key_Tab) << int(MsgCancel) << "Btn_SendEmail1";
    }
    void emailCheckRunsWhenTheFocusLeavesTheField()
    {
        QFETCH(int, key);
        QFETCH(int, answer);
        QFETCH(QString, focusAfter);
        addCard(1);
        open();
        // A widget has the keyboard focus only inside the active window, so without this the focus
        // checks below could not succeed.
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        w().BtnEditClick();
        w().Edt_Email1->setFocus();
        QTRY_VERIFY(w().Edt_Email1->hasFocus());
        typeInto(w().Edt_Email1, "no-at-sign");
        prompts().answers << answer;
        // Enter and Tab both take the focus out of the field, and the question comes from that. OK
        // brings the focus back to the address; Cancel lets it go on to the button next in line.
        QTest::keyClick(w().Edt_Email1, Qt::Key(key));
        QTRY_COMPARE(prompts().shown.size(), 1);
        // While the question is handled there can be a moment when no widget has the focus, so
        // null is turned into an empty name and the comparison is tried again.
        auto focusName = [] {
            QWidget* f = QApplication::focusWidget();
            return f ? f->objectName() : QString();
        };
        QTRY_COMPARE(focusName(), focusAfter);
        // Gives events that are still queued time to arrive; counting at once would miss a second
        // question that came late.
        QTest::qWait(20);
        QCOMPARE(prompts().shown.size(), 1); // no second question from the field the focus came back from
    }

    // --- Letter case ----------------------------------------------------------------------

    void formatModeConvertsAClickedField_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("conversion"); // -1: the format button pressed without a choice
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("viewing, upper case") << "viewing" << 0 << "Edt_FName" << "Firstname" << "ANN MARIE" << "ANN MARIE";
        // "met at the FAIR" becomes "Met At The Fair": the conversion also lowers the letters
        // after the first, not just raises the first.
        QTest::newRow("viewing, first letters, memo")
            << "viewing" << 2 << "Edt_memo" << "Memo" << "Met At The Fair" << "Met At The Fair";
        QTest::newRow("viewing, postcode") << "viewing" << 1 << "Edt_PostCode" << "Zipcode0" << "ab1 2cd" << "ab1 2cd";
        // While editing, a click changes the field only; the table keeps "ACME Tools" until the
        // user saves. While viewing, the converted text is stored at once.
        QTest::newRow("editing, not posted") << "editing" << 1 << "Edt_CFName" << "CompanyName1" << "acme tools"
                                             << "ACME Tools";
        QTest::newRow("no conversion chosen") << "viewing" << -1 << "Edt_FName" << "Firstname" << "ann marie"
                                              << "ann marie";
    }
    void formatModeConvertsAClickedField()
    {
        QFETCH(QString, mode);
        QFETCH(int, conversion);
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, shown);
        QFETCH(QString, storedAfter);
        const qint64 ids = addCard(1, {{"Firstname", "ann marie"}, {"LastName", "lee"}, {"Memo", "met at the FAIR"},
                                       {"Zipcode0", "AB1 2CD"}, {"CompanyName1", "ACME Tools"}});
        open();
        if (mode == "editing")
            w().BtnEditClick();
        if (conversion < 0) {
            w().BtnFormat->click();
        } else {
            // The place in this array is the conversion number used in the rows: 0 for upper case,
            // 1 for lower case and 2 for first letters. Triggering an item chooses the conversion
            // and turns the format mode on together.
            QAction* items[] = {w().ChangeUpper1, w().lowercase1, w().FirstLetterUppercase1};
            items[conversion]->trigger();
        }
        QVERIFY(w().FormatingFlag);
        QVERIFY(w().BtnFormat->isChecked());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);

        QWidget* target = control(field);
        // In a QPlainTextEdit the mouse events go to the viewport inside it, so a click sent to
        // the widget itself would not act like a user's click on the text.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(target))
            target = memo->viewport();
        QTest::mouseClick(target, Qt::LeftButton);

        const QString text = qobject_cast<QPlainTextEdit*>(control(field))
            ? qobject_cast<QPlainTextEdit*>(control(field))->toPlainText()
            : qobject_cast<QLineEdit*>(control(field))->text();
        QCOMPARE(text, shown);
        QCOMPARE(stored(ids, column).toString(), storedAfter);
        QCOMPARE(w().viewflag == 1, mode == "viewing");
        // The expected key is built from the first and last name as they are stored now, for
        // example from "ANN MARIElee". A key left from before the conversion, or not written at
        // all, would differ. The card has no nickname, which would otherwise be part of the key.
        if (mode == "viewing" && conversion >= 0) // posted with freshly computed keys
            QCOMPARE(stored(ids, "TName").toString(),
                     MakeSearchKey(stored(ids, "Firstname").toString() + stored(ids, "LastName").toString(), "SN"));
        QVERIFY(w().FormatingFlag); // stays on for the next click
    }

    void formatModeIsLeft_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Locate") << "locate";
        QTest::newRow("New") << "new";
        QTest::newRow("format button released") << "release";
        QTest::newRow("Convert Whole Record checked") << "whole";
    }
    // Each way out must undo all three signs of the mode: the flag, the pressed button and the
    // hand pointer. The mode is entered through lowercase1, so a conversion has been chosen when
    // it ends.
    void formatModeIsLeft()
    {
        QFETCH(QString, how);
        addCard(1, {{"Firstname", "ann"}});
        open();
        w().lowercase1->trigger();
        QVERIFY(w().FormatingFlag);
        if (how == "esc")
            QTest::keyClick(w().Edt_FName, Qt::Key_Escape);
        else if (how == "locate")
            w().BtnLocate->click();
        else if (how == "new")
            w().BtnAdd->click();
        else if (how == "release")
            w().BtnFormat->click();
        else
            w().ConvertWholeRecord1->trigger();
        QVERIFY(!w().FormatingFlag);
        QVERIFY(!w().BtnFormat->isChecked());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(w().isVisible()); // Esc does not close the editor
        // Leaving the mode does not forget the conversion: 1 is lower case, as chosen at the
        // start.
        QCOMPARE(w().FormatValue, 1);
    }

    void convertWholeRecord_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("viewing, saved at once") << "viewing";
        QTest::newRow("editing, pending only") << "editing";
    }
    void convertWholeRecord()
    {
        QFETCH(QString, mode);
        // The columns that a conversion of the whole record covers. The postcode and TitleID are
        // left out and get texts of their own below, so the test can see that they are not
        // changed, although a single click does convert the postcode.
        const QStringList columns{"Firstname", "LastName", "NickName", "CompanyName0", "CompanyName1", "CompanyADD0",
                                  "MobileNo",  "Tel0",     "Fax0",     "Email0",       "Tel1",         "Fax1",
                                  "Email1",    "Website",  "Msn",      "ICQ",          "AIM",          "Memo"};
        QVariantMap fields{{"Zipcode0", "ab1 2cd"}, {"TitleID", "sales rep"}};
        for (const QString& c : columns)
            fields.insert(c, "text of " + c.toLower());
        const qint64 ids = addCard(1, fields);
        open();
        if (mode == "editing")
            w().BtnEditClick();
        // The order matters: this item only switches to whole records, and the conversion chosen
        // next is then applied to all fields at once. No format mode is entered, so there is no
        // click to wait for.
        w().ConvertWholeRecord1->trigger();
        QVERIFY(w().FormatWholeRecFlag);
        w().ChangeUpper1->trigger();
        QVERIFY(!w().BtnFormat->isChecked());
        QVERIFY(!w().FormatingFlag);
        QCOMPARE(w().Edt_FName->text(), QString("TEXT OF FIRSTNAME"));
        QCOMPARE(w().Edt_PostCode->text(), QString("ab1 2cd"));

        if (mode == "editing") {
            // While editing, the conversion is like typing: visible at once, but in the table only
            // after the save.
            QCOMPARE(stored(ids, "Firstname").toString(), QString("text of firstname"));
            w().BtnSaveClick();
        }
        for (const QString& c : columns)
            QCOMPARE(stored(ids, c).toString(), ("text of " + c.toLower()).toUpper());
        QCOMPARE(stored(ids, "Zipcode0").toString(), QString("ab1 2cd"));
        QCOMPARE(stored(ids, "TitleID").toString(), QString("sales rep"));
        // The key joins the two company names, "TEXT OF COMPANYNAME0" and "TEXT OF COMPANYNAME1".
        // Blanks and digits drop out, which leaves the same letters twice, and it is built from
        // the text after the conversion.
        QCOMPARE(stored(ids, "TCname").toString(), QString("TEXTOFCOMPANYNAMETEXTOFCOMPANYNAME"));
    }

    // --- Pictures -------------------------------------------------------------------------

    void pictureShownForTheCard_data()
    {
        QTest::addColumn<QVariant>("image"); // invalid: no image row
        QTest::addColumn<QSize>("size");
        QTest::newRow("JPEG") << QVariant(jpegOf(48, 30)) << QSize(48, 30);
        QTest::newRow("broken JPEG") << QVariant(QByteArray("\xFF\xD8\xFF\xE0 not a picture")) << QSize();
        QTest::newRow("truncated JPEG") << QVariant(jpegOf(48, 30).left(200)) << QSize();
        // This is a null byte array with a type, so the QVariant is valid and a row with a null
        // picture is inserted. The plain QVariant() of the next row is invalid and inserts
        // nothing.
        QTest::newRow("row without picture") << QVariant(QMetaType(QMetaType::QByteArray)) << QSize();
        QTest::newRow("no row") << QVariant() << QSize();
    }
    void pictureShownForTheCard()
    {
        QFETCH(QVariant, image);
        QFETCH(QSize, size);
        const qint64 ids = addCard(1);
        if (image.isValid())
            addImage(ids, image);
        open();
        // A null image reports its size as 0 x 0, while the QSize() in the rows is -1 x -1, so the
        // two have to be brought together before they are compared. The same goes for the label,
        // which reads W:0  H:0 in that case.
        QCOMPARE(w().shownPicture().size(), size.isValid() ? size : QSize(0, 0));
        QCOMPARE(shownSize(), QString("W:%1  H:%2").arg(std::max(0, size.width())).arg(std::max(0, size.height())));
    }

    void loadingAPicture_data()
    {
        QTest::addColumn<QString>("file");     // empty: dialog cancelled
        QTest::addColumn<bool>("hadPicture");  // the card had a stored picture (24 x 16)
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("fails");
        QTest::newRow("JPEG, card without picture") << "card.jpeg" << false << QSize(64, 40) << false;
        QTest::newRow("bitmap over a stored picture") << "card.Bmp" << true << QSize(50, 30) << false;
        // A picture that cannot be decoded raises an error when the card had none and leaves the
        // table without a row. When the card already has a picture, the next row shows that the
        // old one stays in view and no error gets out.
        QTest::newRow("broken JPEG, card without picture") << "broken.jpg" << false << QSize(0, 0) << true;
        QTest::newRow("broken JPEG keeps the picture shown") << "broken.jpg" << true << QSize(24, 16) << false;
        QTest::newRow("unknown ending") << "card.png" << true << QSize(24, 16) << false;
        QTest::newRow("dialog cancelled") << "" << true << QSize(24, 16) << false;
    }
    void loadingAPicture()
    {
        QFETCH(QString, file);
        QFETCH(bool, hadPicture);
        QFETCH(QSize, shown);
        QFETCH(bool, fails);
        const qint64 ids = addCard(1);
        if (hadPicture)
            addImage(ids, jpegOf(24, 16));
        const QByteArray before = db().scalar("select BcImage from BcImage").toByteArray();
        // Writes the file that the row's name asks for. The comparisons are case-sensitive, so
        // "card.Bmp" needs its exact spelling here. The broken file is given with an explicit
        // length because its bytes include a zero, at which the array would otherwise end.
        if (file.endsWith("jpeg"))
            pictureFile(file, jpegOf(64, 40));
        else if (file.endsWith("Bmp"))
            QVERIFY(gradient(50, 30).toImage().save(dir() + "/" + file, "BMP"));
        else if (file.startsWith("broken"))
            pictureFile(file, QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF garbage", 16));
        else if (!file.isEmpty())
            QVERIFY(gradient(10, 10).toImage().save(dir() + "/" + file, "PNG"));
        // An empty name stands for a cancelled dialog; in all other rows the full path of the file
        // written above is chosen.
        prompts().fileNames << (file.isEmpty() ? QString() : dir() + "/" + file);
        open();

        if (fails)
            QVERIFY_THROWS_EXCEPTION(std::exception, w().SpeedButton1Click());
        else
            w().SpeedButton1Click();

        QCOMPARE(prompts().fileDialogCaptions, QStringList{"Load Business Card image"});
        QCOMPARE(w().shownPicture().size(), shown);
        // A row exists if the card had one before or if loading succeeded. A picture loaded over
        // an old one replaces it, so the count stays at 1 and does not grow to 2.
        QCOMPARE(count("select count(*) from BcImage"), hadPicture || !fails ? 1 : 0);
        const QByteArray after = db().scalar("select BcImage from BcImage").toByteArray();
        if (file.isEmpty())
            QCOMPARE(after, before);
        else if (!fails)
            QCOMPARE(jpegSize(after), shown); // the picture shown, stored at once
    }

    void clearingThePicture_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("confirmed") << "viewing" << int(MsgOk) << true;
        QTest::newRow("cancelled") << "viewing" << int(MsgCancel) << false;
        QTest::newRow("editing: not possible") << "editing" << int(MsgOk) << false;
    }
    void clearingThePicture()
    {
        QFETCH(QString, mode);
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        const qint64 ids = addCard(1);
        addImage(ids, jpegOf(24, 16));
        open();
        if (mode == "editing")
            w().BtnEditClick();
        prompts().answers << answer;
        w().Btn_ClearImage->click();
        // While editing the question must not even appear, and the queued answer then stays
        // unused.
        QCOMPARE(prompts().texts(),
                 mode == "viewing" ? QStringList{"Do you Confirm to Delete the Image?"} : QStringList{});
        QCOMPARE(count("select count(*) from BcImage"), 1); // the row stays
        // Clearing sets the picture in the row to null, so a cleared card is in the same state as
        // "row without picture" in pictureShownForTheCard.
        QCOMPARE(count("select count(*) from BcImage where BcImage is null"), cleared ? 1 : 0);
        QCOMPARE(w().shownPicture().isNull(), cleared);
    }

    void savingThePictureToAFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("name without ending") << "copy" << "copy.jpg";
        QTest::newRow("name with ending") << "copy.jpeg" << "copy.jpeg";
        // Only the file's own name counts: a full stop in a folder's name is no ending.
        QTest::newRow("folder with a full stop") << "my.photos/copy" << "my.photos/copy.jpg";
        QTest::newRow("dialog cancelled") << "" << "";
    }
    void savingThePictureToAFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        const qint64 ids = addCard(1);
        addImage(ids, jpegOf(40, 24));
        open();
        // For a plain name the path is ".", which leads back to the temporary folder, and for
        // "my.photos/copy" it is "my.photos". The folder has to exist before the dialog's answer
        // is used, and mkpath also succeeds if it already does.
        const QString folder = dir() + "/" + QFileInfo(chosen).path();
        QVERIFY(QDir().mkpath(folder));
        prompts().fileNames << (chosen.isEmpty() ? QString() : dir() + "/" + chosen);
        w().Sbtn_SaveImage->click();
        QCOMPARE(prompts().fileDialogCaptions, QStringList{"Save Image to ..."});
        // The pattern finds everything that begins with "copy", so a file with the wrong ending or
        // a second file would show up in the comparison, not just the absence of the right one.
        const QStringList files = QDir(folder).entryList({"copy*"}, QDir::Files);
        QCOMPARE(files, written.isEmpty() ? QStringList{} : QStringList{QFileInfo(written).fileName()});
        if (!written.isEmpty())
            QCOMPARE(jpegSize(readFile(dir() + "/" + written)), QSize(40, 24));
    }

    // With nothing listed the card number is blank, not the spin box's minimum.
    void noCardNumberWhileNothingIsListed()
    {
        open();
        QCOMPARE(w().Ads_BCard->recordCount(), 0);
        QCOMPARE(w().Edt_CardID->cleanText(), QString());
        addCard(42);
        w().close();
        // open() overwrites m_w, so the first editor must be gone before the second is made;
        // otherwise cleanup would no longer know of it.
        QTRY_VERIFY(m_w.isNull());
        open();
        QCOMPARE(w().Edt_CardID->value(), 42);
        QCOMPARE(w().Edt_CardID->cleanText(), QString("42"));
    }

    // Every read-only field of the browse mode looks the same: the window's colour behind the
    // normal text colour, lists and check boxes (which can only be disabled) included.
    void readOnlyFieldsLookAlike_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("card number") << "Edt_CardID";
        QTest::newRow("text field") << "Edt_FName";
        QTest::newRow("category") << "Edt_CardType";
        QTest::newRow("position list") << "Edt_Title";
        QTest::newRow("target box") << "CHK_Targ";
    }
    void readOnlyFieldsLookAlike()
    {
        QFETCH(QString, field);
        addCard(1);
        open();
        QWidget* widget = control(field);
        QVERIFY2(widget, qPrintable(field));
        // A disabled widget is painted with the colours of the disabled group. The lists and the
        // check box are disabled in viewing while the text fields are only read-only, so each is
        // compared in the group it is really painted with.
        const QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QPalette normal = QApplication::palette();
        QCOMPARE(widget->palette().color(group, QPalette::Base), normal.color(QPalette::Active, QPalette::Window));
        QCOMPARE(widget->palette().color(group, QPalette::Text), normal.color(QPalette::Active, QPalette::Text));
        // In editing the fields are white again.
        w().BtnEdit->click();
        QVERIFY(widget->palette().color(QPalette::Active, QPalette::Base) != normal.color(QPalette::Active, QPalette::Window));
    }

    void viewerGetsThePictureAndOutlivesTheEditor()
    {
        const qint64 ids = addCard(1);
        addImage(ids, jpegOf(40, 24));
        open();
        w().Btn_ViewImage->click();
        QCOMPARE(w().openViewers().size(), 1);
        // Held separately because the list belongs to the editor, which is about to go. The
        // QPointer also shows whether the viewer was deleted along with it.
        QPointer<TFrm_ImgView> viewer = w().openViewers().first();
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->pubBMP, Bitmap24::fromImage(w().shownPicture()));
        QCOMPARE(viewer->programFolder, dir());
        // Moves the viewer off the place where it opened, so that a return to that place when the
        // editor closes would be noticed. The position is read back and not reckoned, since the
        // window system may have placed it otherwise.
        viewer->move(viewer->pos() + QPoint(7, 5));
        const QPoint place = viewer->pos();
        w().close();
        QTRY_VERIFY(m_w.isNull());
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // It stays where the user sees it.
        QCOMPARE(viewer->pos(), place);
        viewer->close();
    }

    // --- Web site and mail ----------------------------------------------------------------

    void addressesHandedToTheDesktop_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // empty: nothing opened
        QTest::newRow("mail") << "Btn_SendEmail1" << "ann@x.com" << "mailto:ann@x.com";
        QTest::newRow("mail, blanks around") << "Btn_SendEmail1" << "  ann@x.com " << "mailto:ann@x.com";
        // The part ahead of the at sign is encoded, so ? becomes %3F and = becomes %3D. Left as
        // they are, they would end the address and the rest would be read as a subject line for
        // the mail.
        QTest::newRow("mail, query sign kept in the address")
            << "Btn_SendEmail2" << "x?subject=hi@y.com" << "mailto:x%3Fsubject%3Dhi@y.com";
        // Letters beyond ASCII are written as the bytes of their UTF-8 form, so ë becomes %C3%AB.
        // This applies to both sides of the at sign.
        QTest::newRow("mail, & and letters beyond ASCII")
            << "Btn_SendEmail1" << "zoë&co@bücher.de" << "mailto:zo%C3%AB%26co@b%C3%BCcher.de";
        QTest::newRow("mail, inner blank") << "Btn_SendEmail2" << "a b@x.com" << "mailto:a%20b@x.com";
        QTest::newRow("mail, blank field") << "Btn_SendEmail1" << "   " << "";
        QTest::newRow("web, no scheme") << "Btn_GoWebSite" << " www.x.com " << "https://www.x.com";
        QTest::newRow("web, a file refused") << "Btn_GoWebSite" << "file:///etc/passwd" << "";
        QTest::newRow("web, remote shell refused") << "Btn_GoWebSite" << "ssh://root@host" << "";
        QTest::newRow("web, with scheme") << "Btn_GoWebSite" << "https://x.com/a?b=1" << "https://x.com/a?b=1";
        QTest::newRow("web, blank field") << "Btn_GoWebSite" << "" << "";
    }
    void addressesHandedToTheDesktop()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, url);
        addCard(1);
        open();
        QLineEdit* field = button == "Btn_SendEmail1" ? w().Edt_Email1
            : button == "Btn_SendEmail2"              ? w().Edt_Email2
                                                      : w().Edt_WebSite;
        field->setText(text); // what the control shows counts, saved or not
        w().findChild<QToolButton*>(button)->click();
        if (url.isEmpty()) {
            QVERIFY(desktop().urls.isEmpty());
        } else {
            QCOMPARE(desktop().urls.size(), 1);
            // FullyEncoded keeps the percent signs as they are handed over; the default form of
            // QUrl::toString would turn some of them back into letters and hide a difference.
            QCOMPARE(desktop().urls[0].toString(QUrl::FullyEncoded), url);
        }
    }

    // --- Hand-over and search -------------------------------------------------------------

    void conditionTravelsWithItsValues()
    {
        addCard(1, {{"LastName", "O'Neil"}});
        addCard(2, {{"LastName", "Lee"}});
        const qint64 second = addCard(3, {{"LastName", "O'Neil"}});
        open({" where LastName=@Name order by Card_ID desc", {{"@Name", "O'Neil"}}}, 0, second);
        QCOMPARE(w().Ads_BCard->recordCount(), 2);
        QCOMPARE(w().Edt_CardID->value(), 3);
        w().BtnNext->click();
        QCOMPARE(w().Edt_CardID->value(), 1);
    }

    void openingPositionsOnTheGivenCard_data()
    {
        QTest::addColumn<int>("doFlag");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("card");
        QTest::newRow("DoFlag 0, card listed") << 0 << true << 2;
        // A key that is not in the list, made here by adding 100, leaves the editor on the first
        // card without a message.
        QTest::newRow("DoFlag 0, card not listed") << 0 << false << 1;
        QTest::newRow("DoFlag -1 ignores the card") << -1 << true << 1;
    }
    void openingPositionsOnTheGivenCard()
    {
        QFETCH(int, doFlag);
        QFETCH(bool, known);
        QFETCH(int, card);
        addCard(1);
        const qint64 ids = addCard(2);
        open({" where Card_ID>0 order by Card_ID", {}}, doFlag, known ? ids : ids + 100);
        QCOMPARE(w().Edt_CardID->value(), card);
        QVERIFY(prompts().shown.isEmpty());
        QCOMPARE(w().viewflag, 1);
    }

    void findReplacesTheCards_data()
    {
        QTest::addColumn<bool>("searched");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("cards");
        // The pattern %o'n% matches "O'Neil" and, as like ignores case for these letters,
        // "o'neill" too, but not "Neil", which has no quote. Card 3 is in the trash box and is
        // found all the same.
        QTest::newRow("condition with a quote") << true << "(LastName like @P1)" << QStringList{"1", "3"};
        QTest::newRow("no condition: every card, trash box too") << true << "" << QStringList{"1", "2", "3", "4"};
        QTest::newRow("closed without searching") << false << "" << QStringList{"2"};
    }
    void findReplacesTheCards()
    {
        QFETCH(bool, searched);
        QFETCH(QString, condition);
        QFETCH(QStringList, cards);
        addCard(1, {{"LastName", "O'Neil"}});
        const qint64 lee = addCard(2, {{"LastName", "Lee"}});
        addCard(3, {{"LastName", "o'neill"}, {"RecState", -1}});
        addCard(4, {{"LastName", "Neil"}, {"RecState", -1}});
        // The editor starts with Lee alone, a card the search does not match, so the row with a
        // condition has to replace the whole list and the row without a search has to keep it.
        open({QStringLiteral(" where ids=%1").arg(lee), {}});
        int runs = 0;
        // The result has three cases: nothing at all when the search was closed, which keeps the
        // cards listed; an empty condition, which lists every card; and a condition with its
        // values. Unlike the text given to open(), the condition comes without the word where.
        w().setSearchRunner([&]() -> std::optional<CardQuery> {
            ++runs;
            if (!searched)
                return std::nullopt;
            return CardQuery{condition, condition.isEmpty() ? QVariantMap{} : QVariantMap{{"@P1", "%o'n%"}}};
        });
        QVERIFY(w().BtnFind->isEnabled());
        // Turns the format mode on, so that the check at the end can show that Find leaves it,
        // even when the search is closed without a result.
        w().lowercase1->trigger();
        w().BtnFind->click();
        QCOMPARE(runs, 1);
        QStringList got;
        // Reads the rows by index, without moving the current card. The numbers are then sorted,
        // because the order of the cards after a search is not part of this test.
        for (int r = 0; r < w().Ads_BCard->recordCount(); ++r)
            got << w().Ads_BCard->textAt(r, w().Ads_BCard->fieldIndex("Card_ID"));
        got.sort();
        QCOMPARE(got, cards);
        QVERIFY(!w().FormatingFlag);
    }

    // Sends the events by hand that Qt sends when the mouse enters and leaves a control, so no
    // real pointer is needed. An empty tip has to clear the hint, or the last one would stay in
    // the status bar.
    void hintOfTheControlUnderTheMouseInTheStatusBar()
    {
        open();
        QStatusTipEvent tip(w().BtnEdit->statusTip());
        QApplication::sendEvent(w().BtnEdit, &tip);
        QCOMPARE(w().statusHintText(), QString("Edit Current Record"));
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(w().Edt_FName, &none);
        QCOMPARE(w().statusHintText(), QString());
    }

    // The editor does not open the notes itself but calls a runner, and without one the button is
    // disabled. The runner gets the card's Ids and the key of the current note, and the key it
    // returns becomes the current note in the editor.
    void contactNotesThroughTheHook()
    {
        const qint64 ids = addCard(1);
        const qint64 first = addNote(ids, "first");
        const qint64 second = addNote(ids, "second");
        open();
        QVERIFY(!w().Btn_Contact->isEnabled());
        QList<QPair<qint64, qint32>> calls;
        w().setNotesRunner([&](qint64 custId, qint32 actionId) {
            calls.append({custId, actionId});
            return qint32(second);
        });
        QVERIFY(w().Btn_Contact->isEnabled());
        w().Btn_Contact->click();
        // The call carries the first note, which is current after opening. The runner answers with
        // the second, so the two checks that follow can tell a position taken from the answer from
        // one that simply stayed where it was.
        QCOMPARE(calls, (QList<QPair<qint64, qint32>>{{ids, qint32(first)}}));
        QCOMPARE(w().PubActiveRecno, qint32(second));
        QCOMPARE(w().Ads_ActiveList->value("ids").toLongLong(), second);
        // A card being added has no notes to open.
        w().BtnAddClick();
        QVERIFY(!w().Btn_Contact->isEnabled());
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots. The include
// after it brings in the code that moc generates, needed at this place because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestFrmBCard)
#include "tst_frmbcard.moc"
