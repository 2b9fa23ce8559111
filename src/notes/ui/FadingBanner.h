#pragma once
// A strip of text that shows its lines one at a time: it cross-fades from one line to the next
// in a second, holds each line for ten seconds and cycles through its lines without end. The
// text is white and bold on whatever lies behind the widget. A line that begins with "<Left>"
// is drawn left-justified (the tag is not shown); other lines are centred. Control characters
// are not drawn, and lines that show nothing are passed over.

#include <QStringList>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace vlm {

class FadingBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 1000;
    static constexpr int kHoldMs = 10000;

    explicit FadingBanner(QWidget* parent = nullptr);

    // Sets the lines from a text, split at carriage returns and line feeds; a break at the
    // very end does not start another line. The banner keeps its place in the cycle.
    void setText(const QString& text);
    // The lines joined by carriage returns.
    QString text() const;
    void setLines(const QStringList& lines);
    QStringList lines() const { return m_lines; }

    // The line shown (or fading in), -1 when none is.
    int currentIndex() const { return m_current; }
    QString currentLine() const;
    bool isFading() const;
    int fadeDuration() const;
    int holdDuration() const;
    // Other times than the usual second and ten seconds, for a quicker banner.
    void setTimings(int fadeMs, int holdMs);

    // A clickable banner shows a pointing hand, takes the focus with Tab, and reports a click,
    // Enter or Space as clicked().
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

    // What a line shows: the "<Left>" tag and control characters removed.
    static QString displayText(const QString& line);
    static bool isLeftJustified(const QString& line);
    // Splits a text into banner lines as setText() does.
    static QStringList splitLines(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    // Starts the cross-fade to the next line that shows something; after it the line is held,
    // and then the banner fades on to the next.
    void fadeToNextLine();

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int nextShownLine(int after) const;
    void drawLine(QPainter& painter, const QString& line, qreal opacity) const;

    QStringList m_lines;
    int m_current = -1;
    QString m_previousLine; // the line fading out
    QVariantAnimation* m_fade = nullptr;
    QTimer* m_hold = nullptr;
    bool m_clickable = false;
    bool m_showFocus = false; // the focus came from the keyboard: show where it is
};

} // namespace vlm
