/*
 * Writes the line records of one NAS record: the arcs of `gml:Arc` first, then each straight
 * segment of its rings or polylines. Coordinates become keys, and the keys are looked up in the
 * point index, which therefore has to hold the pairs before a record is processed; an unknown pair
 * is written as -1. Rings and polylines are first gathered as a list of `Zug` and then walked
 * segment by segment, where the arcs read before suppress the chords they replace. The caller's
 * running number moves on with each line written, and the same numbers are returned together with
 * the outline. Straight segments leave either as text through `zeile` or as bytes through the
 * sink, and both forms must give the same record.
 */
#include "gglinien.h"

#include "ggschluessel.h"

#include "common/codepage.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "exchange/grafbat_zeilen.h"
#include "geometry/bogen.h"
#include "geometry/ringe.h"

#include <charconv>
#include <optional>

namespace {

GGSchluessel Schluessel(double e, double n) { return GGSchluesselAus(e, n); }

// A column the table lacks reads as empty, so one routine serves tables with and without arcs or
// rings; a column that exists but holds Null ends the record with error 94.
QString Feldtext(const Datensatz& rs, const QString& feld)
{
    if (!rs.FeldVorhanden(feld))
        return QString();
    const Wert w = rs.Feld(feld);
    if (w.IstNull())
        throw DBFehler(94, QStringLiteral("Unzulässige Verwendung von Null (") + feld + QStringLiteral(")"));
    return w.Text();
}

// The middle key is what ring segments are compared with later; the text is kept for the radius
// and for the step name in an error message.
struct Bogen
{
    QString text;    // cleaned three-point text
    GGSchluessel anfang, mitte, ende;
};

// `radiusSeite` is "radius,side" and is split at the comma; for a straight line it is empty and
// both fields stay empty. The field order here is repeated byte for byte in `GeradeSchreiben`, so
// a change to one needs the same change to the other.
QString Linie(qint64 nr, const QString& pk1, const QString& pk2, const QString& code, const QString& radiusSeite)
{
    QString radius, seite;
    if (!radiusSeite.isEmpty()) {
        radius = radiusSeite.section(QLatin1Char(','), 0, 0);
        seite = radiusSeite.section(QLatin1Char(','), 1, 1);
    }
    return GrafbatSatz(QStringLiteral("LI"), nr,
                       {QStringLiteral("PK=") + pk1, QStringLiteral("PK=") + pk2, code, radius, seite, QString(),
                        QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), QString(), QStringLiteral("000000")});
}

// `umriss` tells whether the vertices enter the record's outline, which interior rings do not. The
// comment is more than output: its ending later decides whether the outline is closed.
struct Zug
{
    std::vector<KoordPunkt> punkte;
    QString kommentar;
    bool umriss;
};

// The lines of a record that has no ring, whatever its table: each part of its `position`
// (parts separated by ";") that holds two pairs or more is one polyline, as a pipeline's
// position is. A point, a height or a point with height holds fewer or an odd number of
// values and draws nothing.
void LinienAusPosition(const QString& tabelle, const QString& position, std::vector<Zug>& züge)
{
    for (const QString& teil : position.split(QLatin1Char(';'))) {
        const QString t = MehrfachLeerzeichenEntfernen(teil).trimmed();
        const qsizetype werte = t.isEmpty() ? 0 : t.count(QLatin1Char(' ')) + 1;
        // With single blanks the number of values is the blanks plus one: "1 2 3 4" has three
        // blanks, so four values and one segment, while "1 2 3" is passed over.
        if (werte < 4 || werte % 2 != 0)
            continue;
        züge.push_back({KoordStringZuPunkte(t, QStringLiteral(" ")), QStringLiteral("* ") + tabelle, true});
    }
}

void ZahlAnhängen(std::string& z, qint64 n)
{
    // A qint64 needs at most 20 characters with its sign. `to_chars` writes no terminator, so the
    // end comes from `r.ptr`.
    char puffer[24];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, n);
    z.append(puffer, r.ptr);
}

}  // namespace

// The order of the list decides, not the place in the text: a text with 3000 before 7106 still
// gives 7106.
int GGGrenzart(const QString& art)
{
    for (int k : {7104, 7106, 7107, 7003, 3000})
        if (art.contains(QString::number(k)))
            return k;
    return 0;
}

// Only a reference is kept, so the index must outlive this object.
GGLinienSchritt::GGLinienSchritt(const GGPunktIndex& punkte) : punkte_(punkte) {}

