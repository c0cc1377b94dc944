/*
 * Checks the functions that read, rewrite, thin out and back up line-based settings files of the
 * form "key = value". Most tests write a small file byte for byte into a folder of their own, make
 * one call and compare either the value read back or the file's exact bytes. Values show what a
 * caller gets; bytes show what happened to line ends, blank lines and encoding. The write failures
 * are also followed through the recorded messages of Dienst(), which outlive a single call. The
 * last test reads the shipped template and changes only a copy of it.
 */
#include "common/zitat.h"
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "common/codepage.h"
#include "common/einstellungen.h"
#include "common/meldung.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

TEST(Einstellungen, LineGrammarOfTheReader)
{
    Testordner dir;
    const QString p = dir.filePath("Katavo.dat");
    // The text mixes CR LF, a lone CR after 0.02 and a lone LF after 0.004, so each of the three
    // has to end a line. If the lone CR did not, ClipperMinFläche would sit inside the value
    // before it and not be found.
    Anlegen(p, NachAnsi(QString::fromUtf8(
                   " \t tempArbeitsverzeichnis \t=  /tmp/k\tatavo/  \r\n"
                   "Formel = a = b\r\n"
                   "Doppelt =\r\n"
                   "Doppelt = zweiter\r\n"
                   "NurSchlüssel\r\n"
                   "NurSchlüssel = später\r\n"
                   "\r\n"
                   "PfeilhöheKreisZuLinie = 0.02\r"
                   "ClipperMinFläche=0.004\n"
                   "Leerraum = \xC2\xA0x\xC2\xA0\r\n")));
    // An absent key, an empty value and a line without "=" all read as an empty text, so a caller
    // cannot tell them apart by the result.
    struct { QString schlüssel, wert; } fälle[] = {
        {"tempArbeitsverzeichnis", "/tmp/katavo/"},   // TABs and blanks go, also inside the value
        {"Formel", "a"},                              // a further "=" ends the value
        {"formel", ""},                               // case counts
        {"Doppelt", ""},                              // the first line wins, also when empty
        {"NurSchlüssel", ""},                         // a line without "=" is found first
        {QString::fromUtf8("PfeilhöheKreisZuLinie"), "0.02"},
        {QString::fromUtf8("ClipperMinFläche"), "0.004"},
        {"Leerraum", QString::fromUtf8("\xC2\xA0x\xC2\xA0")},  // only blanks are trimmed
        {"Fehlt", ""},
    };
    for (auto& f : fälle)
        EXPECT_EQ(DateiWertLesen(p, f.schlüssel, "="), f.wert) << f.schlüssel.toStdString();
    // A path that cannot be read as a file, missing or a folder, counts like a file without the
    // key.
    EXPECT_EQ(DateiWertLesen(dir.filePath("fehlt.dat"), "tempArbeitsverzeichnis"), "");
    EXPECT_EQ(DateiWertLesen(dir.path(), "tempArbeitsverzeichnis"), "");
}

TEST(Einstellungen, Utf8EditedFilesAreReadToo)
{
    Testordner dir;
    const QString ansi = dir.filePath("ansi.dat"), utf8 = dir.filePath("utf8.dat"), nfd = dir.filePath("nfd.dat");
    // The euro sign has a place in Windows-1252 (0x80) but none in Latin-1, so decoding the first
    // file as Latin-1 would fail here.
    const QString text = QString::fromUtf8("BeschriftungFlurstück = Flurstücksnummer €\r\nEllipsHöhenKorr = 50\r\n");
    Anlegen(ansi, NachAnsi(text));
    // The key looked up stands on the first line, directly behind the byte order mark. A mark left
    // in the text would become part of the key and the lookup would miss.
    Anlegen(utf8, "\xEF\xBB\xBF" + text.toUtf8());
    // Decomposed text stores ü as u plus a combining mark, while the key asked for and the value
    // expected are composed. The reader has to bring both to one form. This file also has no mark
    // at its start, so its bytes alone must show that it is UTF-8.
    Anlegen(nfd, text.normalized(QString::NormalizationForm_D).toUtf8());
    for (const QString& p : {ansi, utf8, nfd}) {
        EXPECT_EQ(DateiWertLesen(p, QString::fromUtf8("BeschriftungFlurstück")), QString::fromUtf8("Flurstücksnummer €"))
            << p.toStdString();
        EXPECT_EQ(DateiWertLesen(p, QString::fromUtf8("EllipsHöhenKorr")), "50") << p.toStdString();
    }
}

