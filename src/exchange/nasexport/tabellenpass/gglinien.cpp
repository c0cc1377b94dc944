/*
 * Turns a record's arcs, rings and positions into numbered line records, in two steps.
 * GGLinienVorbereiten parses the geometry, computes the vertices' keys and looks up their points,
 * all into GGLinienDaten; GGLinienSchreiben later assigns the numbers and writes the text. A
 * failure while parsing is not raised at once but kept with its place, and the writing raises it
 * when it gets there, after the lines that come before it. GGLinienSchritt::Datensatz runs both
 * steps for a single record.
 */
#include "gglinien.h"

#include "exchange/nasexport/ggschluessel.h"
#include "exchange/nasexport/ggzerlegen.h"

#include "common/zitat.h"
#include "common/codepage.h"
#include "common/text.h"
#include "geometry/bogen.h"
#include "geometry/ringe.h"

namespace {

// For these two tables the whole `position` is read as one polyline; it is not split at ";", and
// the ring fields are not looked at.
bool GrenzeOderLeitung(const QString& t)
{
    return t == QLatin1String("AX_BesondereFlurstuecksgrenze") || t == QLatin1String("AX_Leitung");
}

// The values of an arc or of a blank-separated text, as MehrfachLeerzeichenEntfernen,
// trimmed() and split(' ') give them.
QStringList Teile(std::string_view text)
{
    thread_local std::vector<std::string_view> teile;
    QStringList w;
    // The pieces are copied into strings at once. A blank text gives a single empty piece, which
    // the arc loop recognises by its empty joined text.
    if (GGBlankTeile(text, teile)) {
        for (std::string_view t : teile)
            w << QString::fromLatin1(t.data(), qsizetype(t.size()));
        return w;
    }
    return MehrfachLeerzeichenEntfernen(GGText(text)).trimmed().split(QLatin1Char(' '));
}

// Whether some part of a position (parts separated by ";") holds two pairs or more, an even
// number of values: only such a text draws lines where the record has no ring.
bool HatLinien(std::string_view position)
{
    for (char c : position)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' ' || c == ';'))
            return true;   // the text form decides
    std::size_t werte = 0;
    bool inWert = false;
    // Runs one step past the end with a ";" supplied, so the last part is tested like the others.
    // In "1 2;3 4 5 6" the first part has two values and the second four, so the answer is true.
    for (std::size_t i = 0; i <= position.size(); ++i) {
        const char c = i < position.size() ? position[i] : ';';
        if (c == ';') {
            if (werte >= 4 && werte % 2 == 0)
                return true;
            werte = 0;
            inWert = false;
        } else if (c == ' ') {
            inWert = false;
        } else if (!inWert) {
            inWert = true;
            ++werte;
        }
    }
    return false;
}

// The lines of a record that has no ring, whatever its table: each part of its `position`
// (parts separated by ";") that holds two pairs or more is one polyline, as a pipeline's
// position is. A point, a height or a point with height holds fewer or an odd number of
// values and draws nothing.
void LinienAusPosition(const QString& position, GGRinge& linien)
{
    for (const QString& teil : position.split(QLatin1Char(';'))) {
        const QString t = MehrfachLeerzeichenEntfernen(teil).trimmed();
        // Once the blanks are collapsed, the values number one more than the blanks: "1 2 3 4" has
        // three blanks and four values.
        const qsizetype werte = t.isEmpty() ? 0 : t.count(QLatin1Char(' ')) + 1;
        if (werte < 4 || werte % 2 != 0)
            continue;
        for (const KoordPunkt& p : KoordStringZuPunkte(t, QStringLiteral(" ")))
            linien.punkte.push_back(p);
        linien.ende.push_back(std::uint32_t(linien.punkte.size()));
    }
}

