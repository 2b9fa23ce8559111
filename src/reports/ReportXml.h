#pragma once
// The template file: XML text that a person can read and edit (docs/REPORT_FORMAT.md).
// Reading is strict: an unknown element, attribute or value is an error naming its line, so
// a typing mistake never passes silently, and everything read can be written back unchanged.

#include "reports/ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace vlm {

// The template held in the XML text; an empty template with *error set ("line 4, column 9:
// ...") when the text is not a template this program can read.
ReportTemplate readReportXml(const QByteArray& xml, QString* error = nullptr);

// The XML text of a template; readReportXml gives back an equal template.
QByteArray writeReportXml(const ReportTemplate& report);

// What is wrong with the expressions of a text ("[" opens one that ends at the next "]", "[["
// stands for "["): an expression without its "]" or an empty one. Empty when nothing is.
QString reportTextProblem(const QString& text);

// Reads a template file. A missing file gives an empty template and no error; a file that
// cannot be read gives an empty template and an error that names the file.
ReportTemplate loadReportFile(const QString& path, QString* error = nullptr);

// Writes a template file in one step (a failed write leaves the old file as it was); false
// with *error set when it could not be written.
bool saveReportFile(const ReportTemplate& report, const QString& path, QString* error = nullptr);

} // namespace vlm