// The index gives 0 for a pair it does not hold, so point numbers start at 1.
QString GGLinienSchritt::Element(const GGSchluessel& schlüssel) const
{
    const std::uint32_t p = punkte_.Finden(schlüssel);
    return p == 0 ? QStringLiteral("-1") : QString::number(p);
}

void GGLinienSchritt::GeradeSchreiben(qint64 nr, const GGSchluessel& a, const GGSchluessel& b, const QString& code,
                                      const std::function<void(const QString&)>& zeile)
{
    if (!roh_) {
        zeile(Linie(nr, Element(a), Element(b), code, QString()));
        return;
    }
    // The converted code is kept between calls, since successive segments share it. The test for
    // empty bytes covers the first call, when an empty code would already equal the empty
    // `codeText_`.
    if (code != codeText_ || codeBytes_.empty()) {
        codeText_ = code;
        const QByteArray c = NachAnsi(GrafbatWert(code));
        codeBytes_.assign(c.constData(), std::size_t(c.size()));
    }
    satz_.assign("LI");
    ZahlAnhängen(satz_, nr);
    for (const GGSchluessel* s : {&a, &b}) {
        satz_ += s == &a ? ": PK=" : ",PK=";
        const std::uint32_t p = punkte_.Finden(*s);
        if (p == 0)
            satz_ += "-1";
        else
            ZahlAnhängen(satz_, p);
    }
    satz_ += ',';
    satz_ += codeBytes_;
    // These are the fields after the code in `Linie` with radius and side empty; the commas must
    // match its list.
    satz_ += ",,,,0,0,,,,000000";
    roh_(satz_.data(), satz_.size());
}

