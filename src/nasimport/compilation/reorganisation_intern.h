#pragma once
// The reorganisation run shared by its files: the field lists and links it joins, a parcel
// record, a row being built, and the run itself (the run, the booking-place assignment and
// the owner rows each live in a file of their own).
#include "nasimport/compilation/dienststellen.h"
#include "nasimport/compilation/nachschlag.h"

namespace zusammenstellung::reorganisation {

// --- the run -------------------------------------------------------------------------

// Field lists of the joined types.
inline const QString kListeBuchungsstelle = QStringLiteral(
    "anlass#anteil/AX_Anteil/zaehler#anteil/AX_Anteil/nenner#anlass#buchungsart#laufendeNummer#"
    "beschreibungDesSondereigentums");
inline const QString kKopieBuchungsstelle = QStringLiteral(
    "anteil/AX_Anteil/zaehler#anteil/AX_Anteil/nenner#anlass#buchungsart#laufendeNummer#beschreibungDesSondereigentums");
inline const QString kListeBlatt =
    QStringLiteral("id#buchungsblattkennzeichen#buchungsblattbezirk#buchungsblattnummerMitBuchstabenerweiterung#blattart");
inline const QString kListeBezirk = QStringLiteral("id#schluesselGesamt#bezeichnung#schluessel#gehoertZu");
inline const QString kListeGemeinde = QStringLiteral("id#schluesselGesamt#bezeichnung#gemeindekennzeichen");
inline const QString kListeGemarkung = QStringLiteral("id#schluesselGesamt#bezeichnung#schluessel");
inline const QString kListeDienststelle = QStringLiteral("id#schluesselGesamt#bezeichnung#schluessel#stellenart");
inline const QString kListeKatalog = QStringLiteral("id#schluesselGesamt#bezeichnung#schluessel");
inline const QString kListeMitHsnr = QStringLiteral("lage#lagebezeichnung#hausnummer");
inline const QString kListeOhneHsnr = QStringLiteral("lagebezeichnung#lage");
inline const QString kListeNamensnummer = QStringLiteral(
    "anteil#artDerRechtsgemeinschaft#beschriebDerRechtsgemeinschaft#eigentuemerart#laufendeNummerNachDIN1421#nummer#"
    "strichblattnummer");
inline const QString kListePerson = QStringLiteral(
    "id#akademischerGrad#anrede#beruf#geburtsdatum#geburtsname#haushaltsstelleLandesgrundbesitz#nachnameOderFirma#"
    "namensbestandteil#sonstigeEigenschaften#vorname#wirdVertretenVon#wohnortOderSitz");
inline const QString kListeAnschrift = QStringLiteral(
    "id#bestimmungsland#fax#hausnummer#ort_Post#ortsteil#ort_AmtlichesOrtsnamensverzeichnis#"
    "postleitzahlPostzustellung#postleitzahlPostfach#postfach#strasse#telefon#weitereAdressen");

inline const QString kLinkGebucht = QStringLiteral("AX_Flurstueck_istGebucht#AX_Buchungsstelle");
inline const QString kLinkAn = QStringLiteral("AX_Buchungsstelle_an#ori_Buchungsstelle");
// A booking place's "an" relation may name several booking places in one cell ("X; Y"):
// its lookup by the referred place finds the referring one by each of them.
inline bool ListenSchlüssel(const QString& tabelle, const QString& index)
{
    return tabelle == kLinkAn && index == QLatin1String("ori_Buchungsstelle");
}
inline const QString kLinkBlatt = QStringLiteral("AX_Buchungsstelle_istBestandteilVon#AX_Buchungsblatt");
inline const QString kLinkPTO = QStringLiteral("AP_PTO_dientZurDarstellungVon#AX_Flurstueck");
inline const QString kLinkMitHsnr = QStringLiteral("AX_Flurstueck_weistAuf#ori_LagebezeichnungMitHausnummer");
inline const QString kLinkOhneHsnr = QStringLiteral("AX_Flurstueck_zeigtAuf#ori_LagebezeichnungOhneHausnummer");
inline const QString kLinkNamensnummer = QStringLiteral("AX_Namensnummer_istBestandteilVon#AX_Buchungsblatt");
inline const QString kLinkBenennt = QStringLiteral("AX_Namensnummer_benennt#AX_Person");
inline const QString kLinkHat = QStringLiteral("AX_Person_hat#AX_Anschrift");

// A field list without its leading "id#", over the list's own characters: a text at a fixed
// place, so that its lookup is found by its place and not by comparing names.
inline QString ListeOhneId(const QString& liste)
{
    return QString::fromRawData(liste.constData() + 3, liste.size() - 3);
}

// A parcel record as the database gives it: per column its kind and data (UTF-8 text, the
// 8 bytes of a number, binary data), copied into the rows as they are and decoded only
// where a step reads them.
struct Flurstück
{
    struct Feld
    {
        Wert::Art art = Wert::Art::Null;
        std::uint32_t anfang = 0, länge = 0;
    };
    std::string daten;
    std::vector<Feld> felder;

