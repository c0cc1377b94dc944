// The reorganisation: parcels, booking places, sheets, districts, municipalities, offices,
// label points, location labels, name numbers, persons and addresses joined into table
// `Alkis`, one row per parcel, booking place and name number.
//
// Every lookup answers exactly as an index seek of the looked-up table (DAO_SeekAlle): the
// records whose key equals the key, in index order, values joined by "#", records by "}",
// the empty text for a blank key, no match or a requested field without value. The looked-
// up tables do not change during the run, so each is read once into a hash index; that
// keeps a run over 100,000 parcels at a few index probes per row in memory.
//
// The rows are assembled in memory and written once: the booking rows of the main loop are
// kept as compact cell lists (UTF-8), the owner cells of the name-number steps are merged
// in, and table `Alkis` gets every row by one prepared INSERT in one transaction, in the
// order the rows arose (booking rows first, then the further rows of each name number).
// SQLite rewrites the whole record on every change, so a wide row written once instead of
// inserted, copied and updated saves most of the run's time. The table is a temporary one
// of the same name and columns: the mapping script reads it once into its final table.
#include "nasimport/compilation/reorganisation_intern.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace zusammenstellung;

namespace zusammenstellung::reorganisation {


void Reorganisation::Schreiben(Zeile& z, const QString& typ, const QString& liste, const QString& antwort, bool person)
{
    if (antwort.isEmpty())
        return;
    Zielspalten& zs = Ziele(liste, typ);
    const std::vector<int>& ziele = zs.spalten;
    // The same answer as for the previous row is not split again.
    if (!zs.gültig || antwort != zs.antwort) {
        zs.antwort = antwort;
        zs.werte = antwort.split(QLatin1Char('#'));
        zs.gültig = true;
    }
    WerteSchreiben(z, ziele, zs.werte.constData(), zs.werte.size(), person);
}

void Reorganisation::SatzSchreiben(Zeile& z, const QString& typ, const QString& liste, const Nachschlag& n,
                                   const QString& schlüssel, bool person)
{
    if (const long long zeile = n.EinzelsatzZeile(schlüssel); zeile >= 0)
        SatzWerteSchreiben(z, Ziele(liste, typ).spalten, n, zeile, person);
    else
        Schreiben(z, typ, liste, Suchen(n, schlüssel), person);
}

void Reorganisation::WerteSchreiben(Zeile& z, const std::vector<int>& ziele, const QString* werte, qsizetype anzahl,
                                    bool person)
{
    WerteSetzen(z, ziele, anzahl, person, [&](int n, qsizetype i) { z.SetzenNr(n, werte[i]); });
}

void Reorganisation::SatzWerteSchreiben(Zeile& z, const std::vector<int>& ziele, const Nachschlag& satz, long long zeile,
                                        bool person)
{
    WerteSetzen(z, ziele, satz.Felder(), person, [&](int n, qsizetype i) {
        const auto [daten, länge] = satz.Roh(zeile, static_cast<int>(i));
        z.SetzenRoh(n, daten, länge);
    });
}

template <class Setzen>
void Reorganisation::WerteSetzen(Zeile& z, const std::vector<int>& ziele, qsizetype anzahl, bool person, Setzen&& setzen)
{
    (void)z;
    for (qsizetype i = 0; i < anzahl; ++i) {
        if (i >= static_cast<qsizetype>(ziele.size())) {
            if (person) {
                ++z_.person;
                Protokoll(QStringLiteral(", AX_Person Index außerhalb des gültigen Bereichs..."));
            } else {
                R([] { throw std::out_of_range("Index"); });
            }
            continue;
        }
        R([&] {
            const int n = ziele[static_cast<size_t>(i)];
            if (n < 0)
                throw DBFehler(3265, QStringLiteral("Element in dieser Auflistung nicht gefunden."));
            setzen(n, i);
        });
    }
}

Reorganisation::Zielspalten& Reorganisation::Ziele(const QString& liste, const QString& typ)
{
    for (Zielspalten& z : zielspalten_)
        if (z.liste == liste && z.typ == typ)
            return z;
    Zielspalten neu;
    neu.liste = liste;
    neu.typ = typ;
    for (const QString& f : Liste(liste))
        neu.spalten.push_back(spaltenIndex_.value(Falten(f.trimmed() + QLatin1Char('_') + typ), -1));
    zielspalten_.push_back(std::move(neu));
    return zielspalten_.back();
}

void Reorganisation::SpaltenAnlegen()
{
    // The fields are collected and added together (see DAO_CreateFields).
    QSet<QString> vorhanden;
    {
        Anweisung a = db_.Vorbereiten(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
        a.Binden(1, ALKISTabellenName);
        while (a.Schritt())
            vorhanden.insert(Falten(a.Text(0)));
    }
    std::vector<std::pair<QString, int>> neu;
    auto anlegen = [&](const QString& name, int typ) {
        if (vorhanden.contains(Falten(name)))
            return;
        vorhanden.insert(Falten(name));
        neu.emplace_back(name, typ);
    };
    // Group 1: the parcel's own columns, except its point and its arcs.
    Datensatz flst = Datensatz::Tabelle(db_, QStringLiteral("AX_Flurstueck"));
    QStringList flstSpalten = flst.Felder();
    flst.Schließen();
    for (const QString& s : flstSpalten) {
        if (s.compare(QLatin1String("position"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("gml:Arc"), Qt::CaseInsensitive) == 0)
            continue;
        anlegen(s, DAO_FieldType(db_, QStringLiteral("AX_Flurstueck"), s));
    }
    auto feld = [&](const QString& name, int typ) {
        if (typ != 0)
            anlegen(name, typ);
    };
    auto gruppe = [&](const QString& typ, const QString& liste) {
        tabelle_ = typ;
        const bool tabelle = DAO_TableExists(db_, typ);
        for (const QString& roh : liste.split(QLatin1Char('#'))) {
            const QString f = roh.trimmed();
            int t = DAO_FieldType(db_, typ, f);
            if (t == 0 && tabelle) {
                // An attribute the node file lacks: an empty text field, so that the
                // lookups of this type keep working instead of failing on every row.
                R([&] {
                    db_.Ausführen(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(255) COLLATE NOCASE DEFAULT ''")
                                      .arg(Bezeichner(typ), Bezeichner(f)));
                });
                t = dbText;
            }
            if (t == 0)
                t = dbText;
            feld(f + QLatin1Char('_') + typ, t);
        }
    };
    gruppe(QStringLiteral("AX_Buchungsstelle"), kListeBuchungsstelle);
    feld(QStringLiteral("id_AX_Buchungsstelle"), dbMemo);
    feld(QStringLiteral("id_an_AX_Buchungsstelle"), dbMemo);
    gruppe(QStringLiteral("AX_Buchungsblatt"), kListeBlatt);
    gruppe(QStringLiteral("AX_Buchungsblattbezirk"), kListeBezirk);
    gruppe(QStringLiteral("AX_Gemeinde"), kListeGemeinde);
    gruppe(QStringLiteral("AX_Gemarkung"), kListeGemarkung);
    gruppe(QStringLiteral("AX_Dienststelle"), kListeDienststelle);
    gruppe(QStringLiteral("AX_LagebezeichnungKatalogeintrag"), kListeKatalog);
    feld(QStringLiteral("Straßenschlüssel"), dbMemo);
    feld(QStringLiteral("Lagebezeichnung"), dbMemo);
    gruppe(QStringLiteral("AX_LagebezeichnungMitHausnummer"), kListeMitHsnr);
    feld(QStringLiteral("id_AX_LagebezeichnungMitHausnummer"), dbMemo);
    gruppe(QStringLiteral("AX_LagebezeichnungOhneHausnummer"), kListeOhneHsnr);
    feld(QStringLiteral("id_AX_LagebezeichnungOhneHausnummer"), dbMemo);
    gruppe(QStringLiteral("AX_Namensnummer"), kListeNamensnummer);
    feld(QStringLiteral("id_AX_Namensnummer"), dbMemo);
    feld(QStringLiteral("AnzZeilen_AX_Namensnummer"), dbText);
    gruppe(QStringLiteral("AX_Person"), kListePerson);
    gruppe(QStringLiteral("AX_Anschrift"), kListeAnschrift);
    tabelle_ = QStringLiteral("AP_PTO");
    for (const char* s : {"id_AP_PTO", "position_AP_PTO", "Hochwert", "Rechtswert"})
        feld(QString::fromUtf8(s), dbText);
    DAO_CreateFields(db_, ALKISTabellenName, neu);

    // The lookup indexes.
    const std::pair<const char*, const char*> indexe[] = {
        {"AP_PTO_dientZurDarstellungVon#AX_Flurstueck", "AX_Flurstueck"},
        {"AX_Buchungsblattbezirk", "schluessel"},
        {"AX_Gemeinde", "gemeindekennzeichen"},
        {"AX_Gemarkung", "schluessel"},
        {"AX_Dienststelle", "schluesselGesamt"},
        {"AX_Buchungsstelle_an#ori_Buchungsstelle", "ori_Buchungsstelle"},
        {"AX_LagebezeichnungKatalogeintrag", "schluessel"},
        {"AX_Namensnummer_istBestandteilVon#AX_Buchungsblatt", "AX_Buchungsblatt"},
    };
    for (const auto& [t, s] : indexe)
        if (!DAO_IndexExists(db_, QString::fromUtf8(t), QString::fromUtf8(s)))
            DAO_CreateIndex(db_, QString::fromUtf8(t), QString::fromUtf8(s), false, false, QString());

    Anweisung a = db_.Vorbereiten(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Bezeichner(ALKISTabellenName)));
    spalten_.clear();
    spaltenIndex_.clear();
    for (int i = 0; i < a.Spalten(); ++i) {
        spalten_ << a.SpaltenName(i);
        spaltenIndex_.insert(Falten(a.SpaltenName(i)), i);
    }
}

// A reader beside the run goes once through a table or a range of it: a page is not read
// twice, so a small page cache of its own loses nothing (the default takes 2 MB each).
static void LeserCache(Datenbank& d) { d.Ausführen(QStringLiteral("PRAGMA cache_size = -256")); }

// The lookups of the run, read side by side, each over a connection of its own: the looked-up
// tables do not change during the run, and reading them is most of what a lookup costs.
// One that cannot be read now is left to be made (and to report) where it is first used.
void Reorganisation::NachschlägeVorbereiten()
{
    struct Auftrag
    {
        QString tabelle, index, felder;
        std::unique_ptr<Nachschlag> n;
    };
    const QString id = QStringLiteral("id");
    // The largest tables first, so that no reader is left with a big one at the end.
    std::vector<Auftrag> aufträge;
    auto auftrag = [&](const QString& t, const QString& i, const QString& f) { aufträge.push_back({t, i, f, nullptr}); };
    auftrag(QStringLiteral("AX_Person"), id, ListeOhneId(kListePerson));
    auftrag(QStringLiteral("AX_Anschrift"), id, ListeOhneId(kListeAnschrift));
    auftrag(QStringLiteral("AX_Namensnummer"), id, kListeNamensnummer);
    auftrag(QStringLiteral("AX_Buchungsstelle"), id, kKopieBuchungsstelle);
    auftrag(QStringLiteral("AX_Buchungsblatt"), id, kListeBlatt);
    auftrag(QStringLiteral("AX_LagebezeichnungMitHausnummer"), id, QStringLiteral("id#lagebezeichnung#lage#hausnummer"));
    auftrag(QStringLiteral("AP_PTO"), id, QStringLiteral("position"));
    auftrag(kLinkGebucht, id, QStringLiteral("AX_Buchungsstelle"));
    auftrag(kLinkBlatt, id, QStringLiteral("AX_Buchungsblatt"));
    auftrag(kLinkNamensnummer, QStringLiteral("AX_Buchungsblatt"), id);
    auftrag(kLinkBenennt, id, QStringLiteral("AX_Person"));
    auftrag(kLinkHat, id, QStringLiteral("AX_Anschrift"));
    auftrag(kLinkPTO, QStringLiteral("AX_Flurstueck"), id);
    auftrag(kLinkMitHsnr, id, QStringLiteral("ori_LagebezeichnungMitHausnummer"));
    auftrag(kLinkOhneHsnr, id, QStringLiteral("ori_LagebezeichnungOhneHausnummer"));
    auftrag(kLinkAn, QStringLiteral("ori_Buchungsstelle"), id);
    auftrag(QStringLiteral("AX_LagebezeichnungOhneHausnummer"), id, QStringLiteral("id#lagebezeichnung#lage"));
    auftrag(QStringLiteral("AX_LagebezeichnungKatalogeintrag"), QStringLiteral("schluessel"), QStringLiteral("bezeichnung"));
    auftrag(QStringLiteral("AX_Buchungsblattbezirk"), QStringLiteral("schluessel"), kListeBezirk);
    auftrag(QStringLiteral("AX_Gemeinde"), QStringLiteral("gemeindekennzeichen"), kListeGemeinde);
    auftrag(QStringLiteral("AX_Gemarkung"), QStringLiteral("schluessel"), kListeGemarkung);
    auftrag(QStringLiteral("AX_Dienststelle"), QStringLiteral("schluesselGesamt"), kListeDienststelle);

    const QString pfad = db_.Pfad();
    const unsigned kerne = Fädenzahl();
    // The connections are opened and closed here: the layer's list of them is not shared.
    std::vector<Datenbank> verbindungen;
    try {
        for (unsigned k = 0; k < kerne; ++k) {
            verbindungen.push_back(Datenbank::Öffnen(pfad, true));
            LeserCache(verbindungen.back());
        }
    } catch (const DBFehler&) {
        return;   // every lookup is made where it is used
    }
    std::vector<std::function<void(Datenbank&)>> arbeiten;
    for (Auftrag& a : aufträge)
        arbeiten.push_back([&a](Datenbank& d) {
            try {
                a.n = std::make_unique<Nachschlag>(d, a.tabelle, a.index, a.felder, ListenSchlüssel(a.tabelle, a.index));
            } catch (...) {
                a.n.reset();
            }
        });
    // The parcels' identifiers come after the large tables, before the small ones. When
    // reading them fails, the assignment reads them itself and meets the error there.
    vorgelesen_ = FlurstückIds();
    arbeiten.insert(arbeiten.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(kerne, arbeiten.size())),
                    [this](Datenbank& d) {
                        try {
                            FlurstückIdsLesen(d, vorgelesen_);
                        } catch (...) {
                            vorgelesen_ = FlurstückIds();
                        }
                    });
    std::atomic<size_t> nächster{0};
    Nebenläufig(kerne, [&](size_t k) {
        for (size_t a = nächster++; a < arbeiten.size(); a = nächster++)
            arbeiten[a](verbindungen[k]);
    });
    for (Datenbank& v : verbindungen)
        v.Schließen();
    for (Auftrag& a : aufträge)
        if (a.n)
            nachschläge_.push_back({a.tabelle, a.index, a.felder, std::move(a.n)});
}

// After the main loop only the owner rows ask lookups: the others (about half of the
// lookups' memory) go before the owner rows take theirs. One asked for after all is read
// again where it is used.
void Reorganisation::NachschlägeFürEigentümerBehalten()
{
    const QString bleiben[] = {QStringLiteral("AX_Namensnummer"), kLinkBenennt, QStringLiteral("AX_Person"), kLinkHat,
                               QStringLiteral("AX_Anschrift")};
    std::erase_if(nachschläge_, [&](const NachschlagEintrag& e) {
        return std::find(std::begin(bleiben), std::end(bleiben), e.tabelle) == std::end(bleiben);
    });
    // What still points at a lookup: the places of literal names and the last answers.
    nachLiteral_.assign(kLiteralPlätze, LiteralPlatz());
    literalBelegt_ = 0;
    merker_.clear();
}

}  // namespace zusammenstellung::reorganisation

