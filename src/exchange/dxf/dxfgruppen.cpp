// The entity groups of the DXF export: lines and arcs, texts, points, polylines and
// hatches, each a walk over its staging table in the order the drawing needs.
#include "common/text.h"
#include "common/zahl.h"
#include "exchange/dxf/dxfexport_intern.h"
#include "exchange/dxf/dxfspalten.h"
#include "geometry/bogen.h"
#include "geometry/linien.h"
#include "geometry/schraffur.h"

#include <cmath>
#include <exception>
#include <vector>

#include "common/zahlbytes.h"

namespace {

// Counts the whole table even when the group walks only a part of it. The line and point groups
// need the number just for the bar; the text and outline groups also use it to end early on an
// empty table.
int Anzahl(Datenbank& db, const char* tabelle)
{
    return int(db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM ") + Bezeichner(QString::fromLatin1(tabelle))).Ganzzahl());
}

// Progress of a group at row i of its whole table: the window hears of it only from a group
// that runs on its own thread; a part beside it notes where the window would have heard.
void Fortschritt(DXFLauf& l, const DXFGruppenZiel& z, qint64 i)
{
    // Only row numbers divisible by 100 reach the display, so after row 250 it still shows 200. A
    // row that its group skips before this call shows nothing, even if its number is such a
    // hundred.
    if (i % 100 != 0)
        return;
    if (z.mitFenster) {
        l.f->Text(l.Statistik());
        l.f->Balken1(int(i));
        l.Ereignisse();
    } else if (z.stand) {
        // Relaxed order is enough here: the number is a progress value on its own and no other
        // data is handed over with it.
        z.stand->gezeigt.store(i, std::memory_order_relaxed);
    }
}

// The group's counter is row i of its whole table.
void Zählen(std::atomic<int>& zähler, const DXFGruppenZiel& z, qint64 i)
{
    // The counter is set to the row number, not incremented. Parts running side by side would
    // overwrite each other in the shared counter, so a part with a `stand` keeps its number there
    // instead.
    if (z.stand)
        z.stand->zähler.store(i, std::memory_order_relaxed);
    else
        zähler = int(i);
}

void Beginn(DXFLauf& l, const DXFGruppenZiel& z, int n, int gruppe)
{
    if (!z.mitFenster)
        return;
    // The maximum has to come before any value, because the window clamps each value to the
    // maximum it has at that moment. A negative n leaves the maximum as it is.
    if (n >= 0)
        l.f->Balken1Maximum(n);
    l.f->Balken1(0);
    l.f->Balken2(gruppe);
}

// Builds the record name for a failure message, "LI" and "17" giving "LI17". The groups wrap the
// call in a lambda, so no text is built until somebody calls that lambda.
QString Satz(const char* art, std::string_view nr)
{
    return QString::fromLatin1(art) + QString::fromUtf8(nr.data(), qsizetype(nr.size()));
}

// The names the groups write, in the file's form, made once per group.
struct Namen
{
    DXFName n(const char* s) { return DXFName(QString::fromLatin1(s)); }
};

// One line record: zero, one or two entities by object code and sub-code.
class Linien
{
public:
    explicit Linien(DXFBytes& aus) : aus(aus) {}

    // Reads the row by column position, so the order must match the SELECT in DXFLinienGruppe: 0
    // to 4 are LI, Layer, EbeneArt, Radius and Richtung, 5 to 8 are Y and X of the first and then
    // of the second point. Both end points must exist; the caller has already skipped rows without
    // them.
    void Satz(const Anweisung& a, DXFCodes& codes)
    {
        const std::string_view li = DXFRoh(a, 0);
        auto satz = [&] { return ::Satz("LI", li); };
        const DXFName& layer = codes.Layer(DXFRoh(a, 1));
        const auto [ebene, art] = codes.EbeneArt(DXFRoh(a, 2));
        const std::string_view radiusText = DXFRoh(a, 3);
        // An empty radius stays 0, which means a straight line. Text that is no plain number is
        // read by Val, and any nonzero result must then still pass the strict DXFZahlRoh below,
        // which gets the record's name.
        double radius = 0;
        if (!radiusText.empty() && !DXFZahlSchnell(radiusText, &radius))
            radius = Val(QString::fromUtf8(radiusText.data(), qsizetype(radiusText.size())));
        // Y is the Rechtswert and X the Hochwert throughout, so Y is handed on first and becomes
        // the horizontal coordinate of the drawing.
        const double y1 = a.Zahl(5), x1 = a.Zahl(6), y2 = a.Zahl(7), x2 = a.Zahl(8);
        KreisbogenWert bogen{};
        if (radius != 0) {
            DXFZahlRoh(radiusText, "Radius", satz);
            const int seite = GanzzahlGeradeInt(DXFZahlRoh(DXFRoh(a, 4), "Richtung", satz));
            // The side comes from Richtung alone; a negative radius must not move the centre.
            bogen = KreisbogenMittelpunktWinkel(y1, x1, y2, x2, std::fabs(radius), seite);
        }
        const int farbe = 7;
        // Draws the record where it lies and on its own layer: a line for radius 0, otherwise the
        // arc whose centre and angles were computed above. `bogen` holds only zeros for a straight
        // line and must not be used there.
        auto plain = [&](const DXFName& linientyp) {
            if (radius == 0)
                DXFLine(aus, layer, linientyp, farbe, y1, x1, y2, x2);
            else
                DXFArc(aus, layer, linientyp, farbe, bogen.Mittelpunkt.Rechtswert, bogen.Mittelpunkt.Hochwert,
                       std::fabs(radius), bogen.Startwinkel, bogen.Endwinkel);
        };
        // Draws a parallel to the connection of the two end points at distance d, on a fixed layer
        // instead of the record's own.
        auto versetzt = [&](const DXFName& lay, const DXFName& typ, double d) {
            const KoordLinie s = ParalleleLinie(y1, x1, y2, x2, d);
            DXFLine(aus, lay, typ, farbe, s.Anfang.Rechtswert, s.Anfang.Hochwert, s.Ende.Rechtswert, s.Ende.Hochwert);
        };
        // Ebene picks the branch and Art the line type or the offset. Ebene 1 with Art 233 gives
        // one entity in place, while Art 1837 gives two parallels at 0.8 and 0.7. An Ebene that no
        // branch names writes nothing, although its row has already been counted.
        if (ebene == 1 || ebene == 2 || ebene == 21 || ebene == 62) {
            switch (art) {
            case 233: plain(flstgrenze); break;
            case 236: versetzt(gemarkungsgrenze, gemarkunggrenze, 0.5); break;
            case 237: versetzt(flurgrenze, flurgrenze, 0.5); break;
            case 215: versetzt(gemeindegrenze, gemeindegrenze, 0.5); break;
            case 219: versetzt(kreisgrenze, kreisgrenze, 0.5); break;
            case 1837:
                versetzt(bovGrenzen, bovgrenze, 0.8);
                versetzt(bovGrenzen, bovgrenze, 0.7);
                break;
            case -11: versetzt(sonstBesondere, flstgrenze, 0.5); break;
            default: plain(continuous);
            }
        } else if (ebene == 11) {
            plain(art == 1013 ? gebaeude : continuous);
        } else if (ebene == 81) {
            plain(art == 251    ? gelaende
                  : art == 253  ? nutzungsart
                  : art == 1401 ? bodenschaetzung
                                : continuous);
        } else if (ebene == 510) {
            plain(continuous);
        }
    }

private:
    DXFBytes& aus;
    // Must stay ahead of the names below: members are initialised in the order of their
    // declaration, and those initialisers call n_.
    Namen n_;
    // Layer names and line types share this list. FLURGRENZE serves as both, whereas
    // GEMARKUNGSGRENZE is used as a layer and GEMARKUNGGRENZE as a line type, so these two cannot
    // be swapped for each other.
    const DXFName flstgrenze = n_.n("FLSTGRENZE"), continuous = n_.n("CONTINUOUS"), gebaeude = n_.n("GEBAEUDE"),
                  gelaende = n_.n("GELAENDE"), nutzungsart = n_.n("NUTZUNGSART"), bodenschaetzung = n_.n("BODENSCHAETZUNG"),
                  gemarkungsgrenze = n_.n("GEMARKUNGSGRENZE"), gemarkunggrenze = n_.n("GEMARKUNGGRENZE"),
                  flurgrenze = n_.n("FLURGRENZE"), gemeindegrenze = n_.n("GEMEINDEGRENZE"),
                  kreisgrenze = n_.n("KREISGRENZE"), bovGrenzen = n_.n("BOV-GRENZEN"), bovgrenze = n_.n("BOVGRENZE"),
                  sonstBesondere = n_.n("SONST_BESONDERE_FLSTGRENZE");
};

// The order is fixed by the DXF format: the vertices belong to the POLYLINE before them, and
// SEQEND ends their sequence.
void PunkteSchreiben(DXFBytes& aus, const std::vector<KoordPunkt>& p, const DXFName& layer, const DXFName& typ)
{
    DXFPolyline(aus, layer, typ, 7);
    for (const KoordPunkt& k : p)
        DXFVertex(aus, layer, typ, 7, k.Rechtswert, k.Hochwert);
    DXFSeqend(aus, layer, typ, 7);
}

// The chords of the arc from `s` over its middle `m` to the staged end (y, x), as the outline
// takes them: every point of the three-point chain "S M E" after its first, each read back
// from its 15-digit text (the intermediate points twice, as the chain holds them).
void BogenAnhängen(std::vector<KoordPunkt>& punkte, const KoordPunkt& s, const KoordPunkt& m, std::string_view y,
                   std::string_view x, double pfeilhöhe)
{
    // Both coordinates must be plain numbers for the direct way. If either is not, neither is used
    // and the text route at the end takes over.
    double ey = 0, ex = 0;
    if (DXFZahlSchnell(y, &ey) && DXFZahlSchnell(x, &ex)) {
        // The buffer is kept between arcs to save allocations. It exists once per thread because
        // parts of the outline group can run at the same time.
        static thread_local std::vector<KoordPunkt> zwischen;
        const KoordPunkt p1{ZahlTextGelesen(s.Rechtswert), ZahlTextGelesen(s.Hochwert)};
        const KoordPunkt p2{ZahlTextGelesen(m.Rechtswert), ZahlTextGelesen(m.Hochwert)};
        if (KreisbogenZwischenpunkte(p1, p2, {ey, ex}, pfeilhöhe, zwischen)) {
            for (const KoordPunkt& q : zwischen) {
                const KoordPunkt g{ZahlTextGelesen(q.Rechtswert), ZahlTextGelesen(q.Hochwert)};
                // Each intermediate point ends one chord and starts the next. Two intermediate
                // points a and b thus append a, a, b, b and then the end point; the start is
                // already in the list.
                punkte.push_back(g);
                punkte.push_back(g);
            }
            punkte.push_back({ZahlTextGelesen(ey), ZahlTextGelesen(ex)});
        } else {
            // Without intermediate points from the computation, the arc shrinks to two chords,
            // over its middle to its end.
            punkte.push_back(p2);
            punkte.push_back({ey, ex});
        }
        return;
    }
    // An end that is not a plain number goes through the chain text as it stands.
    const QString drei = QStringList{ZahlText(s.Rechtswert), ZahlText(s.Hochwert), ZahlText(m.Rechtswert),
                                     ZahlText(m.Hochwert), QString::fromUtf8(y.data(), qsizetype(y.size())),
                                     QString::fromUtf8(x.data(), qsizetype(x.size()))}
                             .join(QLatin1Char(' '));
    // Fields 3 and 4 of a chord are its end point. Its start is left out, since the list already
    // holds the point where the arc begins.
    const QStringList strecken = StreckenAusKoordinatenliste(KreisbogenAus3Punkten(drei, pfeilhöhe), QStringLiteral(" "));
    for (const QString& st : strecken)
        punkte.push_back({Val(TextFeld(st, 3, QStringLiteral(" "))), Val(TextFeld(st, 4, QStringLiteral(" ")))});
}

// Walks GGSCH outline by outline; `ausgabe` gets each finished outline with at least three
// points, its key, layer and hatch angle. The last outline is finished like every other.
template <class Ausgabe>
void UmringeWandern(DXFLauf& l, const DXFGruppenZiel& z, std::atomic<int>& zähler, Ausgabe ausgabe)
{
    // An outline is a run of neighbouring rows with the same key, so the rows must come in stored
    // order. BETWEEN includes both `von` and `bis`.
    Anweisung a = z.db.Vorbereiten(QStringLiteral(
        "SELECT \"SCH\", \"Layer\", \"Winkel\", \"Y\", \"X\" FROM \"GGSCH\" WHERE rowid BETWEEN ? AND ? ORDER BY rowid"));
    a.Binden(1, std::int64_t(z.von)).Binden(2, std::int64_t(z.bis));
    std::vector<KoordPunkt> punkte;
    std::string schlüssel, layer;
    double winkel = 0;
    bool bogen = false, erster = true;
    QString bogenSeite;
    double bogenRadius = 0;
    // Drops an outline of fewer than three points without a message. Resetting `bogen` keeps an
    // arc marker at the end of one outline from bending the first edge of the next.
    auto abschließen = [&] {
        if (punkte.size() >= 3)
            ausgabe(punkte, schlüssel, layer, winkel);
        punkte.clear();
        bogen = false;
    };
    // Starts from the rows before the part, so that numbers refer to the whole table: with
    // `vorher` at 1000 the first row is 1001.
    qint64 i = z.vorher;
    while (a.Schritt()) {
        ++i;
        Zählen(zähler, z, i);
        Fortschritt(l, z, i);
        const std::string_view sch = DXFRoh(a, 0);
        auto satz = [&] { return Satz("SCH", sch); };
        // `erster` is needed because an empty key in the first row would equal the still empty
        // `schlüssel`, and the layer would then not be read.
        if (erster || sch != schlüssel) {
            if (!erster)
                abschließen();
            // Key and layer are copied, as a view does not own its text and the outline lasts over
            // many rows. The layer is thus that of the outline's first row.
            schlüssel.assign(sch);
            layer.assign(DXFRoh(a, 1));
            erster = false;
        }
        // Set on every row, but only after a finished outline was handed out. An outline therefore
        // gets the angle of its own last row, not that of the row that begins the next one.
        winkel = DXFZahlRoh(DXFRoh(a, 2), "Winkel", satz);
        const std::string_view y = DXFRoh(a, 3), x = DXFRoh(a, 4);
        // Such a row is an arc marker, not a point: its Y field goes whole to BogenmittePunkt as
        // the side, and its X field is the radius. The arc runs from the last point to the point
        // in the next row.
        if (y.find("1e+") != std::string_view::npos) {
            bogen = true;
            bogenSeite = QString::fromUtf8(y.data(), qsizetype(y.size()));
            bogenRadius = DXFZahlRoh(x, "Radius", satz);
            continue;
        }
        const KoordPunkt e{DXFZahlRoh(y, "Y", satz), DXFZahlRoh(x, "X", satz)};
        // A marker ahead of the first point has no start to bend from, so the point is then added
        // like any other.
        if (bogen && !punkte.empty()) {
            bogen = false;
            // A copy, not a reference: BogenAnhängen adds to `punkte`, which may move its
            // elements.
            const KoordPunkt s = punkte.back();
            // Rounding the ratio to three places lets a half circle through despite small
            // coordinate errors. With radius 5, a chord of 10.004 gives 1.0004, rounded to 1, and
            // is an arc; a chord of 10.02 gives 1.002 and stays a chord.
            const double sehne = std::hypot(e.Rechtswert - s.Rechtswert, e.Hochwert - s.Hochwert);
            // An arc marker with no radius, or one below half the chord, is no arc: a chord.
            if (bogenRadius > 0 && sehne > 0 && RundenGerade(sehne / (2 * bogenRadius), 3) <= 1) {
                const KoordPunkt m = BogenmittePunkt(s.Rechtswert, s.Hochwert, e.Rechtswert, e.Hochwert, bogenRadius, bogenSeite);
                BogenAnhängen(punkte, s, m, y, x, l.optionen.pfeilhöhe);
                continue;
            }
        }
        bogen = false;
        punkte.push_back(e);
    }
    if (!erster)
        abschließen();
}

}  // namespace

void DXFLinienGruppe(DXFLauf& l, const DXFGruppenZiel& z)
{
    // Counting the whole table is spared for a part beside the window, which has no bar to set.
    if (z.mitFenster)
        Beginn(l, z, Anzahl(z.db, "GGLI"), 1);
    // The first point of each identifier: one search in the first-point table.
    Anweisung a = z.db.Vorbereiten(QStringLiteral(
        "SELECT li.\"LI\", li.\"Layer\", li.\"EbeneArt\", li.\"Radius\", li.\"Richtung\", p1.\"Y\", p1.\"X\", p2.\"Y\", p2.\"X\", "
        "p1.\"PK\", p2.\"PK\" FROM \"GGLI\" li "
        "LEFT JOIN \"GGPKErster\" p1 ON p1.\"PK\" = li.\"PK1\" "
        "LEFT JOIN \"GGPKErster\" p2 ON p2.\"PK\" = li.\"PK2\" "
        "WHERE li.rowid BETWEEN ? AND ? ORDER BY li.rowid"));
    a.Binden(1, std::int64_t(z.von)).Binden(2, std::int64_t(z.bis));
    Linien linien(z.aus);
    DXFCodes codes;
    qint64 i = z.vorher;
    while (a.Schritt()) {
        // Counts ahead of the check below, and the LEFT JOINs keep lines whose points are missing,
        // so i stays the row's place in the table. If the second of three lines lacks a point, the
        // counter goes from 1 to 3.
        ++i;
        // A line without both end points is no entity and leaves counter and display alone.
        if (a.IstNull(9) || a.IstNull(10))
            continue;
        Zählen(l.linien, z, i);
        Fortschritt(l, z, i);
        linien.Satz(a, codes);
    }
    if (z.mitFenster)
        l.Ereignisse();
}

void DXFTextGruppe(DXFLauf& l, const DXFGruppenZiel& z)
{
    // An empty table ends the group before Beginn, so the bars keep the state of the group before.
    // This group walks its whole table and takes no notice of `von` and `bis`.
    const int n = Anzahl(z.db, "GGTE");
    if (n == 0) {
        if (z.mitFenster)
            l.Ereignisse();
        return;
    }
    Beginn(l, z, n, 2);
    const DXFName stil(QStringLiteral("Calibri")), flst(QStringLiteral("AMTLTXT_FLURSTUECK"), true),
        null(QStringLiteral("0"), true), gebäude(QStringLiteral("AMTL_GEBAEUDE"), true),
        topo(QStringLiteral("TOPOGRAFIE_LK"), true), nichtamtl(QStringLiteral("NICHTAMTL_GEBAEUDE"), true),
        continuous(QStringLiteral("CONTINUOUS"));
    Anweisung a = z.db.Vorbereiten(
        QStringLiteral("SELECT \"TE\", \"EbeneArt\", \"Y\", \"X\", \"bY\", \"bX\", \"TX\", \"Winkel\" FROM \"GGTE\" ORDER BY rowid"));
    DXFCodes codes;
    DXFName inhalt;
    int i = 0;
    while (a.Schritt()) {
        ++i;
        Zählen(l.texte, z, i);
        Fortschritt(l, z, i);
        const std::string_view te = DXFRoh(a, 0);
        auto satz = [&] { return Satz("TE", te); };
        // Turns an angle of 400 units per circle, counted from the vertical, into degrees counted
        // the other way from the horizontal: 0 gives 90, 100 gives 0 and 200 gives -90. It is read
        // for each record, so a bad angle fails even a text that no branch below would write.
        const double r = RundenGerade(90 - 0.9 * DXFZahlRoh(DXFRoh(a, 7), "Winkel", satz), 6);
        const auto [ebene, art] = codes.EbeneArt(DXFRoh(a, 1));
        const std::string_view txRoh = DXFRoh(a, 6);
        const QString tx = QString::fromUtf8(txRoh.data(), qsizetype(txRoh.size()));
        auto text = [&](const DXFName& layer, double höhe, double dicke, double x, double y, const QString& t, int h, int v) {
            inhalt.Setzen(t);
            DXFText(z.aus, layer, 0, dicke, x, y, höhe, r, 1, 0, inhalt, stil, h, v);
        };
        // Swaps the names: the drawing's x is the staged Y and its y the staged X. It is called
        // inside the branches, so coordinates are checked only for texts that are written.
        auto xy = [&](double& x, double& y) {
            x = DXFZahlRoh(DXFRoh(a, 2), "Y", satz);
            y = DXFZahlRoh(DXFRoh(a, 3), "X", satz);
        };
        double x = 0, y = 0;
        if (ebene == 0) {
            xy(x, y);
            text(null, 0.5, 0.2, x, y, tx, 1, 0);
        } else if (ebene == 1 && art == 233) {
            xy(x, y);
            const QString t = TrimZeichen(tx, QStringLiteral(" "));
            const bool bruch = t.contains(QLatin1Char('_'));
            if (!bruch) {
                text(flst, 2, 0.2, x, y, t, 1, 0);
            } else {
                // The part before the first underscore stands above the fraction line, the second
                // part below it; anything after a further underscore is not used.
                const QString zähler = TextFeld(tx, 1, QStringLiteral("_"));
                const QString nenner = TextFeld(tx, 2, QStringLiteral("_"));
                const double m = qMax(zähler.size(), nenner.size());
                text(flst, 2, 0.2, x, y, zähler, 0, 1);
                // Parts of equal length both start at x; otherwise the lower one is shifted. For
                // "1234_12", m is 4 and the lower part starts at x + 2 - 0.75 = x + 1.25, while
                // the fraction line runs from x - 0.5 to x + 6.75.
                const double nx = zähler.size() == nenner.size() ? x : x + m / 2 - 0.75 * double(nenner.size() - 1);
                text(flst, 2, 0.2, nx, y - 0.5, nenner, 0, 3);
                DXFLine(z.aus, flst, continuous, 0, x - 0.5, y, x + 1.5 * (m + 0.5), y);
            }
            const double by = DXFZahlRoh(DXFRoh(a, 4), "bY", satz);
            const double bx = DXFZahlRoh(DXFRoh(a, 5), "bX", satz);
            // bY and bX are a second position. If it differs from the text's own, a line joins the
            // two, starting for a fraction at the left end of the fraction line. by is compared
            // with x and bx with y because of the swapped names.
            if (by != x || bx != y)
                DXFLine(z.aus, flst, continuous, 0, bruch ? x - 0.5 : x, y, by, bx);
        } else if (ebene == 1) {
            xy(x, y);
            text(flst, 2, 0.2, x, y, tx, 1, 0);
        } else if (ebene == 11) {
            xy(x, y);
            text(gebäude, 1.5, 0.2, x, y, tx, 1, 0);
        } else if (ebene == 81) {
            xy(x, y);
            text(topo, art == 5101 ? 1 : 2, 0.2, x, y, tx, 1, 0);
        } else if (ebene == 84) {
            xy(x, y);
            if (art == 1032)
                text(nichtamtl, 1, 0.2, x, y, tx, 1, 0);
            else
                text(topo, 3, 0.5, x, y, tx, 1, 0);
        }
    }
    if (z.mitFenster)
        l.Ereignisse();
}

void DXFPunktGruppe(DXFLauf& l, const DXFGruppenZiel& z)
{
    if (z.mitFenster)
        Beginn(l, z, Anzahl(z.db, "GGPK"), 3);
    const DXFName stil(QStringLiteral("Calibri")), s4(QStringLiteral("S4")), s3005(QStringLiteral("S3005")),
        s3073(QStringLiteral("S3073")), s3125(QStringLiteral("S3125")), aufnp(QStringLiteral("AMTLPKT_AUFNP"), true),
        aufnpText(QStringLiteral("AMTLTXT_AUFNP"), true), grenzp(QStringLiteral("AMTLPKT_GRENZP"), true),
        grenzpText(QStringLiteral("AMTLTXT_GRENZP"), true), gebäude(QStringLiteral("AMTLPKT_GEBAEUDE"), true),
        gebäudeText(QStringLiteral("AMTLTXT_GEBAEUDE"), true), nutzung(QStringLiteral("TATS_NUTZUNG_ALB"), true),
        sachPkt(QStringLiteral("SACHDATEN_PKT"), true);
    // Attribute rows (no PK) first, then by PK; equal keys in stored order.
    Anweisung a = z.db.Vorbereiten(QStringLiteral(
        "SELECT \"PK\", \"Nr\", \"EbeneArt\", \"Y\", \"X\", \"Sachdaten1\", \"Sachdaten2\", \"Sachdaten3\" FROM \"GGPK\" "
        "ORDER BY \"PK\", rowid"));
    const bool sach = l.optionen.mitSachdaten;
    DXFCodes codes;
    DXFName nummer, wert;
    auto q = [](std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
    int i = 0;
    while (a.Schritt()) {
        ++i;
        Zählen(l.punkte, z, i);
        Fortschritt(l, z, i);
        const std::string_view nr = DXFRoh(a, 1), code = DXFRoh(a, 2), ys = DXFRoh(a, 3), xs = DXFRoh(a, 4);
        const bool ohnePk = a.IstNull(0);
        // A row without PK has no identifier of its own, so a failure names it by the point number
        // it belongs to.
        auto satz = [&] { return ohnePk ? QStringLiteral("DA zu Punkt ") + q(nr) : Satz("PK", DXFRoh(a, 0)); };
        const auto [ebene, art] = codes.EbeneArt(code);
        const std::string_view s3 = DXFRoh(a, 7);
        // Comes before the choice of entity, so a row that draws nothing is still listed. `dat`
        // must be set whenever the run has attribute data.
        if (sach && !s3.empty())
            z.dat->Zeile(QStringList{q(nr), q(code), q(ys), q(xs), q(s3)}.join(QLatin1Char(';')));
        // Evaluated only where an entity is written, so a coordinate that is no number does not
        // fail a row that draws nothing.
        auto y = [&] { return DXFZahlRoh(ys, "Y", satz); };
        auto x = [&] { return DXFZahlRoh(xs, "X", satz); };
        const DXFName *layer = nullptr, *label = nullptr, *block = nullptr;
        bool punkt = false;
        // Only the first three branches go on to the drawing below the chain, and each sets
        // `layer` and `label` there. `block` stays null only together with `punkt`, which keeps it
        // from being dereferenced.
        if (ebene == 51 && art == 123) {
            block = &s4, layer = &aufnp, label = &aufnpText;
        } else if (ebene == 52 && (art == 119 || art == 8119 || art == 118 || art == 8118)) {
            // Art 118 takes S3005, 8118 takes S3073, and both 119 and 8119 take S3125.
            block = art == 118 ? &s3005 : art == 8118 ? &s3073 : &s3125;
            layer = &grenzp, label = &grenzpText;
        } else if (ebene == 52 && (art == 151 || art == 8151)) {
            punkt = true, layer = &gebäude, label = &gebäudeText;
        } else if (ebene == 21 && art == 1) {
            // Drawn at once and without a number label, even when point numbers are wanted.
            DXFPoint(z.aus, nutzung, 255, y(), x());
            continue;
        } else if (ebene == 21 || ebene == 51 || ebene == 52) {
            continue;
        } else {
            // Every other Ebene draws no point, at most its attribute texts: the first 1 to the
            // right and 1 below the position, the second 2 below. The second appears only with a
            // nonblank first one, and not if it is just "BEM=".
            if (sach && !TrimZeichen(q(DXFRoh(a, 5)), QStringLiteral(" ")).isEmpty()) {
                wert.Setzen(q(DXFRoh(a, 5)));
                DXFText(z.aus, sachPkt, 0, 0.1, y() + 1, x() - 1, 1, 0, 1, 1, wert, stil, 0, 0);
                const QString s2 = q(DXFRoh(a, 6));
                if (TrimZeichen(s2, QStringLiteral(" ")) != QLatin1String("BEM=")) {
                    wert.Setzen(s2);
                    DXFText(z.aus, sachPkt, 0, 0.1, y() + 1, x() - 2, 1, 0, 1, 1, wert, stil, 0, 0);
                }
            }
            continue;
        }
        if (punkt)
            DXFPoint(z.aus, *layer, 7, y(), x());
        else
            DXFInsert(z.aus, *layer, 7, *block, y(), x());
        if (l.optionen.mitPunktnummer) {
            DXFNameAusUtf8(nummer, nr);
            DXFText(z.aus, *label, 0, 0.1, y() + 1, x(), 1, 0, 1, 0, nummer, stil, 0, 0);
        }
    }
    if (z.mitFenster)
        l.Ereignisse();
}

namespace {

void SchraffurAnzeige(DXFLauf& l, int n)
{
    // The hatch lines came with their outlines; the display of the hatch walk is where that
    // walk ends: the bar back to 0 for the fifth group, then its last update. Until then the
    // hatch counter stays 0, as the hatches follow the polylines.
    l.f->Balken1(0);
    l.f->Balken2(5);
    // With n = 250 the display first shows 200, the last full hundred, and the counter then ends
    // at 250. Below 100 there is no such step. Like the other counters, this one counts rows, not
    // hatch lines.
    if (n >= 100) {
        l.schraffuren = n / 100 * 100;
        l.f->Text(l.Statistik());
        l.f->Balken1(l.schraffuren);
    }
    l.schraffuren = n;
}

}  // namespace

void DXFUmringGruppe(DXFLauf& l, const DXFGruppenZiel& z, DXFBytes& schraffurAus)
{
    const int n = Anzahl(z.db, "GGSCH");
    if (n == 0)
        return;
    Beginn(l, z, n, 4);
    const DXFName gebäude(QStringLiteral("GEBAEUDE_POLYLINE"), true), gebäudeTyp(QStringLiteral("GEBAEUDE")),
        flst(QStringLiteral("FLURSTUECKE_POLYLINE"), true), flstTyp(QStringLiteral("FLSTGRENZE")),
        schraffur(QStringLiteral("GEBAEUDE_SCHRAFFUR"), true);
    std::vector<KoordPunkt> mit0;
    // A hatch that cannot be computed fails the run only after the walk, as it would have
    // in a walk of its own after every outline.
    std::exception_ptr schraffurFehler;
    // Parcels get an outline only, buildings an outline and a hatch, and other layers nothing. The
    // two kinds of output go to separate sinks, because the hatch lines arise during the walk but
    // follow all outlines in the drawing.
    UmringeWandern(l, z, l.polylinien, [&](const std::vector<KoordPunkt>& p, const std::string& schlüssel,
                                           const std::string& layer, double winkel) {
        if (layer == "FLURSTUECKE") {
            PunkteSchreiben(z.aus, p, flst, flstTyp);
            return;
        }
        if (layer != "AMTL_GEBAEUDE")
            return;
        PunkteSchreiben(z.aus, p, gebäude, gebäudeTyp);
        // After the first failure the remaining outlines are still written, but no further hatch
        // is computed, so the first failure is the one reported.
        if (schraffurFehler)
            return;
        // The corners start at index 1 behind a filler point, and the result is likewise read from
        // index 1.
        mit0.clear();
        mit0.push_back({0, 0});
        mit0.insert(mit0.end(), p.begin(), p.end());
        try {
            const std::vector<KoordLinie> linien =
                SchraffurBerechnen(mit0, QString::fromUtf8(schlüssel.data(), qsizetype(schlüssel.size())), winkel, false);
            for (size_t k = 1; k < linien.size(); ++k)
                DXFLine(schraffurAus, schraffur, gebäudeTyp, 7, linien[k].Anfang.Rechtswert, linien[k].Anfang.Hochwert,
                        linien[k].Ende.Rechtswert, linien[k].Ende.Hochwert);
        } catch (...) {
            // Kept instead of thrown, so that a bad record later in the walk, which throws at
            // once, takes precedence over the hatch.
            schraffurFehler = std::current_exception();
        }
    });
    if (schraffurFehler) {
        // With a place to leave the failure, the function returns normally and the caller has to
        // look there. Without a failure that place is not touched, so it must be null beforehand.
        if (!z.schraffurFehler)
            std::rethrow_exception(schraffurFehler);
        *z.schraffurFehler = schraffurFehler;
    }
    if (z.mitFenster)
        SchraffurAnzeige(l, n);
}

