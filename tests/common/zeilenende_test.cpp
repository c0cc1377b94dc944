/*
 * Checks how line ends are counted, detected and converted, on small files in temporary folders
 * and on streams whose bytes are made up while they are read. Counting ends a line at CR, while
 * converting puts a CR before an LF that lacks one. Tiny block sizes force CR and LF into
 * different blocks, where the code has to remember the last byte. The file conversions write a
 * neighbour with "#" added to the name and then swap it in, so the tests also look for leftovers.
 * Progress is caught through the global DateiAnzeige hooks, and error messages are read from
 * Dienst().
 */
#include "common/zitat.h"
#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <sys/stat.h>
#include "common/datei.h"
#include "common/meldung.h"
#include "common/zeilenende.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {
// The inode number tells a replaced file from one rewritten in place: copy and original exist side
// by side before the swap, so their numbers differ.
qint64 Knoten(const QString& pfad)
{
    struct stat st = {};
    ::stat(QFile::encodeName(pfad).constData(), &st);
    return static_cast<qint64>(st.st_ino);
}

// Records what the operations show.
struct Anzeige
{
    // A status entry is kept as "field:text", so "3:..." in the tests means status bar field 3.
    QStringList status, hinweise, protokoll;
    QList<QPair<qint64, qint64>> balken;
    // The hooks capture this object, so it must stay where it is and live as long as the
    // operations it watches. A second instance would take the hooks over from the first.
    Anzeige()
    {
        DateiAnzeige.statusleiste = [this](int feld, const QString& t) { status << QString::number(feld) + ":" + t; };
        DateiAnzeige.hinweis = [this](const QString& t) { hinweise << t; };
        DateiAnzeige.balken = [this](qint64 m, qint64 w) { balken.append({m, w}); };
        DateiAnzeige.protokoll = [this](const QString& t) { protokoll << t; };
    }
    // Emptying the global hooks keeps later operations from calling into a destroyed recorder.
    ~Anzeige() { DateiAnzeige = {}; }
};

// A stream of more than 2 GiB that exists only while it is read: 'x' everywhere, with
// chosen bytes at chosen positions.
class GroßerStrom : public QIODevice
{
public:
    GroßerStrom(qint64 größe, QList<QPair<qint64, char>> bytes) : größe(größe), besondere(std::move(bytes))
    {
        // Unbuffered, so that QIODevice does not read ahead and change the block sizes that reach
        // readData.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 size() const override { return größe; }

protected:
    qint64 readData(char* daten, qint64 max) override
    {
        qint64 n = std::min(max, größe - position);
        std::memset(daten, 'x', static_cast<size_t>(n));
        // The chosen positions count from the start of the stream and are shifted into the current
        // block. With 1,000,000-byte reads, byte 2147999999 lands at index 999999 of one block and
        // byte 2148000000 at index 0 of the next.
        for (auto& [p, b] : besondere)
            if (p >= position && p < position + n)
                daten[p - position] = b;
        position += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 größe, position = 0;
    QList<QPair<qint64, char>> besondere;
};

// Counts what is written to it, and the line ends it sees (also across writes).
class Zähler : public QIODevice
{
public:
    qint64 bytes = 0, crLf = 0, crCrLf = 0, nurLf = 0;
    Zähler() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* daten, qint64 n) override
    {
        for (qint64 i = 0; i < n; ++i) {
            char c = daten[i];
            if (c == '\n') {
                // The three counts exclude each other: CR CR LF is counted only as crCrLf, so a CR
                // inserted once too often cannot pass as a good line end.
                if (v1 == '\r' && v2 == '\r')
                    ++crCrLf;
                else if (v1 == '\r')
                    ++crLf;
                else
                    ++nurLf;
            }
            v2 = v1;
            v1 = c;
        }
        bytes += n;
        return n;
    }

private:
    char v1 = 0, v2 = 0;
};
}

