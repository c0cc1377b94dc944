#include "services/dienst_anfrage.h"

#include "common/datagrid.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/dienste/dienstliste.h"
#include "services/webservice_anfrage.h"
#include "services/webservice_liste.h"

#include <cmath>
#include <cstring>

namespace {

// The text after the first `start` up to the next `ende` (TABs removed, like TextFeld),
// trimmed; ‹› when `start` does not occur. The markers are ASCII, so the bytes of UTF-8
// text are searched as they are.
QString Zwischen(const QByteArray& text, const char* start, const char* ende)
{
    const qsizetype a = text.indexOf(start);
    if (a < 0)
        return QString();
    const qsizetype von = a + qsizetype(std::strlen(start));
    const qsizetype b = text.indexOf(ende, von);
    QString teil = QString::fromUtf8(text.mid(von, b < 0 ? -1 : b - von));
    teil.remove(QLatin1Char('\t'));
    return TrimZeichen(teil, QStringLiteral(" "));
}

// A number written with a decimal point; false for anything else (an empty text too).
bool Zahl(const QString& text, double* wert)
{
    bool ok = false;
    *wert = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*wert);
}

}  // namespace

void ZeilenZugang(const DataGrid& grid, int zeile, const QString& url, QString* benutzer, QString* passwort)
{
    benutzer->clear();
    passwort->clear();
    const int z = grid.SpaltenNummer(QStringLiteral("Zugang"));
    if (z == 0 || !grid.Häkchen(zeile, z))
        return;
    WfsZugangDaten d;
    // A login asked for anew goes under the row's own key, not under one it borrows.
    if (ZugangFürAdresse(grid.Zelle(zeile, QStringLiteral("ZugangKey")), grid.Zelle(zeile, QStringLiteral("URL")), url,
                         &d, nullptr, DienstEigenerKey(grid.Zelle(zeile, QStringLiteral("Web-Service"))))) {
        *benutzer = d.benutzer;
        *passwort = d.passwort;
    }
    d.passwort.fill(QLatin1Char(' '));
}

QString DienstAnfrageURL(DataGrid& grid, int zeile)
{
    QString r = grid.Zelle(zeile, QStringLiteral("GetCapabilities"));
    if (r.isEmpty())
        r = StandardGetCapabilities;
    if (!r.toLower().contains(QLatin1String("version="))) {
        r += QStringLiteral("&version=1.1.1");
        grid.SetzeZelle(zeile, QStringLiteral("GetCapabilities"), r);
    }
    const QString url = grid.Zelle(zeile, QStringLiteral("URL"));
    const QString trenner = url.endsWith(QLatin1String(".map")) ? QStringLiteral("&") : QStringLiteral("?");
    if (r.startsWith(QLatin1Char('?')) || r.startsWith(QLatin1Char('&')))
        r = trenner + r.mid(1);
    else
        r = trenner + r;
    return url + r;
}

CapabilitiesWerte CapabilitiesAuswerten(const QByteArray& x)
{
    CapabilitiesWerte w;
    w.capabilities = x.contains("<Request>");
    const QByteArray legende = Zwischen(x, "<LegendURL ", "</LegendURL>").toUtf8();
    w.legende = Zwischen(legende, " xlink:href=\"", "\"").replace(QLatin1String("&amp;"), QLatin1String("&"));
    const QString sh = Zwischen(x, "<ScaleHint", "/>");
    if (!sh.isEmpty()) {
        w.maßstab = QStringLiteral("ScaleHint: ") + sh;
    } else {
        const QString mn = Zwischen(x, "<MinScaleDenominator>", "</MinScaleDenominator>");
        const QString mx = Zwischen(x, "<MaxScaleDenominator>", "</MaxScaleDenominator>");
        w.maßstab = mn + QLatin1Char('-') + mx;
        if (w.maßstab == QLatin1String("-"))
            w.maßstab = QStringLiteral("frei");
    }
    return w;
}

