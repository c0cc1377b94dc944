/*
 * XORs text, by its Windows-1252 codes, or raw bytes with a repeating key that the caller passes
 * in; the two functions at the end look up key texts in the settings.
 */
#include "common/verwuerfeln.h"
#include "common/codepage.h"
#include "common/einstellungen.h"
#include <stdexcept>

QString TextVerwürfeln(const QString& text, const QString& schlüssel)
{
    // Even an empty text needs a key; past this check, i % n cannot divide by zero.
    if (schlüssel.isEmpty())
        throw std::invalid_argument("TextVerwürfeln: leerer Schlüssel");
    QString ergebnis;
    ergebnis.reserve(text.size());
    const qsizetype n = schlüssel.size();
    // With key "ab", the third character "C" (67) meets "a" (97) again and gives code 34.
    for (qsizetype i = 0; i < text.size(); ++i)
        ergebnis += AnsiZeichen(AnsiCode(text.at(i)) ^ AnsiCode(schlüssel.at(i % n)));
    return ergebnis;
}

QByteArray BytesVerwürfeln(const QByteArray& bytes, const QByteArray& schlüssel)
{
    if (schlüssel.isEmpty())
        throw std::invalid_argument("BytesVerwürfeln: leerer Schlüssel");
    // Created at full length because the loop assigns by index.
    QByteArray ergebnis(bytes.size(), '\0');
    const qsizetype n = schlüssel.size();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ergebnis[i] = static_cast<char>(bytes.at(i) ^ schlüssel.at(i % n));
    return ergebnis;
}

// A key read from the settings passes their line grammar (trimmed, no "=", no TAB); the
// defaults were chosen to pass it unchanged.
QString WfsSchlüssel() { return EinstellungOderVorgabe(QStringLiteral("VerwürfelnSchlüsselWFS")); }

QString DienstSchlüssel() { return EinstellungOderVorgabe(QStringLiteral("VerwürfelnSchlüsselDienste")); }
