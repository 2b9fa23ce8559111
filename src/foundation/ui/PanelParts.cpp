/*
 * Builds the headings, strips, buttons and button rows that windows put together. Widgets are
 * created as children of the parent passed in, which then owns them; further pieces a caller needs
 * come back through pointer arguments. Colours are set by style rules tied to object names, so the
 * names given must be unique enough to match only the intended widget.
 */
#include "foundation/ui/PanelParts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace vlm {

namespace {

// A heading that ends in "..." when its panel is narrower than the text, instead of widening
// the panel or being cut off mid-letter. The full text stays the label's text.
class HeadingLabel : public QLabel {
public:
    using QLabel::QLabel;

    // A minimum width of zero lets the layout squeeze the label below its text width; the height
    // still follows the font.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        // Shortened anew at each paint, so the full text returns when the panel widens.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, int(alignment()), shown);
    }
};

} // namespace

// strip and row are written without a check and must not be null.
QLabel* makeHeading(const QString& objectName, const QString& text, QWidget* parent,
                    QWidget** strip, QHBoxLayout** row)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(objectName + QStringLiteral("_Strip"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // Selecting by name keeps the border and background off the buttons later added to the strip.
    frame->setStyleSheet(QStringLiteral("#%1 { background: #dde6f0; border-bottom: 1px solid #b7c4d3; }")
                             .arg(frame->objectName()));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(6, 2, 2, 2);
    layout->setSpacing(4);

    auto* label = new HeadingLabel(text, frame);
    label->setObjectName(objectName);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Ignored makes the text's width count for nothing in the layout. Together with the stretch of
    // 1 below, the label takes the room that is left and pushes added buttons to the right end.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumHeight(24);
    layout->addWidget(label, 1);

    *strip = frame;
    *row = layout;
    return label;
}

QToolButton* makeIconButton(const QString& objectName, const QString& icon, const QString& hint,
                            QWidget* parent, Qt::FocusPolicy focus)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setFocusPolicy(focus);
    return button;
}

QWidget* makeTitleStrip(const QString& stripName, const QString& labelName, const QString& text,
                        QWidget* parent, QLabel** label)
{
    auto* strip = new QWidget(parent);
    strip->setObjectName(stripName);
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(
        QStringLiteral("#%1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e85, stop:1 #2f6fb3); }"
                       "#%2 { color: white; background: transparent; }")
            .arg(stripName, labelName));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 12, 6);
    auto* title = new QLabel(text, strip);
    title->setObjectName(labelName);
    // Plain text, so a title containing markup characters is shown as written.
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setBold(true);
    // Scales with the label's own font: 10 points become 13.5.
    font.setPointSizeF(font.pointSizeF() * 1.35);
    title->setFont(font);
    row->addWidget(title, 1);
    if (label)
        *label = title;
    return strip;
}

QPushButton* makePushButton(const char* objectName, const QString& caption, const QString& hint,
                            QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(objectName));
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

// Push buttons in a dialog are auto-default, so a focused Cancel would take over Enter; switching
// that off leaves it to ok. The row has no parent until the caller adds it to a layout.
QHBoxLayout* makeOkCancelRow(const QString& okText, const char* okName, QWidget* parent, QPushButton** ok,
                             QPushButton** cancel)
{
    *ok = makePushButton(okName, okText, QString(), parent);
    (*ok)->setDefault(true);
    *cancel = makePushButton("Btn_Cancel", QStringLiteral("&Cancel"), QString(), parent);
    (*cancel)->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    // The stretch comes first and keeps both buttons at the right; a widget inserted at index 0,
    // as the login window does with its version label, lands at the left.
    row->addStretch(1);
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

// For a, b, c this links a to b, then b to c; one widget or none links nothing. The widgets must
// already be in the same window.
void setTabChain(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace vlm
