#pragma once
// The report designer: lays out the templates that print cards, envelopes and labels and draw
// the card preview. It shows the page at its real size with rulers, grid and bands, inserts
// text, data fields, pictures, lines, rectangles and ellipses, selects, moves, resizes, aligns,
// spaces, copies and deletes them, edits their properties, sets the page up (paper, margins,
// label columns and rows), and shows beside it a live preview over the current card and the
// listed cards drawn by the print's own renderer. Every change can be undone; the title shows
// an unsaved change with "*", and closing with one asks whether to save it.
//
// Save writes the template back to the file it was opened from, in one step, so the old file
// stays whole when writing fails. A template that was missing opens as a new report without a
// file name, as does one that cannot be read (after saying why); Save then asks for a name in
// the templates folder.

#include "foundation/ui/FrmBase.h"
#include "reports/ReportData.h"
#include "reports/ReportDesignDocument.h"
#include "reports/ReportEngine.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace vlm {

class ReportDesignerCanvas;
class ReportDesignerProperties;
class ReportDesignerView;
class ReportView;

class TFrm_ReportDesigner : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_ReportDesigner(QWidget* parent = nullptr);
    ~TFrm_ReportDesigner() override;

    // The folder new templates are saved to and opened from: the program's templates folder
    // unless set otherwise.
    void setTemplatesFolder(const QString& folder);
    QString templatesFolder() const { return m_templatesFolder; }
    // The data the live preview draws and whose fields the field lists offer.
    void setData(const ReportData& cards);
    // Opens a template file. A missing file opens as a new report without a file name; one
    // that cannot be read does too, after a message that says why.
    void openTemplate(const QString& path);

    ReportDesignDocument* document() const { return m_doc; }
    ReportDesignerCanvas* canvas() const;
    // The files saved while the window was open, in order.
    QStringList savedFiles() const { return m_saved; }
    // The report the live preview shows now (prepared when the report last changed).
    std::shared_ptr<const PreparedReport> previewReport() const { return m_previewReport; }

    QMenuBar* MainMenu = nullptr;
    QToolBar* ToolBar1 = nullptr; // file, edit, zoom
    QToolBar* ToolBar2 = nullptr; // insert, arrange, grid
    ReportDesignerView* Pnl_Design = nullptr;
    ReportDesignerProperties* Pnl_Properties = nullptr;
    ReportView* frxPreview = nullptr;
    QLabel* Lbl_PreviewInfo = nullptr;
    QComboBox* Cb_Zoom = nullptr;
    QComboBox* Cb_GridStep = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* Lbl_Cursor = nullptr;
    QSplitter* Spl_Main = nullptr;
    QSplitter* Spl_Right = nullptr;

    // Commands, by object name: Act_New, Act_Open, Act_Save, Act_SaveAs, Act_PageSetup,
    // Act_Preview, Act_Close, Act_Undo, Act_Redo, Act_Cut, Act_Copy, Act_Paste, Act_Delete,
    // Act_SelectAll, Act_ToolSelect, Act_InsertText, Act_InsertField, Act_InsertPicture,
    // Act_InsertLine, Act_InsertRect, Act_InsertEllipse, Act_AlignLeft, Act_AlignCenter,
    // Act_AlignRight, Act_AlignTop, Act_AlignMiddle, Act_AlignBottom, Act_DistributeH,
    // Act_DistributeV, Act_BringToFront, Act_SendToBack, Act_AddPageHeader, Act_AddData,
    // Act_AddPageFooter, Act_AddBackground, Act_AddPage, Act_DeletePage, Act_ShowGrid, Act_Snap,
    // Act_ZoomIn, Act_ZoomOut, Act_Zoom100, Act_ZoomPage, Act_ZoomWidth, Act_ShowPreview.
    QAction* action(const char* name) const;

public Q_SLOTS:
    void Act_NewClick();
    void Act_OpenClick();
    // Saves to the report's file, or asks for one when it has none; false when not saved.
    bool Act_SaveClick();
    bool Act_SaveAsClick();
    void Act_PageSetupClick();
    void Act_PreviewClick();
    void Act_CutClick();
    void Act_CopyClick();
    void Act_PasteClick();
    void Act_DeleteClick();
    void Act_SelectAllClick();

Q_SIGNALS:
    // A template was written to path.
    void templateSaved(const QString& path);

protected:
    bool hasUnsavedChanges() const override;
    QString unsavedChangesQuestion() const override;
    bool saveUnsavedChanges() override;
    void showEvent(QShowEvent* event) override;

private:
    QAction* addCommand(const char* name, const QString& text, const char* icon = nullptr,
                        const QKeySequence& shortcut = QKeySequence(), const QString& hint = QString());
    void createCommands();
    void createMenus();
    void createToolBars();
    void createLayout();
    void fitPageAtStart();
    void updateTitle();
    void updateCommands();
    void schedulePreview();
    void refreshPreview();
    void chooseTool(std::optional<ReportObjectKind> tool);
    void place(ReportObjectKind kind, int band, const QRectF& geometry, bool sized);
    void editContent(const ReportItemRef& ref);
    void showContextMenu(const QPoint& globalPos);
    bool saveTo(const QString& path);
    void loadReport(ReportTemplate report, const QString& suggestedName);
    QHash<QString, QStringList> fieldNames() const;
    // Asks for a field of the card columns; nullopt when the user gave up.
    std::optional<std::pair<QString, QString>> chooseField(const QString& dataSet);
    QString choosePicture();
    void zoomChosen(const QString& text);
    void showZoom(double zoom);

    ReportDesignDocument* m_doc = nullptr;
    ReportData m_data;
    QString m_templatesFolder;
    QString m_suggestedName; // the name Save As offers for a report without a file
    QStringList m_saved;
    std::shared_ptr<const PreparedReport> m_previewReport;
    QTimer* m_previewTimer = nullptr;
    QActionGroup* m_tools = nullptr;
    QHash<QString, QAction*> m_actions;
    bool m_shownOnce = false;
};

} // namespace vlm
