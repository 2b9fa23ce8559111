// What every window of the program gets from the base window: it opens centred on its parent
// and wholly on the screen, a resizable window opens where it was last closed, and a window
// holding unsaved typing never closes without asking.

#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/FrmBase.h"
#include "foundation/ui/MenuState.h"
#include "foundation/ui/QtServices.h"
#include "foundation/ui/VlmApplication.h"
#include "foundation/ui/WindowPlacement.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace vlm;

namespace {

// A window with an editing mode whose save can succeed, be refused or fail.
class EditingForm : public TFrm_Base {
    Q_OBJECT
public:
    // Stands for typing that has not been kept. It is the only thing hasUnsavedChanges() looks at,
    // so clearing it, by a successful save, a discard or the test itself, lets the window close
    // without a question.
    bool editing = true;
    // The order matters: the data table of closingWithUnsavedTyping() passes these as plain
    // numbers, 0 for Works, 1 for Refused and 2 for Throws, and the test casts them back.
    enum class Save { Works, Refused, Throws } save = Save::Works;
    // Counts attempts, not successes: the rows where the save is refused or throws still expect 1.
    int saves = 0;
    int discards = 0;

protected:
    bool hasUnsavedChanges() const override { return editing; }
    QString unsavedChangesQuestion() const override { return QStringLiteral("Keep the note?"); }
    bool saveUnsavedChanges() override
    {
        // Counted before the outcome is chosen, so that an attempt that throws is counted too.
        ++saves;
        // The text of this exception must reach the user: the test expects "disk full" as the text
        // of the second prompt, of kind Error.
        if (save == Save::Throws)
            throw std::runtime_error("disk full");
        // Refusing leaves editing set, so the window has to stay open. No error follows, and the
        // question remains the only prompt.
        if (save == Save::Refused)
            return false;
        editing = false;
        return true;
    }
    // Clears editing as a successful save does, but without touching saves, so the two ways out
    // can be told apart by their counters.
    void discardUnsavedChanges() override
    {
        ++discards;
        editing = false;
    }
};

class SizedForm : public TFrm_Base {
    Q_OBJECT
public:
    // The object name is the key under which the window's place is kept in the settings file. The
    // placement tests read and write the entry "SizedForm" directly, so the two must stay equal.
    explicit SizedForm(QWidget* parent = nullptr) : TFrm_Base(parent) { setObjectName(QStringLiteral("SizedForm")); }
};

// The primary screen without the parts reserved by the desktop, such as a task bar. Its top left
// need not be 0,0, which is why the tests add their offsets to it.
QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Runs look on the modal window a prompt opens, then closes that window.
void whenModalOpens(const std::function<void(QWidget*)>& look)
{
    // Must be called before the modal window is opened: the opening call blocks in an event loop
    // of its own, and that loop is what fires this timer. The callback is captured by value
    // because this function has returned by then.
    QTimer::singleShot(0, [look] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        look(modal);
        // Rejecting the dialog ends its event loop and lets the blocked call in the test return.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
}

} // namespace

class TestWindowRules : public QObject {
    Q_OBJECT
    std::optional<test::ScriptedServices> m_services;
    // Both members are optional so that init() can build them anew and cleanup() can drop them. Qt
    // Test runs that pair around each row of a data-driven test, so no row sees the answers or
    // files of another.
    std::optional<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        m_services.emplace();
        m_dir.emplace();
        // Points the settings at a file in the fresh temporary folder, so each row starts with no
        // remembered places and the user's own settings are not touched.
        shared().SettingsFile = m_dir->filePath(QStringLiteral("VLM.ini"));
    }
    void cleanup()
    {
        // Removes the windows a row leaves behind, for instance the form that stays open after
        // "cancel", while the services and the settings path are still in place.
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
        shared().SettingsFile.clear();
        m_dir.reset();
        m_services.reset();
    }