TEST(Zeilenende, LineCountsInAnyBlockSize)
{
    // LF alone ends no line here: "a\nb\n" is 1. What follows the last CR and its LF adds a line
    // unless it is empty or blank, so "a\r\n   " is 1 and "a\r\n  b" is 2.
    struct { QByteArray inhalt; qint64 zeilen; } fälle[] = {
        {"a\r\nb\r\nc\r\n", 3}, {"a\r\nb\r\nc", 3}, {"", 0}, {"x", 1}, {"a\nb\n", 1}, {"\n", 1},
        {"a\r\n   ", 1}, {"a\r\n  b", 2}, {"a\r\n\r\n", 2}, {"a\rb", 2}, {"a\r", 1}, {"   ", 0},
    };
    Testordner dir;
    const QString p = dir.filePath("z.txt");
    for (auto& f : fälle) {
        Anlegen(p, f.inhalt);
        // a block boundary anywhere, also between CR and LF, changes nothing
        for (qint64 block : {1, 2, 3, 16384})
            EXPECT_EQ(DateiZeilenZählen(p, block), f.zeilen) << f.inhalt.toStdString() << " block " << block;
    }
    EXPECT_THROW(DateiZeilenZählen(dir.filePath("fehlt")), DateiFehler);
}

TEST(Zeilenende, PrecheckShowsEveryMillionLines)
{
    Testordner dir;
    const QString p = dir.filePath("nas.xml");
    // 1000001 CRs end as many lines and "ende" is one more, hence the closing total of 1000002
    // after the message at one million.
    Anlegen(p, QByteArray(1000001, '\r') + "ende");
    Anzeige anzeige;
    EXPECT_TRUE(DateiZeilenVorprüfen(p));
    EXPECT_EQ(anzeige.hinweise, QStringList({"1000000 Zeilen vorgeprüft...", "1000002 Zeilen vorgeprüft..."}));
    EXPECT_TRUE(anzeige.protokoll.isEmpty());

    anzeige.hinweise.clear();
    EXPECT_FALSE(DateiZeilenVorprüfen(dir.filePath("fehlt.xml")));
    EXPECT_EQ(anzeige.hinweise, QStringList({"0 Zeilen vorgeprüft..."}));
    ASSERT_EQ(anzeige.protokoll.size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d, Abbruch Zeilenprüfung bei 0 Zeilen\\.\\.\\.\\r\\n$")
                    .match(anzeige.protokoll[0]).hasMatch())
        << anzeige.protokoll[0].toStdString();
}

