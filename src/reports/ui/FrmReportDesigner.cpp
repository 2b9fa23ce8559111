/*
 * Runs the report designer window: it builds the commands, menus, bars, panels and status line,
 * and turns what the user does into calls on one shared document, m_doc. Changes flow back as
 * signals from m_doc: they renew the title, the enabled state of the commands and, after a short
 * delay, the preview. Commands live in a table keyed by name, so they must be created before the
 * menus and tool bars that look them up, and the canvas exists only once the layout is built.
 * Loading, whether new, opened or failed, ends in loadReport(), and saving ends in saveTo().
 * Picking a field or a picture is done here too, for placed objects and for the properties panel.
 */
#include "reports/ui/FrmReportDesigner.h"

#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/WheelGuard.h"
#include "reports/ReportXml.h"
#include "reports/ui/FrmReportDesignerField.h"
#include "reports/ui/FrmReportDesignerPageSetup.h"
#include "reports/ui/FrmReportPreview.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/ReportDesignerCanvas.h"
#include "reports/ui/ReportDesignerProperties.h"
#include "reports/ui/ReportView.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

namespace vlm {

namespace {

const QString kInfo = QStringLiteral("Information");
// Used as it stands for saving; Act_OpenClick() appends a second entry for all files, joined with
// ";;".
const QString kTemplateFilter = QStringLiteral("Report templates (*.fr3)");
constexpr int kPreviewDelayMs = 250; // the preview follows a burst of changes once it ends
// A factor, not an amount: zooming in multiplies by it and zooming out divides, so 100% goes to
// 120% and back to 100%.
constexpr double kZoomStep = 1.2;

// The last two entries are matched by their exact text in zoomChosen(); a new wording here must be
// made there as well, or the choice is parsed as a number and ignored.
const QStringList kZoomChoices = {QStringLiteral("50%"),  QStringLiteral("75%"),  QStringLiteral("100%"),
                                  QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%"),
                                  QStringLiteral("400%"), QStringLiteral("Whole page"), QStringLiteral("Page width")};
// In mm. The order matters: createToolBars() preselects index 1, which is 1 mm.
const double kGridSteps[] = {0.5, 1, 2, 2.5, 5, 10};

// Sizes an object takes when placed with a click rather than drawn, in mm.
QSizeF usualSize(ReportObjectKind kind)
{
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // at a kind added later; the return after the switch covers a value outside the list.
    switch (kind) {
    case ReportObjectKind::Text:
    case ReportObjectKind::Field:
        return QSizeF(50, 5);
    case ReportObjectKind::Picture:
        return QSizeF(30, 20);
    case ReportObjectKind::Line:
        // No height makes a level line: a click at (10, 20) gives a line from (10, 20) to (50,
        // 20).
        return QSizeF(40, 0);
    case ReportObjectKind::Rect:
        return QSizeF(40, 20);
    case ReportObjectKind::Ellipse:
        return QSizeF(20, 20);
    }
    return QSizeF(20, 10);
}

QString toolHint(ReportObjectKind kind)
{
    QString what;
    switch (kind) {
    case ReportObjectKind::Text:
        what = QStringLiteral("the text");
        break;
    case ReportObjectKind::Field:
        what = QStringLiteral("the data field");
        break;
    case ReportObjectKind::Picture:
        what = QStringLiteral("the picture");
        break;
    case ReportObjectKind::Line:
        what = QStringLiteral("the line");
        break;
    case ReportObjectKind::Rect:
        what = QStringLiteral("the rectangle");
        break;
    case ReportObjectKind::Ellipse:
        what = QStringLiteral("the ellipse");
        break;
    }
    return QStringLiteral("Click or drag on a band to place %1; Enter places it on the selected band; Esc cancels.")
        .arg(what);
}

} // namespace

// The steps build on each other: commands, then the menus and bars that show them, then the layout
// that creates the canvas and panels, then the connections to those, and last loadReport(), which
// uses all of them.
TFrm_ReportDesigner::TFrm_ReportDesigner(QWidget* parent)
    : TFrm_Base(parent)
    , m_doc(new ReportDesignDocument(this))
    , m_templatesFolder(reportTemplatePath(QString()))
{
    setObjectName(QStringLiteral("Frm_ReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    // The status bar made in createLayout() carries the size grip instead.
    setSizeGripEnabled(false);
    remembersPlacement = true;

    // Single shot, and started again by each change, so a run of quick edits costs one preview;
    // refreshPreview() may also be called directly and then cancels the pending run.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(kPreviewDelayMs);
    connect(m_previewTimer, &QTimer::timeout, this, &TFrm_ReportDesigner::refreshPreview);

    createCommands();
    createMenus();
    createToolBars();
    createLayout();
    keepWheelForFocusedFields(this);

    connect(m_doc, &ReportDesignDocument::modifiedChanged, this, &TFrm_ReportDesigner::updateTitle);
    // Only a change of content asks for a new preview. The preview takes the whole report, so a
    // new selection or another current page just renews the commands.
    connect(m_doc, &ReportDesignDocument::changed, this, [this] {
        schedulePreview();
        updateCommands();
    });
    connect(m_doc, &ReportDesignDocument::selectionChanged, this, &TFrm_ReportDesigner::updateCommands);
    connect(m_doc, &ReportDesignDocument::pageChanged, this, &TFrm_ReportDesigner::updateCommands);

    ReportDesignerCanvas* c = canvas();
    connect(c, &ReportDesignerCanvas::placeRequested, this, &TFrm_ReportDesigner::place);
    // The canvas can give up its tool by itself; going through chooseTool() also moves the check
    // mark back to Act_ToolSelect and clears the hint in the status bar.
    connect(c, &ReportDesignerCanvas::toolDropped, this, [this] { chooseTool(std::nullopt); });
    connect(c, &ReportDesignerCanvas::editRequested, this, &TFrm_ReportDesigner::editContent);
    connect(c, &ReportDesignerCanvas::contextMenuRequested, this, &TFrm_ReportDesigner::showContextMenu);
    connect(c, &ReportDesignerCanvas::statusMessage, this, [this](const QString& text) {
        if (text.isEmpty())
            StatusBar->clearMessage();
        else
            StatusBar->showMessage(text, 8000);
    });
    // Off the page the label is emptied, so it does not go on showing an old position. Both
    // numbers have one decimal, as in "X 12.3 mm   Y 4.0 mm".
    connect(c, &ReportDesignerCanvas::cursorMoved, this, [this](const QPointF& mm, bool onPage) {
        Lbl_Cursor->setText(onPage ? QStringLiteral("X %1 mm   Y %2 mm")
                                         .arg(QString::number(mm.x(), 'f', 1), QString::number(mm.y(), 'f', 1))
                                   : QString());
    });
    // The zoom box follows the canvas, whichever way the zoom was changed: by a command, by the
    // box or on the canvas itself.
    connect(c, &ReportDesignerCanvas::zoomChanged, this, &TFrm_ReportDesigner::showZoom);
    connect(Pnl_Properties, &ReportDesignerProperties::pageSetupRequested, this, &TFrm_ReportDesigner::Act_PageSetupClick);
    // The properties panel calls these two functions when it needs a picture or a field, so it
    // shares the dialogs that place() and editContent() use.
    Pnl_Properties->choosePictureFile = [this] { return choosePicture(); };
    Pnl_Properties->chooseFieldExpression = [this](const QString& bandDataSet) -> QString {
        const auto chosen = chooseField(bandDataSet);
        if (!chosen)
            return QString();
        // A field of the band's own data set goes without a prefix: Name becomes "[Name]", while
        // the same field from a data set Other becomes "[Other.Name]". The comparison ignores
        // case, as elsewhere in this window.
        const bool own = chosen->first.compare(bandDataSet, Qt::CaseInsensitive) == 0;
        return QLatin1Char('[') + (own ? chosen->second : chosen->first + QLatin1Char('.') + chosen->second)
            + QLatin1Char(']');
    };

    // The available size leaves out task bars and the like; without a primary screen a size of
    // 1366 x 768 is assumed.
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableSize()
                                                          : QSize(1366, 768);
    // Integer percentages of the screen, capped: with 1366 x 768 available the window gets 1311 x
    // 721, with 1920 x 1080 it gets 1320 x 860. The minimum below is lowered on small screens so
    // that it stays under the screen size.
    resize(std::min(1320, screen.width() * 96 / 100), std::min(860, screen.height() * 94 / 100));
    setMinimumSize(std::min(820, screen.width() - 40), std::min(540, screen.height() - 40));
    // An empty template without a name becomes the standard new report, so the document has a page
    // from here on.
    loadReport(ReportTemplate(), QString());
    c->setFocus();
}

TFrm_ReportDesigner::~TFrm_ReportDesigner()
{
    // Panels and editors taken down after this part of the window may still signal (an editor
    // losing the focus): nothing may reach the window any more.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // Cuts the document's signals to every receiver, the panels included, while the loop above
    // cuts only those that lead to this window.
    QObject::disconnect(m_doc, nullptr, nullptr, nullptr);
}

// Valid only after createLayout() has made Pnl_Design. Code that runs earlier may mention canvas()
// inside a lambda that is called later, but must not call it at once.
ReportDesignerCanvas* TFrm_ReportDesigner::canvas() const { return Pnl_Design->canvas(); }

// Gives null for a name that was not registered, and callers use the result unchecked; the names
// are case-sensitive and must match those given in createCommands().
QAction* TFrm_ReportDesigner::action(const char* name) const { return m_actions.value(QString::fromLatin1(name)); }

// ---------------------------------------------------------------------------------------------
// Building the window

QAction* TFrm_ReportDesigner::addCommand(const char* name, const QString& text, const char* icon,
                                         const QKeySequence& shortcut, const QString& hint)
{
    // The window owns the command, and its name serves both as object name and as key in
    // m_actions. A null icon name leaves it without an icon, and an empty shortcut leaves it
    // without a key.
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (icon)
        a->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(icon))));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // Without a hint the tip is the menu text minus the mnemonic mark and the dots, followed by
    // the key: "Save &As..." gives "Save As (Ctrl+Shift+S)", in the platform's way of writing
    // keys.
    QString tip = hint.isEmpty() ? QString(text).remove(QLatin1Char('&')).remove(QStringLiteral("...")) : hint;
    if (!shortcut.isEmpty())
        tip += QStringLiteral(" (%1)").arg(shortcut.toString(QKeySequence::NativeText));
    a->setToolTip(tip);
    // Adding the command to the window itself makes its shortcut work there without depending on a
    // menu or bar; createLayout() takes this back for the editing keys.
    addAction(a);
    m_actions.insert(QString::fromLatin1(name), a);
    return a;
}

