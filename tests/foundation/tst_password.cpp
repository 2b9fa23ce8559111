// The program password without windows: its stored form, the check of a typed password, the
// plain value of an earlier installation replaced by its hash, and setting and removing it.

#include "foundation/Database.h"
#include "foundation/Password.h"
#include "support/TestDb.h"

#include <QTest>

#include <optional>

using namespace vlm;

namespace {

// How a test password row is stored.
enum class Stored { NoRow, Null, Plain, Hashed };

} // namespace

// init() and cleanup() run around every data row, so each row starts with a new database and
// nothing carries over. db() dereferences the optional and is therefore valid only between the
// two.
class TestPassword : public QObject {
    Q_OBJECT

    std::optional<test::TestDb> m_db;
    Database& db() { return m_db->db(); }

    // Puts the ADMIN row into the state a test starts from. NoRow leaves the table alone, and Null
    // leaves the variant invalid, so that the row exists without a password text. Right_Type is
    // '1', which differs from the '99999' of a row that setProgramPassword makes, so a test can
    // tell a kept row from a new one.
    void putRow(Stored kind, const QString& password)
    {
        if (kind == Stored::NoRow)
            return;
        QVariant value;
        if (kind == Stored::Plain)
            value = password;
        else if (kind == Stored::Hashed)
            value = passwordStoredForm(password);
        db().exec("insert into [User] (UserId, User_Name, User_Pass, Right_Type) values ('ADMIN', 'ADMIN', @p, '1')",
                  {{"p", value}});
    }
    QString stored() { return db().scalar("select User_Pass from [User] where UserId = 'ADMIN'").toString(); }
    int rows() { return db().scalar("select count(*) from [User]").toInt(); }

private Q_SLOTS:
    void init() { m_db.emplace(); }
    void cleanup() { m_db.reset(); }

    void storedFormIsMarkedSaltedAndInteractive()
    {
        // No password is stored as empty text and not as the hash of nothing, so that "no
        // password" stays recognisable without any hashing.
        QCOMPARE(passwordStoredForm(QString()), QString());
        const QString first = passwordStoredForm("Sésame 1");
        const QString second = passwordStoredForm("Sésame 1");
        // The settings are part of the stored text, in the usual Argon2 encoding: version 19,
        // 65536 KiB (64 MiB) of memory, 2 passes and 1 lane. A check can thus read them from the
        // value itself.
        QVERIFY2(first.startsWith("$argon2id$v=19$m=65536,t=2,p=1$"), qPrintable(first));
        QVERIFY(isPasswordHash(first));
        QVERIFY2(first != second, "a new salt each time");
        QVERIFY(!first.contains("Sésame"));
        // The two forms differ, yet both match, because the salt needed for the check is kept in
        // each of them.
        QVERIFY(passwordMatches("Sésame 1", first));
        QVERIFY(passwordMatches("Sésame 1", second));
    }

