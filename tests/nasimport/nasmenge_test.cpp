// Many objects: they are worked in packets on several threads, the id indexes are built
// after the rows. Order, counts, the doubled id and the indexes must come out as with one
// object after the other.
#include "nastest.h"
#include "support/kostenfaktor.h"

#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

const char* const Kopf =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<AX_Bestandsdatenauszug xmlns=\"http://www.adv-online.de/namespaces/adv/gid/7.1\" "
    "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:wfs=\"http://www.opengis.net/wfs/2.0\">\n"
    "<enthaelt>\n"
    "<wfs:FeatureCollection>\n";
constexpr int KopfZeilen = 4;
constexpr int ObjektZeilen = 6;

QByteArray FlurstueckId(int n) { return QByteArray("DEBBFS") + QByteArray::number(n).rightJustified(10, '0'); }

// `anzahl` parcels, each with a booking reference; parcel `doppelt` (from 1) repeats the
// id of parcel 7.
QString Schreiben(const QString& pfad, int anzahl, int doppelt)
{
    QByteArray t = Kopf;
    for (int n = 1; n <= anzahl; ++n) {
        const QByteArray id = FlurstueckId(n == doppelt ? 7 : n);
        // every second parcel has a date: an empty field after a filled one stays empty
        const QByteArray datum = n % 2 ? QByteArray() : "<zeitpunktDerEntstehung>2001</zeitpunktDerEntstehung>";
        t += "<wfs:member>\n<AX_Flurstueck gml:id=\"" + id + "\">\n<flurnummer>" + QByteArray::number(n % 50) +
             "</flurnummer>" + datum + "\n<istGebucht xlink:href=\"urn:adv:oid:DEBBBS" + QByteArray::number(n) +
             "\"/>\n</AX_Flurstueck>\n</wfs:member>\n";
    }
    t += "</wfs:FeatureCollection>\n</enthaelt>\n</AX_Bestandsdatenauszug>\n";
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(t);
    return pfad;
}

QString Indexe(NasImportUmgebung& u)
{
    return u.Wert(QStringLiteral(
        "SELECT group_concat(m.name || ':' || i.\"unique\", '|') FROM sqlite_master m, pragma_index_list(m.tbl_name) i "
        "WHERE m.type = 'index' AND i.name = m.name AND m.tbl_name IN "
        "('AX_Flurstueck', 'AX_Flurstueck_istGebucht#AX_Buchungsstelle') ORDER BY m.name"));
}

}  // namespace

TEST(NasMenge, RowsInFileOrderAndIndexesAfterTheLoad)
{
    NasImportUmgebung u;
    const int anzahl = 6000;
    ASSERT_TRUE(u.Import(Schreiben(u.daten + QStringLiteral("menge.xml"), anzahl, 0))) << u.ergebnis.log.toStdString();
    EXPECT_EQ(u.Anzahl(QStringLiteral("AX_Flurstueck")), anzahl);
    EXPECT_EQ(u.ergebnis.objekte, anzahl);
    EXPECT_EQ(u.ergebnis.zeilen, KopfZeilen + anzahl * ObjektZeilen + 3);
    // rows and link rows in the order of the file
    EXPECT_EQ(u.Wert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\" a JOIN \"AX_Flurstueck\" b "
                                    "ON b.rowid = a.rowid + 1 WHERE b.id <= a.id")),
              QStringLiteral("0"));
    EXPECT_EQ(u.Wert(QStringLiteral("SELECT \"AX_Buchungsstelle\" FROM \"AX_Flurstueck_istGebucht#AX_Buchungsstelle\" "
                                    "WHERE rowid = 4321")),
              QStringLiteral("DEBBBS4321"));
    EXPECT_EQ(u.Wert(QStringLiteral("SELECT group_concat(\"zeitpunktDerEntstehung\", '|') FROM \"AX_Flurstueck\" "
                                    "WHERE rowid BETWEEN 4321 AND 4324")),
              QStringLiteral("|2001||2001"));
    EXPECT_EQ(Indexe(u), QStringLiteral("AX_Flurstueck.id:1|AX_Flurstueck_istGebucht#AX_Buchungsstelle.id:0"));
    // the working database has its rollback journal back for later users
    EXPECT_EQ(u.Wert(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("memory"));
    EXPECT_EQ(DAO_SeekWert(ALKISDatenbank, QString::fromLatin1(FlurstueckId(5000)), QStringLiteral("AX_Flurstueck"),
                           QStringLiteral("id"), QStringLiteral("flurnummer")),
              QStringLiteral("0"));
}

