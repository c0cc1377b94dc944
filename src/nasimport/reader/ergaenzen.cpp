// The completion passes of the NAS reader and the end of the import.
#include "nasimport/reader/nasleser.h"
#include "common/ausgabekanal.h"
#include "common/zitat.h"
#include "nasimport/kopftexte.h"
#include "database/export.h"

namespace nasleser {

// Format "0000"-style for a text: a number gets leading zeros, anything else stays.
QString Ziffernformat(const QString& text, const QString& muster)
{
    double v = 0;
    if (!text.isEmpty() && ZahlLesen(text, &v))
        return ZahlFormat(v, muster);
    return text;
}

// Whether one of the ASCII texts may occur in the first `zeilen` lines of the file. False
// only when it surely does not (the byte search is much faster than reading the lines as
// text); the line searches of the text-file module then give their "not found" at once.
bool VielleichtInDenZeilen(const QString& pfad, std::initializer_list<std::string_view> texte, long long zeilen)
{
    std::FILE* f = std::fopen(QFile::encodeName(pfad).constData(), "rb");
    if (!f)
        return true;
    std::size_t längster = 0;
    for (std::string_view t : texte)
        längster = std::max(längster, t.size());
    std::string puffer;
    std::vector<char> stück(std::size_t(1) << 20);
    long long gezählt = 0;   // line feeds; a file with CR alone is searched to its end
    bool gefunden = false, ende = false;
    while (!gefunden && !ende) {
        const std::size_t n = std::fread(stück.data(), 1, stück.size(), f);
        if (n == 0)
            break;
        std::size_t bis = n;
        for (std::size_t i = 0; i < n; ++i)
            if (stück[i] == '\n' && ++gezählt >= zeilen) {
                bis = i;
                ende = true;
                break;
            }
        puffer.append(stück.data(), bis);
        for (std::string_view t : texte)
            if (puffer.find(t) != std::string::npos)
                gefunden = true;
        if (puffer.size() > längster)
            puffer.erase(0, puffer.size() - längster);
    }
    std::fclose(f);
    return gefunden;
}

// A value of SQLite as the database layer reads it as text (Wert::Text of the value).
QString SqlText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QString::number(static_cast<std::int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return ZahlText(sqlite3_value_double(v));
    case SQLITE_TEXT: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_BLOB: return QString::fromLatin1(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default: return QString();
    }
}

// Ziffernformat for the values of a pass: the same few house and running numbers come
// again and again, and the number formatting is costly. A pure function, so remembered.
class ZiffernformatGemerkt
{
public:
    explicit ZiffernformatGemerkt(QString muster) : muster_(std::move(muster)) {}
    QString operator()(const QString& text)
    {
        auto it = gemerkt_.constFind(text);
        if (it != gemerkt_.constEnd())
            return it.value();
        if (gemerkt_.size() >= 4096)
            gemerkt_.clear();   // the memory stays bounded
        const QString w = Ziffernformat(text, muster_);
        gemerkt_.insert(text, w);
        return w;
    }

private:
    QString muster_;
    QHash<QString, QString> gemerkt_;
};

// ZahlText(int64(Val(t))): a text of digits only is read directly, anything else by Val.
QString GanzzahlVonText(const QString& t)
{
    if (!t.isEmpty() && t.size() <= 15) {
        std::int64_t v = 0;
        bool ziffern = true;
        for (QChar c : t) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                ziffern = false;
                break;
            }
            v = v * 10 + (c.unicode() - '0');
        }
        if (ziffern)
            return QString::number(v);
    }
    return ZahlText(GanzzahlAbgeschnitten(Val(t)));
}

// DAO_SeekWert for one table and index and some fields of it, asked row by row in a pass:
// one statement, prepared once, reads the fields of the key's row together. Whatever is
// not the plain case (a missing table, index or field, a Null value) is left to
// DAO_SeekWert itself, so results and protocol lines stay the same.
class Nachschlagen
{
public:
    Nachschlagen(QString tabelle, QString index, QStringList felder)
        : tabelle_(std::move(tabelle)), index_(std::move(index)), felder_(std::move(felder)),
          werte_(static_cast<std::size_t>(felder_.size())), null_(static_cast<std::size_t>(felder_.size()), false),
          fehlerAntwort_(static_cast<std::size_t>(felder_.size())),
          fehlerAntwortGültig_(static_cast<std::size_t>(felder_.size()), false)
    {
    }

