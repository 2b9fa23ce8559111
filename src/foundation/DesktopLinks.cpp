#include "foundation/DesktopLinks.h"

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

QUrl webLink(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString full = scheme.match(trimmed).hasMatch() ? trimmed : QStringLiteral("http://") + trimmed;
    return QUrl(full, QUrl::TolerantMode);
}

} // namespace vlm