TEST(Einstellungen, ChangedFilesAreReadAgain)
{
    Testordner dir;
    const QString p = dir.filePath("Katavo.dat");
    // same size, same time stamp (one tick of the file system's clock), written in place
    const QDateTime stempel = QDateTime::currentDateTime();
    // Both texts written through this are 10 bytes long and get the same stamp, so a cache that
    // compared only size and time would still answer "1" after the second write.
    auto schreiben = [&](const QByteArray& inhalt) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write(inhalt);
        // The bytes must be on their way before the stamp is set; a buffered write at closing
        // would move the modification time again.
        f.flush();
        ASSERT_TRUE(f.setFileTime(stempel, QFileDevice::FileModificationTime));
    };
    schreiben("Wert = 1\r\n");
    EXPECT_EQ(DateiWertLesen(p, "Wert"), "1");
    schreiben("Wert = 2\r\n");
    EXPECT_EQ(DateiWertLesen(p, "Wert"), "2");
    // A value remembered from before must not outlive its file, and a file made anew under the
    // same name must be read afresh.
    QFile::remove(p);
    EXPECT_EQ(DateiWertLesen(p, "Wert"), "");
    Anlegen(p, "Wert = 3\r\n");
    EXPECT_EQ(DateiWertLesen(p, "Wert"), "3");
}

// The key text is searched anywhere in a line, and a line that holds it is replaced whole. That is
// why the "Bemerkung" line turns into a second copy of the setting, while "StartMapWebService=ohne
// Blank" stays, lacking the blank before "=". The " =" in the key text also keeps the longer keys,
// such as StartMapWebServiceKoo, from matching.
TEST(Einstellungen, RewritingLinesByKeyText)
{
    Testordner dir;
    const QString p = dir.filePath("Katavo.dat");
    Anlegen(p, NachAnsi(QString::fromUtf8(
                   "StartMapWebService =Alt\r\n"
                   "\r\n"
                   "StartMapWebServiceKoo =1;2\r\n"
                   "   \r\n"
                   "StartMapWebService=ohne Blank\r\n"
                   "Bemerkung: StartMapWebService = zitiert\r\n"
                   "\t\r\n"
                   "StartMapWebServiceMaßstab =1000\r\n")));
    EXPECT_TRUE(DateiZeileErsetzen(p, "StartMapWebService =", "StartMapWebService =ALKIS Niedersachsen"));
    // Empty lines and lines of blanks are dropped, a line holding a TAB is kept, and one empty
    // line closes the file.
    EXPECT_EQ(Bytes(p), NachAnsi(QString::fromUtf8(
                            "StartMapWebService =ALKIS Niedersachsen\r\n"
                            "StartMapWebServiceKoo =1;2\r\n"
                            "StartMapWebService=ohne Blank\r\n"
                            "StartMapWebService =ALKIS Niedersachsen\r\n"
                            "\t\r\n"
                            "StartMapWebServiceMaßstab =1000\r\n"
                            "\r\n")));
    EXPECT_EQ(DateiWertLesen(p, "StartMapWebService"), "ALKIS Niedersachsen");
    EXPECT_TRUE(DateiZeileErsetzen(p, QString::fromUtf8("StartMapWebServiceMaßstab ="),
                                   QString::fromUtf8("StartMapWebServiceMaßstab =2500")));
    EXPECT_EQ(DateiWertLesen(p, QString::fromUtf8("StartMapWebServiceMaßstab")), "2500");

    // a key text that no line holds: the caller learns it, and no line is added
    const QByteArray vorher = Bytes(p);
    EXPECT_FALSE(DateiZeileErsetzen(p, "StartMapWebServiceEPSG =", "StartMapWebServiceEPSG =25832"));
    // The file already has the form a rewrite gives it, with no inner blank lines and one at the
    // end, so the bytes stay equal whether or not it is written again.
    EXPECT_EQ(Bytes(p), vorher);
    EXPECT_EQ(DateiWertLesen(p, "StartMapWebServiceEPSG"), "");

    // an empty key text would match every line: nothing is written
    EXPECT_FALSE(DateiZeileErsetzen(p, "", "x"));
    EXPECT_EQ(Bytes(p), vorher);

    const QString neu = dir.filePath("neu.dat");
    // False does not mean that the disk is untouched: the missing file now exists and holds a
    // single line end.
    EXPECT_FALSE(DateiZeileErsetzen(neu, "StartMapWebService =", "StartMapWebService =x"));
    EXPECT_EQ(Bytes(neu), "\r\n");
}

TEST(Einstellungen, RewriteFailureSaysSo)
{
    Testordner dir;
    QDir(dir.path()).mkdir("ordner");
    // a missing folder, and a folder in place of the file (which even the superuser cannot replace)
    for (const QString& p : {dir.filePath("fehlt/Katavo.dat"), dir.filePath("ordner")}) {
        // The messages are shared by the whole process, so they are emptied for each path;
        // otherwise the count of one below would include the previous case.
        Dienst().einträge.clear();
        // A key that is not found gives false as well; the message is what tells the user that
        // writing failed.
        EXPECT_FALSE(DateiZeileErsetzen(p, "StartMapWebService =", "StartMapWebService =b"));
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_TRUE(Dienst().LetzterText().startsWith("Err: "));
        EXPECT_TRUE(Dienst().LetzterText().endsWith(QString::fromUtf8("!   \r\nFile: ") + PfadText(p) +
                                                    QString::fromUtf8("\r\nSicherung wird zurückgeschrieben!   ")));
        EXPECT_EQ(Dienst().einträge.back().titel, "Katavo");
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("ordner")).isDir());
}