    QString Wert(const QString& schlüssel, int feld = 0)
    {
        const std::size_t f = static_cast<std::size_t>(feld);
        bool leer = true;
        for (QChar c : schlüssel)
            if (c != QLatin1Char(' ')) {
                leer = false;
                break;
            }
        if (leer)
            return QStringLiteral("-1");
        if (!geprüft_)
            Vorbereiten();
        if (!schnell_) {
            // the same error for every key: reported once, then the same answer
            if (!fehlerAntwortGültig_[f]) {
                fehlerAntwort_[f] = DAO_SeekWert(ALKISDatenbank, schlüssel, tabelle_, index_, felder_[feld]);
                fehlerAntwortGültig_[f] = true;
            }
            return fehlerAntwort_[f];
        }
        if (!zeileGültig_ || schlüssel != zeileSchlüssel_) {
            a_.Binden(1, schlüssel);
            gefunden_ = a_.Schritt();
            if (gefunden_)
                for (std::size_t i = 0; i < werte_.size(); ++i) {
                    null_[i] = a_.IstNull(static_cast<int>(i));
                    werte_[i] = null_[i] ? QString() : a_.Spalte(static_cast<int>(i)).Text();
                }
            a_.Zurücksetzen();
            zeileSchlüssel_ = schlüssel;
            zeileGültig_ = true;
        }
        if (!gefunden_)
            return QStringLiteral("-1");
        if (null_[f])
            return DAO_SeekWert(ALKISDatenbank, schlüssel, tabelle_, index_, felder_[feld]);
        return werte_[f];
    }

private:
    void Vorbereiten()
    {
        geprüft_ = true;
        // the index of our working tables: "id" on the field "id"
        schnell_ = index_ == QStringLiteral("id") && DAO_TableExists(ALKISDatenbank, tabelle_) &&
                   DAO_IndexExists(ALKISDatenbank, tabelle_, index_);
        QString spalten;
        for (const QString& f : felder_) {
            schnell_ = schnell_ && DAO_FieldExists(ALKISDatenbank, tabelle_, f);
            spalten += (spalten.isEmpty() ? QString() : QStringLiteral(", ")) + Bezeichner(f);
        }
        if (!schnell_)
            return;
        try {
            a_ = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT ") + spalten + QStringLiteral(" FROM ") + Bezeichner(tabelle_) +
                                            QStringLiteral(" WHERE \"id\" = ?1 ORDER BY \"id\", rowid LIMIT 1"));
        } catch (const DBFehler&) {
            schnell_ = false;
        }
    }

    QString tabelle_, index_;
    QStringList felder_;
    bool geprüft_ = false, schnell_ = false;
    Anweisung a_;
    QString zeileSchlüssel_;
    bool zeileGültig_ = false, gefunden_ = false;
    std::vector<QString> werte_;
    std::vector<bool> null_;
    std::vector<QString> fehlerAntwort_;
    std::vector<bool> fehlerAntwortGültig_;
};

