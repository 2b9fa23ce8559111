#pragma once
// A report template open in the report designer: the template, the page in view, the selected
// bands or objects, and every change as one step of an undo history. The designer's window
// only shows the document and turns mouse and keys into the changes below; everything a
// change does to the template is here, without widgets, so it can be tested directly.
//
// Lengths are millimetres. Positions of objects are kept to a hundredth of a millimetre, so
// that what the designer holds is exactly what the file reads back.

#include "reports/ReportTemplate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QUndoStack;

namespace vlm {

// A band of the page in view, or an object on one of its bands.
struct ReportItemRef {
    int band = -1;
    int object = -1; // -1: the band itself
    bool isBand() const { return band >= 0 && object < 0; }
    bool isObject() const { return band >= 0 && object >= 0; }
    auto operator<=>(const ReportItemRef&) const = default;
};

enum class ReportAlignment { Left, HCenter, Right, Top, VCenter, Bottom };

// A paper size the page set-up offers by name, given upright (narrow side first).
struct ReportPaperSize {
    QString name;
    QSizeF size; // mm
};
// A4, Letter, business card and DL envelope.
const QList<ReportPaperSize>& reportPaperSizes();
// The name of the paper a page of this size is printed on, either way round; empty when no
// named size fits (a custom size).
QString reportPaperName(const QSizeF& size);

// What the page set-up changes: the paper, the margins and the label layout (columns, their
// width and gaps, and the height of the data band, which decides the rows).
struct ReportPageSetup {
    double width = 210;
    double height = 297;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    int columns = 1;
    double columnWidth = 0; // 0: the printable width shared by the columns
    double columnGap = 0;
    double rowGap = 0;
    ReportColumnOrder columnOrder = ReportColumnOrder::Across;
    double dataBandHeight = 0; // 0 when the page has no data band
    bool operator==(const ReportPageSetup&) const = default;
};
ReportPageSetup pageSetupOf(const ReportPage& page);
// Why the set-up cannot be used on the page (the margins or gaps leave no room, a size out of
// range); empty when it can.
QString checkPageSetup(const ReportPage& page, const ReportPageSetup& setup);
void applyPageSetup(ReportPage& page, const ReportPageSetup& setup);
// The rows of labels the set-up gives on the page, and the data band height that gives a
// number of rows exactly (rounded down to a hundredth of a millimetre); 0 when no height does.
int pageSetupRows(const ReportPage& page, const ReportPageSetup& setup);
double dataBandHeightForRows(const ReportPage& page, const ReportPageSetup& setup, int rows);

// A length rounded to a hundredth of a millimetre, the designer's finest step.
double roundMm(double mm);
// The nearest line of a grid of the given step.
double snapToGrid(double mm, double step);
// The next grid line past value in the direction of sign (+1 or -1).
double nextGridLine(double mm, double step, int sign);

// The page's bands in the order they stand on the sheet (background, page header, data, page
// footer), as indexes into page.bands.
QList<int> bandsInPlaceOrder(const ReportPage& page);

class ReportDesignDocument : public QObject {
    Q_OBJECT
public:
    explicit ReportDesignDocument(QObject* parent = nullptr);
    ~ReportDesignDocument() override;

    // A new report: one A4 portrait page with margins of 10 mm and a data band on the current
    // card, named after nothing.
    static ReportTemplate newReport();
    // The font of new text and field objects: Arial of 13 pixels at 96 pixels to the inch.
    static ReportFont defaultFont();

    // Starts over with a report (a report without pages gets the page of a new one). The undo
    // history is cleared and the report counts as saved.
    void setReport(ReportTemplate report);
    const ReportTemplate& report() const { return m_report; }
    // The file the report was read from or last saved to; empty for a report that has none.
    QString fileName() const { return m_report.fileName; }
    bool isModified() const;
    QUndoStack* undoStack() const { return m_undo; }

    // Writes the report to path in one step, after checking that the text written reads back
    // as this report; the old file stays whole when anything fails. On success path becomes
    // the report's file and the report counts as saved.
    bool save(const QString& path, QString* error = nullptr);

    // The page in view.
    int pageIndex() const { return m_page; }
    void setPageIndex(int page);
    const ReportPage& page() const { return m_report.pages[size_t(m_page)]; }
    const ReportBand& band(int band) const { return page().bands[size_t(band)]; }
    const ReportObject& object(const ReportItemRef& ref) const;

