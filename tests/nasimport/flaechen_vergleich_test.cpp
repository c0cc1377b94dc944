// The area computation on a generated fixture of concave, holed and multipart areas:
// the index search against the plain walk, and the pieces against GDAL's
// ST_Area(ST_Intersection(...)) of the same rings.
#include "flaechen_fixture.h"

#include "common/zahl.h"
#include "geometry/flaeche.h"
#include "geometry/ringe.h"
#include "support/testordner.h"

#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace {

// Builds a repeatable set of 36 parcels and 40 areas from a seeded generator and runs the same
// data through different computations. Erzeugen makes the objects, which are written out twice:
// Ringtext gives the form the area code reads, WktText the form GDAL reads. Anlegen stores them in
// the working database, Rechnen computes, and Zustand or the protocol lines give the results to
// compare. The last test leaves the database out and calls NaSchnitt directly on rings of its own.
// Expected values depend on the order in which objects are generated and stored.
struct Zufall
{
    // The fixed seed makes every new Zufall yield the same sequence, so a failing case can be
    // repeated. One more or one fewer draw anywhere shifts all the values drawn after it.
    std::uint64_t s = 12345;
    double Gleich(double a, double b)
    {
        // Unsigned overflow wraps modulo 2^64, which this generator relies on.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the upper 53 bits, as many as a double holds exactly; divided by 2^53
        // they give a fraction from 0 to just under 1, which is stretched to the range from a to
        // b.
        return a + (b - a) * static_cast<double>(s >> 11) / 9007199254740992.0;
    }
};

using Ring = std::vector<std::pair<double, double>>;   // closed, whole millimetres

// Coordinates follow each other separated by single spaces, always with three decimals: (1001,
// 5001) becomes "1001.000 5001.000". The literal gml:exterior row expected in IndexWieDurchlauf
// depends on this form.
QString Text(const Ring& r)
{
    QStringList t;
    for (const auto& [e, n] : r)
        t << QString::number(e, 'f', 3) + QLatin1Char(' ') + QString::number(n, 'f', 3);
    return t.join(QLatin1Char(' '));
}
// Same three decimals as Text, so GDAL gets exactly the coordinates the area code gets; only the
// separators differ.
QString Wkt(const Ring& r)
{
    QStringList t;
    for (const auto& [e, n] : r)
        t << QString::number(e, 'f', 3) + QLatin1Char(' ') + QString::number(n, 'f', 3);
    return QStringLiteral("(") + t.join(QStringLiteral(", ")) + QStringLiteral(")");
}
// Coordinates rounded here lose nothing more when they are printed with three decimals.
double Mm(double v) { return std::round(v * 1000.0) / 1000.0; }

// A star-shaped (concave) ring around (e, n); clockwise when `umkehren`.
Ring Stern(Zufall& z, double e, double n, double rMin, double rMax, int ecken, bool umkehren)
{
    Ring r;
    for (int i = 0; i < ecken; ++i) {
        // Each corner stays in the middle 80 % of its own sector, so the angles rise strictly and
        // the ring cannot cross itself. With 9 corners a sector is 40°: corner 0 lies between 4°
        // and 36°, corner 1 between 44° and 76°.
        const double w = 2 * M_PI * (i + z.Gleich(0.1, 0.9)) / ecken;
        const double rad = z.Gleich(rMin, rMax);
        r.emplace_back(Mm(e + rad * std::cos(w)), Mm(n + rad * std::sin(w)));
    }
    if (umkehren)
        std::reverse(r.begin(), r.end());
    // Closing comes after the reversal, so the repeated point is the one the ring really starts
    // with.
    r.push_back(r.front());
    return r;
}
Ring Quadrat(double e, double n, double a, bool umkehren = false)
{
    // Runs counter-clockwise from the lower left corner. The ring is already closed here, and
    // reversing it keeps both the closure and the starting corner.
    Ring r = {{e, n}, {e + a, n}, {e + a, n + a}, {e, n + a}, {e, n}};
    if (umkehren)
        std::reverse(r.begin(), r.end());
    return r;
}

