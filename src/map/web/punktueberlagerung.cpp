/*
 * Draws points of the point database over the map and keeps the rendered overlay between builds.
 * PunktOptionenÜbernehmen copies the window's choices into the shared state and forgets the drawn
 * extent when the look changes, so it has to run before PunktÜberlagerungZeichnen. That function
 * queries the database only in view 0 and only when MapBBox differs from the remembered extent.
 * Views 1 and 2 draw list rows straight onto the map. Unless labels are set free, the kept picture
 * is finally merged into the map.
 */
#include "map/web/punktueberlagerung.h"

#include "common/ereignisse.h"

#include <QFileInfo>

#include "common/global.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "geometry/bildkoord.h"
#include "imaging/farbe/farbanpassung.h"
#include "map/kartenzustand.h"
#include "map/zeichnen/punkte.h"
#include "pointdb/darstellung.h"
#include "pointdb/punktdb.h"

PunktÜberlagerungZustand& PunktÜberlagerung()
{
    // One state for the whole program, created at the first call, so the kept picture and extent
    // last from build to build.
    static PunktÜberlagerungZustand z;
    return z;
}

QString PunktAbfrageSql(const QString& tabelle)
{
    // `y_utm` holds the easting and `x_utm` the northing. The six placeholders are filled by
    // position from PunktAbfrageWerte, so both must change together. The casts make the comparison
    // numeric for columns stored as text, and points exactly on a bound are left out. A table name
    // cannot be bound as a value, so it goes through Bezeichner.
    return QStringLiteral("SELECT * FROM ") + Bezeichner(tabelle) +
           QStringLiteral(" WHERE ((CAST(y_utm AS REAL) > ? AND CAST(y_utm AS REAL) < ?) OR (CAST(y_utm AS REAL) > ? AND "
                          "CAST(y_utm AS REAL) < ?)) AND CAST(x_utm AS REAL) > ? AND CAST(x_utm AS REAL) < ? ORDER BY rev_pnr");
}

std::vector<double> PunktAbfrageWerte(const QString& epsg, const QString& xmin, const QString& ymin, const QString& xmax,
                                      const QString& ymax)
{
    // Point files store the easting with its zone in front, as one digit (Gauss-Krüger,
    // "3412300") or as two (UTM, "33412300"): both forms of the zone are asked for.
    const QString z1 = epsg.right(1), z2 = epsg.right(2);
    // The zone is put in front as text before the conversion: EPSG "25833" and a bound of 412300.5
    // give 3412300.5 and 33412300.5.
    const QString x1 = KommaZuPunkt(xmin), x2 = KommaZuPunkt(xmax);
    return {Val(z1 + x1), Val(z1 + x2), Val(z2 + x1), Val(z2 + x2), Val(KommaZuPunkt(ymin)), Val(KommaZuPunkt(ymax))};
}

QString PunktFortschritt(long long k, long long anzahl, bool kürzen)
{
    // With thinning the caller gets here only for k = 1, 11, 21 and so on, none of them a multiple
    // of 1000, hence 1001. At k = 1001 of 5005 the text says 20% and, through k - 1, 1000 points.
    // An empty text means nothing to report, and a total of 0 never reaches the division.
    if (anzahl <= 0 || k % (kürzen ? 1001 : 1000) != 0)
        return QString();
    const QString p = ZahlText(RundenKaufmännisch(double(k) * 100 / double(anzahl), 0));
    return QStringLiteral("Visualisierung zu ") + p + QStringLiteral("% mit ") + QString::number(kürzen ? k - 1 : k) +
           QStringLiteral(" Punkten fertiggestellt");
}

namespace {

// A text shorter than six characters stays whole.
QString Letzte6(const QString& t, bool sechs) { return sechs ? t.right(6) : t; }

std::uint32_t Farbe(const QString& t) { return std::uint32_t(GanzzahlAbgeschnitten(Val(t))); }

}  // namespace

