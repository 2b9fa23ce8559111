// Any bytes given to the .xlsx reader: it reads a worksheet or refuses the file with a reason.
#include "interchange/WorkbookReaders.h"

#include <QLocale>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const vlm::Worksheet sheet =
            vlm::readXlsx(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), QLocale::c());
        // Look at what was read, as the import does.
        for (int c = 1; c <= std::min(sheet.columnCount(), 64); ++c)
            (void)sheet.valueText(1, c).size();
    } catch (const vlm::WorkbookError&) {
    }
    return 0;
}