TEST(Einstellungen, UnencodableCharactersSurviveARewrite)
{
    Testordner dir;
    const QString p = dir.filePath("Katavo.dat");
    // Ł and ź have no place in Windows-1252, so writing the file back in that encoding would lose
    // them, although the line rewritten is a different one. The check goes through the reader and
    // leaves open which encoding is used.
    Anlegen(p, QString::fromUtf8("BeschriftungFlurstück = Łódź\r\nStartMapWebService =a\r\n").toUtf8());
    EXPECT_TRUE(DateiZeileErsetzen(p, "StartMapWebService =", "StartMapWebService =b"));
    EXPECT_EQ(DateiWertLesen(p, QString::fromUtf8("BeschriftungFlurstück")), QString::fromUtf8("Łódź"));
    // without such characters the file goes back to Windows-1252
    Anlegen(p, QString::fromUtf8("BeschriftungFlurstück = ja\r\nStartMapWebService =a\r\n").toUtf8());
    EXPECT_TRUE(DateiZeileErsetzen(p, "StartMapWebService =", "StartMapWebService =b"));
    // The two UTF-8 bytes of ü have become the single byte FC. The literal is split behind it
    // because c is a hex digit and would be taken into the escape.
    EXPECT_EQ(Bytes(p), "BeschriftungFlurst\xFC" "ck = ja\r\nStartMapWebService =b\r\n\r\n");
}

TEST(Einstellungen, DistrictLookups)
{
    Testordner dir;
    const QString p = dir.filePath("ALKIS_Gemarkungen.dat");
    // A line is "upper.lower = name", and the upper key has a line of its own with its name. The
    // 05 line stands behind its district, so the lookup may not rely on the order. The third line
    // tests blanks and a TAB around the parts and a second dot.
    Anlegen(p, NachAnsi(QString::fromUtf8(
                   "03 = Niedersachsen\r\n"
                   "03.034711 = Musterhausen\r\n"
                   " 03\t. 034712.x = Bärenbach\r\n"
                   "05.054711 = Kein Treffer\r\n"
                   "05 = Nordrhein-Westfalen\r\n"
                   "09.099999 = ohne Land\r\n")));
    EXPECT_EQ(DateiUnterschlüsselLesen(p, "034711"), "034711 = Musterhausen");
    // The second dot ends the part that is returned, so ".x = Bärenbach" is gone and only the
    // number remains.
    EXPECT_EQ(DateiUnterschlüsselLesen(p, "034712"), "034712");
    EXPECT_EQ(DateiUnterschlüsselLesen(p, "054711"), "054711 = Kein Treffer");
    // The lower key has to match in full; the tail of 034711 is not enough.
    EXPECT_EQ(DateiUnterschlüsselLesen(p, "4711"), "");
    // This takes two steps: 034711 leads to its upper key 03, and the line "03 = Niedersachsen"
    // gives the value. For 099999 the second step finds no line for 09, hence the empty result
    // below.
    EXPECT_EQ(DateiOberschlüsselWertLesen(p, "034711"), "Niedersachsen");
    EXPECT_EQ(DateiOberschlüsselWertLesen(p, "034712"), "Niedersachsen");
    EXPECT_EQ(DateiOberschlüsselWertLesen(p, "054711"), "Nordrhein-Westfalen");
    EXPECT_EQ(DateiOberschlüsselWertLesen(p, "099999"), "");
    EXPECT_EQ(DateiOberschlüsselWertLesen(p, "fehlt"), "");
    EXPECT_EQ(DateiUnterschlüsselLesen(dir.filePath("fehlt"), "034711"), "");
}

TEST(Einstellungen, RemovingQuickSelectionEntries)
{
    Testordner dir;
    const QString p = dir.filePath("ALKIS_WebMapDienst.dat");
    const QByteArray inhalt = "ALKIS: a\r\n\r\nTopo:b\r\n \tALKIS\t : c\r\nDOP: d\r\n";
    Anlegen(p, inhalt);
    // The name is compared with the text before the colon, blanks and TABs around it ignored, and
    // each match goes, here the first and the fourth line of text. Blank lines vanish too, but
    // unlike in DateiZeileErsetzen no empty line is added at the end.
    DateiEintragLöschen(p, 0, " ALKIS ");
    EXPECT_EQ(Bytes(p), "Topo:b\r\nDOP: d\r\n");

    Anlegen(p, inhalt);
    DateiEintragLöschen(p, 2, "  ");   // by position, blank lines counted
    EXPECT_EQ(Bytes(p), "ALKIS: a\r\n \tALKIS\t : c\r\nDOP: d\r\n");

    const QString neu = dir.filePath("neu.dat");
    DateiEintragLöschen(neu, 0, "x");
    EXPECT_EQ(Bytes(neu), "");
}

