// Any bytes given to the .ods reader: it reads a worksheet or refuses the file with a reason.
// An input that is not a zip archive is the content.xml part of one, so that the fuzzer's
// changes reach the table reader (row and cell repeats, nesting, cell texts).
#include "StoredZip.h"
#include "interchange/WorkbookReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!input.startsWith("PK"))
        input = vlm::fuzz::storedZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                      {"content.xml", input}});
    try {
        const vlm::Worksheet sheet = vlm::readOds(input);
        for (int c = 1; c <= std::min(sheet.columnCount(), 64); ++c)
            (void)sheet.displayText(2, c).size();
    } catch (const vlm::WorkbookError&) {
    }
    return 0;
}
