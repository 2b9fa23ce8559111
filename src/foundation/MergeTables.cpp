/*
 * Supplies the SQL text that gives a database its merge tables; nothing is run here, the caller
 * gets the script and executes it. Rows belonging to one merge are tied together by number:
 * MergeId in MergedCard, MergedNote, MergedImage and MergedPair stands for a MergeRecord row. No
 * foreign keys are declared, so the database itself neither checks that link nor clears the
 * dependent rows when a MergeRecord row is deleted. KeptSeparate stands apart from any single
 * merge, and MergedPair refers to its rows by their Ids.
 */
#include "foundation/MergeTables.h"

namespace vlm {

// Each statement says IF NOT EXISTS, so a table that is already there stays as it is: a column
// added to this text reaches new tables only, and existing files need their own ALTER TABLE. The
// unique index on KeptSeparate sees (3, 7) and (7, 3) as different pairs, so duplicates are caught
// only while writers put the smaller Ids first. AUTOINCREMENT keeps the number of a deleted merge
// from being given to a later one.
const QString& mergeTablesScript()
{
    // Kept equal to the merge tables of resources/database/schema.sql (a test compares them).
    static const QString script = QStringLiteral(R"SQL(-- Merges of cards, kept so that each can be taken back. MergeRecord is one merge; MergedCard
-- holds whole BusinessCard rows, every value with its type: Role 0 the surviving card before
-- the merge, 1 the surviving card as the merge wrote it (to tell later edits), 2 a card merged
-- into it (no longer in BusinessCard). MergedNote: the contact notes moved to the survivor with
-- their card before. MergedImage: the card pictures; Taken 1 the row given to the survivor
-- (BC_IDs its card before), 0 a row the survivor did not take, moved here whole.
CREATE TABLE IF NOT EXISTS MergeRecord (
    Ids       INTEGER PRIMARY KEY AUTOINCREMENT,
    MergeDate DATETIME,
    Survivor  INTEGER
);

CREATE TABLE IF NOT EXISTS MergedCard (
    MergeId         INTEGER,
    Role            INTEGER,
    Position        INTEGER,
    Ids             INTEGER,
    Card_ID         INTEGER,
    CardtypeID      INTEGER,
    NickName        TEXT,
    Firstname       TEXT,
    LastName        TEXT,
    FullName        TEXT,
    CompanyName0    TEXT,
    CompanyName1    TEXT,
    CompanyADD0     TEXT,
    CompanyADD1     TEXT,
    TitleID         TEXT,
    Tel0            TEXT,
    Tel1            TEXT,
    Fax0            TEXT,
    Fax1            TEXT,
    MobileNo        TEXT,
    Email0          TEXT,
    Email1          TEXT,
    Website         TEXT,
    Birthday        DATETIME,
    Memo            TEXT,
    BField0         TEXT,
    BField1         TEXT,
    BField2         TEXT,
    BField3         TEXT,
    Msn             TEXT,
    ICQ             TEXT,
    AIM             TEXT,
    QQ              TEXT,
    Other           TEXT,
    LField0         TEXT,
    Lfield1         TEXT,
    Lfield2         TEXT,
    Lfield3         TEXT,
    UserID          INTEGER,
    Lastdate        DATETIME,
    TCname          TEXT,
    TCAddr          TEXT,
    TName           TEXT,
    TTel            TEXT,
    TFax            TEXT,
    TEmail          TEXT,
    Twebsite        TEXT,
    ImportanceLevel TEXT,
    TargetFlag      INTEGER,
    InfoFrom        TEXT,
    Pid             INTEGER,
    RecState        INTEGER,
    Zipcode0        TEXT,
    Zipcode1        TEXT
);

CREATE INDEX IF NOT EXISTS MergedCard_MergeId ON MergedCard (MergeId, Role);
CREATE INDEX IF NOT EXISTS MergedCard_Ids ON MergedCard (Ids);

CREATE TABLE IF NOT EXISTS MergedNote (
    MergeId INTEGER,
    NoteIds INTEGER,
    CustId  INTEGER
);

CREATE INDEX IF NOT EXISTS MergedNote_MergeId ON MergedNote (MergeId);

CREATE TABLE IF NOT EXISTS MergedImage (
    MergeId INTEGER,
    Taken   INTEGER,
    ids     INTEGER,
    BC_IDs  INTEGER,
    BcImage BLOB,
    photo1  BLOB,
    photo2  BLOB,
    photo3  BLOB,
    photo4  BLOB,
    photo5  BLOB
);

CREATE INDEX IF NOT EXISTS MergedImage_MergeId ON MergedImage (MergeId);

-- Kept-separate pairs a merge gave the survivor from the cards merged into it (KeptSeparate Ids).
CREATE TABLE IF NOT EXISTS MergedPair (
    MergeId INTEGER,
    PairIds INTEGER
);

CREATE INDEX IF NOT EXISTS MergedPair_MergeId ON MergedPair (MergeId);

-- Pairs of cards the user marked as different people (Card1 < Card2, by Ids): no merge group
-- links them.
CREATE TABLE IF NOT EXISTS KeptSeparate (
    Ids   INTEGER PRIMARY KEY AUTOINCREMENT,
    Card1 INTEGER,
    Card2 INTEGER
);

CREATE UNIQUE INDEX IF NOT EXISTS KeptSeparate_Pair ON KeptSeparate (Card1, Card2);
)SQL");
    // The string is built on the first call and lives until the program ends, so the returned
    // reference stays valid for callers that keep it.
    return script;
}

} // namespace vlm