void PunktOptionenÜbernehmen(const PunktZustand& q, PunktÜberlagerungZustand& z)
{
    PunktÜberlagerungOptionen& o = z.optionen;
    o.visualisierung = q.QGISVisualisierung;
    // With no table chosen, the previous one stays in force.
    if (!q.ComboTabl.isEmpty())
        o.tabelle = q.ComboTabl;
    o.beschriftung = q.comboBeschriftung;
    o.fontTransparent = q.QGISFontTransparent;
    o.txtFreigestellt = q.QGISTxtFreigestellt;
    o.neuZeichnenBeiÄnderung = q.QGISDatenNeuzeichnenBeiMapÄnderung;
    o.kürzen = q.QGISDatenKürzen;
    o.nurMitNachweis = q.PunktNurMitNachweis;
    o.fontBeschriftung = q.QGISFontBeschriftung;
    o.punktvektorfarbe = q.QGISPunktvektorfarbe ? 1 : 0;
    o.sechsstellig = q.QGISVisualisierung6stellig;
    o.punktvektorform = q.QGISPunktvektorform;
    o.vektGrößer = q.QGISVektGrößer;
    o.vektorAb = q.QGIStxtVektorAb;
    o.vektorBis = q.QGIStxtPunktvektorfarbe;
    o.transparenz = q.QGISTransparenzPunktvektorfarbe;
    o.textfarbe = q.QGISTextfarbe;
    o.füllung = q.QGISFontFüllungWert;
    o.größe = q.QGISPunktGröße;
    o.beschreibungPfad = q.QGISBeschreibungPfad;

    o.gridZeilen = q.listenZeilen;
    // Pairs field names with cells up to the shorter list; a field left out later reads as an
    // empty text.
    auto zeile = [&q](const QStringList& zellen) {
        QMap<QString, QString> r;
        for (qsizetype i = 0; i < q.listenFelder.size() && i < zellen.size(); ++i)
            r.insert(q.listenFelder[i], zellen[i]);
        return r;
    };
    o.markiert.clear();
    for (const QStringList& m : q.markierteZeilen)
        o.markiert.push_back(zeile(m));
    // Without a current row, view 2 draws nothing.
    if (q.aktuelleZeile.isEmpty())
        o.aktuell.reset();
    else
        o.aktuell = zeile(q.aktuelleZeile);

    o.linienZeichnen = q.chkQGISLinienZeichnen;
    if (!z.linienRaster)
        z.linienRaster = std::make_shared<DataGrid>();
    DataGrid& g = *z.linienRaster;
    // The grid is made once and keeps its columns; only its rows are refilled on each call.
    if (g.SpaltenAnzahl() == 0)
        for (const char* s : {"Y", "X", "Linie", "Style", "Breite", "Farbe"})
            g.SpalteHinzufügen(s, s, 600);
    g.ZeilenLeeren();
    for (const LinienZeile& l : q.linien) {
        const int r = g.ZeileHinzufügen();
        g.SetzeZelle(r, "Y", l.y);
        g.SetzeZelle(r, "X", l.x);
        g.SetzeZelle(r, "Linie", l.linie);
        g.SetzeZelle(r, "Style", l.style);
        g.SetzeZelle(r, "Breite", l.breite);
        g.SetzeZelle(r, "Farbe", l.farbe);
    }
    // A plain pointer into the grid that `z.linienRaster` owns, valid only as long as that grid is
    // kept.
    o.linien = &g;
    const auto& farben = QGISTextfarben();
    o.linienfarben.assign(farben.begin(), farben.end());

    // Whatever changes how the kept overlay looks renders it anew; the list's selection only
    // matters for the views that draw it.
    QStringList stand{QString::number(o.visualisierung), o.tabelle, o.beschriftung, o.textfarbe,
                      QString::number(o.füllung), QString::number(o.größe), QString::number(o.punktvektorfarbe),
                      o.vektorAb, o.vektorBis, QString::number(o.transparenz), o.beschreibungPfad,
                      QString::number(int(o.fontTransparent) | int(o.txtFreigestellt) << 1 | int(o.kürzen) << 2 |
                                      int(o.nurMitNachweis) << 3 | int(o.fontBeschriftung) << 4 |
                                      int(o.sechsstellig) << 5 | int(o.punktvektorform) << 6 | int(o.vektGrößer) << 7 |
                                      int(o.neuZeichnenBeiÄnderung) << 8)};
    // The separator keeps neighbouring values apart, so "1" and "23" do not compare equal to "12"
    // and "3". A new option that changes the look must join this list, and a new switch needs a
    // bit of its own, or the kept overlay stays in its old look.
    const QString neu = stand.join(QLatin1Char('\x1f'));
    // An empty extent on the window's side asks for a fresh drawing even when no option changed.
    if (neu != z.optionenStand || q.QGISBBoxGezeichnet.isEmpty())
        z.QGISBBoxGezeichnet.clear();
    z.optionenStand = neu;
}

