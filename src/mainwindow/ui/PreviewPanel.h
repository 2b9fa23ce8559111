#pragma once
// Lower right corner of the main window: the page control with the card preview ("Card Info")
// and the card's scanned image ("Card Image").
//
// "Card Info" draws the current card of the list with one of five preview templates, at a zoom
// the user sets or fitted to the page ("Strecth"), and prints it. It follows the list: a move,
// a search, a reload after an edit and an emptied list (nothing drawn) all show at once.
//
// "Card Image" shows the picture of the current card's image row, turns it a quarter either
// way (storing the turned picture at once), saves it as a JPEG file and opens it in the image
// viewer.

#include "cards/Bitmap.h"
#include "reports/ReportEngine.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPrinter;
class QTabWidget;
class QTimer;
class QToolButton;

namespace vlm {

class DataSet;
class ReportView;

// The card image control: the picture stretched to the control's size, or at its own size
// from the top left corner.
class TCardImage : public QWidget {
    Q_OBJECT
public:
    explicit TCardImage(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    void clear() { setPicture(QImage()); }
    bool hasPicture() const { return !m_picture.isNull(); }
    const QImage& picture() const { return m_picture; }
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    bool m_stretch = true;
};

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);
    ~PreviewPanel() override;

    // The card list the preview draws from, and the current card's image rows with the test
    // whether the list holds any card. Set once by the main window.
    void setCardList(const DataSet* cardList);
    void setImageRows(DataSet* images, std::function<bool()> listHasCards);

    // Loads the preview template of a choice (0 .. 4) and draws the current card with it.
    void loadPreviewTemplate(int choice);
    // Draws the current card again with the loaded template.
    void drawPreview();
    // The same, where a failure leaves the old preview (a move in the list is no place for an
    // error message).
    void redrawPreview();
    // Draws the list's current card (nothing when the list has none) as soon as the list has
    // settled; several calls in a row draw once.
    void showCurrentCard();
    // Templates the report designer saved: when the preview's own is among them, it is read
    // again for the next drawing (the preview shown stays until then).
    void templatesSaved(const QStringList& files);

    // The prepared preview report, and why its template could not be read (empty when it was).
    std::shared_ptr<const PreparedReport> previewReport() const { return m_report; }
    QString previewTemplatePath() const { return m_templatePath; }
    QString previewLoadError() const { return m_loadError; }

    // The picture the image page shows, as a bitmap (empty when none).
    Bitmap24 shownPicture() const;
    // Where a turned picture is written before it is stored.
    QString turnedPictureFile() const;
    // The printer of the preview's print command; kept for the run.
    QPrinter& printer() { return *m_printer; }

    QTabWidget* PG_Card = nullptr;
    QWidget* TabSheet1 = nullptr; // "Card Info"
    QWidget* TabSheet2 = nullptr; // "Card Image"

    // "Card Info"
    QWidget* Panel14 = nullptr;
    QToolButton* SpeedButton1 = nullptr;  // zoom in
    QToolButton* SpeedButton2 = nullptr;  // zoom out
    QToolButton* SpeedButton3 = nullptr;  // hidden
    QToolButton* SpeedButton9 = nullptr;  // design
    QToolButton* SpeedButton10 = nullptr; // print
    QCheckBox* Chk_ZoomMode = nullptr;
    QComboBox* CB_BCTemplet = nullptr;
    ReportView* frxPreview1 = nullptr;
    double CurZoomint = 1.0; // the zoom last set by the zoom buttons

    // "Card Image"
    QWidget* Panel19 = nullptr;
    QCheckBox* Chk_Stretch = nullptr;
    QToolButton* SBtn_Rota270 = nullptr;
    QToolButton* SBtn_Rota90 = nullptr;
    QToolButton* Sbtn_SaveImage = nullptr;
    QToolButton* Sbtn_EditImage = nullptr;
    TCardImage* Image1 = nullptr;

    // The JPEG quality the image page stores and saves with.
    static constexpr int kJpegQuality = 90;

public Q_SLOTS:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void Chk_ZoomModeClick();
    void CB_BCTempletChange(int index);
    void Chk_StretchClick();
    void SBtn_Rota270Click();
    void SBtn_Rota90Click();
    void Sbtn_SaveImageClick();
    void Sbtn_EditImageClick();
    void Ds_BCImageDataChange();

private:
    QWidget* makeCardInfoPage();
    QWidget* makeCardImagePage();
    void turnImage(int angle);

    const DataSet* m_cardList = nullptr;
    DataSet* m_images = nullptr;
    std::function<bool()> m_listHasCards;
    ReportTemplate m_template; // the loaded preview template
    QString m_templatePath;
    QString m_loadError;
    std::shared_ptr<const PreparedReport> m_report;
    QTimer* m_redraw = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace vlm
