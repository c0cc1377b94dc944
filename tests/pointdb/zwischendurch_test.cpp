// Long commands yield while their one transaction is open; the map's drawing reads the same
// table during those yields and must see the last committed state, not a locked file.
#include "pointdb/punktdb.h"
#include "pointdb/zwischendurch.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(PunktZwischendurch, LeserWaehrendDerLinkpruefung)
{
    Testordner tmp;
    // Enough rows that the changed pages outgrow the page cache of one connection.
    const QString datei = tmp.path() + QStringLiteral("/viele.pkt");
    {
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray b;
        for (int i = 0; i < 40000; ++i)
            b += QByteArray::number(100000 + i) + " HP 33391" + QByteArray::number(100 + i % 800) +
                 ".000 5817" + QByteArray::number(100 + i % 700) + ".000 34.5\r\n";
        f.write(b);
    }
    PunktZustand z;
    ASSERT_TRUE(QGIS_einlesen(z, datei, true, tmp.path() + QLatin1Char('/')).ok);
    QDir().mkpath(tmp.path() + QStringLiteral("/doku"));
    QFile(tmp.path() + QStringLiteral("/doku/100007.pdf")).open(QIODevice::WriteOnly);
    z.QGISBeschreibungPfad = tmp.path() + QStringLiteral("/doku");

    // The "map": a read of the table at every turn of the event loop.
    int gelesen = 0, fehlgeschlagen = 0;
    QTimer leser;
    leser.setInterval(0);
    QObject::connect(&leser, &QTimer::timeout, [&] {
        try {
            Datenbank db = Datenbank::Öffnen(z.QGISDatenbankDatei, true);
            db.Einzelwert(QStringLiteral("SELECT count(*) FROM \"QGIS\" WHERE link"));
            ++gelesen;
        } catch (const DBFehler&) {
            ++fehlgeschlagen;
            leser.stop();   // each failed read waits for the lock's time-out
        }
    });
    leser.start();
    Zwischendurch::StandardBudgetSetzen(0);
    const PunktErgebnis e = QGIS_LinksPrüfen(z, z.QGISDatenbankDatei, QStringLiteral("QGIS"));
    Zwischendurch::StandardBudgetSetzen(100);
    leser.stop();
    ASSERT_TRUE(e.ok) << e.meldung.toStdString();
    EXPECT_EQ(e.zeilen, 39999);
    EXPECT_GT(gelesen, 10);
    EXPECT_EQ(fehlgeschlagen, 0);
}
