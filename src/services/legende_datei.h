#pragma once
// The legend picture of a web map service: its file in the working directory (a cache: a
// legend is fetched once per service and address) and the fetch with the service's login.
#include <QImage>
#include <QString>

// "<name with only letters, digits, '-' and '_'>_<8 hex digits of the address's SHA-1>
// _GetLegendGraphic.png".
QString LegendenDateiname(const QString& dienstName, const QString& adresse);

struct LegendenErgebnis
{
    QImage bild;          // null when there is nothing to show
    QString meldung;      // the message to show (empty: none)
    QString meldungTitel;
};

// The largest legend answer taken (a legend is a small picture).
constexpr qint64 LegendeHöchstBytes = 16LL << 20;

// Fetches the legend into `datei` unless the file is there, and decodes it. A download
// failure, an answer larger than LegendeHöchstBytes (the transfer stops there and nothing
// is written), a missing file, the service's "invalid bbox" answer and a file that does not
// decode give their messages; a file that does not decode is removed, so that the next
// opening asks the service again.
LegendenErgebnis LegendeHolen(const QString& adresse, const QString& datei, const QString& benutzer,
                              const QString& passwort);
