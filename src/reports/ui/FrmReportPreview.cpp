/*
 * Builds the print preview window: a tool bar, the page view, a find bar that starts hidden and a
 * status line, all working on one shared prepared report. setReport() puts a report in place and
 * refreshes what depends on it; the button slots then read that report and hand it to the
 * printing, PDF and JPEG functions. Page and zoom live in the view. The controls ask the view to
 * change, and its signals bring the result back through updatePageControls() and updateZoomText(),
 * which write with signals blocked so that the two sides do not call each other in a circle. Page
 * numbers are zero-based in the view and one-based in the controls and status texts.
 */
#include "reports/ui/FrmReportPreview.h"

#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "reports/ReportOutput.h"
#include "reports/ui/ReportPrinting.h"
#include "reports/ui/ReportView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vlm {

namespace {
const QString kInfo = QStringLiteral("Information");
// Zooming in multiplies by this and zooming out divides by it, so two steps in from 100% give 120%
// and 144%, and two steps out lead back.
constexpr double kZoomStep = 1.2;
// The two texts at the end are matched by zoomChosen(), and the two fit buttons pass the same
// words. Reword them in all three places or the choice is ignored.
const QStringList kZoomChoices = {QStringLiteral("25%"),  QStringLiteral("50%"),  QStringLiteral("75%"),
                                  QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"),
                                  QStringLiteral("300%"), QStringLiteral("400%"), QStringLiteral("Page width"),
                                  QStringLiteral("Whole page")};
} // namespace

// m_report starts as an empty report, so the code below can dereference it before setReport() has
// been called.
TFrm_ReportPreview::TFrm_ReportPreview(QWidget* parent)
    : TFrm_Base(parent)
    , m_report(std::make_shared<PreparedReport>())
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("Frm_ReportPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setSizeGripEnabled(true);
    remembersPlacement = true;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tool bar is built before the page view exists. Its lambdas capture this and read
    // frxPreview when a signal arrives, by which time the view has been made.
    createToolBar();
    layout->addWidget(ToolBar1);

    frxPreview = new ReportView(this);
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    // The stretch of 1 gives spare height to the pages; the bars keep their own height.
    layout->addWidget(frxPreview, 1);
    layout->addWidget(createFindBar());

    Lbl_Status = new QLabel(this);
    Lbl_Status->setObjectName(QStringLiteral("Lbl_Status"));
    // The status shows file names and error texts, which must not be read as rich text.
    Lbl_Status->setTextFormat(Qt::PlainText);
    Lbl_Status->setContentsMargins(8, 3, 8, 3);
    // The ignored width lets a long message be cut off; otherwise it would raise the least width
    // of the whole window.
    Lbl_Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(Lbl_Status);

    // Page and zoom changes that begin in the view, by scrolling for instance, reach the controls
    // through these two signals.
    connect(frxPreview, &ReportView::currentPageChanged, this, &TFrm_ReportPreview::updatePageControls);
    connect(frxPreview, &ReportView::zoomChanged, this, &TFrm_ReportPreview::updateZoomText);

    // The window takes up to 1100 x 800 but at most nine tenths of the free screen. With the
    // fallback of 1366 x 768 used when there is no primary screen, that gives 1100 x 691.
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableSize()
                                                          : QSize(1366, 768);
    resize(std::min(1100, screen.width() * 9 / 10), std::min(800, screen.height() * 9 / 10));
    setMinimumSize(560, 360);
    // The report is still empty here, so this turns off the commands that need pages until
    // setReport() brings some.
    updateCommands();
    updateZoomText();
    // The pages take the keys first (scrolling, Home, End); the tool bar is reached by Tab.
    setTabOrder(frxPreview, Cb_Zoom);
    setTabOrder(Cb_Zoom, Edt_Page);
    frxPreview->setFocus();
}

