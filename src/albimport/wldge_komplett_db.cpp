// The temporary database of the complete WLDGE import: its tables, fields and indexes,
// the writing of finished rows and the item table of the list fields.
#include "albimport/wldge_komplett.h"
#include "albimport/wldge_komplett_intern.h"

#include "common/markup.h"
#include "common/text.h"

#include <QStringEncoder>
#include <sqlite3.h>

namespace {

struct Feld
{
    const char* name;
    char typ;   // 'T' Text, 'M' Memo, 'D' Double
};

const Feld FlurstückFelderDef[] = {
    {"Aktualitätsnummer", 'T'}, {"Amtsgericht", 'T'}, {"Amtsgerichtsschlüssel", 'T'},
    {"Angaben_Klassifizierung", 'M'}, {"Anliegervermerk", 'T'}, {"Name_ausführende_Stelle", 'T'},
    {"Schlüssel_ausführende_Stelle", 'T'}, {"Baublock", 'T'}, {"Bemerkung_zum_Verfahren", 'T'},
    {"Bemerkung_zum_Verfahren_Schlüssel", 'T'}, {"Bezeichnung_Buchungsart", 'M'},
    {"Bezeichnung_Hinweis_Flurstück", 'M'}, {"Bezeichnung_Klassifizierung", 'M'}, {"Blattnummer", 'T'},
    {"sonstigesBOV", 'T'}, {"Buchungsart", 'T'}, {"BVNR", 'T'}, {"Entstehung", 'T'}, {"Finanzamt", 'T'},
    {"Finanzamtsschlüssel", 'T'}, {"Flur", 'T'}, {"Flurstück", 'T'}, {"Fläche", 'T'}, {"Forstamt", 'T'},
    {"Forstamtsschlüssel", 'T'}, {"Text_frei", 'M'}, {"Gemarkung", 'T'}, {"Gemarkungsschlüssel", 'T'},
    {"Gemeinde", 'T'}, {"Gemeindeschlüssel", 'T'}, {"Grundbuchbezirk", 'T'},
    {"Grundbuchbezirkschlüssel", 'T'}, {"Grundbuchblatt", 'T'}, {"Hausnummer", 'M'}, {"IDKeyFlst", 'T'},
    {"IDKeyGb", 'T'}, {"IDlfd_Nr", 'D'}, {"Karte", 'T'}, {"Katasteramt", 'T'},
    {"Schlüssel_Klassifizierung", 'M'}, {"Klassifizierung", 'M'}, {"Lagebezeichnung", 'M'}, {"Land", 'T'},
    {"Landkreis", 'T'}, {"FF_letzte", 'T'}, {"Flurstück-Nachfolger", 'M'}, {"Flurstück-Vorgänger", 'M'},
    {"Nummer_Verfahren", 'T'}, {"Nutzungsart", 'M'}, {"Prüfzeichen", 'T'}, {"Prüfzeichen_Bestand", 'T'},
    {"Schlüssel_Bezeichnung_Hinweis_Flurstück", 'T'}, {"Status", 'T'}, {"Straßenschlüsselname", 'M'},
    {"Straßenschlüssel", 'M'}, {"Nutzung_tatsächlich", 'M'}, {"Rechtswert", 'T'}, {"Hochwert", 'T'},
    {"Flurstück-Zähler", 'T'}, {"Flurstück-Nenner", 'T'}, {"BZ", 'M'}, {"AZ", 'M'}, {"BZ-AZ-Fläche", 'M'},
    {"Schätzung", 'M'}, {"EMZ", 'M'}, {"NA_Klassifizierung", 'M'}, {"NA-Fläche", 'M'}, {"AZ-Mittel", 'T'},
    {"EMZ-Summe", 'T'},
};
static_assert(std::size(FlurstückFelderDef) == FS::Anzahl);

const Feld BestandFelderDef[] = {
    {"Land", 'T'}, {"Grundbuchbezirk", 'T'}, {"Grundbuchbezirkschlüssel", 'T'}, {"Grundbuchblatt_Bestand", 'T'},
    {"Anredekennung", 'T'}, {"Namensnummer", 'T'}, {"Name", 'T'}, {"Vorname_sonstiges", 'T'}, {"Zusatz", 'T'},
    {"Geburtsdatum", 'T'}, {"Namenszusatz", 'T'}, {"Straße", 'T'}, {"Ort", 'T'},
    {"Eigentümerartschlüssel", 'T'}, {"Eigentümerart", 'T'}, {"Anteilsverhältnis", 'T'},
    {"Nummer_Bestand", 'T'}, {"Prüfzeichen_Bestand", 'T'}, {"Eigentümerzusatz", 'M'},
    {"Anteil_Grundstück", 'T'}, {"Aufteilungsplannummer", 'T'}, {"Sondereigentum", 'M'},
    {"Eigentümerposition", 'T'}, {"IDKeyGb", 'T'}, {"IDlfd_Nr", 'D'},
};
static_assert(std::size(BestandFelderDef) == FB::Anzahl);

template <size_t N>
QStringList Namen(const Feld (&felder)[N])
{
    QStringList l;
    for (const Feld& f : felder)
        l << QString::fromUtf8(f.name);
    return l;
}

// The declared types of the database layer, so that the layer reads the DAO type codes
// back (10 Text, 12 Memo, 7 Double). The key fields refuse the empty text; `erforderlich`
// also refuses Null (the required index of the sheet key).
template <size_t N>
QString TabelleSql(const QString& tabelle, const Feld (&felder)[N], bool erforderlich)
{
    QStringList spalten;
    for (const Feld& f : felder) {
        const QString name = QString::fromUtf8(f.name);
        QString d = Bezeichner(name) + QLatin1Char(' ');
        switch (f.typ) {
        case 'T': d += QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(StandardTextBreite); break;
        case 'M': d += QStringLiteral("LONGTEXT COLLATE NOCASE"); break;
        default: d += QStringLiteral("DOUBLE"); break;
        }
        if (name == QLatin1String("IDKeyGb") || name == QLatin1String("IDKeyFlst")) {
            if (erforderlich && name == QLatin1String("IDKeyGb"))
                d += QStringLiteral(" NOT NULL");
            d += QStringLiteral(" CHECK (") + Bezeichner(name) + QStringLiteral(" <> '')");
        }
        spalten << d;
    }
    return QStringLiteral("CREATE TABLE ") + Bezeichner(tabelle) + QStringLiteral(" (") +
           spalten.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QString IndexSql(const QString& tabelle, const QString& index, const QString& ausdruck, bool eindeutig)
{
    return QStringLiteral("CREATE ") + (eindeutig ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX ") + Bezeichner(tabelle + QLatin1Char('.') + index) + QStringLiteral(" ON ") +
           Bezeichner(tabelle) + QStringLiteral(" (") + ausdruck + QStringLiteral(")");
}

QString EinfügenSql(const QString& tabelle, const QStringList& felder)
{
    QStringList namen, werte;
    for (int i = 0; i < felder.size(); ++i) {
        namen << Bezeichner(felder[i]);
        werte << QLatin1Char('?') + QString::number(i + 1);
    }
    return QStringLiteral("INSERT INTO ") + Bezeichner(tabelle) + QStringLiteral(" (") +
           namen.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + werte.join(QStringLiteral(", ")) +
           QStringLiteral(")");
}

// The fields as UTF-8 bytes, encoded into one buffer that lives until the row is stored
// (a field never set is Null, given as a view without data; a set one is a text, the empty
// one too).
template <int N>
void Kodieren(const WLDGEZeile<N>& z, QByteArray& puffer, std::string_view* felder)
{
    qsizetype platz = 0;
    for (int i = 0; i < N; ++i)
        platz += z.wert[size_t(i)].size() * 3;
    if (puffer.size() < platz + 1)
        puffer.resize(platz * 2 + 1);
    char* p = puffer.data();
    for (int i = 0; i < N; ++i) {
        if (!z.gesetzt.test(size_t(i))) {
            felder[i] = std::string_view();
            continue;
        }
        QStringEncoder kodierer(QStringEncoder::Utf8);
        char* ende = kodierer.appendToBuffer(p, z.wert[size_t(i)]);
        felder[i] = std::string_view(p, size_t(ende - p));
        p = ende;
    }
}

template <int N>
void Binden(Anweisung& a, const WLDGEZeile<N>& z, int lfdFeld, const std::string_view* felder)
{
    for (int i = 0; i < N; ++i) {
        if (i == lfdFeld)
            a.Binden(i + 1, z.lfdNr);
        else if (felder[i].data())
            a.BindenUtf8(i + 1, felder[i].data(), int(felder[i].size()));
        else
            a.BindenNull(i + 1);
    }
}

template <int N>
void Binden(Anweisung& a, const WLDGEZeile<N>& z, int lfdFeld, QByteArray& puffer)
{
    std::array<std::string_view, N> felder;
    Kodieren(z, puffer, felder.data());
    Binden(a, z, lfdFeld, felder.data());
}

}  // namespace

const QStringList& WLDGEFlurstückFelder()
{
    static const QStringList l = Namen(FlurstückFelderDef);
    return l;
}

const QStringList& WLDGEBestandFelder()
{
    static const QStringList l = Namen(BestandFelderDef);
    return l;
}

const QStringList& WLDGEVerbundSpalten()
{
    static const QStringList l = [] {
        QStringList s = WLDGEFlurstückFelder();
        for (const QString& f : WLDGEBestandFelder())
            s << (WLDGEFlurstückFelder().contains(f) ? f + QStringLiteral("_aus_Bestandsdaten") : f);
        return s;
    }();
    return l;
}

void WLDGETabellenAnlegen(Datenbank& db)
{
    // One script, made once: the statements are the same for every import.
    static const QString skript = [] {
        const QString bestand = QStringLiteral("tblBestand"), flurstück = QStringLiteral("tblFlurstück"),
                      adresse = QStringLiteral("tblAdresse");
        const QString gb = Bezeichner(QStringLiteral("IDKeyGb")), lfd = Bezeichner(QStringLiteral("IDlfd_Nr"));
        QStringList s;
        s << TabelleSql(bestand, BestandFelderDef, true) << TabelleSql(flurstück, FlurstückFelderDef, false)
          << TabelleSql(adresse, BestandFelderDef, true)
          << IndexSql(adresse, QStringLiteral("IDKeyGrundbuch"), gb, true)
          << IndexSql(adresse, QStringLiteral("IDKeyLfd_Nr"), lfd, false)
          << QStringLiteral("CREATE TABLE \"tblGemFlur\" (\"Gemarkung\" VARCHAR(255) COLLATE NOCASE, "
                            "\"Flur\" VARCHAR(255) COLLATE NOCASE)");
        // The items of the list fields that the key records test for containment (street
        // keys, land-use and classification codes, hint keys), so that each such record finds
        // its few rows through an index instead of testing every row. Compared exactly, as
        // instr() compares.
        s << QStringLiteral("CREATE TABLE \"tblListenEintrag\" (\"Liste\" INTEGER, \"Eintrag\" TEXT, "
                            "\"Zeile\" INTEGER)")
          << IndexSql(QStringLiteral("tblListenEintrag"), QStringLiteral("Eintrag"),
                      QStringLiteral("\"Liste\", \"Eintrag\""), false);
        // The names appended by key records that wait for their row, in pieces (by statements).
        s << QStringLiteral("CREATE TABLE \"tblAnhang\" (\"Zeile\" INTEGER, \"Feld\" INTEGER, \"Text\" TEXT)")
          << IndexSql(QStringLiteral("tblAnhang"), QStringLiteral("Zeile"), QStringLiteral("\"Zeile\", \"Feld\""),
                      false);
        return s.join(QStringLiteral(";\n"));
    }();
    db.Ausführen(skript);
}

// The indexes of the owner and parcel tables, built at once after the reading (cheaper
// than keeping them up row by row; nothing while reading looks rows up through them).
void WLDGEIndexeAnlegen(Datenbank& db)
{
    static const QString skript = [] {
        const QString bestand = QStringLiteral("tblBestand"), flurstück = QStringLiteral("tblFlurstück");
        const QString gb = Bezeichner(QStringLiteral("IDKeyGb")), lfd = Bezeichner(QStringLiteral("IDlfd_Nr"));
        return QStringList{IndexSql(bestand, QStringLiteral("IDKeyGrundbuch"), gb, false),
                           IndexSql(bestand, QStringLiteral("IDKeyLfd_Nr"), lfd, false),
                           IndexSql(flurstück, QStringLiteral("IDKeyLfd_Nr"), lfd, false),
                           IndexSql(flurstück, QStringLiteral("IDKeyGrundbuch"), gb, false),
                           IndexSql(flurstück, QStringLiteral("IDKeyFlurstück"), Bezeichner(QStringLiteral("IDKeyFlst")),
                                    false)}
            .join(QStringLiteral(";\n"));
    }();
    db.Ausführen(skript);
}

// The keys that the key records test by equality get an index before the first record
// that tests them (building an index at once is cheaper than keeping it up row by row, and
// the records that change a key, 7B, do not keep up indexes made only for later records).
void WLDGEKomplettImport::SchlüsselIndex(const char* name, const char* ausdruck, const char* tabelle)
{
    const QString n = QString::fromUtf8(name);
    if (schlüsselIndexe.contains(n))
        return;
    schlüsselIndexe.insert(n);
    db.Ausführen(IndexSql(QString::fromUtf8(tabelle), n, QString::fromUtf8(ausdruck), false));
}

void WLDGEKomplettImport::ListenEintragen(qint64 rowid, const FlurstücksZeile& z, Listenmenge ohne)
{
    Anweisung a = db.Vorbereiten(
        QStringLiteral("INSERT INTO \"tblListenEintrag\" (\"Liste\", \"Eintrag\", \"Zeile\") VALUES (?1, ?2, ?3)"));
    ListenEinträge(z, [&](Liste l, const QString& eintrag) {
        if (ohne.test(size_t(l)))
            return;
        a.Binden(1, int(l)).Binden(2, eintrag).Binden(3, std::int64_t(rowid));
        a.Ausführen();
    });
}

// The current row is finished: it goes to the table once, as it stands.
void WLDGEKomplettImport::FlurstückSpeichern()
{
    if (!flurstückDa)
        return;   // none, or stored already
    flurstückDa = false;
    // The mean of the positive ratios and the sum of the yields, once from what the row holds:
    // the other lines of kind M after the last one of class 32 add only zeros, which change
    // neither.
    if (bodenschätzung) {
        flurstück.Setzen(FS::AZ_Mittel, MittelwertPositivText(flurstück.Text(FS::AZ), QStringLiteral(";")));
        flurstück.Setzen(FS::EMZ_Summe, SummeText(flurstück.Text(FS::EMZ), QStringLiteral(";")));
    }
    // From memory, the key tables reach the row now: it meets them as the statements would
    // have met it after the last line.
    if (schlüsselImSpeicher) {
        const std::bitset<FS::Anzahl> gekürzteFelder = schlüssel.Anwenden(flurstück);
        for (int i = 0; gekürzteFelder.any() && i < FS::Anzahl; ++i)
            if (gekürzteFelder.test(size_t(i)))
                GekürztMelden(i, FlurstücksBezeichnung(flurstück.Text(FS::IDKeyFlst)));
    }
    static const QString sql = EinfügenSql(QStringLiteral("tblFlurstück"), WLDGEFlurstückFelder());
    Anweisung a = db.Vorbereiten(sql);
    Kodieren(flurstück, bindePuffer, flurstückFelder.data());
    Binden(a, flurstück, FS::IDlfd_Nr, flurstückFelder.data());
    a.Ausführen();
    const qint64 rowid = db.LetzteZeilenId();
    if (direktVerbinden)
        Verbinden(flurstück, rowid);
    if (!schlüsselImSpeicher) {
        // The later records find it through its items, and count its names on.
        ListenEintragen(rowid, flurstück, zwischen.ohneEinträge);
        ZwischenWeitergeben(rowid);
    }
}

// The owner rows of one sheet (its 13-character key as the parcel row holds it, UTF-8),
// fetched from the table into `blattEigentümer`: substr(B."IDKeyGb", 1, 13) on the NOCASE
// column, through an index on that expression.
void WLDGEKomplettImport::BlattEigentümerLaden(std::string_view blatt)
{
    if (!eigentümerAbfrage.Handle()) {
        // Every owner is stored before the first parcel: the index is built at once.
        db.Ausführen(QStringLiteral("CREATE INDEX \"tblBestand.Blattschlüssel\" ON \"tblBestand\" "
                                    "(substr(\"IDKeyGb\", 1, 13) COLLATE NOCASE)"));
        QStringList spalten{QStringLiteral("rowid")};
        for (const QString& feld : WLDGEBestandFelder())
            spalten << Bezeichner(feld);
        eigentümerAbfrage = db.Vorbereiten(
            QStringLiteral("SELECT ") + spalten.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM \"tblBestand\" WHERE substr(\"IDKeyGb\", 1, 13) COLLATE NOCASE = ?1"));
    }
    BlattEigentümer& b = blattEigentümer;
    b.text.clear();
    b.rowids.clear();
    b.zellen.clear();
    Anweisung& a = eigentümerAbfrage;
    sqlite3_stmt* st = a.Handle();
    a.BindenUtf8(1, blatt.data(), int(blatt.size()));
    char lfd[32];
    try {
        while (a.Schritt()) {
            b.rowids.push_back(a.Ganzzahl(0));
            for (int i = 0; i < FB::Anzahl; ++i) {
                std::string_view z;
                if (i == FB::IDlfd_Nr) {
                    if (!a.IstNull(i + 1))
                        z = WLDGEZahltext(a.Zahl(i + 1), lfd);
                } else if (const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i + 1))) {
                    z = std::string_view(p, size_t(sqlite3_column_bytes(st, i + 1)));
                }
                b.zellen.emplace_back(std::uint32_t(b.text.size()), z.data() ? std::int32_t(z.size()) : -1);
                b.text.append(z);
            }
        }
    } catch (...) {
        a.BindenNull(1);
        b.geladen = false;
        throw;
    }
    // Reset, and the key's bytes (which live only until the next row) no longer bound.
    a.Zurücksetzen();
    a.BindenNull(1);
    b.geladen = true;
}

