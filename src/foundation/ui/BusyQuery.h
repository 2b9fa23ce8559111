#pragma once
// A statement that may run long (a search over many cards, long texts): once it has run for
// half a second a small window shows that the program is busy and offers Cancel, which stops
// the statement (it then fails with DbError::interrupted()). The window stays responsive while
// the statement runs. Made on the stack around the statement; it removes itself when it goes.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace vlm {

class Database;

class BusyQuery {
public:
    BusyQuery(Database& db, QWidget* parent, const QString& text, int delayMs = 500);
    ~BusyQuery();
    BusyQuery(const BusyQuery&) = delete;
    BusyQuery& operator=(const BusyQuery&) = delete;

    bool cancelled() const { return m_cancelled; }

private:
    bool keepGoing();

    Database& m_db;
    QPointer<QWidget> m_parent;
    QString m_text;
    int m_delayMs;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    QProgressDialog* m_dialog = nullptr;
    bool m_cancelled = false;
};

} // namespace vlm
