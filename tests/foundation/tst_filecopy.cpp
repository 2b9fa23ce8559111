// Copying a file without ever leaving a half-written target.

#include "foundation/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vlm;

namespace {
// Each test copies a real file inside a temporary folder with copyFileSafely and then looks at
// what is on disk. A successful copy must match byte for byte and leave only source and target in
// the folder. A failed one must return false, name the path at fault, keep the old target and
// leave no .part file. The last test checks that a private source does not become a readable copy.
void write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
// The marker tells a missing file from an empty one; without it the empty file row would pass even
// if no target existed.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestFileCopy : public QObject {
    Q_OBJECT
private slots:
    void copies_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("targetExists");
        // The length is given because the literal would otherwise end at the zero byte, after
        // "abc".
        QTest::newRow("new file") << QByteArray("abc\0def", 7) << false;
        QTest::newRow("over an existing file") << QByteArray("new bytes") << true;
        QTest::newRow("empty file") << QByteArray() << true;
        // 3 MiB and 17 bytes, 3145745 in all, so a copy in blocks ends with a partly filled one.
        QByteArray big(3 * (1 << 20) + 17, Qt::Uninitialized);
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 31 + 7);
        QTest::newRow("larger than the buffer") << big << false;
    }
    void copies()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, targetExists);
        QTemporaryDir dir;
        const QString from = dir.filePath("VLMDB.vlm");
        const QString to = dir.filePath("backup.vlm");
        write(from, data);
        // The old text is longer than the new in both rows that use it, so a target overwritten
        // without being shortened would show leftover bytes.
        if (targetExists)
            write(to, "old contents that are longer than the new ones");
        QString error;
        QVERIFY2(copyFileSafely(from, to, &error), qPrintable(error));
        QCOMPARE(read(to), data);
        // Nothing of the temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void failuresLeaveTheTargetAlone_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("named"); // what the message names
        QTest::newRow("missing source") << "missing" << "gone.vlm";
        QTest::newRow("target folder missing") << "nofolder" << "nowhere";
        QTest::newRow("target is a folder") << "folder" << "adir";
    }
    void failuresLeaveTheTargetAlone()
    {
        QFETCH(QString, failure);
        QFETCH(QString, named);
        QTemporaryDir dir;
        QString from = dir.filePath("VLMDB.vlm");
        QString to = dir.filePath("backup.vlm");
        write(from, "data");
        // Source and target start out valid; each case then spoils just one of the two paths.
        write(to, "old");
        if (failure == "missing")
            from = dir.filePath("gone.vlm");
        else if (failure == "nofolder")
            to = dir.filePath("nowhere/backup.vlm");
        else {
            QVERIFY(QDir(dir.path()).mkdir("adir"));
            to = dir.filePath("adir");
        }
        QString error;
        QVERIFY(!copyFileSafely(from, to, &error));
        QVERIFY2(error.contains(named), qPrintable(error));
        // Reads the original target by name, because two of the cases have pointed "to" somewhere
        // else.
        QCOMPARE(read(dir.filePath("backup.vlm")), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList({"*.part"}, QDir::Files), QStringList());
    }

    void keepsThePermissions()
    {
        QTemporaryDir dir;
        const QString from = dir.filePath("VLMDB.vlm");
        write(from, "secret");
        // Only the owner may read the source. A newly created file often gets wider rights, so the
        // copy must take these over.
        QFile::setPermissions(from, QFile::ReadOwner | QFile::WriteOwner);
        const QString to = dir.filePath("copy.vlm");
        // The error argument is optional and left out here.
        QVERIFY(copyFileSafely(from, to));
        QCOMPARE(QFile::permissions(to) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