// Appends all points to the shared list `ecken` and records each ring as a half-open range in it.
// With `ecken` empty, rings of 4 and 5 points become [0, 4) and [4, 9). Indices stay valid while
// the list grows, and d.schlüssel and d.punkte later use the same ones. Numbering restarts at 1
// with each call, so outer and inner rings count separately.
void ZügeAnhängen(const GGRinge& r, GGZugArt art, GGLinienDaten& d, std::vector<KoordPunkt>& ecken)
{
    for (std::size_t i = 0; i < r.Anzahl(); ++i) {
        GGLinienZug z;
        z.art = art;
        z.nummer = int(i) + 1;
        z.von = std::uint32_t(ecken.size());
        ecken.insert(ecken.end(), r.punkte.begin() + r.Anfang(i), r.punkte.begin() + r.ende[i]);
        z.bis = std::uint32_t(ecken.size());
        d.züge.push_back(z);
    }
}

}  // namespace

void GGLinienDaten::Leeren()
{
    // The same object serves record after record; a flag or error left over would be taken for one
    // of the next record.
    bögen.clear();
    züge.clear();
    schlüssel.clear();
    punkte.clear();
    linienobjekt = false;
    nurBögen = false;
    fehlerort = Fehlerort::Keiner;
    fehler.Leeren();
}

// Looks for each code anywhere in the text and returns the first hit in the order listed here, not
// in the order of the text: "3000,7106" gives 7106. 0 means none was found.
int GGGrenzart(const QString& art)
{
    for (int k : {7104, 7106, 7107, 7003, 3000})
        if (art.contains(QString::number(k)))
            return k;
    return 0;
}