    // The record's columns from column `erste` of the statement's row on.
    void Lesen(sqlite3_stmt* s, int spalten, int erste = 0)
    {
        struct Spalten
        {
            sqlite3_stmt* s;
            int erste;
            int Typ(int c) const { return sqlite3_column_type(s, c + erste); }
            std::int64_t Ganz(int c) const { return sqlite3_column_int64(s, c + erste); }
            double Zahl(int c) const { return sqlite3_column_double(s, c + erste); }
            const void* Text(int c) const { return sqlite3_column_text(s, c + erste); }
            const void* Blob(int c) const { return sqlite3_column_blob(s, c + erste); }
            int Bytes(int c) const { return sqlite3_column_bytes(s, c + erste); }
        };
        Aufnehmen(spalten, Spalten{s, erste});
    }
    // The same from the values of a function's arguments.
    void Lesen(sqlite3_value** werte, int spalten)
    {
        struct Argumente
        {
            sqlite3_value** w;
            int Typ(int c) const { return sqlite3_value_type(w[c]); }
            std::int64_t Ganz(int c) const { return sqlite3_value_int64(w[c]); }
            double Zahl(int c) const { return sqlite3_value_double(w[c]); }
            const void* Text(int c) const { return sqlite3_value_text(w[c]); }
            const void* Blob(int c) const { return sqlite3_value_blob(w[c]); }
            int Bytes(int c) const { return sqlite3_value_bytes(w[c]); }
        };
        Aufnehmen(spalten, Argumente{werte});
    }

private:
    template <class Quelle>
    void Aufnehmen(int spalten, const Quelle& q)
    {
        felder.resize(static_cast<size_t>(spalten));
        for (int c = 0; c < spalten; ++c) {
            Feld& f = felder[static_cast<size_t>(c)];
            f.anfang = static_cast<std::uint32_t>(daten.size());
            switch (q.Typ(c)) {
            case SQLITE_INTEGER: {
                f.art = Wert::Art::Ganzzahl;
                const std::int64_t z = q.Ganz(c);
                daten.append(reinterpret_cast<const char*>(&z), sizeof z);
                break;
            }
            case SQLITE_FLOAT: {
                f.art = Wert::Art::Zahl;
                const double z = q.Zahl(c);
                daten.append(reinterpret_cast<const char*>(&z), sizeof z);
                break;
            }
            case SQLITE_TEXT: {
                f.art = Wert::Art::Text;
                const char* t = static_cast<const char*>(q.Text(c));
                daten.append(t, static_cast<size_t>(q.Bytes(c)));
                break;
            }
            case SQLITE_BLOB: {
                f.art = Wert::Art::Binär;
                const char* b = static_cast<const char*>(q.Blob(c));
                daten.append(b ? b : "", static_cast<size_t>(q.Bytes(c)));
                break;
            }
            default: f.art = Wert::Art::Null; break;
            }
            f.länge = static_cast<std::uint32_t>(daten.size() - f.anfang);
        }
    }

public:
    const char* Daten(int c) const { return daten.data() + felder[static_cast<size_t>(c)].anfang; }
    Wert WertVon(int c) const
    {
        const Feld& f = felder[static_cast<size_t>(c)];
        const char* d = Daten(c);
        switch (f.art) {
        case Wert::Art::Ganzzahl: {
            std::int64_t v;
            std::memcpy(&v, d, sizeof v);
            return Wert(v);
        }
        case Wert::Art::Zahl: {
            double v;
            std::memcpy(&v, d, sizeof v);
            return Wert(v);
        }
        case Wert::Art::Text: return Wert(QString::fromUtf8(d, static_cast<qsizetype>(f.länge)));
        case Wert::Art::Binär: return Wert::Binär(QByteArray(d, static_cast<qsizetype>(f.länge)));
        case Wert::Art::Null: break;
        }
        return Wert();
    }
};

// A row's cells are put together in a buffer of the thread that keeps its size, and then
// copied once into an array of their own size: growing every row's array cell by cell
// costs most of the time of putting them together.
inline QByteArray& Zellpuffer()
{
    thread_local QByteArray puffer;
    if (puffer.capacity() < 65536)
        puffer.reserve(65536);
    puffer.resize(0);
    return puffer;
}

// One row of table Alkis being built: a value per column, Null until written. Columns
// taken over as they are stored (the parcel's own, a looked-up record's values) keep their
// data until a step reads or writes them, and go into the row's cells without decoding.
struct RohZelle
{
    const char* daten = nullptr;
    std::uint32_t länge = 0;
    Wert::Art art = Wert::Art::Null;
    bool aktiv = false;
};
struct Zeile
{
    const QHash<QString, int>* index = nullptr;
    QHash<QString, int>* exakt = nullptr;   // names as the code writes them
    QHash<std::pair<const void*, qsizetype>, int>* literale = nullptr;
    mutable std::vector<Wert> werte;
    std::vector<char> geschrieben;
    mutable std::vector<RohZelle> roh;   // empty when no column holds stored data

