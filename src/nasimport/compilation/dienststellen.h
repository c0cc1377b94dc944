#pragma once
// The service offices a delivery holds (AX_Dienststelle), found by the keys that name them:
// the offices a cadastral district names as its authorities, and the office a land-register
// district belongs to. The compilation takes their names where the fixed key positions of
// the municipality key find no office, or the court table names no court.
#include "database/dao.h"

#include <QHash>
#include <QString>
#include <vector>

namespace zusammenstellung {

class Lieferdienststellen
{
public:
    // Reads the offices and districts once; missing tables or fields leave nothing to find.
    explicit Lieferdienststellen(Datenbank& db);

    struct Stelle
    {
        // In the order of the field list id#schluesselGesamt#bezeichnung#schluessel#stellenart.
        QString werte[5];
        const QString& Bezeichnung() const { return werte[2]; }
        const QString& Stellenart() const { return werte[4]; }
    };
    static constexpr const char* kKatasteramt = "1100";
    static constexpr const char* kGrundbuchamt = "1000";

    // The office of the cadastral district with this key (its key or its whole key, blanks
    // do not count): the first of its offices of the kind `art`, else its first office.
    const Stelle* FürGemarkung(const QString& schlüssel, const char* art = kKatasteramt) const;
    // The office the key names ("land stelle" as stored, several separated by ";"), chosen
    // the same way.
    const Stelle* FürSchlüssel(const QString& schlüssel, const char* art) const;

private:
    std::vector<Stelle> stellen_;
    QHash<QString, std::vector<int>> nachSchlüssel_;    // the offices of a key, in table order
    QHash<QString, QStringList> ämterDerGemarkung_;     // the office keys a district names
    static QString Form(const QString& s);
    const Stelle* Wählen(const QStringList& schlüssel, const char* art) const;
};

}  // namespace zusammenstellung