// Reads arcs first, then the segments' ranges, then the keys and points of the vertices. Each
// stage returns on failure with `fehlerort` set, so later parts of `d` may be empty; the writing
// must check `fehlerort` before it uses them.
void GGLinienVorbereiten(const QString& tabelle, const GGFelder& f, const GGPunktIndex& punkte, GGLinienTeil teil,
                         GGLinienDaten& d)
{
    d.Leeren();
    using F = GGFeldname;
    const bool nurLinienobjekt = teil == GGLinienTeil::NurLinienobjekt;
    auto fehler = [&](GGLinienDaten::Fehlerort ort) {
        d.fehlerort = ort;
        d.fehler.Setzen();
    };
    // Arcs: start, middle and end point.
    try {
        const std::string_view bogenText = f.Text(F::bogen, GGFehlend::Leer, GGNull::Fehler);
        for (std::size_t anfang = 0; anfang < bogenText.size();) {
            std::size_t ende = bogenText.find(';', anfang);
            if (ende == std::string_view::npos)
                ende = bogenText.size();
            const std::string_view roh = bogenText.substr(anfang, ende - anfang);
            // Advanced before the checks below, so that skipped parts move on as well.
            anfang = ende + 1;
            if (roh.empty())
                continue;
            const QStringList w = Teile(roh);
            GGLinienBogen b;
            b.text = w.join(QLatin1Char(' '));
            if (b.text.isEmpty())
                continue;
            // Six values are the three points the keys are built from; any further ones are kept
            // in the text but do not enter the keys.
            if (w.size() < 6)
                throw DBFehler(9, QStringLiteral("Bogen mit weniger als sechs Werten: ") + Zitat(b.text));
            b.anfang = GGSchluesselAus(GGZahl(w[0]), GGZahl(w[1]));
            b.mitte = GGSchluesselAus(GGZahl(w[2]), GGZahl(w[3]));
            b.ende = GGSchluesselAus(GGZahl(w[4]), GGZahl(w[5]));
            // Radius and side come back in one text, separated by a comma.
            const QString rs = BogenRadiusRichtung(b.text);
            GGAnsiAnhängen(b.radius, rs.section(QLatin1Char(','), 0, 0));
            GGAnsiAnhängen(b.seite, rs.section(QLatin1Char(','), 1, 1));
            GGAnsiAnhängen(b.kennung, BogenRadiusKennung(b.text));
            // Only start and end point are written in the line record. The middle point serves to
            // recognise the arc among the vertices, so its key is enough.
            b.pkAnfang = punkte.Finden(b.anfang);
            b.pkEnde = punkte.Finden(b.ende);
            d.bögen.push_back(std::move(b));
        }
    } catch (...) {
        // Arcs read before the failing one stay in d.bögen: if the third is bad, two are still
        // written before the error is raised.
        fehler(GGLinienDaten::Fehlerort::Bögen);
        return;
    }

    // Straight segments.
    thread_local GGRinge ringe;
    thread_local std::vector<KoordPunkt> ecken;
    ecken.clear();
    try {
        if (GrenzeOderLeitung(tabelle)) {
            if (nurLinienobjekt) {
                // In the closing pass these tables add nothing, as they are no line objects in the
                // sense used below.
                d.nurBögen = true;
                return;
            }
            const QString pos = GGText(f.Text(F::position, GGFehlend::Leer, GGNull::Fehler));
            ringe.Leeren();
            for (const KoordPunkt& p : KoordStringZuPunkte(MehrfachLeerzeichenEntfernen(pos).trimmed(), QStringLiteral(" ")))
                ringe.punkte.push_back(p);
            ringe.ende.push_back(std::uint32_t(ringe.punkte.size()));
            ZügeAnhängen(ringe, GGZugArt::Polylinie, d, ecken);
        } else {
            // For this table `position` takes the place of the outer ring, and there is no inner
            // one.
            const bool kante = tabelle == QLatin1String("AX_Gelaendekante");
            const std::string_view außen = f.Text(kante ? F::position : F::außen, GGFehlend::Leer, GGNull::Fehler);
            const std::string_view innen = kante ? std::string_view() : f.Text(F::innen, GGFehlend::Leer, GGNull::Fehler);
            const bool präsentation = tabelle.startsWith(QLatin1String("AP_"));
            if (!kante && !präsentation && GGLeer(außen) && GGLeer(innen)) {
                const std::string_view position = f.Text(F::position, GGFehlend::Leer, GGNull::Fehler);
                if (HatLinien(position)) {
                    ringe.Leeren();
                    LinienAusPosition(GGText(position), ringe);
                    // Set from the lines really found, because HatLinien also answers true for
                    // texts it cannot judge. The flag is set even in the pass that leaves line
                    // objects out, while the ranges are added only in the others.
                    d.linienobjekt = ringe.Anzahl() > 0;
                    if (teil != GGLinienTeil::OhneLinienobjekt)
                        ZügeAnhängen(ringe, GGZugArt::Polylinie, d, ecken);
                }
            }
            // Any record but a line object has nothing for the closing pass (a line object
            // has no ring, so what follows adds nothing to its lines).
            if (nurLinienobjekt && d.züge.empty()) {
                d.nurBögen = true;
                return;
            }
            try {
                // An empty outer text still gives one ring with a single point; as it has fewer
                // than two points, it is neither looked up nor written.
                GGRingeLesen(außen, ringe);
                ZügeAnhängen(ringe, GGZugArt::Außen, d, ecken);
                if (!GGLeer(innen)) {
                    GGRingeLesen(innen, ringe);
                    ZügeAnhängen(ringe, GGZugArt::Innen, d, ecken);
                }
            } catch (const KoordFehler& k) {
                // Converted here so that the error kept in `d` is a DBFehler, like the arc error
                // above.
                throw DBFehler(9, k.meldung);
            }
        }
    } catch (...) {
        // d.züge may already hold ranges while d.schlüssel is still empty. The writing raises the
        // error before it reaches them.
        fehler(GGLinienDaten::Fehlerort::Züge);
        return;
    }

    // The vertices' keys and points, in the order the writing meets them; a line or ring of
    // fewer than two points is passed over unread.
    d.schlüssel.resize(ecken.size());
    d.punkte.assign(ecken.size(), 0);
    for (const GGLinienZug& z : d.züge) {
        if (z.bis - z.von < 2)
            continue;
        for (std::uint32_t i = z.von; i < z.bis; ++i) {
            try {
                d.schlüssel[i] = GGSchluesselAus(ecken[i].Rechtswert, ecken[i].Hochwert);
            } catch (...) {
                fehler(GGLinienDaten::Fehlerort::Ecke);
                // The vertex index lets the writing stop at the first segment that touches this
                // vertex. Vertices after it have no key or point.
                d.fehler.ort = i;
                return;
            }
            d.punkte[i] = punkte.Finden(d.schlüssel[i]);
        }
    }
}

