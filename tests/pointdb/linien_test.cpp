/*
 * Checks reading, saving and naming of line tables and the closing of a ring, using fixture files
 * and a temporary folder. LinienLesen fills a vector of LinienZeile, LinienSpeichern writes it
 * out, and reading that copy back has to give equal rows. Results carry an ok flag and a meldung,
 * while the vector shows how much of a refused file was taken.
 */
#include "pointdb/linien.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kDaten = Testdaten("/pointdb/");
}

TEST(Linien, LesenSpeichernUndWiederLesen)
{
    std::vector<LinienZeile> z;
    // The bytes are taken before the first read and compared again after saving, so a change to
    // the fixture by either step shows up.
    const QByteArray vorher = [] { QFile f(kDaten + QStringLiteral("linien.linie")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ASSERT_TRUE(LinienLesen(kDaten + QStringLiteral("linien.linie"), &z).ok);
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z[0].farbe, QStringLiteral("13"));
    EXPECT_EQ(z[2].style, QStringLiteral("2"));

    Testordner tmp;
    // The name is cut at its first dot, so punkte.neu.pkt becomes punkte.linie.
    const QString ziel = LinienDateiName(tmp.path() + QStringLiteral("/punkte.neu.pkt"));
    EXPECT_EQ(ziel, tmp.path() + QStringLiteral("/punkte.linie"));
    ASSERT_TRUE(LinienSpeichern(ziel, z).ok);
    std::vector<LinienZeile> wieder;
    ASSERT_TRUE(LinienLesen(ziel, &wieder).ok);
    EXPECT_EQ(wieder, z);
    QFile f(kDaten + QStringLiteral("linien.linie"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), vorher);
    EXPECT_FALSE(LinienSpeichern(tmp.path() + QStringLiteral("/fehlt/x.linie"), z).ok);
}

TEST(Linien, PunktdateiWirdLinieUndFehlerStoppen)
{
    std::vector<LinienZeile> z;
    ASSERT_TRUE(LinienLesen(kDaten + QStringLiteral("punkte_lf.pkt"), &z).ok);
    ASSERT_EQ(z.size(), 7u);
    EXPECT_EQ(z[0], (LinienZeile{"1", "0", "33391390.731", "5817855.241", "1", "0"}));

    // z still holds seven rows from the previous read, so the empty vector below shows that a
    // failed read drops old rows.
    const LinienErgebnis kopf = LinienLesen(kDaten + QStringLiteral("linien_kopf.linie"), &z);
    EXPECT_FALSE(kopf.ok);
    EXPECT_TRUE(z.empty());
    const LinienErgebnis zone = LinienLesen(kDaten + QStringLiteral("ohne_zone.pkt"), &z);
    EXPECT_FALSE(zone.ok);
    EXPECT_TRUE(zone.meldung.startsWith(QStringLiteral("Das Meridiankennzeichen der Y-Koordinate fehlt!")));
    EXPECT_EQ(z.size(), 1u);
    EXPECT_TRUE(LinienLesen(kDaten + QStringLiteral("gk5.pkt"), &z).meldung.startsWith(QStringLiteral("Es können nur ETRS89")));
}

TEST(Linien, RingUndBreiteUndName)
{
    std::vector<LinienZeile> z = {{"1", "0", "33391000.000", "5817000.000", "1", "0"},
                                  {"1", "0", "33391100.000", "5817000.000", "1", "0"}};
    EXPECT_FALSE(LinienGeschlossen(z));
    EXPECT_FALSE(RingSchließen(z, false));
    EXPECT_EQ(z.size(), 2u);
    EXPECT_TRUE(RingSchließen(z, true));
    EXPECT_EQ(z.size(), 3u);
    EXPECT_TRUE(RingSchließen(z, false));   // a closed table stays ticked
    EXPECT_EQ(z.size(), 3u);
    // The end points are compared as text: 33391000.00 and 33391000.000 are equal numbers but
    // leave the ring open.
    z.back().y = QStringLiteral("33391000.00");   // other decimals: open
    EXPECT_FALSE(LinienGeschlossen(z));
    EXPECT_EQ(RingBeschriftung(true), QStringLiteral("Umring geschlossen"));

    EXPECT_EQ(LinienBreite(QStringLiteral("4")), QStringLiteral("4"));
    EXPECT_EQ(LinienBreite(QStringLiteral("2,5")), QStringLiteral("2"));
    EXPECT_EQ(LinienBreite(QStringLiteral("2.5")), QStringLiteral("2.5"));
    EXPECT_EQ(LinienBreite(QStringLiteral("abc")), QStringLiteral("0"));
    EXPECT_TRUE(LinienDateiName(QString()).isEmpty());
    // A dot in a folder name does not count as the start of a suffix.
    EXPECT_EQ(LinienDateiName(QStringLiteral("/a.b/c/punkte")), QStringLiteral("/a.b/c/punkte.linie"));
}
