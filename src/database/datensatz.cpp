// Record sets: a table-type record set walks one table in storage or index order and seeks
// on an index; a query record set walks the rows of a SELECT.
#include "database/dao.h"
#include "common/zitat.h"
#include "database/dao_intern.h"

#include <QHash>

namespace {
// Moves through the rows of a table or a SELECT and writes changes to table rows. Opening, Erster
// and Suchen start a statement through Starten, and Schritt then moves it and has ZeileLesen take
// over the row that Feld reads. Changes go another way: Neu or Bearbeiten fills a buffer, Setzen
// changes it and Speichern writes it with a separate statement, addressing an existing row by its
// rowid. Both paths share one Daten object, whose amEnde tells whether there is a current row.
// Misuse and missing rows are thrown as DBFehler.
DBFehler KeinAktueller() { return DBFehler(3021, QStringLiteral("Kein aktueller Datensatz.")); }
}  // namespace

// While amEnde is false, werte and rowid describe the current row of a table. The cursor normally
// stands on that row, but after Letzter the row lives in werte alone, so code that needs the
// cursor has to load the fields before releasing it.
struct Datensatz::Daten
{
    Datenbank db;
    bool istTabelle = false;
    QString tabelle;           // stored name
    QString sql;               // query record set
    std::vector<Wert> parameter;
    QStringList felder;
    // Field numbers by the name a caller asked for, so that a field asked for on every
    // record is found once (case-blind) and then by its exact name.
    mutable QHash<QString, int> nummern;
    // Set and cleared together. An empty indexFeld means storage order by rowid, and Suchen
    // refuses to work.
    QString index, indexFeld;

    Anweisung cursor;
    bool cursorAktiv = false;
    bool rückwärts = false;    // after Letzter(): the next step ends the walk
    bool amEnde = true;
    bool keinTreffer = false;
    std::int64_t rowid = 0;
    // A read-only walk fetches each field from the cursor's row when it is first asked for:
    // a wide table read for a few fields then converts only those.
    bool beiBedarf = false;
    mutable std::vector<Wert> werte;
    // One flag per field, telling whether werte already holds it. Consulted only when beiBedarf is
    // set; mutable because reading a field through a const method fills it in.
    mutable std::vector<char> gelesen;

    enum class Modus { Keiner, Neu, Bearbeiten } modus = Modus::Keiner;
    std::vector<Wert> puffer;
    // Marks the fields given to Setzen. Only these are written, so a new record keeps the column
    // defaults for the rest.
    std::vector<bool> gesetzt;

    QString Spaltenliste() const
    {
        QStringList q;
        for (const QString& f : felder)
            q << Bezeichner(f);
        return q.join(QLatin1String(", "));
    }

    // Table SQL: rowid, match flag, fields.
    QString TabellenSql(bool suche, bool umgekehrt) const
    {
        // Rowid and match flag come first in both forms, with a constant 0 when nothing is
        // searched, so the fields begin at the same column either way.
        QString s = QStringLiteral("SELECT rowid, %1, %2 FROM %3")
                        .arg(suche ? QStringLiteral("(%1 = ?1)").arg(Bezeichner(indexFeld)) : QStringLiteral("0"),
                             Spaltenliste(), Bezeichner(tabelle));
        QString richtung = umgekehrt ? QStringLiteral(" DESC") : QString();
        if (indexFeld.isEmpty())
            return s + QStringLiteral(" ORDER BY rowid") + richtung;
        // Using >= instead of = lets the walk go on past the match in index order. With keys 10,
        // 20, 30, a search for 20 lands on 20 with flag 1 and can step on to 30; a search for 15
        // lands on 20 with flag 0.
        if (suche)
            s += QStringLiteral(" WHERE %1 >= ?1").arg(Bezeichner(indexFeld));
        // Rowid breaks ties between equal keys, and it is reversed together with the key, so the
        // descending order is the exact mirror of the ascending one.
        return s + QStringLiteral(" ORDER BY %1%2, rowid%2").arg(Bezeichner(indexFeld), richtung);
    }

    // Field 0 of a table is result column 2, after rowid and match flag; a query has no such extra
    // columns.
    int Versatz() const { return istTabelle ? 2 : 0; }

    // For a field not yet fetched, the cursor must still stand on the current row. That is why
    // Vollständig has to run before the cursor moves on while the row is still needed.
    const Wert& Lesen(int i) const
    {
        if (beiBedarf && !gelesen[i]) {
            werte[i] = cursor.Spalte(i + Versatz());
            gelesen[i] = 1;
        }
        return werte[i];
    }

    // Every field of the current row, before the cursor moves on or its values are copied.
    void Vollständig() const
    {
        if (!beiBedarf || amEnde)
            return;
        for (int i = 0; i < int(werte.size()); ++i)
            Lesen(i);
    }

