// Bad NAS input: a clear message, the protocol lines, nothing waits for an answer, the
// input file stays as it was, and what could be read is kept.
#include "nastest.h"

#include "common/meldung.h"

#include <QCryptographicHash>

namespace {

AufzeichnenderMeldungsDienst& Dienst() { return static_cast<AufzeichnenderMeldungsDienst&>(Meldungen()); }

QByteArray Hash(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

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
    bool ergebnis;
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
        Dienst().einträge.clear();
        NasImportUmgebung u;
        const QString datei = u.Kopie(NasFixture(f.datei));
        const QByteArray vorher = Hash(datei);
        EXPECT_EQ(u.Import(datei), f.ergebnis) << u.ergebnis.log.toStdString();
        EXPECT_EQ(Hash(datei), vorher);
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
        EXPECT_EQ(u.Wert("SELECT count(*) FROM AX_Gebaeude WHERE id = 'DEBBAL0000000G09'"), "0");
    }
    {
        SCOPED_TRACE("cut off: the complete objects are in, the passes ran");
        NasImportUmgebung u;
        EXPECT_FALSE(u.Import(u.Kopie(NasFixture("abgeschnitten.xml"))));
        EXPECT_TRUE(u.ergebnis.unvollständig);
        EXPECT_GT(u.Anzahl("AX_Namensnummer"), 0);
        EXPECT_EQ(u.Wert("SELECT anrede FROM AX_Person WHERE id = 'DEBBAL0000000M01'"), "Frau");
        EXPECT_TRUE(u.ergebnis.log.contains(", ALKIS importiert..."));
    }
    {
        SCOPED_TRACE("doubled id: the rows before it stay, the import stops there");
        NasImportUmgebung u;
        EXPECT_FALSE(u.Import(u.Kopie(NasFixture("doppelte_id.xml"))));
        EXPECT_EQ(u.Anzahl("AX_Gemarkung"), 2);
        EXPECT_EQ(u.Anzahl("AX_Flurstueck"), 0);
        EXPECT_TRUE(u.ergebnis.fehler.contains("XML-Daten eventuell nicht korrekt!"));
    }
    {
        SCOPED_TRACE("entities: no database, nothing expanded");
        NasImportUmgebung u;
        EXPECT_FALSE(u.Import(u.Kopie(NasFixture("billion_laughs.xml"))));
        EXPECT_FALSE(QFile::exists(u.ergebnis.datenbankPfad));
    }
}

}  // namespace
