// The main window's import and export entries: File > Import from ("Outlook" reads an address
// book in vCard format, "Excel" opens the spreadsheet import), File > Export to and the tool
// bar's Export drop-down (the card list as an Excel 97-2003 workbook, a text file, a web page,
// or its cards as vCards).

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/PubUnitUi.h"
#include "interchange/CardImport.h"
#include "interchange/ListExport.h"
#include "interchange/VCard.h"
#include "interchange/XlsWriter.h"
#include "interchange/ui/FrmImportExcelRec.h"
#include "interchange/ui/TransferProgress.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "cards/ui/CardListModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

namespace vlm {

namespace {

const QString kInfo = QStringLiteral("Information");

// Address books larger than this are not read into memory.
constexpr qint64 kMaxAddressBookBytes = 512LL * 1024 * 1024;

// The folder of the last import or export, offered again.
QString& lastFolder()
{
    static QString folder = QDir::homePath();
    return folder;
}

} // namespace

void TFrm_Main::connectInterchangeCommands()
{
    auto action = [this](const char* name) { return findChild<QAction*>(QString::fromUtf8(name)); };
    // vCard entries sit under the three formats of the list export, in both places.
    addItem(pop_BtnExport, "VCardFile1", "vCard File");
    addItem(pop_BtnExport, "VCard3File1", "vCard File (3.0, older phones)");
    if (auto* exportTo = findChild<QMenu*>(QStringLiteral("Exportto1"))) {
        connect(addItem(exportTo, "VCardFile2", "vCard File"), &QAction::triggered, this,
                [action] { action("VCardFile1")->trigger(); });
        connect(addItem(exportTo, "VCard3File2", "vCard File (3.0, older phones)"), &QAction::triggered, this,
                [action] { action("VCard3File1")->trigger(); });
    }
    const std::pair<const char*, void (TFrm_Main::*)()> entries[] = {
        {"EXCELFile1", &TFrm_Main::EXCELFile1Click}, {"TextFile1", &TFrm_Main::TextFile1Click},
        {"HTMLFile1", &TFrm_Main::HTMLFile1Click},   {"VCardFile1", &TFrm_Main::VCardFile1Click},
        {"VCard3File1", &TFrm_Main::VCard3File1Click}, {"Outlook1", &TFrm_Main::Outlook1Click},
        {"Excel1", &TFrm_Main::Excel1Click},
    };
    for (const auto& [name, slot] : entries) {
        QAction* a = action(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, slot);
    }
    for (const char* twin : {"ExcelFile2", "TextFile2", "HtmlFile2", "VCardFile2", "VCard3File2"})
        action(twin)->setEnabled(true);
    Tbn_Export->setEnabled(true);
}

void TFrm_Main::EXCELFile1Click() { exportCardList(ListExportFormat::Excel, QStringLiteral("Excel File(*.xls)")); }

void TFrm_Main::TextFile1Click() { exportCardList(ListExportFormat::Text, QStringLiteral("Text File(*.txt)")); }

void TFrm_Main::HTMLFile1Click() { exportCardList(ListExportFormat::Html, QStringLiteral("HTML File(*.htm)")); }

void TFrm_Main::VCardFile1Click() { exportCardList(ListExportFormat::VCard4, QStringLiteral("vCard File(*.vcf)")); }

void TFrm_Main::VCard3File1Click() { exportCardList(ListExportFormat::VCard3, QStringLiteral("vCard File(*.vcf)")); }

void TFrm_Main::exportCardList(ListExportFormat format, const QString& filter)
{
    // The file written takes the format's extension in place of the chosen one, so the
    // question about replacing a file is asked here, about that file, and not by the dialog
    // about the name typed. No keeps the file and offers the dialog again.
    const QString caption = QStringLiteral("Export DB Records to ...");
    QString chosen;
    for (;;) {
        chosen = Services::prompts().saveFileName(caption, lastFolder(), filter, QString(), false);
        if (chosen.isEmpty())
            return;
        lastFolder() = QFileInfo(chosen).absolutePath();
        const QString target = exportFileName(chosen, exportExtension(format));
        if (!QFileInfo::exists(target))
            break;
        if (ShowMsg(QStringLiteral("The file \"%1\" already exists.\nDo you want to replace it?")
                        .arg(QDir::toNativeSeparators(target)),
                    caption, QStringLiteral("yesno"))
            == MsgYes)
            break;
    }

    // The grid as it stands: its visible columns in their on-screen order, with their captions.
    QList<ExportColumn> columns;
    QTableView* grid = cardListPanel->Grid_BCList;
    const QHeaderView* header = grid->horizontalHeader();
    const QList<DataSetModel::Column> modelColumns = cardListPanel->model->columns();
    const QHash<QString, ExportColumn::Kind> kinds = columnKinds(conn(), QStringLiteral("BusinessCard"));
    const int charWidth = std::max(1, grid->fontMetrics().averageCharWidth());
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= modelColumns.size() || header->isSectionHidden(logical))
            continue;
        ExportColumn c;
        c.field = modelColumns.at(logical).field;
        c.caption = exportHeading(c.field, cardListPanel->model->headerData(logical, Qt::Horizontal).toString());
        c.kind = kinds.value(c.field.toLower(), ExportColumn::Text);
        c.width = std::max(4, header->sectionSize(logical) / charWidth);
        columns.append(c);
    }

    ExportOutcome outcome;
    {
        TransferProgress progress(this, QStringLiteral("Export DB Records to ..."), QStringLiteral("Exporting cards ..."));
        outcome = exportList(chosen, format, *cardListPanel->Ads_BCardList, columns, conn(), progress.callback());
    }
    if (!outcome.error.isEmpty()) {
        ShowMsg(QStringLiteral("The file \"%1\" could not be written: %2")
                    .arg(QDir::toNativeSeparators(outcome.path), outcome.error),
                kInfo, QStringLiteral("error"));
        return;
    }
    if (!outcome.written)
        return; // cancelled: nothing was written
    if (!outcome.cutTexts.isEmpty()) {
        constexpr int kNamed = 12;
        QString list = outcome.cutTexts.mid(0, kNamed).join(QLatin1Char('\n'));
        if (outcome.cutTexts.size() > kNamed)
            list += QStringLiteral("\n... and %1 more").arg(outcome.cutTexts.size() - kNamed);
        ShowMsg(QStringLiteral("A cell of an Excel 97-2003 workbook holds at most %L1 characters. These texts were cut "
                               "to that length in the file:\n%2")
                    .arg(XlsWriter::kMaxTextLength)
                    .arg(list),
                kInfo, QStringLiteral("ok"));
    }
    if (ShowMsg(QStringLiteral("Export Finished,open it?"), QStringLiteral("Infomation"), QStringLiteral("okcancel"))
        == MsgCancel)
        return;
    // Opening is fire-and-forget: a desktop without a program for the type shows nothing.
    if (format == ListExportFormat::Html)
        Services::desktop().openUrl(QUrl::fromLocalFile(outcome.path));
    else
        Services::desktop().openFile(outcome.path);
}

