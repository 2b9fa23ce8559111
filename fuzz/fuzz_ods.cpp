// Any bytes given to the .ods reader: it reads a worksheet or refuses the file with a reason.
#include "interchange/WorkbookReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const vlm::Worksheet sheet = vlm::readOds(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        for (int c = 1; c <= std::min(sheet.columnCount(), 64); ++c)
            (void)sheet.displayText(2, c).size();
    } catch (const vlm::WorkbookError&) {
    }
    return 0;
}