    static Wert Dekodieren(const RohZelle& r)
    {
        switch (r.art) {
        case Wert::Art::Ganzzahl: {
            std::int64_t v;
            std::memcpy(&v, r.daten, sizeof v);
            return Wert(v);
        }
        case Wert::Art::Zahl: {
            double v;
            std::memcpy(&v, r.daten, sizeof v);
            return Wert(v);
        }
        case Wert::Art::Text: return Wert(QString::fromUtf8(r.daten, static_cast<qsizetype>(r.länge)));
        case Wert::Art::Binär: return Wert::Binär(QByteArray(r.daten, static_cast<qsizetype>(r.länge)));
        case Wert::Art::Null: break;
        }
        return Wert();
    }
    Wert& W(size_t n) const
    {
        if (!roh.empty() && roh[n].aktiv) {
            werte[n] = Dekodieren(roh[n]);
            roh[n].aktiv = false;
        }
        return werte[n];
    }
    bool IstNullNr(size_t n) const
    {
        if (!roh.empty() && roh[n].aktiv)
            return roh[n].art == Wert::Art::Null;
        return werte[n].IstNull();
    }
    // The cell of column n appended to a row's cells.
    void Anhängen(QByteArray& zellen, size_t n) const
    {
        if (!roh.empty() && roh[n].aktiv)
            ZelleAnhängen(zellen, static_cast<int>(n), roh[n].art, roh[n].daten, static_cast<qsizetype>(roh[n].länge));
        else
            ZelleAnhängen(zellen, static_cast<int>(n), werte[n]);
    }
    // A stored text written into column n (as SetzenNr writes it).
    void SetzenRoh(int n, const char* utf8, std::uint32_t länge)
    {
        if (roh.empty())
            roh.resize(werte.size());
        roh[static_cast<size_t>(n)] = {utf8, länge, Wert::Art::Text, true};
        werte[static_cast<size_t>(n)] = Wert();
        geschrieben[static_cast<size_t>(n)] = 1;
    }

