#include "cards/ui/FrmImgView.h"

#include "cards/JpegCodec.h"
#include "foundation/ProgramFolder.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/WheelGuard.h"
#include "foundation/ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace vlm {

namespace {

constexpr int kJpegQuality = 80;
const char* const kTempJpegName = "tmpjpeg.jpg";

// A resampling step that would give a picture larger than this does nothing: the factors of
// the pop-up menu could otherwise ask for gigabytes.
constexpr long long kMaxShownPixels = 1ll << 26;

constexpr int kSavedMessageMs = 10000;

constexpr int kZoomPercents[] = {25, 50, 75, 100, 150, 200, 400};

} // namespace

// ---------------------------------------------------------------------------------------------
// Picture area

TImageBox::TImageBox(QWidget* parent)
    : QWidget(parent)
{
    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
}

void TImageBox::setPicture(const Bitmap24& picture)
{
    m_image = picture.toImage();
    updateGeometry();
    update();
}

QSize TImageBox::sizeHint() const { return m_image.isNull() ? QSize(0, 0) : m_image.size(); }

QSize TImageBox::minimumSizeHint() const { return sizeHint(); }

void TImageBox::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint((width() - m_image.width()) / 2, (height() - m_image.height()) / 2), m_image);
}

// ---------------------------------------------------------------------------------------------
// Window

TFrm_ImgView::TFrm_ImgView(QWidget* parent)
    : QMainWindow(parent)
    , programFolder(vlm::programFolder())
{
    setObjectName(QStringLiteral("Frm_ImgView"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Business Card Image View "));
    createToolBar();
    createPictureArea();
    createZoomMenu();
    createStatusBar();
    keepWheelForFocusedFields(this); // the wheel scrolls the picture
    resize(780, 560);
}

QToolButton* TFrm_ImgView::addButton(const char* name, const char* icon, const QString& hint)
{
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QString::fromUtf8(name));
    button->setIcon(QIcon(QStringLiteral(":/icons/imgview_%1.svg").arg(QString::fromUtf8(icon))));
    button->setIconSize(ToolBar1->iconSize());
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(button);
    return button;
}

void TFrm_ImgView::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    BtnSource = addButton("BtnSource", "source", QStringLiteral("Show Fact Image"));
    BtnSave = addButton("BtnSave", "save", QStringLiteral("Save Image"));
    BtnSaveAs = addButton("BtnSaveAs", "save_as", QStringLiteral("Save As ..."));
    ToolBar1->addSeparator();
    BtnBlackWhite = addButton("BtnBlackWhite", "black_white", QStringLiteral("Black/White Image"));
    BtnFixImage = addButton("BtnFixImage", "fit", QStringLiteral("Fit to Window"));
    ToolBar1->addSeparator();
    BtnRotateLeft = addButton("BtnRotateLeft", "turn_ccw", QStringLiteral("Rotate Left"));
    BtnRotateRight = addButton("BtnRotateRight", "turn_cw", QStringLiteral("Rotate Right"));
    ToolBar1->addSeparator();
    ZoomBig = addButton("ZoomBig", "zoom_in", QString());
    ZoomSmall = addButton("ZoomSmall", "zoom_out", QString());
    ToolBar1->addSeparator();
    BtnClose = addButton("BtnClose", "close", QString());

    connect(BtnSource, &QToolButton::clicked, this, &TFrm_ImgView::BtnSourceClick);
    connect(BtnSave, &QToolButton::clicked, this, &TFrm_ImgView::BtnSaveClick);
    connect(BtnSaveAs, &QToolButton::clicked, this, &TFrm_ImgView::BtnSaveAsClick);
    connect(BtnBlackWhite, &QToolButton::clicked, this, &TFrm_ImgView::BtnBlackWhiteClick);
    connect(BtnFixImage, &QToolButton::clicked, this, &TFrm_ImgView::BtnFixImageClick);
    connect(BtnRotateLeft, &QToolButton::clicked, this, &TFrm_ImgView::BtnRotateLeftClick);
    connect(BtnRotateRight, &QToolButton::clicked, this, &TFrm_ImgView::BtnRotateRightClick);
    connect(ZoomBig, &QToolButton::clicked, this, &TFrm_ImgView::ZoomBigClick);
    connect(ZoomSmall, &QToolButton::clicked, this, &TFrm_ImgView::ZoomSmallClick);
    connect(BtnClose, &QToolButton::clicked, this, &TFrm_ImgView::BtnCloseClick);
}

void TFrm_ImgView::createPictureArea()
{
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true); // the picture widget fills the area when it is smaller
    Image1 = new TImageBox;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollBox1->setWidget(Image1);
    setCentralWidget(ScrollBox1);
}

void TFrm_ImgView::createZoomMenu()
{
    PM1 = new QMenu(this);
    PM1->setObjectName(QStringLiteral("PM1"));
    for (int percent : kZoomPercents) {
        QAction* item = PM1->addAction(QStringLiteral("%1%").arg(percent));
        item->setObjectName(QStringLiteral("PM1_%1").arg(percent));
        connect(item, &QAction::triggered, this, [this, percent] { PM1ZoomClick(percent); });
    }
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PM1->popup(Image1->mapToGlobal(at)); });
}

void TFrm_ImgView::createStatusBar()
{
    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setSizeGripEnabled(true);
    // The one panel. Hints of the tool buttons cover it while the mouse rests on a button
    // (status tips shown as temporary messages) and uncover it again when the mouse leaves.
    m_sizePanel = new QLabel(SB);
    m_sizePanel->setObjectName(QStringLiteral("SB_Panel0"));
    m_sizePanel->setContentsMargins(4, 0, 4, 0); // in line with the hints, which have a margin of their own
    SB->addWidget(m_sizePanel, 1);
    setStatusBar(SB);
}

