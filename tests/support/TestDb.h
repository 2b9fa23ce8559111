#pragma once
// A fresh database for a test, made from the shipped schema and seed rows in a temporary
// folder, the same way the build makes the shipped file.

#include "foundation/Database.h"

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

} // namespace vlm::test