// The stored parcel row (its fields still in `flurstückFelder`) with every owner row of its
// sheet: F."IDKeyGb" = substr(B."IDKeyGb", 1, 13) on the NOCASE column.
void WLDGEKomplettImport::Verbinden(const FlurstücksZeile& f, qint64 rowid)
{
    const std::string_view blatt = flurstückFelder[size_t(FS::IDKeyGb)];
    if (!blatt.data())
        return;   // Null joins nothing
    // NOCASE folds the ASCII letters only, so the UTF-8 bytes fold alike.
    gefaltetesBlatt.assign(blatt);
    for (char& c : gefaltetesBlatt)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    BlattEigentümer& b = blattEigentümer;
    if (!b.geladen || b.schlüssel != gefaltetesBlatt) {
        BlattEigentümerLaden(blatt);
        b.schlüssel = gefaltetesBlatt;
    }
    std::array<std::string_view, size_t(FS::Anzahl) + size_t(FB::Anzahl)> zellen;
    char lfd[32];
    for (int i = 0; i < FS::Anzahl; ++i)
        zellen[size_t(i)] = flurstückFelder[size_t(i)];
    zellen[size_t(FS::IDlfd_Nr)] = WLDGEZahltext(f.lfdNr, lfd);
    for (size_t k = 0; k < b.rowids.size(); ++k) {
        for (int i = 0; i < FB::Anzahl; ++i) {
            const auto [anfang, länge] = b.zellen[k * FB::Anzahl + size_t(i)];
            zellen[size_t(FS::Anzahl + i)] =
                länge < 0 ? std::string_view() : std::string_view(b.text.data() + anfang, size_t(länge));
        }
        verbundOrdnung.push_back({b.rowids[k], rowid, std::uint32_t(verbund.Anzahl())});
        verbund.Anhängen(zellen.data(), int(zellen.size()));
    }
}