// ---------------------------------------------------------------------------------------------
// State and helpers

QString TFrm_ImgView::tempJpegPath() const
{
    return QDir(programFolder).filePath(QString::fromLatin1(kTempJpegName));
}

QString TFrm_ImgView::sizeText() const
{
    return QStringLiteral("W:%1 H:%2").arg(m_shown.width).arg(m_shown.height);
}

QString TFrm_ImgView::statusText() const
{
    const QString hint = SB->currentMessage();
    return hint.isEmpty() ? m_sizePanel->text() : hint;
}

QSize TFrm_ImgView::pictureAreaSize() const { return ScrollBox1->maximumViewportSize(); }

void TFrm_ImgView::showPicture(Bitmap24 picture)
{
    m_shown = std::move(picture);
    Image1->setPicture(m_shown);
}

void TFrm_ImgView::writeSizeText() { m_sizePanel->setText(sizeText()); }

// The new size is each side times its factor, rounded to the nearest integer with halves to
// the even neighbour. A step that would leave no picture, or a huge one, does nothing.
void TFrm_ImgView::resampleBy(long double factorX, long double factorY)
{
    if (m_shown.isEmpty())
        return;
    const long long width = roundHalfEven(m_shown.width * factorX);
    const long long height = roundHalfEven(m_shown.height * factorY);
    if (width < 1 || height < 1 || width * height > kMaxShownPixels)
        return;
    showPicture(StretchBitmap(m_shown, int(width), int(height)));
    writeSizeText();
}

bool TFrm_ImgView::writeJpegFile(const QString& path)
{
    QString error;
    const QByteArray jpeg = encodeJpeg(m_shown, kJpegQuality, &error);
    if (jpeg.isEmpty()) {
        ShowMsg(error, QStringLiteral("Information"), QStringLiteral("error"));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        ShowMsg(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()),
                QStringLiteral("Information"), QStringLiteral("error"));
        return false;
    }
    // The file is written without a window opening; the status bar says where it went.
    SB->showMessage(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(path)), kSavedMessageMs);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrm_ImgView::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar is shown again by the system; only the opener's
    // show hands in a picture.
    if (event->spontaneous())
        return;
    // The first time at the size the user last gave it, else centred on its opener; every
    // time wholly on the screen.
    // The picture is handed in once: a viewer shown again (when its opener goes) keeps what
    // the user made of it.
    if (!m_placed) {
        m_placed = true;
        if (!restorePlacement(this, objectName()))
            placeCentred(this);
        FormShow();
    } else {
        keepOnScreen(this);
    }
}

void TFrm_ImgView::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        savePlacement(this, objectName());
    QMainWindow::hideEvent(event);
}

void TFrm_ImgView::FormShow()
{
    showPicture(pubBMP);
    writeSizeText();
}

void TFrm_ImgView::BtnSourceClick()
{
    showPicture(pubBMP);
    writeSizeText();
}

void TFrm_ImgView::BtnSaveClick() { writeJpegFile(tempJpegPath()); }

void TFrm_ImgView::BtnSaveAsClick()
{
    QString name = Services::prompts().saveFileName(QStringLiteral("Save Image to ..."), QString(),
                                                    QStringLiteral("JPEG Image File (*.jpg *.jpeg)"),
                                                    QStringLiteral("jpg"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    writeJpegFile(name);
}

void TFrm_ImgView::BtnBlackWhiteClick()
{
    Bitmap24 grey = m_shown;
    MakeGrayBitmap(grey);
    showPicture(std::move(grey));
}

void TFrm_ImgView::BtnFixImageClick()
{
    if (m_shown.isEmpty())
        return;
    const QSize area = pictureAreaSize();
    const long double f = std::min(static_cast<long double>(area.width()) / m_shown.width,
                                   static_cast<long double>(area.height()) / m_shown.height);
    resampleBy(f, f);
}

// Turning right is a quarter turn clockwise, 270 degrees of the turning routine (which counts
// counter-clockwise): the picture's top edge becomes its right edge.
void TFrm_ImgView::BtnRotateRightClick()
{
    showPicture(RotateBmp(m_shown, 270, 0));
    writeSizeText();
}

// Turning left is a quarter turn counter-clockwise, 90 degrees: the top edge becomes the left
// edge.
void TFrm_ImgView::BtnRotateLeftClick()
{
    showPicture(RotateBmp(m_shown, 90, 0));
    writeSizeText();
}

// Only while the picture is narrower and lower than the screen the window is on (both in the
// screen's own units, the units the picture is drawn in).
void TFrm_ImgView::ZoomBigClick()
{
    const QScreen* s = screen();
    if (!s)
        return;
    const QSize screenSize = s->geometry().size();
    if (m_shown.width < screenSize.width() && m_shown.height < screenSize.height())
        resampleBy(1.25L, 1.25L);
}

void TFrm_ImgView::ZoomSmallClick()
{
    if (m_shown.width >= 300 && m_shown.height >= 200)
        resampleBy(0.75L, 0.75L);
}

void TFrm_ImgView::PM1ZoomClick(int percent)
{
    const long double f = percent / 100.0L;
    resampleBy(f, f);
}

void TFrm_ImgView::BtnCloseClick() { close(); }

} // namespace vlm
