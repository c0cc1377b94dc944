// The map's hover lookups against sqlite3: a compiled parcel table of a county (default
// 100,000 parcels with three owner rows each) and 1000 pointer positions at 1:1000.
//  (c) 1000 lookups of the parcel under the pointer (search square, nearest parcel and its
//      owner rows) against the sqlite3 shell running the same box queries on an R*Tree of
//      the reference points: target at most 2x. The R*Tree is built once per database; its
//      build is printed apart.
// Usage: bench_karte_kurzinfo [parcels] [runs]   (the best run of each side counts)
#include "database/dao.h"
#include "map/info/kurzinfo.h"
#include "common/global.h"
#include "map/kartenzustand.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

double Sekunden(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

bool Sqlite(const QString& db, const QString& skript)
{
    QProcess p;
    p.setStandardInputFile(skript);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start("sqlite3", {db});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int anzahl = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int läufe = argc > 2 ? std::atoi(argv[2]) : 3;
    Testordner dir;
    const QString pfad = dir.filePath("alkis.sqlite");
    const int seite = int(std::ceil(std::sqrt(double(anzahl))));
    const double e0 = 400000, n0 = 5700000, zelle = 40;
    {
        Datenbank db = Datenbank::Erstellen(pfad);
        db.Ausführen(QString::fromUtf8(
            "CREATE TABLE ALKIS (Rechtswert TEXT, Hochwert TEXT, Flurstückskennzeichen TEXT, Flurstück TEXT, Gemarkung TEXT, "
            "Flur TEXT, Fläche TEXT, Straßenschlüssel TEXT, Lagebezeichnung TEXT, Nutzungsart TEXT, Eigentümerposition TEXT, "
            "Namensnummer TEXT, Name TEXT, Namenszusatz TEXT, BVNR TEXT, Grundbuchblatt TEXT, Straße TEXT, Ort TEXT, "
            "UmringFlurstück TEXT, InteriorFlurstück TEXT)"));
        Transaktion t(db);
        Anweisung a = db.Vorbereiten(QString::fromUtf8(
            "INSERT INTO ALKIS VALUES (?, ?, ?, '0012/0003', 'Musterhausen', '3', '512.00', '01234', 'Musterweg 1', "
            "'Wohnbaufläche', ?, ?, ?, '', '1', '4711', 'Musterweg 1', '12345 Musterhausen', ?, '')"));
        for (int i = 0; i < anzahl; ++i) {
            const double ce = e0 + (i % seite) * zelle + zelle / 2, cn = n0 + (i / seite) * zelle + zelle / 2;
            QString ring;
            for (int k = 0; k <= 20; ++k)
                ring += QStringLiteral("%1 %2 ").arg(ce + 15 * std::cos(k * M_PI / 10), 0, 'f', 3).arg(cn + 15 * std::sin(k * M_PI / 10), 0, 'f', 3);
            const QString fkz = QStringLiteral("12%1").arg(i, 18, 10, QLatin1Char('0'));
            for (int b = 0; b < 3; ++b) {
                a.Binden(1, QString::number(ce, 'f', 2)).Binden(2, QString::number(cn, 'f', 2)).Binden(3, fkz);
                a.Binden(4, QString::number(b + 1)).Binden(5, QStringLiteral("0%1").arg(b + 1)).Binden(6, QStringLiteral("Eigentümer %1").arg(b));
                a.Binden(7, ring.trimmed());
                a.Ausführen();
                a.Zurücksetzen();
            }
        }
        t.Bestätigen();
    }
    // The pointer positions: near the labels of random parcels (where a user points), at
    // 1:1000 (a square of 7 m).
    MapMeterJePunkt = 1000;
    const double h = Suchhalbweite(MapMeterJePunkt);
    std::mt19937 zufall(27);
    std::uniform_int_distribution<int> flurstück(0, anzahl - 1);
    std::uniform_real_distribution<double> daneben(-8, 8);
    std::vector<std::pair<double, double>> punkte;
    for (int i = 0; i < 1000; ++i) {
        const int k = flurstück(zufall);
        punkte.emplace_back(std::round(e0 + (k % seite) * zelle + zelle / 2 + daneben(zufall)),
                            std::round(n0 + (k / seite) * zelle + zelle / 2 + daneben(zufall)));
    }

    // The peer: its own R*Tree in a copy of the database, then a script of the 1000 queries.
    const QString peerDb = dir.filePath("peer.sqlite");
    QFile::copy(pfad, peerDb);
    const QString aufbau = dir.filePath("aufbau.sql"), abfragen = dir.filePath("abfragen.sql");
    {
        QFile f(aufbau);
        f.open(QIODevice::WriteOnly);
        f.write("CREATE VIRTUAL TABLE bezug USING rtree(id, ost0, ost1, nord0, nord1);\n"
                "INSERT INTO bezug SELECT rowid, CAST(Rechtswert AS REAL), CAST(Rechtswert AS REAL), CAST(Hochwert AS REAL), "
                "CAST(Hochwert AS REAL) FROM ALKIS;\n");
        QFile q(abfragen);
        q.open(QIODevice::WriteOnly);
        for (const auto& [e, n] : punkte)
            q.write(QString::fromUtf8("SELECT a.* FROM ALKIS a WHERE a.rowid IN (SELECT id FROM bezug WHERE ost1 >= %1 AND "
                                      "ost0 <= %2 AND nord1 >= %3 AND nord0 <= %4) ORDER BY a.Eigentümerposition;\n")
                        .arg(e - h, 0, 'f', 3).arg(e + h, 0, 'f', 3).arg(n - h, 0, 'f', 3).arg(n + h, 0, 'f', 3).toUtf8());
    }
    if (!Sqlite(peerDb, aufbau))
        return 1;

    Datenbank db = Datenbank::Öffnen(pfad);
    Bezugspunktsuche suche;
    QElapsedTimer t;
    t.start();
    suche.Flurstück(db, punkte[0].first, punkte[0].second, h);
    const double aufbauZeit = Sekunden(t);
    double wir = 1e30, peer = 1e30;
    std::size_t gefunden = 0;
    for (int l = 0; l < läufe; ++l) {
        gefunden = 0;
        t.restart();
        for (const auto& [e, n] : punkte) {
            const auto zeilen = suche.Flurstück(db, e, n, h);
            gefunden += zeilen.empty() ? 0 : 1;
            if (!zeilen.empty())
                Kurzinfotext(zeilen, true), Eigentümerbeschriftung(zeilen);
        }
        wir = std::min(wir, Sekunden(t));
        t.restart();
        if (!Sqlite(peerDb, abfragen))
            return 1;
        peer = std::min(peer, Sekunden(t));
    }
    std::printf("parcels %d, table rows %d, lookups %zu (with a parcel: %zu), square half-size %.1f m\n", anzahl, anzahl * 3,
                punkte.size(), gefunden, h);
    std::printf("R*Tree build (once per database) %.3f s; 1000 lookups %.4f s; sqlite3 box queries %.4f s\n", aufbauZeit, wir, peer);
    std::printf("(c) lookups / sqlite3: %.2f (target <= 2)\n", wir / peer);
    return 0;
}
