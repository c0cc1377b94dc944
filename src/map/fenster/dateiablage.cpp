/*
 * Takes a number from the head of a text file and builds a warning from a number's leading digit;
 * the two functions share no state.
 */
#include "map/fenster/dateiablage.h"

#include <QFile>

#include "common/text.h"
#include "common/zahl.h"

namespace {
constexpr qint64 HöchstensGelesen = 64 * 1024;
}

std::optional<double> ErsterRechtswert(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray anfang = f.read(HöchstensGelesen);
    const qsizetype ende = anfang.indexOf('\n');
    if (ende >= 0)
        anfang.truncate(ende);
    QString zeile = QString::fromUtf8(anfang);
    // Tabs and a trailing carriage return become blanks, so one separator is enough: "17 0
    // 33412345.5 5812345.1" yields 33412345.5, rounded to 33412346.
    zeile.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QString feld = TextFeld(MehrfachLeerzeichenEntfernen(zeile).trimmed(), 3, QStringLiteral(" "));
    bool ok = false;
    const double y = feld.toDouble(&ok);
    // The conversion expects a decimal point, so "33412345,5" gives no value.
    if (!ok)
        return std::nullopt;
    return RundenGerade(y);
}

QString MeridianstreifenWarnung(double rechtswert)
{
    // 33412345 passes; 412345, without a zone digit, gets the warning.
    const QString y = ZahlText(rechtswert);
    if (y.startsWith(QLatin1Char('2')) || y.startsWith(QLatin1Char('3')))
        return QString();
    return QStringLiteral("Im Tessaro können nur ETRS89-Koordinaten im 32. und 33. Meridianstreifen visualisiert werden!   ") +
           QLatin1Char('\n') + QStringLiteral("Falsches Koordinatensystem? Bitte prüfen Sie Ihre Daten!   ") +
           QLatin1Char('\n') + QStringLiteral("Y-Koordinate: ") + y;
}