void TFrm_ReportDesigner::createCommands()
{
    connect(addCommand("Act_New", QStringLiteral("&New"), "designer_new", QKeySequence::New, QStringLiteral("New report")),
            &QAction::triggered, this, &TFrm_ReportDesigner::Act_NewClick);
    connect(addCommand("Act_Open", QStringLiteral("&Open..."), "designer_open", QKeySequence::Open,
                       QStringLiteral("Open a report template")),
            &QAction::triggered, this, &TFrm_ReportDesigner::Act_OpenClick);
    connect(addCommand("Act_Save", QStringLiteral("&Save"), "bcard_save", QKeySequence::Save,
                       QStringLiteral("Save the report template")),
            &QAction::triggered, this, &TFrm_ReportDesigner::Act_SaveClick);
    connect(addCommand("Act_SaveAs", QStringLiteral("Save &As..."), nullptr, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, &TFrm_ReportDesigner::Act_SaveAsClick);
    connect(addCommand("Act_PageSetup", QStringLiteral("Page Set-&up..."), "report_page_setup", QKeySequence(),
                       QStringLiteral("Paper, margins and labels")),
            &QAction::triggered, this, &TFrm_ReportDesigner::Act_PageSetupClick);
    connect(addCommand("Act_Preview", QStringLiteral("Pre&view..."), "designer_preview", QKeySequence(Qt::Key_F5),
                       QStringLiteral("Preview and print the report as it is now")),
            &QAction::triggered, this, &TFrm_ReportDesigner::Act_PreviewClick);
    // Goes through QWidget::close(), so the command takes the same path as the window's own close
    // button.
    connect(addCommand("Act_Close", QStringLiteral("&Close"), nullptr, QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, &QWidget::close);

    // The undo stack makes these two actions and keeps their text and enabled state up to date,
    // which is why updateCommands() leaves them alone. They miss addCommand(), so the name, tip,
    // window and table entry are set by hand.
    QAction* undo = m_doc->undoStack()->createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("Act_Undo"));
    undo->setIcon(QIcon(QStringLiteral(":/icons/designer_undo.svg")));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    undo->setToolTip(QStringLiteral("Undo (Ctrl+Z)"));
    addAction(undo);
    m_actions.insert(undo->objectName(), undo);
    QAction* redo = m_doc->undoStack()->createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("Act_Redo"));
    redo->setIcon(QIcon(QStringLiteral(":/icons/designer_redo.svg")));
    // Two keys for one command; the tip names only the first.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redo->setToolTip(QStringLiteral("Redo (Ctrl+Y)"));
    addAction(redo);
    m_actions.insert(redo->objectName(), redo);

    connect(addCommand("Act_Cut", QStringLiteral("Cu&t"), "designer_cut", QKeySequence::Cut), &QAction::triggered,
            this, &TFrm_ReportDesigner::Act_CutClick);
    connect(addCommand("Act_Copy", QStringLiteral("&Copy"), "designer_copy", QKeySequence::Copy), &QAction::triggered,
            this, &TFrm_ReportDesigner::Act_CopyClick);
    connect(addCommand("Act_Paste", QStringLiteral("&Paste"), "designer_paste", QKeySequence::Paste),
            &QAction::triggered, this, &TFrm_ReportDesigner::Act_PasteClick);
    connect(addCommand("Act_Delete", QStringLiteral("&Delete"), "delete", QKeySequence::Delete), &QAction::triggered,
            this, &TFrm_ReportDesigner::Act_DeleteClick);
    connect(addCommand("Act_SelectAll", QStringLiteral("Select &All"), nullptr, QKeySequence::SelectAll),
            &QAction::triggered, this, &TFrm_ReportDesigner::Act_SelectAllClick);

    // Tools: one is armed at a time; selecting is the resting state.
    m_tools = new QActionGroup(this);
    m_tools->setExclusive(true);
    // One row for each tool button. No kind stands for selecting, which chooseTool() takes as
    // putting the tool down. The names must agree with those in the switch of chooseTool().
    const struct {
        const char* name;
        const char* text;
        const char* icon;
        std::optional<ReportObjectKind> kind;
    } tools[] = {
        {"Act_ToolSelect", "&Select", "designer_select", std::nullopt},
        {"Act_InsertText", "&Text", "designer_text", ReportObjectKind::Text},
        {"Act_InsertField", "Data &Field", "designer_field", ReportObjectKind::Field},
        {"Act_InsertPicture", "&Picture", "designer_picture", ReportObjectKind::Picture},
        {"Act_InsertLine", "&Line", "designer_line", ReportObjectKind::Line},
        {"Act_InsertRect", "&Rectangle", "designer_rect", ReportObjectKind::Rect},
        {"Act_InsertEllipse", "&Ellipse", "designer_ellipse", ReportObjectKind::Ellipse},
    };
    for (const auto& t : tools) {
        QAction* a = addCommand(t.name, QString::fromLatin1(t.text), t.icon);
        a->setCheckable(true);
        m_tools->addAction(a);
        // Copied because the lambda runs long after this local table is gone.
        const std::optional<ReportObjectKind> kind = t.kind;
        // Bound to triggered, which a click or key sends but setChecked() does not. chooseTool()
        // checks the button itself, so with toggled it would call itself again.
        connect(a, &QAction::triggered, this, [this, kind] { chooseTool(kind); });
    }
    // Only sets the mark; the canvas does not exist yet, so chooseTool() could not be called here.
    action("Act_ToolSelect")->setChecked(true);

    const struct {
        const char* name;
        const char* text;
        const char* icon;
        ReportAlignment how;
    } aligns[] = {
        {"Act_AlignLeft", "Align &Left Edges", "designer_align_left", ReportAlignment::Left},
        {"Act_AlignCenter", "Align &Centres", "designer_align_center", ReportAlignment::HCenter},
        {"Act_AlignRight", "Align &Right Edges", "designer_align_right", ReportAlignment::Right},
        {"Act_AlignTop", "Align &Tops", "designer_align_top", ReportAlignment::Top},
        {"Act_AlignMiddle", "Align &Middles", "designer_align_middle", ReportAlignment::VCenter},
        {"Act_AlignBottom", "Align &Bottoms", "designer_align_bottom", ReportAlignment::Bottom},
    };
    // The alignment is copied out of the local table for the lambda. The tip is built by hand,
    // since with a single object the command works against its band rather than against other
    // objects.
    for (const auto& al : aligns) {
        const ReportAlignment how = al.how;
        connect(addCommand(al.name, QString::fromLatin1(al.text), al.icon, QKeySequence(),
                           QString::fromLatin1(al.text).remove(QLatin1Char('&'))
                               + QStringLiteral(" (one object: on its band)")),
                &QAction::triggered, this, [this, how] { m_doc->align(how); });
    }
    connect(addCommand("Act_DistributeH", QStringLiteral("Space &Evenly Across"), "designer_distribute_h"),
            &QAction::triggered, this, [this] { m_doc->distribute(Qt::Horizontal); });
    connect(addCommand("Act_DistributeV", QStringLiteral("Space Evenly &Down"), "designer_distribute_v"),
            &QAction::triggered, this, [this] { m_doc->distribute(Qt::Vertical); });
    connect(addCommand("Act_BringToFront", QStringLiteral("Bring to &Front"), "designer_front"), &QAction::triggered,
            this, [this] { m_doc->bringToFront(); });
    connect(addCommand("Act_SendToBack", QStringLiteral("Send to Bac&k"), "designer_back"), &QAction::triggered, this,
            [this] { m_doc->sendToBack(); });

    connect(addCommand("Act_AddPageHeader", QStringLiteral("Page &Header")), &QAction::triggered, this,
            [this] { m_doc->addBand(ReportBandKind::PageHeader); });
    // A new data band starts with the current card's data set, the same one that fields on the
    // other kinds of band refer to by default.
    connect(addCommand("Act_AddData", QStringLiteral("&Data Band")), &QAction::triggered, this,
            [this] { m_doc->addBand(ReportBandKind::Data, currentCardDataSetName()); });
    connect(addCommand("Act_AddPageFooter", QStringLiteral("Page &Footer")), &QAction::triggered, this,
            [this] { m_doc->addBand(ReportBandKind::PageFooter); });
    connect(addCommand("Act_AddBackground", QStringLiteral("&Background")), &QAction::triggered, this,
            [this] { m_doc->addBand(ReportBandKind::Background); });
    connect(addCommand("Act_AddPage", QStringLiteral("&Add Page")), &QAction::triggered, this,
            [this] { m_doc->addPage(); });
    connect(addCommand("Act_DeletePage", QStringLiteral("&Delete Page")), &QAction::triggered, this,
            [this] { m_doc->deletePage(); });

    // Checked before the signal is connected: the toggle would otherwise call canvas() before
    // createLayout() has made it. Act_Snap follows the same order.
    QAction* grid = addCommand("Act_ShowGrid", QStringLiteral("Show &Grid"), "designer_grid");
    grid->setCheckable(true);
    grid->setChecked(true);
    connect(grid, &QAction::toggled, this, [this](bool on) { canvas()->setGridShown(on); });
    QAction* snap = addCommand("Act_Snap", QStringLiteral("&Snap to Grid"), "designer_snap");
    snap->setCheckable(true);
    snap->setChecked(true);
    connect(snap, &QAction::toggled, this, [this](bool on) { canvas()->setSnapping(on); });
    connect(addCommand("Act_ZoomIn", QStringLiteral("Zoom &In"), "imgview_zoom_in", QKeySequence::ZoomIn),
            &QAction::triggered, this, [this] { canvas()->setZoom(canvas()->zoom() * kZoomStep); });
    connect(addCommand("Act_ZoomOut", QStringLiteral("Zoom &Out"), "imgview_zoom_out", QKeySequence::ZoomOut),
            &QAction::triggered, this, [this] { canvas()->setZoom(canvas()->zoom() / kZoomStep); });
    connect(addCommand("Act_Zoom100", QStringLiteral("&Real Size (100%)"), nullptr, QKeySequence(Qt::CTRL | Qt::Key_0)),
            &QAction::triggered, this, [this] { canvas()->setZoom(1.0); });
    // The fit is worked out when the command runs, from the page and drawing area of that moment;
    // the zoom does not stay fitted when the window is resized later.
    connect(addCommand("Act_ZoomPage", QStringLiteral("&Whole Page"), "report_fit_page"), &QAction::triggered, this,
            [this] { canvas()->setZoom(canvas()->wholePageZoom()); });
    connect(addCommand("Act_ZoomWidth", QStringLiteral("Page &Width"), "report_fit_width"), &QAction::triggered, this,
            [this] { canvas()->setZoom(canvas()->pageWidthZoom()); });
    // The keys' way between the page and the panel beside it (Tab itself walks the objects).
    connect(addCommand("Act_GoToPage", QStringLiteral("Go to the &Page"), nullptr, QKeySequence(Qt::Key_F6)),
            &QAction::triggered, this, [this] { canvas()->setFocus(Qt::ShortcutFocusReason); });
    connect(addCommand("Act_GoToProperties", QStringLiteral("Go to the P&roperties"), nullptr, QKeySequence(Qt::Key_F4)),
            &QAction::triggered, this, [this] { Pnl_Properties->focusContent(); });
    // Its effect is connected in createLayout(), where the preview box it shows and hides is made.
    QAction* preview = addCommand("Act_ShowPreview", QStringLiteral("&Live Preview"));
    preview->setCheckable(true);
    preview->setChecked(true);

}