// `linienNr` is read and advanced without a test and must not be null, while `schritt` may be. The
// arcs have to be complete before the segments are walked, because each segment is checked against
// all of them.
GGLinienErgebnis GGLinienSchritt::Datensatz(const QString& tabelle, const ::Datensatz& rs, const QString& code,
                                            qint64* linienNr, const std::function<void(const QString&)>& zeile,
                                            QString* schritt, GGLinienTeil teil)
{
    GGLinienErgebnis erg;
    const bool nurLinienobjekt = teil == GGLinienTeil::NurLinienobjekt;
    auto setzeSchritt = [&](const QString& s) {
        if (schritt)
            *schritt = s;
    };

    // Arcs first, each one line with its radius.
    setzeSchritt(QStringLiteral("Linien mit Radius"));
    std::vector<Bogen> bögen;
    const QString bogenText = Feldtext(rs, QStringLiteral("gml:Arc"));
    for (const QString& roh : bogenText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        Bogen b;
        b.text = MehrfachLeerzeichenEntfernen(roh).trimmed();
        if (b.text.isEmpty())
            continue;
        const QStringList w = b.text.split(QLatin1Char(' '));
        // Three points need six numbers; further ones are accepted here and do not enter the keys.
        if (w.size() < 6)
            throw DBFehler(9, QStringLiteral("Bogen mit weniger als sechs Werten: ") + b.text);
        b.anfang = Schluessel(GGZahl(w[0]), GGZahl(w[1]));
        b.mitte = Schluessel(GGZahl(w[2]), GGZahl(w[3]));
        b.ende = Schluessel(GGZahl(w[4]), GGZahl(w[5]));
        // The closing pass only needs the arcs to leave their chords out; they are written.
        if (!nurLinienobjekt) {
            if (bögen.empty())
                zeile(QStringLiteral("* ") + tabelle + QStringLiteral(", Angabe Radius"));
            zeile(Linie(*linienNr, Element(b.anfang), Element(b.ende), code, BogenRadiusRichtung(b.text)));
            erg.linien << QString::number((*linienNr)++);
        }
        // Kept in the closing pass too, although nothing was written for it there: the segment
        // loop needs the middle point.
        bögen.push_back(b);
    }
    erg.mitBogen = !bögen.empty();

    // Straight segments.
    setzeSchritt(QStringLiteral("Linien ohne Radius"));
    std::vector<Zug> züge;
    try {
        // These two tables hold one line in `position`. It enters the outline but is not closed,
        // as its comment has no ring ending.
        if (tabelle == QLatin1String("AX_BesondereFlurstuecksgrenze") || tabelle == QLatin1String("AX_Leitung")) {
            if (nurLinienobjekt)
                return erg;
            const QString pos = Feldtext(rs, QStringLiteral("position"));
            züge.push_back({KoordStringZuPunkte(MehrfachLeerzeichenEntfernen(pos).trimmed(), QStringLiteral(" ")),
                            QStringLiteral("* ") + tabelle, true});
        } else {
            // For this table `position` takes the place of the exterior ring, and there is no
            // interior one.
            const bool kante = tabelle == QLatin1String("AX_Gelaendekante");
            const QString außen = Feldtext(rs, kante ? QStringLiteral("position") : QStringLiteral("gml:exterior"));
            const QString innen = kante ? QString() : Feldtext(rs, QStringLiteral("gml:interior"));
            // A presentation object's line (the leader of a label) is drawn by the text it
            // leads to, which takes both its ends; as a line of its own it would stand twice.
            const bool präsentation = tabelle.startsWith(QLatin1String("AP_"));
            if (!kante && !präsentation && außen.trimmed().isEmpty() && innen.trimmed().isEmpty()) {
                std::vector<Zug> linien;
                LinienAusPosition(tabelle, Feldtext(rs, QStringLiteral("position")), linien);
                // Reported in every mode, so that the table pass can tell that the record still
                // has lines to come.
                erg.linienobjekt = !linien.empty();
                if (teil != GGLinienTeil::OhneLinienobjekt)
                    züge = std::move(linien);
            }
            // Any record but a line object has nothing for the closing pass (a line object has
            // no ring, so what follows adds nothing to its lines).
            if (nurLinienobjekt && züge.empty())
                return erg;
            int k = 0;
            for (const KoordRing& r : KoordStringZuRing(außen, QStringLiteral(";"), QStringLiteral(" ")))
                züge.push_back({r.Punkte, QStringLiteral("* ") + tabelle + QStringLiteral(", ") + QString::number(++k) +
                                              QStringLiteral(".Umring <exterior>"), true});
            if (!innen.trimmed().isEmpty()) {
                k = 0;
                for (const KoordRing& r : KoordStringZuRing(innen, QStringLiteral(";"), QStringLiteral(" ")))
                    züge.push_back({r.Punkte, QStringLiteral("* ") + tabelle + QStringLiteral(", ") + QString::number(++k) +
                                                  QStringLiteral(".Umring <interior>"), false});
            }
        }
    } catch (const KoordFehler& f) {
        throw DBFehler(9, f.meldung);
    }

    for (const Zug& z : züge) {
        if (z.punkte.size() < 2)
            continue;
        zeile(z.kommentar);
        // The kind of line is read back from the comment's ending, so rewording the ring comments
        // would change which outlines are closed.
        const bool ring = z.kommentar.endsWith(QLatin1String("<exterior>")) || z.kommentar.endsWith(QLatin1String("<interior>")) ||
                          tabelle == QLatin1String("AX_Gelaendekante");
        bool segment = false;
        for (std::size_t i = 0; i + 1 < z.punkte.size(); ++i) {
            const GGSchluessel a = Schluessel(z.punkte[i].Rechtswert, z.punkte[i].Hochwert);
            const GGSchluessel b = Schluessel(z.punkte[i + 1].Rechtswert, z.punkte[i + 1].Hochwert);
            // Neighbouring points with the same key would give a line from a point to itself.
            if (a == b)
                continue;
            segment = true;
            bool übergangen = false;
            for (const Bogen& bg : bögen) {
                // Traced for a ring A, M, E with an arc over M: the segment A-M ends at the middle
                // and is dropped without an outline entry; M-E starts there and enters A's key
                // followed by the arc entry. E comes from the segment after it.
                if (bg.mitte == a) {
                    // The chord from the middle point on stands for the arc. A ring that
                    // starts at the middle point has no point before it: the arc's own
                    // start point is the one before.
                    if (z.umriss) {
                        erg.umriss << GGSchluesselText(
                            i > 0 ? Schluessel(z.punkte[i - 1].Rechtswert, z.punkte[i - 1].Hochwert) : bg.anfang);
                        erg.umriss << QStringLiteral("1e+") + BogenRadiusKennung(bg.text);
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
            if (z.umriss)
                erg.umriss << GGSchluesselText(a);
            GeradeSchreiben(*linienNr, a, b, code, zeile);
            erg.linien << QString::number((*linienNr)++);
        }
        // Each segment enters only its start, so a square A, B, C, D, A has given A B C D by now
        // and the first vertex closes it. A ring whose points all coincide has no segment and adds
        // nothing.
        if (segment && z.umriss && ring)
            erg.umriss << GGSchluesselText(Schluessel(z.punkte[0].Rechtswert, z.punkte[0].Hochwert));
    }
    return erg;
}
