// The capabilities request of a catalogue row against gdalinfo: a generated WMS 1.1.1
// document of about 20 MB with 5,000 layers (50 named groups of 100 layers, styles with
// legends, scale hints, long abstracts) served by the loopback test server. Ours: the row
// request (download, parse, layer search, legend, scale) and the filled layer panel. The
// peer: `gdalinfo "WMS:<url>"` of the same address. Both must name the same leaf layers.
#include "common/datagrid.h"
#include "common/global.h"
#include "services/FormWebService.h"
#include "services/dienst_anfrage.h"
#include "services/dienst_spalte.h"
#include "services/webservice_anfrage.h"
#include "services/webservice_layer.h"
#include "common/http.h"
#include "services/webservice_liste.h"
#include "support/testserver.h"
#include "support/testordner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Both the document and the final check are built from these two counts, so changing them keeps
// the comparison valid.
constexpr int Gruppen = 50;
constexpr int JeGruppe = 100;

// Builds a root layer without a name, named groups below it and the leaf layers inside them. The
// repeated abstract makes up most of the size: 38 sentences of 89 bytes are 3,382 bytes, about 17
// MB over 5,000 layers.
std::string Dokument()
{
    std::string abstract;
    while (abstract.size() < 3300)
        abstract += "Amtliche Geobasisdaten der Vermessungsverwaltung, Darstellung im Massstab der Flurkarte. ";
    std::string d;
    // Reserved ahead so that the growing text is not moved and copied again and again.
    d.reserve(22u << 20);
    d += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WMT_MS_Capabilities version=\"1.1.1\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n<Service><Name>OGC:WMS</Name><Title>Bench</Title></Service>\n"
         "<Capability>\n<Request><GetCapabilities><Format>application/vnd.ogc.wms_xml</Format></GetCapabilities>"
         "<GetMap><Format>image/png</Format><Format>image/jpeg</Format><DCPType><HTTP><Get><OnlineResource "
         "xlink:type=\"simple\" xlink:href=\"http://127.0.0.1/wms?\"/></Get></HTTP></DCPType></GetMap></Request>\n"
         "<Layer>\n<Title>Wurzel</Title>\n<SRS>EPSG:25832</SRS><SRS>EPSG:25833</SRS><SRS>EPSG:4326</SRS>\n";
    for (int g = 0; g < Gruppen; ++g) {
        // The groups carry a name and can therefore be requested like a leaf; main takes them out
        // of the peer's list before comparing.
        d += "<Layer>\n<Name>gruppe_" + std::to_string(g) + "</Name>\n<Title>Gruppe " + std::to_string(g) + "</Title>\n";
        for (int l = 0; l < JeGruppe; ++l) {
            // The names must stay free of "~", "}{", "&" and blanks, at which the two lists are
            // cut apart later.
            const std::string n = "ebene_" + std::to_string(g) + "_" + std::to_string(l);
            d += "<Layer queryable=\"1\">\n<Name>" + n + "</Name>\n<Title>Ebene " + std::to_string(g) + "/" +
                 std::to_string(l) + " Flurstücke &amp; Gebäude</Title>\n<Abstract>" + abstract + "</Abstract>\n"
                 "<KeywordList><Keyword>ALKIS</Keyword><Keyword>Kataster</Keyword></KeywordList>\n"
                 "<SRS>EPSG:25832</SRS><SRS>EPSG:25833</SRS><SRS>EPSG:31467</SRS><SRS>EPSG:4326</SRS>\n"
                 "<LatLonBoundingBox minx=\"5.8\" miny=\"47.2\" maxx=\"15.1\" maxy=\"55.1\"/>\n"
                 "<BoundingBox SRS=\"EPSG:25832\" minx=\"280000\" miny=\"5230000\" maxx=\"920000\" maxy=\"6110000\"/>\n"
                 "<BoundingBox SRS=\"EPSG:25833\" minx=\"-100000\" miny=\"5230000\" maxx=\"520000\" maxy=\"6110000\"/>\n"
                 "<Style><Name>default</Name><Title>Standard</Title><LegendURL width=\"120\" height=\"40\">"
                 "<Format>image/png</Format><OnlineResource xlink:type=\"simple\" xlink:href=\"http://127.0.0.1/legende?"
                 "SERVICE=WMS&amp;REQUEST=GetLegendGraphic&amp;LAYER=" + n + "&amp;FORMAT=image/png\"/></LegendURL></Style>\n"
                 "<ScaleHint min=\"0.5\" max=\"100\"/>\n</Layer>\n";
        }
        d += "</Layer>\n";
    }
    d += "</Layer>\n</Capability>\n</WMT_MS_Capabilities>\n";
    return d;
}

