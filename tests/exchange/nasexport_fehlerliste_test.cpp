// The list of refused coordinates beside a drawing: a run without refused points removes the
// list an earlier run left there, and nothing else that stands at its name.
#include "exchange/nasexport/ggfehlerliste.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray kKopf("* Nachfolgende EPSG-Zuordnungsfehler sind Fehler beim NAS-Import. Bitte informieren Sie den Support!");
const QByteArray kZeile("* EPSG-Zuordnungsfehler: 25833_33 <> Bez: LOKAL_Musterstadt, Layer: AX_PunktortAU, YX: 1.000,2.000");

// What stands at the list's name when a run without refused points ends, and whether it
// goes: only a file whose first line is the program's own header, whatever its line end.
TEST(GGFehlerliste, NurDieEigeneListeGehtOhneAbgelehntePunkte)
{
    Testordner dir;
    const QString grafbat = dir.filePath(QStringLiteral("lage.out"));
    Anlegen(grafbat, "Typ: GRAFBAT V4\r\n* Erstellung: 01.01.2024\r\nPK1: 1,0021.0001,33412000.000,5712000.000\r\n");
    const QString liste = GGFehlerlisteDatei(dir.filePath(QStringLiteral("lage.dxf")));
    ASSERT_EQ(liste, dir.filePath(QStringLiteral("lage.dxf.out")));
    const struct
    {
        const char* name;
        QByteArray inhalt;
        bool weg;
    } fälle[] = {
        {"eigene Liste", kKopf + "\r\n" + kZeile + "\r\n* GG-Export Error: 1 EPSG-Fehler\r\n", true},
        {"eigene Liste mit LF", kKopf + "\n" + kZeile + "\n", true},
        {"nur der Kopf", kKopf, true},
        {"Kopf in der zweiten Zeile", "* eigene Notiz\r\n" + kKopf + "\r\n", false},
        {"Kopf mit mehr dahinter", kKopf + " (Kopie)\r\n" + kZeile + "\r\n", false},
        {"Kopf ohne sein Ende", kKopf.chopped(1) + "\r\n" + kZeile + "\r\n", false},
        {"ein anderer Kommentar", "* Nachfolgende Punkte sind meine\r\n", false},
        {"Punktsätze", "PK1: 1,0021.0001,33412000.000,5712000.000\r\n", false},
        {"leer", QByteArray(), false},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.name);
        Anlegen(liste, f.inhalt);
        const GGFehlerliste e = GGFehlerlisteSchreiben(grafbat, liste);
        EXPECT_TRUE(e.ok) << e.fehler.toStdString();
        EXPECT_EQ(e.anzahl, 0);
        EXPECT_EQ(QFile::exists(liste), !f.weg);
        if (!f.weg) {
            EXPECT_EQ(Bytes(liste), f.inhalt);
        }
        QFile::remove(liste);
    }
}

}  // namespace
