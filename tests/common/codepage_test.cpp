#include <gtest/gtest.h>
#include <QDir>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "common/codepage.h"
#include "support/testordner.h"

TEST(Codepage, AnsiBothWays)
{
    QString t = QString::fromUtf8("Grüße €‚ Œ Ÿ");
    QByteArray b = NachAnsi(t);
    EXPECT_EQ(b, QByteArray("Gr\xFC\xDF" "e \x80\x82 \x8C \x9F"));
    EXPECT_EQ(VonAnsi(b), t);
    EXPECT_EQ(NachAnsi(QString::fromUtf8("Ω 漢 😀")), QByteArray("? ? ?"));
    // every byte survives a round trip, the five free codes included
    QByteArray alle;
    for (int i = 0; i < 256; ++i)
        alle.append(char(i));
    EXPECT_EQ(NachAnsi(VonAnsi(alle)), alle);
    EXPECT_EQ(AnsiCode(AnsiZeichen(142)), 142);
    EXPECT_EQ(AnsiZeichen(142), QChar(0x017D));
    EXPECT_EQ(AnsiCode(QChar(0x3A9)), '?');
}

// Every one of the 256 codes against Python's cp1252 codec, the published mapping. The
// codec leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined; our table keeps them as the C1
// control character of the same number, so that no byte of a file is lost.
// A log that names files keeps every character outside the page as its reference, so that
// two names stay two texts; what the page holds, "?" and a reference's own text among it,
// keeps its one byte.
TEST(Codepage, OutsideThePageAReference)
{
    const struct { QString text; QByteArray bytes; } fälle[] = {
        {QString::fromUtf8("Dvořák.xml"), "Dvo&#x159;\xE1k.xml"},
        {QString::fromUtf8("Dvo?ák.xml"), "Dvo?\xE1k.xml"},
        {QString::fromUtf8("€ „x“ ß"), "\x80 \x84x\x93 \xDF"},
        {QString::fromUtf8("a😀b"), "a&#x1F600;b"},                  // a pair is one character
        {QString(QChar(0xD800)) + QLatin1Char('x'), "&#xD800;x"},   // a lone half stands for itself
        {QString::fromUtf8("&amp;#x159;"), "&amp;#x159;"},
        {QString(), ""},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(NachAnsiMitReferenzen(f.text), f.bytes) << f.text.toStdString();
    EXPECT_EQ(NachAnsi(QString::fromUtf8("Dvořák")), QByteArray("Dvo?\xE1k"));   // the page's own conversion stays
}

TEST(Codepage, EveryCodeMatchesThePublishedMapping)
{
    QProcess py;
    py.start("python3", {"-c",
        "for b in range(256):\n"
        "    try: print(ord(bytes([b]).decode('cp1252')))\n"
        "    except UnicodeDecodeError: print(-1)\n"});
    ASSERT_TRUE(py.waitForFinished(20000)) << "python3 is needed for this test";
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();
    QList<QByteArray> zeilen = py.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(zeilen.size(), 256);
    const QList<int> frei = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int code = 0; code < 256; ++code) {
        int erwartet = zeilen[code].trimmed().toInt();
        if (erwartet < 0) {
            EXPECT_TRUE(frei.contains(code)) << code;
            erwartet = code;
        }
        const QByteArray byte(1, char(code));
        EXPECT_EQ(AnsiZeichen(code).unicode(), erwartet) << "code " << code;
        EXPECT_EQ(VonAnsi(byte), QString(QChar(erwartet))) << "code " << code;
        EXPECT_EQ(AnsiCode(QChar(erwartet)), code) << "code " << code;
        EXPECT_EQ(NachAnsi(QString(QChar(erwartet))), byte) << "code " << code;
    }
    // the C1 controls whose codes the page gives to printable characters are not in it
    for (int c : {0x80, 0x8A, 0x9F})
        EXPECT_EQ(NachAnsi(QString(QChar(c))), QByteArray("?")) << c;
}

