#pragma once
// Reading a stream out of a compound file, the container of Excel 97-2003 workbooks. Every
// sector number, chain and size in the file is checked before it is followed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vlm {

// The first of the named streams the file holds, in the order of names (compared without
// regard to letter case), or nothing when the file has none of them. Raises WorkbookError when the file is not a compound file or is damaged.
std::optional<QByteArray> compoundFileStream(const QByteArray& file, const QStringList& names);

} // namespace vlm