// Qt deletes the child widgets in the QWidget destructor, after the members of this class are
// gone. A slot or lambda run at that point would read a destroyed report or printer, so the
// connections are cut here, while the members still exist.
TFrm_ReportPreview::~TFrm_ReportPreview()
{
    // The controls outlive this part of the window while they are taken down, and some still
    // signal then (the zoom box on losing the focus): nothing may reach this window any more.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// Creates a button, appends it to the tool bar and leaves connecting its click to the caller.
// Buttons stand in the order of these calls. The tool bar owns the button; the name picks the
// object name and the icon a picture from the resources.
QToolButton* TFrm_ReportPreview::addButton(const char* name, const char* icon, const QString& text,
                                           const QString& hint, const QKeySequence& shortcut, bool showText)
{
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QString::fromUtf8(name));
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(icon))));
    button->setText(text);
    // With a shortcut the hint becomes, for example, "Print (Ctrl+P)", in the spelling of the
    // platform.
    button->setToolTip(shortcut.isEmpty() ? hint : QStringLiteral("%1 (%2)").arg(hint, shortcut.toString(QKeySequence::NativeText)));
    button->setToolButtonStyle(showText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    // A click must not take the focus from the pages or the find box, or the keys would stop
    // working there.
    button->setFocusPolicy(Qt::NoFocus);
    if (!shortcut.isEmpty()) {
        // The shortcut lives in an action of the window, so it works wherever the focus is.
        auto* action = new QAction(this);
        action->setShortcut(shortcut);
        // The key goes through click(), so one handler on the clicked signal serves mouse and
        // keyboard. With the button as receiver, the connection ends when the button is deleted.
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        // A shortcut works only once its action belongs to a widget.
        addAction(action);
    }
    ToolBar1->addWidget(button);
    return button;
}

