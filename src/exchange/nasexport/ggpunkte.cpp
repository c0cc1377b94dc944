#include "ggpunkte.h"

#include "ggarbeitsdb.h"
#include "ggcode.h"
#include "ggschluessel.h"

#include "common/katalog.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "common/codepage.h"
#include "exchange/grafbat_zeilen.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const QString kStufe = QStringLiteral("qualitaetsangaben/AX_DQPunktort/genauigkeitsstufe");
const QString kWert = QStringLiteral("qualitaetsangaben/AX_DQPunktort/genauigkeitswert");
const QString kLage = QStringLiteral("qualitaetsangaben/AX_DQPunktort/lagezuverlaessigkeit");

struct Ort
{
    bool gefunden = false;
    QString kennung, stufe, wert, lage, marke, sonstige, id;
};

// The locations of one NAS table at the collected pairs: for each point the first location
// (table order) whose position gives its key, as an index seek on the position would find
// it. Only the row numbers are kept; the fields are read when the point is built.
class Ortstabelle
{
public:
    Ortstabelle(const GGPunktIndex& punkte, Datenbank& nas, const QString& tabelle, const QString& markenfeld)
    {
        suchen_ = nas.Vorbereiten(QStringLiteral("SELECT punktkennung, ") + Bezeichner(kStufe) + QStringLiteral(", ") +
                                  Bezeichner(kWert) + QStringLiteral(", ") + Bezeichner(kLage) + QStringLiteral(", ") +
                                  Bezeichner(markenfeld) + QStringLiteral(", sonstigeEigenschaft, id FROM ") +
                                  Bezeichner(tabelle) + QStringLiteral(" WHERE rowid = ?1"));
        Anweisung lesen = nas.Vorbereiten(QStringLiteral("SELECT rowid, position FROM ") + Bezeichner(tabelle) +
                                          QStringLiteral(" ORDER BY rowid"));
        std::vector<bool> belegt(std::size_t(punkte.Anzahl()) + 1, false);
        while (lesen.Schritt()) {
            const QStringList w = MehrfachLeerzeichenEntfernen(lesen.Text(1)).trimmed().split(QLatin1Char(' '));
            if (w.size() != 2)   // a height-only or three-value location matches no pair
                continue;
            const std::uint32_t p = punkte.Finden(GGSchluesselAus(GGZahl(w[0]), GGZahl(w[1])));
            if (p == 0 || belegt[p])
                continue;
            belegt[p] = true;
            orte_.push_back({p, lesen.Ganzzahl(0)});
        }
        std::sort(orte_.begin(), orte_.end(), [](const Eintrag& a, const Eintrag& b) { return a.punkt < b.punkt; });
    }
    // The location of point `punkt`; the points are asked in ascending order.
    Ort Suchen(std::uint32_t punkt)
    {
        Ort o;
        while (nächster_ < orte_.size() && orte_[nächster_].punkt < punkt)
            ++nächster_;
        if (nächster_ >= orte_.size() || orte_[nächster_].punkt != punkt)
            return o;
        suchen_.Zurücksetzen();
        suchen_.Binden(1, orte_[nächster_].zeile);
        if (!suchen_.Schritt())
            return o;
        o.gefunden = true;
        o.kennung = suchen_.Text(0);
        o.stufe = suchen_.Text(1);
        o.wert = suchen_.Text(2);
        o.lage = suchen_.Text(3);
        o.marke = suchen_.Text(4);
        o.sonstige = suchen_.Text(5);
        o.id = suchen_.Text(6);
        return o;
    }

private:
    struct Eintrag
    {
        std::uint32_t punkt;
        std::int64_t zeile;
    };
    std::vector<Eintrag> orte_;
    std::size_t nächster_ = 0;
    Anweisung suchen_;
};

QString Ende6(const QString& t) { return t.right(6); }

QString LayerCode(const QString& layer)
{
    if (layer == QLatin1String("AX_Flurstueck"))
        return QStringLiteral("0001.0001");
    static const QStringList bauwerke{
        QStringLiteral("AX_Gebaeude"), QStringLiteral("AX_Turm"), QStringLiteral("AX_BauwerkImVerkehrsbereich"),
        QStringLiteral("AX_HistorischesBauwerkOderHistorischeEinrichtung"),
        QStringLiteral("AX_BauwerkOderAnlageFuerSportFreizeitUndErholung"),
        QStringLiteral("AX_BauwerkOderAnlageFuerIndustrieUndGewerbe"),
        QStringLiteral("AX_SonstigesBauwerkOderSonstigeEinrichtung")};
    if (bauwerke.contains(layer))
        return QStringLiteral("0011.0001");
    if (layer == QLatin1String("AX_Leitung"))
        return QStringLiteral("0510.0001");
    return QStringLiteral("0000.0000");
}

