#pragma once
// Small helpers for the XML parts of workbook files: elements and attributes are matched by
// their local name, since writers differ in the prefixes they use.

#include <QString>

#include <cstring>
#include <pugixml.hpp>

namespace vlm::xml {

inline const char* localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

inline bool is(const pugi::xml_node& node, const char* local)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

inline pugi::xml_node child(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (is(c, local))
            return c;
    return {};
}

inline pugi::xml_attribute attribute(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), local) == 0)
            return a;
    return {};
}

inline QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Parses a part; raises WorkbookError naming the part when it is not well-formed XML.
void load(pugi::xml_document& doc, const QByteArray& data, const QString& partName);

} // namespace vlm::xml