    void ZeileLesen()
    {
        werte.clear();
        // Only empty slots are prepared here, and Lesen fills them. The rowid is still read at
        // once, because Bearbeiten, Speichern and Löschen depend on it.
        if (beiBedarf) {
            if (istTabelle)
                rowid = cursor.Ganzzahl(0);
            werte.assign(felder.size(), Wert());
            gelesen.assign(felder.size(), 0);
            return;
        }
        if (istTabelle) {
            rowid = cursor.Ganzzahl(0);
            for (int i = 0; i < felder.size(); ++i)
                werte.push_back(cursor.Spalte(i + 2));
        } else {
            for (int i = 0; i < felder.size(); ++i)
                werte.push_back(cursor.Spalte(i));
        }
    }

    void Schritt()
    {
        // After Letzter there is nothing further to visit, so the next step goes to the end
        // instead of asking the cursor.
        if (!cursorAktiv || rückwärts) {
            amEnde = true;
            return;
        }
        if (cursor.Schritt()) {
            amEnde = false;
            ZeileLesen();
        } else {
            // The finished statement is let go and marked inactive, so another step reports the
            // end again and does not restart the SELECT.
            amEnde = true;
            cursorAktiv = false;
            cursor = Anweisung();
        }
    }

    // Leaves amEnde and the row values untouched; the caller must follow with Schritt to reach the
    // first row. Parameters count from 1 in SQLite, hence the shifted index.
    void Starten(const QString& s, const std::vector<Wert>& werteZuBinden)
    {
        cursor = Anweisung();
        cursor = db.Vorbereiten(s);
        for (size_t i = 0; i < werteZuBinden.size(); ++i)
            cursor.Binden(static_cast<int>(i) + 1, werteZuBinden[i]);
        cursorAktiv = true;
        rückwärts = false;
    }

    void Prüfen() const
    {
        if (!db.IstOffen())
            throw DBFehler(3420, QStringLiteral("Objekt ungültig oder nicht mehr festgelegt."));
    }
};

Datensatz Datensatz::TabelleÖffnen(Datenbank& db, const QString& tabelle, bool beiBedarf)
{
    QString gespeichert = TabellenNameGespeichert(db, tabelle);
    if (gespeichert.isEmpty())
        throw DBFehler(3078, QStringLiteral("Die Tabelle '%1' wurde nicht gefunden.").arg(SatzText(tabelle)));
    Datensatz rs;
    rs.d_ = std::make_shared<Daten>();
    rs.d_->db = db;
    rs.d_->istTabelle = true;
    rs.d_->beiBedarf = beiBedarf;
    rs.d_->tabelle = gespeichert;
    for (const auto& s : TabellenSpalten(db, gespeichert))
        rs.d_->felder << s.name;
    // The field list must be complete by now, since Erster builds its SELECT from it and sizes the
    // row by it.
    rs.Erster();
    return rs;
}

Datensatz Datensatz::Tabelle(Datenbank& db, const QString& tabelle) { return TabelleÖffnen(db, tabelle, false); }
Datensatz Datensatz::TabelleLesen(Datenbank& db, const QString& tabelle) { return TabelleÖffnen(db, tabelle, true); }

Datensatz Datensatz::Abfrage(Datenbank& db, const QString& sql, const std::vector<Wert>& werte)
{
    Datensatz rs;
    rs.d_ = std::make_shared<Daten>();
    rs.d_->db = db;
    rs.d_->sql = sql;
    rs.d_->parameter = werte;
    // The column names are known only once the statement is prepared, and ZeileLesen needs them to
    // size the row. So the order is prepare, collect names, then step.
    rs.d_->Starten(sql, werte);
    for (int i = 0; i < rs.d_->cursor.Spalten(); ++i)
        rs.d_->felder << rs.d_->cursor.SpaltenName(i);
    rs.d_->Schritt();
    return rs;
}

bool Datensatz::IstOffen() const { return d_ && d_->db.IstOffen(); }

void Datensatz::Schließen()
{
    if (d_) {
        d_->cursor = Anweisung();
        d_.reset();
    }
}

QString Datensatz::TabellenName() const { return d_ ? d_->tabelle : QString(); }

const QStringList& Datensatz::Felder() const
{
    static const QStringList leer;
    return d_ ? d_->felder : leer;
}

// Ignores case; when a query returns the same name twice, the first column wins.
int Datensatz::FeldNummer(const QString& feld) const
{
    if (!d_)
        return -1;
    if (auto it = d_->nummern.constFind(feld); it != d_->nummern.constEnd())
        return *it;
    int nr = -1;
    for (int i = 0; i < d_->felder.size(); ++i)
        if (d_->felder[i].compare(feld, Qt::CaseInsensitive) == 0) {
            nr = i;
            break;
        }
    // Stored under the caller's spelling, and misses are kept as -1 too. This holds because the
    // field list does not change after opening.
    d_->nummern.insert(feld, nr);
    return nr;
}

