/*
 * Puts the counters of a run into its one-line closing summary.
 */
#include "gglauf.h"

#include "ggbytes.h"

#include <string>
#include <utility>

QString GGLauf::Zusammenfassung() const
{
    std::string t = "GG-Export: ";
    // Each counter stands one past the number of items, so one is taken off: a punktNr of 6 gives
    // "5 Punkte", a schraffurNr of 1 "0 Schraffuren".
    const std::pair<qint64, const char*> teile[] = {{punktNr - 1, " Punkte, "},
                                                   {linienNr - 1, " Linien, "},
                                                   {obj.textNr - 1, " Texte, "},
                                                   {schraffurNr - 1, " Schraffuren, "},
                                                   {obj.objektNr - 1, " Objekte exportiert..."}};
    for (const auto& [zahl, text] : teile) {
        GGZahlAnhängen(t, zahl);
        t += text;
    }
    return QString::fromLatin1(t.data(), qsizetype(t.size()));
}
