// Bad NAS input: a clear message, the protocol lines, nothing waits for an answer, the
// input file stays as it was, and what could be read is kept.
#include "nastest.h"

#include "common/meldung.h"

#include <QCryptographicHash>
#include <random>

namespace {

// The cast is unchecked: it relies on the recording service being the one that Meldungen()
// returns. Its list is shared by all tests in the process, hence the clearing before a test looks
// at it.
AufzeichnenderMeldungsDienst& Dienst() { return static_cast<AufzeichnenderMeldungsDienst&>(Meldungen()); }

// Compared before and after an import, the digest shows a change to any byte without putting the
// file's content into the test output.
QByteArray Hash(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Joins title and text of every recorded message, so an expected part is found in whichever
// message holds it, not just in the last one.
QString AlleMeldungen()
{
    QString t;
    for (const auto& e : Dienst().einträge)
        t += e.titel + ": " + e.text + "\n";
    return t;
}

struct Fall
{
    const char* datei;
    // What the import returns: true also for a faulty file when the fault is only skipped or noted
    // and the import goes on.
    bool ergebnis;
    // An empty text demands that no message was recorded at all.
    const char* meldung;   // part of a message box text
    const char* log;       // part of a log line
};

TEST(NasFehler, BadFilesAreReportedAndNothingBlocks)
{
    const Fall fälle[] = {
        {"kein_nas.xml", false, "ERR: Knoten AX_Bestandsdatenauszug nicht vorhanden!", "keine NAS-Datei"},
        {"billion_laughs.xml", false, "DOCTYPE- oder ENTITY-Deklaration", "DOCTYPE/ENTITY"},
        {"abgeschnitten.xml", false, "Fehler: [Die NAS-Datei ist unvollständig", ", Fehler: Datei unvollständig"},
        {"kaputtes_objekt.xml", true, "Fehler beim Laden des Dokumentes. Der Fehler wird ignoriert!", "Objekt übersprungen"},
        {"doppelte_id.xml", false, "Err: DAO_ALKISEinlesen ERROR: 3022, Zeile: ", ", ERR: "},
        {"unbekannte_objektart.xml", true, "", "AX_Phantasieobjekt (2)"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.datei);
        // The recorder outlives each round; without this the messages of one file would satisfy or
        // spoil the checks of the next.
        Dienst().einträge.clear();
        NasImportUmgebung u;
        const QString datei = u.Fixture(f.datei);
        const QByteArray vorher = Hash(datei);
        // EXPECT instead of ASSERT, so a wrong result still lets the checks below and the
        // remaining files run.
        EXPECT_EQ(u.Import(datei), f.ergebnis) << u.ergebnis.log.toStdString();
        EXPECT_EQ(Hash(datei), vorher);
        // Looks at the first character: for "" that is the terminating zero, which leads to the
        // branch that wants silence.
        if (*f.meldung)
            EXPECT_TRUE(AlleMeldungen().contains(QString::fromUtf8(f.meldung))) << AlleMeldungen().toStdString();
        else
            EXPECT_TRUE(Dienst().einträge.empty()) << AlleMeldungen().toStdString();
        EXPECT_TRUE(u.ergebnis.log.contains(QString::fromUtf8(f.log))) << u.ergebnis.log.toStdString();
    }
}

TEST(NasFehler, WhatWasReadBeforeOrAroundTheFaultIsKept)
{
    {
        SCOPED_TRACE("broken object: the objects before and after it are written");
        NasImportUmgebung u;
        ASSERT_TRUE(u.Import(u.Kopie(NasFixture("kaputtes_objekt.xml"))));
        EXPECT_EQ(u.Anzahl("AX_Gebaeude"), 3);
        EXPECT_EQ(u.Anzahl("AX_Flurstueck"), 3);
        // count(*) yields a row even when nothing matches, so the absent object shows as "0".
        EXPECT_EQ(u.Wert("SELECT count(*) FROM AX_Gebaeude WHERE id = 'DEBBAL0000000G09'"), "0");
    }
    {
        SCOPED_TRACE("cut off: the complete objects are in, the passes ran");
        NasImportUmgebung u;
        EXPECT_FALSE(u.Import(u.Fixture("abgeschnitten.xml")));
        EXPECT_TRUE(u.ergebnis.unvollständig);
        EXPECT_GT(u.Anzahl("AX_Namensnummer"), 0);
        EXPECT_EQ(u.Wert("SELECT anrede FROM AX_Person WHERE id = 'DEBBAL0000000M01'"), "Frau");
        // The closing line of the import is logged even though the import returned false.
        EXPECT_TRUE(u.ergebnis.log.contains(", ALKIS importiert..."));
    }
    {
        SCOPED_TRACE("doubled id: the rows before it stay, the import stops there");
        NasImportUmgebung u;
        EXPECT_FALSE(u.Import(u.Fixture("doppelte_id.xml")));
        // The rows written ahead of the repeated id are not rolled back; the missing parcels show
        // that nothing after it was read.
        EXPECT_EQ(u.Anzahl("AX_Gemarkung"), 2);
        EXPECT_EQ(u.Anzahl("AX_Flurstueck"), 0);
        EXPECT_TRUE(u.ergebnis.fehler.contains("XML-Daten eventuell nicht korrekt!"));
    }
    {
        SCOPED_TRACE("entities: no database, nothing expanded");
        NasImportUmgebung u;
        EXPECT_FALSE(u.Import(u.Kopie(NasFixture("billion_laughs.xml"))));
        // Holds both when the path is empty and when it names a file that was never created.
        EXPECT_FALSE(QFile::exists(u.ergebnis.datenbankPfad));
    }
}

}  // namespace

// An object nested a hundred thousand levels deep (1.4 MB) is read on a worker thread
// like any other: its text is collected without a call per level, the import goes on.
TEST(NasFehler, DeeplyNestedObjectIsReadWithoutExhaustingTheStack)
{
    NasImportUmgebung u;
    const int tiefe = 100000;
    QByteArray tief;
    // Each level takes 7 bytes to open and 8 to close, so 15 bytes, or 1,500,000 for all levels.
    tief.reserve(tiefe * 15);
    for (int i = 0; i < tiefe; ++i)
        tief += "<abcde>";
    tief += "7";
    for (int i = 0; i < tiefe; ++i)
        tief += "</abcde>";
    QByteArray text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<AX_Bestandsdatenauszug xmlns=\"http://www.adv-online.de/namespaces/adv/gid/7.1\" "
        "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:wfs=\"http://www.opengis.net/wfs/2.0\">\n"
        "<enthaelt>\n<wfs:FeatureCollection>\n";
    // Only object 2 carries the nesting; its plain neighbours 1 and 3 show that reading reaches it
    // and continues behind it.
    for (int n = 1; n <= 3; ++n)
        text += "<wfs:member>\n<AX_Flurstueck gml:id=\"DEBBAL000000000" + QByteArray::number(n) + "\">\n<flurnummer>" +
                (n == 2 ? tief : QByteArray::number(n)) + "</flurnummer>\n</AX_Flurstueck>\n</wfs:member>\n";
    text += "</wfs:FeatureCollection>\n</enthaelt>\n</AX_Bestandsdatenauszug>\n";
    ASSERT_GT(text.size(), 1400000);
    const QString pfad = u.daten + "tief.xml";
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Buffered bytes must be on disk before the import opens the file by its path.
    f.close();
    ASSERT_TRUE(u.Import(pfad)) << u.ergebnis.log.toStdString();
    // The single "7" at the innermost level becomes the value of the whole element. Sorting by
    // rowid also checks that the rows were inserted in file order.
    EXPECT_EQ(u.Spalte("SELECT flurnummer FROM AX_Flurstueck ORDER BY rowid"), QStringList({"1", "7", "3"}));
    EXPECT_TRUE(u.ergebnis.log.contains("Datei: \"tief.xml\""));
}

// The sample cut off at any byte, or hit by random bytes, is read as far as it goes: the
// import ends with its result (a cut-off file never as a success), the input stays as it
// was, and nothing waits or crashes.
TEST(NasFehler, CutAtAnyByteOrHitByRandomBytesEndsWithAResult)
{
    QFile s(NasSample());
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    const QByteArray sample = s.readAll();
    const qsizetype ende = sample.lastIndexOf("</AX_Bestandsdatenauszug>");
    ASSERT_GT(ende, 0);
    std::vector<std::pair<std::string, QByteArray>> formen;
    for (int i = 1; i <= 16; ++i) {
        // With ende = 17000 the cuts run from 1007 (i = 1) to 16112 (i = 16). They stay short of
        // the closing root tag as long as ende is above 1904, which the demand for a failed import
        // below depends on.
        const qsizetype bei = ende * i / 17 + i * 7;   // not on a line or element boundary by design
        formen.push_back({"cut at byte " + std::to_string(bei), sample.left(bei)});
    }
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated. Adding
    // or moving a draw changes all forms built after it.
    std::mt19937 zufall(20261215);
    for (int i = 0; i < 12; ++i) {
        QByteArray t = sample;
        // The remainder keeps the position inside the text. Positions may repeat, so up to 40
        // bytes differ from the sample.
        for (int n = 0; n < 40; ++n)
            t[qsizetype(zufall() % std::uint32_t(t.size()))] = char(zufall() & 0xff);
        formen.push_back({"random bytes, round " + std::to_string(i), t});
    }
    QByteArray rauschen(32768, 0);
    for (char& c : rauschen)
        c = char(zufall() & 0xff);
    formen.push_back({"random bytes only", rauschen});
    // The noise begins where the first object would stand, behind an intact header.
    formen.push_back({"header and random bytes", sample.left(sample.indexOf("<wfs:member>")) + rauschen});

    int übersprungen = 0;
    for (const auto& [name, inhalt] : formen) {
        SCOPED_TRACE(name);
        Dienst().einträge.clear();
        NasImportUmgebung u;
        const QString datei = u.daten + "form.xml";
        {
            // The inner block closes the file, and so flushes it, before it is hashed and
            // imported.
            QFile f(datei);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(inhalt);
        }
        const QByteArray vorher = Hash(datei);
        const bool ok = u.Import(datei);
        EXPECT_EQ(Hash(datei), vorher);
        EXPECT_FALSE(u.ergebnis.log.isEmpty());
        // rfind with position 0 is a test for the prefix; the names given above thus decide which
        // checks apply.
        if (name.rfind("cut", 0) == 0) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(u.ergebnis.unvollständig || !u.ergebnis.fehler.isEmpty()) << u.ergebnis.log.toStdString();
        }
        // Randomly hit samples may succeed or fail, so only this is asked of them: a failure must
        // leave an error text or a message.
        if (!ok) {
            EXPECT_FALSE(u.ergebnis.fehler.isEmpty() && Dienst().einträge.empty()) << u.ergebnis.log.toStdString();
        }
        if (name.rfind("random bytes only", 0) == 0) {
            EXPECT_FALSE(ok);
        }
        // Counted over all forms, since no single one is certain to break an object in a way that
        // gets it skipped.
        if (u.ergebnis.log.contains(QStringLiteral("Objekt übersprungen")))
            ++übersprungen;
    }
    // the random bytes broke objects, which were skipped with their line
    EXPECT_GT(übersprungen, 0);
}