QStringList ReorganisationsBericht(const ReorganisationsZähler& z)
{
    const std::pair<long long, const char*> liste[] = {
        {z.anschrift, "AX_Anschrift\"  "},
        {z.buchungsblatt, "AX_Buchungsblatt\"  "},
        {z.buchungsblattbezirk, "AX_Buchungsblattbezirk\"  "},
        {z.dienststelle, "AX_Dienststelle\" "},
        {z.gemarkung, "AX_Gemarkung\" "},
        {z.gemeinde, "AX_Gemeinde\" "},
        {z.lageMitHsnr, "AX_LagebezeichnungMitHausnummer\" "},
        {z.lageOhneHsnr, "AX_LagebezeichnungOhneHausnummer\" "},
        {z.namensnummer, "AX_Namensnummer\" "},
        {z.namensnummerId, "AX_NamensnummerId\" "},
        {z.namensnummerPerson, "AX_NamensnummerPerson\" "},
        {z.person, "AX_Person\" "},
        {z.personAnschrift, "AX_PersonAnschrift\" "},
        {z.lageAusMitHsnr, "LagebezeichnungAusMitHsnr\" "},
        {z.lageAusOhneHsnr, "LagebezeichnungAusOhneHsnr\" "},
        {z.idBuchungsblatt, "id_AX_Buchungsblatt\" "},
        {z.positionAPPTO, "position_AP_PTO\" "},
    };
    QStringList zeilen;
    for (const auto& [wert, name] : liste)
        if (wert > 0)
            zeilen << QStringLiteral(", Hinweis: ") + QString::number(wert) + QStringLiteral(" \"") +
                          QString::fromUtf8(name) + QStringLiteral("ohne Bezug...");
    return zeilen;
}