// Serves for parcels and areas alike: a parcel fills fkz, an area fills klasse and, for some
// classes, attribute.
struct Objekt
{
    QString klasse, fkz;
    std::vector<Ring> aussen, innen;
    std::vector<std::pair<QString, QString>> attribute;
    QString WktText() const
    {
        // Holes belong to the first part in this fixture.
        QStringList teile;
        for (std::size_t i = 0; i < aussen.size(); ++i) {
            // The bracket opened here is closed only after the holes have been added, so they
            // become inner rings of this polygon and not polygons of their own.
            QString t = QStringLiteral("(") + Wkt(aussen[i]);
            if (i == 0)
                for (const Ring& h : innen)
                    t += QStringLiteral(", ") + Wkt(h);
            teile << t + QStringLiteral(")");
        }
        return QStringLiteral("MULTIPOLYGON(") + teile.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
};

// An empty list gives an empty text, which is how Anlegen passes on an object without holes.
QString Ringtext(const std::vector<Ring>& ringe)
{
    QStringList t;
    for (const Ring& r : ringe)
        t << Text(r);
    return t.join(QStringLiteral(";"));
}

struct Bestand
{
    std::vector<Objekt> flurstücke, flächen;
};

// Draws from its own Zufall, so both tests that call it get identical objects.
Bestand Erzeugen()
{
    Zufall z;
    Bestand b;
    int nr = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const double e = 1000 + 50 * i, n = 5000 + 50 * j;
            Objekt p;
            // Numbers run along j first: the parcel is 6 * i + j + 1, so i = 1, j = 1 is parcel 8.
            // The literal expectations of IndexWieDurchlauf rely on this numbering.
            p.fkz = Fkz(++nr);
            // Picks the shape: 3 gives two separate squares, 1 an L with a hole, 0 and 2 a plain
            // L. Parcel 8 has (1 + 2) % 4 = 3 and so gets two parts.
            const int art = (i + 2 * j) % 4;
            if (art == 3) {   // two parts
                p.aussen = {Quadrat(e + 2, n + 2, 20), Quadrat(e + 27, n + 27, 20)};
            } else {          // an L
                // The L leaves out the upper right 30 x 30 m of its 50 m cell, so neighbouring
                // parcels share borders but do not overlap.
                p.aussen = {{{e, n}, {e + 50, n}, {e + 50, n + 20}, {e + 20, n + 20}, {e + 20, n + 50}, {e, n + 50}, {e, n}}};
                if (art == 1)
                    p.innen = {Quadrat(e + 5, n + 5, 10, true)};
            }
            b.flurstücke.push_back(p);
        }
    const QStringList klassen = {"AX_Wald", "AX_Landwirtschaft", "AX_Heide", "AX_Strassenverkehr", "AX_Bodenschaetzung"};
    for (int k = 0; k < 40; ++k) {
        Objekt f;
        f.klasse = klassen[k % klassen.size()];
        // The parcels cover 1000 to 1300 and 5000 to 5300; centres up to 20 m beyond that give
        // areas that reach over the edge.
        const double e = z.Gleich(980, 1320), n = z.Gleich(4980, 5320);
        // The corner count follows k % 5 just as the class does, so a class always has the same
        // number of corners, 9 for AX_Wald.
        f.aussen = {Stern(z, e, n, 15, 70, 9 + k % 5, false)};
        // The hole stays inside the outer ring around the same centre. With 9 corners two
        // neighbours are at most 72° apart, so an edge comes no closer to the centre than 15 *
        // cos(36°) = 12.1 m, and the hole reaches 12 m at most.
        if (k % 3 == 0)
            f.innen = {Stern(z, e, n, 3, 12, 6, true)};
        // The second part cannot touch the first: it starts at least 160 - 25 = 135 m to the east,
        // while the first reaches 70 m at most.
        if (k % 7 == 2)
            f.aussen.push_back(Stern(z, e + 160, n - 40, 5, 25, 7, false));
        if (f.klasse == QLatin1String("AX_Wald"))
            f.attribute = {{"vegetationsmerkmal", k % 2 ? "1100" : "1300"}};
        else if (f.klasse == QLatin1String("AX_Landwirtschaft"))
            f.attribute = {{"vegetationsmerkmal", "1010"}};
        else if (f.klasse == QLatin1String("AX_Strassenverkehr"))
            f.attribute = {{"funktion", "2311"}};
        else if (f.klasse == QLatin1String("AX_Bodenschaetzung"))
            f.attribute = {{"kulturart", "1000"}, {"ackerzahlOderGruenlandzahl", QString::number(20 + k)},
                           {"bodenzahlOderGruenlandgrundzahl", "40"}, {"entstehungsartOderKlimastufeWasserverhaeltnisse", "1000"}};
        b.flächen.push_back(f);
    }
    return b;
}

}  // namespace