void TFrm_ReportDesigner::createMenus()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // A null in the list of names stands for a separator. Each name is looked up with action(), so
    // the commands must exist by now, and the menus share the same QAction objects as the bars,
    // with one enabled and checked state.
    auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!name)
                menu->addSeparator();
            else
                menu->addAction(action(name));
        }
    };
    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("Mnu_File"));
    add(file, {"Act_New", "Act_Open", "Act_Save", "Act_SaveAs", nullptr, "Act_PageSetup", "Act_Preview", nullptr,
               "Act_Close"});
    QMenu* edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Mnu_Edit"));
    add(edit, {"Act_Undo", "Act_Redo", nullptr, "Act_Cut", "Act_Copy", "Act_Paste", "Act_Delete", nullptr,
               "Act_SelectAll"});
    QMenu* insert = MainMenu->addMenu(QStringLiteral("&Insert"));
    insert->setObjectName(QStringLiteral("Mnu_Insert"));
    add(insert, {"Act_ToolSelect", nullptr, "Act_InsertText", "Act_InsertField", "Act_InsertPicture", "Act_InsertLine",
                 "Act_InsertRect", "Act_InsertEllipse"});
    QMenu* arrange = MainMenu->addMenu(QStringLiteral("&Arrange"));
    arrange->setObjectName(QStringLiteral("Mnu_Arrange"));
    add(arrange, {"Act_AlignLeft", "Act_AlignCenter", "Act_AlignRight", nullptr, "Act_AlignTop", "Act_AlignMiddle",
                  "Act_AlignBottom", nullptr, "Act_DistributeH", "Act_DistributeV", nullptr, "Act_BringToFront",
                  "Act_SendToBack"});
    QMenu* page = MainMenu->addMenu(QStringLiteral("&Page"));
    page->setObjectName(QStringLiteral("Mnu_Page"));
    // The submenu is put in first, so the null that opens the next list separates it from the page
    // commands.
    QMenu* bands = page->addMenu(QStringLiteral("Add &Band"));
    bands->setObjectName(QStringLiteral("Mnu_AddBand"));
    add(bands, {"Act_AddPageHeader", "Act_AddData", "Act_AddPageFooter", "Act_AddBackground"});
    add(page, {nullptr, "Act_AddPage", "Act_DeletePage", nullptr, "Act_PageSetup"});
    QMenu* view = MainMenu->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("Mnu_View"));
    add(view, {"Act_ZoomIn", "Act_ZoomOut", "Act_Zoom100", "Act_ZoomPage", "Act_ZoomWidth", nullptr, "Act_ShowGrid",
               "Act_Snap", nullptr, "Act_GoToPage", "Act_GoToProperties", nullptr, "Act_ShowPreview"});
}

