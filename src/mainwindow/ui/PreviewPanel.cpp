/*
 * Shows the current card in two tabs: a report drawn from a template, and the card's picture. The
 * two are fed separately: showCurrentCard asks for the report to be redrawn through a timer, while
 * the image data set's own change signal refreshes the picture. setCardList and setImageRows
 * supply the data, and loadPreviewTemplate picks the template that drawing, designing and the
 * check for saved templates share. The prepared report is kept so that printing uses the one on
 * view. Turning a picture writes it to a temporary file and then into the image row; saving and
 * viewing work on the picture as the control shows it.
 */
#include "mainwindow/ui/PreviewPanel.h"

#include "cards/JpegCodec.h"
#include "cards/ui/FrmImgView.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/PanelParts.h"
#include "reports/ReportXml.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/ReportPrinting.h"
#include "reports/ui/ReportView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

namespace {
const QString kInfo = QStringLiteral("Information");
constexpr double kZoomInFactor = 1.2;
constexpr double kZoomOutFactor = 0.8;
constexpr int kImageWidth = 312;

// A card holds a few lines of each field: the preview is given at most this much of a value, so
// that a value of a megabyte is not laid out every time its card becomes current.
constexpr int kPreviewTextLength = 2000;

// What the preview shows of a value: texts cut, read from the list no further than that.
QVariant shownValue(const DataSet& cardList, int row, int field)
{
    // The list is asked for the start of the value only, so the limit already applies to the
    // reading. A string of 2000 characters is passed on as it is; one that comes back longer goes
    // through shownText.
    QVariant v = cardList.valueStartAt(row, field, kPreviewTextLength);
    if (v.typeId() == QMetaType::QString && v.toString().size() > kPreviewTextLength)
        return DataSetModel::shownText(v.toString(), kPreviewTextLength);
    return v;
}

ReportData previewData(const DataSet& cardList)
{
    ReportData data;
    // The current card and the listed ones, their texts cut to what the preview can show.
    data.add(currentCardDataSetName(), currentRowSource(cardList, shownValue));
    data.add(listedCardsDataSetName(), listedRowsSource(cardList, shownValue));
    return data;
}

// A tool strip in the look of the panels' heading strips, its controls from the left.
QWidget* makeStrip(const QString& objectName, QWidget* parent, QHBoxLayout** row)
{
    auto* strip = new QWidget(parent);
    strip->setObjectName(objectName);
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#%1 { background: #dde6f0; border-bottom: 1px solid #b7c4d3; }").arg(objectName));
    *row = new QHBoxLayout(strip);
    (*row)->setContentsMargins(4, 2, 4, 2);
    (*row)->setSpacing(2);
    return strip;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The card image control

TCardImage::TCardImage(QWidget* parent)
    : QWidget(parent)
{
}

// A null picture is valid here and empties the control, since paintEvent then draws nothing.
void TCardImage::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void TCardImage::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void TCardImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    // Stretching fills the control without keeping the proportions. A picture 624 pixels wide is
    // squeezed to the control's 312; unstretched it is drawn from the top left corner, and the
    // part beyond 312 is clipped.
    if (m_stretch)
        painter.drawImage(rect(), m_picture);
    else
        painter.drawImage(QPoint(0, 0), m_picture);
}

// ---------------------------------------------------------------------------------------------
// The panel

PreviewPanel::PreviewPanel(QWidget* parent)
    : QWidget(parent)
    , m_report(std::make_shared<PreparedReport>())
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("Pnl_RightBottomRight"));
    // With an interval of 0 the timer fires once control is back in the event loop. Starting it
    // again while it is pending only restarts it, so ten card changes in one run of code lead to
    // one drawing.
    m_redraw = new QTimer(this);
    m_redraw->setSingleShot(true);
    m_redraw->setInterval(0);
    connect(m_redraw, &QTimer::timeout, this, &PreviewPanel::redrawPreview);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    PG_Card = new QTabWidget(this);
    PG_Card->setObjectName(QStringLiteral("PG_Card"));
    // Both page builders use PG_Card as the parent of their page, so the tab widget has to exist
    // before they run.
    TabSheet1 = makeCardInfoPage();
    TabSheet2 = makeCardImagePage();
    PG_Card->addTab(TabSheet1, QStringLiteral("Card Info"));
    PG_Card->addTab(TabSheet2, QStringLiteral("Card Image"));
    layout->addWidget(PG_Card);
}

