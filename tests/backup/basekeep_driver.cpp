// The backup program's window run in a process of its own, as basekeep runs it, with its message
// boxes and file dialogs answered from the command line, so that end-to-end tests can drive it
// beside real main programs and end it at any moment. Everything else is the real program: the
// window, the copies, the lock, the ending of the main program and starting it again.
//
//   basekeep_driver --folder DIR [--answer ok|cancel]... [--file PATH]... [--key KEY]... ACTION...
//   ACTION: next | save | open | type=TEXT | restore | close
//
// Every message box is printed as it is shown ("MSG <kind> <text>", line breaks as " | "), the
// question for a backup's key as "MSG key <file>" (answered with the first --key that opens the
// backup, given up when none does), and
// at the end the window's state ("PAGE first|sections", "BACKUP <text>", "RESTORE <text>",
// "CLOSED").

#include "backup/ui/FrmDBBackup.h"
#include "foundation/ui/TextFields.h"
#include "foundation/Services.h"
#include "foundation/ui/QtServices.h"
#include "foundation/ui/VlmApplication.h"

#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace vlm;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout); // the test may end this process at any moment
}

class AnsweringPrompts : public PromptService {
public:
    QQueue<int> answers;
    QQueue<QString> files;
    QStringList keys;

    int message(const QString& text, const QString&, MsgKind kind) override
    {
        const char* kinds[] = {"ok", "okcancel", "yesno", "error", "savediscardcancel"};
        say(QStringLiteral("MSG %1 %2").arg(QLatin1String(kinds[int(kind)]),
                                            QString(text).replace(QLatin1Char('\n'), QStringLiteral(" | "))));
        return answers.isEmpty() ? MsgOk : answers.dequeue();
    }
    QString openFileName(const QString& caption, const QString& dir, const QString&) override
    {
        say(QStringLiteral("DIALOG %1 IN %2").arg(caption, dir));
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString saveFileName(const QString& caption, const QString& dir, const QString&, const QString&, bool) override
    {
        say(QStringLiteral("DIALOG %1 IN %2").arg(caption, dir));
        return files.isEmpty() ? QString() : files.dequeue();
    }
};

} // namespace

int main(int argc, char** argv)
{
    VlmApplication app(argc, argv);
    auto prompts = std::make_unique<AnsweringPrompts>();
    AnsweringPrompts* answering = prompts.get();
    Services::setPrompts(std::move(prompts));
    Services::setDesktop(std::make_unique<QtDesktopService>());
    Services::setClock(std::make_unique<SystemClock>());

    QString folder;
    QStringList actions;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--folder") && i + 1 < args.size())
            folder = args[++i];
        else if (a == QLatin1String("--answer") && i + 1 < args.size())
            answering->answers.enqueue(args[++i] == QLatin1String("cancel") ? MsgCancel : MsgOk);
        else if (a == QLatin1String("--file") && i + 1 < args.size())
            answering->files.enqueue(args[++i]);
        else if (a == QLatin1String("--key") && i + 1 < args.size())
            answering->keys << args[++i];
        else
            actions << a;
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "basekeep_driver: --folder is missing\n");
        return 2;
    }

    TFrm_DBBackup window(folder);
    window.askBackupKey = [answering](const QString& file, const std::function<bool(const QString&)>& opens) {
        say(QStringLiteral("MSG key %1").arg(file));
        for (const QString& key : answering->keys)
            if (opens(key))
                return std::optional<QString>(key);
        return std::optional<QString>();
    };
    bool closed = false;
    QObject::connect(&window, &QDialog::finished, [&closed] { closed = true; });
    window.show();
    QTimer::singleShot(0, [&] {
        for (const QString& action : actions) {
            if (closed)
                break;
            if (action == QLatin1String("next"))
                window.Btn_Next->click();
            else if (action == QLatin1String("save"))
                window.Btn_Save->click();
            else if (action == QLatin1String("open"))
                window.Btn_Open->click();
            else if (action.startsWith(QLatin1String("type="))) {
                window.Edt_OK->clear();
                QTest::keyClicks(window.Edt_OK, action.mid(5)); // as typed, capitals made by the box
            } else if (action == QLatin1String("restore"))
                window.Btn_Restore->click();
            else if (action == QLatin1String("close"))
                window.Btn_Close->click();
            else
                say(QStringLiteral("UNKNOWN %1").arg(action));
        }
        if (closed) {
            say(QStringLiteral("CLOSED"));
        } else {
            say(QStringLiteral("PAGE %1").arg(window.firstPageShown() ? "first" : "sections"));
            say(QStringLiteral("BACKUP %1").arg(window.Edt_Backup->text()));
            say(QStringLiteral("RESTORE %1").arg(window.Edt_Restore->text()));
        }
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