void NasLeser::WerteArtenErgänzen()
{
    const QString katalog = DateiLesen(configOrdner_ + QStringLiteral("/ALKIS_Werteart.dat"));
    Balken2(0, 7);
    const QStringList köpfe = QStringLiteral(
        "AX_Person = anrede;AX_Namensnummer = artDerRechtsgemeinschaft;AX_Namensnummer = eigentuemerart;"
        "AX_Buchungsblatt = blattart;AX_Buchungsstelle = buchungsart;AX_BauRaumOderBodenordnungsrecht = artDerFestlegung")
                                  .split(QLatin1Char(';'));
    Label1(QStringLiteral("ALKIS: Werte/Arten ergänzen..."));
    Ereignisse(true);
    for (const QString& kopf : köpfe) {
        const QString liste = ZuordWerteArt(kopf, katalog);
        if (liste.isEmpty())
            continue;
        const QStringList einträge = liste.split(QLatin1Char(';'));
        const QString tabelle = TextFeld(kopf, 1, QStringLiteral("="));
        const QString feld = TextFeld(kopf, 2, QStringLiteral("="));
        aktTabelle_ = tabelle;
        aktFeld_ = feld;
        Balken1(0, static_cast<int>(einträge.size()) - 1);
        Balken2(0, 7);
        // The entries apply one after another: the result of a value is followed through
        // the list once here, and the table is then updated in one pass.
        std::vector<std::pair<QString, QString>> paare;
        for (int i = 0; i < einträge.size(); ++i)
            paare.emplace_back(TextFeld(einträge[i], 1, QStringLiteral(" = ")), TextFeld(einträge[i], 2, QStringLiteral(" = ")));
        ALKISDatenbank.Ausführen(QStringLiteral("DROP TABLE IF EXISTS temp.\"_werteart\"; CREATE TEMP TABLE \"_werteart\" "
                                                "(alt TEXT PRIMARY KEY COLLATE NOCASE, neu TEXT)"));
        auto einfügen = ALKISDatenbank.Vorbereiten(QStringLiteral("INSERT OR IGNORE INTO temp.\"_werteart\" VALUES (?1, ?2)"));
        for (std::size_t j = 0; j < paare.size(); ++j) {
            Balken1(static_cast<int>(j), static_cast<int>(einträge.size()) - 1);
            QString x = paare[j].first;
            for (std::size_t i = 0; i < paare.size(); ++i)
                if (QString::compare(x, paare[i].first, Qt::CaseInsensitive) == 0)
                    x = paare[i].second;
            einfügen.Binden(1, paare[j].first);
            einfügen.Binden(2, x);
            einfügen.Ausführen();
        }
        ALKISDatenbank.Ausführen(QStringLiteral("UPDATE ") + Bezeichner(tabelle) + QStringLiteral(" SET ") + Bezeichner(feld) +
                                 QStringLiteral(" = (SELECT neu FROM temp.\"_werteart\" WHERE alt = ") + Bezeichner(tabelle) +
                                 QLatin1Char('.') + Bezeichner(feld) + QStringLiteral(") WHERE ") + Bezeichner(feld) +
                                 QStringLiteral(" IN (SELECT alt FROM temp.\"_werteart\")"));
        ALKISDatenbank.Ausführen(QStringLiteral("DROP TABLE temp.\"_werteart\""));
    }
}

void NasLeser::PunktortErgänzen(const QString& tabelle, int nummer)
{
    Label1(QStringLiteral("ALKIS: ") + tabelle + QStringLiteral(" ergänzen..."));
    Ereignisse(true);
    if (!DAO_TableExists(ALKISDatenbank, tabelle))
        return;
    aktTabelle_ = tabelle;
    const QString feld = QStringLiteral("qualitaetsangaben/AX_DQPunktort/genauigkeitswert");
    aktFeld_ = feld;
    const qint64 anzahl = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(tabelle)).Ganzzahl();
    if (anzahl > 0) {
        Balken1(0, static_cast<int>(anzahl));
        Balken2(nummer, 7);
    }
    auto lesen = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT rowid, ") + Bezeichner(feld) + QStringLiteral(" FROM ") +
                                                 Bezeichner(tabelle) + QStringLiteral(" ORDER BY rowid"));
    auto schreiben = ALKISDatenbank.Vorbereiten(QStringLiteral("UPDATE ") + Bezeichner(tabelle) + QStringLiteral(" SET ") +
                                                     Bezeichner(feld) + QStringLiteral(" = ?1 WHERE rowid = ?2"));
    int i = 0;
    while (lesen.Schritt()) {
        ++i;
        if ((i & 1023) == 0)
            Balken1(i, static_cast<int>(anzahl));
        const QString wert = lesen.Text(1);
        const double v = Val(wert);
        if (v > 1) {
            schreiben.Binden(1, ZahlFormat(v / 1000.0, QStringLiteral("0.000")));
            schreiben.Binden(2, lesen.Ganzzahl(0));
            schreiben.Ausführen();
        }
    }
}

void NasLeser::FlurstueckErgänzen()
{
    Label1(QStringLiteral("ALKIS: Flurstueck ergänzen..."));
    Ereignisse(true);
    const QString tabelle = QStringLiteral("AX_Flurstueck");
    if (!DAO_TableExists(ALKISDatenbank, tabelle))
        return;
    aktTabelle_ = tabelle;
    aktFeld_ = QStringLiteral("flurstueckskennzeichenAlkis");
    const qint64 anzahl = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl();
    if (anzahl > 0) {
        Balken1(0, static_cast<int>(anzahl));
        Balken2(4, 7);
    }
    // One statement over the table: row by row from here, each update would also have to
    // put the reading cursor back in place.
    ALKISDatenbank.FunktionRegistrieren(
        QStringLiteral("_katavo_flurstueckskennzeichenAlkis"), 1,
        [](const std::vector<Wert>& a) {
            const QString fkz = a[0].Text();
            QString alkis = fkz.mid(0, 6) + QLatin1Char('|') + GanzzahlVonText(fkz.mid(6, 3)) + QLatin1Char('|') +
                            GanzzahlVonText(fkz.mid(9, 5));
            const QString nenner = GanzzahlVonText(fkz.mid(14, 4));
            if (nenner != QStringLiteral("0"))
                alkis += QLatin1Char('/') + nenner;
            return Wert(alkis);
        });
    ALKISDatenbank.Ausführen(QStringLiteral("UPDATE \"AX_Flurstueck\" SET \"flurstueckskennzeichenAlkis\" = "
                                            "_katavo_flurstueckskennzeichenAlkis(\"flurstueckskennzeichen\")"));
}

