// The objects' steps carried out on the main thread in file order: rows, links, the
// reference system.
#include "nasimport/reader/nasleser.h"
#include "common/zitat.h"

namespace nasleser {

// Lets the three success codes through and turns every other result into a NasFehler; `was` names
// the table or gml:id and ends the message.
void NasLeser::Prüfen(int rc, const QString& was)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    // The low byte of an extended SQLite code is its primary code: 2067 (a unique constraint) &
    // 0xFF gives 19, SQLITE_CONSTRAINT. The test below so holds whether or not the connection
    // reports extended codes.
    const int basis = rc & 0xFF;
    // sqlite3_errmsg describes the latest call on the connection, so callers must come here before
    // they use db_ for anything else.
    const QString meldung = QString::fromUtf8(sqlite3_errmsg(db_));
    if (basis == SQLITE_CONSTRAINT)
        throw NasFehler(3022, QStringLiteral("Der Wert kommt im eindeutigen Index doppelt vor (") + meldung +
                                  QStringLiteral("), ") + was);
    throw NasFehler(rc, meldung + QStringLiteral(", ") + was);
}

// Keeps only the address of the step, which points into the schritte of the object in hand. A
// later step replaces an earlier one, so the last field and the last value reached are what
// ZustandFesthalten finds.
void NasLeser::ZustandÜbernehmen(const ObjektErgebnis&, const Schritt& s)
{
    // only noted here; the texts are taken when an object's steps end (or fail)
    if (s.feldGesetzt)
        feldSchritt_ = &s;
    if (s.wertGesetzt)
        wertSchritt_ = &s;
}

// Turns the noted steps into aktFeld_ and aktWert_. It must run while `r` still exists, since the
// pointers lead into it and the value is a range of r.text.
void NasLeser::ZustandFesthalten(const ObjektErgebnis& r)
{
    if (feldSchritt_) {
        const QString& angabe = tabellen_[static_cast<std::size_t>(feldSchritt_->feldTabelle)]
                                    .felder[static_cast<std::size_t>(feldSchritt_->feld)]
                                    .angabe;
        if (!aktFeld_.isSharedWith(angabe))
            aktFeld_ = angabe;
    }
    if (wertSchritt_)
        aktWert_.assign(r.text, wertSchritt_->aktWert.off, wertSchritt_->aktWert.len);
    // Cleared so that a second call for the same object changes nothing. Einfügen relies on this:
    // it calls here, empties aktFeld_ and throws, and the call made by the catch in
    // Nachverarbeiten then leaves aktFeld_ empty.
    feldSchritt_ = wertSchritt_ = nullptr;
}

// Takes over one object's result. Its position in the file is noted first, then the kind of result
// decides: only Art::Zeilen has steps to carry out, a load failure or a skipped object lets the
// import go on, and a node failure ends it with FrüherAbbruch.
void NasLeser::Nachverarbeiten(ObjektErgebnis& r)
{
    // A stop asked for meanwhile comes before this object.
    if (StoppFragen())
        return;
    zeile_ = r.endZeile;
    gelesen_ = r.gelesen;
    // 10: progress
    if (dateiGröße_ > 0) {
        prozent_ = ProzentGelesen(gelesen_, dateiGröße_);
        if (prozent_ == nächsterProzent_) {
            Label1(QStringLiteral("Import: Abbruch mit [ESC], lese ALKIS-Objekte... ") + QString::number(prozent_) +
                   QStringLiteral("% eingelesen, ") + tabelleZuletzt_);
            Balken1(prozent_, 100);
            Balken2(prozent_, 100);
            Ereignisse(true);
            ++nächsterProzent_;
        }
    }
    // Load failures and skipped objects count as found too; erg_.objekte is raised only by a row
    // step.
    if (r.art != ObjektErgebnis::Art::Nichts)
        ++erg_.gefundeneObjekte;
    switch (r.art) {
    case ObjektErgebnis::Art::Nichts:
        return;
    case ObjektErgebnis::Art::Ladefehler:
        // Without `bekannt` the failure passes with neither message nor log entry, though the
        // object has been counted above.
        if (!r.bekannt)
            return;
        Meldung(QStringLiteral("Fehler beim Laden des Dokumentes. Der Fehler wird ignoriert!\r\n\r\nGrund: ") +
                    QString::fromUtf8(r.text.data(), static_cast<qsizetype>(r.text.size())) + QStringLiteral("\r\nZeile: ") +
                    QString::number(r.dokZeile),
                QStringLiteral("Fehler"), Symbol::Warnung);
        Log(QStringLiteral(", Fehler beim Laden des Dokumentes (Objekt ab Zeile ") + QString::number(r.startZeile) +
            QStringLiteral("): ") + QString::fromUtf8(r.text.data(), static_cast<qsizetype>(r.text.size())) +
            QStringLiteral(", Objekt übersprungen..."));
        return;
    case ObjektErgebnis::Art::Knotenfehler:
        Meldung(r.knotenfehler == 0 ? QStringLiteral("ERR: sVKnoten = 0!\nAbbruch Funktion!   ")
                                    : QStringLiteral("ERR: sVChild = 0!\nAbbruch Funktion!   "),
                Titel, Symbol::Fehler);
        throw FrüherAbbruch{};
    case ObjektErgebnis::Art::Übersprungen:
        if (r.hatName)
            ++übersprungen_[QString::fromUtf8(r.text.data(), static_cast<qsizetype>(r.text.size()))];
        return;
    case ObjektErgebnis::Art::Zeilen:
        break;
    }
    // The pointers are valid for one object's steps only, so each object starts with none.
    feldSchritt_ = wertSchritt_ = nullptr;
    try {
        SchritteAusführen(r);
    } catch (...) {
        // On a failure the field and value reached so far are recorded before the exception
        // leaves, because `r` may not outlive it.
        ZustandFesthalten(r);
        throw;
    }
    ZustandFesthalten(r);
}