void TFrm_ReportPreview::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(22, 22));
    ToolBar1->setFloatable(false);
    ToolBar1->setMovable(false);

    Btn_Print = addButton("Btn_Print", "print", QStringLiteral("&Print"), QStringLiteral("Print"),
                          QKeySequence::Print, true);
    Btn_PageSetup = addButton("Btn_PageSetup", "report_page_setup", QStringLiteral("Page Setup"),
                              QStringLiteral("Page Setup"));
    ToolBar1->addSeparator();
    Btn_SavePdf = addButton("Btn_SavePdf", "report_pdf", QStringLiteral("PDF"), QStringLiteral("Save as PDF"),
                            QKeySequence::Save, true);
    Btn_ExportJpeg = addButton("Btn_ExportJpeg", "report_jpeg", QStringLiteral("JPEG"),
                               QStringLiteral("Export pages as JPEG pictures"), QKeySequence(), true);
    ToolBar1->addSeparator();
    Btn_ZoomIn = addButton("Btn_ZoomIn", "imgview_zoom_in", QStringLiteral("Zoom In"), QStringLiteral("Zoom In"),
                           QKeySequence::ZoomIn);
    Btn_ZoomOut = addButton("Btn_ZoomOut", "imgview_zoom_out", QStringLiteral("Zoom Out"),
                            QStringLiteral("Zoom Out"), QKeySequence::ZoomOut);
    Cb_Zoom = new QComboBox(ToolBar1);
    Cb_Zoom->setObjectName(QStringLiteral("Cb_Zoom"));
    Cb_Zoom->setEditable(true);
    // A typed percentage such as 130% is applied but does not join the list, which keeps its fixed
    // choices.
    Cb_Zoom->setInsertPolicy(QComboBox::NoInsert);
    Cb_Zoom->addItems(kZoomChoices);
    // Ten characters are the length of "Page width" and "Whole page", the longest entries.
    Cb_Zoom->setMinimumContentsLength(10);
    Cb_Zoom->setToolTip(QStringLiteral("Zoom"));
    ToolBar1->addWidget(Cb_Zoom);
    Btn_FitPage = addButton("Btn_FitPage", "report_fit_page", QStringLiteral("Whole Page"),
                            QStringLiteral("Whole Page"));
    Btn_FitWidth = addButton("Btn_FitWidth", "report_fit_width", QStringLiteral("Page Width"),
                             QStringLiteral("Page Width"));
    ToolBar1->addSeparator();
    Btn_Find = addButton("Btn_Find", "search", QStringLiteral("Find"), QStringLiteral("Find Text"),
                         QKeySequence::Find);
    ToolBar1->addSeparator();
    // The page keys are taken together with Ctrl because plain Home and End belong to the page
    // view.
    Btn_First = addButton("Btn_First", "bcard_first", QStringLiteral("First Page"), QStringLiteral("First Page"),
                          QKeySequence(Qt::CTRL | Qt::Key_Home));
    Btn_Prior = addButton("Btn_Prior", "bcard_prior", QStringLiteral("Prior Page"), QStringLiteral("Prior Page"),
                          QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    Edt_Page = new QSpinBox(ToolBar1);
    Edt_Page->setObjectName(QStringLiteral("Edt_Page"));
    Edt_Page->setToolTip(QStringLiteral("Page"));
    // Without this, typing 12 would jump to page 1 first. The value is now reported when the entry
    // is finished.
    Edt_Page->setKeyboardTracking(false);
    Edt_Page->setMinimumWidth(64);
    ToolBar1->addWidget(Edt_Page);
    Lbl_PageCount = new QLabel(ToolBar1);
    Lbl_PageCount->setObjectName(QStringLiteral("Lbl_PageCount"));
    Lbl_PageCount->setContentsMargins(4, 0, 4, 0);
    ToolBar1->addWidget(Lbl_PageCount);
    Btn_Next = addButton("Btn_Next", "bcard_next", QStringLiteral("Next Page"), QStringLiteral("Next Page"),
                         QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    Btn_Last = addButton("Btn_Last", "bcard_last", QStringLiteral("Last Page"), QStringLiteral("Last Page"),
                         QKeySequence(Qt::CTRL | Qt::Key_End));
    ToolBar1->addSeparator();
    Btn_Design = addButton("Btn_Design", "report_design", QStringLiteral("Design"), QStringLiteral("Design"));
    Btn_Design->setEnabled(false); // until a design command is given
    // The expanding empty widget pushes the Close button to the far end of the bar.
    auto* spacer = new QWidget(ToolBar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(spacer);
    Btn_Close = addButton("Btn_Close", "imgview_close", QStringLiteral("&Close"), QStringLiteral("Close"),
                          QKeySequence(), true);

    connect(Btn_Print, &QToolButton::clicked, this, &TFrm_ReportPreview::Btn_PrintClick);
    connect(Btn_PageSetup, &QToolButton::clicked, this, &TFrm_ReportPreview::Btn_PageSetupClick);
    connect(Btn_SavePdf, &QToolButton::clicked, this, &TFrm_ReportPreview::Btn_SavePdfClick);
    connect(Btn_ExportJpeg, &QToolButton::clicked, this, &TFrm_ReportPreview::Btn_ExportJpegClick);
    connect(Btn_ZoomIn, &QToolButton::clicked, this, &TFrm_ReportPreview::Btn_ZoomInClick);
    connect(Btn_ZoomOut, &QToolButton::clicked, this, &TFrm_ReportPreview::Btn_ZoomOutClick);
    connect(Btn_FitPage, &QToolButton::clicked, this, [this] { zoomChosen(QStringLiteral("Whole page")); });
    connect(Btn_FitWidth, &QToolButton::clicked, this, [this] { zoomChosen(QStringLiteral("Page width")); });
    // textActivated comes from a choice by the user, so the text written by updateZoomText() does
    // not come back here.
    connect(Cb_Zoom, &QComboBox::textActivated, this, &TFrm_ReportPreview::zoomChosen);
    connect(Btn_Find, &QToolButton::clicked, this, &TFrm_ReportPreview::Btn_FindClick);
    connect(Btn_First, &QToolButton::clicked, this, [this] { frxPreview->goToPage(0); });
    connect(Btn_Prior, &QToolButton::clicked, this, [this] { frxPreview->goToPage(frxPreview->currentPage() - 1); });
    connect(Btn_Next, &QToolButton::clicked, this, [this] { frxPreview->goToPage(frxPreview->currentPage() + 1); });
    connect(Btn_Last, &QToolButton::clicked, this, [this] { frxPreview->goToPage(frxPreview->pageCount() - 1); });
    // updatePageControls() blocks this signal while it writes, so what arrives is an entry by the
    // user. Page 1 in the box is index 0 in the view.
    connect(Edt_Page, &QSpinBox::valueChanged, this, [this](int page) { frxPreview->goToPage(page - 1); });
    connect(Btn_Close, &QToolButton::clicked, this, &TFrm_ReportPreview::close);
    connect(Btn_Design, &QToolButton::clicked, this, &TFrm_ReportPreview::Btn_DesignClick);
}

// An empty function takes the command away and disables the button. updateCommands() leaves this
// button alone, so a template that gave no pages can still be opened for design.
void TFrm_ReportPreview::setDesignCommand(std::function<void()> command)
{
    m_design = std::move(command);
    Btn_Design->setEnabled(bool(m_design));
}

void TFrm_ReportPreview::Btn_DesignClick()
{
    // The slot is public and can be called without the button, hence the test. The command may
    // replace the report or even release this window before it returns, so nothing may touch the
    // members after the call.
    if (m_design)
        m_design();
}

// Builds the bar hidden and returns it for the constructor to place in the layout. Btn_FindClick()
// shows it.
QWidget* TFrm_ReportPreview::createFindBar()
{
    Pnl_Find = new QWidget(this);
    Pnl_Find->setObjectName(QStringLiteral("Pnl_Find"));
    auto* row = new QHBoxLayout(Pnl_Find);
    row->setContentsMargins(8, 4, 8, 4);
    auto* label = new QLabel(QStringLiteral("Fi&nd:"), Pnl_Find);
    Edt_FindText = new QLineEdit(Pnl_Find);
    Edt_FindText->setObjectName(QStringLiteral("Edt_FindText"));
    Edt_FindText->setClearButtonEnabled(true);
    label->setBuddy(Edt_FindText);
    Chk_MatchCase = new QCheckBox(QStringLiteral("Match &case"), Pnl_Find);
    Chk_MatchCase->setObjectName(QStringLiteral("Chk_MatchCase"));
    Btn_FindNext = new QPushButton(QStringLiteral("Find &Next"), Pnl_Find);
    Btn_FindNext->setObjectName(QStringLiteral("Btn_FindNext"));
    // In a dialog an automatic default button also reacts to Enter. Enter in the find box already
    // searches through returnPressed, and a second press would skip a hit.
    Btn_FindNext->setAutoDefault(false);
    auto* hide = new QToolButton(Pnl_Find);
    hide->setIcon(QIcon(QStringLiteral(":/icons/imgview_close.svg")));
    hide->setAutoRaise(true);
    hide->setToolTip(QStringLiteral("Close the find bar"));
    row->addWidget(label);
    row->addWidget(Edt_FindText, 1);
    row->addWidget(Chk_MatchCase);
    row->addWidget(Btn_FindNext);
    row->addWidget(hide);
    Pnl_Find->hide();

    connect(Edt_FindText, &QLineEdit::returnPressed, this, &TFrm_ReportPreview::Btn_FindNextClick);
    connect(Btn_FindNext, &QPushButton::clicked, this, &TFrm_ReportPreview::Btn_FindNextClick);
    // A mark for the old text means nothing for the new one. Clearing it also makes the next
    // search start from the current page instead of from the old hit.
    connect(Edt_FindText, &QLineEdit::textChanged, this, [this] { frxPreview->clearHit(); });
    // The focus goes back to the pages, since the field that had it is now hidden.
    connect(hide, &QToolButton::clicked, this, [this] {
        Pnl_Find->hide();
        frxPreview->clearHit();
        frxPreview->setFocus();
    });
    // This key belongs to the window, so the last text can be searched again while the bar is
    // hidden. Without a text the bar is opened to ask for one.
    auto* again = new QAction(this);
    again->setShortcut(QKeySequence::FindNext);
    connect(again, &QAction::triggered, this, [this] {
        if (Edt_FindText->text().isEmpty())
            Btn_FindClick();
        else
            Btn_FindNextClick();
    });
    addAction(again);
    return Pnl_Find;
}

// May be called again while the window is open, as the design command does after a save. A null
// report is replaced by an empty one, so m_report is not null afterwards. It is set first because
// the steps below read it.
void TFrm_ReportPreview::setReport(std::shared_ptr<const PreparedReport> report, const QString& loadError)
{
    m_report = report ? std::move(report) : std::make_shared<PreparedReport>();
    const QString name = m_report->reportTemplate().name;
    setWindowTitle(name.isEmpty() ? QStringLiteral("Preview") : QStringLiteral("Preview - %1").arg(name));
    frxPreview->setReport(m_report);
    frxPreview->setMessage(loadError);
    // The lasting part of the status line: the load error if there is one, else the problems of
    // the report joined by "; ". showStatus() falls back to it when it is given no text of its
    // own.
    m_statusBase = loadError.isEmpty() ? m_report->problems().join(QStringLiteral("; ")) : loadError;
    preparePrinter(*m_printer, *m_report);
    updateCommands();
    // Comes last because it rewrites the status line, which needs the new m_statusBase and the new
    // page count of the view.
    updatePageControls();
}

// Switches the commands that make no sense without pages. Zoom, page setup, design and close are
// left as they are.
void TFrm_ReportPreview::updateCommands()
{
    const bool hasPages = !m_report->isEmpty();
    for (QWidget* w : {static_cast<QWidget*>(Btn_Print), static_cast<QWidget*>(Btn_SavePdf),
                       static_cast<QWidget*>(Btn_ExportJpeg), static_cast<QWidget*>(Btn_Find),
                       static_cast<QWidget*>(Btn_First), static_cast<QWidget*>(Btn_Prior),
                       static_cast<QWidget*>(Btn_Next), static_cast<QWidget*>(Btn_Last),
                       static_cast<QWidget*>(Edt_Page)})
        w->setEnabled(hasPages);
}

// Copies the page state of the view into the controls. With five pages and index 2 the box gets
// the range 1 to 5 and the value 3; without pages it gets 0 to 0.
void TFrm_ReportPreview::updatePageControls()
{
    const int count = frxPreview->pageCount();
    const int page = frxPreview->currentPage();
    // setRange() may move the value into the new range, and setValue() changes it again. Either
    // would send the view to a page if the signal got through.
    Edt_Page->blockSignals(true);
    Edt_Page->setRange(count > 0 ? 1 : 0, std::max(count, 0));
    Edt_Page->setValue(count > 0 ? page + 1 : 0);
    Edt_Page->blockSignals(false);
    Lbl_PageCount->setText(QStringLiteral("of %1").arg(count));
    // Turning the page drops a passing message such as "Saved ..." and brings back the lasting
    // status.
    showStatus(QString());
}

// Writes the page position, then either the given text or, when that is empty, m_statusBase. The
// text is not kept, so the next call replaces it.
void TFrm_ReportPreview::showStatus(const QString& text)
{
    QStringList parts;
    const int count = frxPreview->pageCount();
    if (count > 0)
        parts << QStringLiteral("Page %1 of %2").arg(frxPreview->currentPage() + 1).arg(count);
    if (!text.isEmpty())
        parts << text;
    else if (!m_statusBase.isEmpty())
        parts << m_statusBase;
    Lbl_Status->setText(parts.join(QStringLiteral("    ")));
}

void TFrm_ReportPreview::updateZoomText()
{
    Cb_Zoom->blockSignals(true);
    Cb_Zoom->setEditText(QStringLiteral("%1%").arg(std::lround(frxPreview->zoom() * 100)));
    Cb_Zoom->blockSignals(false);
}

// Accepts a list entry or a typed text, without regard to case. " 150 % " is trimmed, loses its
// sign and is trimmed again, which gives 150 and a zoom of 1.5. Texts that are not a number, and
// values of zero or less, leave the zoom alone.
void TFrm_ReportPreview::zoomChosen(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("Page width"), Qt::CaseInsensitive) == 0) {
        frxPreview->setZoomMode(ReportView::ZoomPageWidth);
    } else if (t.compare(QLatin1String("Whole page"), Qt::CaseInsensitive) == 0) {
        frxPreview->setZoomMode(ReportView::ZoomWholePage);
    } else {
        QString digits = t;
        digits.remove(QLatin1Char('%'));
        bool ok = false;
        const double percent = digits.trimmed().toDouble(&ok);
        if (ok && percent > 0)
            frxPreview->setZoom(percent / 100.0);
    }
    // Runs after a refused text too, so the box shows the real zoom again and not what was typed.
    updateZoomText();
}

