// Positions that do not fit a point, and the protocol of a position the NAS export refuses:
// the run on an imported delivery, its error message and protocol lines.
#include "exchange/nasexport_hilfe.h"
#include "database/dao.h"
#include "exchange/nasexport/ggarbeitsdb.h"
#include "support/testordner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A point's position: a height, a place, a place with its height; more values are no point,
// in any ";"-separated part.
TEST(GGPunkt, APositionOfMoreThanThreeValuesIsNoPoint)
{
    for (const char* gut : {"412000.000 5712000.000", "45.25", "412000 5712000 45.25", "", "1 2;3 4", " 1  2\t3 "})
        EXPECT_NO_THROW(GGPunktPrüfen(gut)) << gut;
    const struct { const char* position; const char* meldung; } schlecht[] = {
        {"412000.000 5712000.000 1 1", "Fehler: [Position mit 4 Werten ist kein Punkt: \"412000.000 5712000.000 1 1\"]"},
        {"1 2 3 4 5 6", "Fehler: [Position mit 6 Werten ist kein Punkt: \"1 2 3 4 5 6\"]"},
        {"1 2;3 4 5\t6", "Fehler: [Position mit 4 Werten ist kein Punkt: \"3 4 5&#x9;6\"]"},
    };
    for (const auto& [position, meldung] : schlecht) {
        try {
            GGPunktPrüfen(position);
            ADD_FAILURE() << position << " taken for a point";
        } catch (const DBFehler& e) {
            EXPECT_EQ(e.nummer, 9);
            EXPECT_EQ(e.beschreibung, QString::fromUtf8(meldung));
        }
    }
    for (const char* t : {"AX_PunktortAU", "AX_PunktortAG", "AX_PunktortTA", "AP_PTO"})
        EXPECT_TRUE(GGPunkttabelle(QString::fromLatin1(t))) << t;
    for (const char* t : {"AX_Flurstueck", "AX_BesondereFlurstuecksgrenze", "AP_LPO", "AX_Gebaeude"})
        EXPECT_FALSE(GGPunkttabelle(QString::fromLatin1(t))) << t;
}

TEST(GGPunkt, TheRecordIsNamedByTheDeliverysIdentifier)
{
    EXPECT_EQ(GGLieferungsId(QStringLiteral("DEBBEX0000000B01")), QStringLiteral("DEBBEX0000000B01"));
    EXPECT_EQ(GGLieferungsId(QStringLiteral("DEa'b'C")), QStringLiteral("DEabC"));
    EXPECT_EQ(GGLieferungsId(QStringLiteral("DENW36AL0000x'y'Z1")), QStringLiteral("DENW36AL0000xyZ1"));
    EXPECT_EQ(GGLieferungsId(QString()), QString());
}

class Positionen : public ::testing::Test
{
protected:
    Testordner dir;
    Datenbank nas;
    GGExportOptionen o;
    QStringList protokoll;

    // export_faelle.xml with `alt` replaced by `neu`, imported; the run's options.
    void Importieren(const QByteArray& alt, const QByteArray& neu)
    {
        QFile q(kExportFaelle);
        ASSERT_TRUE(q.open(QIODevice::ReadOnly));
        QByteArray text = q.readAll();
        ASSERT_EQ(text.count(alt), 1) << alt.toStdString();
        text.replace(alt, neu);
        const QString lieferung = dir.filePath(QStringLiteral("lieferung.xml"));
        QFile f(lieferung);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        const QString pfad = ExportFaelleImportieren(dir, lieferung);
        ASSERT_FALSE(pfad.isEmpty());
        nas = Datenbank::Öffnen(pfad);
        o = ExportFaelleOptionen(dir);
        o.protokoll = [&](const QString& z) { protokoll << z; };
    }
};