QString Klasse(double stufe)
{
    switch (static_cast<int>(stufe)) {
    case 2100: return QStringLiteral("<3cm");
    case 2200: return QStringLiteral("<6cm");
    case 2300: return QStringLiteral("<10cm");
    case 3000: return QStringLiteral("<30cm");
    case 3100: return QStringLiteral("<60cm");
    case 3200: return QStringLiteral("<100cm");
    case 3300: return QStringLiteral("<500cm");
    default: return QString();
    }
}

QString Zuverlässigkeit(const QString& t)
{
    if (t.isEmpty())
        return QStringLiteral("0");
    if (t == QLatin1String("true"))
        return QStringLiteral("2");
    if (t == QLatin1String("false"))
        return QStringLiteral("1");
    return t;
}

// The height that another location of a survey point gives: only a position of exactly one
// number, read as the coordinates are read, is a height. A position of two or three values
// is a place (a two-dimensional location, perhaps in a local system), and its numbers run
// together would be no height at all.
QString Höhe(const QString& position, std::vector<double>& werte)
{
    GGPositionsWerte(position, werte);
    if (werte.size() != 1 || !(werte[0] > 0))
        return QString();
    return GGMillimeterText(GGMillimeter(werte[0]));
}

}  // namespace

void GGPunkteAufbauen(GGArbeitsdatenbank& aus, Datenbank& nas, const GGPunktEinstellungen& e,
                      const std::function<void(const QString&)>& status, const GGFortschritt& fortschritt,
                      QString* letzteKennung)
{
    if (status)
        status(QStringLiteral("Datenbank neu aufbauen, Punkte..."));
    const GGPunktIndex& punkte = aus.Punkte();
    Ortstabelle ta(punkte, nas, QStringLiteral("AX_PunktortTA"), QStringLiteral("abmarkung_Marke"));
    Ortstabelle ag(punkte, nas, QStringLiteral("AX_PunktortAG"), QStringLiteral("vermarkung_Marke"));
    Ortstabelle au(punkte, nas, QStringLiteral("AX_PunktortAU"), QStringLiteral("vermarkung_Marke"));
    const bool mitLink = DAO_TableExists(nas, QStringLiteral("AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt"));
    Anweisung partner, partnerPos;
    if (mitLink)
        partner = nas.Vorbereiten(QStringLiteral(
            "SELECT id FROM \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" WHERE AX_Aufnahmepunkt = "
            "(SELECT AX_Aufnahmepunkt FROM \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" WHERE id = ?1 LIMIT 1) "
            "AND id <> ?1 LIMIT 1"));
    partnerPos = nas.Vorbereiten(QStringLiteral("SELECT position FROM AX_PunktortAU WHERE id = ?1 LIMIT 1"));

    // The codes of the booking tables, and the fixed parts of a point record without a
    // location, as bytes.
    std::vector<QString> layerCodes;
    for (const QString& t : aus.Tabellennamen())
        layerCodes.push_back(LayerCode(t));
    const QString leererCode = LayerCode(QString());
    const std::string zone = std::to_string(e.zone);
    const QByteArray ende = QByteArrayLiteral(",0,,,,,") + NachAnsi(GrafbatWert(e.datum)) +
                            QByteArrayLiteral(",0,,0,0,0,0,,1,1,0,0");

    GGBalken(fortschritt, 2, -1, 3);
    const std::uint32_t paare = punkte.Anzahl();
    if (paare > 0)
        GGBalken(fortschritt, 1, paare, -1);
    aus.PunktzeilenBeginnen();
    QByteArray ansi;
    std::string z;
    std::vector<double> werte;
    qint64 punktNr = 1, laufend = 1;
    for (std::uint32_t p = 1; p <= paare; ++p) {
        const GGSchluessel& schlüssel = punkte.Schluessel(p);
        QString nr, punktart = QStringLiteral("0000.0000"), höhe, sachdaten, sonstige;
        Ort o;
        int art = 0;   // 2 TA, 3 AG, 1 AU
        const Ort t = ta.Suchen(p), g = ag.Suchen(p), u = au.Suchen(p);
        if ((o = t).gefunden) {
            art = 2;
            if (g.gefunden)
                sonstige = Ende6(o.kennung) + QLatin1Char('=') + Ende6(g.kennung) + QStringLiteral("=Gebäudepunkt");
            if (u.gefunden)
                sonstige = Ende6(o.kennung) + QLatin1Char('=') + Ende6(u.kennung) + QStringLiteral("=top.Punkt");
            sonstige = sonstige.isEmpty() ? o.sonstige : sonstige + QLatin1Char(',') + o.sonstige;
        } else if ((o = g).gefunden && !o.kennung.isEmpty()) {
            art = 3;
            sonstige = o.sonstige;
        } else if ((o = u).gefunden && !o.kennung.isEmpty()) {
            art = 1;
            sonstige = o.sonstige;
            if (mitLink) {
                partner.Zurücksetzen();
                partner.Binden(1, o.id);
                if (partner.Schritt()) {
                    partnerPos.Zurücksetzen();
                    partnerPos.Binden(1, partner.Text(0));
                    if (partnerPos.Schritt())
                        höhe = Höhe(partnerPos.Text(0), werte);
                }
            }
        }
        if (art != 0) {
            if (letzteKennung)
                *letzteKennung = o.kennung;
            nr = o.kennung.trimmed().isEmpty() ? QString::number(laufend++) : o.kennung;
            QString marke = o.marke;
            if (marke.trimmed().isEmpty() || marke == QLatin1String("-1") || marke.trimmed() == QLatin1String("0"))
                marke = QStringLiteral("0000");
            int kennziffer = art;
            if (art == 1) {
                const QString ziffer = o.kennung.length() >= 6 ? o.kennung.mid(o.kennung.length() - 6, 1) : QString();
                if (ziffer.isEmpty() || !ziffer[0].isDigit())
                    throw DBFehler(13, QStringLiteral("Typen unverträglich (Punktkennung ") + o.kennung + QStringLiteral(")"));
                kennziffer = ziffer.toInt();
            }
            punktart = GGCode(QStringLiteral("PK"), kennziffer, marke, e.ggText);
            if (punktart == QLatin1String("-1"))
                punktart = QStringLiteral("0000.0000");
            // Class 8 marks a configured code only: an unconfigured point keeps "0000.0000"
            // and so its fallback code.
            const double stufe = Val(o.stufe), wert = Val(o.wert);
            if (art != 1 && punktart != QLatin1String("0000.0000") && punktart.length() == 9 &&
                (stufe > e.grenzeStufe || wert > e.grenzeWert || (stufe == 0 && wert == 0)))
                punktart = punktart.left(4) + QStringLiteral(".8") + punktart.mid(6, 3);

            QString grad = o.stufe, genau = o.wert;
            const QString klasse = Klasse(stufe);
            if (!klasse.isEmpty())
                genau = klasse;
            else if (!genau.isEmpty())
                grad.clear();
            const QString name = Val(marke) == 0 ? QStringLiteral("ohne")
                                                  : GGCode(QStringLiteral("PA"), 0, marke, e.ggText).trimmed();
            if (sonstige.isEmpty())
                sonstige = QStringLiteral(" ");
            sachdaten = MehrfachLeerzeichenEntfernen(GrafbatDA(1, {GrafbatWert(name), QString(), GrafbatWert(grad),
                                                                   GrafbatWert(genau), GrafbatWert(Zuverlässigkeit(o.lage)),
                                                                   GrafbatWert(sonstige)}))
                            .trimmed();
            ansi.clear();
            NachAnsiAnhängen(GGPunktsatz(QString::number(p), nr, punktart, e.zone, GGSchluesselText(schlüssel), höhe, e.datum),
                             ansi);
            aus.Punktzeile(ansi.constData(), std::size_t(ansi.size()));
            if (punktart != QLatin1String("0000.0000") && !sachdaten.isEmpty()) {
                ansi.clear();
                NachAnsiAnhängen(sachdaten, ansi);
                aus.Punktzeile(ansi.constData(), std::size_t(ansi.size()));
            }
        } else {
            // A pair without location: running number, the code of its table, no height.
            const std::int16_t layer = punkte.Tabelle(p);
            const QString& code = layer < 0 ? leererCode : layerCodes[std::size_t(layer)];
            const bool eigen = code != QLatin1String("0000.0000");
            z.assign("PK");
            z += std::to_string(p);
            z += ": ";
            z += std::to_string(laufend++);
            z += ',';
            z += eigen ? code.toStdString() : std::string("0021.0001");
            z += ',';
            z += zone;
            GGMillimeterAnhängen(schlüssel.rechts, z);
            z += ',';
            GGMillimeterAnhängen(schlüssel.hoch, z);
            z += eigen ? ",,,3" : ",,,0";
            z.append(ende.constData(), std::size_t(ende.size()));
            aus.Punktzeile(z.data(), z.size());
        }
        if (++punktNr % 100 == 0) {
            GGBalken(fortschritt, 1, -1, punktNr);
            if (status)
                status(QStringLiteral("Datenbank neu aufbauen, Punkt: ") + QString::number(punktNr));
        }
    }
    aus.PunktzeilenBeenden();
}

QString GGPunktsatz(const QString& element, const QString& nr, const QString& punktart, int zone, const QString& yx,
                    const QString& höhe, const QString& datum)
{
    const bool eigen = punktart != QLatin1String("0000.0000");
    const QString z = QString::number(zone);
    QStringList f{GrafbatWert(nr), eigen ? punktart : QStringLiteral("0021.0001"), z + yx.section(QLatin1Char(','), 0, 0),
                  yx.section(QLatin1Char(','), 1, 1), höhe, QString(), eigen ? QStringLiteral("3") : QStringLiteral("0"),
                  Val(höhe) > 0 ? QStringLiteral("3") : QStringLiteral("0"), QString(), QString(), QString(), QString(),
                  datum, QStringLiteral("0"), QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                  QStringLiteral("0"), QString(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
                  QStringLiteral("0")};
    return GrafbatSatz(QStringLiteral("PK"), element.toLongLong(), f);
}