// Defined here because deleting the printer needs the complete QPrinter type, which this file
// includes.
PreviewPanel::~PreviewPanel() = default;

QWidget* PreviewPanel::makeCardInfoPage()
{
    auto* page = new QWidget(PG_Card);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout* row = nullptr;
    Panel14 = makeStrip(QStringLiteral("Panel14"), page, &row);
    SpeedButton1 = makeIconButton(QStringLiteral("SpeedButton1"), QStringLiteral("imgview_zoom_in"),
                                  QStringLiteral("Zoom In"), Panel14);
    SpeedButton2 = makeIconButton(QStringLiteral("SpeedButton2"), QStringLiteral("imgview_zoom_out"),
                                  QStringLiteral("Zoom Out"), Panel14);
    SpeedButton3 = makeIconButton(QStringLiteral("SpeedButton3"), QStringLiteral("layout"), QString(), Panel14);
    // The button stays in the row's layout, but a hidden widget takes up no room there.
    SpeedButton3->hide();
    Chk_ZoomMode = new QCheckBox(QStringLiteral("Strecth"), Panel14);
    Chk_ZoomMode->setObjectName(QStringLiteral("Chk_ZoomMode"));
    Chk_ZoomMode->setChecked(true);
    CB_BCTemplet = new QComboBox(Panel14);
    CB_BCTemplet->setObjectName(QStringLiteral("CB_BCTemplet"));
    // Entries "Templet 1" to "Templet 5" have the indexes 0 to 4, and the index is what reaches
    // loadPreviewTemplate as its choice.
    for (int i = 1; i <= 5; ++i)
        CB_BCTemplet->addItem(QStringLiteral("Templet %1").arg(i));
    CB_BCTemplet->setCurrentIndex(0);
    SpeedButton9 = makeIconButton(QStringLiteral("SpeedButton9"), QStringLiteral("report_design"),
                                  QStringLiteral("Design"), Panel14);
    SpeedButton10 = makeIconButton(QStringLiteral("SpeedButton10"), QStringLiteral("print"), QStringLiteral("Print"),
                                   Panel14);
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton2);
    row->addWidget(SpeedButton3);
    row->addSpacing(6);
    row->addWidget(Chk_ZoomMode);
    row->addSpacing(6);
    row->addWidget(CB_BCTemplet);
    row->addStretch(1);
    row->addWidget(SpeedButton9);
    row->addWidget(SpeedButton10);
    layout->addWidget(Panel14);

    frxPreview1 = new ReportView(page);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));
    layout->addWidget(frxPreview1, 1);

    // The zoom, design and print buttons have no menu entry: Tab reaches them.
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton9, SpeedButton10})
        b->setFocusPolicy(Qt::TabFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, &PreviewPanel::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &PreviewPanel::SpeedButton2Click);
    connect(SpeedButton9, &QToolButton::clicked, this, &PreviewPanel::SpeedButton9Click);
    connect(SpeedButton10, &QToolButton::clicked, this, &PreviewPanel::SpeedButton10Click);
    // The clicked and activated signals come from the user's actions only, so setting the box or
    // the list from code does not run these slots.
    connect(Chk_ZoomMode, &QCheckBox::clicked, this, &PreviewPanel::Chk_ZoomModeClick);
    connect(CB_BCTemplet, &QComboBox::activated, this, &PreviewPanel::CB_BCTempletChange);
    return page;
}