void TFrm_ReportDesigner::createToolBars()
{
    // The bars can be neither moved nor floated, so they stay where createLayout() puts them.
    auto make = [this](const char* name) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setIconSize(QSize(20, 20));
        bar->setFloatable(false);
        bar->setMovable(false);
        return bar;
    };
    auto add = [this](QToolBar* bar, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!name)
                bar->addSeparator();
            else
                bar->addAction(action(name));
        }
    };
    ToolBar1 = make("ToolBar1");
    add(ToolBar1, {"Act_New", "Act_Open", "Act_Save", nullptr, "Act_Undo", "Act_Redo", nullptr, "Act_Cut", "Act_Copy",
                   "Act_Paste", "Act_Delete", nullptr, "Act_PageSetup", "Act_Preview", nullptr, "Act_ZoomOut"});
    // Items appear in the order they are added, so the box lands between the Zoom Out button that
    // ends the first list and the Zoom In button that starts the next.
    Cb_Zoom = new QComboBox(ToolBar1);
    Cb_Zoom->setObjectName(QStringLiteral("Cb_Zoom"));
    Cb_Zoom->setEditable(true);
    // The box can be typed in, and without this a typed zoom such as 130% would be added to the
    // list of choices.
    Cb_Zoom->setInsertPolicy(QComboBox::NoInsert);
    Cb_Zoom->addItems(kZoomChoices);
    Cb_Zoom->setMinimumContentsLength(10);
    Cb_Zoom->setToolTip(QStringLiteral("Zoom"));
    ToolBar1->addWidget(Cb_Zoom);
    add(ToolBar1, {"Act_ZoomIn", "Act_ZoomPage", "Act_ZoomWidth", nullptr, "Act_ShowGrid", "Act_Snap"});
    Cb_GridStep = new QComboBox(ToolBar1);
    Cb_GridStep->setObjectName(QStringLiteral("Cb_GridStep"));
    // The number travels as item data and the text is only a label, so nothing has to be parsed
    // back from "2.5 mm".
    for (double step : kGridSteps)
        Cb_GridStep->addItem(QStringLiteral("%1 mm").arg(QString::number(step)), step);
    Cb_GridStep->setCurrentIndex(1);
    Cb_GridStep->setToolTip(QStringLiteral("Grid step"));
    ToolBar1->addWidget(Cb_GridStep);
    // Both boxes are connected to signals sent only when the user picks or enters something.
    // Setting the start index, or showZoom() writing the text, therefore does not come back as a
    // command.
    connect(Cb_Zoom, &QComboBox::textActivated, this, &TFrm_ReportDesigner::zoomChosen);
    connect(Cb_GridStep, &QComboBox::activated, this,
            [this] { canvas()->setGridStep(Cb_GridStep->currentData().toDouble()); });

    ToolBar2 = make("ToolBar2");
    ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    add(ToolBar2, {"Act_ToolSelect", "Act_InsertText", "Act_InsertField", "Act_InsertPicture", "Act_InsertLine",
                   "Act_InsertRect", "Act_InsertEllipse", nullptr, "Act_AlignLeft", "Act_AlignCenter",
                   "Act_AlignRight", "Act_AlignTop", "Act_AlignMiddle", "Act_AlignBottom", nullptr, "Act_DistributeH",
                   "Act_DistributeV", nullptr, "Act_BringToFront", "Act_SendToBack"});
    // The tool bar's buttons are reached through the menus and their keys; Tab skips them.
    for (QToolBar* bar : {ToolBar1, ToolBar2})
        for (QToolButton* b : bar->findChildren<QToolButton*>())
            b->setFocusPolicy(Qt::NoFocus);
}

