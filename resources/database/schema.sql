-- Velmora card database: every table the programs read or write.
-- The programs never create tables; this script is run once by the database maker.
--
-- Conventions:
--   * keys are INTEGER PRIMARY KEY AUTOINCREMENT so that a deleted key is never handed out
--     again (drag-and-drop conditions and hand-over fields carry keys across reloads);
--   * date-times are TEXT 'YYYY-MM-DD HH:MM:SS' in local time, declared DATETIME so that the
--     data layer can tell them from plain text by the declared type;
--   * booleans are INTEGER 0/1; where a default makes sense they are NOT NULL with
--     ON CONFLICT REPLACE, so a null written by a cleared edit buffer stores the default instead
--     of failing, and "flag = 0" tests never miss a row;
--   * no relation is enforced by the database: the programs keep them (a card may outlive its
--     category after the categories are cleared, and that must not fail);
--   * nothing here uses LIKE or a collation: the program registers its own like().

-- One row per card. The column order is the order every card list query selects.
CREATE TABLE BusinessCard (
    Ids             INTEGER PRIMARY KEY AUTOINCREMENT,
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
    TargetFlag      INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    InfoFrom        TEXT,
    -- No defaults for Pid and RecState: imported cards keep them empty, and an empty
    -- RecState counts as live.
    Pid             INTEGER,
    RecState        INTEGER,
    Zipcode0        TEXT,
    Zipcode1        TEXT
);

-- The card list filters by category and by trash state, and orders by card number.
CREATE INDEX BusinessCard_Pid ON BusinessCard (Pid);
CREATE INDEX BusinessCard_RecState ON BusinessCard (RecState);
-- The list by card number and the birthday check read their keys from these alone.
CREATE INDEX BusinessCard_List ON BusinessCard (Card_ID, RecState);
CREATE INDEX BusinessCard_Birthday ON BusinessCard (Birthday, RecState);

-- Lastdate ("Edit Date") is kept by the database: no program writes it.
-- SQLite cannot change NEW in a BEFORE trigger, so the row is touched again after the write.
-- A value written on purpose is respected: the insert trigger fills only an empty Lastdate,
-- and the update trigger fires only when the statement left Lastdate as it was.
CREATE TRIGGER BusinessCard_Lastdate_Insert
AFTER INSERT ON BusinessCard
FOR EACH ROW WHEN NEW.Lastdate IS NULL OR NEW.Lastdate = ''
BEGIN
    UPDATE BusinessCard SET Lastdate = datetime('now', 'localtime') WHERE Ids = NEW.Ids;
END;

-- The inner UPDATE changes Lastdate, so it fails the WHEN clause and cannot fire this trigger
-- again; the extra "IS NOT" test skips the inner write when Lastdate already holds this
-- second, so there is no loop even with recursive_triggers switched on.
CREATE TRIGGER BusinessCard_Lastdate_Update
AFTER UPDATE ON BusinessCard
FOR EACH ROW WHEN NEW.Lastdate IS OLD.Lastdate
BEGIN
    UPDATE BusinessCard SET Lastdate = datetime('now', 'localtime')
     WHERE Ids = NEW.Ids AND Lastdate IS NOT datetime('now', 'localtime');
END;

-- The category tree. Rows 1 (root, Memo 'All') and 2 (trash box, Memo 'TrashBox') are
-- seeded; user categories have NoteType 0 and an empty Memo.
CREATE TABLE CardType (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    pid      INTEGER,
    caption  TEXT,
    orderid  INTEGER DEFAULT 0,
    NoteType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Memo     TEXT
);

CREATE INDEX CardType_pid ON CardType (pid);

-- The scanned image of a card (JPEG bytes), at most one row per card.
CREATE TABLE BcImage (
    ids     INTEGER PRIMARY KEY AUTOINCREMENT,
    BC_IDs  INTEGER,
    BcImage BLOB,
    photo1  BLOB,
    photo2  BLOB,
    photo3  BLOB,
    photo4  BLOB,
    photo5  BLOB
);

CREATE INDEX BcImage_BC_IDs ON BcImage (BC_IDs);

