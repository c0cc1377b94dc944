// Batch coordinates of a parcel list against a gazetteer on loopback that answers at once
// with one result document per line: our run over a 1,000-line list (2,000 requests) against
// curl fetching the same 2,000 URLs one after another, in one run; then the peak memory of
// our run at 1,000 and 4,000 lines. Targets: ours/curl <= 3, peak 4,000/1,000 <= 1.2.
//
//   bench_gazetteer_batch [lines, default 1000]
// Our run is a child process of this program (argument --kind), so that its time and peak
// memory are its own.
#include "bench_hilfe.h"
#include "support/testordner.h"
#include "support/testserver.h"

#include "common/einstellungen.h"
#include "common/global.h"
#include "services/gazetteer_anfrage.h"
#include "services/gazetteer_batch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>

namespace {

// The running number follows nine fixed characters and is padded to five digits, which is where
// Dokument cuts it out again. Numbers up to 99999 keep that width.
QString Schlüssel(int i) { return QStringLiteral("121927005%1000000").arg(i + 1, 5, 10, QLatin1Char('0')); }

// The key needs at least nine characters, because substr throws when its start lies beyond the
// end. For the first key of a list, substr(9, 5) yields 00001.
std::string Dokument(const std::string& fkz)
{
    // Apart from the key and the number taken from it, the answer is constant. Each parcel gets
    // the same square with sides of 10, so building it costs the server next to nothing.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<wfs:FeatureCollection xmlns:wfs=\"http://www.opengis.net/wfs\" xmlns:gml=\"http://www.opengis.net/gml\" "
           "xmlns:dog=\"http://dog\" xmlns:iso19112=\"http://iso\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://dog http://gaz/wfs?SERVICE=WFS&amp;VERSION=1.1.0;"
           "TYPENAME=dog:Flurstueckskoordinaten&amp;x=1\">\n <gml:featureMember>\n  <dog:Flurstueckskoordinaten>\n"
           "   <iso19112:geographicIdentifier>" + fkz + "</iso19112:geographicIdentifier>\n"
           "   <dog:flurstuecksnummer>" + fkz.substr(9, 5) + "</dog:flurstuecksnummer>\n"
           "   <dog:flurstuecksnummernenner>0</dog:flurstuecksnummernenner>\n"
           "   <dog:kreisname>Potsdam</dog:kreisname>\n   <dog:gemeindename>Potsdam</dog:gemeindename>\n"
           "   <dog:flur>005</dog:flur>\n"
           "   <dog:geom><gml:posList>366000 5807000 366010 5807000 366010 5807010 366000 5807010</gml:posList></dog:geom>\n"
           "  </dog:Flurstueckskoordinaten>\n </gml:featureMember>\n</wfs:FeatureCollection>\n";
}

// Answers the two steps of a lookup. The search request returns a link to /dok with the key in it,
// and following that link returns the document, which is why each list line costs two requests.
// The handler keeps no state between them.
void Bedienen(const TestServer& server, const TestAnfrage& a, TestVerbindung& v)
{
    const QUrlQuery q(QString::fromStdString(a.Abfrage()));
    if (a.Pfad() == "/ows/easyToUseGazetteer.php") {
        // The filter value is decoded fully, so that the plain key goes into the link.
        const std::string fkz = q.queryItemValue(QStringLiteral("Filter"), QUrl::FullyDecoded).toStdString();
        return v.Antwort(200, "<FeatureCollection><Feature type=\"Flurstueckskoordinaten\"><SearchResponse url=\"" +
                                  server.Basis() + "/dok?k=" + fkz + "\" /></Feature></FeatureCollection>",
                         "text/xml");
    }
    if (a.Pfad() == "/dok")
        return v.Antwort(200, Dokument(q.queryItemValue(QStringLiteral("k")).toStdString()), "text/xml");
    // Other paths get a 404, but they still count as requests, so a wrong address shows up in the
    // count that main checks.
    v.Antwort(404, "fehlt");
}

// The child: the batch over the list in `ordner` against `basis`.
int Kind(const QString& ordner, const QString& liste)
{
    // Both folders lie below the parent's temporary folder. Main has created work and written
    // config/Katavo.dat there before it starts the child.
    ProgrammOrdner = ordner;
    tempArbeitsverzeichnis = ordner + QStringLiteral("/work/");
    OrtssucheZustand z;
    easyToUseGazetteerKoordAusFKZ(liste, z);
    // Success is judged only by the existence of the result file beside the list. Whether each
    // line was really looked up is checked by the parent through the number of requests.
    return QFile::exists(liste + QStringLiteral(".csv")) ? 0 : 1;
}

// The line count is part of the name, so the result of the short list cannot be taken for that of
// the long one. The keys start from the same number each time, so the longer list begins with the
// lines of the shorter one.
QString ListeSchreiben(const QString& ordner, int n)
{
    const QString pfad = ordner + QStringLiteral("/liste%1.fkz").arg(n);
    QFile f(pfad);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (int i = 0; i < n; ++i)
        f.write((QStringLiteral("A-%1;").arg(i) + Schlüssel(i) + QStringLiteral("\r\n")).toLatin1());
    return pfad;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is created, which picks its platform then. It lets the
    // program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arg = QCoreApplication::arguments();
    // The child leaves here, before a server is started. It talks to the parent's server, whose
    // memory therefore does not count towards the child's peak.
    if (arg.size() == 4 && arg[1] == QLatin1String("--kind"))
        return Kind(arg[2], arg[3]);
    const int n = arg.size() > 1 ? arg[1].toInt() : 1000;

    // The handler captures the server itself because its answers contain the server's own address.
    TestServer server([&server](const TestAnfrage& a, TestVerbindung& v) { Bedienen(server, a, v); }, 3600);
    Testordner dir;
    const QString ordner = dir.path();
    QDir().mkpath(ordner + QStringLiteral("/config"));
    QDir().mkpath(ordner + QStringLiteral("/work"));
    {
        // The address is known only once the server exists, so the file is written now. The block
        // closes it before the child starts.
        QFile k(ordner + QStringLiteral("/config/Katavo.dat"));
        k.open(QIODevice::WriteOnly);
        k.write(("GazetteerBasisadresse = " + server.Basis() + "\r\n").c_str());
    }

    // curl: the same 2n URLs, one after another in one process.
    const QString basis = QString::fromStdString(server.Basis());
    const QString curlListe = ordner + QStringLiteral("/curl.txt");
    {
        QFile c(curlListe);
        c.open(QIODevice::WriteOnly);
        // curl does not evaluate the first answer, so the document address is written out for it
        // directly. Each URL needs its own output line, as the option applies to one URL only.
        for (int i = 0; i < n; ++i) {
            const QString fkz = Schlüssel(i);
            const QString a = GazetteerAnfrageAdresse(basis, fkz, QStringLiteral("kataster"),
                                                      QStringLiteral("EPSG:325833"), QStringLiteral("500"));
            c.write(("url = \"" + a + "\"\noutput = \"/dev/null\"\n").toUtf8());
            c.write(("url = \"" + basis + "/dok?k=" + fkz + "\"\noutput = \"/dev/null\"\n").toUtf8());
        }
    }
    const bench::Lauf curl = bench::Kind(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-K"), curlListe});
    // The server's record also holds curl's requests. Their number is subtracted below to get
    // ours.
    const size_t nachCurl = server.Anfragen().size();

    const QString liste = ListeSchreiben(ordner, n);
    const bench::Lauf wir = bench::Kind(arg[0], {QStringLiteral("--kind"), ordner, liste});
    const size_t unsere = server.Anfragen().size() - nachCurl;
    // The count has to match exactly, 2000 for 1000 lines. Fewer requests would mean skipped lines
    // and more would mean repeats, and either way the times would not compare the same work.
    if (wir.code != 0 || curl.code != 0 || unsere != size_t(2 * n)) {
        std::fprintf(stderr, "run failed: ours exit %d, curl exit %d, %zu requests of ours (expected %d)\n", wir.code,
                     curl.code, unsere, 2 * n);
        return 1;
    }
    std::printf("gazetteer batch, %d lines (%d requests): ours %.2f s, curl %.2f s; ours/curl = %.2f (target <= 3)\n",
                n, 2 * n, wir.sekunden, curl.sekunden, wir.sekunden / curl.sekunden);

    // The longer run comes after the timed comparison and uses the same server, so it does not
    // disturb the request count above.
    const QString groß = ListeSchreiben(ordner, 4 * n);
    const bench::Lauf vier = bench::Kind(arg[0], {QStringLiteral("--kind"), ordner, groß});
    if (vier.code != 0) {
        std::fprintf(stderr, "run of %d lines failed\n", 4 * n);
        return 1;
    }
    std::printf("%d lines: ours %.2f s\n", 4 * n, vier.sekunden);
    // Four times the lines may cost at most a fifth more memory: from 50 MB the long run may rise
    // to 60 MB.
    std::printf("peak memory: %d lines %.1f MB, %d lines %.1f MB; ratio %.2f (target <= 1.2)\n", n,
                wir.maxRssKb / 1024.0, 4 * n, vier.maxRssKb / 1024.0, double(vier.maxRssKb) / double(wir.maxRssKb));
    return 0;
}
