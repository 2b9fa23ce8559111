#pragma once
// Which card column each part of a contact goes to and comes from, for the address-book import
// and the vCard export alike, so that a card written out and read back keeps what was written.

#include "interchange/VCard.h"

namespace vlm {

struct VCardColumn {
    const char* column;
    QString VCardCard::*member;
};

inline constexpr VCardColumn kVCardColumns[] = {
    {"NickName", &VCardCard::nickName},
    {"Firstname", &VCardCard::firstName},
    {"LastName", &VCardCard::lastName},
    {"FullName", &VCardCard::fullName},
    {"CompanyName0", &VCardCard::company},
    {"CompanyName1", &VCardCard::companyFull},
    {"CompanyADD0", &VCardCard::address},
    {"TitleID", &VCardCard::title},
    {"Tel0", &VCardCard::companyMainTel},
    {"Tel1", &VCardCard::businessTel},
    {"Fax0", &VCardCard::businessFax},
    {"Email0", &VCardCard::email0},
    {"Email1", &VCardCard::email1},
    {"Website", &VCardCard::website},
    {"Birthday", &VCardCard::birthday},
    // Beyond the business fields: what phones and mail programs also keep.
    {"Zipcode0", &VCardCard::postalCode},
    {"Fax1", &VCardCard::otherFax},
    {"MobileNo", &VCardCard::mobile},
    {"Memo", &VCardCard::notes},
    {"Msn", &VCardCard::msn},
    {"ICQ", &VCardCard::icq},
    {"AIM", &VCardCard::aim},
    {"QQ", &VCardCard::qq},
    {"Other", &VCardCard::other},
    {"ImportanceLevel", &VCardCard::importance},
    {"InfoFrom", &VCardCard::source},
};

} // namespace vlm