void NasLeser::GebaeudeErgänzen()
{
    Label1(QStringLiteral("ALKIS: Gebaeude ergänzen..."));
    Ereignisse(true);
    const QString tabelle = QStringLiteral("AX_Gebaeude");
    if (!DAO_TableExists(ALKISDatenbank, tabelle))
        return;
    aktTabelle_ = tabelle;
    const qint64 anzahl = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Gebaeude\"")).Ganzzahl();
    if (anzahl > 0) {
        Balken1(0, static_cast<int>(anzahl));
        Balken2(5, 7);
    }
    const QString verschl = QStringLiteral("lagebezeichnung/AX_Lagebezeichnung/verschluesselt");
    const QString mitHnr = QStringLiteral("AX_LagebezeichnungMitHausnummer");
    const QString ohneHnr = QStringLiteral("AX_LagebezeichnungOhneHausnummer");
    const QString pseudo = QStringLiteral("AX_LagebezeichnungMitPseudonummer");
    const QString id = QStringLiteral("id");
    Nachschlagen zeigtAufMit(QStringLiteral("AX_Gebaeude_zeigtAuf#") + mitHnr, id, {mitHnr});
    Nachschlagen mit(mitHnr, id, {QStringLiteral("hausnummer"), verschl});
    Nachschlagen zeigtAufOhne(QStringLiteral("AX_Gebaeude_zeigtAuf#") + ohneHnr, id, {ohneHnr});
    // a node file of its own may still read a building's references into this table
    const bool ohneDa = DAO_TableExists(ALKISDatenbank, QStringLiteral("AX_Gebaeude_zeigtAuf#") + ohneHnr);
    Nachschlagen ohne(ohneHnr, id, {verschl});
    Nachschlagen hat(QStringLiteral("AX_Gebaeude_hat#") + pseudo, id, {pseudo});
    Nachschlagen mitPseudo(pseudo, id, {QStringLiteral("pseudonummer"), QStringLiteral("laufendeNummer"), verschl});
    ZiffernformatGemerkt format4(QStringLiteral("0000")), format3(QStringLiteral("000")), format2(QStringLiteral("00"));
    // The five new values of a row, from its old ones.
    auto neueWerte = [&](const QString& gid, QString hausnummer, QString pseudonummer, QString lfd, QString kz) {
        QString adresse = zeigtAufMit.Wert(gid);
        if (adresse != QStringLiteral("-1")) {
            hausnummer = mit.Wert(adresse, 0);
            kz = LeerzeichenEntfernen(mit.Wert(adresse, 1));
        }
        if (adresse == QStringLiteral("-1") && ohneDa) {
            adresse = zeigtAufOhne.Wert(gid);
            if (adresse != QStringLiteral("-1"))
                kz = LeerzeichenEntfernen(ohne.Wert(adresse));
        }
        if (adresse == QStringLiteral("-1")) {
            adresse = hat.Wert(gid);
            if (adresse != QStringLiteral("-1")) {
                pseudonummer = mitPseudo.Wert(adresse, 0);
                lfd = mitPseudo.Wert(adresse, 1);
                kz = LeerzeichenEntfernen(mitPseudo.Wert(adresse, 2));
            }
        }
        // number and addition parts
        const QString nummer = TrimZeichen(hausnummer, QStringLiteral(" ")).isEmpty() ? pseudonummer : hausnummer;
        kz += format4(TextFeld(nummer, 1, QStringLiteral(" ")));
        const QString zusatz = TextFeld(nummer, 2, QStringLiteral(" "));
        if (zusatz.isEmpty())
            kz += QStringLiteral("    ");
        else
            kz += zusatz.size() >= 4 ? zusatz : QString(4 - zusatz.size(), QLatin1Char(' ')) + zusatz;
        // running-number part
        if (lfd.contains(QLatin1Char('P')))
            kz += QLatin1Char('P') + format2(TextNach(lfd, QStringLiteral("P")));
        else if (lfd.size() > 2)
            kz += format3(lfd);
        else
            kz += QLatin1Char(' ') + format2(lfd);
        QString alkis = kz.mid(0, 8) + QLatin1Char('|') + kz.mid(8, 5);
        if (!TrimZeichen(hausnummer, QStringLiteral(" ")).isEmpty())
            alkis += QLatin1Char('|') + hausnummer;
        else if (!TrimZeichen(lfd, QStringLiteral(" ")).isEmpty())
            alkis += QStringLiteral("|(") + lfd + QStringLiteral(")P") + pseudonummer;
        else
            alkis += QStringLiteral("|P") + pseudonummer;
        return std::array<QString, 5>{hausnummer, pseudonummer, lfd, kz, alkis};
    };
    // One statement over the table (see FlurstueckErgänzen); the values of a row are worked
    // out once, at the first of its five columns (the others only compare the rowid).
    struct Zustand
    {
        std::function<std::array<QString, 5>(const QString&, QString, QString, QString, QString)> rechnen;
        std::function<void(int)> fortschritt;
        std::int64_t rowid = 0;
        bool gültig = false;
        std::array<QByteArray, 5> werte;
        int zeilen = 0;
    } zustand;
    zustand.rechnen = neueWerte;
    zustand.fortschritt = [this, anzahl](int i) { Balken1(i, static_cast<int>(anzahl)); };
    auto funktion = [](sqlite3_context* c, int, sqlite3_value** v) {
        auto* z = static_cast<Zustand*>(sqlite3_user_data(c));
        try {
            const std::int64_t rowid = sqlite3_value_int64(v[1]);
            if (!z->gültig || z->rowid != rowid) {
                ++z->zeilen;
                if ((z->zeilen & 1023) == 0)
                    z->fortschritt(z->zeilen);
                const std::array<QString, 5> w =
                    z->rechnen(SqlText(v[2]), SqlText(v[3]), SqlText(v[4]), SqlText(v[5]), SqlText(v[6]));
                for (std::size_t i = 0; i < 5; ++i)
                    z->werte[i] = w[i].toUtf8();
                z->rowid = rowid;
                z->gültig = true;
            }
            const QByteArray& w = z->werte[static_cast<std::size_t>(sqlite3_value_int(v[0]))];
            sqlite3_result_text(c, w.constData(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
        } catch (const DBFehler& e) {
            const QByteArray u = e.beschreibung.toUtf8();
            sqlite3_result_error(c, u.constData(), static_cast<int>(u.size()));
        } catch (const std::exception& e) {
            sqlite3_result_error(c, e.what(), -1);
        }
    };
    Prüfen(sqlite3_create_function_v2(db_, "_katavo_gebaeude", 7, SQLITE_UTF8, &zustand, funktion, nullptr, nullptr, nullptr),
           QStringLiteral("Tabelle AX_Gebaeude"));
    struct Abmelden
    {
        sqlite3* db;
        ~Abmelden() { sqlite3_create_function_v2(db, "_katavo_gebaeude", 7, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    } abmelden{db_};
    const QString alt = QStringLiteral("rowid, \"id\", \"hausnummer\", \"pseudonummer\", \"laufendeNummer\", \"gebaeudekennzeichen\")");
    ALKISDatenbank.Ausführen(QStringLiteral("UPDATE \"AX_Gebaeude\" SET \"hausnummer\" = _katavo_gebaeude(0, ") + alt +
                             QStringLiteral(", \"pseudonummer\" = _katavo_gebaeude(1, ") + alt +
                             QStringLiteral(", \"laufendeNummer\" = _katavo_gebaeude(2, ") + alt +
                             QStringLiteral(", \"gebaeudekennzeichen\" = _katavo_gebaeude(3, ") + alt +
                             QStringLiteral(", \"gebaeudekennzeichenALKIS\" = _katavo_gebaeude(4, ") + alt);
}

void NasLeser::GemeindeErgänzen()
{
    Label1(QStringLiteral("ALKIS: Gemeinde ergänzen..."));
    Ereignisse(true);
    if (!DAO_IndexExists(ALKISDatenbank, QStringLiteral("AX_Gemeinde"), QStringLiteral("gemeindekennzeichen")))
        DAO_CreateIndex(ALKISDatenbank, QStringLiteral("AX_Gemeinde"), QStringLiteral("gemeindekennzeichen"), false, false,
                        QString());
    if (!DAO_TableExists(ALKISDatenbank, QStringLiteral("AX_Flurstueck")))
        return;
    aktTabelle_ = QStringLiteral("AX_Flurstueck");
    aktFeld_ = QStringLiteral("Gemeinde");
    const qint64 anzahl = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl();
    if (anzahl > 0) {
        Balken1(0, static_cast<int>(anzahl));
        Balken2(6, 7);
    }
    // One statement over the table (see FlurstueckErgänzen); the name is looked up again
    // only when the key changes from one row to the next.
    struct Zustand
    {
        QString schlüssel, name;
        bool gültig = false;
    };
    auto zustand = std::make_shared<Zustand>();
    ALKISDatenbank.FunktionRegistrieren(
        QStringLiteral("_katavo_gemeinde"), 1,
        [zustand](const std::vector<Wert>& a) {
            const QString schlüssel = a[0].Text();
            if (!zustand->gültig || schlüssel != zustand->schlüssel) {
                QString name = DAO_SeekWert(ALKISDatenbank, schlüssel, QStringLiteral("AX_Gemeinde"),
                                            QStringLiteral("gemeindekennzeichen"), QStringLiteral("bezeichnung"));
                if (name == QStringLiteral("-1"))
                    name.clear();
                if (name.contains(QLatin1Char('[')) && name.contains(QLatin1Char(']')))
                    name = TrimZeichen(name.left(name.indexOf(QLatin1Char('['))), QStringLiteral(" "));
                zustand->schlüssel = schlüssel;
                zustand->name = name;
                zustand->gültig = true;
            }
            return Wert(zustand->name);
        },
        false);
    ALKISDatenbank.Ausführen(
        QStringLiteral("UPDATE \"AX_Flurstueck\" SET \"Gemeinde\" = _katavo_gemeinde(\"gemeindezugehoerigkeit\")"));
}

void GemarkungLinkTabelleSichern()
{
    const QString t = QStringLiteral("AX_Gemarkung_id#istAmtsbezirkVon");
    DAO_CreatedNewTable(ALKISDatenbank, t, QStringLiteral("id"), 10);
    if (!DAO_FieldExists(ALKISDatenbank, t, QStringLiteral("istAmtsbezirkVon")))
        DAO_CreateField(ALKISDatenbank, t, QStringLiteral("istAmtsbezirkVon"), 10, 0);
    if (!DAO_IndexExists(ALKISDatenbank, t, QStringLiteral("id")))
        DAO_CreateIndex(ALKISDatenbank, t, QStringLiteral("id"), false, false, QStringLiteral("id"));
}

void NasLeser::GemarkungErgänzen()
{
    Label1(QStringLiteral("ALKIS: Gemarkung ergänzen..."));
    Ereignisse(true);
    if (!DAO_TableExists(ALKISDatenbank, QStringLiteral("AX_Gemarkung")))
        return;
    aktTabelle_ = QStringLiteral("AX_Gemarkung");
    aktFeld_ = QStringLiteral("istAmtsbezirkVon");
    GemarkungLinkTabelleSichern();
    const qint64 anzahl = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Gemarkung\"")).Ganzzahl();
    if (anzahl > 0) {
        Balken1(0, static_cast<int>(anzahl));
        Balken2(7, 7);
        auto lesen = ALKISDatenbank.Vorbereiten(
            QStringLiteral("SELECT \"id\", \"istAmtsbezirkVon\" FROM \"AX_Gemarkung\" ORDER BY rowid"));
        auto schreiben = ALKISDatenbank.Vorbereiten(
            QStringLiteral("INSERT INTO \"AX_Gemarkung_id#istAmtsbezirkVon\" (\"id\", \"istAmtsbezirkVon\") VALUES (?1, ?2)"));
        while (lesen.Schritt()) {
            const QString id = lesen.Text(0);
            const QString wert = lesen.Text(1);
            if (wert.isEmpty())
                continue;
            for (const QString& teil : wert.split(QLatin1Char(';'))) {
                schreiben.Binden(1, id);
                schreiben.Binden(2, teil);
                schreiben.Ausführen();
            }
        }
    }
    DAO_DeleteField(ALKISDatenbank, QStringLiteral("AX_Gemarkung"), QStringLiteral("istAmtsbezirkVon"));
}

void NasLeser::AntragsbeschreibungErgänzen()
{
    Label1(QStringLiteral("ALKIS: Antragsbeschreibung ergänzen..."));
    Ereignisse(true);
    if (!DAO_TableExists(ALKISDatenbank, QStringLiteral("Antragsbeschreibung")))
        return;
    aktTabelle_ = QStringLiteral("Antragsbeschreibung");
    aktFeld_.clear();
    // request number; the header's elements carry the root's prefix as the objects do
    const QString tag = wurzelPräfix_ + QStringLiteral("antragsnr");
    const QString marke = QLatin1Char('<') + tag + QLatin1Char('>');
    const std::string markeU = U(marke);
    // A NAS file is UTF-8, the line search reads Windows-1252: its bytes, taken back whole
    // (four for each character at most), are read as UTF-8 and then cut to the line's length.
    const int länge = 50 + 2 * static_cast<int>(wurzelPräfix_.size());
    const QString gefunden =
        VielleichtInDenZeilen(nasPfad_, {Sicht(markeU)}, 100000)
            ? QString::fromUtf8(NachAnsi(DateiSucheZeile(nasPfad_, marke, 4 * länge, 100000))).left(länge)
            : QStringLiteral("ohne");
    QString antragKopf;
    if (gefunden.left(marke.size()) == marke) {
        Antragsnummer = XmlZeilenwert(gefunden, tag);
        antragKopf = AntragKopfText(Antragsnummer, 30);
    } else {
        Antragsnummer = gefunden;
        antragKopf = QStringLiteral("AntragsNr.: ohne");
    }
    // horizontal system from the first parcel
    if (DAO_TableExists(ALKISDatenbank, QStringLiteral("AX_Flurstueck"))) {
        auto a = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT \"srsName\" FROM \"AX_Flurstueck\" ORDER BY rowid LIMIT 1"));
        if (a.Schritt()) {
            EPSG = a.Text(0);
            KoordinatenreferenzsystemLage = ZuordnungWert(2, EPSG, QStringLiteral("="), 1, epsgText_);
        }
    }
    EPSGZone = TextFeld(EPSG, 2, QStringLiteral("_"));
    EPSG = TextFeld(EPSG, 1, QStringLiteral("_"));
    auto systemKopf = [] { return SystemKopfText(KoordinatenreferenzsystemLage, EPSG, EPSGZone); };
    if (opt_.anzeige.kopf)
        opt_.anzeige.kopf(antragKopf, systemKopf());
    if (KoordinatenreferenzsystemLage.isEmpty() || EPSG.isEmpty()) {
        EPSG = QStringLiteral("0000");
        EPSGZone = QStringLiteral("0");
    }
    if (opt_.anzeige.kopf)
        opt_.anzeige.kopf(antragKopf, systemKopf());
    // height system
    KoordinatenreferenzsystemHöhe =
        VielleichtInDenZeilen(nasPfad_, {"DE_DHHN92_NH", "DE_DHHN2016_NH", "GRS80_h"}, 100000)
            ? DateiSucheListenelement(nasPfad_, QStringLiteral("DE_DHHN92_NH,DE_DHHN2016_NH,GRS80_h"), 100000)
            : QString();
    GemarkungLinkTabelleSichern();
    ALKISDatenbank.Ausführen(QStringLiteral("INSERT INTO \"Antragsbeschreibung\" (\"id\", \"Antragsnummer\", "
                                            "\"Koordinatenreferenzsystem_Lage\", \"Koordinatenreferenzsystem_Hoehe\", "
                                            "\"EPSG\", \"MKZ\") VALUES (?, ?, ?, ?, ?, ?)"),
                             {Wert(QStringLiteral("0")), Wert(Antragsnummer), Wert(KoordinatenreferenzsystemLage),
                              Wert(KoordinatenreferenzsystemHöhe), Wert(EPSG), Wert(EPSGZone)});
    if (opt_.anzeige.kopf)
        opt_.anzeige.kopf(antragKopf, systemKopf());
}

