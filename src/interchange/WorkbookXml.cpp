/*
 * Parses a part's bytes with pugixml and turns a parse failure into a WorkbookError that names the
 * part.
 */
#include "interchange/WorkbookXml.h"

#include "interchange/WorkbookSheet.h"

namespace vlm::xml {

void load(pugi::xml_document& doc, const QByteArray& data, const QString& partName)
{
    // The extra flag keeps whitespace that is an element's only content, which parse_default
    // drops.
    const pugi::xml_parse_result r = doc.load_buffer(data.constData(), size_t(data.size()),
                                                     pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r)
        throw WorkbookError(QStringLiteral("the part %1 is not well-formed XML (%2)")
                                .arg(partName, QString::fromUtf8(r.description())));
}

} // namespace vlm::xml