namespace zusammenstellung::reorganisation {

ReorganisationsZähler Reorganisation::Ausführen()
{
    auto& f = ZusammenstellungFenster();
    // 1. Start.
    Label(QStringLiteral("XML-Reorganisation-Datenbank erzeugen..."));
    Ereignisse();
    Log(f.chkWriteAlkisProtokolldatei == 1 ? QStringLiteral(", Protokoll in Datei deaktiviert...")
                                           : QStringLiteral(", Protokoll in Datei aktiviert..."));
    // 2. Columns and lookup indexes.
    R([&] { SpaltenAnlegen(); });
    NachschlägeVorbereiten();
    R([&] { dienststellen_ = std::make_shared<const Lieferdienststellen>(db_); });

    // 3. Booking-place assignment.
    BuchungsZeilen b;
    R([&] {
        Label(QStringLiteral("XML-Reorganisation AX_Buchungsstelle zuordnen..."));
        Ereignisse();
        FlurstückIds gelesen = std::move(vorgelesen_);
        vorgelesen_ = FlurstückIds();
        if (!gelesen.gelesen)
            FlurstückIdsLesen(db_, gelesen);
        std::vector<QString> ids = std::move(gelesen.ids);
        b.rowids = std::move(gelesen.rowids);
        b.flurstücke = static_cast<long long>(ids.size());
        Balken2(0, 6);
        Balken1(0, static_cast<int>(ids.size()));
        const QString fortschritt = QStringLiteral("XML-Reorganisation AX_Buchungsstelle zuordnen, Zeile: ");
        // The booking rows of a block's parcels, in the block's slot.
        std::vector<std::vector<BuchungsZeile>> neue[2];
        int blockAnfang[2] = {0, 0};
        auto vorbereiten = [&](int slot, int start, int ende) {
            blockAnfang[slot] = start;
            neue[slot].assign(static_cast<size_t>(ende - start), {});
            return ende;
        };
        auto übernehmen = [&](int slot, int i, ZeilenErgebnis& e) {
            Fortschritt(i + 1, fortschritt);
            Übernehmen(e);
            for (BuchungsZeile& z : neue[slot][static_cast<size_t>(i - blockAnfang[slot])])
                b.zeilen.push_back(std::move(z));
        };
        auto arbeit = [&](Reorganisation& h, int slot, int i, ZeilenErgebnis&) {
            neue[slot][static_cast<size_t>(i - blockAnfang[slot])] = h.BuchungsstellenZuordnen(ids[static_cast<size_t>(i)], i);
        };
        auto seriell = [&](int, int i) {
            Fortschritt(i + 1, fortschritt);
            for (BuchungsZeile& z : BuchungsstellenZuordnen(ids[static_cast<size_t>(i)], i))
                b.zeilen.push_back(std::move(z));
        };
        // Every parcel ends with the booking places' table as the one of its error lines.
        Nebeneinander(static_cast<int>(ids.size()), QStringLiteral("AX_Buchungsstelle"), vorbereiten, arbeit, übernehmen,
                      seriell);
    });

    // 4. Main loop.
    R([&] { Hauptschleife(b); });
    b.zeilen.clear();
    b.zeilen.shrink_to_fit();
    NachschlägeFürEigentümerBehalten();

    // 5. Database reorganisation.
    R([&] { Datenbankreorganisation(); });

    // 6.-8. One row per name number, with person and address.
    R([&] { Namensnummern(); });

    // 9. Final report; 10. completion line.
    for (const QString& zeile : ReorganisationsBericht(z_))
        Log(zeile);
    Protokoll(QStringLiteral(", ALKIS-Zusammenstellung komplett..."));
    Balken1(f.sevProgressBar1Max);
    Ereignisse();
    // The keys still being freed are waited for when the run itself is freed, beside the
    // compilation (see XMLReorganisation).
    return z_;
}

void Reorganisation::Addieren(ReorganisationsZähler& a, const ReorganisationsZähler& b)
{
    for (long long ReorganisationsZähler::*f :
         {&ReorganisationsZähler::anschrift, &ReorganisationsZähler::buchungsblatt,
          &ReorganisationsZähler::buchungsblattbezirk, &ReorganisationsZähler::dienststelle,
          &ReorganisationsZähler::gemarkung, &ReorganisationsZähler::gemeinde, &ReorganisationsZähler::lageMitHsnr,
          &ReorganisationsZähler::lageOhneHsnr, &ReorganisationsZähler::namensnummer,
          &ReorganisationsZähler::namensnummerId, &ReorganisationsZähler::namensnummerPerson,
          &ReorganisationsZähler::person, &ReorganisationsZähler::personAnschrift,
          &ReorganisationsZähler::lageAusMitHsnr, &ReorganisationsZähler::lageAusOhneHsnr,
          &ReorganisationsZähler::idBuchungsblatt, &ReorganisationsZähler::positionAPPTO})
        a.*f += b.*f;
}

void Reorganisation::Übernehmen(ZeilenErgebnis& e)
{
    for (const Ereignis& x : e.ereignisse) {
        switch (x.art) {
        case Ereignis::Art::Log: zusammenstellung::Log(x.texte.first()); break;
        case Ereignis::Art::LogBlock: zusammenstellung::LogBlock(x.texte); break;
        case Ereignis::Art::Protokoll: zusammenstellung::Protokoll(x.texte.first()); break;
        }
    }
    Addieren(z_, e.zähler);
}

void Reorganisation::Hauptschleife(const BuchungsZeilen& b)
{
    Label(QStringLiteral("XML-Reorganisation..."));
    Ereignisse();
    Balken2(1);
    const int anzahl = static_cast<int>(b.zeilen.size());
    Balken1(0, anzahl);

    // The parcel records, read in the same order as for the booking places.
    Anweisung flst = db_.Vorbereiten(QStringLiteral("SELECT * FROM \"AX_Flurstueck\" ORDER BY rowid"));
    QStringList flstSpalten;
    for (int i = 0; i < flst.Spalten(); ++i)
        flstSpalten << flst.SpaltenName(i);
    FlurstückSpalten fs;
    fs.ziel.assign(flstSpalten.size(), -1);
    for (int i = 0; i < flstSpalten.size(); ++i) {
        if (flstSpalten[i].compare(QLatin1String("gml:Arc"), Qt::CaseInsensitive) == 0) {
            fs.arc = i;
            continue;
        }
        if (flstSpalten[i].compare(QLatin1String("position"), Qt::CaseInsensitive) == 0)
            continue;
        fs.ziel[i] = spaltenIndex_.value(Falten(flstSpalten[i]), -1);
    }
    fs.außen = spaltenIndex_.value(Falten(QStringLiteral("gml:exterior")), -1);
    fs.innen = spaltenIndex_.value(Falten(QStringLiteral("gml:interior")), -1);

    buchungen_.clear();
    schlüssel_.clear();
    buchungen_.reserve(static_cast<size_t>(anzahl));
    schlüssel_.reserve(static_cast<size_t>(anzahl));

    // The parcel of every row of the current block; rows of one parcel share its values.
    int aktuell = -1;
    bool lesefehler = false;
    std::shared_ptr<Flurstück> letztes;
    std::vector<std::shared_ptr<const Flurstück>> flurstückDerZeile[2];
    int blockAnfang[2] = {0, 0};
    const QString fortschritt = QStringLiteral("XML-Reorganisation, Zeile: ");
    // With threads, a block's parcels are read side by side, each reader over a connection
    // of its own and a range of row numbers (those of the booking-place assignment).
    const unsigned leserZahl = ReorganisationsFäden == 1 || b.rowids.size() != static_cast<size_t>(b.flurstücke) ||
                                       (anzahl < 1024 && ReorganisationsFäden <= 1)
                                   ? 0u
                                   : std::max(2u, std::min(4u, std::thread::hardware_concurrency() / 2));
    std::vector<Datenbank> leseDb;
    try {
        for (unsigned k = 0; k < leserZahl; ++k) {
            leseDb.push_back(Datenbank::Öffnen(db_.Pfad(), true));
            LeserCache(leseDb.back());
        }
    } catch (const DBFehler&) {
        leseDb.clear();
    }
    std::unique_ptr<Fadenpool> leser;
    if (!leseDb.empty())
        leser = std::make_unique<Fadenpool>(static_cast<unsigned>(leseDb.size()));
    struct Schließen
    {
        std::unique_ptr<Fadenpool>& leser;
        std::vector<Datenbank>& leseDb;
        ~Schließen()
        {
            leser.reset();
            for (Datenbank& d : leseDb)
                d.Schließen();
        }
    } schließen{leser, leseDb};
    const int spaltenZahl = static_cast<int>(flstSpalten.size());
    QStringList flstArgumente{QStringLiteral("rowid")};
    for (const QString& s : flstSpalten)
        flstArgumente << Bezeichner(s);
    if (flstArgumente.size() > 127)
        leser.reset();   // more columns than a function takes: read in order
    auto parallelLesen = [&](int slot, int start, int ende) {
        // The block's parcels p0..p1, each read once; rows of one parcel share it.
        const int p0 = b.zeilen[static_cast<size_t>(start)].flurstück;
        const int p1 = b.zeilen[static_cast<size_t>(ende - 1)].flurstück;
        std::vector<std::shared_ptr<Flurstück>> teile(static_cast<size_t>(p1 - p0 + 1));
        std::atomic<int> fehlerAb{p1 + 1};
        const int n = static_cast<int>(leser->Größe());
        // The slot's parcels of the block before are let go by the readers, each a share
        // (freeing them is not left to this thread alone).
        std::vector<std::shared_ptr<const Flurstück>> alt;
        alt.swap(flurstückDerZeile[slot]);
        leser->Alle([&](unsigned k) {
            for (size_t a = alt.size() * k / static_cast<size_t>(n), e = alt.size() * (k + 1) / static_cast<size_t>(n); a < e; ++a)
                alt[a].reset();
            const int von = p0 + static_cast<int>((static_cast<long long>(p1 - p0 + 1) * k) / n);
            const int bis = p0 + static_cast<int>((static_cast<long long>(p1 - p0 + 1) * (k + 1)) / n) - 1;
            if (von > bis)
                return;
            // The records reach a function of our own in rowid order; one that is not the
            // next expected (or any error) ends the range there.
            struct Leser
            {
                int p, bis, p0, spalten;
                const std::vector<std::int64_t>* rowids;
                std::vector<std::shared_ptr<Flurstück>>* teile;
                bool aus = false;
            };
            Leser l{von, bis, p0, spaltenZahl, &b.rowids, &teile, false};
            const std::exception_ptr keinFehler;   // a record that fails ends the range, as above
            auto schritt = [](sqlite3_context* k, int, sqlite3_value** arg) {
                auto* l = static_cast<Leser*>(sqlite3_user_data(k));
                if (l->aus || l->p > l->bis)
                    return;
                if (sqlite3_value_int64(arg[0]) != (*l->rowids)[static_cast<size_t>(l->p)]) {
                    l->aus = true;
                    return;
                }
                try {
                    auto f = std::make_shared<Flurstück>();
                    f->Lesen(arg + 1, l->spalten);
                    (*l->teile)[static_cast<size_t>(l->p - l->p0)] = std::move(f);
                    ++l->p;
                } catch (...) {
                    l->aus = true;
                }
            };
            try {
                ZeilenDurchreichen(leseDb[k], flstArgumente,
                                   QStringLiteral("FROM \"AX_Flurstueck\" WHERE rowid BETWEEN ?1 AND ?2"),
                                   {Wert(static_cast<std::int64_t>(b.rowids[static_cast<size_t>(von)])),
                                    Wert(static_cast<std::int64_t>(b.rowids[static_cast<size_t>(bis)]))},
                                   &l, schritt, keinFehler);
            } catch (...) {
            }
            const int p = l.p;
            if (p <= bis) {
                int alt = fehlerAb.load();
                while (p < alt && !fehlerAb.compare_exchange_weak(alt, p)) {
                }
            }
        });
        blockAnfang[slot] = start;
        flurstückDerZeile[slot].clear();
        for (int i = start; i < ende; ++i) {
            const int p = b.zeilen[static_cast<size_t>(i)].flurstück;
            if (p >= fehlerAb.load()) {
                lesefehler = true;
                return i;
            }
            flurstückDerZeile[slot].push_back(teile[static_cast<size_t>(p - p0)]);
        }
        return ende;
    };
    auto vorbereiten = [&](int slot, int start, int ende) {
        if (lesefehler) {
            Fortschritt(start + 1, fortschritt);
            throw DBFehler(3021, QStringLiteral("Kein aktueller Datensatz."));
        }
        if (leser && ende > start)
            return parallelLesen(slot, start, ende);
        blockAnfang[slot] = start;
        flurstückDerZeile[slot].clear();
        for (int i = start; i < ende; ++i) {
            const BuchungsZeile& bz = b.zeilen[static_cast<size_t>(i)];
            while (aktuell < bz.flurstück) {
                if (!flst.Schritt()) {
                    lesefehler = true;
                    return i;
                }
                ++aktuell;
                if (aktuell == bz.flurstück) {
                    letztes = std::make_shared<Flurstück>();
                    letztes->Lesen(flst.Handle(), static_cast<int>(flstSpalten.size()));
                }
            }
            flurstückDerZeile[slot].push_back(letztes);
        }
        return ende;
    };
    auto flurstück = [&](int slot, int i) -> const Flurstück& {
        return *flurstückDerZeile[slot][static_cast<size_t>(i - blockAnfang[slot])];
    };
    auto arbeit = [&](Reorganisation& r, int slot, int i, ZeilenErgebnis& e) {
        r.BuchungsZeileBilden(b.zeilen[static_cast<size_t>(i)], flurstück(slot, i), fs, e.zellen, e.schlüssel);
    };
    auto übernehmen = [&](int, int i, ZeilenErgebnis& e) {
        Fortschritt(i + 1, fortschritt);
        Übernehmen(e);
        buchungen_.push_back(Eigen(e.zellen));
        schlüssel_.push_back(Eigen(e.schlüssel));
        // The helper's own go back to its arena now, for its next rows.
        e.zellen = QByteArray();
        e.schlüssel = Schlüssel();
    };
    auto seriell = [&](int slot, int i) {
        Fortschritt(i + 1, fortschritt);
        QByteArray zellen;
        Schlüssel k;
        BuchungsZeileBilden(b.zeilen[static_cast<size_t>(i)], flurstück(slot, i), fs, zellen, k);
        buchungen_.push_back(std::move(zellen));
        schlüssel_.push_back(std::move(k));
    };
    // Every row ends with the name numbers' table as the one of its error lines.
    Nebeneinander(anzahl, QStringLiteral("AX_Namensnummer"), vorbereiten, arbeit, übernehmen, seriell);
    flst = Anweisung();
    Balken1(anzahl);
    Ereignisse();
    ZusammenstellungFenster().Timer3 = true;
}

void Reorganisation::BuchungsZeileBilden(const BuchungsZeile& bz, const Flurstück& f, const FlurstückSpalten& fs,
                                         QByteArray& zellen, Schlüssel& schlüssel)
{
    Zeile z;
    z.index = &spaltenIndex_;
    z.exakt = &exakt_;
    z.literale = &literale_;
    z.werte.assign(spalten_.size(), Wert());
    z.geschrieben.assign(spalten_.size(), 0);
    z.roh.assign(spalten_.size(), RohZelle());
    for (size_t s = 0; s < fs.ziel.size(); ++s)
        if (fs.ziel[s] >= 0) {
            const Flurstück::Feld& feld = f.felder[s];
            z.roh[static_cast<size_t>(fs.ziel[s])] = {f.Daten(static_cast<int>(s)), feld.länge, feld.art, true};
        }
    // Arcs become point chains in the row's rings.
    const QString arcs = fs.arc >= 0 ? f.WertVon(fs.arc).Text() : QString();
    if (!arcs.isEmpty()) {
        R([&] {
            for (const QString& bogen : arcs.split(QLatin1Char(';'))) {
                if (bogen.isEmpty())
                    continue;
                const QString kette = KreisbogenAus3Punkten(bogen, 0.0001);
                for (int s : {fs.außen, fs.innen})
                    if (s >= 0 && !z.IstNullNr(static_cast<size_t>(s))) {
                        QString r = z.W(static_cast<size_t>(s)).Text();
                        if (!r.isEmpty() && r.contains(bogen))
                            z.W(static_cast<size_t>(s)) = Wert(r.replace(bogen, kette));
                    }
            }
        });
    }
    R([&] { z.Setzen(QStringLiteral("id_AX_Buchungsstelle"), bz.stelle); });
    if (bz.an)
        R([&] { z.Setzen(QStringLiteral("id_an_AX_Buchungsstelle"), *bz.an); });
    tabelle_ = QStringLiteral("AX_Buchungsstelle");
    Schreiben(z, QStringLiteral("AX_Buchungsstelle"), kKopieBuchungsstelle, bz.antwort);

    Zeilenschritte(z);

    QByteArray& puffer = Zellpuffer();
    for (size_t s = 0; s < z.werte.size(); ++s)
        z.Anhängen(puffer, s);
    zellen = QByteArray(puffer.constData(), puffer.size());
    schlüssel = SchlüsselAus(z);
}

void Reorganisation::Zeilenschritte(Zeile& z)
{
    const QString stelle = z.Text(QStringLiteral("id_AX_Buchungsstelle"));
    // One lookup of the main loop: the record of `schlüssel` in `tabelle` by `feld`, written into
    // the row's columns of `liste`; a key without a record counts in `zähler` and gets its
    // protocol line. Several records: the first is taken, with or without a protocol line, or the
    // joined answer is written as it is.
    enum class Mehrere { Unverändert, ErsterMitProtokoll, Erster };
    // `ersatz` may still find the record where the key finds none (and then writes it).
    auto nachschlagen = [&](const QString& tabelle, const QString& feld, const QString& liste,
                            const QString& schlüssel, long long& zähler, Mehrere mehrere,
                            const std::function<bool()>& ersatz = {}) {
        tabelle_ = tabelle;
        const Nachschlag& n = N(tabelle_, feld, liste);
        if (const long long zeile = n.EinzelsatzZeile(schlüssel); zeile >= 0) {
            SatzWerteSchreiben(z, Ziele(liste, tabelle_).spalten, n, zeile, false);
            return;
        }
        QString antwort = Suchen(n, schlüssel);
        if (antwort.isEmpty() && ersatz && ersatz())
            return;
        if (antwort.isEmpty()) {
            ++zähler;
            Protokoll(QStringLiteral(", ") + tabelle + QStringLiteral(", Index: ") + schlüssel + QStringLiteral(" ohne Bezug..."));
            return;
        }
        if (mehrere != Mehrere::Unverändert && antwort.contains(kTrennerZeile)) {
            if (mehrere == Mehrere::ErsterMitProtokoll)
                Protokoll(QStringLiteral(", ") + tabelle + QStringLiteral(", Index: ") + schlüssel + QStringLiteral(" mehrere Schlüssel..."));
            antwort = TextFeld(antwort, 1, kTrennerZeile);
        }
        Schreiben(z, tabelle_, liste, antwort);
    };
    // Step 1, sheet link.
    R([&] {
        const QString blatt = Suchen(kLinkBlatt, QStringLiteral("id"), stelle, QStringLiteral("AX_Buchungsblatt"));
        z.Setzen(QStringLiteral("id_AX_Buchungsblatt"), blatt);
        if (blatt.contains(kTrennerZeile)) {
            ++z_.idBuchungsblatt;
            Protokoll(QStringLiteral(", id_AX_Buchungsblatt, Index: ") + stelle + QStringLiteral(" Mehrfachbuchung..."));
        }
        if (blatt.isEmpty()) {
            ++z_.idBuchungsblatt;
            Protokoll(QStringLiteral(", id_AX_Buchungsblatt, Index: ") + stelle + QStringLiteral(" ohne Bezug..."));
        }
    });
    // Step 2, sheet.
    R([&] {
        nachschlagen(QStringLiteral("AX_Buchungsblatt"), QStringLiteral("id"), kListeBlatt,
                     z.Text(QStringLiteral("id_AX_Buchungsblatt")), z_.buchungsblatt, Mehrere::Unverändert);
    });
    // Step 3, district.
    R([&] {
        tabelle_ = QStringLiteral("AX_Buchungsblattbezirk");
        const QString spalte = QStringLiteral("buchungsblattbezirk_AX_Buchungsblatt");
        if (z.IstNull(spalte)) {
            ++z_.buchungsblattbezirk;
            Protokoll(QStringLiteral(", AX_Buchungsblattbezirk, Index: ") + z.Text(spalte) + QStringLiteral(" ohne Bezug..."));
        } else {
            SatzSchreiben(z, tabelle_, kListeBezirk, N(tabelle_, QStringLiteral("schluessel"), kListeBezirk), z.Text(spalte));
        }
    });
    // Step 4, municipality.
    R([&] {
        nachschlagen(QStringLiteral("AX_Gemeinde"), QStringLiteral("gemeindekennzeichen"), kListeGemeinde,
                     z.Text(QStringLiteral("gemeindezugehoerigkeit")), z_.gemeinde, Mehrere::ErsterMitProtokoll);
    });
    // Step 5, cadastral district.
    R([&] {
        nachschlagen(QStringLiteral("AX_Gemarkung"), QStringLiteral("schluessel"), kListeGemarkung,
                     z.Text(QStringLiteral("gemarkung")), z_.gemarkung, Mehrere::ErsterMitProtokoll);
    });
    // Step 6, the parcel's label point.
    R([&] {
        z.Setzen(QStringLiteral("id_AP_PTO"),
                 Suchen(kLinkPTO, QStringLiteral("AX_Flurstueck"), z.Text(QStringLiteral("id")), QStringLiteral("id")));
    });
    R([&] {
        if (!z.IstNull(QStringLiteral("id_AP_PTO")))
            z.Setzen(QStringLiteral("id_AP_PTO"), TextFeld(z.Text(QStringLiteral("id_AP_PTO")), 1, kTrennerZeile));
    });
    R([&] {
        z.Setzen(QStringLiteral("position_AP_PTO"), Suchen(QStringLiteral("AP_PTO"), QStringLiteral("id"),
                                                           z.Text(QStringLiteral("id_AP_PTO")), QStringLiteral("position")));
    });
    R([&] {
        const QString spalte = QStringLiteral("position_AP_PTO");
        if (z.IstNull(spalte)) {
            ++z_.positionAPPTO;
            Protokoll(QStringLiteral(", position_AP_PTO ohne Bezug..."));
            z.Setzen(QStringLiteral("Rechtswert"), QString());
            z.Setzen(QStringLiteral("Hochwert"), QString());
        } else {
            const QString p = z.Text(spalte);
            z.Setzen(QStringLiteral("Rechtswert"), p.isEmpty() ? QString() : TextFeld(p, 1, QStringLiteral(" ")));
            z.Setzen(QStringLiteral("Hochwert"), p.isEmpty() ? QString() : TextFeld(p, 2, QStringLiteral(" ")));
        }
    });
    // Step 7, service office.
    R([&] {
        const QString gz = z.Text(QStringLiteral("gemeindezugehoerigkeit"));
        // The fixed positions fit the keys of some Länder only; elsewhere the parcel's
        // cadastral district names its office.
        auto ausLieferung = [&] {
            const Lieferdienststellen::Stelle* s =
                dienststellen_ && spaltenIndex_.contains(Falten(QStringLiteral("gemarkung")))
                    ? dienststellen_->FürGemarkung(z.Text(QStringLiteral("gemarkung")))
                    : nullptr;
            if (!s)
                return false;
            WerteSchreiben(z, Ziele(kListeDienststelle, tabelle_).spalten, s->werte, 5, false);
            return true;
        };
        nachschlagen(QStringLiteral("AX_Dienststelle"), QStringLiteral("schluesselGesamt"), kListeDienststelle,
                     gz.mid(0, 2) + QStringLiteral("00") + gz.mid(5, 2), z_.dienststelle, Mehrere::Erster, ausLieferung);
    });
    // Steps 8 to 10, location labels and location text.
    Lagebezeichnungen(z);
    Lagetext(z);
    // Step 11, the sheet's name numbers.
    R([&] { z.Setzen(QStringLiteral("AnzZeilen_AX_Namensnummer"), QStringLiteral("0001")); });
    R([&] {
        tabelle_ = QStringLiteral("AX_Namensnummer");
        const QString blatt = z.Text(QStringLiteral("id_AX_Buchungsblatt"));
        const QString antwort = Suchen(kLinkNamensnummer, QStringLiteral("AX_Buchungsblatt"), blatt, QStringLiteral("id"));
        if (antwort.isEmpty()) {
            ++z_.namensnummer;
            Protokoll(QStringLiteral(", AX_Namensnummer, Index: ") + blatt + QStringLiteral(" ohne Bezug..."));
            return;
        }
        const QStringList sätze = antwort.split(kTrennerZeile);
        const qsizetype n = sätze.size();
        if (n > 1) {
            z.Setzen(QStringLiteral("AnzZeilen_AX_Namensnummer"), ZahlFormat(static_cast<double>(n), QStringLiteral("0000")));
            QStringList ids;
            for (const QString& s : sätze)
                ids << s.split(QLatin1Char('#')).first();
            z.Setzen(QStringLiteral("id_AX_Namensnummer"), ids.join(kTrennerZeile));
        } else {
            z.Setzen(QStringLiteral("id_AX_Namensnummer"), sätze.first().split(QLatin1Char('#')).first());
        }
    });
}

void Reorganisation::Lagebezeichnungen(Zeile& z)
{
    struct Art
    {
        QString tabelle, link, linkFeld, liste, lbSpalte;
        bool vorherPrüfen;
        QString linkSpalte;
        QStringList felder, spalten;   // the fields of the list and their columns
    };
    // The names are the same on every row: put together once.
    static Art arten[] = {
        {QStringLiteral("AX_LagebezeichnungMitHausnummer"), kLinkMitHsnr, QStringLiteral("ori_LagebezeichnungMitHausnummer"),
         QStringLiteral("id#lagebezeichnung#lage#hausnummer"), QStringLiteral("lagebezeichnung_AX_LagebezeichnungMitHausnummer"),
         false, {}, {}, {}},
        {QStringLiteral("AX_LagebezeichnungOhneHausnummer"), kLinkOhneHsnr,
         QStringLiteral("ori_LagebezeichnungOhneHausnummer"), QStringLiteral("id#lagebezeichnung#lage"),
         QStringLiteral("lagebezeichnung_AX_LagebezeichnungOhneHausnummer"), true, {}, {}, {}},
    };
    static const bool fertig = [] {
        for (Art& art : arten) {
            art.linkSpalte = QStringLiteral("id_") + art.tabelle;
            art.felder = art.liste.split(QLatin1Char('#'));
            for (const QString& f : art.felder)
                art.spalten << f + QLatin1Char('_') + art.tabelle;
        }
        return true;
    }();
    (void)fertig;
    long long* const zähler[] = {&z_.lageMitHsnr, &z_.lageOhneHsnr};
    for (int a = 0; a < 2; ++a) {
        const Art& art = arten[a];
        tabelle_ = art.tabelle;
        const QString& linkSpalte = art.linkSpalte;
        const QString id = z.Text(QStringLiteral("id"));
        QString link;
        bool weiter = true;
        R([&] {
            link = Suchen(art.link, QStringLiteral("id"), id, art.linkFeld);
            if (!art.vorherPrüfen)
                z.Setzen(linkSpalte, link);
        });
        R([&] {
            if (link.isEmpty()) {
                ++*zähler[a];
                Protokoll(QStringLiteral(", ") + art.tabelle + QStringLiteral(", Index: ") + id + QStringLiteral(" ohne Bezug..."));
                weiter = false;
            } else if (art.vorherPrüfen) {
                z.Setzen(linkSpalte, link);
            }
        });
        if (!weiter || link.isEmpty())
            continue;
        const QStringList ids = link.split(QLatin1Char(';'));
        const QStringList& felder = art.felder;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            QStringList werte;
            R([&] {
                const QString schlüssel = TrimZeichen(ids[i], QStringLiteral(" "));
                const Nachschlag& n = N(art.tabelle, QStringLiteral("id"), art.liste);
                // A single record without "#" in its values: its values are what splitting
                // the joined answer would give.
                if (const long long zeile = n.EinzelsatzZeile(schlüssel); zeile >= 0) {
                    for (int k = 0; k < n.Felder(); ++k) {
                        const auto [text, länge] = n.Roh(zeile, k);
                        werte << QString::fromUtf8(text, static_cast<qsizetype>(länge));
                    }
                    return;
                }
                const QString antwort = Suchen(n, schlüssel);
                if (!antwort.isEmpty())
                    werte = antwort.split(QLatin1Char('#'));
            });
            for (qsizetype k = 0; k < werte.size(); ++k) {
                R([&] {
                    if (k >= felder.size())
                        throw std::out_of_range("Index");
                    QString wert = werte[k];
                    if (felder[k] == QLatin1String("lage") && wert.isEmpty()) {
                        const QString lb = TextFeld(z.Text(art.lbSpalte), static_cast<int>(i) + 1, QStringLiteral(";"));
                        if (Val(lb.left(2)) > 0)
                            wert = Suchen(QStringLiteral("AX_LagebezeichnungKatalogeintrag"), QStringLiteral("schluessel"), lb,
                                          QStringLiteral("bezeichnung"));
                        else
                            wert = lb;
                    }
                    const QString& spalte = art.spalten[k];
                    if (i == 0)
                        z.Setzen(spalte, wert);
                    else
                        z.Setzen(spalte, z.Text(spalte) + QLatin1Char(';') + wert);
                });
            }
        }
    }
}