    int Nr(const QString& spalte) const
    {
        // Names written in the code are literals: their text lies at a fixed place, which
        // is found faster than the name's hash.
        const bool literal = !spalte.data_ptr().isMutable();
        if (literal) {
            auto l = literale->constFind(LiteralSchlüssel(spalte));
            if (l != literale->constEnd())
                return *l;
        }
        const int n = NrNachName(spalte);
        if (literal)
            literale->insert(LiteralSchlüssel(spalte), n);
        return n;
    }
    static std::pair<const void*, qsizetype> LiteralSchlüssel(const QString& s) { return {s.constData(), s.size()}; }
    int NrNachName(const QString& spalte) const
    {
        auto e = exakt->constFind(spalte);
        if (e != exakt->constEnd())
            return *e;
        auto it = index->constFind(Falten(spalte));
        if (it == index->constEnd())
            throw DBFehler(3265, QStringLiteral("Element in dieser Auflistung nicht gefunden."));
        exakt->insert(spalte, *it);
        return *it;
    }
    void Setzen(const QString& spalte, const QString& wert) { SetzenNr(Nr(spalte), wert); }
    void SetzenNr(int n, const QString& wert)
    {
        werte[n] = Wert(wert.isNull() ? QStringLiteral("") : wert);
        geschrieben[n] = 1;
        if (!roh.empty())
            roh[static_cast<size_t>(n)].aktiv = false;
    }
    bool IstNull(const QString& spalte) const { return IstNullNr(static_cast<size_t>(Nr(spalte))); }
    QString Text(const QString& spalte) const { return W(static_cast<size_t>(Nr(spalte))).Text(); }
};

class Reorganisation
{
public:
    explicit Reorganisation(Datenbank& db) : db_(db) {}
    ~Reorganisation()
    {
        if (aufräumen_.joinable())
            aufräumen_.join();
    }
    ReorganisationsZähler Ausführen();

private:
    // A helper of the run for rows computed side by side: it shares the run's columns and
    // lookups (read only) and keeps its own caches, counters and outputs.
    explicit Reorganisation(Reorganisation& haupt)
        : db_(haupt.db_), tabelle_(haupt.tabelle_), spalten_(haupt.spalten_), spaltenIndex_(haupt.spaltenIndex_),
          haupt_(&haupt), dienststellen_(haupt.dienststellen_)
    {
    }
    Datenbank& db_;
    ReorganisationsZähler z_;
    QString tabelle_;   // current table name of the error lines
    QStringList spalten_;
    QHash<QString, int> spaltenIndex_;
    QHash<QString, int> exakt_;
    QHash<std::pair<const void*, qsizetype>, int> literale_;
    // The columns of a field list of a type ("field_type"), -1 where the table has none.
    struct Zielspalten
    {
        QString liste, typ;
        std::vector<int> spalten;
        QString antwort;      // the last answer written and its values
        QStringList werte;
        bool gültig = false;
    };
    std::vector<Zielspalten> zielspalten_;
    Zielspalten& Ziele(const QString& liste, const QString& typ);
    QHash<QString, QStringList> listen_;
    // The booking rows of the main loop in their order, and per row the keys of the
    // name-number steps.
    struct Schlüssel
    {
        std::optional<QString> fkz, lfd, blatt, id, idBlatt, idNN;
        int anzahl = 0;   // AnzZeilen_AX_Namensnummer
    };
    std::vector<QByteArray> buchungen_;
    std::vector<Schlüssel> schlüssel_;
    std::thread aufräumen_;
    Schlüssel SchlüsselAus(const Zeile& z);
    // What a helper thread made and the run keeps to its end is copied by the run's own
    // thread: glibc keeps each thread's memory in an arena of its own and, once freed,
    // cannot give back arenas that the run's tens of thousands of rows were spread over
    // (on a large delivery about half the run's peak memory stayed in the process, and
    // the grid's own came on top). The copies cost a few milliseconds.
    static QByteArray Eigen(const QByteArray& b) { return QByteArray(b.constData(), b.size()); }
    static std::optional<QString> Eigen(const std::optional<QString>& s)
    {
        return s ? std::optional<QString>(QString(s->constData(), s->size())) : std::nullopt;
    }
    static Schlüssel Eigen(const Schlüssel& k)
    {
        return {Eigen(k.fkz), Eigen(k.lfd), Eigen(k.blatt), Eigen(k.id), Eigen(k.idBlatt), Eigen(k.idNN), k.anzahl};
    }
    std::vector<int> schlüsselSpalten_;