namespace {

void PunktAnhängen(std::string& z, std::uint32_t p)
{
    // 0 stands for a vertex without a point.
    if (p == 0)
        z += "-1";
    else
        GGZahlAnhängen(z, qint64(p));
}

}  // namespace

// `linienNr` is the next free number and is advanced for each line written, arcs first. Since
// `anzahl` grows with it, the record's lines are exactly von to von + anzahl - 1. If an error is
// raised, the lines before it are already in `aus` and their numbers are used up.
void GGLinienSchreiben(const GGLinienDaten& d, std::string_view tabelle, std::string_view code, GGLinienTeil teil,
                       qint64* linienNr, GGZeilen& aus, QString* schritt, GGLinien& erg)
{
    using Ort = GGLinienDaten::Fehlerort;
    auto setzeSchritt = [&](const QString& s) {
        if (schritt)
            *schritt = s;
    };
    erg.von = *linienNr;
    erg.anzahl = 0;
    erg.umriss.clear();
    std::string& z = aus.bytes;

    setzeSchritt(QStringLiteral("Linien mit Radius"));
    // The closing pass writes no arcs, but d.bögen is still needed below to leave out their
    // chords.
    if (teil != GGLinienTeil::NurLinienobjekt) {
        for (const GGLinienBogen& b : d.bögen) {
            if (&b == &d.bögen.front()) {
                z += "* ";
                z += tabelle;
                z += ", Angabe Radius";
                aus.Ende();
            }
            z += "LI";
            GGZahlAnhängen(z, (*linienNr)++);
            z += ": PK=";
            PunktAnhängen(z, b.pkAnfang);
            z += ",PK=";
            PunktAnhängen(z, b.pkEnde);
            z += ',';
            z += code;
            z += ',';
            z += b.radius;
            z += ',';
            z += b.seite;
            z += ",,0,0,,,,000000";
            aus.Ende();
            ++erg.anzahl;
        }
    }
    if (d.fehlerort == Ort::Bögen)
        d.fehler.Werfen();

    setzeSchritt(QStringLiteral("Linien ohne Radius"));
    if (d.fehlerort == Ort::Züge)
        d.fehler.Werfen();
    if (d.nurBögen)
        return;
    for (const GGLinienZug& zug : d.züge) {
        // Must match the test in GGLinienVorbereiten: ranges this short were given no keys.
        if (zug.bis - zug.von < 2)
            continue;
        z += "* ";
        z += tabelle;
        if (zug.art != GGZugArt::Polylinie) {
            z += ", ";
            GGZahlAnhängen(z, zug.nummer);
            z += zug.art == GGZugArt::Außen ? ".Umring <exterior>" : ".Umring <interior>";
        }
        aus.Ende();
        const bool ring = zug.art != GGZugArt::Polylinie;
        const bool umriss = zug.art != GGZugArt::Innen;
        bool segment = false;
        for (std::uint32_t i = zug.von; i + 1 < zug.bis; ++i) {
            // With a bad vertex 2, segment 0-1 is still written and segment 1-2 raises the error.
            // The test on `i` itself catches a bad first vertex, which no earlier segment touches.
            if (d.fehlerort == Ort::Ecke && (d.fehler.ort == i || d.fehler.ort == i + 1))
                d.fehler.Werfen();
            const GGSchluessel& a = d.schlüssel[i];
            const GGSchluessel& b = d.schlüssel[i + 1];
            // Neighbours with the same key would make a line without length; they use up no
            // number.
            if (a == b)
                continue;
            // Set before the arc test, so a ring made of arc chords alone is still closed in the
            // outline.
            segment = true;
            bool übergangen = false;
            // A vertex that is an arc's middle point belongs to two chords, and both are left out
            // because the arc has its own line. For vertices v0 to v4 with an arc over v1, v2, v3,
            // the chord v1-v2 adds nothing, v2-v3 adds v1 and the arc, and v3-v4 adds v3, so the
            // outline reads v0, v1, arc, v3.
            for (std::size_t k = 0; k < d.bögen.size(); ++k) {
                const GGLinienBogen& bg = d.bögen[k];
                if (bg.mitte == a) {
                    // The chord from the middle point on stands for the arc. A ring that
                    // starts at the middle point has no point before it: the arc's own
                    // start point is the one before.
                    if (umriss) {
                        erg.umriss.push_back({i > zug.von ? d.schlüssel[i - 1] : bg.anfang, -1});
                        erg.umriss.push_back({GGSchluessel{}, int(k)});
                    }
                    setzeSchritt(bg.text);
                    übergangen = true;
                    break;
                }
                if (bg.mitte == b) {
                    übergangen = true;
                    break;
                }
            }
            if (übergangen)
                continue;
            if (umriss)
                erg.umriss.push_back({a, -1});
            z += "LI";
            GGZahlAnhängen(z, (*linienNr)++);
            z += ": PK=";
            PunktAnhängen(z, d.punkte[i]);
            z += ",PK=";
            PunktAnhängen(z, d.punkte[i + 1]);
            z += ',';
            z += code;
            z += ",,,,0,0,,,,000000";
            aus.Ende();
            ++erg.anzahl;
        }
        // Repeats the first vertex to close the ring. Polylines are not closed, and inner rings do
        // not enter the outline at all.
        if (segment && umriss && ring)
            erg.umriss.push_back({d.schlüssel[zug.von], -1});
    }
}