TEST(NasMenge, DoubledIdFarIntoTheFileStopsThere)
{
    NasImportUmgebung u;
    const int doppelt = 5000;
    EXPECT_FALSE(u.Import(Schreiben(u.daten + QStringLiteral("doppelt.xml"), 6000, doppelt)));
    // the rows before the doubled object stay, nothing after it is read; its link row was
    // written before the row itself failed
    EXPECT_EQ(u.Anzahl(QStringLiteral("AX_Flurstueck")), doppelt - 1);
    EXPECT_EQ(u.Anzahl(QStringLiteral("AX_Flurstueck_istGebucht#AX_Buchungsstelle")), doppelt);
    const int zeile = KopfZeilen + doppelt * ObjektZeilen;
    EXPECT_TRUE(u.ergebnis.fehler.startsWith(QStringLiteral("Err: DAO_ALKISEinlesen ERROR: 3022, Zeile: ") +
                                             QString::number(zeile) + QLatin1Char('\n')))
        << u.ergebnis.fehler.toStdString();
    EXPECT_TRUE(u.ergebnis.log.contains(QStringLiteral(", Tabellenname: AX_Flurstueck, Feldname: ")));
    EXPECT_EQ(Indexe(u), QStringLiteral("AX_Flurstueck.id:1|AX_Flurstueck_istGebucht#AX_Buchungsstelle.id:0"));
}

// Escape pressed in a window while the file is still being read: the question comes after
// the rows before it, and "Ja" keeps exactly a leading part of the file, "Nein" reads on to
// the end. An unattended run is never asked and reads everything.
TEST(NasMenge, EscapeDuringTheLoadKeepsALeadingPartOrGoesOn)
{
    auto& dienst = static_cast<AufzeichnenderMeldungsDienst&>(Meldungen());
    QWidget fenster;
    fenster.show();
    struct Fall
    {
        const char* name;
        Antwort antwort;
        bool still;
    };
    for (const Fall& fall : {Fall{"Ja", Antwort::Ja, false}, Fall{"Nein", Antwort::Nein, false},
                             Fall{"/still", Antwort::Ja, true}}) {
        SCOPED_TRACE(fall.name);
        NasImportUmgebung u;
        // larger than what the reading runs ahead of the rows written
        const int anzahl = 40000;
        const QString datei = Schreiben(u.daten + QStringLiteral("abbruch.xml"), anzahl, 0);
        dienst.einträge.clear();
        dienst.antworten = {fall.antwort};
        BatchStill = fall.still;
        NasImportOptionen o;
        o.epsgWählen = [] { return QStringLiteral("25833_33"); };
        bool gedrückt = false;
        o.anzeige.label1 = [&](const QString& t) {
            if (!gedrückt && t.contains(QStringLiteral("% eingelesen"))) {
                gedrückt = true;
                QTimer::singleShot(0, &fenster, [&] { QTest::keyClick(&fenster, Qt::Key_Escape); });
            }
        };
        u.Import(datei, o);
        BatchStill = false;
        EXPECT_TRUE(gedrückt);
        EXPECT_FALSE(AbbruchAngefordert());
        int fragen = 0;
        for (const auto& e : dienst.einträge)
            fragen += e.text == QStringLiteral("Wollen Sie den Import wirklich abbrechen?   ") && e.titel == QStringLiteral("Import");
        EXPECT_EQ(fragen, fall.still ? 0 : 1);
        const bool ja = !fall.still && fall.antwort == Antwort::Ja;
        const long long zeilen = u.Anzahl(QStringLiteral("AX_Flurstueck"));
        EXPECT_EQ(u.ergebnis.abgebrochen, ja);
        EXPECT_EQ(u.ergebnis.log.contains(QStringLiteral(", Abbruch DAO_ALKISEinlesen")), ja);
        if (ja) {
            EXPECT_GT(zeilen, 0);
            EXPECT_LT(zeilen, anzahl);
        } else {
            EXPECT_EQ(zeilen, anzahl);
        }
        // the rows are the first ones of the file, in its order
        EXPECT_EQ(u.Wert(QStringLiteral("SELECT max(id) FROM \"AX_Flurstueck\"")), QString::fromLatin1(FlurstueckId(int(zeilen))));
        EXPECT_EQ(u.Wert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\" WHERE rowid <> 0 + substr(id, 7)")),
                  QStringLiteral("0"));
    }
}