    // --- rows side by side ---
    // What a row sends to the log box and the protocol, kept in order for a helper's rows.
    struct Ereignis
    {
        enum class Art { Log, LogBlock, Protokoll } art;
        QStringList texte;
    };
    // A row computed by a helper, taken over by the run in row order.
    struct ZeilenErgebnis
    {
        QByteArray zellen;
        Schlüssel schlüssel;
        std::vector<Ereignis> ereignisse;
        ReorganisationsZähler zähler;
        QString tabelleEnde;              // tabelle_ after the row
        std::exception_ptr fehler;        // an error that left the row
        bool nurSeriell = false;          // the row needed what only the run itself may do
    };
    Reorganisation* haupt_ = nullptr;
    // The delivery's offices, for rows whose office the fixed key positions do not find.
    std::shared_ptr<const Lieferdienststellen> dienststellen_;
    std::vector<Ereignis>* puffer_ = nullptr;
    bool nurSeriell_ = false;
    void Log(const QString& text)
    {
        if (puffer_)
            puffer_->push_back({Ereignis::Art::Log, {text}});
        else
            zusammenstellung::Log(text);
    }
    void LogBlock(const QStringList& texte)
    {
        if (puffer_)
            puffer_->push_back({Ereignis::Art::LogBlock, texte});
        else
            zusammenstellung::LogBlock(texte);
    }
    void Protokoll(const QString& text)
    {
        if (puffer_)
            puffer_->push_back({Ereignis::Art::Protokoll, {text}});
        else
            zusammenstellung::Protokoll(text);
    }
    // Computes rows [0, anzahl) side by side in blocks: arbeit(helper, slot, i, result)
    // computes row i, übernehmen(slot, i, result) takes it over in order. A block whose rows all
    // went through is taken over; otherwise the block is computed again row by row by the
    // run itself (seriell(slot, i)), so that errors, counters and outputs come exactly as
    // they would in order. vorbereiten(slot, from, to) prepares a block's data in one of two
    // slots (the next block is prepared while one is computed) and answers the block's end
    // (smaller when the rows after it cannot be had).
    template <class Vorbereiten, class Arbeit, class Nehmen, class Seriell>
    void Nebeneinander(int anzahl, const QString& tabelleNachZeile, Vorbereiten&& vorbereiten, Arbeit&& arbeit,
                       Nehmen&& übernehmen, Seriell&& seriell);
    void ZeileBeginnen(ZeilenErgebnis& e)
    {
        e.ereignisse.clear();
        puffer_ = &e.ereignisse;
        z_ = ReorganisationsZähler();
        nurSeriell_ = false;
    }
    void ZeileBeenden(ZeilenErgebnis& e)
    {
        e.zähler = z_;
        e.tabelleEnde = tabelle_;
        e.nurSeriell = nurSeriell_;
        puffer_ = nullptr;
    }
    static void Addieren(ReorganisationsZähler& a, const ReorganisationsZähler& b);
    void Übernehmen(ZeilenErgebnis& e);

    // The last answer per lookup: neighbouring rows often ask for the same key.
    struct SuchMerker
    {
        const Nachschlag* n = nullptr;
        QString schlüssel, antwort;
    };
    std::vector<SuchMerker> merker_;
    QString Suchen(const Nachschlag& n, const QString& schlüssel)
    {
        if (!n.Prüfen(schlüssel))
            return QString();
        SuchMerker* m = nullptr;
        for (SuchMerker& e : merker_)
            if (e.n == &n) {
                m = &e;
                break;
            }
        if (!m) {
            merker_.push_back({&n, QString(), QString()});
            m = &merker_.back();
        } else if (m->schlüssel == schlüssel) {
            return m->antwort;
        }
        m->schlüssel = schlüssel;
        m->antwort = n.Ergebnis(schlüssel);
        return m->antwort;
    }
    void ZeilenSchreiben(std::vector<int> quelle, std::vector<QByteArray> eigentümer);