QString LageSchlüssel(const QString& eintrag)
{
    if (IstPositiveZahl(eintrag.left(11)))
        return MidVonRechts(eintrag, 1, 5);
    return eintrag;
}

void Reorganisation::Lagetext(Zeile& z)
{
    const QString lageMit = QStringLiteral("lage_AX_LagebezeichnungMitHausnummer");
    const QString hnrMit = QStringLiteral("hausnummer_AX_LagebezeichnungMitHausnummer");
    const QString lbMit = QStringLiteral("lagebezeichnung_AX_LagebezeichnungMitHausnummer");
    const QString lageOhne = QStringLiteral("lage_AX_LagebezeichnungOhneHausnummer");
    const QString lbOhne = QStringLiteral("lagebezeichnung_AX_LagebezeichnungOhneHausnummer");
    const QString LB = QStringLiteral("Lagebezeichnung");
    const QString SS = QStringLiteral("Straßenschlüssel");
    auto teil = [](const QStringList& l, qsizetype i) { return i < l.size() ? l[i] : QString(); };

    R([&] { z.Setzen(LB, QString()); });
    R([&] {
        const QString idMit = QStringLiteral("id_AX_LagebezeichnungMitHausnummer");
        if (!z.IstNull(idMit) && !z.Text(idMit).isEmpty()) {
            // Stage 10.1.
            if (z.IstNull(lageMit) || z.IstNull(hnrMit) || z.IstNull(lbMit)) {
                ++z_.lageAusMitHsnr;
                Protokoll(QStringLiteral(", err_LagebezeichnungAusMitHsnr, Index: ") + z.Text(idMit) + QStringLiteral(" ohne Bezug..."));
                return;
            }
            const QStringList straßen = z.Text(lageMit).split(QLatin1Char(';'));
            const QStringList nummern = z.Text(hnrMit).split(QLatin1Char(';'));
            const QStringList einträge = z.Text(lbMit).split(QLatin1Char(';'));
            QString text, schlüssel;
            for (qsizetype i = 0; i < straßen.size(); ++i) {
                QString straße = straßen[i];
                const QString s = LageSchlüssel(teil(einträge, i));
                if (TrimZeichen(straße, QStringLiteral(" ")).isEmpty())
                    straße = s;
                if (i == 0) {
                    text = straße + QLatin1Char('$') + teil(nummern, i);
                    schlüssel = s;
                } else {
                    text += QLatin1Char(';') + straße + QLatin1Char('$') + teil(nummern, i);
                    schlüssel += QLatin1Char(';') + s;
                }
            }
            z.Setzen(LB, text);
            z.Setzen(SS, schlüssel);
        } else {
            // Stage 10.2.
            if (!z.IstNull(lageOhne) && !z.Text(lageOhne).isEmpty() && !z.IstNull(lbOhne) && !z.Text(lbOhne).isEmpty()) {
                const QStringList straßen = z.Text(lageOhne).split(QLatin1Char(';'));
                const QStringList einträge = z.Text(lbOhne).split(QLatin1Char(';'));
                QString text, schlüssel;
                for (qsizetype i = 0; i < straßen.size(); ++i) {
                    QString straße = straßen[i];
                    const QString eintrag = teil(einträge, i);
                    const QString s = LageSchlüssel(eintrag);
                    if (TrimZeichen(straße, QStringLiteral(" ")).isEmpty())
                        straße = s;
                    const QString sTeil = TrimZeichen(eintrag, QStringLiteral(" ")).isEmpty() ? QStringLiteral("ohne") : s;
                    if (i == 0) {
                        text = straße;
                        schlüssel = sTeil;
                    } else {
                        text += QLatin1Char(';') + straße;
                        schlüssel += QLatin1Char(';') + sTeil;
                    }
                }
                z.Setzen(LB, text);
                z.Setzen(SS, schlüssel);
            } else {
                ++z_.lageAusOhneHsnr;
                Protokoll(QStringLiteral(", LagebezeichnungAusOhneHsnr, Index: ") + z.Text(lageOhne) + QStringLiteral(" ohne Bezug..."));
            }
        }
    });
    // Stage 10.3, sorting and grouping.
    R([&] {
        if (!z.Text(LB).contains(QLatin1Char(';')))
            return;
        const QStringList einträge = z.Text(LB).split(QLatin1Char(';'));
        const QStringList schlüssel = z.Text(SS).split(QLatin1Char(';'));
        QStringList liste;
        for (qsizetype i = 0; i < einträge.size(); ++i)
            liste << einträge[i] + QLatin1Char('%') + teil(schlüssel, i);
        std::stable_sort(liste.begin(), liste.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QString text, sText, straße, nummern, sAktuell;
        auto abschließen = [&] {
            text = TrimZeichen(text + QStringLiteral("; ") + straße + QLatin1Char(' ') + nummern, QStringLiteral(" "));
            sText = TrimZeichen(sText + QStringLiteral("; ") + sAktuell, QStringLiteral(" "));
        };
        for (qsizetype p = 0; p < liste.size(); ++p) {
            const QString& item = liste[p];
            const QString iStraße = TextFeld(TextFeld(item, 1, QStringLiteral("$")), 1, QStringLiteral("%"));
            const QString iNummer = TextFeld(TextFeld(item, 2, QStringLiteral("$")), 1, QStringLiteral("%"));
            const QString iSchlüssel = TextFeld(item, 2, QStringLiteral("%"));
            if (p == 0) {
                straße = iStraße;
                sAktuell = iSchlüssel;
                if (item.contains(QLatin1Char('$')))
                    nummern = iNummer;
            } else if (iStraße == straße) {
                if (!TrimZeichen(TextFeld(item, 2, QStringLiteral("$")), QStringLiteral(" ")).isEmpty())
                    nummern = nummern + QStringLiteral(", ") + iNummer;
            } else {
                abschließen();
                straße = iStraße;
                sAktuell = iSchlüssel;
                if (item.contains(QLatin1Char('$')))
                    nummern = iNummer;
            }
        }
        abschließen();
        z.Setzen(LB, text.mid(2));
        z.Setzen(SS, sText.mid(2));
    });
    R([&] { z.Setzen(LB, TrimZeichen(z.Text(LB).replace(QLatin1Char('$'), QLatin1Char(' ')), QStringLiteral(" "))); });
    R([&] {
        const QString t = z.Text(lageOhne);
        if (t.startsWith(QLatin1Char(';')))
            z.Setzen(lageOhne, TrimZeichen(t.mid(1), QStringLiteral(" ")));
    });
}

}  // namespace zusammenstellung::reorganisation