// An entry is either an arc, when `bogen` is an index into d.bögen, or a vertex, when it is
// negative. An arc entry carries an empty key, so `bogen` has to be tested first. `d` must be the
// data the outline was written from.
void GGUmrissText(const GGLinienDaten& d, const GGUmrissEintrag& e, std::string& ziel)
{
    if (e.bogen >= 0) {
        ziel += "1e+";
        ziel += d.bögen[std::size_t(e.bogen)].kennung;
        return;
    }
    GGMillimeterAnhängen(e.schlüssel.rechts, ziel);
    ziel += ',';
    GGMillimeterAnhängen(e.schlüssel.hoch, ziel);
}

GGLinienErgebnis GGLinienSchritt::Datensatz(const QString& tabelle, const ::Datensatz& rs, const QString& code,
                                            qint64* linienNr, const std::function<void(const QString&)>& zeile,
                                            QString* schritt, GGLinienTeil teil)
{
    GGFelder f;
    GGFelderAus(rs, f);
    GGLinienDaten d;
    GGLinienVorbereiten(tabelle, f, punkte_, teil, d);
    GGZeilen aus;
    GGLinien l;
    std::string t, c;
    GGAnsiAnhängen(t, tabelle);
    GGWertAnhängen(c, code);
    // The writing runs inside this call, so `l` is complete only afterwards.
    GGZeilenWeitergeben(aus, [&] { GGLinienSchreiben(d, t, c, teil, linienNr, aus, schritt, l); }, zeile);
    GGLinienErgebnis e;
    // The numbers are rebuilt from the first one and the count: von = 17 and anzahl = 3 give 17,
    // 18 and 19.
    for (qint64 i = 0; i < l.anzahl; ++i)
        e.linien << QString::number(l.von + i);
    for (const GGUmrissEintrag& u : l.umriss) {
        std::string s;
        GGUmrissText(d, u, s);
        e.umriss << QString::fromLatin1(s.data(), qsizetype(s.size()));
    }
    // Tells that the record has arcs, even in the closing pass, where none of them is written.
    e.mitBogen = !d.bögen.empty();
    e.linienobjekt = d.linienobjekt;
    return e;
}