    const QStringList& Liste(const QString& liste)
    {
        auto it = listen_.constFind(liste);
        if (it == listen_.constEnd())
            it = listen_.insert(liste, liste.split(QLatin1Char('#')));
        return *it;
    }
    // The run's error policy: three outputs, then the next operation.
    void Fehler(const std::exception_ptr& e)
    {
        const FehlerText f = FehlerAus(e);
        const QString E = QStringLiteral("Err: ") + f.beschreibung;
        Log(QStringLiteral(", ") + E + QStringLiteral(", Feld: ") + tabelle_ + QStringLiteral("..."));
        if (E.contains(QStringLiteral("Das Feld ist zu klein für die Datenmenge, die Sie hinzufügen wollten")))
            LogBlock({QStringLiteral(", ") + E,
                      QStringLiteral(", Knoten: ") + tabelle_ +
                          QStringLiteral(" in \"ALKIS_Knoten.dat\" als \"dbMemo\" definieren...")});
        else
            Log(QStringLiteral(", ") + E + QStringLiteral("..."));
        Protokoll(QStringLiteral(", ") + E + QStringLiteral("..."));
    }
    template <class F>
    void R(F&& f)
    {
        try {
            f();
        } catch (...) {
            Fehler(std::current_exception());
        }
    }

    // The lookups by table, index and field list; a run uses a few dozen, so a list that
    // compares the (mostly differently long) names is faster than hashing them per call.
    struct NachschlagEintrag
    {
        QString tabelle, index, felder;
        std::unique_ptr<Nachschlag> n;
    };
    std::vector<NachschlagEintrag> nachschläge_;
    using LiteralDreier = std::tuple<const void*, const void*, const void*, qsizetype, qsizetype, qsizetype>;
    // An open table by the names' places: asked several times per row, so a probe should
    // touch one slot. It holds a few dozen entries; when it is half full, further ones are
    // found by their names.
    struct LiteralPlatz
    {
        LiteralDreier ort{};
        const Nachschlag* n = nullptr;
    };
    static constexpr size_t kLiteralPlätze = 256;
    std::vector<LiteralPlatz> nachLiteral_ = std::vector<LiteralPlatz>(kLiteralPlätze);
    size_t literalBelegt_ = 0;
    const Nachschlag& N(const QString& tabelle, const QString& index, const QString& felder)
    {
        // Names written in the code lie at fixed places: their places find the lookup.
        const bool literal = !tabelle.data_ptr().isMutable() && !index.data_ptr().isMutable() &&
                             !felder.data_ptr().isMutable();
        if (!literal)
            return NachNamen(tabelle, index, felder);
        const LiteralDreier ort{tabelle.constData(), index.constData(), felder.constData(),
                                tabelle.size(), index.size(), felder.size()};
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(tabelle.constData());
        h = (h ^ reinterpret_cast<std::uintptr_t>(index.constData())) * 0x9e3779b97f4a7c15ull;
        h = (h ^ reinterpret_cast<std::uintptr_t>(felder.constData())) * 0x9e3779b97f4a7c15ull;
        size_t i = static_cast<size_t>(h >> 40) & (kLiteralPlätze - 1);
        for (;; i = (i + 1) & (kLiteralPlätze - 1)) {
            LiteralPlatz& p = nachLiteral_[i];
            if (!p.n)
                break;
            if (p.ort == ort)
                return *p.n;
        }
        const Nachschlag& n = NachNamen(tabelle, index, felder);
        if (literalBelegt_ < kLiteralPlätze / 2) {
            nachLiteral_[i] = {ort, &n};
            ++literalBelegt_;
        }
        return n;
    }
    const Nachschlag& NachNamen(const QString& tabelle, const QString& index, const QString& felder)
    {
        for (const NachschlagEintrag& e : haupt_ ? haupt_->nachschläge_ : nachschläge_)
            if (e.felder == felder && e.index == index && e.tabelle == tabelle)
                return *e.n;
        if (haupt_) {
            // Making a lookup reads the database: only the run itself does that.
            nurSeriell_ = true;
            throw DBFehler(3265, QStringLiteral("Element in dieser Auflistung nicht gefunden."));
        }
        nachschläge_.push_back({tabelle, index, felder, std::make_unique<Nachschlag>(db_, tabelle, index, felder,
                                                                                    ListenSchlüssel(tabelle, index))});
        return *nachschläge_.back().n;
    }
    QString Suchen(const QString& tabelle, const QString& index, const QString& schlüssel, const QString& felder)
    {
        const Nachschlag& n = N(tabelle, index, felder);
        return Suchen(n, schlüssel);
    }

