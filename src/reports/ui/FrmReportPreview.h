#pragma once
// The print preview: the pages of a prepared report with commands to print (the system's
// print dialog and page setup), save as PDF, export the pages as JPEG pictures, zoom (whole
// page, page width, percentages, Ctrl with the mouse wheel), find a text, and move between
// pages. A template that could not be read shows why in place of the pages.

#include "foundation/ui/FrmBase.h"
#include "reports/ReportEngine.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace vlm {

class ReportView;

class TFrm_ReportPreview : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_ReportPreview(QWidget* parent = nullptr);
    ~TFrm_ReportPreview() override;

    // Shows a prepared report; a load error, when given, is shown in place of the pages.
    void setReport(std::shared_ptr<const PreparedReport> report, const QString& loadError = QString());
    const PreparedReport* report() const { return m_report.get(); }
    // The printer the print and page setup commands use; kept while the window is open.
    QPrinter& printer() { return *m_printer; }
    // What the Design button does (opening the report's template in the designer); the button
    // is enabled only while there is a command.
    void setDesignCommand(std::function<void()> command);

    QToolBar* ToolBar1 = nullptr;
    QToolButton* Btn_Print = nullptr;
    QToolButton* Btn_PageSetup = nullptr;
    QToolButton* Btn_SavePdf = nullptr;
    QToolButton* Btn_ExportJpeg = nullptr;
    QToolButton* Btn_ZoomIn = nullptr;
    QToolButton* Btn_ZoomOut = nullptr;
    QToolButton* Btn_FitPage = nullptr;
    QToolButton* Btn_FitWidth = nullptr;
    QComboBox* Cb_Zoom = nullptr;
    QToolButton* Btn_Find = nullptr;
    QToolButton* Btn_First = nullptr;
    QToolButton* Btn_Prior = nullptr;
    QSpinBox* Edt_Page = nullptr;
    QLabel* Lbl_PageCount = nullptr;
    QToolButton* Btn_Next = nullptr;
    QToolButton* Btn_Last = nullptr;
    QToolButton* Btn_Design = nullptr;
    QToolButton* Btn_Close = nullptr;
    ReportView* frxPreview = nullptr;
    QWidget* Pnl_Find = nullptr;
    QLineEdit* Edt_FindText = nullptr;
    QCheckBox* Chk_MatchCase = nullptr;
    QPushButton* Btn_FindNext = nullptr;
    QLabel* Lbl_Status = nullptr;

public Q_SLOTS:
    void Btn_PrintClick();
    void Btn_PageSetupClick();
    void Btn_SavePdfClick();
    void Btn_ExportJpegClick();
    void Btn_ZoomInClick();
    void Btn_ZoomOutClick();
    void Btn_FindClick();
    void Btn_DesignClick();
    // Finds the next place that holds the text of the find box, going round to the first page
    // at the end; false when the report holds it nowhere.
    bool Btn_FindNextClick();
    // "150%", "Page width", "Whole page"; other texts are ignored.
    void zoomChosen(const QString& text);

private:
    void createToolBar();
    QToolButton* addButton(const char* name, const char* icon, const QString& text, const QString& hint,
                           const QKeySequence& shortcut = QKeySequence(), bool showText = false);
    QWidget* createFindBar();
    void updatePageControls();
    void updateZoomText();
    void updateCommands();
    void showStatus(const QString& text);

    std::shared_ptr<const PreparedReport> m_report;
    std::unique_ptr<QPrinter> m_printer;
    QString m_statusBase;
    std::function<void()> m_design;
};

} // namespace vlm
