#include "support/ScriptedServices.h"

namespace vlm::test {

int ScriptedPrompts::message(const QString& text, const QString& caption, MsgKind kind)
{
    shown.append({text, caption, kind});
    if (!answers.isEmpty())
        return answers.dequeue();
    return kind == MsgKind::YesNo || kind == MsgKind::SaveDiscardCancel ? MsgYes : MsgOk;
}

QString ScriptedPrompts::openFileName(const QString& caption, const QString&, const QString&)
{
    fileDialogCaptions.append(caption);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedPrompts::saveFileName(const QString& caption, const QString&, const QString&, const QString&)
{
    fileDialogCaptions.append(caption);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const auto& m : shown)
        out.append(m.text);
    return out;
}

bool RecordingDesktop::openUrl(const QUrl& url)
{
    urls.append(url);
    return result;
}

bool RecordingDesktop::openFile(const QString& path)
{
    files.append(path);
    return result;
}

bool RecordingDesktop::startProgram(const QString& program, const QStringList& args)
{
    programs.append(args.isEmpty() ? program : program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
    return result;
}

ScriptedServices::ScriptedServices()
{
    auto p = std::make_unique<ScriptedPrompts>();
    auto d = std::make_unique<RecordingDesktop>();
    auto c = std::make_unique<FixedClock>();
    prompts = p.get();
    desktop = d.get();
    clock = c.get();
    m_oldPrompts = Services::setPrompts(std::move(p));
    m_oldDesktop = Services::setDesktop(std::move(d));
    m_oldClock = Services::setClock(std::move(c));
}

ScriptedServices::~ScriptedServices()
{
    Services::setPrompts(std::move(m_oldPrompts));
    Services::setDesktop(std::move(m_oldDesktop));
    Services::setClock(std::move(m_oldClock));
}

} // namespace vlm::test