    void SpaltenAnlegen();
    void NachschlägeVorbereiten();
    void NachschlägeFürEigentümerBehalten();
    // The parcels' identifiers and row numbers in table order, for the booking-place
    // assignment: read beside the lookups when that worked.
    struct FlurstückIds
    {
        bool gelesen = false;
        std::vector<QString> ids;
        std::vector<std::int64_t> rowids;
    };
    FlurstückIds vorgelesen_;
    static void FlurstückIdsLesen(Datenbank& db, FlurstückIds& f)
    {
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT id, rowid FROM \"AX_Flurstueck\" ORDER BY rowid"));
        while (a.Schritt()) {
            f.ids.push_back(a.IstNull(0) ? QString() : a.Text(0));
            f.rowids.push_back(a.Ganzzahl(1));
        }
        f.gelesen = true;
    }
    void Fortschritt(int i, const QString& text)
    {
        if (i % 100 == 0) {
            Balken1(i);
            Label(text + QString::number(i));
            Ereignisse();
        }
    }
    // Writes value i of the answer into column (list entry i) + "_" + type.
    void Schreiben(Zeile& z, const QString& typ, const QString& liste, const QString& antwort, bool person = false);
    // The same with the lookup's answer for a key (its values directly where they can be).
    void SatzSchreiben(Zeile& z, const QString& typ, const QString& liste, const Nachschlag& n, const QString& schlüssel,
                       bool person = false);
    void WerteSchreiben(Zeile& z, const std::vector<int>& ziele, const QString* werte, qsizetype anzahl, bool person);
    // The values of a looked-up record taken over as the table stores them.
    void SatzWerteSchreiben(Zeile& z, const std::vector<int>& ziele, const Nachschlag& satz, long long zeile, bool person);
    template <class Setzen>
    void WerteSetzen(Zeile& z, const std::vector<int>& ziele, qsizetype anzahl, bool person, Setzen&& setzen);
    void Hauptschleife(const struct BuchungsZeilen& b);
    std::vector<struct BuchungsZeile> BuchungsstellenZuordnen(const QString& id, int flurstück);
    struct FlurstückSpalten
    {
        std::vector<int> ziel;   // per parcel column its column in the row, -1 for none
        int arc = -1, außen = -1, innen = -1;
    };
    void BuchungsZeileBilden(const struct BuchungsZeile& bz, const Flurstück& f, const FlurstückSpalten& fs,
                             QByteArray& zellen, Schlüssel& schlüssel);
    void Zeilenschritte(Zeile& z);
    void Lagebezeichnungen(Zeile& z);
    void Lagetext(Zeile& z);
    void Datenbankreorganisation();
    void Namensnummern();
    std::unique_ptr<Zeile> eigentümerZeile_;
    Zeile& Eigentümerzeile();
    void EigentümerZeileBilden(const std::optional<QString>& nn, Zeile& z, QByteArray& zellen);
};

struct BuchungsZeile
{
    int flurstück = 0;                 // position of the parcel in table order
    QString stelle;                     // id_AX_Buchungsstelle
    std::optional<QString> an;          // id_an_AX_Buchungsstelle (first row only)
    QString antwort;                    // the booking place's attributes (empty: not found)
};
struct BuchungsZeilen
{
    std::vector<BuchungsZeile> zeilen;
    long long flurstücke = 0;
    std::vector<std::int64_t> rowids;   // of the parcels, in their order
};