TEST(Codepage, StrictUtf8)
{
    struct { QByteArray bytes; bool gültig; } fälle[] = {
        {"", true}, {"abc", true}, {"\xC3\xA4", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
        {"\xC3", false}, {"\xC0\xAF", false}, {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false}, {"\xFC", false}, {"a\x80", false}, {"\xE4", false},
    };
    for (auto& f : fälle)
        EXPECT_EQ(IstUtf8(f.bytes), f.gültig) << f.bytes.toHex().constData();
}

TEST(Codepage, StreamingAcrossBlocks)
{
    // U+FEFF inside the text is a character, also where a block starts with it.
    QByteArray text = QString::fromUtf8("äöü€\uFEFF😀xß").toUtf8();
    for (int block = 1; block <= 4; ++block) {
        Utf8Prüfung p;
        TextDekodierer d(Zeichensatz::Utf8);
        QString aus;
        for (int i = 0; i < text.size(); i += block) {
            p.Block(text.constData() + i, std::min<qsizetype>(block, text.size() - i));
            aus += d.Block(text.constData() + i, std::min<qsizetype>(block, text.size() - i));
        }
        aus += d.Ende();
        EXPECT_TRUE(p.Ende());
        EXPECT_EQ(aus, QString::fromUtf8("äöü€\uFEFF😀xß")) << block;
    }
    Utf8Prüfung offen;
    offen.Block("\xE2\x82", 2);
    EXPECT_TRUE(offen.Gültig());
    EXPECT_FALSE(offen.Ende());
}

TEST(Codepage, FileConversionInSmallBlocks)
{
    Testordner dir;
    QString q = dir.filePath("q.txt"), z = dir.filePath("z.txt");
    QFile f(q);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString::fromUtf8("Flurstück Größe €\r\n").repeated(50).toUtf8());
    f.close();
    QString fehler;
    ASSERT_TRUE(DateiUmkodieren(q, z, Zeichensatz::Utf8, Zeichensatz::Ansi, &fehler, 3)) << fehler.toStdString();
    QFile g(z);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), NachAnsi(QString::fromUtf8("Flurstück Größe €\r\n").repeated(50)));
    EXPECT_FALSE(DateiUmkodieren(q, q, Zeichensatz::Utf8, Zeichensatz::Ansi, &fehler));
    EXPECT_FALSE(DateiUmkodieren(dir.filePath("fehlt"), z, Zeichensatz::Utf8, Zeichensatz::Ansi, &fehler));
}

// The source is never emptied: the same file under another path text, through a link or
// a second name is refused, and a failed conversion leaves an existing target whole.
TEST(Codepage, FileConversionNeverEmptiesItsSource)
{
    Testordner dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("u"));
    const QByteArray inhalt = QString::fromUtf8("Flurstück 12/3\r\n").toUtf8();
    const QString q = dir.filePath("u/a.txt");
    QFile f(q);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    f.close();
    ASSERT_TRUE(QFile::link(q, dir.filePath("verweis.txt")));
    ASSERT_EQ(::link(QFile::encodeName(q).constData(), QFile::encodeName(dir.filePath("zweiter.txt")).constData()), 0);
    const QString alt = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (const char* ziel : {"./u/a.txt", "u/../u/a.txt", "verweis.txt", "zweiter.txt"}) {
        QString fehler;
        EXPECT_FALSE(DateiUmkodieren("u/a.txt", ziel, Zeichensatz::Utf8, Zeichensatz::Ansi, &fehler)) << ziel;
        EXPECT_TRUE(fehler.startsWith("Fehler: [Quelle und Ziel sind dieselbe Datei]")) << fehler.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), inhalt) << ziel;
        f.close();
    }
    // An existing other target is replaced only by the finished conversion.
    QString fehler;
    ASSERT_TRUE(DateiUmkodieren("u/a.txt", "b.txt", Zeichensatz::Utf8, Zeichensatz::Ansi, &fehler));
    QFile b(dir.filePath("b.txt"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), NachAnsi(QString::fromUtf8(inhalt)));
    b.close();
    EXPECT_FALSE(DateiUmkodieren("fehlt.txt", "b.txt", Zeichensatz::Utf8, Zeichensatz::Ansi, &fehler));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), NachAnsi(QString::fromUtf8(inhalt)));
    QDir::setCurrent(alt);
}
