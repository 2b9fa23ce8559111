#pragma once
// Where users find the product: its web site and the support and feedback mail addresses.
// They are settings (section [PRODUCT LINKS] of the settings file) so that whoever ships the
// program can point them elsewhere without a new build; the defaults apply when a key is
// missing or empty.

#include <QString>

namespace vlm {

inline const QString kProductLinksSection = QStringLiteral("PRODUCT LINKS");
inline const QString kProductWebsiteKey = QStringLiteral("WEBSITE");
inline const QString kSupportEmailKey = QStringLiteral("SUPPORTEMAIL");
inline const QString kFeedbackEmailKey = QStringLiteral("FEEDBACKEMAIL");

inline const QString kDefaultProductWebsite = QStringLiteral("https://velmora.example.org/");
inline const QString kDefaultSupportEmail = QStringLiteral("support@velmora.example.org");
inline const QString kDefaultFeedbackEmail = QStringLiteral("feedback@velmora.example.org");

struct ProductLinks {
    QString website;
    QString supportEmail;
    QString feedbackEmail;
};

// Reads the three settings from the settings file (shared().SettingsFile) afresh.
ProductLinks productLinks();

} // namespace vlm
