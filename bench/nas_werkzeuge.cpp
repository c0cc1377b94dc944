// The NAS file tools against xmllint: generates two NAS files of the given size (MB, default
// 1024; random ids, the second shares 30 % of its objects with the first, which repeats 1 %
// of its ids), runs our merge of both, our check of the first and `xmllint --stream
// --noout` on the same inputs, and prints the time ratios, our peak memory at a quarter of
// the size and at the full size, and whether our check finds the repeated ids that grep
// finds.
//
//   bench_nas_werkzeuge [MB] [--ordner PFAD]
//   bench_nas_werkzeuge --lauf merge|pruefung ARBEIT DATEI...   (one run in a process of its own)
//   bench_nas_werkzeuge --erzeugen DATEI1 DATEI2 MB               (only the files, for profiling)
#include "nasimport/tools/naswerkzeuge.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <cstdio>
#include <cstdint>
#include <random>
#include <string>

namespace {

// Adds a constant and then alternates xor-shifts with multiplications, all modulo 2^64, where
// unsigned overflow wraps by definition. A shift-and-xor can be undone and so can a multiplication
// by an odd number, so two inputs cannot end in the same output. An even multiplier would lose
// that, and with it the distinct ids.
std::uint64_t Mischen(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A random-looking id, distinct for every number (the mixing is a bijection), with upper- and
// lower-case letters as real ids have.
std::string Id(std::uint64_t n)
{
    static const char zeichen[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::uint64_t x = Mischen(n);
    std::string s = "DEBB";
    // Eleven base-62 digits hold the full 64-bit value, since 62^11 is about 5.2e19 and 2^64 about
    // 1.8e19; with ten digits two numbers could share them.
    for (int i = 0; i < 11; ++i) {
        s += zeichen[x % 62];
        x /= 62;
    }
    return s + zeichen[n % 62] + zeichen[(n / 62) % 62];
}

// The AX_ prefix and the names made of letters are what the grep pattern in GrepWiederholungen
// matches. The modulus 8 in Objekt has to follow the length of this list.
const char* const Typen[] = {"AX_Flurstueck", "AX_Gebaeude", "AX_Person", "AX_Anschrift", "AX_Buchungsstelle",
                             "AX_LagebezeichnungMitHausnummer", "AX_Bauteil", "AX_Wohnbauflaeche"};

void Objekt(std::string& t, std::uint64_t n)
{
    const std::string id = Id(n);
    // The type depends on the number alone, so a repeated number yields the same bytes again. The
    // grep side needs this, because it compares the type name together with the id.
    const char* typ = Typen[Mischen(n * 7 + 3) % 8];
    char ring[256];
    // A 40 x 30 rectangle on a grid of 50: number 12345 lands at x = 400000 + 345 * 50 = 417250
    // and y = 5700000 + 12 * 50 = 5700600. Positions start again after 10,000,000 numbers, ids do
    // not. The first point comes again as the fifth and closes the ring; the text needs at most
    // 114 characters of the buffer.
    const double x = 400000 + double(n % 1000) * 50, y = 5700000 + double(n / 1000 % 10000) * 50;
    std::snprintf(ring, sizeof ring, "%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f", x, y, x + 40, y, x + 40, y + 30, x,
                  y + 30, x, y);
    t += "<wfs:member>\r\n<";
    t += typ;
    // The surface and the curve get the object's id with _s and _c, so they are as distinct as the
    // object's own. The link near the end names the next number, whether or not that object is in
    // the file.
    t += " gml:id=\"" + id + "\">\r\n<gml:identifier codeSpace=\"http://www.adv-online.de/\">urn:adv:oid:" + id +
         "</gml:identifier>\r\n<lebenszeitintervall>\r\n<AA_Lebenszeitintervall>\r\n<beginnt>2012-03-01T08:00:00Z</beginnt>\r\n"
         "</AA_Lebenszeitintervall>\r\n</lebenszeitintervall>\r\n<position>\r\n<gml:Surface gml:id=\"" + id +
         "_s\" srsName=\"urn:adv:crs:ETRS89_UTM33\">\r\n<gml:patches>\r\n<gml:PolygonPatch>\r\n<gml:exterior>\r\n<gml:Ring>\r\n"
         "<gml:curveMember>\r\n<gml:Curve gml:id=\"" + id + "_c\">\r\n<gml:segments>\r\n<gml:LineStringSegment interpolation=\"linear\">\r\n"
         "<gml:posList>" + ring + "</gml:posList>\r\n</gml:LineStringSegment>\r\n</gml:segments>\r\n</gml:Curve>\r\n</gml:curveMember>\r\n"
         "</gml:Ring>\r\n</gml:exterior>\r\n</gml:PolygonPatch>\r\n</gml:patches>\r\n</gml:Surface>\r\n</position>\r\n"
         "<name>Müller-" + std::to_string(n) + "</name>\r\n<istGebucht xlink:href=\"urn:adv:oid:" + Id(n + 1) + "\"/>\r\n</";
    t += typ;
    t += ">\r\n</wfs:member>\r\n";
}

// File 1 holds the objects 0, 1, 2 ... (1 % of them repeat an earlier one); file 2 takes 30 %
// of its objects from file 1 and numbers the others after file 1's.
bool Erzeugen(const QString& pfad, long long bytes, int art, long long* anzahl1)
{
    std::FILE* f = std::fopen(QFile::encodeName(pfad).constData(), "wb");
    if (!f)
        return false;
    const std::string kopf =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<AX_Bestandsdatenauszug xmlns=\"http://www.adv-online.de/namespaces/adv/gid/7.1\" "
        "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:wfs=\"http://www.opengis.net/wfs/2.0\">\r\n"
        "<enthaelt>\r\n<wfs:FeatureCollection>\r\n";
    std::fwrite(kopf.data(), 1, kopf.size(), f);
    // Counts the header and the objects but not the closing tags, so a file exceeds the wanted
    // size by up to one object plus those tags.
    long long geschrieben = static_cast<long long>(kopf.size());
    std::mt19937_64 zufall(art);
    std::string t;
    long long n = 0;
    for (; geschrieben < bytes; ++n) {
        t.clear();
        std::uint64_t nummer;
        const double p = std::uniform_real_distribution<double>(0, 1)(zufall);
        // n > 0 keeps the first object from a division by zero. For file 2 *anzahl1 must already
        // hold file 1's count: with 1000 objects there, n = 5 becomes either a number from 0 to
        // 999 or 1005.
        if (art == 1)
            nummer = (p < 0.01 && n > 0) ? zufall() % n : n;
        else
            nummer = p < 0.30 ? zufall() % *anzahl1 : *anzahl1 + n;
        Objekt(t, nummer);
        std::fwrite(t.data(), 1, t.size(), f);
        geschrieben += static_cast<long long>(t.size());
    }
    // The count includes the objects that took a lower number, so it lies above each number used
    // in file 1, and file 2's own numbers cannot meet them.
    if (art == 1)
        *anzahl1 = n;
    const std::string fuß = "</wfs:FeatureCollection>\r\n</enthaelt>\r\n</AX_Bestandsdatenauszug>\r\n";
    std::fwrite(fuß.data(), 1, fuß.size(), f);
    return std::fclose(f) == 0;
}

long SpitzenspeicherMB()
{
    // Linux reports ru_maxrss in KiB, hence the division. It is the peak over the whole life of
    // the process and does not fall again.
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

struct Messung
{
    double sekunden = -1;
    long speicherMB = -1;
};

// One of our runs in a process of its own, so that its peak memory is its own.
Messung Unser(const QString& lauf, const QString& arbeit, const QStringList& dateien)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), QStringList{"--lauf", lauf, arbeit} + dateien);
    p.waitForFinished(-1);
    Messung m;
    const QString aus = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList teile = aus.trimmed().split(' ');
    // A good run prints "12.345 678", seconds and MB. The test for two fields also catches a child
    // that could not be started, which leaves an empty output and thus one empty field. Otherwise
    // both values stay at -1.
    if (p.exitCode() == 0 && teile.size() == 2) {
        m.sekunden = teile[0].toDouble();
        m.speicherMB = teile[1].toLong();
    } else {
        std::fprintf(stderr, "our %s failed: %s\n", qPrintable(lauf), qPrintable(aus));
    }
    return m;
}

double Xmllint(const QStringList& dateien)
{
    QElapsedTimer t;
    t.start();
    for (const QString& d : dateien) {
        QProcess p;
        p.start("xmllint", {"--stream", "--noout", d});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "xmllint failed on %s: %s\n", qPrintable(d), p.readAllStandardError().constData());
            return -1;
        }
    }
    return t.elapsed() / 1000.0;
}