CapabilitiesWerte CapabilitiesAuswerten(const pugi::xml_document& dok)
{
    // The first element of each name, in document order.
    const char* namen[] = {"Request", "LegendURL", "ScaleHint", "MinScaleDenominator", "MaxScaleDenominator"};
    pugi::xml_node gefunden[5];
    int offen = 5;
    for (pugi::xml_node n = dok.first_child(); n && offen > 0;) {
        if (n.type() == pugi::node_element) {
            for (int i = 0; i < 5; ++i)
                if (!gefunden[i] && std::strcmp(n.name(), namen[i]) == 0 &&
                    // "<Request>" is written only for an element without attributes and with content.
                    (i != 0 || (!n.first_attribute() && n.first_child()))) {
                    gefunden[i] = n;
                    --offen;
                }
        }
        if (n.first_child()) {
            n = n.first_child();
        } else {
            while (n && !n.next_sibling())
                n = n.parent();
            if (n)
                n = n.next_sibling();
        }
    }
    QByteArray teile;
    for (const pugi::xml_node& n : gefunden)
        if (n)
            teile += XmlSerialisierenUtf8(n);
    return CapabilitiesAuswerten(teile);
}

CapabilitiesWerte CapabilitiesAuswerten(const QString& xmlText)
{
    return CapabilitiesAuswerten(xmlText.toUtf8());
}