bool Datensatz::AmEnde() const { return !d_ || d_->amEnde; }

// Starts the statement anew, so rows added or changed since then are seen. An index chosen in the
// meantime takes effect here, and a query runs with its original parameters.
void Datensatz::Erster()
{
    if (!d_)
        throw KeinAktueller();
    d_->Prüfen();
    d_->keinTreffer = false;
    if (d_->istTabelle)
        d_->Starten(d_->TabellenSql(false, false), {});
    else
        d_->Starten(d_->sql, d_->parameter);
    d_->Schritt();
}

// Stepping off the last row only sets the end; calling again from there throws 3021.
void Datensatz::Nächster()
{
    if (!d_ || d_->amEnde)
        throw KeinAktueller();
    d_->Prüfen();
    d_->Schritt();
}

void Datensatz::Letzter()
{
    if (!d_)
        throw KeinAktueller();
    d_->Prüfen();
    if (d_->istTabelle) {
        // The last row is the first one in reversed order, so the table need not be walked
        // through.
        d_->Starten(d_->TabellenSql(false, true), {});
        d_->Schritt();
        // The cursor is released just below, so fields read on demand must be fetched now.
        d_->Vollständig();
        // Has to follow Starten, which resets the flag.
        d_->rückwärts = true;
        d_->cursor = Anweisung();
        d_->cursorAktiv = false;
        return;
    }
    // Query: walk to the last row.
    std::vector<Wert> letzte;
    bool gefunden = false;
    if (!d_->amEnde) {
        d_->Vollständig();
        letzte = d_->werte;
        gefunden = true;
    }
    while (!d_->amEnde) {
        d_->Vollständig();
        // Schritt overwrites the row, and at the end there is none to go back to, so a copy of
        // each row is kept until the next one is known to exist.
        letzte = d_->werte;
        gefunden = true;
        d_->Schritt();
    }
    if (gefunden) {
        // Puts the copied row back as the current one. Its fields are marked as read so that Lesen
        // does not ask the finished cursor.
        d_->werte = letzte;
        d_->gelesen.assign(d_->werte.size(), 1);
        d_->amEnde = false;
        d_->rückwärts = true;
    }
}

// Only changes the order for the next Erster, Letzter or Suchen; a walk already under way
// continues in its old order. An empty name returns to storage order.
void Datensatz::IndexWählen(const QString& index)
{
    if (!d_ || !d_->istTabelle)
        throw DBFehler(3251, QStringLiteral("Der Vorgang wird für diesen Objekttyp nicht unterstützt."));
    d_->Prüfen();
    if (index.isEmpty()) {
        d_->index.clear();
        d_->indexFeld.clear();
        return;
    }
    if (index.compare(d_->index, Qt::CaseInsensitive) == 0)
        return;
    QString feld = IndexFeldVon(d_->db, d_->tabelle, index);
    // Thrown before anything is assigned, so a wrong name leaves the previous index selected.
    if (feld.isEmpty())
        throw DBFehler(3015, QStringLiteral("'%1' ist kein Index in dieser Tabelle.").arg(SatzText(index)));
    d_->index = index;
    d_->indexFeld = feld;
}

QString Datensatz::Index() const { return d_ ? d_->index : QString(); }
QString Datensatz::IndexFeld() const { return d_ ? d_->indexFeld : QString(); }

// Positions on the first row whose index field equals the key. A null key finds nothing, because
// no SQL comparison with NULL is true.
bool Datensatz::Suchen(const Wert& schlüssel)
{
    if (!d_ || !d_->istTabelle)
        throw DBFehler(3251, QStringLiteral("Der Vorgang wird für diesen Objekttyp nicht unterstützt."));
    d_->Prüfen();
    if (d_->indexFeld.isEmpty())
        throw DBFehler(3019, QStringLiteral("Operation ungültig ohne aktuellen Index."));
    d_->Starten(d_->TabellenSql(true, false), {schlüssel});
    d_->Schritt();
    // The end must be tested first, since Schritt has then already let the cursor go and there is
    // no match flag to read.
    d_->keinTreffer = d_->amEnde || d_->cursor.Ganzzahl(1) == 0;
    if (d_->keinTreffer) {
        // A miss leaves no current row: Feld throws until another search or move finds one.
        d_->amEnde = true;
        d_->cursor = Anweisung();
        d_->cursorAktiv = false;
    }
    return !d_->keinTreffer;
}

bool Datensatz::KeinTreffer() const { return !d_ || d_->keinTreffer; }

