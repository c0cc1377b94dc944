/*
 * Brings the picked line of the hit list onto the map and fills the parcel fields from it.
 * listSucheNach_Click works out the target point, then sets services, scale, centre and outline by
 * the word before the line's first colon, and ends with TrefferDetails, which reads neighbouring
 * list lines and the answer database. A line in listSucheNach and its row in sevGridSuche are tied
 * by the same listIndex. The work is cut into steps that catch their own errors, so that
 * listEnabled and MapAutoZeichnen, switched off meanwhile, are set back at the end.
 */
#include "services/gazetteer_treffer.h"

#include "services/gazetteer_suche.h"

#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace {

void Fehlerbox(const QString& beschreibung)
{
    DoEvents();
    Meldungen().Zeigen(QStringLiteral("Fehler: [") + beschreibung + QStringLiteral("]\n") +
                           QStringLiteral("Bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   "),
                       QStringLiteral("Katavo: suche nach..."), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
}

// One step of the handler: an error shows the box and the handler goes on.
template <typename F>
void Schritt(F&& f)
{
    try {
        f();
    } catch (const DBFehler& e) {
        Fehlerbox(e.beschreibung);
    } catch (const std::exception& e) {
        Fehlerbox(QString::fromUtf8(e.what()));
    }
}

const OrtssucheZustand::Treffer& Zeile(const OrtssucheZustand& z, int r)
{
    // Keeps a listIndex without a grid row from reading past the vector. The message counts from
    // 1, so r = 4 is reported as row 5.
    if (r < 0 || r >= static_cast<int>(z.sevGridSuche.size()))
        throw std::out_of_range("Die Zeile " + std::to_string(r + 1) + " der Trefferliste fehlt.");
    return z.sevGridSuche[static_cast<size_t>(r)];
}

// The answer table's database, its name compared without regard to case.
QString AntwortDatenbankFinden()
{
    const QString name = QFileInfo(GazetteerAntwortDatenbank()).fileName();
    const QDir ordner(tempArbeitsverzeichnis);
    // The folder is listed instead of asking for the name directly, so the path returned has the
    // spelling found on the disk. It is empty when nothing matches, and TrefferDetails then skips
    // the lookup.
    for (const QString& f : ordner.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return ordner.filePath(f);
    return QString();
}

}  // namespace

bool UmringSchwerpunkt(const QString& umring, double& rechts, double& hoch)
{
    static const QRegularExpression leer(QStringLiteral("\\s+"));
    const QStringList t = umring.split(leer, Qt::SkipEmptyParts);
    double se = 0, sn = 0;
    qsizetype paare = 0;
    // This is the plain mean of the points, not the centre of the area: "0 0 10 0 10 10 0 0" gives
    // 20/4 = 5 and 10/4 = 2.5, the closing point counted again. A single number left at the end is
    // ignored, and without a pair the outputs stay untouched.
    for (qsizetype i = 0; i + 1 < t.size(); i += 2) {
        se += Val(t[i]);
        sn += Val(t[i + 1]);
        ++paare;
    }
    if (paare == 0)
        return false;
    rechts = se / static_cast<double>(paare);
    hoch = sn / static_cast<double>(paare);
    return true;
}

void listSucheNach_Click(OrtssucheZustand& z, OrtssucheKarte* karte)
{
    const bool gewählt = z.listIndex >= 0 && z.listIndex < z.listSucheNach.size();
    const QString zeile = gewählt ? z.listSucheNach[z.listIndex] : QString();
    if (zeile.contains(QLatin1String("ohne Ergebnis")))
        return;
    // The coordinates tab goes on without a picked line, since its target is txtKoord. Elsewhere a
    // missing or blank line ends here, before anything is switched off.
    if (z.tab != 3 && (!gewählt || TrimZeichen(zeile, QStringLiteral(" ")).isEmpty()))
        return;

    z.listEnabled = false;
    double maßstab = 0;
    double rechts = 0, hoch = 0;
    Schritt([&] {
        if (karte) {
            // Cuts off the "1:", so "1:10000" gives 10000. Without a map the value stays 0, which
            // equals none of the target scales below.
            maßstab = Val(TrimZeichen(karte->Maßstabsanzeige(), QStringLiteral(" ")).mid(2));
            karte->EbeneTextSetzen(2, QStringLiteral("ohne"));
            karte->LayerEbene2Leeren();
        }
    });
    Schritt([&] {
        if (!gewählt) {
            // Only the coordinates tab gets here without a line. The present map centre stands in
            // until txtKoord replaces KooYX further down.
            rechts = MapMitteRechtswert;
            hoch = MapMitteHochwert;
            return;
        }
        const OrtssucheZustand::Treffer& t = Zeile(z, z.listIndex);
        bool vomUmring = false;
        if (z.chkSchwerpunkt) {
            double e = 0, n = 0;
            if (UmringSchwerpunkt(t.Umring, e, n)) {
                // The mean is brought to one decimal. If either value is then 0, or the outline
                // held no pair, the hit's own coordinates are used instead.
                e = Val(ZahlFormat(e, QStringLiteral("0.0")));
                n = Val(ZahlFormat(n, QStringLiteral("0.0")));
                if (e != 0 && n != 0) {
                    rechts = e;
                    hoch = n;
                    vomUmring = true;
                }
            }
        }
        if (!vomUmring) {
            // In a hit, Y is the easting and X the northing.
            rechts = Val(t.Y);
            hoch = Val(t.X);
        }
    });
    Schritt([&] {
        // Both values lose their decimals here. KooYX gets the form "E;N" of the map's centre
        // field, so that mitte can compare the two as text.
        rechts = Val(RechtswertOhneZone(ZahlFormat(rechts, QStringLiteral("0"))));
        hoch = Val(ZahlFormat(hoch, QStringLiteral("0")));
        MapMitteRechtswert = rechts;
        MapMitteHochwert = hoch;
        z.KooYX = ZahlText(rechts) + QLatin1Char(';') + ZahlText(hoch);
    });
    // Off while scale, services and centre change one after another; both ways out below switch it
    // on again.
    MapAutoZeichnen = false;

    auto maßstabSchritt = [&](int ziel) {
        if (karte)
            karte->MaßstabAnwenden(QString::number(ziel));
    };
    // The guarded step, optionally swapping ALKIS for the topographic map on level 1.
    auto geführt = [&](int ziel, bool alkisTausch) {
        // maßstab is the scale read at the start. If it already fits, the whole step is dropped,
        // the change of service included.
        if (maßstab == ziel)
            return;
        maßstabSchritt(ziel);
        if (alkisTausch && karte && karte->Ebene(1) == QLatin1String("BB-ALKIS"))
            karte->EbeneWählen(QStringLiteral("BB-TOP"), 1);
    };
    auto mitte = [&] {
        // An unchanged centre is not applied again, since applying it rebuilds the map.
        if (karte && karte->Referenzkoordinaten() != z.KooYX)
            karte->ReferenzAnwenden(z.KooYX);
    };
    auto umring = [&] {
        // Zeile throws when the row is missing, so this has to run inside a Schritt.
        if (karte)
            karte->UmringZeichnen(Zeile(z, z.listIndex).Umring);
    };
    auto presets = [&](const char* eins) {
        if (!karte)
            return;
        karte->EbeneWählen(QString::fromUtf8(eins), 1);
        karte->EbeneWählen(QStringLiteral("BB-TOP"), 2);
    };

    const QStringList teile = zeile.split(QLatin1Char(':'));

    if (z.tab == 3) {
        // The typed pair replaces the centre computed above. No hit belongs to it, so list and
        // grid are emptied and TrefferDetails is not run.
        z.listSucheNach.clear();
        z.listIndex = -1;
        z.sevGridSuche.clear();
        z.KooYX = z.txtKoord;
        Schritt(mitte);
        Schritt([&] { geführt(10000, true); });
        z.listEnabled = true;
        MapAutoZeichnen = true;
        return;
    }

    OrtssucheTreffer.clear();
    // A line without a colon changes no service, scale or centre on the map and goes straight to
    // the details.
    if (teile.size() > 1) {
        const QString art = TrimZeichen(teile[0], QStringLiteral(" "));
        OrtssucheTreffer = art;
        if (art == QLatin1String("Postleitzahlgebiet")) {
            // The outline comes last, because setting scale and centre rebuilds the map picture it
            // is drawn over.
            Schritt([&] { geführt(100000, true); });
            Schritt(mitte);
            Schritt(umring);
        } else if (art == QLatin1String("Strasse")) {
            Schritt([&] {
                if (karte && karte->Ebene(1) != QLatin1String("BB-TOP"))
                    karte->EbeneWählen(QStringLiteral("BB-TOP"), 1);
            });
            // Not guarded: 1:10000 is applied even when the map already shows it.
            Schritt([&] { maßstabSchritt(10000); });
            Schritt(mitte);
            Schritt(umring);
        } else if (art == QStringLiteral("Flurstück")) {
            // The key is what follows the last " - " in the text between the first and second
            // colon. It has to be set before TrefferDetails, which queries the database only for a
            // key of 20 characters.
            Schritt([&] { z.txtFKZ = LetztesFeld(TrimZeichen(teile[1], QStringLiteral(" ")), QStringLiteral(" - ")); });
            Schritt([&] {
                if (!karte)
                    return;
                karte->EbeneTextSetzen(1, QStringLiteral("BB-ALKIS"));
                presets("BB-ALKIS");
            });
            Schritt([&] { geführt(1000, false); });
            Schritt(mitte);
            OrtssucheKoordinaten = z.KooYX;
            Schritt(umring);
        } else if (art == QLatin1String("Hauskoordinaten")) {
            Schritt([&] { geführt(1000, true); });
            Schritt(mitte);
            OrtssucheKoordinaten = z.KooYX;
            Schritt([&] {
                if (karte)
                    karte->PunktZeichnen(TextFeld(OrtssucheKoordinaten, 1, QStringLiteral(";")),
                                         TextFeld(OrtssucheKoordinaten, 2, QStringLiteral(";")));
            });
        } else {
            int ziel = 100000;
            const char* ebene1 = nullptr;
            bool fkzLeeren = true;
            if (art == QLatin1String("Kreis")) {
                ziel = 250000, ebene1 = "BB-Verwaltungsgrenzen";
            } else if (art == QLatin1String("Gemarkung")) {
                ziel = 50000, ebene1 = "BB-Verwaltungsgrenzen";
            } else if (art == QLatin1String("Flur")) {
                ziel = 10000, ebene1 = "BB-Flurgrenzen";
            } else if (art == QLatin1String("Gemeinde") || art == QLatin1String("Ortsteil") ||
                       art == QLatin1String("Amt") || art == QLatin1String("Gemeindeteil")) {
                ebene1 = "BB-Verwaltungsgrenzen";
                fkzLeeren = false;
            } else {
                fkzLeeren = false;
            }
            // Clearing the key for Kreis, Gemarkung and Flur also keeps TrefferDetails from
            // looking up a parcel left over from an earlier pick.
            if (fkzLeeren)
                z.txtFKZ.clear();
            if (ebene1) {
                Schritt([&] { presets(ebene1); });
                Schritt([&] { geführt(ziel, false); });
            } else {
                // Any other kind goes to 1:100000, guarded against that scale.
                Schritt([&] { geführt(100000, true); });
            }
            Schritt(mitte);
            Schritt(umring);
        }
    }

    TrefferDetails(z);

    z.listEnabled = true;
    BildschirmMauszeiger(0);
    MapAutoZeichnen = true;
}

void TrefferDetails(OrtssucheZustand& z)
{
    const int n = static_cast<int>(z.listSucheNach.size());
    const int p = z.listIndex;
    const double g = 2.0 * n / 3.0;
    const QString zeile = p >= 0 && p < n ? z.listSucheNach[p] : QString();
    auto gemarkungZeile = [&](const QString& l) {
        z.txtGem = TextFeld(TextFeld(l, 2, QStringLiteral("Gemarkung:")), 1, QStringLiteral(","));
        z.txtGemeinde = TextFeld(l, 2, QStringLiteral("Gemeinde:"));
    };

    if (zeile.left(10) == QLatin1String("Gemarkung:")) {
        gemarkungZeile(zeile);
    } else if (zeile.left(5) == QLatin1String("Flur:")) {
        z.txtGem = TextFeld(zeile, 2, QStringLiteral("="));
        z.txtGemeinde = TextFeld(zeile, 2, QStringLiteral("Gemeinde:"));
        // Searches from the top down to the picked line for the first Gemarkung line holding the
        // name. Split at colons, "Gemarkung: A, Gemeinde: B" has B as its third part, which
        // replaces the Gemeinde taken from the Flur line.
        for (int i = 0; i <= p && i < n; ++i) {
            const QString& l = z.listSucheNach[i];
            if (l.contains(z.txtGem) && l.left(10) == QLatin1String("Gemarkung:")) {
                z.txtGemeinde = TextFeld(l, 3, QStringLiteral(":"));
                break;
            }
        }
    } else if (zeile.left(10) == QStringLiteral("Flurstück:")) {
        Schritt([&] {
            const std::int64_t k = GanzzahlGerade(p - g);
            if (k < 0 || k >= n) {
                z.txtGem.clear();
                z.txtGemeinde.clear();
                throw std::out_of_range("Die Zeile " + std::to_string(k) + " der Trefferliste fehlt.");
            }
            gemarkungZeile(z.listSucheNach[static_cast<int>(k)]);
        });
        // The first six characters of the key lead to the first line holding them, at or above the
        // picked one. The text after its "=" replaces the Gemarkung found by position, so this
        // loop has to come second.
        const QString schlüssel = z.txtFKZ.left(6);
        for (int i = 0; i <= p && i < n; ++i) {
            if (z.listSucheNach[i].contains(schlüssel)) {
                z.txtGem = TextFeld(z.listSucheNach[i], 2, QStringLiteral("="));
                break;
            }
        }
    }

    Schritt([&] {
        if (z.txtFKZ.size() != 20)
            return;
        const QString pfad = AntwortDatenbankFinden();
        if (pfad.isEmpty())
            return;
        Datenbank db = Datenbank::Öffnen(pfad);
        struct Schließen
        {
            // Locals are destroyed in reverse order, so record sets declared after this guard are
            // gone before the database is closed, also when a query throws.
            Datenbank& db;
            ~Schließen() { db.Schließen(); }
        } schließen{db};
        {
            // The whole table goes into the grid as text. The inner block ends this record set
            // before the second query starts.
            Datensatz alle = Datensatz::Abfrage(db, QStringLiteral("SELECT * FROM \"XML\""));
            z.gridDAOSpalten = alle.Felder();
            z.gridDAOZeilen.clear();
            for (; !alle.AmEnde(); alle.Nächster()) {
                QStringList werte;
                for (int i = 0; i < z.gridDAOSpalten.size(); ++i)
                    werte << alle.Feld(i).Text();
                z.gridDAOZeilen.push_back(werte);
            }
            alle.Schließen();
        }
        if (z.gridDAOZeilen.empty())
            return;
        // The key is bound, never spliced into the statement; LIKE keeps its wildcards.
        Datensatz treffer = Datensatz::Abfrage(
            db,
            QStringLiteral("SELECT \"dog:kreisname\", \"dog:gemeindename\" FROM \"XML\" WHERE "
                           "\"iso19112:geographicIdentifier\" LIKE ?1 ORDER BY rowid LIMIT 1"),
            {Wert(z.txtFKZ)});
        // Fields 0 and 1 follow the order of the SELECT. Without a match the Gemeinde taken from
        // the list line stays.
        if (!treffer.AmEnde()) {
            z.txtKreis = treffer.Feld(0).Text();
            z.txtGemeinde = treffer.Feld(1).Text();
        }
        treffer.Schließen();
    });

    // Comes after the lookup, which may replace the txtKreis and txtGemeinde that the text is
    // built from.
    OrtssucheErgebnisText = OrtssucheErgebnisTextBilden(z);
}