// A line for the log box and the protocol file.
void NasLeser::ProtokollZeile(const QString& zeile)
{
    Log(zeile);
    if (erg_.protokollDatei.isEmpty())
        return;
    try {
        ProtokollAnhängen(erg_.protokollDatei, Uhrzeit() + zeile);
    } catch (const DateiFehler&) {
        Log(QStringLiteral(", Protokolldatei nicht beschreibbar: \"") + PfadText(erg_.protokollDatei) + QLatin1Char('"'));
    }
}

// 2-4: the working database closed, compacted and opened again. The passes rewrite many rows
// and drop a column of AX_Gemarkung; the file is copied when that left a quarter or more of
// its pages free. A file without much free space gains a few per cent from the copy, which
// adds close to half the import's time and blocks the window's thread all that while (the
// README gives the figures). The window is repainted before and after the compaction. The
// reader's own statements on the connection go first; everyone else reaches the database
// through ALKISDatenbank, which holds the new connection afterwards.
void NasLeser::Reorganisieren()
{
    for (Tabelle& t : tabellen_)
        t.einfügen.reset();
    for (LinkTabelle& l : links_)
        l.einfügen.reset();
    ALKISDatenbank.Schließen();
    ALKISDatenbank = Datenbank();
    db_ = nullptr;
    Label1(QStringLiteral("Datenbank Reorganisation..."));
    Ereignisse(true);
    // A compaction that fails says so itself; the file is opened again whatever came of it.
    DAO_KomprimierenWennNötig(dbPfad_);
    Ereignisse(true);
    ALKISDatenbank = Datenbank::Öffnen(dbPfad_);
    ALKISDatenbank.Arbeitsmodus();
    db_ = ALKISDatenbank.Handle();
}

