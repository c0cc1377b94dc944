#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>
#include "common/codepage.h"
#include "common/zeichen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

// The characters that the bytes become when they are read one by one as Windows-1252.
QString AlsAnsi(const QByteArray& bytes) { return VonAnsi(bytes); }

}  // namespace

TEST(Zeichen, DosAndSevenBitLetters)
{
    // a WLDGE record read as Windows-1252: code 142, "}", code 26 at its end
    QString satz = AlsAnsi(QByteArray("M\x8E" "ller M}hle \x84\x81\x94\x99\x9A\xE1" "{|~\x1A"));
    EXPECT_EQ(UmlauteDOSnachANSI(satz), U("MÄller Mühle äüöÖÜßäöß"));
    EXPECT_EQ(UmlauteDOSnachANSI(U("[\\]")), U("[\\]"));        // upper-case 7-bit letters stay
    QString spalten = AlsAnsi(QByteArray("ab\x8E" "cd}ef"));
    EXPECT_EQ(UmlauteDOSnachANSI(spalten).size(), spalten.size());   // column positions stay
}

TEST(Zeichen, Utf8PairsReadAsAnsi)
{
    const char* wörter[] = {"Straße", "Ärger", "Öl", "Übel", "äöü", "Crème brûlée", "José Núñez", "ý ÈÉÌÒÓÙÚ áèéìíòóùú"};
    for (const char* w : wörter) {
        QString kaputt = AlsAnsi(QByteArray(w));
        QString richtig = U(w);
        // "û" and "ñ" have no repair pair: their lead byte becomes "à"
        richtig.replace(U("û"), U("à") + AnsiZeichen(0xBB)).replace(U("ñ"), U("à") + AnsiZeichen(0xB1));
        EXPECT_EQ(UTF8Umlaute(kaputt), richtig) << w;
    }
    EXPECT_EQ(UTF8Umlaute(AlsAnsi(QByteArray("20\xC2\xB0" "C \xC2\xA7" "5"))), U("20°C §5"));
    EXPECT_EQ(UTF8Umlaute(AlsAnsi(QByteArray("\xC3\xA0"))), U("à") + QChar(0xA0));   // à, then NBSP
    EXPECT_EQ(UTF8Umlaute(U("schon richtig: äöü ß")), U("schon richtig: äöü ß"));
    // Ý (C3 9D) has no pair: its lead byte becomes à, the free code 9D stays
    EXPECT_EQ(UTF8Umlaute(AlsAnsi(QByteArray("\xC3\x9D"))), U("à") + QChar(0x9D));

    EXPECT_EQ(UTF8UmlauteListe(AlsAnsi(QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9"))), U("Grüße ") + AlsAnsi("\xC3\xA9"));
}

TEST(Zeichen, TransliterationAndLineEnds)
{
    EXPECT_EQ(UmlauteUmschreiben(U("Müßiggänger ÄÖÜ")), U("Muessiggaenger AeOeUe"));
    EXPECT_EQ(UmlauteUmschreiben(U("Straße")).size(), U("Straße").size() + 1);

    struct { const char* ein; const char* aus; } fälle[] = {
        {"a\nb\n", "a\r\nb\r\n"}, {"a\r\nb\r\n", "a\r\nb\r\n"}, {"a\r\rb", "a\rb"}, {"a\rb", "a\rb"},
        {"a\n\r\nb", "a\r\n\r\nb"}, {"", ""},
    };
    for (auto& f : fälle)
        EXPECT_EQ(ZeilenumbruchNormieren(U(f.ein)), U(f.aus)) << f.ein;
}

TEST(Zeichen, FileConversion)
{
    Testordner dir;
    ASSERT_TRUE(dir.isValid());
    const QString quelle = dir.filePath(QStringLiteral("nas.xml"));
    const QString ziel = dir.filePath(QStringLiteral("nas_ansi.xml"));
    const QString text = U("<Name>Jürgen Weiß €</Name>\r\n<x>漢</x>\r\n");
    Anlegen(quelle, QByteArray("\xEF\xBB\xBF") + text.toUtf8());

    std::vector<int> stand;
    const mode_t alteMaske = umask(027);
    DateiZeichensatzKonvertieren(quelle, ziel, QStringLiteral("utf-8"), QStringLiteral("Windows-1252"),
                                 [&](int p) { stand.push_back(p); });
    umask(alteMaske);
    EXPECT_EQ(Bytes(ziel), QByteArray("<Name>J\xFCrgen Wei\xDF \x80</Name>\r\n<x>?</x>\r\n"));
    // the new file has the mode of any new file of the user (umask 027), not 0600
    EXPECT_EQ(QFile::permissions(ziel) & 0x0777, 0x0640);
    ASSERT_FALSE(stand.empty());
    EXPECT_EQ(stand.back(), 0);
    EXPECT_EQ(*std::max_element(stand.begin(), stand.end()), 100);
    EXPECT_EQ(Bytes(quelle), QByteArray("\xEF\xBB\xBF") + text.toUtf8());   // the input stays

    // back again, and a target that exists is left alone
    const QString zurück = dir.filePath(QStringLiteral("zurueck.xml"));
    DateiZeichensatzKonvertieren(ziel, zurück, QStringLiteral("Windows-1252"), QStringLiteral("UTF-8"));
    EXPECT_EQ(Bytes(zurück), U("<Name>Jürgen Weiß €</Name>\r\n<x>?</x>\r\n").toUtf8());
    Anlegen(ziel, "alt");
    EXPECT_THROW(DateiZeichensatzKonvertieren(quelle, ziel, QStringLiteral("utf-8"), QStringLiteral("Windows-1252")),
                 std::runtime_error);
    EXPECT_EQ(Bytes(ziel), QByteArray("alt"));

    EXPECT_THROW(DateiZeichensatzKonvertieren(dir.filePath(QStringLiteral("fehlt.xml")), dir.filePath(QStringLiteral("n.xml")),
                                              QStringLiteral("utf-8"), QStringLiteral("Windows-1252")),
                 std::runtime_error);
    EXPECT_THROW(DateiZeichensatzKonvertieren(quelle, dir.filePath(QStringLiteral("n.xml")), QStringLiteral("ebcdic"),
                                              QStringLiteral("Windows-1252")),
                 std::runtime_error);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("n.xml"))));
    // no temporary file is left behind
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(Zeichen, TextFromCharacterSet)
{
    // an object text read byte by byte: each UTF-8 byte became one Windows-1252 character
    QString bytes = AlsAnsi(U("Jürgen Weiß € 😀").toUtf8());
    EXPECT_EQ(TextAusZeichensatz(bytes, QStringLiteral("utf-8")), U("Jürgen Weiß € 😀"));
    EXPECT_EQ(TextAusZeichensatz(AlsAnsi("\xEF\xBB\xBF" "a"), QStringLiteral("utf-8")), U("a"));
    EXPECT_EQ(TextAusZeichensatz(U("Grüße"), QStringLiteral("Windows-1252")), U("Grüße"));
    EXPECT_EQ(TextAusZeichensatz(AlsAnsi("a\xFC"), QStringLiteral("utf-8")), U("a") + QChar(0xFFFD));
    EXPECT_THROW(TextAusZeichensatz(U("a"), QStringLiteral("x-unbekannt")), std::runtime_error);
}