QSet<QString> GrepWiederholungen(const QString& datei)
{
    QProcess p;
    // The path is passed as $1 (the second sh is $0), so blanks in it do no harm. grep -o cuts out
    // the start tags up to the id, sort brings equal ones together and uniq -d prints one line per
    // repeated group. The tags must have gml:id right after the type name, as Objekt writes them.
    p.start("sh", {"-c", "LC_ALL=C grep -o '<AX_[A-Za-z_]* gml:id=\"[^\"]*\"' \"$1\" | sort | uniq -d", "sh", datei});
    p.waitForFinished(-1);
    QSet<QString> ids;
    static const QRegularExpression id(QStringLiteral("gml:id=\"([^\"]*)\""));
    for (const QString& z : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (auto m = id.match(z); m.hasMatch())
            ids.insert(m.captured(1));
    return ids;
}

QSet<QString> UnsereWiederholungen(const QString& fehlerliste)
{
    QSet<QString> ids;
    QFile f(fehlerliste);
    if (!f.open(QIODevice::ReadOnly))
        return ids;
    static const QByteArray marke = "<!-- XML-Pruefung: ID: ";
    while (!f.atEnd()) {
        const QByteArray z = f.readLine();
        if (z.startsWith(marke)) {
            // Takes what stands between the marker and " mehrfach" and drops the quotes: 'DEBB7'
            // mehrfach gives DEBB7. The set keeps an id once however many lines name it.
            QString id = QString::fromUtf8(z.mid(marke.size(), z.indexOf(" mehrfach") - marke.size()));
            ids.insert(id.remove('\''));
        }
    }
    return ids;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments();
    a.removeFirst();
    // The child side of Unser. The clock starts after Qt is up, and the success line must stay two
    // fields with one blank between them, or Unser takes the run for failed.
    if (a.size() >= 4 && a[0] == "--lauf") {
        QElapsedTimer t;
        t.start();
        const QString arbeit = a[2];
        const QStringList dateien = a.mid(3);
        const naswerkzeuge::Ergebnis e = a[1] == "merge" ? naswerkzeuge::XMLMerge(dateien, arbeit)
                                                         : naswerkzeuge::XMLIDPrüfung(dateien.first(), arbeit);
        if (!e.ok) {
            std::printf("Fehler: %s\n", qPrintable(e.fehler));
            return 1;
        }
        std::printf("%.3f %ld\n", t.elapsed() / 1000.0, SpitzenspeicherMB());
        return 0;
    }
    if (a.size() == 4 && a[0] == "--erzeugen") {
        // only the two files, for profiling one run
        long long anzahl1 = 0;
        const long long bytes = a[3].toLongLong() * 1024 * 1024;
        // && fixes the order: the first call fills anzahl1, which the second one divides by.
        return Erzeugen(a[1], bytes, 1, &anzahl1) && Erzeugen(a[2], bytes, 2, &anzahl1) ? 0 : 1;
    }
    long long mb = 1024;
    QString ordner;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i] == "--ordner" && i + 1 < a.size())
            ordner = a[++i];
        else
            mb = a[i].toLongLong();
    }
    Testordner tmp(ordner.isEmpty() ? QDir::tempPath() + "/bench_nas_werkzeuge-XXXXXX" : ordner + "/bench_nas_werkzeuge-XXXXXX");
    const QString arbeit = tmp.path() + "/arbeit";
    QDir().mkpath(arbeit);

    struct Größe
    {
        const char* name;
        long long bytes;
        Messung merge, prüfung;
        double xmlMerge = 0, xmlPrüfung = 0;
        bool idsGleich = false;
        long long wiederholt = 0;
    } größen[] = {{"quarter", mb * 1024 * 1024 / 4, {}, {}}, {"full", mb * 1024 * 1024, {}, {}}};
    for (Größe& g : größen) {
        const QString d1 = tmp.path() + "/" + g.name + "_1.xml", d2 = tmp.path() + "/" + g.name + "_2.xml";
        long long anzahl1 = 0;
        std::fprintf(stderr, "generating %s files of %lld MB...\n", g.name, g.bytes >> 20);
        if (!Erzeugen(d1, g.bytes, 1, &anzahl1) || !Erzeugen(d2, g.bytes, 2, &anzahl1)) {
            std::fprintf(stderr, "cannot write the files\n");
            return 1;
        }
        g.xmlMerge = Xmllint({d1, d2});
        g.merge = Unser("merge", arbeit, {d1, d2});
        QFile::remove(naswerkzeuge::MergeAusgabe(d1));
        g.xmlPrüfung = Xmllint({d1});
        g.prüfung = Unser("pruefung", arbeit, {d1});
        const QString aus = naswerkzeuge::PrüfungAusgabe(d1);
        // Both sets must be read before the removals below, since one comes from the error list
        // and the other from the input file.
        const QSet<QString> unsere = UnsereWiederholungen(aus + ".err"), grep = GrepWiederholungen(d1);
        g.idsGleich = unsere == grep;
        g.wiederholt = unsere.size();
        QFile::remove(aus);
        QFile::remove(aus + ".err");
        QFile::remove(d1);
        QFile::remove(d2);
    }
    const Größe& v = größen[0];
    const Größe& g = größen[1];
    std::printf("NAS file tools, two files of %lld MB each\n", mb);
    std::printf("merge:  ours %.2f s, xmllint --stream %.2f s, ratio %.2f (target <= 1)\n", g.merge.sekunden, g.xmlMerge,
                g.merge.sekunden / g.xmlMerge);
    std::printf("check:  ours %.2f s, xmllint --stream %.2f s, ratio %.2f (target <= 1)\n", g.prüfung.sekunden, g.xmlPrüfung,
                g.prüfung.sekunden / g.xmlPrüfung);
    // The full run reads about four times the bytes of the quarter, so a ratio near 1 means that
    // memory does not grow with the input.
    std::printf("memory: merge %ld MB at a quarter, %ld MB at full size, ratio %.2f (target <= 1.1)\n", v.merge.speicherMB,
                g.merge.speicherMB, double(g.merge.speicherMB) / double(v.merge.speicherMB));
    std::printf("memory: check %ld MB at a quarter, %ld MB at full size, ratio %.2f (target <= 1.1)\n", v.prüfung.speicherMB,
                g.prüfung.speicherMB, double(g.prüfung.speicherMB) / double(v.prüfung.speicherMB));
    std::printf("repeated ids: %lld at full size, %s grep's (quarter: %s)\n", g.wiederholt, g.idsGleich ? "equal to" : "DIFFERENT from",
                v.idsGleich ? "equal" : "DIFFERENT");
    return 0;
}
