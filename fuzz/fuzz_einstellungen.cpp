// The settings reader on any file: key/value lines (delimiters "=" and ":"), the district
// lookups of the "upper.district=text" list, and the rewriting of a line and the removal of
// an entry, which read the file before they write it anew.
#include "common/einstellungen.h"
#include "fuzzhilfe.h"

#include <algorithm>

namespace {

// The key part of the input's first line, so that the fuzzer finds lines that match.
QString ErsterSchlüssel(const QString& text, QChar trenner)
{
    const qsizetype ende = text.indexOf(QLatin1Char('\n'));
    return text.left(ende < 0 ? 256 : std::min<qsizetype>(ende, 256)).section(trenner, 0, 0).trimmed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    const QByteArray b = fuzz::Bytes(daten, länge);
    const QString pfad = fuzz::EingabeDatei(b, QStringLiteral("Katavo.dat"));
    const QString roh = QString::fromLatin1(b.left(4096));
    try {
        DateiWertLesen(pfad, QStringLiteral("StartMapWebService"));
        DateiWertLesen(pfad, ErsterSchlüssel(roh, QLatin1Char('=')));
        DateiWertLesen(pfad, ErsterSchlüssel(roh, QLatin1Char(':')), QStringLiteral(":"));
        DateiUnterschlüsselLesen(pfad, QStringLiteral("1955"));
        DateiOberschlüsselWertLesen(pfad, ErsterSchlüssel(roh, QLatin1Char('=')).section(QLatin1Char('.'), 1, 1));
        DateiZeileErsetzen(pfad, QStringLiteral("tempArbeitsverzeichnis"), QStringLiteral("tempArbeitsverzeichnis = /tmp/"));
        DateiEintragLöschen(pfad, 1, QString());
        DateiEintragLöschen(pfad, 0, ErsterSchlüssel(roh, QLatin1Char(':')));
    } catch (const DateiFehler&) {
    }
    EinstellungenCacheLeeren();
    fuzz::Aufräumen();
    return 0;
}
