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

// A web address checked before it goes to the browser. Only http and https are opened: an
// address from a card could otherwise make the desktop open a file, a network share or any
// program that registered a scheme.
struct WebAddress {
    QUrl url;        // what the browser gets; empty when nothing is opened
    QString refusal; // why the address is not opened; empty when it is, or when it is blank
};

// Blanks around the address removed; an address without a scheme (a bare host, "www.x.com",
// "x.com:8080/a") gets "https://" in front; "http" and "https" in any letter case are kept;
// any other scheme, or an address that names no host, is refused with a message for the user.
WebAddress checkedWebAddress(const QString& address);

// The URL of checkedWebAddress(): empty for a blank or refused address.
QUrl webLink(const QString& address);

// Hands the address to the browser after the check, or tells the user why it is not opened;
// a blank address does nothing. True when the desktop was asked to open it.
bool openWebAddress(const QString& address);

} // namespace vlm
