// The owner rows: the database compacted, every booking row once per name number of its
// sheet, each row with its own name number, person and address, and the rows written.
#include "nasimport/compilation/reorganisation_intern.h"

namespace zusammenstellung::reorganisation {

void Reorganisation::Datenbankreorganisation()
{
    Label(QStringLiteral("Datenbank Reorganisation..."));
    Log(QStringLiteral(", Datenbank Reorganisation..."));
    Ereignisse();
    const QString pfad = db_.Pfad();
    db_.Schließen();
    Ereignisse();
    DAO_KomprimierenWennNötig(pfad);
    Ereignisse();
    db_ = Datenbank::Öffnen(pfad);
    Zusammenstellungsmodus(db_);
    ZusammenstellungFenster().Timer3 = false;
}

Reorganisation::Schlüssel Reorganisation::SchlüsselAus(const Zeile& z)
{
    // The key columns' places, found once per run.
    if (schlüsselSpalten_.empty())
        for (const char* spalte : {"flurstueckskennzeichen", "laufendeNummer_AX_Buchungsstelle",
                                   "buchungsblattnummerMitBuchstabenerweiterung_AX_Buchungsblatt", "id",
                                   "id_AX_Buchungsblatt", "id_AX_Namensnummer", "AnzZeilen_AX_Namensnummer"})
            schlüsselSpalten_.push_back(spaltenIndex_.value(Falten(QString::fromUtf8(spalte)), -1));
    auto wert = [&](int k) -> std::optional<QString> {
        const int n = schlüsselSpalten_[static_cast<size_t>(k)];
        if (n < 0 || z.IstNullNr(static_cast<size_t>(n)))
            return std::nullopt;
        return z.W(static_cast<size_t>(n)).Text();
    };
    Schlüssel k;
    k.fkz = wert(0);
    k.lfd = wert(1);
    k.blatt = wert(2);
    k.id = wert(3);
    k.idBlatt = wert(4);
    k.idNN = wert(5);
    k.anzahl = GanzzahlGeradeInt(Val(wert(6).value_or(QString())));
    return k;
}

void Reorganisation::Namensnummern()
{
    // Step 12, doubling the rows: a booking row with n name numbers stands n times, the
    // further ones after all booking rows, in the order of their booking rows.
    Label(QStringLiteral("XML-Reorganisation-Zeilen entsprechend AX_Namensnummer doppeln..."));
    Ereignisse();
    Balken2(2);
    const int buchungen = static_cast<int>(buchungen_.size());
    std::vector<int> quelle;   // per row of the table: its booking row
    quelle.reserve(static_cast<size_t>(buchungen));
    for (int i = 0; i < buchungen; ++i)
        quelle.push_back(i);
    {
        Balken1(0, buchungen);
        for (int i = 1; i <= buchungen; ++i) {
            if (i % 100 == 0) {
                Balken1(i);
                Label(QStringLiteral("XML-Reorganisation-Zeilen AX_Namensnummer doppeln, Zeile: ") + QString::number(i));
                Ereignisse();
            }
            for (int j = 1; j <= schlüssel_[static_cast<size_t>(i - 1)].anzahl - 1; ++j)
                quelle.push_back(i - 1);
        }
        Balken1(ZusammenstellungFenster().sevProgressBar1Max);
        Ereignisse();
    }
    std::vector<QByteArray> eigentümer(quelle.size());

    // Steps 13 and 14 fill the owner cells; the rows are written in any case.
    R([&] {
        // Step 13, one identifier per row, in the order of the parcel key, the booking
        // place's running number and the sheet number.
        Label(QStringLiteral("XML-Reorganisation AX_Namensnummer extrahieren..."));
        Ereignisse();
        const int anzahl = static_cast<int>(quelle.size());
        std::vector<std::optional<QString>> idNN(quelle.size());
        NebenläufigInBereichen(quelle.size(), [&](size_t von, size_t bis) {
            for (size_t r = von; r < bis; ++r)
                idNN[r] = schlüssel_[static_cast<size_t>(quelle[r])].idNN;
        });
        // The database's order: Null first, then text without regard to (ASCII) case; ties
        // keep the rows' order. Each booking's three keys become one text.
        std::vector<std::u16string> sortierschlüssel(schlüssel_.size());
        NebenläufigInBereichen(schlüssel_.size(), [&](size_t von, size_t bis) {
            for (size_t b = von; b < bis; ++b) {
                const Schlüssel& s = schlüssel_[b];
                for (const std::optional<QString>* f : {&s.fkz, &s.lfd, &s.blatt})
                    SortierschlüsselAnhängen(*f, sortierschlüssel[b]);
            }
        });
        std::vector<std::uint32_t> reihe(quelle.size());
        for (size_t i = 0; i < reihe.size(); ++i)
            reihe[i] = static_cast<std::uint32_t>(i);
        NebenläufigSortieren(reihe, [&](std::uint32_t x, std::uint32_t y) {
            const int c = sortierschlüssel[static_cast<size_t>(quelle[x])].compare(sortierschlüssel[static_cast<size_t>(quelle[y])]);
            return c != 0 ? c < 0 : x < y;
        });
        Balken2(2);
        Balken1(0, anzahl);
        {
            // k counts the rows of one sheet, booking place and parcel identifier in this
            // order. Whether a row starts a new run depends on its neighbour alone, so that
            // is told for ranges of rows side by side; the count itself is one pass.
            // The first row's predecessor has empty texts; a value without content equals nothing.
            auto gleich = [](const std::optional<QString>& a, const std::optional<QString>& b) {
                return a && b && *a == *b;
            };
            const std::optional<QString> leer = QString();
            std::vector<char> neu(static_cast<size_t>(anzahl));
            auto schlüsselBei = [&](size_t i) -> const Schlüssel& { return schlüssel_[static_cast<size_t>(quelle[reihe[i]])]; };
            NebenläufigInBereichen(neu.size(), [&](size_t von, size_t bis) {
                for (size_t i = von; i < bis; ++i) {
                    const Schlüssel& s = schlüsselBei(i);
                    const bool fort = i == 0 ? gleich(s.idBlatt, leer) && gleich(s.id, leer) && gleich(s.lfd, leer)
                                             : gleich(s.idBlatt, schlüsselBei(i - 1).idBlatt) &&
                                                   gleich(s.id, schlüsselBei(i - 1).id) && gleich(s.lfd, schlüsselBei(i - 1).lfd);
                    neu[i] = fort ? 0 : 1;
                }
            });
            std::vector<int> k(neu.size());
            int lauf = 0;
            for (int i = 1; i <= anzahl; ++i) {
                if (i % 100 == 0) {
                    Balken1(i);
                    Label(QStringLiteral("XML-Reorganisation AX_Namensnummer extrahieren, Zeile: ") + QString::number(i));
                    Ereignisse();
                }
                lauf = neu[static_cast<size_t>(i - 1)] ? 1 : lauf + 1;
                k[static_cast<size_t>(i - 1)] = lauf;
            }
            NebenläufigInBereichen(neu.size(), [&](size_t von, size_t bis) {
                for (size_t i = von; i < bis; ++i) {
                    std::optional<QString>& id = idNN[reihe[i]];
                    if (id && id->contains(kTrennerZeile))
                        id = TextFeld(*id, k[i], kTrennerZeile);
                }
            });
            Balken1(anzahl);
            Ereignisse();
        }

        // Step 14, name number, person and address of every row.
        Label(QStringLiteral("XML-Reorganisation AX_Anschrift zuordnen..."));
        Ereignisse();
        Balken2(3);
        Balken1(0, anzahl);
        auto fortschritt = [&](int i) {
            if (i % 100 == 0) {
                Balken1(i);
                Label(QStringLiteral("XML-Reorganisation AX_Anschrift zuordnen, Zeile: ") + QString::number(i));
                Ereignisse();
            }
        };
        auto arbeit = [&](Reorganisation& h, int, int i, ZeilenErgebnis& e) {
            h.EigentümerZeileBilden(idNN[reihe[static_cast<size_t>(i)]], h.Eigentümerzeile(), e.zellen);
        };
        auto übernehmen = [&](int, int i, ZeilenErgebnis& e) {
            fortschritt(i + 1);
            Übernehmen(e);
            eigentümer[reihe[static_cast<size_t>(i)]] = Eigen(e.zellen);
            e.zellen = QByteArray();   // back to the helper's arena, for its next rows
        };
        auto seriell = [&](int, int i) {
            fortschritt(i + 1);
            const size_t r = reihe[static_cast<size_t>(i)];
            EigentümerZeileBilden(idNN[r], Eigentümerzeile(), eigentümer[r]);
        };
        // Every row ends with the addresses' table as the one of its error lines.
        Nebeneinander(
            anzahl, QStringLiteral("AX_Anschrift"), [](int, int, int ende) { return ende; }, arbeit, übernehmen, seriell);
        Balken1(anzahl);
        Ereignisse();
    });

    R([&] { ZeilenSchreiben(std::move(quelle), std::move(eigentümer)); });
    buchungen_.clear();
    // Hundreds of thousands of keys are freed beside the run.
    aufräumen_ = std::thread([k = std::move(schlüssel_)]() mutable { k.clear(); });
    schlüssel_.clear();
}

Zeile& Reorganisation::Eigentümerzeile()
{
    if (!eigentümerZeile_) {
        eigentümerZeile_ = std::make_unique<Zeile>();
        Zeile& z = *eigentümerZeile_;
        z.index = &spaltenIndex_;
        z.exakt = &exakt_;
        z.literale = &literale_;
        z.werte.assign(spalten_.size(), Wert());
        z.geschrieben.assign(spalten_.size(), 0);
    }
    return *eigentümerZeile_;
}

// Name number, person and address of one row, written into the row's own cells; the
// scratch row z is left empty for the next.
void Reorganisation::EigentümerZeileBilden(const std::optional<QString>& nn, Zeile& z, QByteArray& zellen)
{
    if (nn)
        R([&] { z.Setzen(QStringLiteral("id_AX_Namensnummer"), *nn); });

    std::optional<QString> idPerson, idAnschrift;
    // Name number.
    tabelle_ = QStringLiteral("AX_Namensnummer");
    if (nn) {
        R([&] {
            SatzSchreiben(z, tabelle_, kListeNamensnummer, N(tabelle_, QStringLiteral("id"), kListeNamensnummer), *nn);
        });
    } else {
        ++z_.namensnummerId;
        Protokoll(QStringLiteral(", AX_Namensnummer ohne Bezug..."));
    }
    // Named person.
    tabelle_ = kLinkBenennt;
    if (nn) {
        R([&] {
            idPerson = Suchen(kLinkBenennt, QStringLiteral("id"), *nn, QStringLiteral("AX_Person"));
            z.Setzen(QStringLiteral("id_AX_Person"), *idPerson);
        });
    } else {
        ++z_.namensnummerPerson;
        Protokoll(QStringLiteral(", AX_Namensnummer_benennt#AX_Person ohne Bezug..."));
    }
    // Person.
    tabelle_ = QStringLiteral("AX_Person");
    if (idPerson) {
        R([&] {
            static const QString liste = ListeOhneId(kListePerson);
            SatzSchreiben(z, tabelle_, liste, N(tabelle_, QStringLiteral("id"), liste), *idPerson, true);
        });
    } else {
        ++z_.person;
        Protokoll(QStringLiteral(", AX_Person ohne Bezug..."));
    }
    // The person's address; of several addresses the first one is taken.
    tabelle_ = kLinkHat;
    if (idPerson) {
        R([&] {
            // Several addresses come as several link records ("}") or as one record
            // listing them (";"); either way the joined key would find no address.
            QString a = Suchen(kLinkHat, QStringLiteral("id"), *idPerson, QStringLiteral("AX_Anschrift"));
            if (a.contains(kTrennerZeile) || a.contains(QLatin1Char(';'))) {
                Protokoll(QStringLiteral(", AX_Person_hat#AX_Anschrift, Index: ") + *idPerson +
                          QStringLiteral(" mehrere Schlüssel..."));
                a = TextFeld(TextFeld(a, 1, kTrennerZeile), 1, QStringLiteral(";"));
            }
            idAnschrift = a;
            z.Setzen(QStringLiteral("id_AX_Anschrift"), a);
        });
    } else {
        ++z_.personAnschrift;
        Protokoll(QStringLiteral(", AX_Person_hat#AX_Anschrift ohne Bezug..."));
    }
    // Address.
    tabelle_ = QStringLiteral("AX_Anschrift");
    if (idAnschrift) {
        R([&] {
            static const QString liste = ListeOhneId(kListeAnschrift);
            SatzSchreiben(z, tabelle_, liste, N(tabelle_, QStringLiteral("id"), liste), *idAnschrift);
        });
    } else {
        ++z_.anschrift;
        Protokoll(QStringLiteral(", AX_Anschrift ohne Bezug..."));
    }
    QByteArray& puffer = Zellpuffer();
    for (size_t c = 0; c < z.werte.size(); ++c)
        if (z.geschrieben[c]) {
            z.Anhängen(puffer, c);
            z.werte[c] = Wert();
            z.geschrieben[c] = 0;
            if (!z.roh.empty())
                z.roh[c].aktiv = false;
        }
    zellen.append(puffer.constData(), puffer.size());   // a copy: sharing the buffer would cost it at the next row
}

void Reorganisation::ZeilenSchreiben(std::vector<int> quelle, std::vector<QByteArray> eigentümer)
{
    // The mapping script reads the rows straight from memory.
    auto zeilen = std::make_shared<RohZeilen>();
    zeilen->buchungen = std::move(buchungen_);
    zeilen->quelle = std::move(quelle);
    zeilen->eigentümer = std::move(eigentümer);
    buchungen_.clear();
    RohtabelleAnlegen(db_, ALKISTabellenName, std::move(zeilen));
}

}  // namespace zusammenstellung::reorganisation
