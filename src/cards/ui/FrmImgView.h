#pragma once
// The card image viewer: shows a card's picture at its pixel size and lets the user enlarge,
// reduce, fit, turn and grey it, go back to the picture as handed in, and write the shown
// picture to the program's temporary JPEG file or to a file of the user's choice.
//
// The opener creates a viewer for every opening, copies the picture into pubBMP and shows it
// without waiting; the viewer releases itself when closed and hands nothing back.

#include "cards/Bitmap.h"

#include <QImage>
#include <QMainWindow>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vlm {

// The picture area's content: draws the picture centred at its pixel size and asks for at
// least that much room, so the surrounding scroll area scrolls a picture larger than itself.
class TImageBox : public QWidget {
    Q_OBJECT
public:
    explicit TImageBox(QWidget* parent = nullptr);
    void setPicture(const Bitmap24& picture);
    const QImage& picture() const { return m_image; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

class TFrm_ImgView : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrm_ImgView(QWidget* parent = nullptr);

    // The starting picture, filled by the opener before showing; it never changes afterwards.
    Bitmap24 pubBMP;

    // Folder of the temporary file "tmpjpeg.jpg"; the program folder unless set otherwise.
    QString programFolder;
    QString tempJpegPath() const;

    // The picture shown at the moment.
    const Bitmap24& shownPicture() const { return m_shown; }
    // "W:640 H:400" for the shown picture.
    QString sizeText() const;
    // What the status bar shows: a button's hint while the mouse rests on it, else the size text.
    QString statusText() const;
    // The room the picture area gives the picture, without scroll bars.
    QSize pictureAreaSize() const;

    QToolBar* ToolBar1 = nullptr;
    QToolButton* BtnSource = nullptr;
    QToolButton* BtnSave = nullptr;
    QToolButton* BtnSaveAs = nullptr;
    QToolButton* BtnBlackWhite = nullptr;
    QToolButton* BtnFixImage = nullptr;
    QToolButton* BtnRotateLeft = nullptr;
    QToolButton* BtnRotateRight = nullptr;
    QToolButton* ZoomBig = nullptr;
    QToolButton* ZoomSmall = nullptr;
    QToolButton* BtnClose = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TImageBox* Image1 = nullptr;
    QStatusBar* SB = nullptr;
    QMenu* PM1 = nullptr; // the picture's context menu: fixed resampling factors

public Q_SLOTS:
    void FormShow();
    void BtnSourceClick();
    void BtnSaveClick();
    void BtnSaveAsClick();
    void BtnBlackWhiteClick();
    void BtnFixImageClick();
    void BtnRotateLeftClick();
    void BtnRotateRightClick();
    void ZoomBigClick();
    void ZoomSmallClick();
    void BtnCloseClick();
    // One of PM1's items: resamples the shown picture to percent of its size.
    void PM1ZoomClick(int percent);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createToolBar();
    QToolButton* addButton(const char* name, const char* icon, const QString& hint);
    void createPictureArea();
    void createZoomMenu();
    void createStatusBar();

    void showPicture(Bitmap24 picture);
    void writeSizeText();
    void resampleBy(long double factorX, long double factorY);
    bool writeJpegFile(const QString& path);

    Bitmap24 m_shown;
    QLabel* m_sizePanel = nullptr;
    bool m_placed = false;
};

} // namespace vlm