QWidget* PreviewPanel::makeCardImagePage()
{
    auto* page = new QWidget(PG_Card);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout* row = nullptr;
    Panel19 = makeStrip(QStringLiteral("Panel19"), page, &row);
    Chk_Stretch = new QCheckBox(QStringLiteral("Stretch"), Panel19);
    Chk_Stretch->setObjectName(QStringLiteral("Chk_Stretch"));
    Chk_Stretch->setChecked(true);
    SBtn_Rota270 = makeIconButton(QStringLiteral("SBtn_Rota270"), QStringLiteral("imgview_turn_cw"),
                                  QStringLiteral("Turn Clockwise"), Panel19);
    SBtn_Rota90 = makeIconButton(QStringLiteral("SBtn_Rota90"), QStringLiteral("imgview_turn_ccw"),
                                 QStringLiteral("Turn Counter-clockwise"), Panel19);
    Sbtn_SaveImage = makeIconButton(QStringLiteral("Sbtn_SaveImage"), QStringLiteral("bcard_image_save"),
                                    QStringLiteral("Save Image"), Panel19);
    Sbtn_EditImage = makeIconButton(QStringLiteral("Sbtn_EditImage"), QStringLiteral("bcard_image_view"),
                                    QStringLiteral("View Image"), Panel19);
    row->addWidget(Chk_Stretch);
    row->addSpacing(6);
    row->addWidget(SBtn_Rota270);
    row->addWidget(SBtn_Rota90);
    row->addWidget(Sbtn_SaveImage);
    row->addWidget(Sbtn_EditImage);
    row->addStretch(1);
    layout->addWidget(Panel19);

    auto* area = new QHBoxLayout;
    area->setContentsMargins(0, 0, 0, 0);
    Image1 = new TCardImage(page);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The width is fixed and the stretch after the control takes the rest of the row; only the
    // height follows the window.
    Image1->setFixedWidth(kImageWidth);
    area->addWidget(Image1);
    area->addStretch(1);
    layout->addLayout(area, 1);

    connect(Chk_Stretch, &QCheckBox::clicked, this, &PreviewPanel::Chk_StretchClick);
    connect(SBtn_Rota270, &QToolButton::clicked, this, &PreviewPanel::SBtn_Rota270Click);
    connect(SBtn_Rota90, &QToolButton::clicked, this, &PreviewPanel::SBtn_Rota90Click);
    connect(Sbtn_SaveImage, &QToolButton::clicked, this, &PreviewPanel::Sbtn_SaveImageClick);
    connect(Sbtn_EditImage, &QToolButton::clicked, this, &PreviewPanel::Sbtn_EditImageClick);
    return page;
}

// The panel does not own the list. Until this is called the pointer is null, and drawPreview
// treats that as having no card.
void PreviewPanel::setCardList(const DataSet* cardList) { m_cardList = cardList; }

// The function is asked at each refresh, because the image rows alone do not tell whether the card
// list still has a card. It may be empty, in which case the image rows decide alone.
void PreviewPanel::setImageRows(DataSet* images, std::function<bool()> listHasCards)
{
    m_images = images;
    m_listHasCards = std::move(listHasCards);
    connect(m_images, &DataSet::dataChange, this, &PreviewPanel::Ds_BCImageDataChange);
}

// ---------------------------------------------------------------------------------------------
// "Card Info"

void PreviewPanel::loadPreviewTemplate(int choice)
{
    // The path is kept beside the loaded template: the designer opens it, and templatesSaved
    // compares saved files with it.
    m_templatePath = reportTemplatePath(cardPreviewTemplate(choice));
    m_template = loadReportFile(m_templatePath, &m_loadError);
    // Drawn at once, not through the timer, so an exception from the drawing reaches the caller
    // here, whereas redrawPreview swallows it.
    drawPreview();
}

void PreviewPanel::drawPreview()
{
    // This drawing already covers any request still waiting in the timer, which would otherwise
    // draw the same card twice.
    m_redraw->stop();
    // No current card, nothing drawn: a card that is gone must not stay in sight.
    const bool hasCard = m_cardList && m_cardList->isOpen() && !m_cardList->isEmpty();
    // The report carries the date of the moment it is drawn. Without a card the report is an empty
    // one, never a null pointer, which lets the print command test it directly.
    auto report = hasCard
        ? std::make_shared<const PreparedReport>(m_template, previewData(*m_cardList), Services::clock().now().date())
        : std::make_shared<const PreparedReport>();
    m_report = report;
    frxPreview1->setReport(report);
    // The load message is passed on with or without a card, so a template problem does not depend
    // on the list having rows.
    frxPreview1->setMessage(m_loadError);
}