// Runs after createMenus() and createToolBars(), whose widgets it places, and makes everything the
// later connections need, the canvas first of all.
void TFrm_ReportDesigner::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(ToolBar1);
    layout->addWidget(ToolBar2);

    Spl_Main = new QSplitter(Qt::Horizontal, this);
    Spl_Main->setObjectName(QStringLiteral("Spl_Main"));
    Spl_Main->setChildrenCollapsible(false);
    // From this line on canvas() can be used. The panel and the properties panel get the same
    // document and so show the same report and selection.
    Pnl_Design = new ReportDesignerView(m_doc, Spl_Main);
    Spl_Main->addWidget(Pnl_Design);

    Spl_Right = new QSplitter(Qt::Vertical, Spl_Main);
    Spl_Right->setObjectName(QStringLiteral("Spl_Right"));
    Spl_Right->setChildrenCollapsible(false);
    Pnl_Properties = new ReportDesignerProperties(m_doc, Spl_Right);
    Pnl_Properties->setMinimumWidth(240);
    Spl_Right->addWidget(Pnl_Properties);

    auto* previewBox = new QWidget(Spl_Right);
    previewBox->setObjectName(QStringLiteral("Pnl_Preview"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("Preview"), previewBox);
    heading->setToolTip(QStringLiteral("The report as it prints now, over the current card and the listed cards"));
    heading->setObjectName(QStringLiteral("Lbl_PreviewHeading"));
    heading->setStyleSheet(QStringLiteral("QLabel { background: #dde6f0; border-bottom: 1px solid #b7c4d3; "
                                          "padding: 3px 6px; font-weight: bold; }"));
    previewLayout->addWidget(heading);
    frxPreview = new ReportView(previewBox);
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    frxPreview->setZoomMode(ReportView::ZoomWholePage);
    frxPreview->setMinimumHeight(120);
    previewLayout->addWidget(frxPreview, 1);
    Lbl_PreviewInfo = new QLabel(previewBox);
    Lbl_PreviewInfo->setObjectName(QStringLiteral("Lbl_PreviewInfo"));
    // The text can hold messages about the report's own content; as plain text, a "<" in them is
    // shown and not taken for markup.
    Lbl_PreviewInfo->setTextFormat(Qt::PlainText);
    Lbl_PreviewInfo->setWordWrap(true);
    Lbl_PreviewInfo->setContentsMargins(6, 2, 6, 2);
    previewLayout->addWidget(Lbl_PreviewInfo);
    Spl_Right->addWidget(previewBox);
    // Height is shared three to two between properties and preview when the window grows.
    Spl_Right->setStretchFactor(0, 3);
    Spl_Right->setStretchFactor(1, 2);
    Spl_Main->addWidget(Spl_Right);
    // Extra width goes to the page, and the side panel keeps its own. The sizes below are only a
    // start: showEvent() sets them again from the real width.
    Spl_Main->setStretchFactor(0, 1);
    Spl_Main->setStretchFactor(1, 0);
    Spl_Main->setSizes({900, 340});
    layout->addWidget(Spl_Main, 1);
    // Hiding the box does not stop the work: refreshPreview() goes on preparing the report, so the
    // preview is current when it is shown again.
    connect(action("Act_ShowPreview"), &QAction::toggled, previewBox, &QWidget::setVisible);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    Lbl_Cursor = new QLabel(StatusBar);
    Lbl_Cursor->setObjectName(QStringLiteral("Lbl_Cursor"));
    // Measured with a text about as wide as any usual position, so the label does not change its
    // width while the mouse moves.
    Lbl_Cursor->setMinimumWidth(Lbl_Cursor->fontMetrics().horizontalAdvance(QStringLiteral("X 0000.0 mm   Y 0000.0 mm")));
    StatusBar->addPermanentWidget(Lbl_Cursor);
    layout->addWidget(StatusBar);

    // Reading order: the drawing area, then the panel beside it, then the preview.
    setTabOrder(canvas(), Pnl_Design->pageTabs());

    // Editing keys act on the drawing area only: elsewhere (a text field, a list) they keep
    // their usual meaning. The menus still offer the commands wherever the focus is.
    for (const char* name : {"Act_Cut", "Act_Copy", "Act_Paste", "Act_Delete", "Act_SelectAll"}) {
        QAction* a = action(name);
        // Takes the command off the window, where its key would act in every field, and puts it on
        // the canvas with a context limited to it and its children. The window remains the owner,
        // and action() still finds the command.
        removeAction(a);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        canvas()->addAction(a);
    }
}

// ---------------------------------------------------------------------------------------------
// The report in the window

void TFrm_ReportDesigner::setTemplatesFolder(const QString& folder)
{
    // The folder is kept with a closing slash, so "C:/reports" becomes "C:/reports/"; an empty one
    // stays empty rather than turning into the root folder. The canvas gets the same folder for
    // its pictures.
    m_templatesFolder = folder;
    if (!m_templatesFolder.isEmpty() && !m_templatesFolder.endsWith(QLatin1Char('/')))
        m_templatesFolder += QLatin1Char('/');
    canvas()->setPictureFolder(m_templatesFolder);
}

void TFrm_ReportDesigner::setData(const ReportData& cards)
{
    // The data only feeds the preview and the field lists. The document is not touched, so new
    // cards neither mark the report as modified nor add an undo step.
    m_data = cards;
    Pnl_Properties->setFieldNames(fieldNames());
    schedulePreview();
}

QHash<QString, QStringList> TFrm_ReportDesigner::fieldNames() const
{
    // Keys are lower case because data set names are compared without regard to case; a lookup
    // must use toLower() too. The variable any keeps the first column list that is not empty, in
    // the order of names().
    QHash<QString, QStringList> out;
    QStringList any;
    for (const QString& name : m_data.names()) {
        const ReportDataSource* source = m_data.find(name);
        const QStringList fields = source ? source->fieldNames() : QStringList();
        out.insert(name.toLower(), fields);
        if (any.isEmpty())
            any = fields;
    }
    // Both card data sets have the card list's columns; one that cannot say borrows the other's.
    for (const QString& name : {currentCardDataSetName(), listedCardsDataSetName()})
        if (out.value(name.toLower()).isEmpty())
            out.insert(name.toLower(), any);
    return out;
}

void TFrm_ReportDesigner::openTemplate(const QString& path)
{
    // Three outcomes: an unreadable file gives a message and a new report, a missing one gives a
    // new report silently, and a readable one is loaded. The error must be tested first, since a
    // file that failed to read does exist and would pass the second test.
    QString error;
    ReportTemplate report = loadReportFile(path, &error);
    const QString name = QFileInfo(path).fileName();
    if (!error.isEmpty()) {
        ShowMsg(error + QStringLiteral("\n\nThe designer opens an empty report instead. Saving it asks for a file "
                                       "name, so the file is not replaced unless you choose it."),
                kInfo, QStringLiteral("error"));
        loadReport(ReportTemplate(), name);
        return;
    }
    if (!QFileInfo::exists(path)) {
        loadReport(ReportTemplate(), name); // a missing template: a new report without a file name
        return;
    }
    // No suggested name here, so loadReport() leaves the template's own file name in place.
    loadReport(std::move(report), QString());
}