// Carries out the steps strictly in their order. Srs steps have to precede the row they belong to:
// they fill srsWerte_ and srsGesetzt_, Einfügen reads both, and the row step then empties
// srsGesetzt_ for the next row.
void NasLeser::SchritteAusführen(ObjektErgebnis& r)
{
    for (const Schritt& s : r.schritte) {
        switch (s.art) {
        case Schritt::Art::Tabelle: {
            // the same text again for most objects: no copy then (a copy costs two atomic counts)
            const QString& name = tabellen_[static_cast<std::size_t>(s.tabelle)].name;
            if (!aktTabelle_.isSharedWith(name))
                aktTabelle_ = name;
            break;
        }
        case Schritt::Art::Label: {
            // 21
            const Tabelle& t = tabellen_[static_cast<std::size_t>(s.tabelle)];
            // Compared by name6, so a change between tables with the same name6 renews neither the
            // label nor tabelleZuletzt_, which the progress line in Nachverarbeiten shows.
            if (t.name6 != tabelleZuletzt6_) {
                if (opt_.anzeige.label1) {
                    Balken1(prozent_, 100);
                    Balken2(prozent_, 100);
                    Label1(QStringLiteral("Import: Abbruch mit [ESC], lese ALKIS-Objekte... ") + QString::number(prozent_) +
                           QStringLiteral("% eingelesen, ") + t.name);
                }
                tabelleZuletzt_ = t.name;
                tabelleZuletzt6_ = t.name6;
                Ereignisse();
            }
            break;
        }
        case Schritt::Art::Link:
            ZustandÜbernehmen(r, s);
            if (db_)
                LinkEinfügen(links_[static_cast<std::size_t>(s.link)], std::string_view(r.text).substr(s.a.off, s.a.len),
                             std::string_view(r.text).substr(s.b.off, s.b.len));
            break;
        case Schritt::Art::Srs: {
            ZustandÜbernehmen(r, s);
            Tabelle& t = tabellen_[static_cast<std::size_t>(s.tabelle)];
            if (!t.srsNameGeprüft) {
                // Asked once per table and then kept. Without a database the column counts as
                // present, so the reference system is still determined, with any question that
                // brings.
                t.srsNameVorhanden = !db_ || DAO_FieldExists(ALKISDatenbank, t.name, t.spalten[s.link]);
                t.srsNameGeprüft = true;
            }
            if (t.srsNameVorhanden) {
                // The slots are shared by all tables and only grow. A slot may hold the text of an
                // earlier row; srsGesetzt_ says which of them count for the current one.
                if (srsWerte_.size() < static_cast<std::size_t>(t.spalten.size()))
                    srsWerte_.resize(static_cast<std::size_t>(t.spalten.size()));
                // For this kind of step `link` is the index of a column in t.spalten, not of a
                // link table.
                srsWerte_[static_cast<std::size_t>(s.link)] =
                    EigenesSystem(std::string_view(r.text).substr(s.b.off, s.b.len));
                srsGesetzt_.push_back(s.link);
            }
            break;
        }
        case Schritt::Art::Zeile:
            ZustandÜbernehmen(r, s);
            if (db_)
                Einfügen(tabellen_[static_cast<std::size_t>(s.tabelle)], std::string_view(r.text).substr(s.a.off, s.a.len),
                         r, s.werte, s.hash);
            srsGesetzt_.clear();
            ++erg_.objekte;
            break;
        case Schritt::Art::Fehler:
            ZustandÜbernehmen(r, s);
            srsGesetzt_.clear();
            // The steps before this one have already been carried out, so their rows and links
            // have been handed to the database when the error is thrown. The message is a range of
            // r.text.
            throw NasFehler(s.nummer, QString::fromUtf8(r.text.data() + s.a.off, static_cast<qsizetype>(s.a.len)));
        }
    }
}

