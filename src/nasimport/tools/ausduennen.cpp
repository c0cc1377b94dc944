// Thinning a NAS file to the feature types of the reduction list.
#include "nasimport/tools/werkzeug_intern.h"
#include "common/zitat.h"
#include "common/codepage.h"

#include <QFile>
#include <QSet>

#include <vector>

namespace naswerkzeuge {

namespace {

// The elements that a header leaves open, outermost first. Declarations, comments,
// processing instructions and empty elements open nothing; quoted values may hold ">".
std::vector<std::string> OffeneElemente(std::string_view t)
{
    // Used as a stack: `<a><b x="1>2"><c/>` leaves a and b, because the ">" in quotes does not end
    // the tag and the empty element c is not pushed.
    std::vector<std::string> offen;
    std::size_t i = 0;
    while ((i = t.find('<', i)) != std::string_view::npos) {
        // Tags inside a comment must not count. One that never ends sets `i` to the end of the
        // text, which finishes the search.
        if (t.substr(i, 4) == "<!--") {
            const std::size_t e = t.find("-->", i + 4);
            i = e == std::string_view::npos ? t.size() : e + 3;
            continue;
        }
        if (t.substr(i, 9) == "<![CDATA[") {
            const std::size_t e = t.find("]]>", i + 9);
            i = e == std::string_view::npos ? t.size() : e + 3;
            continue;
        }
        // the tag's end, outside quoted values
        std::size_t e = i + 1;
        // Holds the quote that opened the value; only the same character closes it, so an
        // apostrophe inside double quotes is plain text.
        char quote = 0;
        for (; e < t.size(); ++e) {
            const char c = t[e];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        // A tag cut off by the end of the text is ignored; the elements found so far are still
        // returned.
        if (e >= t.size())
            break;
        const char erstes = i + 1 < t.size() ? t[i + 1] : 0;
        if (erstes == '?' || erstes == '!') {
        } else if (erstes == '/') {
            // The names are not compared: an end tag closes the innermost open element, as in
            // well-formed XML, and a surplus one is ignored.
            if (!offen.empty())
                offen.pop_back();
        } else if (t[e - 1] != '/') {
            // The name reaches up to the first blank, slash or ">" and keeps its namespace prefix,
            // so the end tag written later matches: `<gml:x a="1">` gives "gml:x".
            std::size_t n = i + 1;
            while (n < e && !std::strchr(" \t\r\n/>", t[n]))
                ++n;
            offen.emplace_back(t.substr(i + 1, n - i - 1));
        }
        i = e + 1;
    }
    return offen;
}

}  // namespace

QString AusdünnenAusgabe(const QString& eingabe) { return eingabe + QStringLiteral("_Ausdünnen.xml"); }

// Gives the type names of the list in file order. An unreadable file and one without any CR LF
// both give an empty list, so the caller cannot tell them apart from a list without entries.
QStringList ReduktionslisteLesen(const QString& pfad)
{
    QStringList typen;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return typen;
    const QString text = VonAnsi(f.readAll());
    // only what a CR LF ends counts
    const qsizetype letzte = text.lastIndexOf(QStringLiteral("\r\n"));
    // Text after the last CR LF is dropped: "+A", CR LF, "+B" yields just "A".
    if (letzte < 0)
        return typen;
    const QStringView inhalt = QStringView(text).left(letzte);
    // With "<=" an empty content still gets one pass, which finds an empty line and skips it;
    // `ende + 2` then moves past the end and stops the loop.
    for (qsizetype anfang = 0; anfang <= inhalt.size();) {
        qsizetype ende = inhalt.indexOf(u"\r\n", anfang);
        if (ende < 0)
            ende = inhalt.size();
        const QStringView zeile = inhalt.mid(anfang, ende - anfang);
        anfang = ende + 2;
        // An asterisk anywhere in the line, not just at its start, drops the whole line.
        if (zeile.contains(QLatin1Char('*')))
            continue;
        // The blanks at both ends counted and cut once, not one at a time from the front.
        qsizetype a = 0, e = zeile.size();
        while (a < e && zeile[a] == QLatin1Char(' '))
            ++a;
        while (e > a && zeile[e - 1] == QLatin1Char(' '))
            --e;
        if (e == a)
            continue;
        // "  +AX_Flurstueck " has a = 2 and e = 16, so the 13 characters from position 3 are
        // taken.
        typen << zeile.mid(a + 1, e - a - 1).toString();   // the first character marks the entry
    }
    return typen;
}

// Copies the header, then the objects whose type is listed, and finally closes the elements the
// header left open. The file is written through Ausgabedatei and takes its final name only after
// all of that succeeded.
Ergebnis XMLAusdünnen(const QString& eingabe, const QStringList& typen, const Rückmeldung& r)
{
    Ergebnis e;
    const QString wrapper = NASObjektElement(eingabe, &e.fehler);
    if (wrapper.isEmpty())
        return e;
    e.objektElement = wrapper;
    // Both the list and the object's type are lowered, so upper and lower case make no difference
    // when they are compared.
    QSet<QString> liste;
    for (const QString& t : typen)
        liste.insert(t.toLower());
    const QString ausgabe = AusdünnenAusgabe(eingabe);
    Ausgabedatei aus;
    if (!aus.Öffnen(ausgabe, &e.fehler))
        return e;

    std::vector<std::string> offen;
    // The callback returns false for a failed write as well as for a cancelled run; this flag
    // keeps the first case apart so that it gets its own message below.
    bool schreibfehler = false;
    long long n = 0;
    auto stand = [&] {
        return QStringLiteral("ALKIS-XML-Ausdünnen: ") + QString::number(e.objekte) + QStringLiteral(" Objekte übernommen, ") +
               QString::number(e.übersprungen) + QStringLiteral(" Objekte übersprungen");
    };
    const bool ok = BlöckeEinlesen(
        eingabe, wrapper,
        [&](const Block& b) {
            bool w = true;
            if (b.art == BlockArt::Kopf) {
                // a header cut off before an object in the same line still ends its line
                const bool mitEnde = b.text.size() >= 2 && b.text.substr(b.text.size() - 2) == "\r\n";
                w = aus.Schreiben(b.text) && (mitEnde || b.text.empty() || aus.Schreiben("\r\n"));
                // Kept until the end, when these names are written as end tags in reverse order: a
                // header opening a and then b is finished by "</b>" and "</a>".
                offen = OffeneElemente(b.text);
            } else if (b.art == BlockArt::Objekt) {
                // text between objects is not copied: the object from its own start line on
                const std::string_view objekt = b.text.substr(b.objektAnfang);
                const std::string typ = ObjektTyp(objekt);
                if (liste.contains(QString::fromUtf8(typ.data(), qsizetype(typ.size())).toLower())) {
                    ++e.objekte;
                    w = aus.Schreiben(objekt) && aus.Schreiben("\r\n");
                } else {
                    ++e.übersprungen;
                }
            }
            if (!w) {
                schreibfehler = true;
                return false;
            }
            // Counts every block, copied or skipped, so the display and the cancel check keep
            // coming even through long stretches without a listed type.
            if (++n % 10000 == 0) {
                if (r.label)
                    r.label(stand());
                if (r.ereignisse)
                    r.ereignisse();
                if (r.abbrechen && r.abbrechen()) {
                    e.abgebrochen = true;
                    return false;
                }
            }
            return true;
        },
        &e.fehler);
    // No end tags are written in these cases; the unfinished temporary file is removed when `aus`
    // goes out of scope.
    if (!ok || e.abgebrochen)
        return e;
    // what the copied header left open, innermost first
    for (auto it = offen.rbegin(); it != offen.rend() && !schreibfehler; ++it)
        schreibfehler = !(aus.Schreiben("</") && aus.Schreiben(*it) && aus.Schreiben(">\r\n"));
    // Covers a failure in the callback as well as one while writing the end tags.
    if (schreibfehler) {
        e.fehler = QStringLiteral("Die Datei ") + PfadText(ausgabe) + QStringLiteral(" kann nicht geschrieben werden");
        return e;
    }
    if (!aus.Übernehmen(&e.fehler))
        return e;
    // The callback refreshes the label only at every 10000th block, so the final counts have to be
    // shown once more.
    if (r.label)
        r.label(stand());
    e.ok = true;
    e.ausgabe = ausgabe;
    if (r.log)
        r.log(QStringLiteral(", XML-Datei nach ") + PfadText(ausgabe) + QStringLiteral(" erzeugt"));
    return e;
}

}  // namespace naswerkzeuge