void NasLeser::Ende()
{
    Label1(QStringLiteral("XML-Datei geladen"));
    Ereignisse(true);
    Reorganisieren();
    // 5: the parcel-number field of the text presentations
    DAO_CreateField(ALKISDatenbank, QStringLiteral("AP_PTO"), QStringLiteral("flstnr"), 10, 0);
    // 6: the table list
    QStringList tabellen;
    {
        auto a = ALKISDatenbank.Vorbereiten(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
        while (a.Schritt())
            tabellen << a.Text(0);
    }
    if (opt_.anzeige.tabellen)
        opt_.anzeige.tabellen(tabellen);
    // 7
    Balken1(0, 100);
    Balken2(0, 100);
    // A stop with ESC keeps what was read and completes it, but it is no whole delivery: the
    // label, the log and the protocol say how far the read came.
    erg_.gelesen = gelesen_;
    erg_.prozentGelesen = ProzentGelesen(gelesen_, dateiGröße_);
    const QString prozent = QString::number(erg_.prozentGelesen) + QLatin1Char('%');
    const QString objekte = QString::number(erg_.gefundeneObjekte) + QStringLiteral(" Objekte");
    Label1(erg_.abgebrochen ? QStringLiteral("ALKIS-Daten unvollständig eingelesen: Import mit [ESC] bei ") + prozent +
                                  QStringLiteral(" der Datei abgebrochen, ") + objekte + QStringLiteral(" eingelesen")
                            : QStringLiteral("ALKIS-Daten komplett eingelesen"));
    if (!übersprungen_.empty()) {
        QString liste;
        for (const auto& [name, n] : übersprungen_)
            liste += (liste.isEmpty() ? QString() : QStringLiteral(", ")) + SatzText(name) + QStringLiteral(" (") + QString::number(n) +
                     QLatin1Char(')');
        // The protocol file keeps the element names the node file does not know, so that a
        // delivery's missing types can be looked up after the run.
        ProtokollZeile(QStringLiteral(", Objektarten ohne Tabelle in der Knotendatei übersprungen: ") + liste);
    }
    if (erg_.abgebrochen)
        ProtokollZeile(QStringLiteral(", ALKIS unvollständig importiert: Import mit [ESC] bei ") + prozent +
                       QStringLiteral(" der Datei abgebrochen (") + QString::number(gelesen_) + QStringLiteral(" von ") +
                       QString::number(static_cast<long long>(dateiGröße_)) + QStringLiteral(" Bytes, ") + objekte +
                       QStringLiteral(" eingelesen)..."));
    else
        Log(QStringLiteral(", ALKIS importiert..."));
    Ereignisse(true);
    // 10
    if (mehrereSystemeGelesen_)
        Meldung(QStringLiteral("Koordinatenreferenzsystem: ") + SatzText(EPSGNeu) + QStringLiteral("   \n") +
                    QStringLiteral("Koordinatensystem lokal: ") + SatzText(abweichendesSystem_) + QStringLiteral("\n") +
                    QStringLiteral("In den XML-Daten sind mehrere Koordinatensysteme hinterlegt!   \n") +
                    QStringLiteral("Beim Export nach Geograf oder DXF kann es zu Problemen kommen!   "),
                QStringLiteral("Koordinatenreferenzsystemangaben"), Symbol::Fehler);
}

}  // namespace nasleser
