// The program's tables on any bytes: the ".dat" code-list catalogues through every lookup
// (read from the file as the program reads them) and the grid's own file ".fil" loaded into
// a grid. The first byte chooses the reader, the rest is the file.
#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/katalog.h"
#include "common/zahl.h"
#include "fuzzhilfe.h"

#include <cmath>

namespace {

void Katalog(const QByteArray& b)
{
    const QString pfad = fuzz::EingabeDatei(b, QStringLiteral("ALKIS_Fuzz.dat"));
    const QString text = KatalogText(pfad);
    KatalogZeilen(pfad);
    const QString gleich = QStringLiteral("=");
    ALKISPAZuordnung(QStringLiteral("TX"), 1, gleich, QStringLiteral("AX_Flurstueck"), text);
    ZuordnungWert(1, QStringLiteral("urn:adv:crs:ETRS89_UTM33"), gleich, 2, text);
    ZuordWerteArt(QStringLiteral("AX_Person = anrede"), text);
    ZuordnungWerteNaArt(QStringLiteral("AX_Bodenschaetzung;bodenart;1200|1300"), QStringLiteral("1;2;3"), gleich, text);
    ZuordnungWerteNaArt(QStringLiteral("AX_Wald;vegetationsmerkmal;1300"), QStringLiteral("2"), gleich, text);
    ZuordnungDat(QStringLiteral("1;x"), QStringLiteral("1;2"), QStringLiteral("3;1"), gleich, text);
    // Keys taken from the file itself, so that the lookups also find what they search.
    const QString erste = text.left(512).section(QLatin1Char('\n'), 0, 0);
    const QStringList felder = erste.split(gleich);
    if (felder.size() >= 3) {
        // The lookup takes a small column number: a key far outside int (or not a number)
        // asks for no column, as the program's own calls never do.
        const double spalte = Val(felder[1]);
        ALKISPAZuordnung(felder[0].trimmed(), std::isfinite(spalte) && std::abs(spalte) < 1e6 ? int(spalte) : 0,
                         gleich, felder.value(3).trimmed(), text);
        ZuordWerteArt(felder[0] + gleich + felder[1], text);
        ZuordnungWerteNaArt(felder[0].trimmed() + QLatin1Char(';') + felder[1].trimmed() + QLatin1Char(';') +
                                felder[2].trimmed(),
                            QStringLiteral("1;2"), gleich, text);
        ZuordnungDat(felder[0].trimmed() + QLatin1Char(';') + felder[1].trimmed(), QStringLiteral("1;2"),
                     QStringLiteral("3"), gleich, text);
    }
    KatalogCacheLeeren();
}

void Gitter(const QByteArray& b)
{
    const QString pfad = fuzz::EingabeDatei(b, QStringLiteral("eingabe.fil"));
    DataGrid grid(nullptr, QStringLiteral("Fuzz"));
    QString fehler;
    if (grid.DateiLaden(pfad, &fehler))
        grid.DateiSpeichern(fuzz::Ordner() + QStringLiteral("/zurueck.fil"), &fehler);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    if (länge == 0)
        return 0;
    const QByteArray b = fuzz::Bytes(daten + 1, länge - 1);
    if (daten[0] & 1)
        Gitter(b);
    else
        Katalog(b);
    fuzz::Aufräumen();
    return 0;
}
