#include "foundation/DesktopLinks.h"

#include "foundation/PubUnit.h"
#include "foundation/Services.h"

#include <QRegularExpression>

namespace vlm {

QByteArray percentEncoded(const QString& text, const QByteArray& keep)
{
    // QByteArray::toPercentEncoding leaves the unreserved characters of RFC 3986 as they are
    // and encodes every other byte, UTF-8 sequences included.
    return text.toUtf8().toPercentEncoding(keep);
}

QUrl mailLink(const QString& address, const QList<MailHeader>& headers)
{
    QByteArray link = "mailto:" + percentEncoded(address, "@,");
    for (qsizetype i = 0; i < headers.size(); ++i) {
        link += i == 0 ? '?' : '&';
        link += percentEncoded(headers[i].first) + '=' + percentEncoded(headers[i].second);
    }
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

WebAddress checkedWebAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A scheme is letters, digits, "+", "-" and "." before a colon; "x.com:8080" is a host with
    // its port, not the scheme "x.com".
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?![0-9])"));
    const QRegularExpressionMatch found = scheme.match(trimmed);
    const QString given = found.hasMatch() ? found.captured(1).toLower() : QString();
    // Long values are shortened in the message; the address itself is never cut.
    constexpr int kShownLength = 200;
    const QString shown = trimmed.size() > kShownLength ? trimmed.left(kShownLength) + QStringLiteral("...") : trimmed;
    if (!given.isEmpty() && given != QLatin1String("http") && given != QLatin1String("https")) {
        return {QUrl(), QStringLiteral("Only web addresses (http:// or https://) are opened.\n"
                                       "This address is not opened:\n%1")
                            .arg(shown)};
    }
    const QUrl url(given.isEmpty() ? QStringLiteral("https://") + trimmed : trimmed, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return {QUrl(), QStringLiteral("This is not a web address, so it is not opened:\n%1").arg(shown)};
    }
    return {url, QString()};
}

QUrl webLink(const QString& address) { return checkedWebAddress(address).url; }

bool openWebAddress(const QString& address)
{
    const WebAddress checked = checkedWebAddress(address);
    if (!checked.refusal.isEmpty()) {
        ShowMsg(checked.refusal, QStringLiteral("Information"), QStringLiteral("ok"));
        return false;
    }
    return !checked.url.isEmpty() && Services::desktop().openUrl(checked.url);
}

} // namespace vlm