// A file without line breaks is worked in pieces of its one line: every object of it is
// read, whatever piece its markers fall into.
TEST(NasMenge, OneLineFileLongerThanTheBufferGivesEveryRow)
{
    NasImportUmgebung u;
    const int anzahl = 30000;
    const QString pfad = Schreiben(u.daten + QStringLiteral("menge.xml"), anzahl, 0);
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray t = f.readAll();
    f.close();
    t.replace('\n', "");
    ASSERT_GT(t.size(), 5 << 20);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(t);
    f.close();
    ASSERT_TRUE(u.Import(pfad)) << u.ergebnis.log.toStdString();
    EXPECT_EQ(u.ergebnis.objekte, anzahl);
    EXPECT_EQ(u.ergebnis.zeilen, 1);
    EXPECT_EQ(u.Anzahl(QStringLiteral("AX_Flurstueck_istGebucht#AX_Buchungsstelle")), anzahl);
    EXPECT_EQ(u.Wert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\" a JOIN \"AX_Flurstueck\" b "
                                    "ON b.rowid = a.rowid + 1 WHERE b.id <= a.id")),
              QStringLiteral("0"));
    EXPECT_EQ(u.Wert(QStringLiteral("SELECT group_concat(\"zeitpunktDerEntstehung\", '|') FROM \"AX_Flurstueck\" "
                                    "WHERE rowid BETWEEN 24321 AND 24324")),
              QStringLiteral("|2001||2001"));
}

namespace {
long long SpitzeKB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& z : f.readAll().split('\n'))
        if (z.startsWith("VmHWM:"))
            return z.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
long long JetztKB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& z : f.readAll().split('\n'))
        if (z.startsWith("VmRSS:"))
            return z.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
}  // namespace

// An object past the object limit is skipped by scanning to its end: its line, however
// long, is never held whole, so the memory stays near the limit.
TEST(NasMenge, ObjectPastTheLimitIsSkippedWithoutHoldingItsLine)
{
    NasImportUmgebung u;
    const QString pfad = u.daten + QStringLiteral("gross.xml");
    {
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Kopf);
        f.write("<wfs:member>\n<AX_Flurstueck gml:id=\"DEBBFS0000000001\">\n<flurnummer>1</flurnummer>\n</AX_Flurstueck>\n</wfs:member>\n");
        f.write("<wfs:member>\n<AX_Flurstueck gml:id=\"DEBBFS0000000002\">\n<flurnummer>");
        const QByteArray block(1 << 20, '9');
        for (int i = 0; i < 160; ++i)   // one line of 160 MB
            f.write(block);
        f.write("</flurnummer>\n</AX_Flurstueck>\n</wfs:member>\n");
        f.write("<wfs:member>\n<AX_Flurstueck gml:id=\"DEBBFS0000000003\">\n<flurnummer>3</flurnummer>\n</AX_Flurstueck>\n</wfs:member>\n");
        f.write("</wfs:FeatureCollection>\n</enthaelt>\n</AX_Bestandsdatenauszug>\n");
    }
    // the high-water mark starts again from what the process holds now
    {
        QFile r(QStringLiteral("/proc/self/clear_refs"));
        ASSERT_TRUE(r.open(QIODevice::WriteOnly));
        ASSERT_EQ(r.write("5"), 1);
    }
    const long long vorher = JetztKB();
    ASSERT_LE(SpitzeKB() - vorher, 4096);
    NasImportOptionen o;
    o.objektHöchstgröße = std::size_t(8) << 20;
    ASSERT_TRUE(u.Import(pfad, o)) << u.ergebnis.log.toStdString();
    const long long zuwachsMB = (SpitzeKB() - vorher) / 1024;
    EXPECT_EQ(u.Spalte(QStringLiteral("SELECT flurnummer FROM AX_Flurstueck ORDER BY rowid")), QStringList({"1", "3"}));
    EXPECT_TRUE(u.ergebnis.log.contains(QStringLiteral("Objekt ab Zeile 10 ist zu groß und wird übersprungen")))
        << u.ergebnis.log.toStdString();
    // the limit, the read buffer and the workers' scratch; the line itself would be 160 MB
    EXPECT_LT(zuwachsMB, 60 * Kostenfaktor());
}