// A point location or a label whose position holds more than a point refuses the run before
// any record is written; the message and the protocol name the table, the step, the point
// (where its location carries one) and the object as the delivery names it.
TEST_F(Positionen, APositionThatIsNoPointRefusesTheRunWithItsFields)
{
    const struct
    {
        const char* alt;
        const char* neu;
        const char* tabelle;
        const char* yx;
        const char* id;
    } fälle[] = {
        {"<gml:pos>414140.000 5714000.000</gml:pos>", "414140.000 5714000.000 1 1", "AX_PunktortTA", "334125714000201",
         "DEBBEX0000000K22"},
        {"<gml:pos>414140.000 5714030.000</gml:pos>", "414140.000 5714030.000 1 1 2 2", "AX_PunktortAG", "334125714000301",
         "DEBBEX0000000K32"},
        {"<gml:pos>412000.000 5712000.000</gml:pos>", "412000.000 5712000.000 0 0", "AX_PunktortAU", "", "DEBBAL0000000K02"},
        {"<gml:pos>412020.000 5712015.000</gml:pos>", "412020.000 5712015.000 1 1", "AP_PTO", "", "DEBBAL0000000T01"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.tabelle);
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        protokoll.clear();
        Importieren(f.alt, QByteArray("<gml:pos>") + f.neu + "</gml:pos>");
        const GGExportErgebnis e = PositionNachGG(nas, o);
        nas.Schließen();
        EXPECT_FALSE(e.ok);
        EXPECT_FALSE(QFile::exists(o.ziel));
        const QString werte = QString::number(QString::fromLatin1(f.neu).count(QLatin1Char(' ')) + 1);
        const QString beschreibung = QStringLiteral("Fehler: [Position mit ") + werte + QStringLiteral(" Werten ist kein Punkt: \"") +
                                     QLatin1String(f.neu) + QStringLiteral("\"]");
        const QString tabelle = QLatin1String(f.tabelle), schritt = QStringLiteral("Datenbank umstrukturieren (Koordinaten)");
        EXPECT_EQ(e.fehler, QStringLiteral("PositionNachGG: Err: 9 ") + beschreibung + QStringLiteral(", ") + tabelle +
                                QStringLiteral(", ") + schritt + QStringLiteral(", ID: ") + QLatin1String(f.id) +
                                QStringLiteral(", ... und Abbruch..."));
        EXPECT_EQ(e.fehlerProtokoll, QStringLiteral("PositionNachGG: Err: 9 (siehe ERR), ") + tabelle + QStringLiteral(", ") +
                                         schritt + QStringLiteral(", ID: ") + QLatin1String(f.id) +
                                         QStringLiteral(", ... und Abbruch..."));
        ASSERT_GE(protokoll.size(), 2);
        EXPECT_EQ(protokoll[protokoll.size() - 2], QStringLiteral(", ERR: ") + beschreibung + QStringLiteral(", ") + tabelle +
                                                      QStringLiteral(", yx") + QLatin1String(f.yx) +
                                                      QStringLiteral(", GG-Export..."));
        EXPECT_EQ(protokoll.back(), QStringLiteral(", Datenbankexport abgebrochen..., ") + schritt);
    }
}

// A place with its height stays what it was: a point location of three values gives no
// coordinate of its own, draws nothing and no record names a point that was not written.
TEST_F(Positionen, APlaceWithItsHeightIsStillAPoint)
{
    Importieren("<gml:pos>414100.000 5714000.000</gml:pos>", "<gml:pos>414100.000 5714000.000 45.25</gml:pos>");
    const GGExportErgebnis e = PositionNachGG(nas, o);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    QFile f(o.ziel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray datei = f.readAll();
    EXPECT_FALSE(datei.contains("PK=-1"));
    EXPECT_FALSE(datei.contains("* AX_PunktortAU\r\n"));
}

// The object of a refused value is named by the delivery's identifier, whatever the letter
// case; the delivery's control characters reach neither the message nor the protocol.
TEST_F(Positionen, ARefusedValueNamesTheDeliverysIdentifierAndNoControlCharacter)
{
    Importieren("<gml:posList>414100.000 5714000.000 414140.000", "<gml:posList>4&#x1b;[2J 5714000.000 414140.000");
    nas.Ausführen(QStringLiteral("UPDATE AX_BesondereFlurstuecksgrenze SET id = 'DEBBEX0000000b'||char(39)||'01'"));
    const GGExportErgebnis e = PositionNachGG(nas, o);
    EXPECT_FALSE(e.ok);
    const QString zitat = QStringLiteral("\"4&#x1B;[2J\"");
    EXPECT_EQ(e.fehler, QStringLiteral("PositionNachGG: Err: 9 Fehler: [Koordinatenwert ist keine Zahl: ") + zitat +
                            QStringLiteral("], AX_BesondereFlurstuecksgrenze, Datenbank umstrukturieren (Koordinaten), ID: "
                                           "DEBBEX0000000b01, ... und Abbruch..."));
    for (const QString& z : protokoll + QStringList{e.fehler, e.fehlerProtokoll})
        EXPECT_FALSE(z.contains(QChar(0x1b))) << z.toStdString();
    EXPECT_TRUE(protokoll.contains(QStringLiteral(", ERR: Fehler: [Koordinatenwert ist keine Zahl: ") + zitat +
                                   QStringLiteral("], AX_BesondereFlurstuecksgrenze, yx, GG-Export...")))
        << protokoll.join('\n').toStdString();
}

}  // namespace
