#pragma once
// A report template as the program holds it: pages with their paper, margins and label
// columns, bands on each page, and the objects placed on the bands. Everything is a plain
// value that can be changed and written back (docs/REPORT_FORMAT.md describes the file).
// Lengths are millimetres, font sizes points.

#include <QColor>
#include <QList>
#include <QRectF>
#include <QByteArray>
#include <QString>

#include <vector>

namespace vlm {

// The version of the template file format this program writes and the newest it reads.
inline constexpr int kReportFormatVersion = 1;

// The longest side a page may have, mm: more than any paper on sale (A0 is 841 x 1,189 mm)
// and any roll a label printer takes. A larger page could only be a mistake, and would cost
// the preview and the picture export memory without end.
inline constexpr double kReportMaxPaperLength = 1200;
// The largest position or size of anything else in a template, mm.
inline constexpr double kReportMaxLength = 10000;

// The names by which templates reach the card list.
inline const QString& currentCardDataSetName()
{
    static const QString name = QStringLiteral("frxDBDataset1");
    return name;
}
inline const QString& listedCardsDataSetName()
{
    static const QString name = QStringLiteral("frxDBDataset_Print");
    return name;
}

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont&) const = default;
};

enum class ReportObjectKind { Text, Field, Picture, Line, Rect, Ellipse };
enum class ReportHAlign { Left, Center, Right, Justify };
enum class ReportVAlign { Top, Center, Bottom };
enum class ReportPictureFit { Stretch, Fit, Fill };
enum class ReportLineStyle { Solid, Dash, Dot, DashDot, Custom };
enum class ReportGradient { None, Vertical, Horizontal, Diagonal };

// Sides of an object's frame.
enum ReportFrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

// One object on a band. Which members matter depends on the kind; the others keep their
// defaults. A line runs from geometry.topLeft() to geometry.bottomRight(), so its width and
// height may be negative or zero.
struct ReportObject {
    ReportObjectKind kind = ReportObjectKind::Text;
    QString name;
    QRectF geometry; // mm, from the band's top left corner

    // Text: literal text with [field] expressions. Field: one column of a data set.
    QString text;
    QString dataSet; // field and picture: the data set; empty means the band's own
    QString field;   // field and picture: the column
    ReportFont font;
    QColor textColor = QColor(0, 0, 0);
    ReportHAlign hAlign = ReportHAlign::Left;
    ReportVAlign vAlign = ReportVAlign::Top;
    bool wordWrap = true;
    bool shrinkToFit = false;
    bool removeBlankLines = false;
    double padding = 0; // mm on every side

    // Fill and outline: text, field, picture, rectangle, ellipse.
    QColor fill;  // invalid: not filled
    QColor fill2; // the gradient's end colour
    ReportGradient gradient = ReportGradient::None;
    int frame = FrameNone; // ReportFrameSide flags
    double radius = 0;     // rectangle: corner radius in mm

    // The pen of lines and frames.
    QColor lineColor = QColor(0, 0, 0);
    double lineWidth = 0.2; // mm
    ReportLineStyle lineStyle = ReportLineStyle::Solid;
    QList<double> dashPattern; // Custom: dash and gap lengths in mm
    double dashOffset = 0;     // mm

    // Picture: from a file (relative to the template's folder) or from a field.
    QString file;
    ReportPictureFit fit = ReportPictureFit::Fit;

    bool operator==(const ReportObject&) const = default;

    bool drawsText() const { return kind == ReportObjectKind::Text || kind == ReportObjectKind::Field; }
};

enum class ReportBandKind {
    Background, // drawn first on every page, placed from the paper's corner, margins ignored
    PageHeader, // top of every page, inside the margins
    Data,       // once for every record of its data set, in the page's columns
    PageFooter, // bottom of every page, inside the margins
};

struct ReportBand {
    ReportBandKind kind = ReportBandKind::Data;
    QString name;
    double height = 10; // mm; the background band ignores it
    QString dataSet;    // data band: the data set it repeats for
    std::vector<ReportObject> objects;
    bool operator==(const ReportBand&) const = default;
};

enum class ReportColumnOrder { Across, Down };

struct ReportPage {
    QString name;
    double width = 210;  // mm, as laid out
    double height = 297; // mm, as laid out
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    // Label columns: the data band is repeated in this many columns, each columnWidth wide
    // (0: the printable width shared equally), with the gaps between columns and rows.
    int columns = 1;
    double columnWidth = 0;
    double columnGap = 0;
    double rowGap = 0;
    ReportColumnOrder columnOrder = ReportColumnOrder::Across;
    std::vector<ReportBand> bands;
    bool operator==(const ReportPage&) const = default;

    bool landscape() const { return width > height; }
    double printableWidth() const { return width - leftMargin - rightMargin; }
    double printableHeight() const { return height - topMargin - bottomMargin; }
    // The width of one column of the data band.
    double effectiveColumnWidth() const;
    // The page's band of a kind, or nullptr.
    const ReportBand* band(ReportBandKind kind) const;
    // The height the data band's rows share: the printable height less the page header and
    // the page footer.
    double dataRoom() const;
    // How many rows of the data band fit on a sheet (with the row gaps between them); at least
    // one, so that a band taller than the page is printed cut rather than never. 1 when the
    // page has no data band.
    int dataRows() const;
    // Where a band of a kind stands on the sheet, in mm from the paper's top left corner: the
    // data band in its first row and column. Empty when the page has no such band.
    QRectF bandRect(ReportBandKind kind) const;
};

struct ReportTemplate {
    int version = kReportFormatVersion;
    QString name;
    QString description;
    std::vector<ReportPage> pages;

    // Where the template was read from; not part of the file. Pictures named by a relative
    // path are looked for beside it.
    QString fileName;

    bool isEmpty() const { return pages.empty(); }
    // Equal content; where each was read from does not count.
    bool operator==(const ReportTemplate& other) const
    {
        return version == other.version && name == other.name && description == other.description
            && pages == other.pages;
    }
};

// Reads a file a report uses (a template, a picture) whole, never waiting and never taking
// more than maxBytes: only a regular file is read, so a pipe, a device such as /dev/zero or a
// socket named in a template or a card field cannot hang the program or fill its memory.
// Empty with *error set (naming no file: the caller knows which it asked for) when the file
// cannot be read, is not a regular file or is larger than maxBytes.
QByteArray readReportInputFile(const QString& path, qint64 maxBytes, QString* error = nullptr);

} // namespace vlm
