/*
 * Builds the product's contact links from the settings file, falling back to a built-in value for
 * each.
 */
#include "foundation/ProductLinks.h"

#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"

namespace vlm {

ProductLinks productLinks()
{
    const IniFile ini(shared().SettingsFile);
    auto read = [&ini](const QString& key, const QString& defaultValue) {
        const QString value = ini.readString(kProductLinksSection, key);
        return value.isEmpty() ? defaultValue : value;
    };
    // The order must match the fields of ProductLinks: all are QString, so a swap would still
    // compile.
    return {read(kProductWebsiteKey, kDefaultProductWebsite), read(kSupportEmailKey, kDefaultSupportEmail),
            read(kFeedbackEmailKey, kDefaultFeedbackEmail)};
}

} // namespace vlm