void PunktÜberlagerungZeichnen(Zeichenbild& karte, PunktÜberlagerungZustand& z, const QString& datenbank, bool geladen,
                               const std::function<void(const QString&)>& warten, bool demo)
{
    // Reset before the early return, so that a call without a database reports 0 points.
    z.gezeichnet = 0;
    if (datenbank.isEmpty() || !geladen)
        return;
    const PunktÜberlagerungOptionen& o = z.optionen;
    const int w = karte.Leinwand().width(), h = karte.Leinwand().height();
    PunktOptionen p;
    p.Einrichtung = -1;
    p.Fett = true;
    p.Schriftname = QStringLiteral("MS Sans Serif");
    p.Schriftgröße = 9;
    p.Füllfarbe = p.Stiftfarbe = QString::number(Farbe(o.textfarbe));
    p.TextTransparent = o.fontTransparent;
    p.Füllstil = o.füllung;
    p.Symbolradius = o.größe;
    p.OhneBeschriftung = !o.fontBeschriftung;

    const bool neu = MapBBox != z.QGISBBoxGezeichnet;
    if (neu || z.PicDummyQGSI.size() != QSize(w, h)) {
        // White is the empty state of the overlay, because the merge at the end treats white as
        // transparent.
        z.PicDummyQGSI = QImage(w, h, QImage::Format_RGB32);
        z.PicDummyQGSI.fill(Qt::white);
    }
    if (o.txtFreigestellt || !o.neuZeichnenBeiÄnderung)
        z.QGISBBoxGezeichnet.clear();
    Zeichenbild verdeckt(w, h);
    verdeckt.BackColor = 0xFFFFFF;
    // Drawing starts from the kept picture, so a call without a query carries the earlier points
    // on.
    verdeckt.setPicture(Picture(z.PicDummyQGSI));
    const bool mitDb = o.visualisierung == 0 && o.gridZeilen > 0 && neu;

    if (mitDb) {
        Datenbank db = Datenbank::Öffnen(datenbank, true);
        if (DAO_FieldExists(db, o.tabelle, QStringLiteral("y_utm"))) {
            ++z.abfragen;
            const bool mitSpalte = DAO_FieldExists(db, o.tabelle, o.beschriftung);
            // Reads the shared extent, so AusdehnungÜbernehmen must have stored this build's
            // bounds first.
            const std::vector<double> werte = PunktAbfrageWerte(EPSG, MapXMin, MapYMin, MapXMax, MapYMax);
            if (warten)
                warten(QStringLiteral("SQL-Anfrage Visualisierung, bitte warten!   "));
            DoEvents();
            long long anzahl = 0;
            {
                // The total is needed up front for the percentage; the block ends this statement
                // before the points are read.
                Anweisung n = db.Vorbereiten(QStringLiteral("SELECT COUNT(*) FROM (") + PunktAbfrageSql(o.tabelle) +
                                             QLatin1Char(')'));
                for (size_t i = 0; i < werte.size(); ++i)
                    n.Binden(int(i) + 1, werte[i]);
                if (n.Schritt())
                    anzahl = n.Text(0).toLongLong();
            }
            Anweisung a = db.Vorbereiten(PunktAbfrageSql(o.tabelle));
            for (size_t i = 0; i < werte.size(); ++i)
                a.Binden(int(i) + 1, werte[i]);
            int spalteY = -1, spalteX = -1, spalteVat = -1, spalteLink = -1, spalteB = -1;
            long long k = 0;
            while (a.Schritt()) {
                // Columns are looked up once, at the first row. The tests are separate because the
                // label column may itself be one of the others, such as "vat".
                if (spalteY < 0)
                    for (int i = 0; i < a.Spalten(); ++i) {
                        const QString n = a.SpaltenName(i);
                        if (n == QLatin1String("y_utm")) spalteY = i;
                        if (n == QLatin1String("x_utm")) spalteX = i;
                        if (n == QLatin1String("vat")) spalteVat = i;
                        if (n == QLatin1String("link")) spalteLink = i;
                        if (n == o.beschriftung) spalteB = i;
                    }
                // Counts thinned-out rows as well, so k stays comparable with the total.
                ++k;
                // Thinning draws every tenth point over the whole extent.
                if (o.kürzen && (k - 1) % 10 != 0)
                    continue;
                const QString stand = PunktFortschritt(k, anzahl, o.kürzen);
                if (!stand.isEmpty()) {
                    if (warten && !demo)
                        warten(stand);
                    DoEvents();
                }
                PunktOptionen q = p;
                // The stored easting carries its zone in front, which the map's coordinates do not
                // have.
                const QString rechts = ZahlText(Val(RechtswertOhneZone(a.Text(spalteY))));
                const QString hoch = ZahlText(Val(a.Text(spalteX)));
                // A table without a "vat" column gets code "2" for every point.
                QString code = spalteVat >= 0 ? a.Text(spalteVat) : QStringLiteral("2");
                if (o.nurMitNachweis) {
                    const QString l = spalteLink >= 0 ? a.Text(spalteLink).toLower() : QString();
                    // Here the "link" column decides; a missing column counts as no proof. The
                    // flag only travels with the options, and the point still adds to
                    // `gezeichnet`.
                    q.Überspringen = !(l == QLatin1String("1") || l == QLatin1String("true") || l == QLatin1String("-1"));
                }
                if (!mitSpalte || spalteB < 0)
                    continue;
                const QString wert = a.Text(spalteB);
                if (o.punktvektorfarbe == 0) {
                    // Freed labels go straight onto the map, the others into the overlay that is
                    // merged later.
                    MapDrawPkt(o.txtFreigestellt ? karte : verdeckt, Letzte6(wert, o.sechsstellig), code, rechts, hoch, q);
                    ++z.gezeichnet;
                } else if (o.punktvektorfarbe == 1) {
                    const double unten = Val(o.vektorAb), oben = Val(o.vektorBis), v = Val(wert);
                    // The colour follows from where the value lies relative to the two limits and
                    // replaces the chosen text colour for this point only.
                    q.Füllfarbe = q.Stiftfarbe = QString::number(FarbeAusWert(unten, oben, v));
                    if (o.punktvektorform)
                        code = QStringLiteral("0");
                    // With the switch on, only values strictly above the lower limit are drawn: at
                    // limit 10, a 10 is left out and 10.5 appears.
                    if (!o.vektGrößer || unten < v) {
                        MapDrawPkt(verdeckt, wert, code, rechts, hoch, q);
                        ++z.gezeichnet;
                    }
                }
            }
        }
        // Also after a table without coordinates: the points are laid on next.
        if (warten && !demo)
            warten(QStringLiteral("Visualisierung wird bearbeitet... "));
        DoEvents();
    } else if (o.visualisierung == 1 && o.gridZeilen > 0) {
        QString gemerkt;
        bool gemerktGültig = false;
        for (const auto& r : o.markiert) {
            PunktOptionen q = p;
            // For list rows the proof is a PDF named after the point number in the description
            // folder, not the "link" column.
            if (o.nurMitNachweis)
                q.Überspringen = !QFileInfo::exists(o.beschreibungPfad + QLatin1Char('/') + r.value("rev_pnr") + ".pdf");
            const QString wert = r.value(o.beschriftung);
            // Skips a row whose label equals the one drawn just before it, and only when the label
            // is the point number: A, A, B, A draws A, B, A.
            if (gemerktGültig && wert == gemerkt)
                continue;
            MapDrawPkt(karte, Letzte6(wert, o.sechsstellig), r.value("vat"), RechtswertOhneZone(r.value("y_utm")),
                       r.value("x_utm"), q);
            ++z.gezeichnet;
            gemerktGültig = o.beschriftung == QLatin1String("rev_pnr");
            gemerkt = wert;
        }
    } else if (o.visualisierung == 2 && o.gridZeilen > 0 && o.aktuell) {
        const auto& r = *o.aktuell;
        PunktOptionen q = p;
        if (o.nurMitNachweis)
            q.Überspringen = !QFileInfo::exists(o.beschreibungPfad + QLatin1Char('/') + r.value("rev_pnr") + ".pdf");
        // The single current point is labelled even when labels are switched off, and its symbol
        // settings override the chosen ones.
        q.OhneBeschriftung = false;
        q.Füllstil = 0;
        q.Symbolradius = 0;
        MapDrawPkt(karte, Letzte6(r.value(o.beschriftung), o.sechsstellig), QStringLiteral("2"),
                   RechtswertOhneZone(r.value("y_utm")), r.value("x_utm"), q);
        ++z.gezeichnet;
    }
    // Stored before the merge, so the kept picture holds overlay points only and can be laid over
    // a newly built map.
    z.PicDummyQGSI = verdeckt.Image().Bild().convertToFormat(QImage::Format_RGB32);

    if (!o.txtFreigestellt) {
        // The map with every non-white pixel of the overlay on top, then the plain map
        // blended back with the chosen opacity.
        QImage kombiniert = z.PicDummyQGSI.copy();
        std::uint32_t weiß = 0xFFFFFF;
        TransparentBlitMaske(kombiniert, karte.Leinwand(), z.PicDummyQGSI, QRect(QPoint(0, 0), QPoint(w, h)), 0, 0, weiß);
        PictureBox ziel(w, h), quelle(w, h);
        ziel.ScaleMode = quelle.ScaleMode = 3;
        ziel.Leinwand() = kombiniert;
        // The map's canvas must still be unmerged here, as it is the picture blended back; points
        // of views 1 and 2 are already part of it.
        quelle.Leinwand() = karte.Leinwand().convertToFormat(QImage::Format_RGB32);
        std::int32_t n[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        AlphaBlendPicture(ziel, quelle, float(o.transparenz), n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
        karte.setPicture(Picture(ziel.Leinwand()));
    }
    // While MapBBox stays equal to this, later calls skip the query, until PunktOptionenÜbernehmen
    // clears it.
    z.QGISBBoxGezeichnet = MapBBox;
}