-- Contact notes of a card, listed by date; an attached file is stored in the row. The file's
-- bytes are the last column: the engine reaches a column stored after a large value only by
-- walking all its pages, so every other column comes first and a list of notes never touches
-- the files.
CREATE TABLE ActiveList (
    ids            INTEGER PRIMARY KEY AUTOINCREMENT,
    CustId         INTEGER,
    ActiveDate     DATETIME,
    ActiveType     TEXT,
    ActiveMemo     TEXT,
    ActiveZipflag  INTEGER DEFAULT 0,
    AFName         TEXT,
    AFileFlag      INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    ActiveFileSize INTEGER DEFAULT 0,
    ActiveFile     BLOB
);

CREATE INDEX ActiveList_CustId_ActiveDate ON ActiveList (CustId, ActiveDate);

-- Reminders; not tied to cards. Defaults follow a new reminder of the reminder editor.
CREATE TABLE AlertList (
    Ids               INTEGER PRIMARY KEY AUTOINCREMENT,
    AlertDate         DATETIME,
    Alerttype         TEXT,
    PlayPath          TEXT,
    PlayTimes         INTEGER DEFAULT 2,
    AlertMemo         TEXT,
    AlertDelay        INTEGER DEFAULT 0,
    Finishflag        INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    NeedAlertFlag     INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Passflag          INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    AlertBeforeHour   INTEGER DEFAULT 0,
    AlertBeforeMinute INTEGER DEFAULT 0,
    AlertBeforeSecond INTEGER DEFAULT 0
);

-- The reminder list is ordered and filtered by date, and the timer reads the coming ones.
CREATE INDEX AlertList_AlertDate ON AlertList (AlertDate);

-- Greeting lines of the banner; read only.
-- DayType 0: time-of-day line of band Ctype (10..60); 1: fixed CMonth/DayofMonth;
-- 2: the Nweek-th weekday DayOfWeek (1 = Sunday .. 7 = Saturday) of month CMonth, Nweek 5
-- meaning the last one.
CREATE TABLE Greeting (
    ids         INTEGER PRIMARY KEY AUTOINCREMENT,
    Caption     TEXT,
    Ctype       INTEGER,
    DayType     INTEGER,
    DayName     TEXT,
    CMonth      INTEGER,
    DayofMonth  INTEGER,
    Nweek       INTEGER,
    DayOfWeek   INTEGER,
    CDate       DATETIME,
    Memo        TEXT,
    EnabledFlag INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1
);

-- The four lookup lists. Names are copied into cards, notes and reminders as text, so
-- nothing refers to these keys.
CREATE TABLE TitleType (
    Ids        INTEGER PRIMARY KEY AUTOINCREMENT,
    Title_Name TEXT,
    Code_order INTEGER
);

CREATE TABLE ImpLevel (
    Ids           INTEGER PRIMARY KEY AUTOINCREMENT,
    ImpLevel_Name TEXT,
    Code_Order    INTEGER
);

CREATE TABLE InfoFromType (
    Ids           INTEGER PRIMARY KEY AUTOINCREMENT,
    InfoFrom_Name TEXT,
    Code_order    INTEGER
);

CREATE TABLE ActionType (
    Ids         INTEGER PRIMARY KEY AUTOINCREMENT,
    Action_Name TEXT,
    Code_order  INTEGER
);

-- Column pairings of the spreadsheet import; the import uses the rows with RecType 0.
CREATE TABLE ImportOption (
    ids           INTEGER PRIMARY KEY AUTOINCREMENT,
    F_Tar_Caption TEXT,
    F_Tar_Name    TEXT,
    F_Scr_Caption TEXT,
    F_Scr_Name    TEXT,
    OrderId       INTEGER,
    RecType       INTEGER DEFAULT 0
);

-- The program password. Empty until a password is first set: the password window then
-- creates the 'ADMIN' row.
CREATE TABLE "User" (
    ids          INTEGER PRIMARY KEY AUTOINCREMENT,
    UserId       TEXT,
    User_Name    TEXT,
    User_Pass    TEXT,
    Right_Type   TEXT,
    Dept_Type    TEXT,
    Right_String TEXT,
    User_Desc    TEXT
);

-- Group e-mail records. No window reads or writes them; database initialisation empties the
-- table, so it has to exist.
CREATE TABLE GroupSendMail (
    ids      INTEGER PRIMARY KEY AUTOINCREMENT,
    BC_IDs   INTEGER,
    MailTo   TEXT,
    Subject  TEXT,
    Body     TEXT,
    SendDate DATETIME,
    SendFlag INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

-- Merges of cards, kept so that each can be taken back. MergeRecord is one merge; MergedCard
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