    void closingWithUnsavedTyping_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("answer");
        // Carried as a number because the enum is not registered as a test data type.
        QTest::addColumn<int>("save"); // EditingForm::Save
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("discards");
        QTest::addColumn<int>("messages");
        // The answer 0 is only a filler here: with nothing typed no prompt may appear, so it is
        // not used.
        QTest::newRow("nothing typed: closes without a word") << false << 0 << 0 << true << 0 << 0 << 0;
        QTest::newRow("save") << true << int(MsgYes) << 0 << true << 1 << 0 << 1;
        QTest::newRow("discard") << true << int(MsgNo) << 0 << true << 0 << 1 << 1;
        QTest::newRow("cancel") << true << int(MsgCancel) << 0 << false << 0 << 0 << 1;
        QTest::newRow("save refused") << true << int(MsgYes) << 1 << false << 1 << 0 << 1;
        // Two messages are expected: the question itself, then the error raised by the save the
        // user asked for.
        QTest::newRow("save fails: the error is shown") << true << int(MsgYes) << 2 << false << 1 << 0 << 2;
    }
    void closingWithUnsavedTyping()
    {
        QFETCH(bool, editing);
        QFETCH(int, answer);
        QFETCH(int, save);
        QFETCH(bool, closed);
        QFETCH(int, saves);
        QFETCH(int, discards);
        QFETCH(int, messages);
        // QPointer turns null when the form is destroyed, which is how the test learns that the
        // window really went away and was not just hidden.
        QPointer<EditingForm> form(new EditingForm);
        form->editing = editing;
        form->save = EditingForm::Save(save);
        form->show();
        auto& prompts = *m_services->prompts;
        // The answer has to be queued before close(), because the question is asked while the
        // window is closing.
        prompts.answers << answer;
        form->close();
        // Deferred deletion is only a posted event, and no event loop runs here to deliver it.
        // Without this line the pointer would still be set after a successful close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(prompts.shown.size(), messages);
        if (messages > 0) {
            QCOMPARE(prompts.shown[0].text, QStringLiteral("Keep the note?"));
            QCOMPARE(prompts.shown[0].kind, MsgKind::SaveDiscardCancel);
        }
        if (messages > 1) {
            QCOMPARE(prompts.shown[1].text, QStringLiteral("disk full"));
            QCOMPARE(prompts.shown[1].kind, MsgKind::Error);
        }
        QCOMPARE(form.isNull(), closed);
        // The counters live in the form, so they can be read only in the rows where it survives.
        if (!closed) {
            QVERIFY(form->isVisible());
            QCOMPARE(form->saves, saves);
            QCOMPARE(form->discards, discards);
        }
    }

    void escapeDoesNotCloseWhileTyping()
    {
        QPointer<EditingForm> form(new EditingForm);
        form->show();
        // Unlike close(), Escape during editing does not even ask: the window stays and the list
        // of shown prompts stays empty.
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QVERIFY(m_services->prompts->shown.isEmpty());
        // With nothing left to lose, the same key now closes the window, and the deferred deletion
        // clears the pointer.
        form->editing = false;
        QTest::keyClick(form, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
    }

    void opensCentredOnItsParent()
    {
        QWidget parent;
        // Leaves room around the parent, so that centring needs no correction at the screen's
        // edge. With the free area at 0,0 and no frames, the parent's centre is 289,229, and a
        // form of 200 by 100 belongs at 190,180.
        parent.setGeometry(available().left() + 40, available().top() + 30, 500, 400);
        parent.show();
        auto* form = new SizedForm(&parent);
        form->resize(200, 100);
        form->show();
        // Frame rectangles are compared on both sides, so title bars and borders count towards the
        // centre.
        QCOMPARE(form->frameGeometry().center(), parent.frameGeometry().center());
    }

    void opensWhollyOnTheScreen_data()
    {
        // A coordinate of -1 is a marker, not a position: the test then pushes the parent 100
        // pixels past the right or bottom edge.
        QTest::addColumn<QRect>("parent"); // relative to the available area
        QTest::addColumn<QSize>("size");
        // The parent's centre lies about 50 pixels inside the right edge, so a form 400 wide
        // centred on it would stick out by about 150 and has to be moved left.
        QTest::newRow("parent at the right edge") << QRect(-1, 100, 300, 200) << QSize(400, 300);
        QTest::newRow("parent below the bottom") << QRect(50, -1, 300, 200) << QSize(300, 250);
        // Moving alone cannot help here: the form must also be shrunk until its frame fits.
        QTest::newRow("larger than the screen") << QRect(0, 0, 300, 200) << QSize(5000, 4000);
    }
    void opensWhollyOnTheScreen()
    {
        QFETCH(QRect, parent);
        QFETCH(QSize, size);
        const QRect area = available();
        QRect p = parent.translated(area.topLeft());
        // Tested on the row's own rectangle, not on p, because the translation may already have
        // made the marker non-negative.
        if (parent.x() < 0)
            p.moveRight(area.right() + 100);
        if (parent.y() < 0)
            p.moveBottom(area.bottom() + 100);
        QWidget owner;
        owner.setGeometry(p);
        owner.show();
        auto* form = new SizedForm(&owner);
        form->resize(size);
        form->show();
        QVERIFY2(area.contains(form->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(form->x()).arg(form->y()).arg(form->width()).arg(form->height())));
    }

    void remembersSizeAndPlace()
    {
        const QRect area = available();
        auto* form = new SizedForm;
        // Set before show(), since the stored place is looked up when the window opens.
        form->remembersPlacement = true;
        form->show();
        const QRect wanted(area.left() + 20, area.top() + 30, 310, 220);
        // Moved only after it is shown, so the place to remember differs from the one the window
        // opened at.
        form->setGeometry(wanted);
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        auto* again = new SizedForm;
        again->remembersPlacement = true;
        again->show();
        QCOMPARE(again->geometry(), wanted);
        // Closing stores the place again, so this has to come before the entry is overwritten
        // below, or the off-screen position would be lost.
        again->close();

        // A place that is off the screen now (another monitor, a smaller screen) is brought back.
        IniFile(shared().SettingsFile)
            .writeString(kPlacementSection, QStringLiteral("SizedForm"),
                         QStringLiteral("%1,%2,300,200,0").arg(area.right() + 500).arg(area.bottom() + 500));
        auto* moved = new SizedForm;
        moved->remembersPlacement = true;
        moved->show();
        QVERIFY2(area.contains(moved->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(moved->x()).arg(moved->y()).arg(moved->width()).arg(moved->height()).arg(area.width()).arg(area.height())));
        // Only the position needed correcting: a size of 300 by 200 fits the screen and is kept as
        // stored.
        QCOMPARE(moved->size(), QSize(300, 200));
    }

    // Opened, moved and closed again and again, a window comes back where it was each time: the
    // place kept is the window's own rectangle, which the frame a window manager adds (known only
    // once the window is framed) never shifts.
    void placeStaysOverManyOpenings_data()
    {
        QTest::addColumn<QPoint>("offset"); // from the top left of the screen's free area
        QTest::addColumn<QSize>("size");
        QTest::newRow("near the top") << QPoint(40, 40) << QSize(320, 200);
        QTest::newRow("in the middle") << QPoint(150, 120) << QSize(300, 180);
    }
    void placeStaysOverManyOpenings()
    {
        QFETCH(QPoint, offset);
        QFETCH(QSize, size);
        const QRect wanted(available().topLeft() + offset, size);
        {
            auto* form = new SizedForm;
            form->remembersPlacement = true;
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            form->setGeometry(wanted);
            // A window manager may apply the new geometry with a delay, so the test retries until
            // it has arrived. Closing earlier could store the old place.
            QTRY_COMPARE(form->geometry(), wanted);
            form->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The exact text expected in the settings file. With the free area at 0,0 the first row
        // gives "40,40,320,200,0".
        const QString stored = QStringLiteral("%1,%2,%3,%4,0").arg(wanted.x()).arg(wanted.y()).arg(wanted.width()).arg(wanted.height());
        // Repeated because an error of one title bar's height per opening would add up. The stored
        // text is checked before each opening and the window's own rectangle after it, which tells
        // a fault in saving from one in restoring.
        for (int opening = 1; opening <= 5; ++opening) {
            QCOMPARE(IniFile(shared().SettingsFile).readString(kPlacementSection, QStringLiteral("SizedForm")), stored);
            auto* again = new SizedForm;
            again->remembersPlacement = true;
            again->show();
            QVERIFY(QTest::qWaitForWindowExposed(again));
            QTRY_COMPARE(again->geometry(), wanted);
            again->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void unreadablePlaceIsIgnored()
    {
        // Too few parts, and one of them is not a number. The entry must be passed over as a
        // whole, so the window is centred on its parent as if nothing had been stored.
        IniFile(shared().SettingsFile).writeString(kPlacementSection, QStringLiteral("SizedForm"), QStringLiteral("1,2,x"));
        QWidget parent;
        parent.setGeometry(available().adjusted(10, 10, -10, -10));
        parent.show();
        auto* form = new SizedForm(&parent);
        form->remembersPlacement = true;
        form->resize(200, 100);
        form->show();
        QCOMPARE(form->frameGeometry().center(), parent.frameGeometry().center());
    }

    // The title bar of a message box has room for its whole caption, however short its text.
    void messageBoxIsWideEnoughForItsCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("short text") << "Information" << "No Condition!";
        QTest::newRow("long caption") << "Do you Confirm to Change Current Selected Records's Type?" << "Ok?";
    }
    void messageBoxIsWideEnoughForItsCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        // The real service is used in place of the scripted one, because only it opens an actual
        // box whose width can be measured.
        QtPromptService real;
        int width = 0;
        // Set up before message(), which does not return until the box is closed. The width is
        // taken while the box is open and read after the call.
        whenModalOpens([&](QWidget* box) {
            QVERIFY(qobject_cast<QMessageBox*>(box));
            width = box->width();
        });
        real.message(text, caption, MsgKind::Ok);
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The caption is measured in bold with 100 pixels to spare: a caption 400 pixels wide
        // needs a box of at least 500.
        QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(caption) + 100,
                 qPrintable(QStringLiteral("%1 px").arg(width)));
        QCOMPARE(messageBoxMinimumWidth(caption) <= width, true);
    }

    // A file dialog opens large enough to read its columns, in the folder last used for the
    // same purpose; another purpose keeps its own folder.
    void fileDialogsRememberTheFolderOfTheirPurpose()
    {
        QDir(m_dir->path()).mkpath(QStringLiteral("pictures"));
        QDir(m_dir->path()).mkpath(QStringLiteral("exports"));
        const QString pictures = m_dir->filePath(QStringLiteral("pictures"));
        const QString exports = m_dir->filePath(QStringLiteral("exports"));
        QtPromptService real;
        // Runs one save dialog unattended: the timer set first acts once saveFileName() blocks. It
        // notes the folder the dialog opened in, then picks the name, or cancels if the name is
        // empty. The caption is what tells one purpose from another.
        auto save = [&](const QString& caption, const QString& dir, const QString& name, QString* openedIn) {
            QTimer::singleShot(0, [&, name, openedIn] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                *openedIn = dialog->directory().absolutePath();
                // On a free area of 1920 by 1040 this stays 900 by 540; on one of 800 by 600 the
                // limit of nine tenths makes it 720 by 540.
                const QSize wanted = QSize(900, 540).boundedTo(available().size() * 9 / 10);
                QVERIFY2(dialog->width() >= wanted.width() && dialog->height() >= wanted.height(),
                         qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
                if (name.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(name);
                // The cast is needed because accept() is protected in QFileDialog but public in
                // QDialog. The call is virtual, so the file dialog's own version still runs.
                static_cast<QDialog*>(dialog)->accept();
            });
            return real.saveFileName(caption, dir, QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("jpg"));
        };
        QString openedIn;
        QCOMPARE(save(QStringLiteral("Save Image to ..."), pictures, pictures + QStringLiteral("/a.jpg"), &openedIn),
                 pictures + QStringLiteral("/a.jpg"));
        QCOMPARE(openedIn, pictures);
        QCOMPARE(save(QStringLiteral("Export to ..."), exports, exports + QStringLiteral("/b.jpg"), &openedIn),
                 exports + QStringLiteral("/b.jpg"));
        // No folder from the caller: each purpose opens where it was last used.
        save(QStringLiteral("Save Image to ..."), QString(), QString(), &openedIn);
        // The export dialog was used in between, so a single folder shared by all purposes would
        // fail here.
        QCOMPARE(openedIn, pictures);
        save(QStringLiteral("Export to ..."), QString(), QString(), &openedIn);
        QCOMPARE(openedIn, exports);
        // A purpose not used before, or whose folder is gone, starts at home.
        save(QStringLiteral("Add a File..."), QString(), QString(), &openedIn);
        QCOMPARE(openedIn, QDir::homePath());
        QDir(exports).removeRecursively();
        // The folder remembered for exports has just been deleted, so the lookup must fall back to
        // the home folder and not return a path that no longer exists.
        QCOMPARE(dialogFolder(QStringLiteral("Export to ..."), QString()), QDir::homePath());
    }

    // A submenu whose entries are all disabled (or hidden) is disabled itself, and comes back
    // when one of its entries does.
    void submenusFollowTheirEntries_data()
    {
        QTest::addColumn<QList<int>>("entries"); // 1 enabled, 0 disabled, -1 hidden but enabled
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all disabled") << QList<int>{0, 0} << false;
        QTest::newRow("one enabled") << QList<int>{0, 1} << true;
        QTest::newRow("only a hidden one enabled") << QList<int>{0, -1} << false;
        // The submenu then holds only the separator added below, which must not count as an entry.
        QTest::newRow("empty") << QList<int>{} << false;
    }
    void submenusFollowTheirEntries()
    {
        QFETCH(QList<int>, entries);
        QFETCH(bool, enabled);
        QMenuBar bar;
        QMenu* file = bar.addMenu(QStringLiteral("File"));
        QMenu* sub = file->addMenu(QStringLiteral("Export to ..."));
        QMenu* deeper = sub->addMenu(QStringLiteral("Deeper"));
        QList<QAction*> actions;
        for (int e : entries) {
            QAction* a = deeper->addAction(QStringLiteral("entry"));
            // An entry marked -1 stays enabled but is hidden, which shows that both properties are
            // looked at.
            a->setEnabled(e != 0);
            a->setVisible(e != -1);
            actions << a;
        }
        deeper->addSeparator();
        // Called once the menus are filled. It has to set the right state at once, since the first
        // checks run before any menu is opened.
        keepSubmenusInStep(&bar);
        QCOMPARE(deeper->menuAction()->isEnabled(), enabled);
        QCOMPARE(sub->menuAction()->isEnabled(), enabled); // its only entry is the submenu
        // An entry enabled later shows when the menu opens next.
        if (!enabled && !actions.isEmpty()) {
            actions.first()->setEnabled(true);
            actions.first()->setVisible(true);
            // Stands in for the user opening the top menu. Only this outermost signal is sent, yet
            // both levels below must be up to date, and the outer one depends on the state of the
            // inner one.
            emit file->aboutToShow();
            QVERIFY(sub->menuAction()->isEnabled());
            QVERIFY(deeper->menuAction()->isEnabled());
        }
    }
};

int main(int argc, char** argv)
{
    // The tests run under the program's own application class, so QTEST_MAIN, which creates a
    // plain one, is not used. It must exist before any window is made.
    VlmApplication app(argc, argv);
    TestWindowRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowrules.moc"