void TFrm_ReportPreview::Btn_ZoomInClick()
{
    frxPreview->setZoom(frxPreview->zoom() * kZoomStep);
    updateZoomText();
}

void TFrm_ReportPreview::Btn_ZoomOutClick()
{
    frxPreview->setZoom(frxPreview->zoom() / kZoomStep);
    updateZoomText();
}

void TFrm_ReportPreview::Btn_PrintClick()
{
    // The page being looked at goes along as a zero-based index, with the printer that Page Setup
    // also works on, so that settings made there are in place here.
    printReportWithDialog(this, *m_report, *m_printer, frxPreview->currentPage());
}

void TFrm_ReportPreview::Btn_PageSetupClick()
{
    ReportPrintDialogs::current().pageSetup(this, *m_printer);
}

void TFrm_ReportPreview::Btn_SavePdfClick()
{
    // The button is disabled without pages, but the slot is public and can be called directly.
    if (m_report->isEmpty())
        return;
    QString name = Services::prompts().saveFileName(QStringLiteral("Save as PDF"), QString(),
                                                    QStringLiteral("PDF Document (*.pdf)"), QStringLiteral("pdf"));
    // No name means that nothing is to be written, so the command ends without a message.
    if (name.isEmpty())
        return;
    ReportProgressWindow progress(this, QStringLiteral("Save as PDF"), QStringLiteral("Writing page"));
    QString error;
    // The writer reports each step through the callback and gets the answer of the progress window
    // back. On failure the text in error is what the user sees.
    if (!writeReportPdf(*m_report, name, &error,
                        [&progress](int done, int total) { return progress.step(done, total); }))
        ShowMsg(error, kInfo, QStringLiteral("error"));
    else
        showStatus(QStringLiteral("Saved %1").arg(name));
}

