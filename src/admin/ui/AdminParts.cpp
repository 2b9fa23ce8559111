/*
 * Builds two ready-styled widgets, a gradient strip holding a bold heading and a push button,
 * which the caller puts in its own layout. Both are created under the parent passed in, which then
 * deletes them.
 */
#include "admin/ui/AdminParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vlm::adminui {

QWidget* makeHeaderStrip(const QString& text, QWidget* parent, QLabel** label)
{
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("Pnl_Header"));
    // Asks Qt to paint this widget's background from the style sheet below.
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral(
        "#Pnl_Header { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e85, stop:1 #2f6fb3); }"
        "#Lbl_Header { color: white; background: transparent; }"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 12, 6);
    auto* heading = new QLabel(text, strip);
    heading->setObjectName(QStringLiteral("Lbl_Header"));
    // Markup characters in a heading show as typed.
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setBold(true);
    // A 10 point font, for example, becomes 13.5 point.
    font.setPointSizeF(font.pointSizeF() * 1.35);
    heading->setFont(font);
    row->addWidget(heading, 1);
    *label = heading;
    return strip;
}

QPushButton* makeButton(const char* name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

} // namespace vlm::adminui