void TFrm_ReportDesigner::loadReport(ReportTemplate report, const QString& suggestedName)
{
    // The rest of the window relies on a current page, so a template without pages is replaced by
    // the standard new report.
    if (report.pages.empty())
        report = ReportDesignDocument::newReport();
    // A suggested name means that the report must not count as stored in that file. With the file
    // name cleared, Act_SaveClick() goes to Save As, which merely offers the suggestion.
    if (!suggestedName.isEmpty())
        report.fileName.clear();
    m_suggestedName = suggestedName;
    // An armed tool is put down before the report is exchanged, so it cannot place an object on a
    // page it was not chosen for.
    chooseTool(std::nullopt);
    m_doc->setReport(std::move(report));
    canvas()->setPictureFolder(m_templatesFolder);
    fitPageAtStart();
    updateTitle();
    updateCommands();
    // Shown at once rather than after the delay; this also stops a timer that setReport() may have
    // started through the changed signal.
    refreshPreview();
}

void TFrm_ReportDesigner::fitPageAtStart()
{
    // Small papers (cards, labels) are shown larger than life, large ones as a whole page,
    // from the top left corner with the band labels in sight.
    canvas()->setZoom(std::clamp(canvas()->wholePageZoom(), 0.4, 2.0));
    Pnl_Design->scrollArea()->horizontalScrollBar()->setValue(0);
    Pnl_Design->scrollArea()->verticalScrollBar()->setValue(0);
}

void TFrm_ReportDesigner::updateTitle()
{
    const QString file = m_doc->fileName();
    // Qt replaces "[*]" with an asterisk while the window is marked as modified and drops it
    // otherwise, so the mark must stay in the text for setWindowModified() to work.
    setWindowTitle(QStringLiteral("Report Designer - %1[*]").arg(file.isEmpty() ? QStringLiteral("Untitled")
                                                                                : QFileInfo(file).fileName()));
    setWindowModified(m_doc->isModified());
}

// Sets the state of the shared actions, and so of each menu and button showing them. Paste is not
// covered, because the clipboard can change without any signal handled here; Act_PasteClick()
// checks for itself.
void TFrm_ReportDesigner::updateCommands()
{
    const QList<ReportItemRef> objects = m_doc->selectedObjects();
    const bool band = m_doc->selectedBand() >= 0;
    action("Act_Cut")->setEnabled(!objects.isEmpty());
    action("Act_Copy")->setEnabled(!objects.isEmpty());
    // A selected band can be deleted but not cut or copied, hence the extra condition here alone.
    action("Act_Delete")->setEnabled(!objects.isEmpty() || band);
    for (const char* name : {"Act_AlignLeft", "Act_AlignCenter", "Act_AlignRight", "Act_AlignTop", "Act_AlignMiddle",
                             "Act_AlignBottom", "Act_BringToFront", "Act_SendToBack"})
        action(name)->setEnabled(!objects.isEmpty());
    // With fewer than three objects there is none between the outer two whose place could be
    // evened out.
    action("Act_DistributeH")->setEnabled(objects.size() >= 3);
    action("Act_DistributeV")->setEnabled(objects.size() >= 3);
    const ReportPage& page = m_doc->page();
    // Each kind can be added only while the current page has no band of that kind.
    action("Act_AddPageHeader")->setEnabled(!page.band(ReportBandKind::PageHeader));
    action("Act_AddData")->setEnabled(!page.band(ReportBandKind::Data));
    action("Act_AddPageFooter")->setEnabled(!page.band(ReportBandKind::PageFooter));
    action("Act_AddBackground")->setEnabled(!page.band(ReportBandKind::Background));
    // The last page cannot be deleted, so the window keeps a page to show.
    action("Act_DeletePage")->setEnabled(m_doc->report().pages.size() > 1);
}

// start() on a running timer begins the wait again: changes at 0, 100 and 200 ms give a single
// preview at about 450 ms.
void TFrm_ReportDesigner::schedulePreview() { m_previewTimer->start(); }

void TFrm_ReportDesigner::refreshPreview()
{
    m_previewTimer->stop();
    ReportTemplate report = m_doc->report();
    // A report not saved yet is treated as lying in the templates folder, the same folder against
    // which choosePicture() shortens paths in that case. The name is only set on the copy; no such
    // file is written here.
    if (report.fileName.isEmpty())
        report.fileName = QDir(m_templatesFolder).filePath(QStringLiteral("untitled.fr3"));
    // The prepared report is constant and shared, so the small preview and the preview window of
    // Act_PreviewClick() can hold the same one. The date comes from the clock service rather than
    // straight from the system.
    m_previewReport = std::make_shared<const PreparedReport>(std::move(report), m_data, Services::clock().now().date());
    frxPreview->setReport(m_previewReport);
    // Reads, for example, "2 pages. Printed empty: first problem; second problem", or just "1
    // page" when there are no problems.
    QString info = m_previewReport->pageCount() == 1 ? QStringLiteral("1 page")
                                                     : QStringLiteral("%1 pages").arg(m_previewReport->pageCount());
    if (!m_previewReport->problems().isEmpty())
        info += QStringLiteral(". Printed empty: ") + m_previewReport->problems().join(QStringLiteral("; "));
    Lbl_PreviewInfo->setText(info);
}

// ---------------------------------------------------------------------------------------------
// Tools and placing objects

void TFrm_ReportDesigner::chooseTool(std::optional<ReportObjectKind> tool)
{
    // The one place where tools change: canvas, check mark and status hint are set together here.
    // The focus goes to the canvas when a tool is armed, so that Enter and Esc reach it.
    canvas()->setTool(tool);
    const char* name = "Act_ToolSelect";
    if (tool) {
        switch (*tool) {
        case ReportObjectKind::Text:
            name = "Act_InsertText";
            break;
        case ReportObjectKind::Field:
            name = "Act_InsertField";
            break;
        case ReportObjectKind::Picture:
            name = "Act_InsertPicture";
            break;
        case ReportObjectKind::Line:
            name = "Act_InsertLine";
            break;
        case ReportObjectKind::Rect:
            name = "Act_InsertRect";
            break;
        case ReportObjectKind::Ellipse:
            name = "Act_InsertEllipse";
            break;
        }
        StatusBar->showMessage(toolHint(*tool));
        canvas()->setFocus(Qt::OtherFocusReason);
    } else {
        StatusBar->clearMessage();
    }
    // The group is exclusive, so checking one button releases the former one. This does not send
    // triggered, and so does not lead back here.
    action(name)->setChecked(true);
}

