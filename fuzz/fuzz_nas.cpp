// The NAS reader on any file, as the NAS window's import runs it: header and sample, the
// objects cut from the file and parsed, their rows written, the completion passes, into a
// working database of the process's own folder (removed after every input). No protocol
// file is written; the reference-system choice answers with nothing.
//
// Making the working database (its tables, indexes and completion passes) costs far more
// than reading a small file. Under libFuzzer most inputs therefore only check the file as
// the import reads it (the reader's `nurObjekteLesen`: header, node file, objects cut and
// parsed, their rows prepared and the loop's messages, in file order, without a database),
// and one input in `VollerAnteil`, chosen by its bytes so that a rerun takes the same path,
// runs the whole import. The replay driver of the normal build runs the whole import on
// every input.
//
// The program's node file makes a table for each of about 140 feature types, and making
// them and completing their code lists is most of the time of a small file: the target
// reads with the program's node file and code lists cut to the types of its seeds (the same
// lines, in the same order).
#include "fuzzhilfe.h"
#include "nasimport/naseinlesen.h"

namespace {

constexpr std::uint64_t VollerAnteil = 32;

const char* const Objektarten[] = {
    "AX_Flurstueck", "AX_Buchungsstelle", "AX_Buchungsblatt", "AX_Buchungsblattbezirk", "AX_Namensnummer",
    "AX_Person", "AX_Anschrift", "AX_Gebaeude", "AX_LagebezeichnungMitHausnummer",
    "AX_LagebezeichnungOhneHausnummer", "AX_LagebezeichnungMitPseudonummer", "AX_LagebezeichnungKatalogeintrag",
    "AX_Gemarkung", "AX_Gemeinde", "AX_KreisRegion", "AX_Bundesland", "AX_Dienststelle", "AX_Bodenschaetzung",
    "AX_Wald", "AX_Landwirtschaft", "AP_PTO",
};

// The node file and the code lists of the chosen types, with the program's reference systems.
QString KleineKonfiguration()
{
    static QTemporaryDir ordner(QDir::tempPath() + QStringLiteral("/katavo-fuzz-config-XXXXXX"));
    static const QString pfad = [] {
        const QString quelle = ProgrammOrdner + QStringLiteral("/config/");
        QFile knoten(quelle + QStringLiteral("ALKIS_Knoten.dat"));
        if (!ordner.isValid() || !knoten.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fuzz_nas: no config folder beside the program\n");
            std::abort();
        }
        QByteArray klein;
        bool behalten = true;   // the lines before the first table
        for (const QByteArray& zeile : knoten.readAll().split('\n')) {
            if (zeile.startsWith('<')) {
                const QByteArray name = zeile.mid(1).trimmed();
                behalten = false;
                for (const char* a : Objektarten)
                    behalten = behalten || name == a;
            } else if (zeile.startsWith('*') && !behalten) {
                continue;
            }
            if (behalten)
                klein += zeile + '\n';
        }
        QFile ziel(ordner.path() + QStringLiteral("/ALKIS_Knoten.dat"));
        if (!ziel.open(QIODevice::WriteOnly) || ziel.write(klein) != klein.size())
            std::abort();
        // The code lists of the same types (lines "type = attribute = code = text"), the
        // comments and blank lines as they stand.
        QFile werte(quelle + QStringLiteral("ALKIS_Werteart.dat"));
        if (!werte.open(QIODevice::ReadOnly))
            std::abort();
        QByteArray wenige;
        for (const QByteArray& zeile : werte.readAll().split('\n')) {
            const QByteArray typ = zeile.left(zeile.indexOf('=')).trimmed();
            bool behalten = !zeile.contains('=');
            for (const char* a : Objektarten)
                behalten = behalten || typ == a;
            if (behalten)
                wenige += zeile + '\n';
        }
        wenige.chop(1);
        QFile werteZiel(ordner.path() + QStringLiteral("/ALKIS_Werteart.dat"));
        if (!werteZiel.open(QIODevice::WriteOnly) || werteZiel.write(wenige) != wenige.size())
            std::abort();
        QFile::copy(quelle + QStringLiteral("ALKIS_EPSG.dat"), ordner.path() + QStringLiteral("/ALKIS_EPSG.dat"));
        return ordner.path();
    }();
    return pfad;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    tempArbeitsverzeichnis = fuzz::Arbeitsordner();
    NasImportOptionen o;
    o.nasDatei = fuzz::EingabeDatei(fuzz::Bytes(daten, länge), QStringLiteral("eingabe.xml"));
    o.arbeitsverzeichnis = tempArbeitsverzeichnis;
    o.datenbankDatei = QStringLiteral("fuzz.sqlite");
    o.configOrdner = KleineKonfiguration();
    o.protokollNichtSchreiben = true;
    o.epsgWählen = [] { return QString(); };
    o.nurObjekteLesen = !fuzz::GanzerWeg(daten, länge, VollerAnteil);
    NasImportErgebnis e;
    DAO_ALKISEinlesen(o, &e);
    fuzz::Aufräumen();
    return 0;
}
