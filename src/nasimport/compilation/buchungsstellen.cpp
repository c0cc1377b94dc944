// The booking-place assignment: the booking rows of one parcel.
#include "nasimport/compilation/reorganisation_intern.h"

namespace zusammenstellung::reorganisation {

// The booking rows of one parcel: its own booking place and the ones referring to it.
std::vector<BuchungsZeile> Reorganisation::BuchungsstellenZuordnen(const QString& id, int flurstück)
{
    // id may only be looked up through the gebucht link first, because the second search uses its
    // result, eigene, as the key.
    QString eigene;
    R([&] { eigene = Suchen(kLinkGebucht, QStringLiteral("id"), id, QStringLiteral("AX_Buchungsstelle")); });
    QString liste;
    R([&] {
        liste = Suchen(kLinkAn, QStringLiteral("ori_Buchungsstelle"), eigene, QStringLiteral("id"));
        // Several hits come joined by kTrennerZeile; turning it into ";" leaves one separator for
        // the count and the field splitting below.
        liste.replace(kTrennerZeile, QStringLiteral(";"));
    });
    std::vector<BuchungsZeile> neue;
    BuchungsZeile erste;
    erste.flurstück = flurstück;
    erste.stelle = eigene;
    int nochZuAddieren = 0;
    if (!liste.isEmpty()) {
        erste.an = liste;
        const int c = static_cast<int>(liste.count(QLatin1Char(';')));
        if (c == 0) {
            nochZuAddieren = 1;
        } else {
            // With "A;B;C" c is 2: the first row takes field 3, C, in place of eigene, and the
            // loop then adds B and A. A single entry instead leaves eigene in the first row and
            // adds one row.
            erste.stelle = TextFeld(liste, c + 1, QStringLiteral(";"));
            nochZuAddieren = c;
        }
    }
    neue.push_back(erste);
    while (nochZuAddieren > 0) {
        BuchungsZeile z;
        z.flurstück = flurstück;
        z.stelle = TextFeld(liste, nochZuAddieren, QStringLiteral(";"));
        --nochZuAddieren;
        neue.push_back(z);
    }
    tabelle_ = QStringLiteral("AX_Buchungsstelle");
    for (BuchungsZeile& z : neue)
        R([&] { z.antwort = Suchen(QStringLiteral("AX_Buchungsstelle"), QStringLiteral("id"), z.stelle, kKopieBuchungsstelle); });
    return neue;
}

}  // namespace zusammenstellung::reorganisation