FlurstücksZeile& WLDGEKomplettImport::AktuellesFlurstück()
{
    if (!flurstückDa)
        throw DBFehler(3021, QStringLiteral("Kein aktueller Datensatz."));
    zwischen.ZeileGelesen();
    return flurstück;
}

void WLDGEKomplettImport::AdresseVerschieben()
{
    // "INSERT INTO tblBestand SELECT * FROM tblAdresse", then the staging table emptied.
    static const QString sql = EinfügenSql(QStringLiteral("tblBestand"), WLDGEBestandFelder());
    FürAlleAnwenden();
    Anweisung a = db.Vorbereiten(sql);
    for (BestandsZeile& z : adresse) {
        if (schlüsselImSpeicher)
            schlüssel.Anwenden(z);
        Binden(a, z, FB::IDlfd_Nr, bindePuffer);
        a.Ausführen();
    }
    // A sheet's owners may have grown: asked for afresh.
    blattEigentümer.geladen = false;
    db.Ausführen(QStringLiteral("DELETE FROM \"tblAdresse\""));
    adresse.clear();
    aktuellerEigentümer = -1;
}

BestandsZeile& WLDGEKomplettImport::AktuellerEigentümer()
{
    if (aktuellerEigentümer < 0)
        throw DBFehler(3021, QStringLiteral("Kein aktueller Datensatz."));
    return adresse[size_t(aktuellerEigentümer)];
}

void WLDGEKomplettImport::Abschluss()
{
    FlurstückSpeichern();
    AnhängeSchreiben();
    // Every parcel is joined.
    eigentümerAbfrage = Anweisung();
    blattEigentümer = {};
    WLDGEIndexeAnlegen(db);
    // Owner rows that came after the first parcel record stay in the staging table, as
    // their holding never ended.
    if (!adresse.empty()) {
        FürAlleAnwenden();
        db.Ausführen(QStringLiteral("DELETE FROM \"tblAdresse\""));
        static const QString sql = EinfügenSql(QStringLiteral("tblAdresse"), WLDGEBestandFelder());
        Anweisung a = db.Vorbereiten(sql);
        for (const BestandsZeile& z : adresse) {
            Binden(a, z, FB::IDlfd_Nr, bindePuffer);
            a.Ausführen();
        }
    }
}
