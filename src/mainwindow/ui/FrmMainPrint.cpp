// The main window's print commands and the card preview: the Print drop-down, the report
// design entries of the Tools menu, the preview of the card list's current card, and the card
// image following it.

#include "foundation/DataSet.h"
#include "reports/ui/ReportCommands.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/PreviewPanel.h"

#include <QAction>
#include <QTableView>
#include <QToolButton>

namespace vlm {

void TFrm_Main::connectPrintCommands()
{
    Tbn_Print->setEnabled(true);
    const std::pair<const char*, void (TFrm_Main::*)()> entries[] = {
        {"PrintBusinessCard1", &TFrm_Main::PrintBusinessCard1Click},
        {"Enveinop1", &TFrm_Main::Enveinop1Click},
        {"EnvelopeNo71", &TFrm_Main::EnvelopeNo71Click},
        {"BusinessCardPrintFormatSetup1", &TFrm_Main::BusinessCardPrintFormatSetup1Click},
        {"NO71", &TFrm_Main::NO71Click},
        {"LABEL12", &TFrm_Main::LABEL12Click},
    };
    for (const auto& [name, slot] : entries) {
        QAction* a = findChild<QAction*>(QString::fromUtf8(name));
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, slot);
    }

    previewPanel->setCardList(cardListPanel->Ads_BCardList);
    previewPanel->setImageRows(Ads_BCImage, [this] { return cardListPanel->isOpen() && !cardListPanel->isEmpty(); });
    // The preview shows the list's current card whatever moved it, and nothing once the list is
    // empty: a card found, edited, deleted or gone with an initialized database never stays.
    connect(cardListPanel, &CardListPanel::currentCardChanged, previewPanel, &PreviewPanel::showCurrentCard);
    connect(cardListPanel, &CardListPanel::listEmptied, previewPanel, &PreviewPanel::showCurrentCard);
}

void TFrm_Main::loadCardPreview() { previewPanel->loadPreviewTemplate(0); }

void TFrm_Main::PrintBusinessCard1Click()
{
    showCardReportPreview(this, reportTemplatePath(QString::fromLatin1(kCardTemplate)), *cardListPanel->Ads_BCardList);
}

void TFrm_Main::Enveinop1Click()
{
    showCardReportPreview(this, reportTemplatePath(QString::fromLatin1(kAirMailTemplate)),
                          *cardListPanel->Ads_BCardList);
}

void TFrm_Main::EnvelopeNo71Click()
{
    showCardReportPreview(this, reportTemplatePath(QString::fromLatin1(kLabelTemplate)), *cardListPanel->Ads_BCardList);
}

void TFrm_Main::BusinessCardPrintFormatSetup1Click()
{
    previewPanel->templatesSaved(designCardReport(this, reportTemplatePath(QString::fromLatin1(kCardTemplate)),
                                                  *cardListPanel->Ads_BCardList));
}

void TFrm_Main::NO71Click()
{
    previewPanel->templatesSaved(designCardReport(this, reportTemplatePath(QString::fromLatin1(kAirMailTemplate)),
                                                  *cardListPanel->Ads_BCardList));
}

void TFrm_Main::LABEL12Click()
{
    previewPanel->templatesSaved(designCardReport(this, reportTemplatePath(QString::fromLatin1(kLabelTemplate)),
                                                  *cardListPanel->Ads_BCardList));
}

} // namespace vlm