// The steps that may be cancelled come before insertObject(), so a dismissed dialog leaves no
// half-made object and no undo step.
void TFrm_ReportDesigner::place(ReportObjectKind kind, int band, const QRectF& geometry, bool sized)
{
    // The tool is good for one object: it is put down first, even when there is no band or the
    // dialog is cancelled.
    chooseTool(std::nullopt);
    if (band < 0)
        return;
    ReportObject o;
    o.kind = kind;
    // A drawn rectangle is used as it is. After a mere click only its top left corner counts: a
    // text clicked at (10, 20) gets 50 x 5 mm from there.
    const QSizeF size = usualSize(kind);
    if (kind == ReportObjectKind::Line)
        o.geometry = sized ? geometry : QRectF(geometry.topLeft(), geometry.topLeft() + QPointF(size.width(), size.height()));
    else
        o.geometry = sized ? geometry : QRectF(geometry.topLeft(), size);
    const ReportBand& b = m_doc->band(band);
    // The set that a field without a data set name refers to: the band's own on a data band, the
    // current card's on the others. editContent() applies the same rule and must be kept in step.
    const QString bandSet = b.kind == ReportBandKind::Data ? b.dataSet : currentCardDataSetName();
    switch (kind) {
    case ReportObjectKind::Text:
        o.font = ReportDesignDocument::defaultFont();
        o.text = QStringLiteral("Text");
        break;
    case ReportObjectKind::Field: {
        const auto chosen = chooseField(bandSet);
        if (!chosen)
            return;
        o.font = ReportDesignDocument::defaultFont();
        // Left empty when the choice is the band's own set, so the field follows the band; only a
        // field from another set carries a name.
        o.dataSet = chosen->first.compare(bandSet, Qt::CaseInsensitive) == 0 ? QString() : chosen->first;
        o.field = chosen->second;
        break;
    }
    case ReportObjectKind::Picture:
        o.file = choosePicture();
        if (o.file.isEmpty())
            return;
        break;
    case ReportObjectKind::Rect:
    case ReportObjectKind::Ellipse:
        // Rectangles and ellipses start with a full frame, as they have no text or picture to be
        // seen by.
        o.frame = FrameAll;
        break;
    case ReportObjectKind::Line:
        break;
    }
    m_doc->insertObject(band, o);
    if (kind == ReportObjectKind::Text)
        Pnl_Properties->focusContent(); // the new text is typed at once
}

void TFrm_ReportDesigner::editContent(const ReportItemRef& ref)
{
    if (!ref.isObject())
        return;
    // Fields are changed through the field dialog; the other kinds are edited in the properties
    // panel.
    if (m_doc->object(ref).kind == ReportObjectKind::Field) {
        const ReportBand& b = m_doc->band(ref.band);
        const QString bandSet = b.kind == ReportBandKind::Data ? b.dataSet : currentCardDataSetName();
        const ReportObject& o = m_doc->object(ref);
        // An empty data set name is resolved to the band's set first, so the dialog opens on the
        // set the field really uses.
        const auto chosen = chooseField(o.dataSet.isEmpty() ? bandSet : o.dataSet);
        if (!chosen)
            return;
        // Written back in the short form again: empty for the band's own set, compared without
        // regard to case.
        const QString dataSet = chosen->first.compare(bandSet, Qt::CaseInsensitive) == 0 ? QString() : chosen->first;
        const QString field = chosen->second;
        // Only field objects are changed, so other kinds handed to the function keep their
        // content.
        m_doc->editObjects(QStringLiteral("Data field"), [&](ReportObject& obj) {
            if (obj.kind == ReportObjectKind::Field) {
                obj.dataSet = dataSet;
                obj.field = field;
            }
        });
        return;
    }
    Pnl_Properties->focusContent();
}

// Gives the data set and the field, or nothing when the dialog was cancelled or no field was
// picked. Callers must test the result before they change anything.
std::optional<std::pair<QString, QString>> TFrm_ReportDesigner::chooseField(const QString& dataSet)
{
    QPointer<TFrm_ReportDesignerField> dialog = new TFrm_ReportDesignerField(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false); // read after it closes, released here
    dialog->setFields(fieldNames(), dataSet);
    // exec() runs its own event loop, in which the dialog could be destroyed together with its
    // parent. The QPointer is then null, so it is tested before the dialog is read, and the delete
    // below does nothing.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog && !dialog->field().isEmpty();
    std::optional<std::pair<QString, QString>> chosen;
    if (ok)
        chosen = std::make_pair(dialog->dataSet(), dialog->field());
    delete dialog;
    return chosen;
}

QString TFrm_ReportDesigner::choosePicture()
{
    // Both the start folder of the dialog and the base for relative names: the template's folder,
    // or the templates folder while the report has no file.
    const QString base = m_doc->fileName().isEmpty() ? m_templatesFolder : QFileInfo(m_doc->fileName()).absolutePath();
    const QString path = Services::prompts().openFileName(
        QStringLiteral("Picture"), base, QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif);;All files (*)"));
    if (path.isEmpty())
        return QString();
    // A picture beside the template is named relative to it, so the two can move together.
    const QString relative = QDir(base).relativeFilePath(path);
    // With base /reports, /reports/img/a.png is kept as "img/a.png", while /other/a.png would
    // become "../other/a.png" and keeps its full path. relativeFilePath() may also return an
    // absolute path, as for another drive on Windows, hence the second test.
    return relative.startsWith(QStringLiteral("..")) || QFileInfo(relative).isAbsolute() ? path : relative;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFrm_ReportDesigner::Act_NewClick()
{
    // A false answer leaves the present report in the window untouched.
    if (!mayClose())
        return;
    loadReport(ReportTemplate(), QString());
}

void TFrm_ReportDesigner::Act_OpenClick()
{
    // Asked before the file dialog, so the present changes are settled first; cancelling the file
    // dialog afterwards still keeps the report open.
    if (!mayClose())
        return;
    const QString path = Services::prompts().openFileName(QStringLiteral("Open Report Template"), m_templatesFolder,
                                                          kTemplateFilter + QStringLiteral(";;All files (*)"));
    if (path.isEmpty())
        return;
    openTemplate(path);
}

bool TFrm_ReportDesigner::Act_SaveClick()
{
    // The result tells whether the report really reached a file: a cancelled Save As or a failed
    // write gives false, which saveUnsavedChanges() passes on.
    if (m_doc->fileName().isEmpty())
        return Act_SaveAsClick();
    return saveTo(m_doc->fileName());
}

bool TFrm_ReportDesigner::Act_SaveAsClick()
{
    QString start = m_doc->fileName();
    // Offers the name of the file that was missing or unreadable when there is one, otherwise
    // Report.fr3, in the templates folder.
    if (start.isEmpty())
        start = QDir(m_templatesFolder)
                    .filePath(m_suggestedName.isEmpty() ? QStringLiteral("Report.fr3") : m_suggestedName);
    QString path = Services::prompts().saveFileName(QStringLiteral("Save Report Template"), start, kTemplateFilter,
                                                    QStringLiteral("fr3"));
    if (path.isEmpty())
        return false;
    // A name typed as "card" becomes "card.fr3"; a name with another suffix is left as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".fr3");
    return saveTo(path);
}

bool TFrm_ReportDesigner::saveTo(const QString& path)
{
    QString error;
    // After a failed save nothing below runs: the suggested name stays for the next try and no
    // templateSaved is sent.
    if (!m_doc->save(path, &error)) {
        ShowMsg(error, kInfo, QStringLiteral("error"));
        return false;
    }
    // The report has its own file now, so the suggestion is used up.
    m_suggestedName.clear();
    m_saved << path;
    // Called directly because Save As can change the file name of a report without changes, where
    // the modified state alone gives no reason for a new title.
    updateTitle();
    StatusBar->showMessage(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(path)), 8000);
    Q_EMIT templateSaved(path);
    return true;
}