class FlaechenVergleich : public Flaechen
{
public:
    // The order of storing matters: the running numbers in the expected lines count the areas of a
    // class. Erzeugen supplies 8 heath areas, so the three added here are numbers 9 to 11.
    void Anlegen(const Bestand& b, bool sonderfälle)
    {
        for (const Objekt& p : b.flurstücke)
            Flurstück(p.fkz, Ringtext(p.aussen), Ringtext(p.innen), 2400);
        for (const Objekt& f : b.flächen)
            Fläche(f.klasse, Ringtext(f.aussen), Ringtext(f.innen), f.attribute);
        if (!sonderfälle)
            return;
        // An area of 0 m² (used up at its second examination), a parcel's equal, land-order law.
        Fläche(QStringLiteral("AX_Heide"), QStringLiteral("1010 5010 1020 5010 1010 5010"));
        Fläche(QStringLiteral("AX_Heide"), Ringtext({Quadrat(1001, 5001, 5)}));
        // The parcel's two parts in the other order: the first rings do not overlap.
        Fläche(QStringLiteral("AX_Heide"), Ringtext({b.flurstücke[7].aussen[1], b.flurstücke[7].aussen[0]}));
        // The rectangles overlap each other, each 30 m further east, so a parcel can meet more
        // than one of them; parcel 8 lies wholly in the first and partly in the second.
        for (int i = 0; i < 3; ++i)
            Fläche(QStringLiteral("AX_BauRaumOderBodenordnungsrecht"), Rechteck(1040 + 30 * i, 5040, 1140 + 30 * i, 5140),
                   {}, {{"bezeichnung", QStringLiteral("Verfahren %1").arg(i)}, {"artDerFestlegung", "1750"}});
    }
    // Every row of every table, and the lines without their times.
    QStringList Zustand()
    {
        QStringList z;
        auto tabellen = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        QStringList namen;
        while (tabellen.Schritt())
            namen << tabellen.Text(0);
        for (const QString& t : namen) {
            // Sorting by rowid shows the rows in the order of their row numbers, so two runs that
            // stored the same rows in a different order count as different.
            auto a = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT * FROM ") + Bezeichner(t) + QStringLiteral(" ORDER BY rowid"));
            while (a.Schritt()) {
                QStringList w;
                // A null is written out as "<null>" so that it cannot pass for an empty text.
                for (int i = 0; i < a.Spalten(); ++i)
                    w << a.SpaltenName(i) + QLatin1Char('=') + (a.IstNull(i) ? QStringLiteral("<null>") : a.Text(i));
                z << t + QLatin1Char('|') + w.join(QLatin1Char('|'));
            }
        }
        z << Protokoll() << Log();
        return z;
    }
};