// An object whose geometry names a system other than the declared one (a local system of
// its point locations) keeps that system in its column: the exports check each geometry's
// system against the file's, and must not take such positions for the file's own. The
// shared state of the declared system stays as it is.
std::string NasLeser::EigenesSystem(std::string_view systeme)
{
    // `systeme` holds system names separated by line breaks, and the first one that differs from
    // EPSGNeu decides. With EPSGNeu "A", the list "A\nB" gives the code found for B, or "Bez: B"
    // if there is none; "A\nA" falls through to the declared system. With EPSGNeu empty no name is
    // compared.
    if (!EPSGNeu.isEmpty()) {
        for (const QString& name : Q(systeme).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (name == EPSGNeu)
                continue;
            const QString code = ZuordnungWert(1, name, QStringLiteral("="), 2, epsgText_);
            return U(!code.isEmpty() ? code : QStringLiteral("Bez: ") + name);
        }
    }
    return SrsNameWertUtf8();
}

// SrsNameWert for every row: once a call leaves the reference-system state as it found it
// (and asked nothing), a call from that same state gives the same text and changes
// nothing, so the text is kept while the state stays so.
std::string NasLeser::SrsNameWertUtf8()
{
    // Everything SrsNameWert reads and may change, taken before the call. The cache key counts as
    // empty while the cache is not valid.
    const std::array<QString, 6> vorher = {EPSGNeu, EPSG, EPSGAuswahl, EPSGAuswahlBezeichnung, KoordinatenreferenzsystemLage,
                                           epsgCacheGültig_ ? epsgCacheSchlüssel_ : QString()};
    if (srsGemerktGültig_ && vorher == srsZustand_)
        return srsGemerkt_;
    srsGefragt_ = false;
    const std::string wert = U(SrsNameWert());
    const std::array<QString, 6> nachher = {EPSGNeu, EPSG, EPSGAuswahl, EPSGAuswahlBezeichnung, KoordinatenreferenzsystemLage,
                                            epsgCacheGültig_ ? epsgCacheSchlüssel_ : QString()};
    // For a known system the first call usually fills EPSG and the choice, so the state differs
    // and nothing is kept. The second call finds the state settled and its text is kept; from the
    // third on the kept text is returned above.
    srsGemerktGültig_ = !srsGefragt_ && epsgCacheGültig_ && nachher == vorher;
    if (srsGemerktGültig_) {
        srsZustand_ = vorher;
        srsGemerkt_ = wert;
    }
    return wert;
}

