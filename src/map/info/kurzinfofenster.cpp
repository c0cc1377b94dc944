#include "map/info/kurzinfofenster.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/rohname.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "geometry/bildkoord.h"
#include "map/zeichnen/umring.h"


QString FlurstückslistenDatei()
{
    // A short date with "/" (some locales) would make the name a path into folders that do
    // not exist; the date's parts are joined with "-" then.
    QString datum = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    datum.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return ImportDatei + QLatin1Char('#') + datum + QStringLiteral("#FKZ.lst");
}

Bezugspunktsuche& KurzinfoSuche()
{
    static Bezugspunktsuche s;
    return s;
}

namespace {

double Gerundet(const QString& t) { return std::nearbyint(Val(t)); }

void UmringZeichnen(KurzinfoUmgebung& u, const Kurzinfozeile& z)
{
    if (u.bild)
        UmringFlstAusString(z.UmringFlurstück, *u.bild, z.InteriorFlurstück);
    if (u.neuZeichnen)
        u.neuZeichnen();
}

}  // namespace

void AlbKurzinfoZeigen(KurzinfoUmgebung& u, const QString& txtY, const QString& txtX)
{
    FormXMLMiniLaden& f = *u.fenster;
    const double e0 = Gerundet(txtY), n0 = Gerundet(txtX);
    QString text;  // the text as stored, lines separated by CR LF
    auto setzen = [&](const QString& t) {
        text = t;
        f.txtXMLMiniLaden->setPlainText(t);
    };
    setzen(KurzinfoStartText);
    if (!u.grid || u.grid->ZeilenAnzahl() == 0)
        setzen(KurzinfoKeineDaten);
    f.show();
    QApplication::clipboard()->setText(QString());
    std::vector<Kurzinfozeile> zeilen;
    const bool nas = u.datenbank && u.datenbank->IstOffen() && DAO_TableExists(*u.datenbank, QStringLiteral("Alkis"));
    if (nas) {
        f.setWindowTitle(QStringLiteral("ALB-Kurzinfo's aus NAS-Daten"));
        zeilen = KurzinfoSuche().Flurstück(*u.datenbank, e0, n0, Suchhalbweite(MapMeterJePunkt));
        if (zeilen.empty())
            return;
        setzen(KurzinfoWarten);
        DoEvents();
    } else {
        f.setWindowTitle(QStringLiteral("ALB-Kurzinfo's - aus ALB-Daten"));
        setzen(KurzinfoWarten);
        DoEvents();
        int erste = 0;
        if (u.grid)
            zeilen = RasterFlurstück(*u.grid, e0, n0, SuchhalbweiteRaster(MapMeterJePunkt), &erste);
        if (erste > 0) {
            u.grid->SetzeAktuelleZeile(erste);
            u.grid->SetzeErsteSichtbareZeile(erste);
        }
    }
    QString markieren;
    if (zeilen.empty()) {
        setzen(KurzinfoOhneErgebnis);
    } else {
        markieren = zeilen.front().Flurstückskennzeichen;
        setzen(Kurzinfotext(zeilen, nas));
        // The parcel is listed once, however many owner rows it has. A data file read through
        // its descriptor (its name is no text) has no name a list can be given beside it, and a
        // list that cannot be written costs its line: each is said, and the rest of the
        // information stands.
        if (f.chkXMLFKZspeichern->isChecked()) {
            const QString folge = QStringLiteral(" Das Flurstück wurde nicht in die Liste geschrieben!   ");
            if (const QString grund = NachEingabeBenanntFehler(ImportDatei, QStringLiteral("die Liste der Flurstücke"));
                !grund.isEmpty()) {
                Meldungen().Zeigen(grund + folge, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
            } else {
                try {
                    DateiAnhängen(FlurstückslistenDatei(), markieren);
                } catch (const DateiFehler& e) {
                    Meldungen().Zeigen(QStringLiteral("Fehler: [") + e.Beschreibung() + QLatin1Char(']') + folge,
                                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
                }
            }
        }
        UmringZeichnen(u, zeilen.front());
    }
    QApplication::clipboard()->setText(WerteZuSchlüsselSammeln(text + QStringLiteral("\r\n"), QStringLiteral("Eigentümer:")));
    // Only a parcel that was shown is marked (an empty key would mark the rows without one).
    if (f.chkXMLFKZmarkieren->isChecked() && !markieren.isEmpty() && u.grid) {
        const int c = u.grid->SpaltenNummer(QStringLiteral("Flurstückskennzeichen"));
        const int check = u.grid->SpaltenNummer(QStringLiteral("checkdruck"));
        for (int r = 1; c > 0 && r <= u.grid->ZeilenAnzahl(); ++r) {
            if (u.grid->Zelle(r, c) != markieren)
                continue;
            u.grid->SetzeAusgewählt(r, true);
            if (check > 0)
                u.grid->SetzeZelle(r, check, QStringLiteral("True"));
            if (u.listXMLFKZ)
                u.listXMLFKZ->addItem(markieren);
        }
    }
}

bool KurzinfoBeimBewegen(KurzinfoUmgebung& u, const QString& txtY, const QString& txtX)
{
    FormXMLMiniLaden& f = *u.fenster;
    if (KurzinfoGesperrt || !f.chkVisualisierung->isChecked() || !u.datenbank || !u.datenbank->IstOffen() ||
        !DAO_TableExists(*u.datenbank, QStringLiteral("Alkis")))
        return false;
    f.setWindowTitle(QStringLiteral("ALB-Kurzinfo's aus NAS-Daten"));
    const std::vector<Kurzinfozeile> zeilen =
        KurzinfoSuche().Flurstück(*u.datenbank, Gerundet(txtY), Gerundet(txtX), Suchhalbweite(MapMeterJePunkt));
    if (zeilen.empty())
        return false;
    const Kurzinfozeile& z = zeilen.front();
    // Still over the parcel shown last: nothing is redrawn.
    if (z.Flurstückskennzeichen == KurzinfoLetztesFKZ)
        return false;
    KurzinfoLetztesFKZ = z.Flurstückskennzeichen;
    f.txtXMLMiniLaden->setPlainText(Kurzinfotext(zeilen, true));
    if (u.eigentümer) {
        try {
            // The reference point comes from the data: it is bounded before it becomes a
            // widget position (one far outside the picture stays outside it).
            const auto lage = [](double w) {
                return int(std::clamp<std::int64_t>(GanzzahlAbgeschnitten(w), -1000000, 1000000));
            };
            u.eigentümer->move(lage(KoordinateZuBildX(z.Rechtswert)) - 18, lage(KoordinateZuBildY(z.Hochwert)) + 5);
        } catch (const std::exception&) {
            // A reference point that cannot be placed leaves the label where it was.
        }
        u.eigentümer->setText(Eigentümerbeschriftung(zeilen));
        u.eigentümer->adjustSize();
        u.eigentümer->setVisible(f.chkBeschriftenEigent->isChecked());
    }
    UmringZeichnen(u, z);
    return true;
}
