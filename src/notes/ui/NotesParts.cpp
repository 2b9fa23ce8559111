#include "notes/ui/NotesParts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm::notesui {

QWidget* makeTitleStrip(const QString& caption, QWidget* parent, QLabel** label)
{
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("Pnl_Title"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral(
        "#Pnl_Title { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e85, stop:1 #2f6fb3); }"
        "#Lbl_Title { color: white; background: transparent; }"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 12, 6);
    auto* text = new QLabel(caption, strip);
    text->setObjectName(QStringLiteral("Lbl_Title"));
    text->setTextFormat(Qt::PlainText);
    QFont font = text->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.35);
    text->setFont(font);
    row->addWidget(text, 1);
    if (label)
        *label = text;
    return strip;
}

QPushButton* makeButton(const char* name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAutoDefault(false);
    return b;
}

QToolButton* makeFlatButton(const char* name, const char* icon, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(icon))));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    return b;
}

QStatusBar* makeStatusBar(QWidget* parent, int hintWidth, QLabel** hintPanel, QLabel** counterPanel)
{
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    auto* hint = new QLabel(bar);
    hint->setObjectName(QStringLiteral("StatusBar1_Panel0"));
    hint->setTextFormat(Qt::PlainText);
    hint->setMinimumWidth(hintWidth);
    bar->addWidget(hint, 1);
    auto* counter = new QLabel(bar);
    counter->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    counter->setTextFormat(Qt::PlainText);
    counter->setAlignment(Qt::AlignCenter);
    // Wide enough for the counter of a long list, so that it never gets cut.
    counter->setMinimumWidth(counter->fontMetrics().horizontalAdvance(QStringLiteral("Records:  00000 / 00000")) + 12);
    bar->addPermanentWidget(counter);
    *hintPanel = hint;
    *counterPanel = counter;
    return bar;
}

QStatusBar* layOutEditor(QWidget* window, const QString& caption, QWidget* fields, QWidget* commands,
                         int hintWidth, QLabel** title, QLabel** hintPanel, QLabel** counterPanel)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitleStrip(caption, window, title));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 8);
    body->setSpacing(10);
    body->addWidget(fields, 1);
    body->addWidget(commands);
    layout->addLayout(body, 1);

    QStatusBar* bar = makeStatusBar(window, hintWidth, hintPanel, counterPanel);
    layout->addWidget(bar);
    return bar;
}

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

QString recordCounter(int current, int count)
{
    return QStringLiteral("Records:  %1 / %2").arg(current).arg(count);
}

} // namespace vlm::notesui
