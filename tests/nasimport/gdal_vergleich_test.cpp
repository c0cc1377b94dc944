// Our working database and GDAL's NAS driver read the same feature types, counts and
// gml ids from every fixture.
#include "nastest.h"

#include <QProcess>
#include <QRegularExpression>
#include <map>
#include <set>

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
    QTemporaryDir tmp;
    for (const QString& f : {NasSample(), NasFixture("gid7_lf.xml"), NasFixture("featuremember.xml"),
                             NasFixture("adv_featuremember.xml"), NasFixture("polygonpatches.xml"),
                             NasFixture("unbekannte_objektart.xml")}) {
        SCOPED_TRACE(f.toStdString());
        NasImportUmgebung u;
        ASSERT_TRUE(u.Import(u.Kopie(f))) << u.ergebnis.log.toStdString();
        Bestand gdal = GdalLesen(f, tmp);
        ASSERT_FALSE(gdal.empty()) << "ogrinfo read nothing";
        // a type without a table is left out by us and named in the log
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
    QTemporaryDir tmp;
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

}  // namespace
