/*
 * Runs a loop between an animation and a timer: fadeToNextLine() picks a line and starts m_fade,
 * the end of the fade starts m_hold, and its timeout calls fadeToNextLine() again. Painting only
 * reads the state this leaves: m_current for the line coming in, m_previousLine for the one going
 * out, and the animation's value for their opacity. setLines() swaps the text without starting the
 * loop, so a first call to fadeToNextLine() is needed. The loop also ends when there is nothing to
 * show or fade out, and then needs that call again.
 */
#include "notes/ui/FadingBanner.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVariantAnimation>

namespace vlm {

namespace {
const QString kLeft = QStringLiteral("<Left>");
constexpr int kTextPixelSize = 13;
constexpr int kMargin = 4;
} // namespace

FadingBanner::FadingBanner(QWidget* parent)
    : QWidget(parent)
{
    QFont f = font();
    f.setPixelSize(kTextPixelSize);
    f.setBold(true);
    setFont(f);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);

    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Qt emits finished only when the animation reaches its end, not on stop(), so a fade that is
    // cut off does not start the hold.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_previousLine.clear();
        update();
        m_hold->start();
    });

    m_hold = new QTimer(this);
    // Single shot, so the hold is counted from the end of a fade and does not run on during the
    // next one.
    m_hold->setSingleShot(true);
    m_hold->setInterval(kHoldMs);
    connect(m_hold, &QTimer::timeout, this, &FadingBanner::fadeToNextLine);
}

QStringList FadingBanner::splitLines(const QString& text)
{
    // The pair stands first in the pattern so that it counts as one break; otherwise it would add
    // an empty line. "a\r\nb\r" gives a, b and an empty part, which is then removed. An empty text
    // ends as an empty list.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void FadingBanner::setText(const QString& text) { setLines(splitLines(text)); }

QString FadingBanner::text() const { return m_lines.join(u'\r'); }

void FadingBanner::setLines(const QStringList& lines)
{
    m_lines = lines;
    // Keeps the index valid when the list shrinks: at index 4, a new list of 3 lines gives 2, and
    // an empty one gives -1. An index of -1 stays as it is until the next fade.
    if (m_current >= m_lines.size())
        m_current = m_lines.isEmpty() ? -1 : m_lines.size() - 1;
    setAccessibleName(displayText(currentLine()));
    update();
}

QString FadingBanner::currentLine() const
{
    return m_current >= 0 && m_current < m_lines.size() ? m_lines.at(m_current) : QString();
}

bool FadingBanner::isFading() const { return m_fade->state() == QAbstractAnimation::Running; }

int FadingBanner::fadeDuration() const { return m_fade->duration(); }

int FadingBanner::holdDuration() const { return m_hold->interval(); }

void FadingBanner::setTimings(int fadeMs, int holdMs)
{
    m_fade->setDuration(fadeMs);
    m_hold->setInterval(holdMs);
}

void FadingBanner::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
}

QString FadingBanner::displayText(const QString& line)
{
    QString shown = line.startsWith(kLeft) ? line.mid(kLeft.size()) : line;
    // Tabs and other control characters are taken out without a space in their place.
    shown.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return shown;
}

bool FadingBanner::isLeftJustified(const QString& line) { return line.startsWith(kLeft); }

int FadingBanner::nextShownLine(int after) const
{
    const int n = int(m_lines.size());
    for (int step = 1; step <= n; ++step) {
        const int i = ((after < 0 ? -1 : after) + step) % n;
        if (!displayText(m_lines.at(i)).trimmed().isEmpty())
            return i;
    }
    return -1;
}

void FadingBanner::fadeToNextLine()
{
    m_hold->stop();
    m_fade->stop();
    // Kept as text rather than an index, so the outgoing line survives setLines() during the fade.
    // It must be taken before m_current moves on.
    m_previousLine = currentLine();
    m_current = nextShownLine(m_current);
    setAccessibleName(displayText(currentLine()));
    // When the lines run out, the last one still fades away because m_previousLine holds it; the
    // call after the following hold then stops here.
    if (m_current < 0 && m_previousLine.isEmpty()) {
        update();
        return; // nothing to show and nothing to fade out: wait for new lines
    }
    m_fade->start();
}

QSize FadingBanner::sizeHint() const { return {300, minimumSizeHint().height()}; }

QSize FadingBanner::minimumSizeHint() const
{
    // Room for two lines, so that a long line can wrap once.
    return {60, 2 * fontMetrics().lineSpacing() + 2 * kMargin};
}

void FadingBanner::drawLine(QPainter& painter, const QString& line, qreal opacity) const
{
    const QString shown = displayText(line);
    if (shown.isEmpty() || opacity <= 0.0)
        return;
    painter.setOpacity(opacity);
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int align = (isLeftJustified(line) ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    // Measured with the same flags and area as the drawing below, so that the height tells whether
    // the wrapped text fits.
    const QRect needed = painter.fontMetrics().boundingRect(area, align | Qt::TextWordWrap, shown);
    if (needed.height() <= area.height()) {
        painter.drawText(area, align | Qt::TextWordWrap, shown);
    } else {
        // Too long even when wrapped: one line, cut short with an ellipsis.
        painter.drawText(area, align, painter.fontMetrics().elidedText(shown, Qt::ElideRight, area.width()));
    }
}

void FadingBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(Qt::white);
    // At a progress of 0.3 the old line is drawn at 0.7 and the new one at 0.3. Outside a fade the
    // current line has full opacity.
    const qreal progress = isFading() ? m_fade->currentValue().toReal() : 1.0;
    if (isFading())
        drawLine(painter, m_previousLine, 1.0 - progress);
    drawLine(painter, currentLine(), progress);
    if (hasFocus() && m_showFocus) {
        // drawLine() leaves its own opacity on the painter, which would make the focus frame fade
        // with the text.
        painter.setOpacity(1.0);
        QPen pen(Qt::white);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // An outline covers one pixel more than the rectangle's width: at 300 wide the rectangle
        // is 297, and the frame covers columns 1 to 298, one pixel in from either edge.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void FadingBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the widget, so a press that is dragged off it does not count as
    // a click.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FadingBanner::focusInEvent(QFocusEvent* event)
{
    // Focus that arrives in another way, such as when the window becomes active, draws no frame.
    m_showFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void FadingBanner::focusOutEvent(QFocusEvent* event)
{
    m_showFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

void FadingBanner::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_clickable && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        Q_EMIT clicked();
        return;
    }
    // Qt's own handler ignores keys it has no use for, so they go on to the parent widget.
    QWidget::keyPressEvent(event);
}

} // namespace vlm