// Gives the column's text for the declared system: its code, or "Bez: " and the name. It also
// rewrites the shared reference-system members, so the call is not a mere query.
QString NasLeser::SrsNameWert()
{
    KoordinatenreferenzsystemLage = EPSGNeu;
    // The table is searched again only when the declared name changes; an empty result is cached
    // as well.
    if (!epsgCacheGültig_ || epsgCacheSchlüssel_ != EPSGNeu) {
        epsgCacheSchlüssel_ = EPSGNeu;
        epsgCacheWert_ = ZuordnungWert(1, EPSGNeu, QStringLiteral("="), 2, epsgText_);
        epsgCacheGültig_ = true;
    }
    EPSG = epsgCacheWert_;
    // The question comes once per file: an answer left empty is not asked for again at
    // every later object. A stop asked for meanwhile comes first; once it is given, nothing
    // more is asked.
    if (EPSG.isEmpty() && EPSGAuswahlBezeichnung.isEmpty() && !epsgGefragt_ && !StoppFragen()) {
        EPSGAuswahl.clear();
        // srsGefragt_ concerns this one call and is reset by SrsNameWertUtf8, which does not keep
        // an asked-for text. epsgGefragt_ stays set and prevents a second question.
        srsGefragt_ = true;
        epsgGefragt_ = true;
        if (opt_.epsgWählen) {
            EPSGAuswahl = opt_.epsgWählen();
        } else if (BatchStill) {
            // Nobody can answer an unattended run, and positions without their system would
            // go out under zone 0: the run stops and says where the system can be added.
            const QString tabelle = configOrdner_ + QStringLiteral("/ALKIS_EPSG.dat");
            const QString grund = QStringLiteral("Das Koordinatenreferenzsystem der NAS-Daten (") + Zitat(EPSGNeu) +
                                  QStringLiteral(") ist nicht bekannt. Bitte tragen Sie es in die Tabelle ") +
                                  PfadZitat(tabelle) + QStringLiteral(" ein (Systemname=EPSG-Code_Zone).");
            Meldung(QStringLiteral("Fehler: [") + grund + QStringLiteral("]\nAbbruch Funktion!   "), Titel, Symbol::Fehler);
            Log(QStringLiteral(", Fehler: [") + grund + QStringLiteral("], Import abgebrochen..."));
            throw FrüherAbbruch{};
        } else {
            bool abgebrochen = false;
            const QString antwort = Meldungen().Eingabe(
                QStringLiteral("Das Koordinatenreferenzsystem der NAS-Daten (") + Zitat(EPSGNeu) +
                    QStringLiteral(") ist nicht bekannt.\nBitte geben Sie den EPSG-Code mit Zone an (z.B. 25833_33):   "),
                QStringLiteral("Koordinatenreferenzsystem"), QString(), &abgebrochen);
            // After a cancel EPSGAuswahl stays empty, as cleared above.
            if (!abgebrochen)
                EPSGAuswahl = antwort.trimmed();
        }
        EPSG = EPSGAuswahl;
        // The lookup in the other direction: from the code in the second part of an entry to the
        // system name in the first.
        EPSGAuswahlBezeichnung = ZuordnungWert(2, EPSG, QStringLiteral("="), 1, epsgText_);
        // without a choice the column names the declared system ("Bez: " + name)
        if (!EPSG.isEmpty())
            KoordinatenreferenzsystemLage = EPSGAuswahlBezeichnung;
    } else {
        if (!EPSGAuswahl.isEmpty() && KoordinatenreferenzsystemLage.isEmpty()) {
            EPSG = EPSGAuswahl;
            KoordinatenreferenzsystemLage = EPSGAuswahlBezeichnung;
        }
        // A code that was found becomes the current choice together with its name. Once that name
        // is filled, a later unknown system no longer raises the question.
        if (!EPSG.isEmpty()) {
            EPSGAuswahl = EPSG;
            EPSGAuswahlBezeichnung = KoordinatenreferenzsystemLage;
        }
    }
    return !EPSG.isEmpty() ? EPSG : QStringLiteral("Bez: ") + KoordinatenreferenzsystemLage;
}

