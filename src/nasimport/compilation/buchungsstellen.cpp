// The booking-place assignment: the booking rows of one parcel.
#include "nasimport/compilation/reorganisation_intern.h"

namespace zusammenstellung::reorganisation {

// The booking rows of one parcel: its own booking place and the ones referring to it.
//
// A place referred to by one other keeps its row and the referring one follows; a place
// referred to by several gets no row, they take its place, the last one first. A referring
// place that is itself referred to (a leasehold divided into apartment leaseholds, a divided
// unit) is expanded the same way, level by level, so that the holders further down are not
// lost behind a sheet without owners of its own. Below the parcel's own place, a place met
// before (a cycle, a place reached twice) is not expanded again.
std::vector<BuchungsZeile> Reorganisation::BuchungsstellenZuordnen(const QString& id, int flurstück)
{
    QString eigene;
    R([&] { eigene = Suchen(kLinkGebucht, QStringLiteral("id"), id, QStringLiteral("AX_Buchungsstelle")); });
    auto verweise = [&](const QString& stelle) {
        QString liste;
        R([&] {
            liste = Suchen(kLinkAn, QStringLiteral("ori_Buchungsstelle"), stelle, QStringLiteral("id"));
            liste.replace(kTrennerZeile, QStringLiteral(";"));
        });
        return liste;
    };
    const QString liste = verweise(eigene);

    std::vector<BuchungsZeile> neue;
    auto zeile = [&](const QString& stelle) {
        BuchungsZeile z;
        z.flurstück = flurstück;
        z.stelle = stelle;
        neue.push_back(std::move(z));
    };
    // Places still to handle, the next on top: expanded when met for the first time; met
    // again, a place the parcel's own place names gets its row as it is, a deeper one none.
    struct Offen
    {
        QString stelle;
        bool vomEigenen;
    };
    std::vector<Offen> offen;
    QSet<QString> besucht, erste;   // erste: the places the own place names, whose rows stay up there
    if (!liste.isEmpty())
        besucht.insert(Falten(eigene));
    auto aufklappen = [&](const QString& stelle, const QString& verweisliste, bool eigen) {
        QStringList einträge;
        QSet<QString> schon;
        if (!verweisliste.isEmpty()) {
            // Each entry as TextFeld gives it (tabs removed, trimmed), the list split once:
            // a divided building can list a thousand places.
            for (const QString& teil : verweisliste.split(QLatin1Char(';'))) {
                const QString e = TextFeld(teil, 1, QStringLiteral(";"));
                const QString f = Falten(e);
                if (eigen) {
                    erste.insert(f);
                    einträge << e;
                } else if (!besucht.contains(f) && !erste.contains(f) && !schon.contains(f)) {
                    schon.insert(f);
                    einträge << e;
                }
            }
        }
        if (einträge.size() <= 1)
            zeile(stelle);
        for (const QString& e : einträge)
            offen.push_back({e, eigen});
    };
    aufklappen(eigene, liste, true);
    while (!offen.empty()) {
        const Offen o = std::move(offen.back());
        offen.pop_back();
        const QString f = Falten(o.stelle);
        if (besucht.contains(f)) {
            if (o.vomEigenen)
                zeile(o.stelle);
            continue;
        }
        besucht.insert(f);
        aufklappen(o.stelle, verweise(o.stelle), false);
    }
    if (!liste.isEmpty())
        neue.front().an = liste;

    tabelle_ = QStringLiteral("AX_Buchungsstelle");
    for (BuchungsZeile& z : neue)
        R([&] { z.antwort = Suchen(QStringLiteral("AX_Buchungsstelle"), QStringLiteral("id"), z.stelle, kKopieBuchungsstelle); });
    return neue;
}

}  // namespace zusammenstellung::reorganisation
