// The entity groups of the DXF export: lines and arcs, texts, points, polylines and
// hatches, each a walk over its staging table in the order the drawing needs.
#include "common/text.h"
#include "common/zahl.h"
#include "exchange/dxf/dxfexport_intern.h"
#include "exchange/dxf/dxfobjekte.h"
#include "geometry/bogen.h"
#include "geometry/linien.h"
#include "geometry/schraffur.h"

#include <cmath>
#include <vector>

namespace {

int Anzahl(DXFLauf& l, const char* tabelle)
{
    return int(l.db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM ") + Bezeichner(QString::fromLatin1(tabelle))).Ganzzahl());
}

void Fortschritt(DXFLauf& l, int i)
{
    if (i % 100 == 0) {
        l.f->Text(l.Statistik());
        l.f->Balken1(i);
        l.Ereignisse();
    }
}

// One line record: zero, one or two entities by object code and sub-code.
void DXFLinieAusGGLI(DXFLauf& l, const Anweisung& a, const QString& satz)
{
    const QString layer = a.Text(1);
    int ebene = 0, art = 0;
    DXFEbeneArt(a.Text(2), ebene, art);
    const double radius = Val(a.Text(3));
    const double y1 = DXFZahl(a.Text(5), QStringLiteral("PK1y"), satz);
    const double x1 = DXFZahl(a.Text(6), QStringLiteral("PK1x"), satz);
    const double y2 = DXFZahl(a.Text(7), QStringLiteral("PK2y"), satz);
    const double x2 = DXFZahl(a.Text(8), QStringLiteral("PK2x"), satz);
    KreisbogenWert bogen{};
    if (radius != 0) {
        DXFZahl(a.Text(3), QStringLiteral("Radius"), satz);
        const int seite = int(GanzzahlGerade(DXFZahl(a.Text(4), QStringLiteral("Richtung"), satz)));
        // The side comes from Richtung alone; a negative radius must not move the centre.
        bogen = KreisbogenMittelpunktWinkel(y1, x1, y2, x2, std::fabs(radius), seite);
    }
    const int farbe = 7;
    auto plain = [&](const QString& linientyp) {
        if (radius == 0)
            l.Schreiben(DXFLine(layer, linientyp, farbe, y1, x1, y2, x2));
        else
            l.Schreiben(DXFArc(layer, linientyp, farbe, bogen.Mittelpunkt.Rechtswert, bogen.Mittelpunkt.Hochwert,
                               std::fabs(radius), bogen.Startwinkel, bogen.Endwinkel));
    };
    auto versetzt = [&](const char* lay, const char* typ, double d) {
        const KoordLinie s = ParalleleLinie(y1, x1, y2, x2, d);
        l.Schreiben(DXFLine(QString::fromLatin1(lay), QString::fromLatin1(typ), farbe, s.Anfang.Rechtswert,
                            s.Anfang.Hochwert, s.Ende.Rechtswert, s.Ende.Hochwert));
    };
    if (ebene == 1 || ebene == 2 || ebene == 21 || ebene == 62) {
        switch (art) {
        case 233: plain(QStringLiteral("FLSTGRENZE")); break;
        case 236: versetzt("GEMARKUNGSGRENZE", "GEMARKUNGGRENZE", 0.5); break;
        case 237: versetzt("FLURGRENZE", "FLURGRENZE", 0.5); break;
        case 215: versetzt("GEMEINDEGRENZE", "GEMEINDEGRENZE", 0.5); break;
        case 219: versetzt("KREISGRENZE", "KREISGRENZE", 0.5); break;
        case 1837:
            versetzt("BOV-GRENZEN", "BOVGRENZE", 0.8);
            versetzt("BOV-GRENZEN", "BOVGRENZE", 0.7);
            break;
        case -11: versetzt("SONST_BESONDERE_FLSTGRENZE", "FLSTGRENZE", 0.5); break;
        default: plain(QStringLiteral("CONTINUOUS"));
        }
    } else if (ebene == 11) {
        plain(art == 1013 ? QStringLiteral("GEBAEUDE") : QStringLiteral("CONTINUOUS"));
    } else if (ebene == 81) {
        plain(art == 251    ? QStringLiteral("GELAENDE")
              : art == 253  ? QStringLiteral("NUTZUNGSART")
              : art == 1401 ? QStringLiteral("BODENSCHAETZUNG")
                            : QStringLiteral("CONTINUOUS"));
    } else if (ebene == 510) {
        plain(QStringLiteral("CONTINUOUS"));
    }
}

void PunkteSchreiben(DXFLauf& l, const std::vector<KoordPunkt>& p, const QString& layer, const QString& typ)
{
    l.Schreiben(DXFPolyline(layer, typ, 7));
    for (const KoordPunkt& k : p)
        l.Schreiben(DXFVertex(layer, typ, 7, k.Rechtswert, k.Hochwert));
    l.Schreiben(DXFSeqend(layer, typ, 7));
}

// Walks GGSCH outline by outline; `ausgabe` gets each finished outline with at least three
// points, its layer and hatch angle. The last outline is finished like every other.
template <class Ausgabe>
void UmringeWandern(DXFLauf& l, int& zähler, Ausgabe ausgabe)
{
    Anweisung a = l.db.Vorbereiten(QStringLiteral("SELECT \"SCH\", \"Layer\", \"Winkel\", \"Y\", \"X\" FROM \"GGSCH\" ORDER BY \"id\""));
    std::vector<KoordPunkt> punkte;
    QString schlüssel, layer;
    double winkel = 0;
    bool bogen = false, erster = true;
    QString bogenSeite;
    double bogenRadius = 0;
    auto abschließen = [&] {
        if (punkte.size() >= 3)
            ausgabe(punkte, schlüssel, layer, winkel);
        punkte.clear();
        bogen = false;
    };
    int i = 0;
    while (a.Schritt()) {
        ++i;
        zähler = i;
        Fortschritt(l, i);
        const QString sch = a.Text(0);
        const QString satz = QStringLiteral("SCH%1").arg(sch);
        if (erster || sch != schlüssel) {
            if (!erster)
                abschließen();
            schlüssel = sch;
            layer = a.Text(1);
            erster = false;
        }
        winkel = DXFZahl(a.Text(2), QStringLiteral("Winkel"), satz);
        const QString y = a.Text(3), x = a.Text(4);
        if (y.contains(QLatin1String("1e+"))) {
            bogen = true;
            bogenSeite = y;
            bogenRadius = DXFZahl(x, QStringLiteral("Radius"), satz);
            continue;
        }
        const KoordPunkt e{DXFZahl(y, QStringLiteral("Y"), satz), DXFZahl(x, QStringLiteral("X"), satz)};
        if (bogen && !punkte.empty()) {
            bogen = false;
            const KoordPunkt s = punkte.back();
            const double sehne = std::hypot(e.Rechtswert - s.Rechtswert, e.Hochwert - s.Hochwert);
            // An arc marker with no radius, or one below half the chord, is no arc: a chord.
            if (bogenRadius > 0 && sehne > 0 && RundenGerade(sehne / (2 * bogenRadius), 3) <= 1) {
                const KoordPunkt m = BogenmittePunkt(s.Rechtswert, s.Hochwert, e.Rechtswert, e.Hochwert, bogenRadius, bogenSeite);
                const QString drei = QStringList{ZahlText(s.Rechtswert), ZahlText(s.Hochwert), ZahlText(m.Rechtswert),
                                                 ZahlText(m.Hochwert), y, x}
                                         .join(QLatin1Char(' '));
                const QStringList strecken =
                    StreckenAusKoordinatenliste(KreisbogenAus3Punkten(drei, l.optionen.pfeilhöhe), QStringLiteral(" "));
                for (const QString& st : strecken)
                    punkte.push_back({Val(TextFeld(st, 3, QStringLiteral(" "))), Val(TextFeld(st, 4, QStringLiteral(" ")))});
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

void DXFLinienGruppe(DXFLauf& l)
{
    const int n = Anzahl(l, "GGLI");
    l.f->Balken1Maximum(n);
    l.f->Balken1(0);
    l.f->Balken2(1);
    // The first point of each identifier, found through the index.
    Anweisung a = l.db.Vorbereiten(QStringLiteral(
        "SELECT li.\"LI\", li.\"Layer\", li.\"EbeneArt\", li.\"Radius\", li.\"Richtung\", p1.\"Y\", p1.\"X\", p2.\"Y\", p2.\"X\", "
        "p1.rowid, p2.rowid FROM \"GGLI\" li "
        "LEFT JOIN \"GGPK\" p1 ON p1.rowid = (SELECT rowid FROM \"GGPK\" WHERE \"PK\" = li.\"PK1\" ORDER BY \"PK\", rowid LIMIT 1) "
        "LEFT JOIN \"GGPK\" p2 ON p2.rowid = (SELECT rowid FROM \"GGPK\" WHERE \"PK\" = li.\"PK2\" ORDER BY \"PK\", rowid LIMIT 1) "
        "ORDER BY li.rowid"));
    int i = 0;
    while (a.Schritt()) {
        ++i;
        if (a.IstNull(9) || a.IstNull(10))
            continue;
        l.linien = i;
        Fortschritt(l, i);
        DXFLinieAusGGLI(l, a, QStringLiteral("LI%1").arg(a.Text(0)));
    }
    l.Ereignisse();
}

void DXFTextGruppe(DXFLauf& l)
{
    const int n = Anzahl(l, "GGTE");
    if (n == 0) {
        l.Ereignisse();
        return;
    }
    l.f->Balken1Maximum(n);
    l.f->Balken1(0);
    l.f->Balken2(2);
    const QString stil = QStringLiteral("Calibri");
    const QString flst = QStringLiteral("AMTLTXT_FLURSTUECK");
    Anweisung a = l.db.Vorbereiten(
        QStringLiteral("SELECT \"TE\", \"EbeneArt\", \"Y\", \"X\", \"bY\", \"bX\", \"TX\", \"Winkel\" FROM \"GGTE\" ORDER BY rowid"));
    int i = 0;
    while (a.Schritt()) {
        ++i;
        l.texte = i;
        Fortschritt(l, i);
        const QString satz = QStringLiteral("TE%1").arg(a.Text(0));
        const double r = RundenGerade(90 - 0.9 * DXFZahl(a.Text(7), QStringLiteral("Winkel"), satz), 6);
        int ebene = 0, art = 0;
        DXFEbeneArt(a.Text(1), ebene, art);
        const QString tx = a.Text(6);
        auto text = [&](const QString& layer, double höhe, double dicke, double x, double y, const QString& t, int h, int v) {
            l.Schreiben(DXFText(layer, 0, dicke, x, y, höhe, r, 1, 0, t, stil, h, v));
        };
        auto xy = [&](double& x, double& y) {
            x = DXFZahl(a.Text(2), QStringLiteral("Y"), satz);
            y = DXFZahl(a.Text(3), QStringLiteral("X"), satz);
        };
        double x = 0, y = 0;
        if (ebene == 0) {
            xy(x, y);
            text(QStringLiteral("0"), 0.5, 0.2, x, y, tx, 1, 0);
        } else if (ebene == 1 && art == 233) {
            xy(x, y);
            const QString t = TrimZeichen(tx, QStringLiteral(" "));
            const bool bruch = t.contains(QLatin1Char('_'));
            if (!bruch) {
                text(flst, 2, 0.2, x, y, t, 1, 0);
            } else {
                const QString zähler = TextFeld(tx, 1, QStringLiteral("_"));
                const QString nenner = TextFeld(tx, 2, QStringLiteral("_"));
                const double m = qMax(zähler.size(), nenner.size());
                text(flst, 2, 0.2, x, y, zähler, 0, 1);
                const double nx = zähler.size() == nenner.size() ? x : x + m / 2 - 0.75 * double(nenner.size() - 1);
                text(flst, 2, 0.2, nx, y - 0.5, nenner, 0, 3);
                l.Schreiben(DXFLine(flst, QStringLiteral("CONTINUOUS"), 0, x - 0.5, y, x + 1.5 * (m + 0.5), y));
            }
            const double by = DXFZahl(a.Text(4), QStringLiteral("bY"), satz);
            const double bx = DXFZahl(a.Text(5), QStringLiteral("bX"), satz);
            if (by != x || bx != y)
                l.Schreiben(DXFLine(flst, QStringLiteral("CONTINUOUS"), 0, bruch ? x - 0.5 : x, y, by, bx));
        } else if (ebene == 1) {
            xy(x, y);
            text(flst, 2, 0.2, x, y, tx, 1, 0);
        } else if (ebene == 11) {
            xy(x, y);
            text(QStringLiteral("AMTL_GEBAEUDE"), 1.5, 0.2, x, y, tx, 1, 0);
        } else if (ebene == 81) {
            xy(x, y);
            text(QStringLiteral("TOPOGRAFIE_LK"), art == 5101 ? 1 : 2, 0.2, x, y, tx, 1, 0);
        } else if (ebene == 84) {
            xy(x, y);
            if (art == 1032)
                text(QStringLiteral("NICHTAMTL_GEBAEUDE"), 1, 0.2, x, y, tx, 1, 0);
            else
                text(QStringLiteral("TOPOGRAFIE_LK"), 3, 0.5, x, y, tx, 1, 0);
        }
    }
    l.Ereignisse();
}

void DXFPunktGruppe(DXFLauf& l)
{
    const int n = Anzahl(l, "GGPK");
    l.f->Balken1Maximum(n);
    l.f->Balken1(0);
    l.f->Balken2(3);
    const QString stil = QStringLiteral("Calibri");
    // Attribute rows (no PK) first, then by PK; equal keys in stored order.
    Anweisung a = l.db.Vorbereiten(QStringLiteral(
        "SELECT \"PK\", \"Nr\", \"EbeneArt\", \"Y\", \"X\", \"Sachdaten1\", \"Sachdaten2\", \"Sachdaten3\" FROM \"GGPK\" "
        "ORDER BY \"PK\", rowid"));
    const bool sach = l.optionen.mitSachdaten;
    int i = 0;
    while (a.Schritt()) {
        ++i;
        l.punkte = i;
        Fortschritt(l, i);
        const QString nr = a.Text(1), code = a.Text(2), ys = a.Text(3), xs = a.Text(4);
        const QString satz = a.IstNull(0) ? QStringLiteral("DA zu Punkt %1").arg(nr) : QStringLiteral("PK%1").arg(a.Text(0));
        int ebene = 0, art = 0;
        DXFEbeneArt(code, ebene, art);
        const QString s3 = a.Text(7);
        if (sach && !s3.isEmpty())
            l.dat.Zeile(QStringList{nr, code, ys, xs, s3}.join(QLatin1Char(';')));
        auto y = [&] { return DXFZahl(ys, QStringLiteral("Y"), satz); };
        auto x = [&] { return DXFZahl(xs, QStringLiteral("X"), satz); };
        QString layer, label, block;
        bool punkt = false;
        if (ebene == 51 && art == 123) {
            block = QStringLiteral("S4"), layer = QStringLiteral("AMTLPKT_AUFNP"), label = QStringLiteral("AMTLTXT_AUFNP");
        } else if (ebene == 52 && (art == 119 || art == 8119 || art == 118 || art == 8118)) {
            block = art == 118 ? QStringLiteral("S3005") : art == 8118 ? QStringLiteral("S3073") : QStringLiteral("S3125");
            layer = QStringLiteral("AMTLPKT_GRENZP"), label = QStringLiteral("AMTLTXT_GRENZP");
        } else if (ebene == 52 && (art == 151 || art == 8151)) {
            punkt = true, layer = QStringLiteral("AMTLPKT_GEBAEUDE"), label = QStringLiteral("AMTLTXT_GEBAEUDE");
        } else if (ebene == 21 && art == 1) {
            l.Schreiben(DXFPoint(QStringLiteral("TATS_NUTZUNG_ALB"), 255, y(), x()));
            continue;
        } else if (ebene == 21 || ebene == 51 || ebene == 52) {
            continue;
        } else {
            if (sach && !TrimZeichen(a.Text(5), QStringLiteral(" ")).isEmpty()) {
                const QString sach_ = QStringLiteral("SACHDATEN_PKT");
                l.Schreiben(DXFText(sach_, 0, 0.1, y() + 1, x() - 1, 1, 0, 1, 1, a.Text(5), stil, 0, 0));
                if (TrimZeichen(a.Text(6), QStringLiteral(" ")) != QLatin1String("BEM="))
                    l.Schreiben(DXFText(sach_, 0, 0.1, y() + 1, x() - 2, 1, 0, 1, 1, a.Text(6), stil, 0, 0));
            }
            continue;
        }
        if (punkt)
            l.Schreiben(DXFPoint(layer, 7, y(), x()));
        else
            l.Schreiben(DXFInsert(layer, 7, block, y(), x()));
        if (l.optionen.mitPunktnummer)
            l.Schreiben(DXFText(label, 0, 0.1, y() + 1, x(), 1, 0, 1, 0, nr, stil, 0, 0));
    }
    l.Ereignisse();
}

void DXFPolylinienAusGGSCH(DXFLauf& l)
{
    const int n = Anzahl(l, "GGSCH");
    if (n == 0)
        return;
    l.f->Balken1Maximum(n);
    l.f->Balken1(0);
    l.f->Balken2(4);
    UmringeWandern(l, l.polylinien, [&](const std::vector<KoordPunkt>& p, const QString&, const QString& layer, double) {
        if (layer == QLatin1String("AMTL_GEBAEUDE"))
            PunkteSchreiben(l, p, QStringLiteral("GEBAEUDE_POLYLINE"), QStringLiteral("GEBAEUDE"));
        else if (layer == QLatin1String("FLURSTUECKE"))
            PunkteSchreiben(l, p, QStringLiteral("FLURSTUECKE_POLYLINE"), QStringLiteral("FLSTGRENZE"));
    });
}

void DXFSchraffurAusGGSCH(DXFLauf& l)
{
    const int n = Anzahl(l, "GGSCH");
    if (n == 0)
        return;
    l.f->Balken1(0);
    l.f->Balken2(5);
    UmringeWandern(l, l.schraffuren,
                   [&](const std::vector<KoordPunkt>& p, const QString& schlüssel, const QString& layer, double winkel) {
                       if (layer != QLatin1String("AMTL_GEBAEUDE"))
                           return;
                       std::vector<KoordPunkt> mit0;
                       mit0.reserve(p.size() + 1);
                       mit0.push_back({0, 0});
                       mit0.insert(mit0.end(), p.begin(), p.end());
                       const std::vector<KoordLinie> linien = SchraffurBerechnen(mit0, schlüssel, winkel);
                       for (size_t k = 1; k < linien.size(); ++k)
                           l.Schreiben(DXFLine(QStringLiteral("GEBAEUDE_SCHRAFFUR"), QStringLiteral("GEBAEUDE"), 7,
                                               linien[k].Anfang.Rechtswert, linien[k].Anfang.Hochwert,
                                               linien[k].Ende.Rechtswert, linien[k].Ende.Hochwert));
                   });
}