// Reads the layer names from the grid cell: entries are separated by "}{", and the name reaches to
// the first "~", so "a~1}{b~2" gives a and b. Duplicates collapse in the set, and an empty cell
// gives an empty set.
QSet<QString> Namen(const QString& layer)
{
    QSet<QString> s;
    for (const QString& e : layer.split(QStringLiteral("}{"), Qt::SkipEmptyParts))
        s.insert(e.section(QLatin1Char('~'), 0, 0));
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    // A platform chosen outside is kept, unlike an unset or empty one; this has to happen before
    // QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    const std::string doc = Dokument();
    // Answers every request alike, whatever its query, so both sides receive the same bytes. The
    // document is captured by reference and is declared before the server so that it outlives it.
    TestServer server([&](const TestAnfrage&, TestVerbindung& v) { v.Antwort(200, doc, "application/vnd.ogc.wms_xml"); });
    const QString url = QString::fromStdString(server.Basis()) + QStringLiteral("/wms");
    std::printf("Dokument: %.1f MB, %d Layer in %d Gruppen\n", double(doc.size()) / (1 << 20), Gruppen * JeGruppe, Gruppen);

    DataGrid grid;
    // The columns are set up before the row, because its cells are addressed by column name below.
    WebServiceSpaltenErgänzen(grid);
    for (const char* k : {"Web-Service", "URL", "GetCapabilities", "Anfrage", "Layer", "LayerAuswahl", "MapLizenz"})
        SpalteVorhanden(&grid, QString::fromUtf8(k), true);
    const int zeile = NeueDienstZeile(grid, true);
    grid.SetzeZelle(zeile, QStringLiteral("Web-Service"), QStringLiteral("Bench"));
    grid.SetzeZelle(zeile, QStringLiteral("URL"), url);
    QListWidget liste;
    liste.setSelectionMode(QAbstractItemView::MultiSelection);

    // One timed pass from the request to the filled list. Grid, row and list are reused from round
    // to round, while the panel is built anew.
    auto unsere = [&] {
        QElapsedTimer t;
        t.start();
        DienstZeileAnfragen(grid, zeile, true);
        LayerPanel panel;
        panel.Füllen(grid, zeile);
        LayerListeFüllen(liste, panel);
        return t.nsecsElapsed() / 1e9;
    };
    // Kept outside the lambda, because the output of the last round is compared after the loop.
    QString gdalAusgabe;
    auto peer = [&] {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral("gdalinfo"), {QStringLiteral("WMS:") + url});
        // Waits at most ten minutes.
        p.waitForFinished(600000);
        gdalAusgabe = QString::fromUtf8(p.readAllStandardOutput());
        // Without subdatasets the run goes on after the message; the peer's layer set then stays
        // empty, and the comparison at the end fails.
        if (!gdalAusgabe.contains(QLatin1String("SUBDATASET_")))
            std::fprintf(stderr, "gdalinfo: %s\n", p.readAllStandardError().left(2000).constData());
        return t.nsecsElapsed() / 1e9;
    };
    // Start values far above a real run, so the first round replaces them.
    double ours = 1e9, theirs = 1e9;
    for (int i = 0; i < 5; ++i) {
        ours = std::min(ours, unsere());
        theirs = std::min(theirs, peer());
    }

    // Runs the stages once more, one by one and outside the timed loop, so their sum need not
    // equal the best time printed below.
    if (qEnvironmentVariableIsSet("KATAVO_BENCH_SCHRITTE")) {
        // Where the time of our side goes.
        QElapsedTimer t;
        t.start();
        const HttpAntwort antwort = HttpAnfrage(url + QStringLiteral("?REQUEST=GetCapabilities"));
        const double laden = t.nsecsElapsed() / 1e9;
        t.restart();
        const QByteArray text = HttpTextDekodierenUtf8(antwort.inhalt, antwort.inhaltsTyp);
        const double dekodieren = t.nsecsElapsed() / 1e9;
        pugi::xml_document d;
        XmlParseFehler f;
        t.restart();
        XmlUtf8Laden(d, text, &f);
        const double parsen = t.nsecsElapsed() / 1e9;
        t.restart();
        CapabilitiesAuswerten(d);
        const double auswerten = t.nsecsElapsed() / 1e9;
        t.restart();
        SuchInXML(d, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title"));
        const double suchen = t.nsecsElapsed() / 1e9;
        std::printf("  Schritte: HTTP %.3f s, Text %.3f s, Parsen %.3f s, Auswerten %.3f s, SuchInXML %.3f s\n", laden,
                    dekodieren, parsen, auswerten, suchen);
    }
    const QSet<QString> wir = Namen(grid.Zelle(zeile, QStringLiteral("Layer")));
    QSet<QString> gdal;
    const QRegularExpression re(QStringLiteral("SUBDATASET_\\d+_NAME=.*[?&]LAYERS=([^&\\s]+)"));
    for (auto it = re.globalMatch(gdalAusgabe); it.hasNext();)
        gdal.insert(it.next().captured(1));
    // Takes the groups out of the peer's set alone; a group name in our own cell would therefore
    // make the comparison fail.
    for (int g = 0; g < Gruppen; ++g)
        gdal.remove(QStringLiteral("gruppe_%1").arg(g));
    // The count is tested as well, since two empty or equally short sets would also be equal.
    const bool gleich = wir == gdal && wir.size() == Gruppen * JeGruppe;
    std::printf("Zeilenanfrage + Layerliste: %.3f s (%lld Einträge, Status %s, Maßstab %s)\n", ours,
                static_cast<long long>(liste.count()), qPrintable(grid.Zelle(zeile, QStringLiteral("Anfrage"))),
                qPrintable(grid.Zelle(zeile, QStringLiteral("Maßstab"))));
    std::printf("gdalinfo WMS:                %.3f s (%lld Blatt-Layer)\n", theirs, static_cast<long long>(gdal.size()));
    // The peer's time stands above ours here, so larger is better: 2.0 s against 0.4 s gives 5.00.
    std::printf("Verhältnis gdalinfo/unsere:  %.2f (Ziel >= 4), gleiche Blatt-Layer: %s\n", theirs / ours,
                gleich ? "ja" : "NEIN");
    // The exit code depends on the layer names alone; a missed speed target shows just in the
    // printed line.
    return gleich ? 0 : 1;
}
