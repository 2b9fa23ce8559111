#pragma once
// A fresh database for a test, made from the shipped schema and seed rows in a temporary
// folder, the same way the build makes the shipped file.

#include "foundation/DMVLMA.h"
#include "foundation/Database.h"
#include "support/ScriptedServices.h"

#include <QTemporaryDir>
#include <memory>

namespace vlm::test {

inline const char* kTestKey = "test-key";

class TestDb {
public:
    // Makes <tmp>/VLMDB.vlm with the schema and seed rows, and opens it.
    explicit TestDb(bool withSeed = true);
    QString folder() const { return m_dir.path(); }
    QString path() const;
    Database& db() { return *m_db; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

// Lays out a program folder for a test of the report windows: Resource/Fr with the shipped
// report templates (writable, as the designer saves them) and a tmp folder. False when a
// folder or a template could not be made.
bool makeTemplateFolders(const QString& appFolder);

// What a window test needs: a fresh database, the data module over it, and scripted services.
// Made in a test's init() and dropped in cleanup() after the window; the members go in the
// reverse order of their making.
struct AppFixture {
    TestDb database;
    TDM_VLMA dm{&database.db()};
    ScriptedServices services;
    Database& db() { return database.db(); }
};

} // namespace vlm::test