// The index search leaves the same tables and lines as the walk through every area.
TEST_F(FlaechenVergleich, IndexWieDurchlauf)
{
    const Bestand b = Erzeugen();
    QStringList zustand[2];
    for (int lauf = 0; lauf < 2; ++lauf) {
        // Each run gets a database and a protocol file of its own, so nothing the first run stored
        // can reach the second.
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank::Erstellen(dir.path() + QStringLiteral("/arbeit/lauf%1.sqlite").arg(lauf));
        FlurstückstabelleAnlegen();
        Anlegen(b, true);
        ProtokollDatei = dir.path() + QStringLiteral("/lauf%1.prn").arg(lauf);
        // Zustand takes in the whole log, so lines left from the first run would make the second
        // one differ.
        ZusammenstellungFenster().LogLeeren();
        ZusammenstellungFenster().chkMitFlächenAnpassung = 1;
        PrüffelderAnlegen = true;
        // The only setting that differs in kind between the runs; everything else must be set
        // alike before Rechnen.
        NaSuchweise = lauf == 0 ? NaSuche::Durchlauf : NaSuche::Index;
        Rechnen();
        zustand[lauf] = Zustand();
    }
    // Checked first because the loop below uses one index for both lists.
    ASSERT_EQ(zustand[0].size(), zustand[1].size());
    for (qsizetype i = 0; i < zustand[0].size(); ++i)
        ASSERT_EQ(S(zustand[0][i]), S(zustand[1][i])) << "line " << i;
    // The fixture reaches the cases it is made for.
    const QString alles = zustand[0].join(QLatin1Char('\n'));
    EXPECT_TRUE(alles.contains(QStringLiteral("Umring ALKIS = Umring NA")));
    EXPECT_TRUE(alles.contains(QStringLiteral("Sonderfläche: ")));
    EXPECT_TRUE(alles.contains(QStringLiteral("Fläche verbraucht")));
    EXPECT_TRUE(alles.contains(QStringLiteral("checkAlkisGesamtFlaeche=0|checkAlkisSummeTeilFlaechen=0")));
    // Literal values, worked by hand from the fixture, that both ways must give. Parcel 1 is
    // the L of 50 x 20 + 20 x 30 = 1600 m² at (1000, 5000); the square heath of 5 x 5 = 25 m²
    // at (1001, 5001), the tenth heath feature, lies wholly inside it and is used up by it.
    // Parcel 8 is the two squares of 20 x 20 at (1052, 5052) and (1077, 5077), 800 m²; the
    // eleventh heath feature is the same two rings in the other order. The official area
    // 2400 m² scales parcel 1 by 1.5 (25 m² become 37.50) and parcel 8 by 3 (800 m² become
    // 2400). The first land-order rectangle, (1040, 5040)-(1140, 5140), holds both squares
    // of parcel 8 and 10 x 20 m of the lower bar of parcel 2: "Verfahren 0" for both.
    for (const QStringList& z : zustand) {
        // Finds the parcel's row by the "table|column=value|" form that Zustand writes. Without
        // such a row the result is empty and the expectations on it fail.
        auto zeile = [&](const QString& fkz) {
            for (const QString& l : z)
                if (l.startsWith(QStringLiteral("AX_Flurstueck|id=") + fkz + QLatin1Char('|')))
                    return l;
            return QString();
        };
        const QString p1 = zeile(Fkz(1)), p8 = zeile(Fkz(8));
        // The bars on both sides pin the whole field, not just a part of its value.
        EXPECT_TRUE(p1.contains(QStringLiteral("|AlkisFlaeche=0001600.00|"))) << S(p1);
        EXPECT_TRUE(p1.contains(QStringLiteral("; AX_Heide 0000037.50; "))) << S(p1);
        EXPECT_TRUE(p1.contains(QStringLiteral("; 0000025.00; "))) << S(p1);   // AlkisOriNaFlaeche
        EXPECT_TRUE(p8.contains(QStringLiteral("|AlkisFlaeche=0000800.00|"))) << S(p8);
        EXPECT_TRUE(p8.contains(QStringLiteral("|AlkisNA=AX_Heide 0002400.00; "))) << S(p8);
        EXPECT_TRUE(p8.contains(QStringLiteral("|AlkisOriNaFlaeche=0000800.00; "))) << S(p8);
        // The list's contains compares whole entries, so each text must be a complete line. The
        // percentages agree with the parcel's place among the 36: 1/36 = 2.8 %, 2/36 = 5.6 %, 8/36
        // = 22.2 %.
        for (const QString& erwartet :
             {QStringLiteral("AX_Heide|id=<null>|gml:exterior=1001.000 5001.000 1006.000 5001.000 1006.000 5006.000 "
                             "1001.000 5006.000 1001.000 5001.000|gml:interior=|gml:Arc=|checkFullNA=True ") +
                  Fkz(1) + QStringLiteral("|checkAlkisGesamtFlaeche=25|checkAlkisSummeTeilFlaechen=25"),
              QStringLiteral(", 002.8%; Fläche verbraucht; FKZ: ") + Fkz(1) +
                  QStringLiteral("; Fläche: 0000025.00m²; lfd.Nr.0010; AX_Heide"),
              QStringLiteral(", 002.8%; FKZ: ") + Fkz(1) + QStringLiteral("; Fläche: 0000025.0000m²; lfd.Nr.0010; AX_Heide"),
              QStringLiteral(", 022.2%; FKZ: ") + Fkz(8) +
                  QStringLiteral("; Umring ALKIS = Umring NA; Fläche: 0000800.0000m²; lfd.Nr.0011; AX_Heide"),
              QStringLiteral(", 022.2%; Sonderfläche: AX_BauRaumOderBodenordnungsrecht; FKZ: ") + Fkz(8) +
                  QStringLiteral("; lfd.Nr.0001; mit Bezeichnung: Verfahren 0"),
              QStringLiteral(", 005.6%; Sonderfläche: AX_BauRaumOderBodenordnungsrecht; FKZ: ") + Fkz(2) +
                  QStringLiteral("; lfd.Nr.0001; mit Bezeichnung: Verfahren 0")})
            EXPECT_TRUE(z.contains(erwartet)) << S(erwartet);
    }
}