template <class Vorbereiten, class Arbeit, class Nehmen, class Seriell>
void Reorganisation::Nebeneinander(int anzahl, const QString& tabelleNachZeile, Vorbereiten&& vorbereiten,
                                   Arbeit&& arbeit, Nehmen&& übernehmen, Seriell&& seriell)
{
    const int kBlock = std::max(1, ReorganisationsBlock);
    const unsigned kerne = Fädenzahl();
    std::vector<std::unique_ptr<Reorganisation>> helfer;
    // Threads pay off from a few hundred rows on (or when asked for).
    if (kerne >= 2 && (anzahl >= 1024 || ReorganisationsFäden > 1))
        for (unsigned k = 0; k < kerne; ++k)
            helfer.push_back(std::unique_ptr<Reorganisation>(new Reorganisation(*this)));
    if (helfer.empty()) {
        for (int start = 0; start < anzahl;) {
            const int ende = vorbereiten(0, start, std::min(anzahl, start + kBlock));
            for (int i = start; i < ende; ++i)
                seriell(0, i);
            start = ende;
        }
        return;
    }
    // While the helpers compute a block, the next one is prepared (two alternating slots).
    // When a block needs no row in order, the helpers go on with the next one while this
    // thread takes its results over: taking them over reads nothing the helpers use. A
    // block that must be computed again in order is, with the helpers waiting.
    // The helpers' threads live for the whole run of blocks: a thread of its own per block
    // would start each time without its buffers and memory.
    struct Block
    {
        int start = 0, ende = 0, slot = 0;
        QString tabelleAmAnfang;
        std::vector<ZeilenErgebnis> ergebnisse;
    };
    Block blöcke[2];
    Block* laufend = nullptr;
    std::atomic<int> nächste{0};
    Fadenpool pool(static_cast<unsigned>(helfer.size()));
    auto rechnen = [&](unsigned k) {
        Reorganisation* h = helfer[k].get();
        Block& b = *laufend;
        for (int i = nächste++; i < b.ende; i = nächste++) {
            ZeilenErgebnis& e = b.ergebnisse[static_cast<size_t>(i - b.start)];
            // The table name of the error lines as the row before left it.
            h->tabelle_ = i == b.start ? b.tabelleAmAnfang : tabelleNachZeile;
            h->ZeileBeginnen(e);
            try {
                arbeit(*h, b.slot, i, e);
            } catch (...) {
                e.fehler = std::current_exception();
            }
            h->ZeileBeenden(e);
        }
    };
    auto starten = [&](Block& b, const QString& tabelleAmAnfang) {
        b.ergebnisse.assign(static_cast<size_t>(b.ende - b.start), ZeilenErgebnis());
        b.tabelleAmAnfang = tabelleAmAnfang;
        laufend = &b;
        nächste = b.start;
        pool.Starten(rechnen);
    };

    Block* aktuell = &blöcke[0];
    Block* folgend = &blöcke[1];
    aktuell->ende = vorbereiten(0, 0, std::min(anzahl, kBlock));
    bool läuft = false;   // whether the current block is being computed already
    while (aktuell->start < anzahl) {
        if (!läuft)
            starten(*aktuell, tabelle_);
        folgend->start = folgend->ende = aktuell->ende;
        folgend->slot = 1 - aktuell->slot;
        std::exception_ptr vorbereitungsfehler;
        if (aktuell->ende < anzahl) {
            try {
                folgend->ende = vorbereiten(folgend->slot, aktuell->ende, std::min(anzahl, aktuell->ende + kBlock));
            } catch (...) {
                // Comes in its place: after the rows before it.
                vorbereitungsfehler = std::current_exception();
            }
        }
        pool.Warten();
        läuft = false;
        const std::vector<ZeilenErgebnis>& ergebnisse = aktuell->ergebnisse;
        bool gut = true;
        for (size_t k = 0; k < ergebnisse.size() && gut; ++k)
            gut = !ergebnisse[k].fehler && !ergebnisse[k].nurSeriell &&
                  (k + 1 == ergebnisse.size() || ergebnisse[k].tabelleEnde == tabelleNachZeile);
        if (gut) {
            const QString tabelleDanach = ergebnisse.empty() ? tabelle_ : ergebnisse.back().tabelleEnde;
            if (!vorbereitungsfehler && folgend->start < anzahl && folgend->ende > folgend->start) {
                starten(*folgend, tabelleDanach);
                läuft = true;
            }
            try {
                for (int i = aktuell->start; i < aktuell->ende; ++i)
                    übernehmen(aktuell->slot, i, aktuell->ergebnisse[static_cast<size_t>(i - aktuell->start)]);
            } catch (...) {
                if (läuft)
                    pool.Warten();
                throw;
            }
            tabelle_ = tabelleDanach;
        } else {
            for (int i = aktuell->start; i < aktuell->ende; ++i)
                seriell(aktuell->slot, i);
        }
        if (vorbereitungsfehler)
            std::rethrow_exception(vorbereitungsfehler);
        std::swap(aktuell, folgend);
    }
}

}  // namespace zusammenstellung::reorganisation
