/*
 * Loads offices and districts into memory once, then answers lookups without touching the database
 * again. The constructor fills a list of offices, an index from key to office numbers, and a map
 * from district key to office keys. A district lookup goes through that map to its office keys, a
 * direct lookup splits the given text into keys, and both end in the same selection by kind. Keys
 * are compared without blanks and in upper case throughout.
 */
#include "nasimport/compilation/dienststellen.h"

#include <QSet>

namespace zusammenstellung {

namespace {

// A field's values of a table in table order; Null where the table lacks the field.
QString Feld(Datenbank& db, const QString& tabelle, const QString& feld)
{
    return DAO_FieldExists(db, tabelle, feld) ? Bezeichner(feld) : QStringLiteral("NULL");
}

}  // namespace

// Stored and requested keys must both pass through here, or they would not meet: "05 a1" and
// "05A1" both become "05A1".
QString Lieferdienststellen::Form(const QString& s)
{
    QString f;
    f.reserve(s.size());
    for (const QChar c : s)
        if (!c.isSpace())
            f += c.toUpper();
    return f;
}

Lieferdienststellen::Lieferdienststellen(Datenbank& db)
{
    try {
        const QString d = QStringLiteral("AX_Dienststelle");
        if (DAO_TableExists(db, d)) {
            Anweisung a = db.Vorbereiten(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY rowid")
                                             .arg(Feld(db, d, QStringLiteral("id")), Feld(db, d, QStringLiteral("schluesselGesamt")),
                                                  Feld(db, d, QStringLiteral("bezeichnung")), Feld(db, d, QStringLiteral("schluessel")),
                                                  Feld(db, d, QStringLiteral("stellenart")), Bezeichner(d)));
            while (a.Schritt()) {
                Stelle s;
                for (int i = 0; i < 5; ++i)
                    s.werte[i] = a.IstNull(i) ? QString() : a.Text(i);
                // The index holds positions, not pointers, since stellen_ may move its elements
                // while it grows.
                const int nr = static_cast<int>(stellen_.size());
                stellen_.push_back(s);
                // If schluessel and schluesselGesamt have the same form, the office is entered
                // under that key only once.
                QSet<QString> schon;
                for (const QString& k : {Form(s.werte[3]), Form(s.werte[1])})
                    if (!k.isEmpty() && !schon.contains(k)) {
                        schon.insert(k);
                        nachSchlüssel_[k].push_back(nr);
                    }
            }
        }
        // The offices a district names: link rows in table order (the reader's form), or
        // a field of the district itself listing them.
        const QString g = QStringLiteral("AX_Gemarkung");
        if (DAO_TableExists(db, g)) {
            QHash<QString, QStringList> ämterNachId;
            const QString link = QStringLiteral("AX_Gemarkung_id#istAmtsbezirkVon");
            auto ämter = [&](const QString& tabelle) {
                if (!DAO_TableExists(db, tabelle) || !DAO_FieldExists(db, tabelle, QStringLiteral("istAmtsbezirkVon")))
                    return;
                Anweisung a = db.Vorbereiten(
                    QStringLiteral("SELECT \"id\", \"istAmtsbezirkVon\" FROM %1 ORDER BY rowid").arg(Bezeichner(tabelle)));
                while (a.Schritt())
                    if (!a.IstNull(0) && !a.IstNull(1))
                        for (const QString& k : a.Text(1).split(QLatin1Char(';')))
                            if (!Form(k).isEmpty())
                                ämterNachId[Form(a.Text(0))] << k.trimmed();
            };
            // Both sources append to the same lists, so offices from the link table come before
            // those from the district's own field.
            ämter(link);
            ämter(g);
            Anweisung a = db.Vorbereiten(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY rowid")
                                             .arg(Feld(db, g, QStringLiteral("id")), Feld(db, g, QStringLiteral("schluessel")),
                                                  Feld(db, g, QStringLiteral("schluesselGesamt")), Bezeichner(g)));
            while (a.Schritt()) {
                const QStringList ä = ämterNachId.value(a.IstNull(0) ? QString() : Form(a.Text(0)));
                // Of several districts with one key, the first counts.
                for (int i : {1, 2}) {
                    const QString k = a.IstNull(i) ? QString() : Form(a.Text(i));
                    // The key is taken even when ä is empty, so a later district with the same key
                    // cannot supply offices.
                    if (!k.isEmpty() && !ämterDerGemarkung_.contains(k))
                        ämterDerGemarkung_.insert(k, ä);
                }
            }
        }
    } catch (const DBFehler&) {
        // What could not be read is not found: the columns stay as the fixed keys left them.
    }
}

// Keys are tried in the given order, and a match of the kind under a later key beats an earlier
// office of another kind. For keys A, B with kinds 1300 and 1100, asking for 1100 gives B's
// office; asking for 1000 gives A's. The pointer refers into stellen_ and lasts no longer than
// this object.
const Lieferdienststellen::Stelle* Lieferdienststellen::Wählen(const QStringList& schlüssel, const char* art) const
{
    const Stelle* erste = nullptr;
    for (const QString& k : schlüssel) {
        auto it = nachSchlüssel_.constFind(Form(k));
        if (it == nachSchlüssel_.constEnd())
            continue;
        for (int nr : *it) {
            const Stelle& s = stellen_[static_cast<size_t>(nr)];
            if (s.Stellenart().trimmed() == QLatin1String(art))
                return &s;
            if (!erste)
                erste = &s;
        }
    }
    return erste;
}

const Lieferdienststellen::Stelle* Lieferdienststellen::FürGemarkung(const QString& schlüssel, const char* art) const
{
    auto it = ämterDerGemarkung_.constFind(Form(schlüssel));
    // An unknown district gives null, as does a known one whose office keys match no office.
    if (it == ämterDerGemarkung_.constEnd())
        return nullptr;
    return Wählen(*it, art);
}

const Lieferdienststellen::Stelle* Lieferdienststellen::FürSchlüssel(const QString& schlüssel, const char* art) const
{
    if (Form(schlüssel).isEmpty())
        return nullptr;
    // Empty parts, as in "A;;B", find nothing, because empty keys are not entered in the index.
    return Wählen(schlüssel.split(QLatin1Char(';')), art);
}

}  // namespace zusammenstellung