using zusammenstellung::reorganisation::Reorganisation;

int ReorganisationsFäden = 0;
int ReorganisationsBlock = 4096;

namespace {

// A run's lookups and caches take a while to free: a thread of its own does it while the
// compilation goes on (and is waited for before the next run and at the program's end).
struct Nachlauf
{
    std::thread faden;
    void Übergeben(std::unique_ptr<Reorganisation> r)
    {
        Warten();
        faden = std::thread([r = std::move(r)]() mutable {
            r.reset();
#ifdef __GLIBC__
            // What the run freed in the arenas goes back to the system, before the grid
            // takes its own.
            malloc_trim(0);
#endif
        });
    }
    void Warten()
    {
        if (faden.joinable())
            faden.join();
    }
    ~Nachlauf() { Warten(); }
};
Nachlauf& NachlaufFaden()
{
    static Nachlauf n;
    return n;
}

}  // namespace

ReorganisationsZähler XMLReorganisation()
{
    NachlaufFaden().Warten();
#ifdef __GLIBC__
    // The run's lookups and rows are many buffers of a few hundred KB to some MB, made
    // by several threads. glibc raises its threshold for taking such a buffer straight
    // from the system each time one is freed, and keeps later ones in its per-thread
    // arenas, where they stay part of the process after the run (about a third more peak
    // memory on a large delivery, then the grid's own on top). A fixed threshold gives
    // each back when it is freed.
    static const bool festeSchwelle = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;
    (void)festeSchwelle;
#endif
    auto r = std::make_unique<Reorganisation>(ALKISDatenbank);
    const ReorganisationsZähler z = r->Ausführen();
    NachlaufFaden().Übergeben(std::move(r));
    return z;
}
