// Any bytes given to the .xlsx reader: it reads a worksheet or refuses the file with a reason.
// An input that is not a zip archive holds the XML parts of one, separated by zero bytes: the
// worksheet, the shared strings, the styles, the workbook and its relationships (missing ones
// get plain defaults), so that the fuzzer's changes reach the cell reader and number formats.
#include "StoredZip.h"
#include "interchange/WorkbookReaders.h"

#include <QLocale>

namespace {

QByteArray workbookOfParts(const QByteArray& input)
{
    const QList<QByteArray> parts = input.split('\0');
    auto part = [&](qsizetype i, const char* fallback) { return i < parts.size() ? parts[i] : QByteArray(fallback); };
    return vlm::fuzz::storedZip(
        {{"xl/worksheets/sheet1.xml", part(0, "")},
         {"xl/sharedStrings.xml", part(1, "<sst/>")},
         {"xl/styles.xml", part(2, "<styleSheet/>")},
         {"xl/workbook.xml", part(3, "<workbook><sheets><sheet r:id=\"rId1\"/></sheets></workbook>")},
         {"xl/_rels/workbook.xml.rels",
          part(4, "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>")}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!input.startsWith("PK"))
        input = workbookOfParts(input);
    try {
        const vlm::Worksheet sheet = vlm::readXlsx(input, QLocale::c());
        // Look at what was read, as the import does.
        for (int c = 1; c <= std::min(sheet.columnCount(), 64); ++c)
            (void)sheet.valueText(1, c).size();
    } catch (const vlm::WorkbookError&) {
    }
    return 0;
}