// Writes one row. The statement is prepared at the table's first row and used again for all later
// ones; the id is parameter 1 and column i is parameter i + 2. For columns a and b the text is
// INSERT INTO t ("id", "a", "b") VALUES (?, ?, ?).
void NasLeser::Einfügen(Tabelle& t, std::string_view id, const ObjektErgebnis& r, std::size_t werte, std::uint64_t hash)
{
    if (!t.einfügen) {
        QString sql = QStringLiteral("INSERT INTO ") + Bez(t.name) + QStringLiteral(" (\"id\"");
        QString werte = QStringLiteral("?");
        for (const QString& s : t.spalten) {
            sql += QStringLiteral(", ") + Bez(s);
            werte += QStringLiteral(", ?");
        }
        sql += QStringLiteral(") VALUES (") + werte + QLatin1Char(')');
        t.einfügen = std::make_unique<Stmt>();
        // Nothing is bound yet, and an unbound parameter would be stored as NULL. The zeros make
        // the first empty text of each column be bound as "".
        t.leerGebunden.assign(static_cast<std::size_t>(t.spalten.size()), 0);
        const QByteArray s = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(db_, s.constData(), static_cast<int>(s.size()), SQLITE_PREPARE_PERSISTENT,
                                          &t.einfügen->s, nullptr);
        if (rc != SQLITE_OK) {
            // The order matters: the noted field is taken first and then emptied, since a failed
            // prepare concerns the whole table and no single field.
            ZustandFesthalten(r);
            aktFeld_.clear();
            // Dropped before the throw, so that a later call prepares anew instead of finding a
            // holder without a statement.
            t.einfügen.reset();
            Prüfen(rc, QStringLiteral("Tabelle ") + t.name);
        }
    }
    if (t.nummer >= 0 && !indexVorhanden_[static_cast<std::size_t>(t.nummer)] &&
        idFilter_.PrüfenUndSetzen(hash)) {
        // maybe doubled: from now on the table's unique index decides
        indexVorhanden_[static_cast<std::size_t>(t.nummer)] = 1;
        // The index is created before this row goes in. If the id really is doubled, the step
        // below fails on the constraint and Prüfen reports it as 3022; if the filter was mistaken,
        // the row is inserted as usual.
        for (const NasIndex& i : indexe_)
            if (i.primär && SqlNamensSchlüssel(i.tabelle) == SqlNamensSchlüssel(t.name))
                DAO_CreateDBIndexe(ALKISDatenbank, {i});
    }
    sqlite3_stmt* s = t.einfügen->s;
    // SQLITE_STATIC means SQLite keeps the pointer and copies nothing, so the id, r.text and
    // srsWerte_ must stay unchanged until the step is done. The pointers left after the reset do
    // no harm, as each parameter with a text is bound anew before the next step.
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    const std::size_t n = static_cast<std::size_t>(t.spalten.size());
    for (std::size_t i = 0; i < n; ++i) {
        // r.werte is one flat list, and this row's fields start at `werte`: with werte 10, column
        // 2 is r.werte[12] and goes to parameter 4.
        const Stück& w = r.werte[werte + i];
        const char* text = r.text.data() + w.off;
        int länge = static_cast<int>(w.len);
        // The determined system replaces the text only where the field is marked as a system and
        // an Srs step has set it for this row; otherwise the text stays as read.
        if (r.srs[werte + i] && std::find(srsGesetzt_.begin(), srsGesetzt_.end(), static_cast<int>(i)) != srsGesetzt_.end()) {
            text = srsWerte_[i].data();
            länge = static_cast<int>(srsWerte_[i].size());
        }
        // Most fields of a row are empty: an empty text stays bound from the row before
        // (bindings outlive the reset; "" is static), only the others are bound anew.
        if (länge == 0) {
            // For a column reading "", "abc", "", "" over four rows, "" is bound at the first and
            // third, and the fourth needs no call.
            if (!t.leerGebunden[i]) {
                sqlite3_bind_text(s, static_cast<int>(i) + 2, "", 0, SQLITE_STATIC);
                t.leerGebunden[i] = 1;
            }
        } else {
            sqlite3_bind_text(s, static_cast<int>(i) + 2, text, länge, SQLITE_STATIC);
            t.leerGebunden[i] = 0;
        }
    }
    const int rc = sqlite3_step(s);
    // Reset before the result is examined: Prüfen may throw, and a statement left unreset could
    // not take new bindings.
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        Prüfen(rc, QStringLiteral("gml:id ") + Q(id));
}

// The counterpart of Einfügen for a link table, with the same statement kept from the first link
// on. Both parameters are bound at every call, so no record of empty ones is needed.
void NasLeser::LinkEinfügen(LinkTabelle& l, std::string_view id, std::string_view ziel)
{
    if (!l.einfügen) {
        const QString sql = QStringLiteral("INSERT INTO ") + Bez(l.name) + QStringLiteral(" (\"id\", ") + Bez(l.ziel) +
                            QStringLiteral(") VALUES (?, ?)");
        l.einfügen = std::make_unique<Stmt>();
        const QByteArray s = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(db_, s.constData(), static_cast<int>(s.size()), SQLITE_PREPARE_PERSISTENT,
                                          &l.einfügen->s, nullptr);
        if (rc != SQLITE_OK) {
            // As with the rows, no holder without a statement may remain for the next link.
            l.einfügen.reset();
            Prüfen(rc, QStringLiteral("Tabelle ") + l.name);
        }
    }
    sqlite3_stmt* s = l.einfügen->s;
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, ziel.data(), static_cast<int>(ziel.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        Prüfen(rc, QStringLiteral("Tabelle ") + l.name);
}

}  // namespace nasleser
