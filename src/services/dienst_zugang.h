#pragma once
// The logins of the web map services as the catalogue sees them: one entry per `ZugangKey`
// in the program's login store. The program sets these operations to its store at start;
// unset, no login is read or kept.
#include <QString>
#include <functional>

struct DienstZugangSpeicher
{
    // The stored login; false when none is stored or it cannot be read.
    std::function<bool(const QString& zugangKey, QString* benutzer, QString* passwort)> lesen;
    // Stores a login (replacing an older one); false with the reason.
    std::function<bool(const QString& zugangKey, const QString& benutzer, const QString& passwort, QString* fehler)> schreiben;
    // Whether a login is stored.
    std::function<bool(const QString& zugangKey)> vorhanden;
    // Removes a login; false with the reason.
    std::function<bool(const QString& zugangKey, QString* fehler)> löschen;
};

inline DienstZugangSpeicher DienstZugänge;
