#pragma once
// The print commands the main window offers: the shipped templates by name, and showing a
// template prepared over the card list in the print preview. Every command reads its template
// afresh, so a template changed on disk is used by the next command.

#include "reports/ReportData.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace vlm {

class DataSet;

// The templates of the print commands and of the card preview ("Resource/Fr/...").
inline constexpr const char* kCardTemplate = "VLM_Card1.fr3";
inline constexpr const char* kAirMailTemplate = "VLM_AirMail1.fr3";
inline constexpr const char* kLabelTemplate = "VLM_Label1.fr3";
// The card preview's templates: choice 0 .. 4 is "VLM_MainBC1.fr3" .. "VLM_MainBC5.fr3".
QString cardPreviewTemplate(int choice);

// The full path of a template: the program folder followed by "Resource/Fr/" and the name.
QString reportTemplatePath(const QString& fileName);

// Loads the template, prepares it over the data and shows it in the print preview, modally.
// A missing template shows an empty preview; one that cannot be read says why in the preview.
void showReportPreview(QWidget* owner, const QString& templatePath, const ReportData& data);

// The same over the card list: "frxDBDataset1" is its current card, "frxDBDataset_Print"
// every card it lists. The list is read, never changed or closed.
void showCardReportPreview(QWidget* owner, const QString& templatePath, const DataSet& cardList);

// Opens the report designer on the template, modally, with the data for its live preview and
// field lists. Returns the files the user saved, in order (none when nothing was saved).
QStringList designReport(QWidget* owner, const QString& templatePath, const ReportData& data);
// The same over the card list.
QStringList designCardReport(QWidget* owner, const QString& templatePath, const DataSet& cardList);

} // namespace vlm