TEST(Einstellungen, TimeStampedBackup)
{
    Testordner dir;
    const QString p = dir.filePath("Katavo.dat");
    Anlegen(p, "a = 1\r\n");
    const QString eins = DateiSicherungAnlegen(p);
    // Called again at once, most likely within the same second, it must still find a new name, or
    // the second backup would overwrite the first.
    const QString zwei = DateiSicherungAnlegen(p);
    EXPECT_TRUE(QRegularExpression("/Katavo\\.dat_\\d{14}\\.dat$").match(eins).hasMatch()) << eins.toStdString();
    EXPECT_NE(eins, zwei);
    EXPECT_EQ(Bytes(eins), "a = 1\r\n");
    EXPECT_EQ(Bytes(zwei), "a = 1\r\n");
    EXPECT_EQ(DateiSicherungAnlegen(dir.filePath("fehlt")), "");
}

TEST(Einstellungen, ShippedTemplateHoldsEveryKeyWithItsDefault)
{
    const QString p = Quellordner("/config/Katavo.dat");
    // Encoding and line ends are checked on the raw bytes, because the reader accepts several
    // forms of both and would hide a change.
    const QByteArray bytes = Bytes(p);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(IstUtf8(bytes));                  // umlauts in Windows-1252
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Each CR LF pair holds one of either character, so equal counts here and below mean that no
    // LF and no CR stands alone.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));

    struct { const char* schlüssel; const char* wert; } teil[] = {
        {"tempArbeitsverzeichnis", ""},             // empty: the user's folder below the system temp dir
        {"ProtokollMapAnfrage", "nein"},
        {"KatavoSpaltenanzeige", "Kataster ALKIS"},
        {"PrüfeNummerFormat", "ja"},
        {"PrüfeNummerFormatMitMeldung", "nein"},
        {"PrüfeNummerFormatBeiBenutzung", "nein"},
        {"StartMapWebService", "TopPlusOpen BKG"},     // the first row of the shipped service list
        {"StartMapWebServiceKoo", "412530;5712520"},   // the middle of the sample's parcels
        {"StartMapWebServiceEPSG", "25833"},
        {"StartMapWebServiceMaßstab", "10000"},
        {"MapBitmapFaktor_allgemein", "1.0"},
        {"MapBitmapFaktor_nur_ALKIS", "1.0"},
        {"AlkisMapDarstellungSW", "nein"},
        {"BeschriftungFlurstück", ""},
        {"PfeilhöheKreisZuLinie", "0.01"},
        {"PAT_ALKISGG_SP", "0.06"},
        {"PAT_ALKISGG_LST", "2300"},
        {"EllipsHöhenKorr", "100"},
        {"ClipperMinFläche", "0.005"},
        {"StatistikOrdner", ""},                    // empty: no usage log
        {"VerwürfelnSchlüsselWFS", "Kt7vWfS4q2"},
    };
    const QString text = VonAnsi(bytes);
    for (auto& t : teil) {
        const QString s = QString::fromUtf8(t.schlüssel);
        // A missing key reads as empty, so the entries with an empty default would pass the value
        // check even if their line were gone. The pattern asks for the key at the start of a line,
        // followed by exactly " =", the spelling that the rewriting below searches for.
        EXPECT_TRUE(QRegularExpression("(^|\\n)" + QRegularExpression::escape(s) + " =").match(text).hasMatch())
            << t.schlüssel;
        EXPECT_EQ(DateiWertLesen(p, s), QString::fromUtf8(t.wert)) << t.schlüssel;
    }
    // the code's defaults and the file agree, key for key
    for (const EinstellungsVorgabe& v : EinstellungsVorgaben())
        EXPECT_EQ(DateiWertLesen(p, v.schlüssel), v.wert) << v.schlüssel.toStdString();

    // the map's store command finds its four start keys
    Testordner dir;
    // The rewriting changes the file in place, so it works on a copy and the template in the
    // source folder stays as it is.
    const QString kopie = dir.filePath("Katavo.dat");
    ASSERT_TRUE(QFile::copy(p, kopie));
    for (const char* k : {"StartMapWebService =", "StartMapWebServiceKoo =", "StartMapWebServiceEPSG =",
                          "StartMapWebServiceMaßstab ="})
        EXPECT_TRUE(DateiZeileErsetzen(kopie, QString::fromUtf8(k), QString::fromUtf8(k) + "1")) << k;
}
