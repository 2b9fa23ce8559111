#include "reports/ui/ReportCommands.h"

#include "foundation/PubUnit.h"
#include "reports/ReportEngine.h"
#include "reports/ui/FrmReportDesigner.h"
#include "reports/ui/FrmReportPreview.h"

#include <QPointer>

namespace vlm {

QString cardPreviewTemplate(int choice)
{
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
    QPointer<TFrm_ReportPreview> preview = new TFrm_ReportPreview(owner);
    preview->setReport(report, error);
    // The preview's design command edits the same template; a saved change is shown at once.
    preview->setDesignCommand([&preview, templatePath, data] {
        if (designReport(preview, templatePath, data).isEmpty() || !preview)
            return;
        QString why;
        std::shared_ptr<const PreparedReport> changed = prepareReportFile(templatePath, data, &why);
        preview->setReport(changed, why);
    });
    preview->exec();
    delete preview; // released here, whether or not closing it already scheduled its release
}

void showCardReportPreview(QWidget* owner, const QString& templatePath, const DataSet& cardList)
{
    showReportPreview(owner, templatePath, cardReportData(cardList));
}

QStringList designReport(QWidget* owner, const QString& templatePath, const ReportData& data)
{
    QPointer<TFrm_ReportDesigner> designer = new TFrm_ReportDesigner(owner);
    designer->setTemplatesFolder(reportTemplatePath(QString()));
    designer->setData(data);
    designer->openTemplate(templatePath);
    // Closing may release the window before exec() returns: the saves are noted as they happen.
    QStringList saved;
    QObject::connect(designer, &TFrm_ReportDesigner::templateSaved, designer,
                     [&saved](const QString& path) { saved << path; });
    designer->exec();
    delete designer; // released here, whether or not closing it already scheduled its release
    return saved;
}

QStringList designCardReport(QWidget* owner, const QString& templatePath, const DataSet& cardList)
{
    return designReport(owner, templatePath, cardReportData(cardList));
}

} // namespace vlm
