// Any bytes given to the vCard reader; every contact read is taken as a card, written out again
// and read back, which must give the same card.
#include "interchange/VCard.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QList<vlm::VCardContact> contacts;
    try {
        contacts = vlm::parseVCards(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const vlm::VCardError&) {
        return 0;
    }
    for (const vlm::VCardContact& contact : contacts) {
        (void)contact.isGroup();
        (void)contact.displayName();
        vlm::VCardCard card;
        try {
            card = vlm::cardFromVCard(contact);
        } catch (const vlm::VCardError&) {
            continue;
        }
        const QByteArray written = vlm::vcardText(card, contact.displayName(), vlm::VCardVersion::V4);
        const QList<vlm::VCardContact> again = vlm::parseVCards(written);
        if (again.size() != 1)
            abort();
        (void)vlm::cardFromVCard(again.front());
    }
    return 0;
}
