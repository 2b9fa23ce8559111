/*
 * Builds the file names and paths of report templates, prepares a template with its data and shows
 * the result in a modal preview.
 */
#include "interchange/ui/ReportCommands.h"

#include "foundation/PubUnit.h"
#include "interchange/ReportEngine.h"
#include "interchange/ui/FrmReportPreview.h"

#include <QPointer>

namespace vlm {

QString cardPreviewTemplate(int choice)
{
    // Choices count from 0 and file numbers from 1: choice 0 gives VLM_MainBC1.fr3.
    return QStringLiteral("VLM_MainBC%1.fr3").arg(choice + 1);
}

QString reportTemplatePath(const QString& fileName)
{
    return shared().AppFolder + QStringLiteral("Resource/Fr/") + fileName;
}

void showReportPreview(QWidget* owner, const QString& templatePath, const ReportData& data)
{
    QString error;
    std::shared_ptr<const PreparedReport> report = prepareReportFile(templatePath, data, &error);
    // The pointer turns null if the dialog is destroyed during exec, which makes the later delete
    // harmless.
    QPointer<TFrm_ReportPreview> preview = new TFrm_ReportPreview(owner);
    preview->setReport(report, error);
    preview->exec();
    delete preview; // released here, whether or not closing it already scheduled its release
}

void showCardReportPreview(QWidget* owner, const QString& templatePath, const DataSet& cardList)
{
    showReportPreview(owner, templatePath, cardReportData(cardList));
}

} // namespace vlm