// Asks for one name, works out the files the pages will go to, asks once about those that exist,
// and only then writes. The result ends in a message box or in the status line.
void TFrm_ReportPreview::Btn_ExportJpegClick()
{
    if (m_report->isEmpty())
        return;
    QString name = Services::prompts().saveFileName(QStringLiteral("Export to JPEG"), QString(),
                                                    QStringLiteral("JPEG Image File (*.jpg *.jpeg)"),
                                                    QStringLiteral("jpg"));
    if (name.isEmpty())
        return;
    // The file dialog asked about the name chosen; a report of several pages writes other
    // names, and those are asked about here, once for all of them.
    const QStringList names = reportJpegFileNames(name, m_report->pageCount());
    if (names.size() > 1) {
        QStringList existing;
        for (const QString& file : names) {
            if (QFileInfo::exists(file))
                existing << QDir::toNativeSeparators(file);
        }
        if (!existing.isEmpty()) {
            // Keeps the question short: with eight existing files, five are named and the last
            // line reads "... and 3 more".
            constexpr int kListed = 5;
            QString list = QStringList(existing.mid(0, kListed)).join(QLatin1Char('\n'));
            if (existing.size() > kListed)
                list += QStringLiteral("\n... and %1 more").arg(existing.size() - kListed);
            // The list is filled in last. A file name may hold something like %2, which a later
            // arg() would take for a place to fill.
            const QString question
                = existing.size() == 1
                ? QStringLiteral("This file already exists:\n%1\n\nReplace it?").arg(list)
                : QStringLiteral("%1 of the %2 files to be written already exist:\n%3\n\nReplace them?")
                      .arg(existing.size())
                      .arg(names.size())
                      .arg(list);
            // Any answer but yes leaves before the first file is written.
            if (ShowMsg(question, QStringLiteral("Export to JPEG"), QStringLiteral("yesno")) != MsgYes)
                return;
        }
    }
    ReportProgressWindow progress(this, QStringLiteral("Export to JPEG"), QStringLiteral("Exporting page"));
    QString error;
    const QStringList written = exportReportJpeg(*m_report, name, &error,
                                                 [&progress](int done, int total) { return progress.step(done, total); });
    // Success is judged by the error text and not by the number of files, since some pages may
    // have been written before an error.
    if (!error.isEmpty())
        ShowMsg(error, kInfo, QStringLiteral("error"));
    else
        showStatus(written.size() == 1 ? QStringLiteral("Exported %1").arg(written.front())
                                       : QStringLiteral("Exported %1 pages").arg(written.size()));
}

// Also useful while the bar is open: the old text is selected, so typing replaces it.
void TFrm_ReportPreview::Btn_FindClick()
{
    Pnl_Find->show();
    Edt_FindText->setFocus();
    Edt_FindText->selectAll();
}

bool TFrm_ReportPreview::Btn_FindNextClick()
{
    const QString what = Edt_FindText->text();
    if (what.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = Chk_MatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The search goes on from the marked hit. Without one it starts at the page being looked at;
    // on page 4 that is index 3, not the beginning of the report.
    ReportFindHit after = frxPreview->hit().value_or(ReportFindHit{frxPreview->currentPage(), -1, {}});
    std::optional<ReportFindHit> hit = m_report->find(what, after, cs);
    // The second pass starts at the beginning and is not limited to the part already passed, so a
    // text that occurs once is found again at the same place.
    if (!hit) // on from the first page
        hit = m_report->find(what, ReportFindHit{}, cs);
    if (!hit) {
        frxPreview->clearHit();
        showStatus(QStringLiteral("\"%1\" was not found.").arg(what));
        return false;
    }
    frxPreview->showHit(*hit);
    // Removes a "was not found" message left by an earlier search.
    showStatus(QString());
    return true;
}

} // namespace vlm
