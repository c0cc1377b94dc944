// Joining NAS files, and checking one file for repeated gml:ids.
#include "nasimport/tools/werkzeug_intern.h"
#include "common/zitat.h"

#include <QFileInfo>

namespace naswerkzeuge {

namespace {

// Runs NAS files through BlöckeEinlesen and decides in a callback, block by block, what is
// written. Both tools first fetch the wrapper name and refuse an output that is also an input,
// then set up the id table and the output, and only then start reading. The key from
// ObjektSchlüssel goes to the table, whose answer separates first occurrences from repeats. A
// callback that stops the pass leaves the reason in a flag, the table or the result, which
// DurchlaufBeendet evaluates before the output is taken over.
constexpr std::string_view CRLF = "\r\n";
// The trailing part is the closing part when it ends the feature collection (of either form).
bool SchließtSammlung(std::string_view t)
{
    // The tag is looked for anywhere in the text, so whatever else the trailing part contains is
    // written along with it.
    return t.find("</wfs:FeatureCollection>") != std::string_view::npos || t.find("</gml:FeatureCollection>") != std::string_view::npos;
}


// Served every so many objects: the event loop, the status caption, the cancel request.
struct Takt
{
    // Held by reference, so the Rückmeldung must outlive the Takt.
    const Rückmeldung& r;
    QString titel;
    long long n = 0;
    int schritt = 0;
    bool Weiter()
    {
        // Counts every block handed over, header and trailing part included. The caption changes
        // at each fifth stop, after 50000, 100000 and so on.
        if (++n % 10000 != 0)
            return true;
        if (n % 50000 == 0 && r.label) {
            static const char* const zeichen[] = {"--", "\\", "|", "/"};
            r.label(titel + QStringLiteral("  ") + QLatin1String(zeichen[schritt++ % 4]));
        }
        // Events are served before the cancel request is asked for, so a click handled in this
        // step takes effect at once.
        if (r.ereignisse)
            r.ereignisse();
        return !(r.abbrechen && r.abbrechen());
    }
};

void Log(const Rückmeldung& r, const QString& t)
{
    if (r.log)
        r.log(t);
}

}  // namespace

QString MergeAusgabe(const QString& ersteDatei) { return ersteDatei + QStringLiteral("_MERGE.xml"); }

QString PrüfungAusgabe(const QString& eingabe)
{
    // Only the file name's last ".xml" is replaced (any case): the folders and the letter
    // case stay. A name without it gets the suffix, so that the output is never the input.
    const int schnitt = eingabe.lastIndexOf(QLatin1Char('/')) + 1;
    // A hit before schnitt lies in a folder name and does not count, nor does -1 for no hit.
    // /d/A.XML becomes /d/A_Prüfung.xml, and a.xml.bak becomes a_Prüfung.xml.bak.
    const int p = eingabe.lastIndexOf(QStringLiteral(".xml"), -1, Qt::CaseInsensitive);
    if (p >= schnitt)
        return eingabe.left(p) + QStringLiteral("_Prüfung.xml") + eingabe.mid(p + 4);
    return eingabe + QStringLiteral("_Prüfung.xml");
}

// The order of dateien matters: the first file gives the output name, the header and all its
// objects with an id, the last one gives the closing part. Any failure or cancellation returns
// before the output is taken over.
Ergebnis XMLMerge(const QStringList& dateien, const QString& arbeitsordner, const Rückmeldung& r)
{
    Ergebnis e;
    if (dateien.size() < 2) {
        e.fehler = QStringLiteral("Bitte wählen Sie mindestens zwei XML-Dateien aus!");
        return e;
    }
    const QString ausgabe = MergeAusgabe(dateien.first());
    // Checked against all inputs, not just the first, since a later one may be the result of an
    // earlier merge.
    for (const QString& d : dateien)
        if (d == ausgabe || DieselbeDatei(d, ausgabe)) {
            e.fehler = QStringLiteral("Die Ausgabedatei ") + PfadText(ausgabe) + QStringLiteral(" ist zugleich eine Eingabedatei");
            return e;
        }
    // every file's own wrapper, checked before anything is written
    QString wrapper;
    for (const QString& d : dateien) {
        const QString w = NASObjektElement(d, &e.fehler);
        if (w.isEmpty())
            return e;
        // The output has a single header and closing part, so objects in different wrappers cannot
        // share it.
        if (!wrapper.isEmpty() && w != wrapper) {
            e.fehler = QStringLiteral("Die Dateien verwenden verschiedene Objektelemente (") + PfadText(dateien.first()) +
                       QStringLiteral(": ") + SatzText(wrapper) + QStringLiteral(", ") + PfadText(d) + QStringLiteral(": ") +
                       SatzText(w) +
                       QStringLiteral(") und können nicht zusammengeführt werden");
            return e;
        }
        wrapper = w;
    }
    e.objektElement = wrapper;

    IdTabelle ids;
    if (!ids.Anlegen(arbeitsordner, QStringLiteral("XMLMerge"), true, &e.fehler))
        return e;
    Ausgabedatei aus;
    if (!aus.Öffnen(ausgabe, &e.fehler))
        return e;

    // One Takt serves the whole run, so its count goes on from file to file.
    Takt takt{r, QStringLiteral("VIRAV-ERU-Ziver")};
    for (int i = 0; i < dateien.size(); ++i) {
        const bool erste = i == 0, letzte = i == dateien.size() - 1;
        Log(r, QStringLiteral(", ") + QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')) +
                   QStringLiteral(".Datei XML-Merge in Bearbeitung: ") + PfadText(QFileInfo(dateien[i]).fileName()) +
                   QStringLiteral(" ..."));
        bool schreibfehler = false;
        const bool ok = BlöckeEinlesen(
            dateien[i], wrapper,
            [&](const Block& b) {
                bool schreiben = false;
                if (b.art == BlockArt::Kopf) {
                    schreiben = erste;
                } else if (b.art == BlockArt::Objekt) {
                    const std::string id = ObjektSchlüssel(b.text);
                    // Ids of the first file are entered too, although its objects are written
                    // anyway; without them, repeats in later files would pass as new. An object
                    // without an id is neither written nor counted as dropped.
                    if (!id.empty()) {
                        // repeats inside the first file are written each time
                        const bool neu = ids.Neu(id, ObjektTyp(b.text.substr(b.objektAnfang)));
                        schreiben = erste || neu;
                        if (!schreiben)
                            ++e.übersprungen;
                    }
                    // Neu may have failed rather than found a repeat, so the table is asked before
                    // anything is written.
                    if (ids.Fehler())
                        return false;
                } else {
                    schreiben = letzte && SchließtSammlung(b.text);
                }
                if (schreiben) {
                    // An object cut out of the middle of a line gets its line break here. One that
                    // ended its line already carries CR LF, so an empty line follows it.
                    if (!aus.Schreiben(b.text) || !aus.Schreiben(CRLF)) {
                        schreibfehler = true;
                        return false;
                    }
                    if (b.art == BlockArt::Objekt)
                        ++e.objekte;
                }
                if (!takt.Weiter()) {
                    e.abgebrochen = true;
                    return false;
                }
                return true;
            },
            &e.fehler);
        if (!DurchlaufBeendet(ok, ids, schreibfehler, ausgabe, e))
            return e;
    }
    // Reached only after every file has run through completely.
    if (!aus.Übernehmen(&e.fehler))
        return e;
    e.ok = true;
    e.ausgabe = ausgabe;
    Log(r, QStringLiteral(", XML-Dateien nach ") + PfadText(ausgabe) + QStringLiteral(" zusammengefügt..."));
    return e;
}

// Two outputs are filled in one pass, the cleaned copy and the list of repeats, and it is known
// only at the end whether they are kept. An object without an id goes to neither.
Ergebnis XMLIDPrüfung(const QString& eingabe, const QString& arbeitsordner, const Rückmeldung& r)
{
    Ergebnis e;
    const QString wrapper = NASObjektElement(eingabe, &e.fehler);
    if (wrapper.isEmpty())
        return e;
    e.objektElement = wrapper;
    const QString ausgabe = PrüfungAusgabe(eingabe);
    const QString liste = ausgabe + QStringLiteral(".err");
    // Both output names are compared with the input, since either file would overwrite it.
    if (DieselbeDatei(eingabe, ausgabe) || DieselbeDatei(eingabe, liste)) {
        e.fehler = QStringLiteral("Die Ausgabedatei ") + PfadText(ausgabe) + QStringLiteral(" ist zugleich die Eingabedatei");
        return e;
    }
    IdTabelle ids;
    if (!ids.Anlegen(arbeitsordner, QStringLiteral("XMLIDPrüfung"), false, &e.fehler))
        return e;
    Ausgabedatei aus, err;
    if (!err.Öffnen(liste, &e.fehler) || !aus.Öffnen(ausgabe, &e.fehler))
        return e;

    Takt takt{r, QStringLiteral("ALKIS-XML-Einlesen")};
    bool schreibfehler = false;
    const bool ok = BlöckeEinlesen(
        eingabe, wrapper,
        [&](const Block& b) {
            bool w = true;
            if (b.art == BlockArt::Kopf) {
                w = aus.Schreiben(b.text) && aus.Schreiben(CRLF);
            } else if (b.art == BlockArt::Objekt) {
                const std::string id = ObjektSchlüssel(b.text);
                if (!id.empty()) {
                    if (ids.Neu(id)) {
                        // written as read: a block that ends its line keeps its one line end
                        const bool mitEnde = b.text.size() >= 2 && b.text.substr(b.text.size() - 2) == CRLF;
                        w = aus.Schreiben(b.text) && (mitEnde || aus.Schreiben(CRLF));
                        ++e.objekte;
                    } else if (!ids.Fehler()) {
                        // Each entry of the list is a comment line followed by the whole object.
                        // The id appears in its key form in the list and the log, with an
                        // apostrophe after each lower-case letter. A false answer caused by a
                        // table error is not reported as a repeat.
                        w = err.Schreiben("<!-- XML-Pruefung: ID: ") && err.Schreiben(id) &&
                            err.Schreiben(" mehrfach vorgefunden -->\r\n") && err.Schreiben(b.text) && err.Schreiben(CRLF);
                        ++e.wiederholungen;
                        Log(r, QStringLiteral(", XML-Prüfung: ID: ") + SatzText(QString::fromUtf8(id.data(), qsizetype(id.size()))) +
                                   QStringLiteral(" mehrfach vorgefunden"));
                    }
                    if (ids.Fehler())
                        return false;
                }
            } else if (SchließtSammlung(b.text)) {
                w = aus.Schreiben(b.text) && aus.Schreiben(CRLF);
            }
            if (!w) {
                schreibfehler = true;
                return false;
            }
            if (!takt.Weiter()) {
                e.abgebrochen = true;
                return false;
            }
            return true;
        },
        &e.fehler);
    if (!DurchlaufBeendet(ok, ids, schreibfehler, ausgabe, e))
        return e;
    // Both files must be in place before the result names them. Without repeats the run also
    // succeeds, with ausgabe and fehlerliste left empty.
    if (e.wiederholungen > 0) {
        if (!aus.Übernehmen(&e.fehler) || !err.Übernehmen(&e.fehler))
            return e;
        e.ausgabe = ausgabe;
        e.fehlerliste = liste;
        Log(r, QStringLiteral(", XML-Datei auf ID-Fehler geprüft und ") + QString::number(e.wiederholungen) +
                   QStringLiteral(" Fehler gefunden! Export nach ") + PfadText(ausgabe) + QStringLiteral(" ..."));
    } else {
        // nothing to report: neither file is kept, nor an older one of the same names
        aus.Verwerfen();
        err.Verwerfen();
        if (QFileInfo(ausgabe).isFile())
            QFile::remove(ausgabe);
        if (QFileInfo(liste).isFile())
            QFile::remove(liste);
        Log(r, QStringLiteral(", XML-Datei auf ID-Fehler geprüft und keine Fehler gefunden..."));
    }
    e.ok = true;
    return e;
}

}  // namespace naswerkzeuge
