#pragma once
// Links handed to the desktop: mail links for the mail program and web addresses for the
// browser. Every mail link of the program is built here, so that names and addresses with
// blanks, "&", "?" or letters beyond ASCII reach the mail program intact.

#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace vlm {

// One header field of a mail link, such as {"subject", "Happy Birthday"}.
using MailHeader = std::pair<QString, QString>;

// "mailto:" + address + "?" + name=value pairs joined by "&", every part percent-encoded as
// UTF-8 (RFC 6068). The address keeps only letters, digits, "-._~", "@" and "," (which
// separates several addresses) unencoded; header names and values keep letters, digits and
// "-._~". The address is taken as given, blanks included; the caller decides whether to trim.
QUrl mailLink(const QString& address, const QList<MailHeader>& headers = {});

// Percent-encodes text as UTF-8, leaving letters, digits, "-._~" and the characters of keep.
QByteArray percentEncoded(const QString& text, const QByteArray& keep = {});

// A web address for the browser: blanks around it removed, "http://" put in front when it
// does not start with a scheme and "://" (the desktop would take "www.x.com" for a file name);
// an empty URL for a blank address.
QUrl webLink(const QString& address);

} // namespace vlm
