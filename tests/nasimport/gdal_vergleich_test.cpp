// Our working database and GDAL's NAS driver read the same feature types, counts and
// gml ids from every fixture.
#include "nastest.h"
#include "support/testordner.h"

#include <QProcess>
#include <QRegularExpression>
#include <map>
#include <set>
#include <tuple>

namespace {

using Bestand = std::map<QString, std::set<QString>>;   // feature type -> gml ids

// What ogrinfo reads; the file is copied into a folder of its own, where GDAL may leave its
// schema file.
Bestand GdalLesen(const QString& datei, QTemporaryDir& tmp)
{
    const QString kopie = tmp.path() + "/gdal_" + QFileInfo(datei).fileName();
    QFile::remove(kopie);
    QFile::copy(datei, kopie);
    QProcess p;
    p.start("ogrinfo", {"-ro", "-al", "-geom=NO", kopie});
    EXPECT_TRUE(p.waitForFinished(120000));
    const QString aus = QString::fromUtf8(p.readAllStandardOutput());
    Bestand b;
    QString layer;
    static const QRegularExpression feature(R"(^OGRFeature\(([^)]+)\):)");
    static const QRegularExpression gmlId(R"(^\s+gml_id \(String\) = (.*)$)");
    for (const QString& zeile : aus.split('\n')) {
        if (auto m = feature.match(zeile); m.hasMatch())
            layer = m.captured(1);
        else if (auto g = gmlId.match(zeile); g.hasMatch() && layer != "ALKIS_beziehungen")
            b[layer].insert(g.captured(1).trimmed());
    }
    return b;
}

// The feature tables of our database with their ids, the case marks taken off again.
Bestand UnsereLesen(NasImportUmgebung& u)
{
    Bestand b;
    for (const QString& t : u.Spalte("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        if (t.contains('#') || t == "Antragsbeschreibung")
            continue;
        for (QString id : u.Spalte("SELECT id FROM " + Bezeichner(t))) {
            static const QRegularExpression marke("([a-z])'");
            b[t].insert(id.replace(marke, "\\1"));
        }
    }
    return b;
}

TEST(NasGdalVergleich, FeatureTypesCountsAndIdsAgree)
{
    Testordner tmp;
    for (const QString& f : {NasSample(), NasFixture("gid7_lf.xml"), NasFixture("featuremember.xml"),
                             NasFixture("adv_featuremember.xml"), NasFixture("polygonpatches.xml"),
                             NasFixture("adv_praefix.xml"), NasFixture("lokale_punkte.xml"),
                             NasFixture("neue_objektarten.xml"), NasFixture("unbekannte_objektart.xml")}) {
        SCOPED_TRACE(f.toStdString());
        NasImportUmgebung u;
        ASSERT_TRUE(u.Import(u.Kopie(f))) << u.ergebnis.log.toStdString();
        Bestand gdal = GdalLesen(f, tmp);
        ASSERT_FALSE(gdal.empty()) << "ogrinfo read nothing";
        // every type GDAL lists has its table; only the invented one is left out by us (and
        // named in the log)
        if (!f.endsWith("unbekannte_objektart.xml"))
            EXPECT_TRUE(u.ergebnis.übersprungeneObjektarten.isEmpty()) << u.ergebnis.übersprungeneObjektarten.join(", ").toStdString();
        else
            EXPECT_EQ(u.ergebnis.übersprungeneObjektarten, QStringList{"AX_Phantasieobjekt (2)"});
        for (const QString& fehlt : u.ergebnis.übersprungeneObjektarten) {
            const QString typ = fehlt.section(' ', 0, 0);
            EXPECT_TRUE(gdal.count(typ)) << typ.toStdString();
            gdal.erase(typ);
        }
        EXPECT_EQ(UnsereLesen(u), gdal);
    }
}

// GDAL stops at a broken object; everything it read before is in our database as well,
// and we read on behind it.
TEST(NasGdalVergleich, BrokenObjectEveryObjectGdalReadIsOursToo)
{
    Testordner tmp;
    NasImportUmgebung u;
    const QString f = NasFixture("kaputtes_objekt.xml");
    ASSERT_TRUE(u.Import(u.Kopie(f)));
    const Bestand gdal = GdalLesen(f, tmp);
    const Bestand unsere = UnsereLesen(u);
    std::size_t gdalAnzahl = 0, unsereAnzahl = 0;
    for (const auto& [typ, ids] : gdal) {
        gdalAnzahl += ids.size();
        ASSERT_TRUE(unsere.count(typ)) << typ.toStdString();
        for (const QString& id : ids)
            EXPECT_TRUE(unsere.at(typ).count(id)) << id.toStdString();
    }
    for (const auto& [typ, ids] : unsere)
        unsereAnzahl += ids.size();
    EXPECT_GT(unsereAnzahl, gdalAnzahl);
}


// What GDAL's listing holds beyond the ids: per layer the fields that have a value in some
// feature, the type of every id, and the relations (from, relation, to), each once per
// reference.
struct GdalListe
{
    std::map<QString, std::set<QString>> gefüllt;
    std::map<QString, QString> typVon;
    std::multiset<std::tuple<QString, QString, QString>> beziehungen;
};

GdalListe GdalListeLesen(const QString& datei, QTemporaryDir& tmp)
{
    const QString kopie = tmp.path() + "/gdal_" + QFileInfo(datei).fileName();
    QFile::remove(kopie);
    QFile::copy(datei, kopie);
    QProcess p;
    p.start("ogrinfo", {"-ro", "-al", "-geom=NO", kopie});
    EXPECT_TRUE(p.waitForFinished(120000));
    GdalListe g;
    QString layer;
    std::map<QString, QString> bez;
    static const QRegularExpression feature(R"(^OGRFeature\(([^)]+)\):)");
    static const QRegularExpression feld(R"(^  (\S+) \([A-Za-z]+\) = (.*)$)");
    auto beziehungAbschließen = [&] {
        if (bez.size() == 3)
            g.beziehungen.insert({bez["beziehung_von"], bez["beziehungsart"], bez["beziehung_zu"]});
        bez.clear();
    };
    for (const QString& zeile : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (auto m = feature.match(zeile); m.hasMatch()) {
            beziehungAbschließen();
            layer = m.captured(1);
        } else if (auto f = feld.match(zeile); f.hasMatch()) {
            const QString name = f.captured(1), wert = f.captured(2).trimmed();
            if (layer.compare("ALKIS_beziehungen", Qt::CaseInsensitive) == 0)
                bez[name] = wert;
            else if (name == "gml_id")
                g.typVon[wert] = layer;
            else if (!wert.isEmpty() && wert != "(null)")
                g.gefüllt[layer].insert(name);
        }
    }
    beziehungAbschließen();
    return g;
}

QString OhneMarken(QString id)
{
    static const QRegularExpression marke("([a-z])'");
    return id.replace(marke, "\\1");
}

const QStringList& Vergleichsdateien()
{
    static const QStringList d = {NasSample(), NasFixture("adv_featuremember.xml"), NasFixture("punktort_adressen.xml"),
                                  NasFixture("gid7_lf.xml"), NasFixture("neue_objektarten.xml")};
    return d;
}

// A field of the node file that stays empty in every object although GDAL finds that
// element filled in the objects reads the wrong path.
TEST(NasGdalVergleich, NoNodeFileFieldStaysEmptyWhereTheObjectsCarryIt)
{
    Testordner tmp;
    for (const QString& datei : Vergleichsdateien()) {
        SCOPED_TRACE(datei.toStdString());
        NasImportUmgebung u;
        ASSERT_TRUE(u.Import(u.Kopie(datei))) << u.ergebnis.log.toStdString();
        const GdalListe g = GdalListeLesen(datei, tmp);
        ASSERT_FALSE(g.gefüllt.empty()) << "ogrinfo read nothing";
        int geprüft = 0;
        for (const auto& [layer, felder] : g.gefüllt) {
            if (!DAO_TableExists(ALKISDatenbank, layer))
                continue;
            for (const QString& spalte : u.Spalte("SELECT name FROM pragma_table_info(" + Bezeichner(layer).replace('"', '\'') + ")")) {
                if (spalte == "id" || spalte.contains('@') || spalte.startsWith("gml:"))
                    continue;
                const QString element = spalte.section('/', -1).section(':', -1);
                // the addresses' own "lage" is a member of older files; today's carry it
                // inside the key, which the compilation reads when this one is empty
                if (!felder.count(element) || element == "lage")
                    continue;
                ++geprüft;
                EXPECT_NE(u.Wert("SELECT count(*) FROM " + Bezeichner(layer) + " WHERE " + Bezeichner(spalte) + " <> ''"), "0")
                    << (layer + ": " + spalte).toStdString();
            }
        }
        EXPECT_GT(geprüft, 3);
    }
}

// Every relation the node file reads is in our link tables as GDAL lists it: each
// reference once, none in a table of a relation it does not belong to.
TEST(NasGdalVergleich, LinkTablesHoldTheRelationsGdalLists)
{
    Testordner tmp;
    for (const QString& datei : Vergleichsdateien()) {
        SCOPED_TRACE(datei.toStdString());
        NasImportUmgebung u;
        ASSERT_TRUE(u.Import(u.Kopie(datei))) << u.ergebnis.log.toStdString();
        const GdalListe g = GdalListeLesen(datei, tmp);
        std::multiset<std::tuple<QString, QString, QString>> unsere;
        std::set<std::pair<QString, QString>> gelesen;   // (type, relation) with a link table
        for (const QString& t : u.Spalte("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%#%'")) {
            const QString links = t.section('#', 0, 0);
            const qsizetype strich = links.indexOf('_', links.indexOf('_') + 1);
            if (strich < 0 || t.section('#', 1) == "istAmtsbezirkVon")
                continue;
            const QString typ = links.left(strich), relation = links.mid(strich + 1);
            gelesen.insert({typ, relation});
            auto a = ALKISDatenbank.Vorbereiten("SELECT id, " + Bezeichner(t.section('#', 1)) + " FROM " + Bezeichner(t));
            while (a.Schritt())
                for (const QString& ziel : a.Text(1).split("; "))
                    unsere.insert({OhneMarken(a.Text(0)), relation, OhneMarken(ziel)});
        }
        ASSERT_FALSE(gelesen.empty());
        std::multiset<std::tuple<QString, QString, QString>> gdal;
        for (const auto& b : g.beziehungen) {
            auto typ = g.typVon.find(std::get<0>(b));
            if (typ != g.typVon.end() && gelesen.count({typ->second, std::get<1>(b)}))
                gdal.insert(b);
        }
        EXPECT_EQ(unsere, gdal);
        EXPECT_FALSE(gdal.empty());
    }
}

}  // namespace
