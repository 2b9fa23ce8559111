#pragma once
// What the picture tools (vlmhelpshots, vlmuxshots) share: a made-up card collection opened as
// the program's database, waiting for a window to be on the screen, and taking its picture into
// a PNG file.

#include "foundation/DMVLMA.h"
#include "foundation/Database.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <optional>

class QWidget;

namespace vlm::shots {

// Lets the program run for ms milliseconds.
void waitMs(int ms);

// What a picture shows.
enum class ShotArea {
    Window, // the window with its frame when a window manager draws one
    Screen, // the whole screen, to see where the window stands on it
};

// A card of the made-up collection; the values left empty stay empty in the database.
struct ShotCard {
    int id = 0;
    QString first;
    QString last;
    QString company;
    QString nickName;
    QString email;
    QString tel;
    QString address;
    QString zipCode;
    QString website;
    QDate birthday;
};

// A picture run: the output folder, and a database of its own in a temporary folder, opened as
// the program's database with its settings file beside it.
class ShotSession {
public:
    // Reads "<output folder> <schema.sql> <seed.sql>" from the command line, makes the folder,
    // installs the program's desktop services and opens the database. False, with a message on
    // stderr, when it cannot start (usage shows the tool's command line).
    bool start(int argc, char** argv, const char* tool, const char* usage);

    Database& db() { return *m_db; }
    void addCard(const ShotCard& card);

    // Waits until the window is on the screen and settleMs more, then writes its picture to
    // <output folder>/<name>.png and says so on stdout. False when the file could not be written.
    bool save(QWidget* window, const QString& name, int settleMs, ShotArea area = ShotArea::Window);

private:
    QString m_out;
    QTemporaryDir m_work;
    std::optional<Database> m_db;
    std::optional<TDM_VLMA> m_dm;
};

} // namespace vlm::shots