void TFrm_ReportDesigner::Act_PageSetupClick()
{
    QPointer<TFrm_ReportDesignerPageSetup> dialog = new TFrm_ReportDesignerPageSetup(this);
    // Its answers are read after it closes: it is released here, not when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setPage(m_doc->page());
    if (dialog->exec() == QDialog::Accepted && dialog) {
        QString error;
        // A refused set-up is reported only when the document gives a reason; without one the
        // dialog just closes.
        if (!m_doc->setPageSetup(dialog->setup(), &error) && !error.isEmpty())
            ShowMsg(error, kInfo, QStringLiteral("ok"));
    }
    delete dialog;
}

void TFrm_ReportDesigner::Act_PreviewClick()
{
    // Brings the preview up to date first, since a change made within the last 250 ms may still be
    // waiting for the timer.
    refreshPreview();
    // The QPointer turns null if the window deletes itself on closing, and the delete below then
    // does nothing.
    QPointer<TFrm_ReportPreview> preview = new TFrm_ReportPreview(this);
    preview->setReport(m_previewReport);
    preview->exec();
    delete preview;
}

void TFrm_ReportDesigner::Act_CopyClick()
{
    // With nothing to copy the function returns before it touches the clipboard, so what was there
    // stays.
    const QByteArray objects = m_doc->copySelection();
    if (objects.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(ReportDesignDocument::clipboardMimeType(), objects);
    // The clipboard takes ownership of the mime data; it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TFrm_ReportDesigner::Act_CutClick()
{
    // Deleting also works on a selected band, but cutting is for objects only: with just a band
    // selected it must stop here and not reach deleteSelection().
    if (m_doc->selectedObjects().isEmpty())
        return;
    Act_CopyClick();
    m_doc->deleteSelection();
}

void TFrm_ReportDesigner::Act_PasteClick()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Only the designer's own format is accepted; text or pictures copied elsewhere are ignored
    // without a message.
    if (!mime || !mime->hasFormat(ReportDesignDocument::clipboardMimeType()))
        return;
    // Tested before pasting, because objects need a band to lie on; a page without one gets a hint
    // instead.
    const int band = m_doc->targetBand();
    if (band < 0) {
        StatusBar->showMessage(QStringLiteral("The page has no band to paste onto: add one first."), 8000);
        return;
    }
    m_doc->paste(mime->data(ReportDesignDocument::clipboardMimeType()), band);
}

void TFrm_ReportDesigner::Act_DeleteClick() { m_doc->deleteSelection(); }

void TFrm_ReportDesigner::Act_SelectAllClick()
{
    // items() also lists entries that are not objects, such as bands; they are left out so that
    // the selection can be moved, aligned and copied as objects.
    QList<ReportItemRef> all;
    for (const ReportItemRef& ref : m_doc->items())
        if (ref.isObject())
            all << ref;
    m_doc->setSelection(all);
}

void TFrm_ReportDesigner::showContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    // The same actions as in the main menu, so they arrive already enabled or disabled by
    // updateCommands().
    for (const char* name : {"Act_Cut", "Act_Copy", "Act_Paste", "Act_Delete"})
        menu.addAction(action(name));
    menu.addSeparator();
    menu.addAction(action("Act_BringToFront"));
    menu.addAction(action("Act_SendToBack"));
    if (!m_doc->selectedObjects().isEmpty()) {
        menu.addSeparator();
        // Created for this menu alone and released with it when the function ends.
        menu.addAction(QStringLiteral("&Properties"), this, [this] { Pnl_Properties->focusContent(); });
    }
    menu.exec(globalPos);
}

void TFrm_ReportDesigner::zoomChosen(const QString& text)
{
    if (text == QLatin1String("Whole page")) {
        canvas()->setZoom(canvas()->wholePageZoom());
    } else if (text == QLatin1String("Page width")) {
        canvas()->setZoom(canvas()->pageWidthZoom());
    } else {
        // The percent sign is optional: "150%" and "150" both give a zoom of 1.5. Text that is not
        // a number, zero and negative values leave the zoom as it is.
        bool ok = false;
        const double percent = QString(text).remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        if (ok && percent > 0)
            canvas()->setZoom(percent / 100);
    }
    // Written even when the zoom did not change, so a rejected entry or the words "Whole page"
    // give way to the zoom really in use.
    showZoom(canvas()->zoom());
    canvas()->setFocus(Qt::OtherFocusReason);
}

void TFrm_ReportDesigner::showZoom(double zoom)
{
    // Keeps the box from sending signals while the text is replaced. The number is rounded for
    // display only: a zoom of 0.834 is shown as 83% and stays 0.834 on the canvas.
    const QSignalBlocker block(Cb_Zoom);
    Cb_Zoom->setEditText(QStringLiteral("%1%").arg(std::lround(zoom * 100)));
}

// ---------------------------------------------------------------------------------------------
// Closing

bool TFrm_ReportDesigner::hasUnsavedChanges() const { return m_doc->isModified(); }

QString TFrm_ReportDesigner::unsavedChangesQuestion() const
{
    const QString file = m_doc->fileName();
    // A report without a file is called "Untitled", as in the title; otherwise the name appears
    // without its folder.
    return QStringLiteral("Save the changes to the report template %1?")
        .arg(file.isEmpty() ? QStringLiteral("\"Untitled\"") : QStringLiteral("\"%1\"").arg(QFileInfo(file).fileName()));
}

// False when the user cancels the file dialog or the write fails, so the changes must then still
// be treated as unsaved.
bool TFrm_ReportDesigner::saveUnsavedChanges() { return Act_SaveClick(); }

void TFrm_ReportDesigner::showEvent(QShowEvent* event)
{
    TFrm_Base::showEvent(event);
    // The start layout is made once; when the window is hidden and shown again, the splitter, zoom
    // and scroll position chosen by the user remain.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The panel beside the page takes about a quarter of the width the window really got.
    const int right = std::clamp(width() * 28 / 100, 250, 380);
    // For example, a width of 1320 gives the panel 369 and the page 951; widths of 800 and 1600
    // run into the limits and give 250 and 380.
    Spl_Main->setSizes({width() - right, right});
    // The page's first zoom needs the drawing area's real size, known once laid out.
    QTimer::singleShot(0, this, [this] {
        fitPageAtStart();
        canvas()->setFocus(Qt::OtherFocusReason); // the keys go to the page first
    });
}

} // namespace vlm