TEST(Zeilenende, CrLfAcrossABlockBoundaryStaysOneLineEnd)
{
    struct { QByteArray ein, aus; } fälle[] = {
        {"a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"x\r\ry\n", "x\r\ry\r\n"},   // other CRs are data and stay
        {"\r\n", "\r\n"},
        {"ohne", "ohne"},
    };
    for (auto& f : fälle)
        for (qsizetype block = 1; block <= f.ein.size(); ++block) {
            // The converter carries state from one Block call to the next, so each block size
            // starts with a fresh one. At size 1 the CR and LF of a pair arrive in separate calls.
            LfNachCrLf wandler;
            QByteArray aus;
            for (qsizetype i = 0; i < f.ein.size(); i += block)
                aus += wandler.Block(f.ein.constData() + i, std::min(block, f.ein.size() - i));
            EXPECT_EQ(aus, f.aus) << f.ein.toStdString() << " block " << block;
            EXPECT_EQ(wandler.CrLfGefunden(), f.ein.contains("\r\n")) << f.ein.toStdString();
        }
}

TEST(Zeilenende, UnixFileIsConvertedInPlaceThroughACopy)
{
    Testordner dir;
    QDir(dir.path()).mkdir("Daten");
    QString p = dir.filePath("Daten/Punkte.TXT");
    Anlegen(p, "eins\nzwei\ndrei\n");
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // A leftover copy from an earlier run must neither stop the conversion nor leak into the
    // result.
    Anlegen(p + "#", "alter Rest");
    const qint64 vorher = Knoten(p);
    const auto rechte = QFile::permissions(p);
    const QString gerufen = p;
    Anzeige anzeige;
    EXPECT_TRUE(UnixToPcDatei(p, true, 4));
    EXPECT_EQ(p, gerufen);   // the path keeps its case
    EXPECT_EQ(Bytes(p), "eins\r\nzwei\r\ndrei\r\n");
    EXPECT_FALSE(QFile::exists(p + "#"));
    EXPECT_NE(Knoten(p), vorher);  // the finished copy took the file's place
    EXPECT_EQ(QFile::permissions(p), rechte);
    // The number shown counts blocks, not bytes: 15 bytes in blocks of 4 give four messages.
    EXPECT_EQ(anzeige.status, QStringList({"3:1 Mbyte UNIX-Prüfung  ", "3:2 Mbyte UNIX-Prüfung  ",
                                           "3:3 Mbyte UNIX-Prüfung  ", "3:4 Mbyte UNIX-Prüfung  "}));

    // without replacing, the file stays as it was
    const QString q = dir.filePath("q.txt");
    Anlegen(q, "a\nb\n");
    QString qq = q;
    // The result still says that the file has Unix line ends, although nothing is written.
    EXPECT_TRUE(UnixToPcDatei(qq, false));
    EXPECT_EQ(Bytes(q), "a\nb\n");
    EXPECT_FALSE(QFile::exists(q + "#"));
}

TEST(Zeilenende, PcFilesAreLeftByteForByte)
{
    // One CR LF is enough to make a file count as a PC file, even after several bare LFs. In the
    // second case the CR is byte 11, the last of the fourth block, and its LF opens the fifth.
    Testordner dir;
    struct { QByteArray inhalt; qint64 block; } fälle[] = {
        {"a\r\nb\r\n", 1000000},
        {"lf\nlf\nlf\ncr\r\nlf\n", 3},    // CR LF found in a later block
        {"a\nb\r\nc", 4},                 // CR ends block 1, LF begins block 2
    };
    for (auto& f : fälle) {
        QString p = dir.filePath("pc.txt");
        Anlegen(p, f.inhalt);
        Anzeige anzeige;
        EXPECT_FALSE(UnixToPcDatei(p, true, f.block)) << f.inhalt.toStdString();
        EXPECT_EQ(Bytes(p), f.inhalt);
        EXPECT_FALSE(QFile::exists(p + "#"));
        EXPECT_EQ(anzeige.status.last(), "3:UNIX-Prüfung ohne Fehler  ");
    }
}

TEST(Zeilenende, NamesBeyondTheFileSystemLimitAreRefused)
{
    Testordner dir;
    QString lang = dir.filePath(QString(255, 'n'));   // no room for the copy's "#"
    // 254 characters plus "#" make 255, the longest name that common Linux file systems take.
    QString passt = dir.filePath(QString(254, 'n'));
    Anlegen(passt, "a\n");
    QString a = lang, b = lang;
    EXPECT_FALSE(UnixToPcDatei(a));
    EXPECT_FALSE(AnsiUnixToAnsiPc(b));
    EXPECT_TRUE(UnixToPcDatei(passt));
    EXPECT_EQ(Bytes(passt), "a\r\n");
}

TEST(Zeilenende, FailuresAreReportedAndChangeNothing)
{
    Testordner dir;
    QString p = dir.filePath("fehlt.txt");
    Dienst().einträge.clear();
    // False is also the answer for a PC file, so only the message tells a failure apart.
    EXPECT_FALSE(UnixToPcDatei(p));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: ["));
    EXPECT_TRUE(Dienst().LetzterText().endsWith("] in Datei-Funktion [UnixToPcDatei] Datei " + PfadText(p) + " !   "));
    EXPECT_FALSE(QFile::exists(p + "#"));

    EXPECT_FALSE(AnsiUnixToAnsiPc(p));
    EXPECT_TRUE(Dienst().LetzterText().endsWith("] in Datei-Funktion [AnsiUnixToAnsiPc] Datei " + PfadText(p) + " !   "));
    EXPECT_FALSE(QFile::exists(p));
}

TEST(Zeilenende, MixedLineEndsBecomeCrLfEverywhere)
{
    Testordner dir;
    QString p = dir.filePath("Mixed.xml");
    const QByteArray inhalt = "<a>\r\n<b>\n<c>\r\n\n<d>";
    Anlegen(p, inhalt);
    Anzeige anzeige;
    // Unlike UnixToPcDatei, this conversion is not stopped by a CR LF: only the two bare LFs gain
    // a CR, and 18 bytes become 20.
    EXPECT_TRUE(AnsiUnixToAnsiPc(p, true, 3));
    EXPECT_EQ(p, dir.filePath("Mixed.xml"));
    EXPECT_EQ(Bytes(p), "<a>\r\n<b>\r\n<c>\r\n\r\n<d>");
    EXPECT_FALSE(QFile::exists(p + "#"));
    EXPECT_EQ(anzeige.hinweise.first(), "0 Mbyte, ANSI-Unix nach Ansi-PC...");
    ASSERT_FALSE(anzeige.balken.isEmpty());
    EXPECT_EQ(anzeige.balken.first(), qMakePair(qint64(inhalt.size()), qint64(0)));
    // The bar is measured in bytes of the input, so it ends at 18 and not at the larger output
    // size.
    EXPECT_EQ(anzeige.balken.last(), qMakePair(qint64(inhalt.size()), qint64(inhalt.size())));
}

TEST(Zeilenende, InputFileOfAnImportStaysUntouched)
{
    Testordner eingabe, arbeit;
    const QString original = eingabe.filePath("Bestand.wldge");
    Anlegen(original, "a\nb\n");
    QString p = original;
    // The path variable is redirected to the converted copy, so the caller goes on reading there.
    // For a PC file it keeps naming the input.
    EXPECT_TRUE(UnixToPcArbeitskopie(p, arbeit.path()));
    EXPECT_EQ(Bytes(original), "a\nb\n");
    EXPECT_TRUE(p.startsWith(arbeit.path() + "/_tmp")) << p.toStdString();
    EXPECT_TRUE(p.endsWith("_Bestand.wldge"));
    EXPECT_EQ(Bytes(p), "a\r\nb\r\n");

    const QString pc = eingabe.filePath("pc.wldge");
    Anlegen(pc, "a\r\nb\r\n");
    QString q = pc;
    EXPECT_FALSE(UnixToPcArbeitskopie(q, arbeit.path()));
    EXPECT_EQ(q, pc);
    // The one file is the copy from the first call; the PC file added none.
    EXPECT_EQ(QDir(arbeit.path()).entryList(QDir::Files).size(), 1);
}

TEST(Zeilenende, StreamsBeyondTwoGibibytes)
{
    // 2^31 is the first position that a signed 32-bit integer cannot hold.
    const qint64 grenze = qint64(1) << 31;
    const qint64 größe = grenze + 3000000;
    // Must stay a multiple of the block size passed below, or the pair is no longer split.
    const qint64 boundary = 2148000000;   // a block boundary beyond 2^31 with 1,000,000-byte blocks
    QList<QPair<qint64, char>> bytes = {
        {grenze + 10, '\n'},                       // gets its CR
        {boundary - 1, '\r'}, {boundary, '\n'},   // CR LF split by the block boundary stays
        {größe - 1, '\r'},
    };
    {
        GroßerStrom quelle(größe, bytes);
        Zähler ziel;
        qint64 blöcke = 0, letztePosition = 0;
        EXPECT_EQ(ZeilenendenUmwandeln(quelle, ziel, false, 1000000,
                                       [&](qint64 b, qint64 pos) {
                                           blöcke = b;
                                           letztePosition = pos;
                                       }),
                  Umwandlung::Umgewandelt);
        // Just one CR is added, before the LF at grenze + 10. Forgetting the CR at the block
        // boundary would add another and show up in crCrLf.
        EXPECT_EQ(ziel.bytes, größe + 1);
        EXPECT_EQ(ziel.crLf, 2);
        EXPECT_EQ(ziel.crCrLf, 0);
        EXPECT_EQ(ziel.nurLf, 0);
        EXPECT_GE(blöcke, 2150);
        EXPECT_GT(letztePosition, grenze);
    }
    {
        // A new stream is needed because the first has been read to its end and cannot be rewound.
        GroßerStrom quelle(größe, bytes);
        EXPECT_EQ(ZeilenZählen(quelle, 1 << 20), 2);   // two CRs; nothing after the last
    }
}
