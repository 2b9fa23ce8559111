#include "reports/ReportRenderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace vlm {

namespace {

// Layout units in a millimetre. Fonts are sized in whole units, so this fine a grid keeps a
// font within a fraction of a percent of its size in points.
constexpr double kUnits = 100;
constexpr double kMmPerPoint = 25.4 / 72;
constexpr double kMinShrinkPoints = 3; // shrinking stops here; smaller text cannot be read
constexpr double kEpsilon = 0.5;       // units: rounding that does not count as overflow

QRectF toUnits(const QRectF& mm) { return QRectF(mm.x() * kUnits, mm.y() * kUnits, mm.width() * kUnits, mm.height() * kUnits); }

QFont layoutFont(const ReportFont& f, double points)
{
    // "Arial, Helvetica": the first family the system has is taken.
    QStringList families;
    for (const QString& name : f.family.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            families << name.trimmed();
    }
    QFont font;
    font.setFamilies(families.isEmpty() ? QStringList{f.family} : families);
    font.setPixelSize(std::max(1, int(std::lround(points * kMmPerPoint * kUnits))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Hinting would bend the outlines to this layout's grid, not to the device's.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Left and right are the start and the end of a line in the paragraph's own direction, so a
// right-to-left address in a field aligned "left" starts at the field's right edge.
Qt::Alignment horizontalAlignment(ReportHAlign a, bool rightToLeft)
{
    switch (a) {
    case ReportHAlign::Center:
        return Qt::AlignHCenter;
    case ReportHAlign::Right:
        return rightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    case ReportHAlign::Justify:
        return Qt::AlignJustify;
    case ReportHAlign::Left:
        break;
    }
    return rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
}

bool isRightToLeftScript(QChar::Script script)
{
    return script == QChar::Script_Arabic || script == QChar::Script_Hebrew || script == QChar::Script_Syriac
        || script == QChar::Script_Thaana || script == QChar::Script_Nko;
}

// Arabic and Hebrew have no italic letters, and the systems' oblique faces mostly lack them:
// asked for italic they would come out as empty boxes. Such runs are set upright.
QList<QTextLayout::FormatRange> uprightRightToLeftRuns(const QString& text)
{
    QList<QTextLayout::FormatRange> ranges;
    for (qsizetype i = 0; i < text.size();) {
        if (!isRightToLeftScript(text[i].script())) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && (isRightToLeftScript(text[end].script()) || text[end].isSpace()))
            ++end;
        QTextLayout::FormatRange range;
        range.start = int(i);
        range.length = int(end - i);
        range.format.setFontItalic(false);
        ranges << range;
        i = end;
    }
    return ranges;
}

// Paragraphs laid out one below the other, all to be drawn from the same corner.
struct TextBlock {
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    double height = 0;
    double naturalWidth = 0;
    bool cut = false;       // lines below the room were left out: the text does not fit
    bool cutInside = false; // ... and the last paragraph laid out has text left after its last line
};

// Lines are laid out only until they pass the bottom of the room: what lies below would be cut
// off anyway.
TextBlock layOut(const QStringList& paragraphs, const QFont& font, const ReportObject& o, const QSizeF& room)
{
    TextBlock block;
    const double width = room.width();
    for (const QString& paragraph : paragraphs) {
        if (block.height > room.height() + kEpsilon) {
            block.cut = true;
            break;
        }
        const bool rightToLeft = paragraph.isRightToLeft();
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        if (font.italic())
            layout->setFormats(uprightRightToLeftRuns(paragraph));
        QTextOption option(horizontalAlignment(o.hAlign, rightToLeft));
        option.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        // Each paragraph takes the direction of its own first strong letter, so Arabic or
        // Hebrew lines run from the right beside Latin ones.
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout->setTextOption(option);
        // Keep the shaped glyphs of the layout for drawing instead of shaping them again.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        qsizetype laidOut = 0;
        for (;;) {
            if (block.height > room.height() + kEpsilon) {
                if (laidOut < paragraph.size())
                    block.cut = block.cutInside = true;
                break;
            }
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(0, block.height));
            block.height += line.height();
            block.naturalWidth = std::max(block.naturalWidth, line.naturalTextWidth());
            laidOut = line.textStart() + line.textLength();
        }
        layout->endLayout();
        block.layouts.push_back(std::move(layout));
        if (block.cut)
            break;
    }
    return block;
}

bool fits(const TextBlock& block, const ReportObject& o, const QSizeF& room)
{
    return !block.cut && block.height <= room.height() + kEpsilon
        && (o.wordWrap || block.naturalWidth <= room.width() + kEpsilon);
}

// A long value (a memo of thousands of characters) is looked at from its start: a few hundred
// characters, then four times as many, until what is laid out answers the question for the whole
// text. Shaping the whole value at every size tried while shrinking made one card's preview take
// a noticeable moment.
constexpr qsizetype kFirstTake = 256;

struct StartOfText {
    QStringList parts;
    std::vector<bool> shortened; // per part: it is only the start of its paragraph
    bool anyShortened = false;
};

StartOfText startOfText(const QStringList& paragraphs, qsizetype take)
{
    StartOfText start;
    start.parts.reserve(paragraphs.size());
    for (const QString& paragraph : paragraphs) {
        qsizetype n = paragraph.size();
        if (n > take) {
            n = take;
            if (paragraph.at(n - 1).isHighSurrogate())
                ++n; // never half a character
        }
        const bool shortened = n < paragraph.size();
        start.parts << (shortened ? paragraph.left(n) : paragraph);
        start.shortened.push_back(shortened);
        start.anyShortened = start.anyShortened || shortened;
    }
    return start;
}

// Whether the whole text fits the room at this font. Text that does not fit from its start does
// not fit with more of it either.
bool fitsAt(const QStringList& paragraphs, const QFont& font, const ReportObject& o, const QSizeF& room)
{
    for (qsizetype take = kFirstTake;; take *= 4) {
        const StartOfText start = startOfText(paragraphs, take);
        if (!fits(layOut(start.parts, font, o, room), o, room))
            return false;
        if (!start.anyShortened)
            return true;
    }
}

// The block to draw. Wrapped text is laid out from its start until lines with text still after
// them pass the bottom: every line that shows is then as the whole text would set it. A line that
// is not wrapped is laid out whole, since a line aligned to the right or centre that is too long
// shows its end or its middle.
TextBlock layOutShown(const QStringList& paragraphs, const QFont& font, const ReportObject& o, const QSizeF& room)
{
    if (!o.wordWrap)
        return layOut(paragraphs, font, o, room);
    for (qsizetype take = kFirstTake;; take *= 4) {
        const StartOfText start = startOfText(paragraphs, take);
        TextBlock block = layOut(start.parts, font, o, room);
        if (!start.anyShortened)
            return block;
        const std::size_t last = block.layouts.size() - 1;
        if (block.cut && (block.cutInside || !start.shortened[last]))
            return block;
    }
}

QStringList paragraphsOf(QString text, bool removeBlankLines)
{
    text.remove(QLatin1Char('\r'));
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    if (removeBlankLines)
        paragraphs.removeIf([](const QString& p) { return p.trimmed().isEmpty(); });
    return paragraphs;
}

void drawText(QPainter& painter, const ReportObject& o, const QRectF& box, const QString& text)
{
    const QStringList paragraphs = paragraphsOf(text, o.removeBlankLines);
    if (paragraphs.isEmpty() || (paragraphs.size() == 1 && paragraphs.front().isEmpty()))
        return;
    const double pad = o.padding * kUnits;
    const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;

    double size = o.font.size;
    if (o.shrinkToFit && size > kMinShrinkPoints && !fitsAt(paragraphs, layoutFont(o.font, size), o, inner.size())) {
        // The largest size that fits, to a few hundredths of a point; the smallest when none does.
        double lo = kMinShrinkPoints;
        double hi = size;
        if (fitsAt(paragraphs, layoutFont(o.font, lo), o, inner.size())) {
            for (int i = 0; i < 8; ++i) {
                const double mid = (lo + hi) / 2;
                if (fitsAt(paragraphs, layoutFont(o.font, mid), o, inner.size()))
                    lo = mid;
                else
                    hi = mid;
            }
        }
        size = lo;
    }
    const TextBlock block = layOutShown(paragraphs, layoutFont(o.font, size), o, inner.size());

    double dy = 0;
    if (block.height < inner.height()) {
        if (o.vAlign == ReportVAlign::Center)
            dy = (inner.height() - block.height) / 2;
        else if (o.vAlign == ReportVAlign::Bottom)
            dy = inner.height() - block.height;
    }
    // Text that does not fit is cut at the object's edge, never drawn over its neighbours.
    const bool overflows = !fits(block, o, inner.size());
    painter.save();
    if (overflows)
        painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(o.textColor.isValid() ? o.textColor : QColor(Qt::black));
    const QPointF at = inner.topLeft() + QPointF(0, dy);
    for (const auto& layout : block.layouts)
        layout->draw(&painter, at);
    painter.restore();
}

QBrush fillBrush(const ReportObject& o, const QRectF& r)
{
    if (!o.fill.isValid())
        return Qt::NoBrush;
    if (o.gradient == ReportGradient::None || !o.fill2.isValid())
        return QBrush(o.fill);
    QLinearGradient g;
    switch (o.gradient) {
    case ReportGradient::Horizontal:
        g = QLinearGradient(r.topLeft(), r.topRight());
        break;
    case ReportGradient::Diagonal:
        g = QLinearGradient(r.topLeft(), r.bottomRight());
        break;
    default:
        g = QLinearGradient(r.topLeft(), r.bottomLeft());
        break;
    }
    g.setColorAt(0, o.fill);
    g.setColorAt(1, o.fill2);
    return QBrush(g);
}

QPen reportPen(const ReportObject& o, Qt::PenCapStyle cap)
{
    if (!o.lineColor.isValid())
        return Qt::NoPen;
    QPen pen(o.lineColor);
    pen.setWidthF(o.lineWidth * kUnits); // 0 draws the thinnest line the device has
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    const double w = o.lineWidth;
    switch (o.lineStyle) {
    case ReportLineStyle::Solid:
        break;
    case ReportLineStyle::Dash:
        pen.setStyle(Qt::DashLine);
        break;
    case ReportLineStyle::Dot:
        pen.setStyle(Qt::DotLine);
        break;
    case ReportLineStyle::DashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case ReportLineStyle::Custom:
        if (w > 0 && !o.dashPattern.isEmpty()) {
            // Qt measures dashes in pen widths; the template in millimetres.
            QList<qreal> pattern;
            for (double d : o.dashPattern)
                pattern << d / w;
            pen.setDashPattern(pattern);
        }
        break;
    }
    if (w > 0 && o.dashOffset != 0)
        pen.setDashOffset(o.dashOffset / w);
    return pen;
}

void drawFrame(QPainter& painter, const ReportObject& o, const QRectF& r)
{
    if (o.frame == FrameNone)
        return;
    const QPen pen = reportPen(o, Qt::SquareCap);
    if (pen.style() == Qt::NoPen)
        return;
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (o.kind == ReportObjectKind::Ellipse) {
        painter.drawEllipse(r);
        return;
    }
    if (o.frame == FrameAll) {
        if (o.kind == ReportObjectKind::Rect && o.radius > 0)
            painter.drawRoundedRect(r, o.radius * kUnits, o.radius * kUnits);
        else
            painter.drawRect(r);
        return;
    }
    if (o.frame & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (o.frame & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (o.frame & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (o.frame & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawFill(QPainter& painter, const ReportObject& o, const QRectF& r)
{
    const QBrush brush = fillBrush(o, r);
    if (brush.style() == Qt::NoBrush)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    if (o.kind == ReportObjectKind::Ellipse)
        painter.drawEllipse(r);
    else if (o.kind == ReportObjectKind::Rect && o.radius > 0)
        painter.drawRoundedRect(r, o.radius * kUnits, o.radius * kUnits);
    else
        painter.drawRect(r);
}

void drawPicture(QPainter& painter, const QImage& image, ReportPictureFit fit, const QRectF& r)
{
    if (image.isNull() || r.isEmpty())
        return;
    QRectF target = r;
    if (fit != ReportPictureFit::Stretch) {
        const QSizeF size = QSizeF(image.size()).scaled(
            r.size(), fit == ReportPictureFit::Fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF(0, 0), size);
        target.moveCenter(r.center());
    }
    painter.save();
    if (fit == ReportPictureFit::Fill)
        painter.setClipRect(r, Qt::IntersectClip);
    painter.drawImage(target, image);
    painter.restore();
}

// Where an object can leave ink, in mm from its band's corner: its box (text is cut at it,
// pictures stay inside it), widened by its pen and a little for letters that lean out.
QRectF inkBounds(const ReportObject& o)
{
    const double spill = std::max(0.0, o.lineWidth) + 2;
    return o.geometry.normalized().adjusted(-spill, -spill, spill, spill);
}

} // namespace

ReportRenderer::ReportRenderer(const PreparedReport& report)
    : m_report(report)
{
}

void ReportRenderer::drawPage(QPainter& painter, int page, double dotsPerMm, const QRectF& areaMm) const
{
    const ReportPageLayout layout = m_report.layout(page);
    if (layout.templatePage < 0)
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(dotsPerMm / kUnits, dotsPerMm / kUnits);
    painter.setClipRect(QRectF(0, 0, layout.size.width() * kUnits, layout.size.height() * kUnits),
                        Qt::IntersectClip);
    for (const ReportPlacedBand& placed : layout.bands)
        drawBand(painter, placed, page, areaMm);
    painter.restore();
}

void ReportRenderer::drawBand(QPainter& painter, const ReportPlacedBand& placed, int page, const QRectF& areaMm) const
{
    for (const ReportObject& o : placed.band->objects) {
        if (!areaMm.isEmpty() && !areaMm.intersects(inkBounds(o).translated(placed.origin)))
            continue;
        drawObject(painter, o, placed, page);
    }
}

void ReportRenderer::drawObject(QPainter& painter, const ReportObject& o, const ReportPlacedBand& placed,
                                int page) const
{
    const QRectF r = toUnits(o.geometry.translated(placed.origin));
    switch (o.kind) {
    case ReportObjectKind::Text:
    case ReportObjectKind::Field:
        drawFill(painter, o, r);
        drawText(painter, o, r, m_report.textOf(o, placed, page));
        drawFrame(painter, o, r);
        break;
    case ReportObjectKind::Picture:
        drawFill(painter, o, r);
        drawPicture(painter, m_report.pictureOf(o, placed), o.fit, r);
        drawFrame(painter, o, r);
        break;
    case ReportObjectKind::Rect:
    case ReportObjectKind::Ellipse:
        drawFill(painter, o, r.normalized());
        drawFrame(painter, o, r.normalized());
        break;
    case ReportObjectKind::Line: {
        const QPen pen = reportPen(o, Qt::FlatCap);
        if (pen.style() == Qt::NoPen)
            break;
        painter.setPen(pen);
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
    }
    }
}

QSize reportPagePixels(const QSizeF& pageMm, double dpi)
{
    if (pageMm.isEmpty() || !(dpi > 0))
        return QSize();
    const double dotsPerMm = dpi / 25.4;
    return QSize(int(std::ceil(pageMm.width() * dotsPerMm)), int(std::ceil(pageMm.height() * dotsPerMm)));
}

QImage renderReportPage(const PreparedReport& report, int page, double dpi)
{
    const QSize pixels = reportPagePixels(report.pageSize(page), dpi);
    if (pixels.isEmpty())
        return QImage();
    const double dotsPerMm = dpi / 25.4;
    QImage image(pixels, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    image.fill(Qt::white);
    QPainter painter(&image);
    ReportRenderer(report).drawPage(painter, page, dotsPerMm);
    return image;
}

} // namespace vlm