    // Where things stand on the page in view, in mm from the paper's corner: a band, and an
    // object (a line's box may be empty; lines are the box's diagonal from geometry's corners).
    QRectF bandRect(int band) const;
    QRectF itemRect(const ReportItemRef& ref) const;
    // Every band and object of the page in view in reading order: each band, then its objects.
    QList<ReportItemRef> items() const;
    // The band whose area holds the point (the background only where no other band is); -1
    // when none does.
    int bandAt(const QPointF& mm) const;
    // The object drawn on top at the point, with tolerance mm of slack (lines are thin); the
    // band there when no object is; an invalid ref outside every band.
    ReportItemRef itemAt(const QPointF& mm, double tolerance = 0) const;
    // The objects lying wholly inside the rectangle.
    QList<ReportItemRef> objectsWithin(const QRectF& mm) const;

    // The selection: objects of the page in view, or one band, or nothing.
    QList<ReportItemRef> selection() const { return m_selection; }
    QList<ReportItemRef> selectedObjects() const;
    int selectedBand() const; // -1 unless a band is selected
    void setSelection(QList<ReportItemRef> items);
    // The band new and pasted objects go to: the selected band, the band of the first selected
    // object, else the data band, else the first band; -1 when the page has none.
    int targetBand() const;

    // Changes. Each is one step of the undo history and answers false (and changes nothing)
    // when it would leave the report as it was.

    // Any change of the template; the selection after it may be given.
    bool change(const QString& what, const std::function<void(ReportTemplate&)>& edit);
    bool change(const QString& what, const std::function<void(ReportTemplate&)>& edit,
                const QList<ReportItemRef>& selectionAfter, int mergeKey = 0);
    // Moves the selected objects by delta; with toOtherBands an object whose middle ends up
    // on another band moves onto that band. A selected band is not moved.
    bool moveSelection(const QPointF& delta, bool toOtherBands = false, int mergeKey = 0);
    // Makes the selected objects wider and taller by delta (a line's end point moves), never
    // below zero; a selected band grows taller by delta's height.
    bool resizeSelection(const QSizeF& delta, int mergeKey = 0);
    // Gives an object a new geometry in its band's coordinates.
    bool setObjectGeometry(const ReportItemRef& ref, const QRectF& geometry);
    // Changes every selected object; edit itself leaves alone what does not apply to a kind.
    bool editObjects(const QString& what, const std::function<void(ReportObject&)>& edit, int mergeKey = 0);
    // Changes a band of the page in view.
    bool editBand(int band, const QString& what, const std::function<void(ReportBand&)>& edit);
    // Adds an object to a band; it becomes the selection. Invalid ref when there is no such band.
    ReportItemRef insertObject(int band, ReportObject object);
    // Deletes the selected objects, or the selected band with its objects.
    bool deleteSelection();
    // Lines the selected objects up: two or more along the box around them, one along its band.
    bool align(ReportAlignment alignment);
    // Spaces three or more selected objects evenly between the outermost two.
    bool distribute(Qt::Orientation orientation);
    // Draws the selected objects last (on top) or first (below the others).
    bool bringToFront();
    bool sendToBack();
    // Adds a band of a kind the page lacks (a data band on dataSet); it becomes the selection.
    bool addBand(ReportBandKind kind, const QString& dataSet = QString());
    bool setPageSetup(const ReportPageSetup& setup, QString* error = nullptr);
    // Adds a page like the one in view (paper and margins, no bands but a data band on the
    // current card) after it and shows it; deletes the page in view unless it is the only one.
    bool addPage();
    bool deletePage();

    // The selected objects as text for the clipboard, and pasting such text onto a band (the
    // pasted objects become the selection and stand a little apart from identical ones).
    static QString clipboardMimeType();
    QByteArray copySelection() const;
    bool paste(const QByteArray& data, int band);

    // A name for a new object of a kind ("Text3", or the field's own name) that no object of
    // the report has yet.
    QString uniqueName(const ReportObject& object) const;

Q_SIGNALS:
    // The template changed (also by undo and redo).
    void changed();
    void selectionChanged();
    // Another page is in view.
    void pageChanged();
    // Saved or changed away from the saved state.
    void modifiedChanged(bool modified);

private:
    friend class ReportDesignCommand;
    void restore(const ReportTemplate& report, int page, const QList<ReportItemRef>& selection);
    QList<ReportItemRef> validSelection(QList<ReportItemRef> items) const;
    QPointF bandOrigin(int band) const;

    ReportTemplate m_report;
    int m_page = 0;
    QList<ReportItemRef> m_selection;
    QUndoStack* m_undo = nullptr;
};

// Merge keys: steps of the same key on the same selection, made one after the other, are
// undone together (a run of arrow key presses, a word typed into a text).
inline constexpr int kMergeKeyMove = 1;
inline constexpr int kMergeKeyResize = 2;
inline constexpr int kMergeKeyTyping = 3;

} // namespace vlm
