/*
 * Maps an object code to a layer name: the two parts around the dot are cut out, Ganzzahl turns
 * each into a number or throws, and a switch picks the name. Comparing numbers instead of text
 * makes leading zeros irrelevant.
 */
#include "exchange/dxf/dxflayer.h"

#include <cstdint>
#include "common/text.h"
#include "exchange/dxf/dxfzeilen.h"

namespace {

// A decimal whole number with an optional sign; TextFeld has already removed TABs and the
// blanks at both ends.
std::int32_t Ganzzahl(const QString& teil, const QString& code)
{
    bool ok = false;
    const int wert = teil.toInt(&ok, 10);
    // Checks the form separately from toInt: ASCII digits, with a sign allowed only in first
    // place. A lone "-" passes this loop but fails in toInt, as does a number too large, so both
    // results must hold.
    bool nurZiffern = !teil.isEmpty();
    for (qsizetype i = 0; i < teil.size(); ++i) {
        const QChar c = teil[i];
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            nurZiffern = false;
    }
    if (!ok || !nurZiffern)
        throw DXFFehler(QStringLiteral("Fehler: [Objektart \"%1\" ist keine Zahl]").arg(DXFWertText(code)));
    return wert;
}

}  // namespace

QString DXFLayerAusObjektart(const QString& code)
{
    const std::int32_t ebene = Ganzzahl(TextFeld(code, 1, QStringLiteral(".")), code);
    const std::int32_t art = Ganzzahl(TextFeld(code, 2, QStringLiteral(".")), code);
    switch (ebene) {
    case 0: return QStringLiteral("PUNKTE_EINGELESEN");
    case 1:
    case 2: return QStringLiteral("FLURSTUECKE");
    case 11: return QStringLiteral("AMTL_GEBAEUDE");
    case 51: return QStringLiteral("AMTLPKT_AUFNP");
    case 52: return QStringLiteral("AMTLPKT_GRENZP");
    case 21: return QStringLiteral("TATS_NUTZUNG_ALB");
    case 81:
        // Only here does the second part choose the name: "0081.1401" gives 81 and 1401, hence
        // BODENSCHAETZUNG, while "0081.0300" ends at TOPOGRAFIE_LK.
        if (art == 251)
            return QStringLiteral("TOPOGRAFIE_GELAENDE");
        if (art == 1401)
            return QStringLiteral("BODENSCHAETZUNG");
        return QStringLiteral("TOPOGRAFIE_LK");
    case 82: return QStringLiteral("TOPOGRAFIE_LKWEITERE");
    case 84: return QStringLiteral("NICHTAMTL_GEBAEUDE");
    case 99: return QStringLiteral("DEFPOINTS");
    default: return QString();
    }
}
