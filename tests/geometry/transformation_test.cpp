/*
 * Checks the conversions between geographic, UTM and Gauss-Krüger coordinates, first with fixed
 * values, then against PROJ. In the peer tests Gitter supplies the points, Cs2cs sends them
 * through the external program, which must be on the PATH, and Lesen turns its output into pairs
 * that are compared by index with the results of both directions. The last test also measures the
 * seven-parameter shift against a grid shift. KartenStatusMeldung and KartenEPSGQuelle are
 * globals, so a test that sets one clears it again.
 */
#include <gtest/gtest.h>


#include <QProcess>
#include <QStringList>
#include <cmath>
#include <iostream>

#include "common/global.h"
#include "geometry/transformation.h"

namespace {

constexpr double MeterJeGradBreite = 111195;  // enough to turn angle differences into metres

TEST(Transformation, UTMFallbeispiele)
{
    GeoKoordinate g;
    g.Breite = 52;
    g.Laenge = 13;
    g.Text1 = "a";
    g.Text2 = "b";
    g.Hoehe = 34.5;
    // The second argument is the central meridian in degrees, not the zone number: 15 stands for
    // zone 33.
    const ProjKoordinate p = UTMAusGeographisch(g, 15);
    EXPECT_DOUBLE_EQ(p.Rechtswert, 362705.634);
    EXPECT_DOUBLE_EQ(p.Hochwert, 5762926.813);
    EXPECT_EQ(p.Text1, "a");
    EXPECT_EQ(p.Text2, "b");
    EXPECT_EQ(p.Hoehe, 34.5);
    const GeoKoordinate z = GeographischAusUTM(p, 15);
    // 1e-8 degrees is about 1 mm on the ground, the size of the rounding already in p.
    EXPECT_NEAR(z.Breite, 52, 1e-8);
    EXPECT_NEAR(z.Laenge, 13, 1e-8);
    EXPECT_EQ(z.Text2, "b");

    g.Breite = 52.5;
    g.Laenge = 15;
    EXPECT_EQ(UTMAusGeographisch(g, 15).Rechtswert, 500000);

    // The eccentricity follows from the flattening f as sqrt(1 - (1 - f)²). Coefficient 0 is the
    // mean meridian arc length per radian, in metres.
    const auto c = MeridianbogenKoeffizienten(6378137, std::sqrt(1 - std::pow(1 - 1 / 298.25722210088, 2)));
    EXPECT_NEAR(c[0], 6367449.14577, 1e-5);
}

TEST(Transformation, ZoneAusDemRechtswert)
{
    auto geo = [](double r) {
        ProjKoordinate p;
        p.Rechtswert = r;
        p.Hochwert = 5800000;
        return GeographischAusProjektion(p);
    };
    // The same point without a zone digit, with the last digit of the zone and with the full zone
    // number 33; the three must agree exactly.
    const GeoKoordinate a = geo(412345.678), b = geo(3412345.678), c = geo(33412345.678);
    EXPECT_EQ(a.Breite, b.Breite);
    EXPECT_EQ(a.Laenge, b.Laenge);
    EXPECT_EQ(a.Breite, c.Breite);
    EXPECT_EQ(a.Laenge, c.Laenge);
    ProjKoordinate p;
    p.Rechtswert = 412345.678;
    p.Hochwert = 5800000;
    EXPECT_EQ(geo(32412345.678).Laenge, GeographischAusUTM(p, 9).Laenge);
    // Easting and northing within the zone are the same, so moving the meridian from 15 to 9
    // shifts the longitude by 6 degrees and nothing else.
    EXPECT_NEAR(geo(32412345.678).Laenge, a.Laenge - 6, 1e-9);

    QString gemeldet;
    KartenStatusMeldung = [&](const QString& t) { gemeldet = t; };
    const GeoKoordinate d = geo(5412345.678);
    // The callback refers to the local gemeldet and must not outlive it.
    KartenStatusMeldung = nullptr;
    EXPECT_EQ(gemeldet, "Zone ungültig! ");
    // The digit is dropped and the meridian 0 used.
    EXPECT_NEAR(d.Laenge, GeographischAusUTM(p, 15).Laenge - 15, 1e-9);

    // The result is the central meridian, 6 * digit - 3: digit 2 gives 9 and digit 4 gives 21.
    // With Bessel the digit is not evaluated this way and 0 comes back.
    EXPECT_EQ(ZoneAusRechtswert(2412345, "GRS1980"), 9);
    EXPECT_EQ(ZoneAusRechtswert(1412345, "GRS1980"), 3);
    EXPECT_EQ(ZoneAusRechtswert(4412345, "GRS1980"), 21);
    EXPECT_EQ(ZoneAusRechtswert(3412345, "Bessel"), 0);
}

TEST(Transformation, MeridianAusKartenEPSG)
{
    ProjKoordinate p;
    p.Rechtswert = 412345.678;
    p.Hochwert = 5800000;
    QString karte = "25832";
    // A meridian of 0 makes the conversion ask this source. The lambda holds karte by reference,
    // so each new assignment takes effect at the next call.
    KartenEPSGQuelle = [&] { return karte; };
    EXPECT_EQ(GeographischAusUTM(p, 0).Laenge, GeographischAusUTM(p, 9).Laenge);
    karte = "25833";
    EXPECT_EQ(GeographischAusUTM(p, 0).Laenge, GeographischAusUTM(p, 15).Laenge);
    karte = "4326";
    EXPECT_NEAR(GeographischAusUTM(p, 0).Laenge, GeographischAusUTM(p, 15).Laenge - 15, 1e-9);
    // A Gauss-Krüger map converts with the Bessel ellipsoid and the DHDN shift.
    karte = "31467";
    // 3500000 is the false easting of strip 3, so the point lies on the Bessel meridian 9. The
    // datum shift moves it slightly off 9 degrees, hence the tolerance below.
    p.Rechtswert = 3500000;
    p.Hochwert = 5800000;
    const GeoKoordinate gk = GeographischAusUTM(p, 0);
    KartenEPSGQuelle = nullptr;
    EXPECT_EQ(gk.Laenge, GeographischAusGaussKrüger(p, 9).Laenge);
    EXPECT_NEAR(gk.Laenge, 9, 0.01);
    EXPECT_NEAR(gk.Breite, 52.3, 0.05);
}

TEST(Transformation, FalseEastingUndWinkeltext)
{
    // On Bessel and Krassowski the strip number, meridian / 3, leads the false easting: 12 gives
    // strip 4 and 4500000. Meridian 10 is no multiple of 3 and yields 0.
    EXPECT_EQ(FalseEasting(12, "Bessel"), 4500000);
    EXPECT_EQ(FalseEasting(12, "GRS1980"), 500000);
    EXPECT_EQ(FalseEasting(3, "WGS1984"), 500000);
    EXPECT_EQ(FalseEasting(21, "Krassowski"), 7500000);
    EXPECT_EQ(FalseEasting(10, "Bessel"), 0);
    EXPECT_EQ(FalseEasting(9, "Hayford"), 0);

    // 52°30'36" is 52 + 30/60 + 36/3600 = 52.51 degrees.
    const double soll = 52.51 * 3.14159265358979 / 180;
    EXPECT_NEAR(BogenmassAusGradText(QString::fromUtf8("52°30'36\"")), soll, 1e-15);
    EXPECT_NEAR(BogenmassAusGradText("52.51"), soll, 1e-15);
    EXPECT_NEAR(BogenmassAusGradText(QString::fromUtf8("13°")), 13 * 3.14159265358979 / 180, 1e-15);
    EXPECT_EQ(BogenmassAusGradText(""), 0);

    EXPECT_EQ(MittelmeridianAusEPSG("25832"), 9);
    EXPECT_EQ(MittelmeridianAusEPSG("25833"), 15);
    EXPECT_EQ(MittelmeridianAusEPSG("31466"), 6);
    EXPECT_EQ(MittelmeridianAusEPSG("31469"), 15);
    EXPECT_EQ(MittelmeridianAusEPSG("4326"), 0);
}

TEST(Transformation, FehlerGebenLeeresErgebnis)
{
    ProjKoordinate p;
    p.Text1 = "x";
    p.Rechtswert = NAN;
    const GeoKoordinate g = GeographischAusUTM(p, 9);
    // On failure not even the texts are carried over, although p.Text1 is set.
    EXPECT_EQ(g.Text1, "");
    EXPECT_EQ(g.Breite, 0);
    EXPECT_EQ(GeographischAusEPSG(p, "4326").Breite, 0);
    p.Rechtswert = 9500000;  // no Gauss-Krüger strip 9
    EXPECT_EQ(GeographischAusGaussKrüger(p).Breite, 0);
}

// ---- Comparison with PROJ's cs2cs ------------------------------------------------------

// Runs cs2cs with the given arguments, the lines on stdin; returns the output lines.
QStringList Cs2cs(const QStringList& argumente, const QStringList& zeilen)
{
    QProcess proc;
    proc.start(QStringLiteral("cs2cs"), QStringList{"-f", "%.9f"} + argumente);
    EXPECT_TRUE(proc.waitForStarted(10000)) << "cs2cs startet nicht";
    proc.write((zeilen.join('\n') + '\n').toUtf8());
    // cs2cs reads until its input ends; with the channel left open the wait below would run into
    // its timeout.
    proc.closeWriteChannel();
    EXPECT_TRUE(proc.waitForFinished(30000));
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    return QString::fromUtf8(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The meaning depends on the source: Gitter stores latitude, longitude; projected output of cs2cs
// is easting, northing; its geographic output is longitude, latitude.
struct Paar { double a, b; };

// Further fields such as the height are ignored. A missing or unreadable field becomes 0, so a "*"
// from cs2cs has to be caught before the call.
std::vector<Paar> Lesen(const QStringList& zeilen)
{
    std::vector<Paar> r;
    for (const QString& z : zeilen) {
        const QStringList f = z.simplified().split(' ');
        r.push_back({f.value(0).toDouble(), f.value(1).toDouble()});
    }
    return r;
}

const QString Etrs89 = "+proj=longlat +ellps=GRS80 +towgs84=0,0,0 +no_defs";

// PROJ gets the program's own parameters, so the comparison tests the formulas. A wrong parameter
// would act on both sides and show up only against the BeTA2007 grid.
QString Towgs84()
{
    const HelmertParameter& h = DHDNNachETRS89;
    return QString("+towgs84=%1,%2,%3,%4,%5,%6,%7").arg(h.tx).arg(h.ty).arg(h.tz).arg(h.rx).arg(h.ry).arg(h.rz).arg(h.ppm);
}

// Points across Germany for one central meridian: latitudes 47.2 to 55.2, longitudes from
// `von` to `bis` (the zone edges included).
std::vector<Paar> Gitter(double von, double bis, double schritt)
{
    std::vector<Paar> g;
    // The bound lies a little above 55.2 so that rounding in the repeated addition cannot drop the
    // last row. That makes 17 latitudes.
    for (double b = 47.2; b <= 55.21; b += 0.5)
        for (double l = von; l <= bis + 1e-9; l += schritt)
            g.push_back({b, l});
    return g;
}

// Compares both directions for one zone; von and bis are the longitudes in degrees.
void UTMGegenProj(int zone, double von, double bis)
{
    const int zm = zone * 6 - 183;
    const auto gitter = Gitter(von, bis, 0.25);
    QStringList ein;
    // +proj=longlat expects the longitude first, so the pair is written in reverse.
    for (const auto& p : gitter)
        ein << QString("%1 %2").arg(p.b, 0, 'f', 10).arg(p.a, 0, 'f', 10);
    const QStringList utm = QString("+proj=utm +zone=%1 +ellps=GRS80 +towgs84=0,0,0 +units=m +no_defs").arg(zone).split(' ');
    const auto soll = Lesen(Cs2cs(Etrs89.split(' ') + QStringList{"+to"} + utm, ein));
    // Guards the indexing below: a failed run of cs2cs returns fewer lines.
    ASSERT_EQ(soll.size(), gitter.size());
    double maxVor = 0, maxRück = 0, maxRoh = 0;
    const double e = std::sqrt(1 - std::pow(1 - 1 / 298.25722210088, 2));
    const auto koeff = MeridianbogenKoeffizienten(6378137, e);
    for (size_t i = 0; i < gitter.size(); ++i) {
        GeoKoordinate g;
        g.Breite = gitter[i].a;
        g.Laenge = gitter[i].b;
        const ProjKoordinate p = UTMAusGeographisch(g, zm);
        const double dv = std::hypot(p.Rechtswert - soll[i].a, p.Hochwert - soll[i].b);
        maxVor = std::max(maxVor, dv);
        // Rounding to millimetres alone can cost 0.5 mm per axis, together about 0.7 mm, which
        // leaves little of this bound for the series.
        EXPECT_LT(dv, 0.001) << "Zone " << zone << " bei " << g.Breite << " " << g.Laenge;
        // The series itself, before the millimetre rounding of the result.
        const auto roh = TM_Vorwaerts(g.Breite * M_PI / 180, g.Laenge * M_PI / 180, 6378137, e, koeff, 0.9996, 500000, zm);
        // TM_Vorwaerts returns the northing first and the easting second, the reverse of the pair
        // from cs2cs.
        maxRoh = std::max(maxRoh, std::hypot(roh[1] - soll[i].a, roh[0] - soll[i].b));

        ProjKoordinate q;
        // The way back starts from PROJ's coordinates, not from p; otherwise an error common to
        // both directions could cancel out.
        q.Rechtswert = soll[i].a;
        q.Hochwert = soll[i].b;
        const GeoKoordinate r = GeographischAusUTM(q, zm);
        // A degree of longitude shrinks with the cosine of the latitude; without the factor,
        // errors to the east would count too much.
        const double dr = MeterJeGradBreite * std::hypot(r.Breite - g.Breite, (r.Laenge - g.Laenge) * std::cos(g.Breite * M_PI / 180));
        maxRück = std::max(maxRück, dr);
        EXPECT_LT(dr, 0.001) << "Zone " << zone << " rückwärts bei " << g.Breite << " " << g.Laenge;
    }
    EXPECT_LT(maxRoh, 0.0001);
    std::cout << "UTM-Zone " << zone << ": " << gitter.size() << " Punkte, Abweichung von cs2cs hoechstens "
              << maxVor * 1000 << " mm (hin, auf mm gerundet), " << maxRoh * 1000 << " mm (Reihe ungerundet), "
              << maxRück * 1000 << " mm (zurueck)\n";
}

// Zone 32 across the whole of Germany (data sets in 25832 reach 15° east), zone 33 from
// its western edge to its eastern one.
TEST(TransformationPeer, UTMZone32GegenCs2cs) { UTMGegenProj(32, 5.5, 15.25); }
TEST(TransformationPeer, UTMZone33GegenCs2cs) { UTMGegenProj(33, 11.5, 18.0); }

TEST(TransformationPeer, GaussKrügerGegenCs2cs)
{
    double maxVor = 0, maxRück = 0, maxBeta = -1, summeBeta = 0;
    int betaPunkte = 0;
    bool betaDa = true;
    for (int streifen = 2; streifen <= 5; ++streifen) {
        const int zm = streifen * 3;
        // Strips are 3 degrees wide, so the grid reaches a quarter degree beyond each edge: 15
        // longitudes, 255 points per strip.
        const auto gitter = Gitter(zm - 1.75, zm + 1.75, 0.25);
        QStringList ein;
        for (const auto& p : gitter)
            ein << QString("%1 %2").arg(p.b, 0, 'f', 10).arg(p.a, 0, 'f', 10);
        const QString gk = QString("+proj=tmerc +lat_0=0 +lon_0=%1 +k=1 +x_0=%2 +y_0=0 +ellps=bessel %3 +units=m +no_defs")
                               .arg(zm).arg(streifen * 1000000 + 500000).arg(Towgs84());
        const auto soll = Lesen(Cs2cs(Etrs89.split(' ') + QStringList{"+to"} + gk.split(' '), ein));
        ASSERT_EQ(soll.size(), gitter.size());
        for (size_t i = 0; i < gitter.size(); ++i) {
            GeoKoordinate g;
            g.Breite = gitter[i].a;
            g.Laenge = gitter[i].b;
            const ProjKoordinate p = GaussKrügerAusGeographisch(g, zm);
            const double dv = std::hypot(p.Rechtswert - soll[i].a, p.Hochwert - soll[i].b);
            maxVor = std::max(maxVor, dv);
            EXPECT_LT(dv, 0.01) << "Streifen " << streifen << " bei " << g.Breite << " " << g.Laenge;

            ProjKoordinate q;
            q.Rechtswert = soll[i].a;
            q.Hochwert = soll[i].b;
            // No meridian is passed: the strip comes from the leading digit of the easting. Points
            // lie at most about 130 km from the meridian, so the digit stays that of the strip.
            const GeoKoordinate r = GeographischAusGaussKrüger(q);
            const double dr =
                MeterJeGradBreite * std::hypot(r.Breite - g.Breite, (r.Laenge - g.Laenge) * std::cos(g.Breite * M_PI / 180));
            maxRück = std::max(maxRück, dr);
            EXPECT_LT(dr, 0.01) << "Streifen " << streifen << " rückwärts bei " << g.Breite << " " << g.Laenge;
        }

        // How far the seven-parameter shift lies from the official grid shift BeTA2007,
        // where PROJ has the grid (points outside the grid come back as "*").
        QStringList gkEin;
        for (const auto& s : soll)
            gkEin << QString("%1 %2").arg(s.a, 0, 'f', 4).arg(s.b, 0, 'f', 4);
        const QString gkGitter = QString("+proj=tmerc +lat_0=0 +lon_0=%1 +k=1 +x_0=%2 +y_0=0 +ellps=bessel +nadgrids=BETA2007.gsb +units=m +no_defs")
                                     .arg(zm).arg(streifen * 1000000 + 500000);
        QProcess proc;
        proc.start("cs2cs", QStringList{"-f", "%.9f"} + gkGitter.split(' ') + QStringList{"+to"} + Etrs89.split(' '));
        proc.waitForStarted(10000);
        proc.write((gkEin.join('\n') + '\n').toUtf8());
        proc.closeWriteChannel();
        proc.waitForFinished(30000);
        const QStringList aus = QString::fromUtf8(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (proc.exitCode() != 0 || aus.size() != int(gitter.size())) {
            // The loop goes on so that the remaining strips are still compared with the Helmert
            // result; the missing grid fails the test after the loop.
            betaDa = false;
            continue;
        }
        for (size_t i = 0; i < gitter.size(); ++i) {
            // Lesen would turn "*" into 0 and give a distance of thousands of kilometres.
            if (aus[int(i)].contains('*'))
                continue;
            const auto b = Lesen({aus[int(i)]}).front();
            // This output is geographic, so b.b is the latitude and b.a the longitude, while the
            // grid pair has the latitude in a.
            const double d = MeterJeGradBreite * std::hypot(b.b - gitter[i].a, (b.a - gitter[i].b) * std::cos(gitter[i].a * M_PI / 180));
            maxBeta = std::max(maxBeta, d);
            summeBeta += d;
            ++betaPunkte;
        }
    }
    std::cout << "Gauss-Krueger 2-5: Abweichung von cs2cs (gleiche Helmert-Parameter) hoechstens " << maxVor * 1000
              << " mm (hin), " << maxRück * 1000 << " mm (zurueck)\n";
    // The nationwide seven-parameter set is documented with an accuracy of about a metre, a
    // few metres towards the borders; a wrong parameter moves points by tens of metres.
    ASSERT_TRUE(betaDa) << "cs2cs with the grid BETA2007.gsb (Debian package proj-data) is needed";
    // Also keeps the divisions by betaPunkte below from dividing by zero. The four strips offer
    // 1020 points in total.
    ASSERT_GT(betaPunkte, 500) << "too few grid points inside BeTA2007";
    std::cout << "Helmert gegen BeTA2007 (" << betaPunkte << " Punkte im Gitter): hoechstens " << maxBeta
              << " m, im Mittel " << summeBeta / betaPunkte << " m\n";
    EXPECT_LT(maxBeta, 5.0);
    // The mean catches what the maximum lets through: an offset of 2 m at every point stays below
    // 5 m but fails here.
    EXPECT_LT(summeBeta / betaPunkte, 1.5);
}

}  // namespace