void TFrm_Main::Excel1Click() { ShowOnlyForm<TFrm_ImportExcelRec>(true); }

void TFrm_Main::Outlook1Click()
{
    if (ShowMsg(QStringLiteral("Do you Confirm to import Business Card Record from Outlook?"), kInfo,
                QStringLiteral("okcancel"))
        == MsgCancel)
        return;
    // The address book is a vCard file, as mail programs and phones export their contacts.
    const QString path = Services::prompts().openFileName(QStringLiteral("Open Address Book"), lastFolder(),
                                                          QStringLiteral("vCard Files (*.vcf *.vcard);;All Files (*)"));
    if (path.isEmpty())
        return;
    lastFolder() = QFileInfo(path).absolutePath();
    const QString shownPath = QDir::toNativeSeparators(path);
    QList<VCardContact> contacts;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw VCardError(QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
        if (file.size() > kMaxAddressBookBytes)
            throw VCardError(QStringLiteral("the file is larger than %L1 MB").arg(kMaxAddressBookBytes / (1024 * 1024)));
        contacts = parseVCards(file.readAll());
    } catch (const VCardError& e) {
        ShowMsg(QStringLiteral("The file \"%1\" cannot be read as an address book: %2.").arg(shownPath, e.reason()),
                kInfo, QStringLiteral("ok"));
        return;
    }
    ImportOutcome outcome;
    {
        TransferProgress progress(this, QStringLiteral("Import from Outlook"), QStringLiteral("Importing contacts ..."));
        outcome = importVCards(conn(), contacts, progress.callback());
    }
    if (!outcome.error.isEmpty()) {
        ShowMsg(outcome.error, kInfo, QStringLiteral("error"));
        return;
    }
    if (outcome.cancelled) {
        ShowMsg(QStringLiteral("The import was cancelled; no card has been imported."), kInfo, QStringLiteral("ok"));
        return;
    }
    QString done = QString::number(outcome.stored) + QStringLiteral(" Records have been Imported from Outlook");
    if (outcome.skipped > 0)
        done += outcome.skipped == 1 ? QStringLiteral("\n1 group entry was skipped.")
                                     : QStringLiteral("\n%1 group entries were skipped.").arg(outcome.skipped);
    if (outcome.keptInNotes > 0)
        done += outcome.keptInNotes == 1
            ? QStringLiteral("\n1 value with no field of its own was kept in Notes.")
            : QStringLiteral("\n%1 values with no field of their own were kept in Notes.").arg(outcome.keptInNotes);
    ShowMsg(done, kInfo, QStringLiteral("ok"));
}

} // namespace vlm