void PreviewPanel::showCurrentCard()
{
    // Drawn once the list has settled: a reload that then finds the card again, or a key held
    // down, draws once.
    m_redraw->start();
}

void PreviewPanel::redrawPreview()
{
    // This runs from the timer, and Qt does not support exceptions passing through its event loop.
    // drawPreview replaces the kept report only after the new one is complete, so a failure while
    // preparing it leaves the old one both in the view and ready to print.
    try {
        drawPreview();
    } catch (...) {
        // The old preview stays; a click in the list is no place for an error message.
    }
}

void PreviewPanel::SpeedButton1Click()
{
    // The step starts from the view's present zoom, not from the last value stored here, so a zoom
    // set by the view's mode is respected. In and out do not cancel: 1.0 becomes 1.2 and then
    // 0.96.
    CurZoomint = frxPreview1->zoom() * kZoomInFactor;
    frxPreview1->setZoom(CurZoomint);
}

void PreviewPanel::SpeedButton2Click()
{
    CurZoomint = frxPreview1->zoom() * kZoomOutFactor;
    frxPreview1->setZoom(CurZoomint);
}

void PreviewPanel::Chk_ZoomModeClick()
{
    frxPreview1->setZoomMode(Chk_ZoomMode->isChecked() ? ReportView::ZoomWholePage : ReportView::ZoomDefault);
}

void PreviewPanel::CB_BCTempletChange(int index)
{
    if (index < 0)
        return;
    loadPreviewTemplate(index);
}

void PreviewPanel::SpeedButton9Click()
{
    // The designer works on the cards as they are, whole.
    ReportData cards;
    // Without a list the designer still opens, with no card data. Its list of saved files goes to
    // templatesSaved, so a change to the template in use is picked up.
    if (m_cardList)
        cards = cardReportData(*m_cardList);
    templatesSaved(designReport(window(), m_templatePath, cards));
}

void PreviewPanel::templatesSaved(const QStringList& files)
{
    // Both sides are made absolute, so a relative and an absolute path to one file match. The main
    // window's design commands pass their saved files here too, and those may have nothing to do
    // with the preview.
    const QString shown = QFileInfo(m_templatePath).absoluteFilePath();
    for (const QString& file : files) {
        if (!m_templatePath.isEmpty() && QFileInfo(file).absoluteFilePath() == shown) {
            // The next drawing uses it; the card drawn now stays until then.
            m_template = loadReportFile(m_templatePath, &m_loadError);
            return;
        }
    }
}

void PreviewPanel::SpeedButton10Click()
{
    // The constructor puts an empty report here, so the pointer can be followed even before the
    // first drawing.
    if (m_report->isEmpty())
        return;
    // Printing takes the prepared report on view and does not read the cards again, so long texts
    // are cut on paper as they are in the preview.
    preparePrinter(*m_printer, *m_report);
    printReportWithDialog(window(), *m_report, *m_printer, frxPreview1->currentPage());
}

// ---------------------------------------------------------------------------------------------
// "Card Image"

Bitmap24 PreviewPanel::shownPicture() const { return Bitmap24::fromImage(Image1->picture()); }

// The name is fixed, so each turn replaces the file of the one before.
QString PreviewPanel::turnedPictureFile() const
{
    return shared().TempFolder + QStringLiteral("tmpscanimage.jpg");
}

void PreviewPanel::Ds_BCImageDataChange()
{
    // Nothing of an earlier card may stay in sight: no card, no image row or an empty
    // picture all leave the control empty.
    if (!m_images || !m_images->isOpen() || m_images->isEmpty() || (m_listHasCards && !m_listHasCards())) {
        Image1->clear();
        return;
    }
    // The null test and the length test both matter: a column may hold a value that is present but
    // has no bytes, and there is nothing to decode in either case.
    const QVariant bytes = m_images->value(QStringLiteral("BcImage"));
    if (bytes.isNull() || bytes.toByteArray().isEmpty()) {
        Image1->clear();
        return;
    }
    // Bytes that cannot be decoded give no picture. The null image set in its place clears the
    // control, so the previous card's picture does not remain.
    const std::optional<Bitmap24> picture = decodeJpeg(bytes.toByteArray());
    Image1->setPicture(picture ? picture->toImage() : QImage());
}