Wert Datensatz::Feld(int nr) const
{
    if (!d_ || d_->amEnde || nr < 0 || nr >= static_cast<int>(d_->werte.size()))
        throw KeinAktueller();
    return d_->Lesen(nr);
}

Wert Datensatz::Feld(const QString& feld) const
{
    int nr = FeldNummer(feld);
    if (nr < 0)
        throw DBFehler(3265, QStringLiteral("Element in dieser Auflistung nicht gefunden. (%1)").arg(SatzText(feld)));
    return Feld(nr);
}

// The current row stays where it is; only the buffer is prepared. Calling it again discards values
// set before.
void Datensatz::Neu()
{
    if (!d_ || !d_->istTabelle)
        throw DBFehler(3027, QStringLiteral("Aktualisieren nicht möglich. Datenbank oder Objekt ist schreibgeschützt."));
    d_->Prüfen();
    d_->modus = Daten::Modus::Neu;
    d_->puffer.assign(d_->felder.size(), Wert());
    d_->gesetzt.assign(d_->felder.size(), false);
}

// The row must stay current until Speichern, which takes the rowid valid at that time.
void Datensatz::Bearbeiten()
{
    if (!d_ || !d_->istTabelle)
        throw DBFehler(3027, QStringLiteral("Aktualisieren nicht möglich. Datenbank oder Objekt ist schreibgeschützt."));
    if (d_->amEnde)
        throw KeinAktueller();
    d_->modus = Daten::Modus::Bearbeiten;
    // The buffer later replaces the row's values as a whole, so fields not yet fetched have to be
    // loaded first.
    d_->Vollständig();
    d_->puffer = d_->werte;
    d_->gesetzt.assign(d_->felder.size(), false);
}

void Datensatz::Setzen(const QString& feld, const Wert& w)
{
    if (!d_ || d_->modus == Daten::Modus::Keiner)
        throw DBFehler(3020, QStringLiteral("Aktualisieren oder Abbrechen ohne Hinzufügen oder Bearbeiten."));
    int nr = FeldNummer(feld);
    if (nr < 0)
        throw DBFehler(3265, QStringLiteral("Element in dieser Auflistung nicht gefunden. (%1)").arg(SatzText(feld)));
    d_->puffer[nr] = w;
    d_->gesetzt[nr] = true;
}

void Datensatz::Speichern()
{
    if (!d_ || d_->modus == Daten::Modus::Keiner)
        throw DBFehler(3020, QStringLiteral("Aktualisieren oder Abbrechen ohne Hinzufügen oder Bearbeiten."));
    d_->Prüfen();
    QStringList spalten;
    std::vector<Wert> werte;
    for (int i = 0; i < d_->felder.size(); ++i)
        if (d_->gesetzt[i]) {
            spalten << Bezeichner(d_->felder[i]);
            werte.push_back(d_->puffer[i]);
        }
    if (d_->modus == Daten::Modus::Neu) {
        QString sql;
        // SQLite accepts no empty column list, so a record without set fields needs this form.
        if (spalten.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Bezeichner(d_->tabelle));
        else {
            QStringList platz;
            for (int i = 1; i <= spalten.size(); ++i)
                platz << QStringLiteral("?%1").arg(i);
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(Bezeichner(d_->tabelle), spalten.join(QLatin1String(", ")), platz.join(QLatin1String(", ")));
        }
        // The new record does not become the current one; rowid and the row values stay as they
        // were.
        d_->db.Ausführen(sql, werte);
    } else if (!spalten.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < spalten.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(spalten[i]).arg(i + 1);
        // The rowid is bound last, so its placeholder number equals the count of values: two
        // changed fields take ?1 and ?2, and the rowid is ?3.
        werte.push_back(Wert(d_->rowid));
        d_->db.Ausführen(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                             .arg(Bezeichner(d_->tabelle), sets.join(QLatin1String(", ")))
                             .arg(werte.size()),
                         werte);
        // Feld now returns the new values without rereading the row. Marking the fields as read
        // keeps Lesen from replacing them with the cursor's old ones.
        d_->werte = d_->puffer;
        d_->gelesen.assign(d_->werte.size(), 1);
    }
    // Reached only when the statement succeeded; after an error the buffer and mode remain, so the
    // caller can save again or call Verwerfen.
    d_->modus = Daten::Modus::Keiner;
}

void Datensatz::Verwerfen()
{
    if (d_)
        d_->modus = Daten::Modus::Keiner;
}

// Does not move the position, so the caller goes on with Nächster.
void Datensatz::Löschen()
{
    if (!d_ || !d_->istTabelle || d_->amEnde)
        throw KeinAktueller();
    d_->db.Ausführen(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(Bezeichner(d_->tabelle)), {Wert(d_->rowid)});
}

void Datensatz::Laden() {}
