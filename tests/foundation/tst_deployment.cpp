// The deployment settings file: values read literally, names in any letter case, the encodings
// a text editor may save it in, and writing one key without disturbing the rest.

#include "foundation/DMVLMA.h"
#include "foundation/Database.h"
#include "foundation/Deployment.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace vlm;

namespace {
// The tests write raw bytes to a deploy.ini in a temporary folder, call the deployment functions
// on it and compare the value, the error or the resulting bytes. Raw bytes matter because line
// endings, byte order marks and invalid text are what is being tested. Reading goes through
// readDeployValue and changes through writeDeployValues. The last test covers databasePassword,
// which chooses between the environment and the file and keeps its choice for the whole process.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
// A file that cannot be opened reads as empty. The writing rows all expect some content, so a
// missing file still fails them.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestDeployment : public QObject {
    Q_OBJECT
private slots:
    void readsLiterally_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QVariant>("value"); // invalid: not there
        QTest::newRow("plain") << QByteArray("[Deployment]\nDatabasePassword=secret\n") << QVariant("secret");
        // Everything after the equals sign is the value: the semicolon starts no comment and the
        // quotes stay. QSettings would split such a line at the comma.
        QTest::newRow("comma, semicolon, quotes, backslash")
            << QByteArray("[Deployment]\nDatabasePassword=a,b;c \"d\" \\e\n") << QVariant("a,b;c \"d\" \\e");
        // QSettings would try to decode this prefix as a serialized value; here it must come back
        // as plain characters.
        QTest::newRow("looks like a stored variant")
            << QByteArray("[Deployment]\nDatabasePassword=@Variant(\\0\\0)\n") << QVariant("@Variant(\\0\\0)");
        // Only the first equals sign separates name and value, so " a=b " keeps its second one and
        // both outer blanks.
        QTest::newRow("blanks and equals signs kept") << QByteArray("[Deployment]\nDatabasePassword= a=b \n")
                                                      << QVariant(" a=b ");
        // Blanks before the key name are skipped, unlike those after the equals sign.
        QTest::newRow("names in any letter case")
            << QByteArray("[deployMENT]\n  databasepassword=x\n") << QVariant("x");
        QTest::newRow("CRLF") << QByteArray("[Deployment]\r\nDatabasePassword=x\r\n") << QVariant("x");
        // If the three mark bytes stayed on the first line, it would not match the section name
        // and the key would not be found.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[Deployment]\nDatabasePassword=\xC3\xBC\n")
                                        << QVariant(QString::fromUtf8("\xC3\xBC"));
        // Both comment signs are covered, one before the section and one inside it; taking either
        // line as a key would give "no".
        QTest::newRow("comments skipped")
            << QByteArray("; DatabasePassword=no\n[Deployment]\n# DatabasePassword=no\nDatabasePassword=yes\n")
            << QVariant("yes");
        // A default QVariant is invalid, which stands for an expected empty optional.
        QTest::newRow("other section") << QByteArray("[Other]\nDatabasePassword=x\n") << QVariant();
        QTest::newRow("key missing") << QByteArray("[Deployment]\nKeyOrigin=shipped\n") << QVariant();
        QTest::newRow("first of two") << QByteArray("[Deployment]\nDatabasePassword=1\nDatabasePassword=2\n")
                                      << QVariant("1");
    }
    void readsLiterally()
    {
        QFETCH(QByteArray, file);
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("deploy.ini");
        writeFile(path, file);
        const std::optional<QString> got = readDeployValue(path, kDeploySection, kPasswordKey);
        // Presence is compared first, so a missing key is not mistaken for a key with an empty
        // value.
        QCOMPARE(got.has_value(), value.isValid());
        if (got)
            QCOMPARE(*got, value.toString());
    }

    void utf16()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("deploy.ini");
        for (auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
            // The byte order mark tells the reader which of the two byte orders it has. The
            // encoder writes it only at the start of its output, so each pass makes a new one.
            QStringEncoder encode(encoding, QStringEncoder::Flag::WriteBom);
            writeFile(path, encode(QStringLiteral("[Deployment]\r\nDatabasePassword=Grüße\r\n")));
            QCOMPARE(readDeployValue(path, kDeploySection, kPasswordKey).value_or("-"), QStringLiteral("Grüße"));
        }
    }

    void unreadableFileIsSaid_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        // The byte C3 opens a two-byte UTF-8 sequence, but 28 cannot continue one, so the file is
        // not valid text.
        QTest::newRow("not text") << "binary";
    }
    void unreadableFileIsSaid()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("deploy.ini");
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else
            writeFile(path, QByteArray("[Deployment]\nDatabasePassword=\xC3\x28\n"));
        try {
            readDeployValue(path, kDeploySection, kPasswordKey);
            // Reached only when the read did not throw; an unreadable file must not pass for one
            // without the key.
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("deploy.ini") && e.message().contains("cannot be read"), qPrintable(e.message()));
        }
        // A file that does not exist is no error: it simply yields no value.
        QVERIFY(!readDeployValue(dir.filePath("missing.ini"), kDeploySection, kPasswordKey));
    }

    void writingKeepsTheRest_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The added key goes after the section's last key, before the blank line, so it does not
        // land in [Other].
        QTest::newRow("value replaced, origin added to its section")
            << QByteArray("; keep me\n[Deployment]\nDatabasePassword=old\n\n[Other]\nA=1\n")
            << QByteArray("; keep me\n[Deployment]\nDatabasePassword=new\nKeyOrigin=installation\n\n[Other]\nA=1\n");
        QTest::newRow("both replaced, names keep their spelling")
            << QByteArray("[DEPLOYMENT]\ndatabasepassword=old\nkeyorigin=shipped\n")
            << QByteArray("[DEPLOYMENT]\ndatabasepassword=new\nkeyorigin=installation\n");
        // The added line takes the CRLF ending of the lines already there.
        QTest::newRow("CRLF kept") << QByteArray("[Deployment]\r\nDatabasePassword=old\r\n")
                                   << QByteArray("[Deployment]\r\nDatabasePassword=new\r\nKeyOrigin=installation\r\n");
        QTest::newRow("no file yet") << QByteArray() << QByteArray("[Deployment]\nDatabasePassword=new\nKeyOrigin=installation\n");
    }
    void writingKeepsTheRest()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("deploy.ini");
        // An empty "before" writes no file at all, so that row tests creating one.
        if (!before.isEmpty())
            writeFile(path, before);
        writeDeployValues(path, kDeploySection, {{kPasswordKey, "new"}, {kKeyOriginKey, "installation"}});
        QCOMPARE(readFile(path), after);
        // Masking leaves only the group and other bits, which must all be off, since the file
        // holds a password. This holds for a new file and for a rewritten one.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    // The key given in the environment is the key of the whole run, and no program started
    // afterwards sees it.
    void environmentKeyIsNotPassedOn()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("deploy.ini"), "[Deployment]\nDatabasePassword=from-file\n");
        qputenv("VLM_DATABASE_PASSWORD", "from-env");
        // The first call takes the key and removes the variable, so the second call can only
        // answer from what it remembered.
        QCOMPARE(databasePassword(dir.path()), QString("from-env"));
        QVERIFY(!qEnvironmentVariableIsSet("VLM_DATABASE_PASSWORD"));
        QCOMPARE(databasePassword(dir.path()), QString("from-env"));
        QVERIFY(keyFromEnvironment());
        QProcess child;
        // The shell prints "none" only if the variable is unset. Had it been set but empty, the
        // output would be empty, so this proves it is really gone.
        child.start("/bin/sh", {"-c", "printf %s \"${VLM_DATABASE_PASSWORD-none}\""});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.readAllStandardOutput(), QByteArray("none"));
        // Set empty, it means "use deploy.ini" again.
        qputenv("VLM_DATABASE_PASSWORD", "");
        // The empty variable also drops the remembered key; otherwise "from-env" would come back
        // here.
        QCOMPARE(databasePassword(dir.path()), QString("from-file"));
        QVERIFY(!keyFromEnvironment());
    }
};

QTEST_GUILESS_MAIN(TestDeployment)
#include "tst_deployment.moc"