void PreviewPanel::Chk_StretchClick() { Image1->setStretch(Chk_Stretch->isChecked()); }

// Angles count counter-clockwise, so the clockwise quarter turn is 270 and the other button passes
// 90.
void PreviewPanel::SBtn_Rota270Click() { turnImage(270); }

void PreviewPanel::SBtn_Rota90Click() { turnImage(90); }

// Turns the picture on view, writes it as JPEG and stores that file's bytes in the current image
// row. JPEG is lossy and each turn encodes afresh, so four quarter turns bring back the position
// but not necessarily the same pixels.
void PreviewPanel::turnImage(int angle)
{
    // An open data set with a current row is required as well as a picture, because edit() and
    // post() below change that row.
    if (!Image1->hasPicture() || !m_images || !m_images->isOpen() || m_images->isEmpty())
        return;
    const Bitmap24 turned = RotateBmp(shownPicture(), angle, 0);
    Image1->setPicture(turned.toImage());
    QString error;
    const QByteArray jpeg = encodeJpeg(turned, kJpegQuality, &error);
    const QString path = turnedPictureFile();
    QSaveFile file(path);
    // The order of the tests matters: an encoding that failed never opens the file, and commit()
    // comes last. QSaveFile replaces the target only on commit, so a failure before that leaves an
    // earlier file as it was.
    if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        // The encoder's own text is preferred; when it is empty the fault lies with the file, and
        // the file's error is shown. The image row is not touched in this case.
        ShowMsg(QStringLiteral("The turned picture cannot be written to %1: %2")
                    .arg(path, error.isEmpty() ? file.errorString() : error),
                kInfo, QStringLiteral("error"));
        return;
    }
    // The column is loaded from the file just written, so what is stored is what a later
    // look at the file shows.
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return;
    // The new bytes go in between edit() and post(), and this point is reached only after the file
    // has been written and opened again.
    m_images->edit();
    m_images->setValue(QStringLiteral("BcImage"), written.readAll());
    m_images->post();
}

// Saves the picture on view, encoded again, and not the bytes stored in the row. The stretch
// setting has no effect, since it changes only the painting.
void PreviewPanel::Sbtn_SaveImageClick()
{
    if (!Image1->hasPicture())
        return;
    QString name = Services::prompts().saveFileName(QStringLiteral("Save Image to ..."), QString(),
                                                    QStringLiteral("JPEG Image File (*.jpeg *.jpg)"),
                                                    QStringLiteral("jpg"));
    // An empty name means that no file was chosen, and the command ends without a message.
    if (name.isEmpty())
        return;
    QString error;
    const QByteArray jpeg = encodeJpeg(shownPicture(), kJpegQuality, &error);
    // A name without an extension of its own gets ".jpg"; a full stop in a folder's name
    // is no extension.
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QStringLiteral(".jpg");
    // By now "my.cards/scan" has become "my.cards/scan.jpg", while "scan.v2" keeps its name
    // because it already contains a full stop. The data is JPEG whatever the extension says.
    QSaveFile file(name);
    if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
        ShowMsg(QStringLiteral("The picture cannot be saved to %1: %2").arg(name, error.isEmpty() ? file.errorString() : error),
                kInfo, QStringLiteral("error"));
}

void PreviewPanel::Sbtn_EditImageClick()
{
    // The viewer is a child of the top-level window, which deletes it at the latest when it is
    // itself destroyed. It needs the heap because show() returns at once and the viewer outlives
    // this method.
    auto* viewer = new TFrm_ImgView(window());
    try {
        // Unlike turning and saving, viewing does not ask for a picture first, and a failed
        // conversion does not keep the viewer from opening.
        viewer->pubBMP = shownPicture();
    } catch (...) {
        viewer->pubBMP = Bitmap24(); // the viewer opens with an empty picture
    }
    viewer->show();
}

} // namespace vlm