AnfrageStatus DienstZeileAnfragen(DataGrid& grid, int zeile, bool einzeln, Anmeldung* anmeldung)
{
    QString url = DienstAnfrageURL(grid, zeile);
    QString datei = grid.Zelle(zeile, QStringLiteral("Web-Service"));
    QString benutzer, passwort;
    ZeilenZugang(grid, zeile, url, &benutzer, &passwort);
    const bool mitLogin = !benutzer.isEmpty() || !passwort.isEmpty();
    const bool ok = WebServiceAnfrage(datei, url, false, benutzer, passwort);
    passwort.fill(QLatin1Char(' '));
    passwort.clear();
    if (anmeldung) {
        // A service that wants a login answers 401; one that knows the login sent and
        // refuses it may answer 403 as well.
        const long s = WebServiceHttpStatus;
        *anmeldung = (s == 401 || (s == 403 && mitLogin)) ? (mitLogin ? Anmeldung::Abgelehnt : Anmeldung::Fehlt)
                                                           : Anmeldung::Keine;
    }
    auto setze = [&](const char* k, const QString& w) { grid.SetzeZelle(zeile, QString::fromUtf8(k), w); };
    if (ok && WebServiceXML) {
        const CapabilitiesWerte w = CapabilitiesAuswerten(*WebServiceXML);
        if (w.capabilities) {
            setze("Anfrage", QStringLiteral("erfolgt"));
            setze("Layer", SuchInXML(*WebServiceXML, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title")));
            setze("URL-Legende", w.legende);
            QStringList wahr;
            for (int i = 0; i <= LayerIndexMax; ++i)
                wahr << QStringLiteral("true");
            setze("LayerAuswahl", wahr.join(QLatin1Char(',')));
            setze("Maßstab", w.maßstab);
            return AnfrageStatus::Erfolgt;
        }
        setze("Anfrage", QStringLiteral("ERROR"));
        setze("Layer", QString());
        setze("LayerAuswahl", QString());
        if (einzeln)
            setze("URL-Legende", QString());
        return AnfrageStatus::Fehler;
    }
    const bool alt = !TrimZeichen(grid.Zelle(zeile, QStringLiteral("Layer")), QStringLiteral(" ")).isEmpty();
    setze("Anfrage", alt ? QStringLiteral("alte Anfrage") : QStringLiteral("ohne"));
    return alt ? AnfrageStatus::AlteAnfrage : AnfrageStatus::Ohne;
}

QString AnmeldungHinweis(const DataGrid& grid, const QList<QPair<int, Anmeldung>>& zeilen)
{
    if (zeilen.isEmpty())
        return QString();
    QString t = QStringLiteral("Folgende Dienste verlangen eine Anmeldung und wurden nicht neu eingelesen:   \n");
    for (const auto& [zeile, grund] : zeilen)
        t += QStringLiteral("Zeile ") + QString::number(zeile) + QStringLiteral(" \"") +
             grid.Zelle(zeile, QStringLiteral("Web-Service")) + QStringLiteral("\": ") +
             (grund == Anmeldung::Abgelehnt ? QStringLiteral("Anmeldung abgelehnt") : QStringLiteral("ohne Anmeldung")) +
             QLatin1Char('\n');
    return t + QStringLiteral("Bitte setzen Sie in der Spalte \"Zugang\" das Häkchen und geben Sie User-Name und "
                              "Passwort des Dienstes ein (ein abgelehnter Zugang wird so neu eingegeben)!   ");
}

double MaßstabFaktor()
{
    return 96000.0 / (25.4 * std::sqrt(2.0));
}

bool MaßstabText(const QString& s, QString* ergebnis)
{
    *ergebnis = s;
    if (!s.contains(QLatin1String("ScaleHint:")))
        return true;
    const QString min = TextFeld(TextFeld(s, 2, QStringLiteral("min=\"")), 1, QStringLiteral("\""));
    const QString max = TextFeld(TextFeld(s, 2, QStringLiteral("max=\"")), 1, QStringLiteral("\""));
    double mn = 0, mx = 0;
    if (!Zahl(min, &mn) || !Zahl(max, &mx))
        return false;
    // A range whose lower end lies above its upper one is no range: it would read
    // "von 1:100 bis 1:1", and the information click would build its box from it.
    if (mn > mx)
        return false;
    // A service may write any number as its hint (some write 1e103 for "no bound"): the
    // scale shown and used for requests stays between 1:1 and 1:MaßstabHöchstzahl.
    auto begrenzt = [](double zahl) {
        return QString::number(zahl >= double(MaßstabHöchstzahl) ? MaßstabHöchstzahl
                               : zahl >= 1.0                    ? qint64(zahl)
                                                                : qint64(1));
    };
    QString unten, oben;
    if (s.contains(QLatin1String("ScaleHint: min=\"100.0\""))) {
        // A hint whose min is "100.0" already names scale numbers: a number within the
        // bounds keeps the text the service wrote, as long as the information click reads
        // the same number from it.
        auto wieGeschrieben = [&begrenzt](const QString& text, double zahl) {
            double gelesen = 0;
            const bool ehrlich = zahl >= 1.0 && zahl <= double(MaßstabHöchstzahl) &&
                                 ZahlLesen(text, &gelesen) && gelesen == zahl;
            return ehrlich ? text : begrenzt(zahl);
        };
        unten = wieGeschrieben(min, mn);
        oben = wieGeschrieben(max, mx);
    } else {
        const double f = MaßstabFaktor();
        unten = begrenzt(mn > 0 ? std::floor(mn * f / 100.0) * 100.0 + 100.0 : 1.0);
        oben = begrenzt(std::floor(mx * f / 100.0) * 100.0 + 100.0);
    }
    *ergebnis = QStringLiteral("von 1:") + unten + QStringLiteral(" bis 1:") + oben;
    return true;
}

QList<int> MaßstabUmrechnen(DataGrid& grid)
{
    QList<int> abgelehnt;
    const int spalte = grid.SpaltenNummer(QStringLiteral("Maßstab"));
    if (spalte == 0)
        return abgelehnt;
    const bool gesperrt = grid.Gesperrt();
    grid.SetzeSperre(true);
    // A row that cannot be read keeps its text and is named; the rows after it are
    // converted all the same.
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
        QString neu;
        if (MaßstabText(grid.Zelle(r, spalte), &neu))
            grid.SetzeZelle(r, spalte, neu);
        else
            abgelehnt << r;
    }
    grid.SetzeSperre(gesperrt);
    grid.Aktualisieren();
    return abgelehnt;
}