// Per parcel and class the pieces add up to GDAL's intersection areas of the same rings.
TEST_F(FlaechenVergleich, StueckeWieGdal)
{
    const Bestand b = Erzeugen();
    // The special areas stay out, because the table written for GDAL holds only the objects of b.
    Anlegen(b, false);
    Rechnen();

    // Our pieces from the protocol lines (4 decimals).
    std::map<std::pair<QString, QString>, double> unsere;
    // Takes only lines where the parcel follows the percentage directly and the area follows the
    // parcel. A "Fläche verbraucht" line names the same piece again and would count it twice; it
    // does not match, since that text stands between the percentage and "FKZ".
    const QRegularExpression zeile(QStringLiteral("%; FKZ: (\\S+); Fläche: ([0-9.]+)m²; lfd.Nr.\\d+; (\\S+)$"));
    for (const QString& z : Protokoll()) {
        const auto m = zeile.match(z);
        // Several areas of one class can meet the same parcel, so their pieces are added up, as
        // GDAL's query does with sum.
        if (m.hasMatch())
            unsere[{m.captured(1), m.captured(3)}] += Val(m.captured(2));
    }
    // Guards against an expression that no longer fits the lines: the comparison would otherwise
    // have nothing of ours to check.
    ASSERT_GT(unsere.size(), 40u);

    const QString csv = dir.path() + QStringLiteral("/paare.csv");
    {
        // The enclosing block ends the life of d, so the file is flushed and closed before ogr2ogr
        // reads it.
        QFile d(csv);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write("fkz,klasse,wp,wf\n");
        // Every parcel is paired with every area, 36 * 40 = 1440 rows. The ring texts contain
        // commas and therefore stand in quotes.
        for (const Objekt& p : b.flurstücke)
            for (const Objekt& f : b.flächen)
                d.write(QStringLiteral("%1,%2,\"%3\",\"%4\"\n").arg(p.fkz, f.klasse, p.WktText(), f.WktText()).toUtf8());
    }
    QProcess gdal;
    // The perimeter is fetched along with the area because the tolerance below is measured by it.
    gdal.start(QStringLiteral("ogr2ogr"),
               {QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("/vsistdout/"), csv, QStringLiteral("-dialect"),
                QStringLiteral("SQLite"), QStringLiteral("-sql"),
                QStringLiteral("SELECT fkz, klasse, sum(ST_Area(ST_Intersection(ST_GeomFromText(wp), ST_GeomFromText(wf)))) AS a, "
                               "sum(ST_Perimeter(ST_Intersection(ST_GeomFromText(wp), ST_GeomFromText(wf)))) AS u "
                               "FROM paare GROUP BY fkz, klasse")});
    ASSERT_TRUE(gdal.waitForFinished(120000)) << "ogr2ogr did not finish";
    ASSERT_EQ(gdal.exitCode(), 0) << gdal.readAllStandardError().toStdString();
    const QStringList zeilen = QString::fromUtf8(gdal.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(zeilen.size(), 1);
    int verglichen = 0;
    // Row 0 is the header.
    for (qsizetype i = 1; i < zeilen.size(); ++i) {
        const QStringList f = zeilen[i].trimmed().remove(QLatin1Char('"')).split(QLatin1Char(','));
        ASSERT_EQ(f.size(), 4) << S(zeilen[i]);
        const double a = Val(f[2]), u = Val(f[3]);
        const auto it = unsere.find({f[0], f[1]});
        const double wir = it == unsere.end() ? 0.0 : it->second;
        // Pairs that GDAL finds practically disjoint and for which we have no piece say nothing,
        // and are not counted as compared.
        if (a < 0.01 && wir == 0)
            continue;
        // Allows the border to be off by a millimetre along its whole length, plus the rounding of
        // the protocol's four decimals: a perimeter of 100 m permits 0.1001 m².
        EXPECT_NEAR(wir, a, 0.001 * u + 1e-4) << S(f[0]) << " " << S(f[1]);
        ++verglichen;
        // Compared pairs are taken out, so what is left after the loop is a piece missing from
        // GDAL's result.
        if (it != unsere.end())
            unsere.erase(it);
    }
    EXPECT_GT(verglichen, 40);
    EXPECT_TRUE(unsere.empty()) << "pieces GDAL does not know: " << unsere.size();
}

// Where every corner of the intersection lies on the millimetre grid, the in-process
// intersection gives GDAL's area to 1e-6 m² (holed and two-part rings included).
TEST(FlaechenGdal, GanzeMillimeter)
{
    Zufall z;
    auto mm = [&](double a, double b) { return Mm(z.Gleich(a, b)); };
    std::vector<Objekt> flst, fl;
    for (int i = 0; i < 12; ++i) {
        Objekt p;
        const double e = mm(0, 200), n = mm(0, 200), b = mm(5, 60), h = mm(5, 60);
        p.aussen = {{{e, n}, {e + b, n}, {e + b, n + h / 2}, {Mm(e + b / 2), n + h / 2}, {Mm(e + b / 2), n + h}, {e, n + h}, {e, n}}};
        // The hole stays in the lower left quarter of the L: it starts at an eighth and ends at
        // three eighths of the width and height at most. With b = 40 and h = 20 it spans 5 to 10
        // by 2.5 to 7.5.
        if (i % 3 == 0)
            p.innen = {Quadrat(Mm(e + b / 8), Mm(n + h / 8), Mm(std::min(b, h) / 4), true)};
        if (i % 4 == 1)
            p.aussen.push_back(Quadrat(e + 300, n, mm(3, 30)));
        flst.push_back(p);
        Objekt f;
        // All edges in this test run parallel to the axes, so the corners of an intersection take
        // their coordinates from the input rings and need no rounding.
        f.aussen = {Quadrat(mm(0, 220), mm(0, 220), mm(10, 90))};
        // The hole ends 4.334 m and 5.335 m from the corner, inside even the smallest square of 10
        // m.
        if (i % 2 == 0)
            f.innen = {Quadrat(f.aussen[0][0].first + 1.001, f.aussen[0][0].second + 2.002, 3.333, true)};
        fl.push_back(f);
    }
    Testordner dir;
    const QString csv = dir.path() + QStringLiteral("/paare.csv");
    {
        QFile d(csv);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write("i,j,wp,wf\n");
        for (std::size_t i = 0; i < flst.size(); ++i)
            for (std::size_t j = 0; j < fl.size(); ++j)
                d.write(QStringLiteral("%1,%2,\"%3\",\"%4\"\n").arg(i).arg(j).arg(flst[i].WktText(), fl[j].WktText()).toUtf8());
    }
    QProcess gdal;
    gdal.start(QStringLiteral("ogr2ogr"),
               {QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("/vsistdout/"), csv, QStringLiteral("-dialect"),
                QStringLiteral("SQLite"), QStringLiteral("-sql"),
                QStringLiteral("SELECT i, j, ST_Area(ST_Intersection(ST_GeomFromText(wp), ST_GeomFromText(wf))) AS a FROM paare")});
    ASSERT_TRUE(gdal.waitForFinished(120000)) << "ogr2ogr did not finish";
    ASSERT_EQ(gdal.exitCode(), 0) << gdal.readAllStandardError().toStdString();
    const QStringList zeilen = QString::fromUtf8(gdal.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One row for each of the 12 * 12 pairs and the header, 145 in all; here nothing is grouped.
    ASSERT_EQ(zeilen.size(), qsizetype(flst.size() * fl.size() + 1));
    const QString altEpsg = EPSG;
    EPSG.clear();
    int getroffen = 0;
    for (qsizetype k = 1; k < zeilen.size(); ++k) {
        const QStringList f = zeilen[k].trimmed().remove(QLatin1Char('"')).split(QLatin1Char(','));
        ASSERT_EQ(f.size(), 3);
        // The objects are found by the i and j in the row, so the order of GDAL's rows does not
        // matter.
        const Objekt& p = flst[std::size_t(f[0].toInt())];
        const Objekt& a = fl[std::size_t(f[1].toInt())];
        // Goes through Ringtext, so NaSchnitt works on the same three-decimal coordinates that
        // GDAL read.
        auto ringe = [](const std::vector<Ring>& r) {
            return KoordStringZuRing(Ringtext(r), QStringLiteral(";"), QStringLiteral(" "));
        };
        const KoordRinge stück = NaSchnitt(ringe(p.aussen), ringe(p.innen), ringe(a.aussen), ringe(a.innen));
        const double wir = stück.empty() ? 0.0 : FlaecheUTMKorrigiert(stück);
        EXPECT_NEAR(wir, Val(f[2]), 1e-6) << S(zeilen[k]);
        // Counts the pairs that really overlap; otherwise the test could pass on zeros alone.
        getroffen += Val(f[2]) > 0;
    }
    EPSG = altEpsg;
    EXPECT_GT(getroffen, 10);
}