    void typedPasswordMatches_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("plain, same text") << int(Stored::Plain) << "alpha" << "alpha" << true;
        QTest::newRow("plain, letter case differs") << int(Stored::Plain) << "alpha" << "Alpha" << false;
        QTest::newRow("plain, trailing space") << int(Stored::Plain) << "alpha" << "alpha " << false;
        QTest::newRow("plain, nothing typed") << int(Stored::Plain) << "alpha" << "" << false;
        QTest::newRow("hash, same text") << int(Stored::Hashed) << "Grüße 2024" << "Grüße 2024" << true;
        QTest::newRow("hash, letter case differs") << int(Stored::Hashed) << "Grüße 2024" << "grüße 2024" << false;
        QTest::newRow("hash, nothing typed") << int(Stored::Hashed) << "alpha" << "" << false;
        QTest::newRow("hash typed as the password") << int(Stored::Hashed) << "alpha" << "<hash>" << false;
        QTest::newRow("no password stored") << int(Stored::Null) << "" << "" << false;
    }
    void typedPasswordMatches()
    {
        QFETCH(int, kind);
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        // A row of kind Null ends up with a null string as its stored form, and that must match
        // nothing, not even an empty entry.
        const QString form = kind == int(Stored::Hashed) ? passwordStoredForm(password)
                             : kind == int(Stored::Plain) ? password
                                                          : QString();
        // The form gets a new salt in this very run, so the data row cannot know it and holds a
        // marker that is replaced here. Typing the stored hash must fail, or whoever reads the
        // database could log in with what is in it.
        if (typed == "<hash>")
            typed = form;
        QCOMPARE(passwordMatches(typed, form), matches);
    }

    void markedValueThatIsNoHashMatchesNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("marker only") << "$argon2id$";
        // The first 31 characters are the marker and the settings, so 40 characters leave 9 of the
        // salt and no hash at all.
        QTest::newRow("cut short") << passwordStoredForm("alpha").left(40);
        // 10 characters of marker and 200 of filling make 210, with no settings or salt to be
        // found in them.
        QTest::newRow("longer than any hash") << "$argon2id$" + QString(200, 'a');
    }
    // The marker alone decides that a value counts as a hash, even when the rest cannot be read.
    // Falling back to a comparison as plain text would make the second check succeed, since both
    // sides are the same string.
    void markedValueThatIsNoHashMatchesNothing()
    {
        QFETCH(QString, stored);
        QVERIFY(!passwordMatches("alpha", stored));
        QVERIFY(!passwordMatches(stored, stored)); // never compared as plain text
    }

    void passwordIsSet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("isSet");
        QTest::newRow("no ADMIN row") << int(Stored::NoRow) << "" << false;
        QTest::newRow("empty value") << int(Stored::Plain) << "" << false;
        QTest::newRow("null value") << int(Stored::Null) << "" << false;
        QTest::newRow("plain value") << int(Stored::Plain) << "x" << true;
        QTest::newRow("hash") << int(Stored::Hashed) << "x" << true;
    }
    void passwordIsSet()
    {
        QFETCH(int, kind);
        QFETCH(QString, password);
        QFETCH(bool, isSet);
        putRow(Stored(kind), password);
        // Rows of other users never count.
        db().exec("insert into [User] (UserId, User_Pass) values ('GUEST', 'guest')");
        QCOMPARE(programPasswordIsSet(db()), isSet);
        // A missing row gives a null string, while a row without a password gives an empty one
        // that is not null. programPasswordIsSet is false for both, so this is where they can be
        // told apart.
        QCOMPARE(storedProgramPassword(db()).isNull(), kind == int(Stored::NoRow));
    }

    // The order of the calls matters: the wrong entry comes while the value is still plain, the
    // first right one replaces it by the hash, and the later ones go through the check against
    // that hash.
    void plainValueIsAcceptedOnceThenHashed()
    {
        putRow(Stored::Plain, "alpha");
        QVERIFY(!checkProgramPassword(db(), "Alpha"));
        QCOMPARE(stored(), QString("alpha")); // a failed login changes nothing
        QVERIFY(checkProgramPassword(db(), "alpha"));
        const QString hashed = stored();
        QVERIFY2(isPasswordHash(hashed), qPrintable(hashed));
        QVERIFY(checkProgramPassword(db(), "alpha"));
        QCOMPARE(stored(), hashed); // a hash is kept as it is
        QVERIFY(!checkProgramPassword(db(), hashed));
        // The replacement changes the existing row and adds none.
        QCOMPARE(rows(), 1);
    }

    void plainValueOfAReadOnlyDatabaseStillLogsIn()
    {
        putRow(Stored::Plain, "alpha");
        Database readOnly;
        // A second connection to the same file, which may not write. The hash cannot be stored
        // through it, and this must not turn a right password into a refusal.
        readOnly.openReadOnly(m_db->path(), test::kTestKey);
        QVERIFY(checkProgramPassword(readOnly, "alpha"));
        QVERIFY(!checkProgramPassword(readOnly, "beta"));
        QCOMPARE(stored(), QString("alpha")); // hashed at the next start that may write
    }

    void settingStoresTheHashedForm_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("newPassword");
        QTest::newRow("new row") << int(Stored::NoRow) << "beta";
        QTest::newRow("new row without password") << int(Stored::NoRow) << "";
        QTest::newRow("plain value replaced") << int(Stored::Plain) << "beta";
        QTest::newRow("hash replaced") << int(Stored::Hashed) << "beta";
        QTest::newRow("password removed") << int(Stored::Hashed) << "";
    }
    void settingStoresTheHashedForm()
    {
        QFETCH(int, before);
        QFETCH(QString, newPassword);
        putRow(Stored(before), "alpha");
        setProgramPassword(db(), newPassword);
        // With or without a row before, there is exactly one afterwards: setting the password
        // updates the row or makes it.
        QCOMPARE(rows(), 1);
        QCOMPARE(programPasswordIsSet(db()), !newPassword.isEmpty());
        if (newPassword.isEmpty()) {
            QCOMPARE(stored(), QString());
        } else {
            QVERIFY(isPasswordHash(stored()));
            QVERIFY(checkProgramPassword(db(), newPassword));
            QVERIFY(!checkProgramPassword(db(), "alpha"));
        }
        // Needs no where clause, as the count above has shown that there is a single row.
        Statement row(db(), "select UserId, User_Name, Right_Type from [User]");
        QVERIFY(row.step());
        QCOMPARE(row.value(0).toString(), QString("ADMIN"));
        QCOMPARE(row.value(1).toString(), QString("ADMIN"));
        // putRow wrote '1', so finding it again proves that an existing row kept its other
        // columns; a row made by setProgramPassword gets '99999'.
        QCOMPARE(row.value(2).toString(), QString(before == int(Stored::NoRow) ? "99999" : "1"));
    }

    void failedSaveKeepsThePassword()
    {
        putRow(Stored::Plain, "alpha");
        // The trigger makes each update of the table fail, as a full disk might. The row has to
        // exist already, so that setting the password is an update and meets the trigger; the
        // error must then reach the caller with the old value still in place.
        db().exec("create trigger refuse before update on [User] begin select raise(abort, 'disk full'); end");
        QVERIFY_THROWS_EXCEPTION(DbError, setProgramPassword(db(), "beta"));
        QCOMPARE(stored(), QString("alpha"));
    }

    void wipingLeavesSharedCopiesAlone()
    {
        QString typed = QString::fromUtf8("geheim");
        // Both strings now point to one buffer, as Qt copies text only when it is changed.
        // Overwriting that buffer in place without regard to the other owner would destroy shared
        // too.
        QString shared = typed; // as a field's own text shares the string it hands out
        wipe(typed);
        QVERIFY(typed.isEmpty());
        QCOMPARE(shared, QString("geheim"));
        // The same rule for the QByteArray overload, which has a shared buffer of its own kind.
        QByteArray bytes("geheim");
        QByteArray sharedBytes = bytes;
        wipe(bytes);
        QVERIFY(bytes.isEmpty());
        QCOMPARE(sharedBytes, QByteArray("geheim"));
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
