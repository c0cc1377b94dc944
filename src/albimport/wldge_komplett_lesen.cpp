// The reading of the complete WLDGE import: the pre-pass over the land-use and
// classification names, and the main pass that stores the owners of each holding and
// each parcel with its bookings, land use, classification and soil estimation.
#include "albimport/wldge_komplett.h"
#include "albimport/wldge_komplett_intern.h"
#include "albimport/wldge_zeilen.h"

#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "mainwindow/hauptzustand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

QString S(std::string_view z, int von, int bis = -1) { return Spalten(z, von, bis); }
QString R(std::string_view z, int von, int bis = -1) { return Reduziert(Spalten(z, von, bis)); }
QString F0(double w) { return ZahlFormat(w, QStringLiteral("0")); }

// The number columns are written as ZahlText and ZahlFormat write their values. Nearly
// always they hold plain digits, which are written straight from the digits (a county has
// hundreds of thousands of them); anything else takes the general number path.
bool NurZiffern(std::string_view roh)
{
    return !roh.empty() && roh.size() <= 15 &&
           std::all_of(roh.begin(), roh.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t Ziffernwert(std::string_view roh)
{
    std::uint64_t n = 0;
    for (char c : roh)
        n = n * 10 + std::uint64_t(c - '0');
    return n;
}

// The value without leading zeros ("00012" is "12").
QString Ohne0(std::string_view z, int von, int bis)
{
    const std::string_view roh = SpaltenRoh(z, von, bis);
    return NurZiffern(roh) ? QString::number(Ziffernwert(roh)) : ZahlText(Val(S(z, von, bis)));
}

// A coordinate in tenths with one decimal ("34567891" is "3456789.1", "34567890" "3456789.0").
QString Zehntel(std::string_view z, int von, int bis)
{
    const std::string_view roh = SpaltenRoh(z, von, bis);
    if (!NurZiffern(roh))
        return ZahlFormat(Val(S(z, von, bis)) / 10, QStringLiteral("0.0"));
    const std::uint64_t n = Ziffernwert(roh);
    QString t = QString::number(n / 10);
    t += QLatin1Char('.');
    t += QLatin1Char(char('0' + n % 10));
    return t;
}

}  // namespace

QString Reduziert(const QString& text) { return MehrfachLeerzeichenEntfernen(text); }

// Shown once at the end of the pass: a hostile file of many such lines would otherwise
// raise one box per line.
void WLDGEKomplettImport::Undefiniert(std::string_view z, const char* wo)
{
    constexpr qint64 genannt = 10;
    if (++übersprungenAnzahl <= genannt)
        übersprungen.emplace_back(qint64(zeilenGelesen), QStringLiteral("Satzart ") + S(z, 27, 27) +
                                                             QString::fromUtf8(wo) + QStringLiteral(" nicht definiert!"));
}

void WLDGEKomplettImport::ÜbersprungeneMelden()
{
    if (übersprungenAnzahl == 0)
        return;
    Meldung(WLDGEÜbersprungenMeldung(übersprungenAnzahl, übersprungen), QStringLiteral("Katavo"), Symbol::Fehler);
    übersprungenAnzahl = 0;
    übersprungen.clear();
}

QString WLDGEÜbersprungenMeldung(qint64 anzahl, const std::vector<std::pair<qint64, QString>>& erste)
{
    if (anzahl == 1 && erste.size() == 1)
        return erste.front().second + QStringLiteral(" Zeile wird übersprungen!   ");
    QString t = QStringLiteral("In der ALB-Datei wurden ") + QString::number(anzahl) +
                QStringLiteral(" Zeilen mit nicht definierter Satzart übersprungen");
    t += anzahl > qint64(erste.size()) ? QStringLiteral(", die ersten ") + QString::number(erste.size()) + QLatin1Char(':')
                                       : QStringLiteral(":");
    for (const auto& [zeile, text] : erste)
        t += QStringLiteral("\nZeile ") + QString::number(zeile) + QStringLiteral(": ") + text;
    return t + QStringLiteral("   ");
}

void WLDGEKomplettImport::Vorlauf(const QString& datei)
{
    WLDGEZeilenStrom strom;
    QString fehler;
    if (!strom.Öffnen(datei, &fehler))
        throw DBFehler(53, fehler);
    nutzungen.clear();
    nutzungErste.clear();
    // The key tables go to memory while no holding or parcel line follows a key line.
    schlüssel.Leeren();
    bool geordnet = true, schlüsselzeile = false, flurstückszeile = false, bestandDanach = false;
    QString straße;
    std::string_view z;
    while (strom.Nächste(&z)) {
        const char klasse = Zeichen(z, 1);
        if (klasse == '7' || klasse == '8' || klasse == '9') {
            schlüsselzeile = true;
            if (geordnet)
                schlüssel.Hinzufügen(SchlüsselsatzLesen(z, straße));
        } else if ((klasse == '2' || klasse == '3') && schlüsselzeile && geordnet) {
            geordnet = false;
            schlüssel.Leeren();
        }
        if (klasse == '3')
            flurstückszeile = true;
        else if (klasse == '2' && flurstückszeile)
            bestandDanach = true;
        if (klasse != '9')
            continue;
        const char art = Zeichen(z, 27);
        if (art != 'D' && art != 'E')
            continue;
        const QString code = S(z, 2, 3) + QLatin1Char('-') + S(z, 4, 6);
        const QString name = S(z, 30, 63).trimmed() + QLatin1Char(' ') + S(z, 65, 98).trimmed() +
                             QLatin1Char(' ') + S(z, 100, 133).trimmed();
        // Each beginning of the code (the empty one too) answers with its first row.
        for (qsizetype n = 0; n <= code.size(); ++n)
            if (const QString anfang = code.left(n); !nutzungErste.contains(anfang))
                nutzungErste.insert(anfang, int(nutzungen.size()));
        nutzungen.emplace_back(code, name);
    }
    schlüsselImSpeicher = geordnet && WLDGESchlüsselImSpeicher;
    direktVerbinden = schlüsselImSpeicher && !bestandDanach;
}

// The name of the first row whose code begins with the given code; empty when none.
QString WLDGEKomplettImport::NACodeSuchen(const QString& code) const
{
    const auto it = nutzungErste.constFind(code);
    return it != nutzungErste.cend() ? nutzungen[size_t(*it)].second : QString();
}

// The classification names stay reduced as a whole (blank runs as one blank, no blank at
// either end). A text that is so already ends in another character, so nothing of it
// changes: the new part is the separator's "; " with the name reduced, and its ";" alone
// where the name reduces to nothing. A new row's text is reduced whole, once.
void WLDGEKomplettImport::KlassifizierungsnameAnhängen(FlurstücksZeile& f, const QString& name)
{
    constexpr int feld = FS::Bezeichnung_Klassifizierung;
    if (!klassifizierungReduziert || f.Leer(feld)) {
        f.Anhängen(feld, name, QStringLiteral("; "));
        f.Setzen(feld, Reduziert(f.Text(feld)));
    } else if (const QString neu = Reduziert(name); neu.isEmpty())
        f.Anfügen(feld, u";");
    else {
        f.Anfügen(feld, u"; ");
        f.Anfügen(feld, neu);
    }
    klassifizierungReduziert = true;
}

void WLDGEKomplettImport::Fortschritt(std::string_view z)
{
    if (std::fmod(zeilenGelesen, 20.0) != 0 || !takt.Fällig())
        return;
    if (u.status)
        u.status(3, F0(zeilenGelesen * 100 / std::max(1.0, zeilenGesamt)) + QStringLiteral("% eingelesen, Block ") +
                        S(z, 1, 1) + QStringLiteral("   "));
    DoEvents();
}

void WLDGEKomplettImport::Zeile(std::string_view z)
{
    zeilenGelesen += 1;
    switch (Zeichen(z, 1)) {
    case '1':
        if (SpaltenGleich(z, 27, "E   01") && SpaltenRoh(z, 34, 35) != "32") {
            Meldung(QStringLiteral("WLDGE-Daten mit dem Anforderungssatz ") + S(z, 34, 35) +
                        QStringLiteral(" werden z.Z. nicht eingelesen!   "),
                    QStringLiteral("Katavo"), Symbol::Fehler);
            throw WLDGEFrühesEnde{};
        }
        break;
    case '2':
        wiederholungen.Leeren();
        Bestand(z);
        break;
    case '3':
        wiederholungen.Leeren();
        Flurstück(z);
        break;
    case '7':
    case '8':
    case '9': Schlüsselsatz(z); break;
    default: break;
    }
}

void WLDGEKomplettImport::Bestand(std::string_view z)
{
    Fortschritt(z);
    const QString k = S(z, 2, 14);
    auto desBestands = [&](const BestandsZeile& e) {
        return e.Text(FB::IDKeyGb).left(13).compare(k, Qt::CaseInsensitive) == 0;
    };
    switch (Zeichen(z, 27)) {
    case '0':
    case '4':
    case '6': break;
    case '1':
        switch (Zeichen(z, 48)) {
        case '0': {
            if (k == bestandAktuell)
                eigentümerPos += 1;
            else {
                if (!adresse.empty())
                    AdresseVerschieben();
                eigentümerPos = 1;
            }
            lfdNrAdresse += 1;
            BestandsZeile e;
            e.lfdNr = lfdNrAdresse;
            // A count: four digits at least, as the pattern "0000" writes it.
            e.Setzen(FB::Eigentümerposition, QString::number(qint64(eigentümerPos)).rightJustified(4, QLatin1Char('0')));
            e.Setzen(FB::Land, S(z, 2, 3));
            e.Setzen(FB::Grundbuchbezirkschlüssel, S(z, 2, 7));
            e.Setzen(FB::Grundbuchblatt_Bestand, S(z, 9, 14));
            e.Setzen(FB::Prüfzeichen_Bestand, S(z, 25, 25));
            QString nr = S(z, 28, 46);
            nr.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
            e.Setzen(FB::Namensnummer, nr);
            e.Setzen(FB::Eigentümerartschlüssel, S(z, 50, 51));
            e.Setzen(FB::Anteilsverhältnis, S(z, 53, 68));
            e.Setzen(FB::Nummer_Bestand, S(z, 95, 98));
            static const char* const anrede[] = {" ", "Herrn", "Frau", "Firma", "sonstige juristische Person"};
            const double code = Val(S(z, 45, 45));
            if (code >= 0 && code <= 4 && code == std::floor(code))
                e.Setzen(FB::Anredekennung, QString::fromUtf8(anrede[int(code)]));
            e.Setzen(FB::IDKeyGb, k + S(z, 28, 43));
            // The staging table's unique sheet key refuses a repeated name number here.
            db.Ausführen(QStringLiteral("INSERT INTO \"tblAdresse\" (\"IDKeyGb\", \"IDlfd_Nr\") VALUES (?1, ?2)"),
                         {Wert(e.Text(FB::IDKeyGb)), Wert(e.lfdNr)});
            adresse.push_back(std::move(e));
            aktuellerEigentümer = int(adresse.size()) - 1;
            bestandAktuell = k;
            break;
        }
        case '1': {
            BestandsZeile& e = AktuellerEigentümer();
            const QString text = S(z, 49, 100);
            const QStringList p = text.split(QLatin1Char(','));
            if (p.size() >= 4) {
                if (ALBNameVornameUmdrehenWert == 0)
                    e.Setzen(FB::Name, (p[3].trimmed() + QLatin1Char(' ') + p[0].trimmed() + QStringLiteral(", ") +
                                        p[1].trimmed()).trimmed());
                else if (ALBNameVornameUmdrehenWert == 1)
                    e.Setzen(FB::Name, (p[3].trimmed() + QLatin1Char(' ') + p[1].trimmed() + QLatin1Char(' ') +
                                        p[0].trimmed()).trimmed());
            } else
                e.Setzen(FB::Name, text.trimmed());
            break;
        }
        case '2': {
            BestandsZeile& e = AktuellerEigentümer();
            e.Setzen(FB::Zusatz, R(z, 49, 89));
            e.Setzen(FB::Geburtsdatum, R(z, 91, 100));
            break;
        }
        case '3': AktuellerEigentümer().Setzen(FB::Straße, R(z, 49, 100)); break;
        case '4': AktuellerEigentümer().Setzen(FB::Ort, R(z, 49, 100)); break;
        default: break;
        }
        break;
    case '2': {
        // Appended in place; the names are mended in the new part only (the text before it
        // was mended with its own lines, and no name reaches over the "; ").
        qsizetype neu = 0;
        if (SpaltenGleich(z, 31, "01")) {
            if (zusatzFürAlle.länge >= 0) {   // the text it names goes: kept as it stands
                zusatzFürAlle.wert = eigentümerzusatzText.left(zusatzFürAlle.länge);
                zusatzFürAlle.länge = -1;
            }
            eigentümerzusatzText = R(z, 34, 85);
        } else {
            eigentümerzusatzText += QStringLiteral("; ");
            neu = eigentümerzusatzText.size();
            eigentümerzusatzText += R(z, 34, 85);
        }
        static const QString erben = QStringLiteral(", Erbengemeinschaft");
        if (eigentümerzusatzText.indexOf(erben, neu) >= 0) {
            QString teil = eigentümerzusatzText.mid(neu);
            eigentümerzusatzText.truncate(neu);
            eigentümerzusatzText += teil.replace(erben, QStringLiteral(" Erbengemeinschaft"));
        }
        if (!adresse.empty() && desBestands(adresse.front()))
            Vormerken(zusatzFürAlle, QString(), eigentümerzusatzText.size());
        break;
    }
    case '5':
        if (!adresse.empty() && desBestands(adresse.front())) {
            Vormerken(anteilFürAlle, R(z, 31, 54));
            Vormerken(planFürAlle, S(z, 56, 67));
        }
        break;
    case '8':
        if (SpaltenGleich(z, 31, "01")) {
            if (sonderFürAlle.länge >= 0) {   // the text it names goes: kept as it stands
                sonderFürAlle.wert = sondereigentumText.left(sonderFürAlle.länge);
                sonderFürAlle.länge = -1;
            }
            sondereigentumText = R(z, 34, 85);
        } else {
            sondereigentumText += QStringLiteral("; ");
            sondereigentumText += R(z, 34, 85);
        }
        if (!adresse.empty() && desBestands(adresse.front()))
            Vormerken(sonderFürAlle, QString(), sondereigentumText.size());
        break;
    default: Undefiniert(z, " im Bestand, Satzart 2,"); break;
    }
}

// All owners of the staging list carry the key of the same holding (a new key moves them
// on), so a line's key reaches all of them or none.
void WLDGEKomplettImport::Vormerken(FürAlle& f, const QString& wert, qsizetype länge)
{
    // A later line reaches every owner an earlier one did: only the last one is kept.
    f.bis = adresse.size();
    f.wert = wert;
    f.länge = länge;
}

void WLDGEKomplettImport::FürAlleAnwenden()
{
    const std::pair<FürAlle*, int> felder[] = {{&zusatzFürAlle, FB::Eigentümerzusatz},
                                               {&anteilFürAlle, FB::Anteil_Grundstück},
                                               {&planFürAlle, FB::Aufteilungsplannummer},
                                               {&sonderFürAlle, FB::Sondereigentum}};
    for (const auto& [f, feld] : felder) {
        const QString& laufend = feld == FB::Eigentümerzusatz ? eigentümerzusatzText : sondereigentumText;
        const QString wert = f->länge >= 0 ? laufend.left(f->länge) : f->wert;
        for (std::size_t i = 0; i < f->bis && i < adresse.size(); ++i)
            adresse[i].Setzen(feld, wert);
        *f = FürAlle();
    }
}

void WLDGEKomplettImport::Flurstück(std::string_view z)
{
    if (erstesFlurstück) {
        if (!adresse.empty())
            AdresseVerschieben();
        erstesFlurstück = false;
    }
    Fortschritt(z);
    const char art = Zeichen(z, 27);
    if (art == '\0' || std::string_view("BDFGHKMNPRUVWX").find(art) == std::string_view::npos) {
        Undefiniert(z, " im Flurstück, Satzart 3,");
        return;
    }
    if (art == 'B') {
        FlurstückSpeichern();
        lfdNrFlurstück += 1;
        buchungGelesen = false;
        flurstück = FlurstücksZeile();
        flurstückDa = true;
        zwischen = WLDGEZwischenstand();
        bodenschätzung = false;
        klassifizierungReduziert = false;
        FlurstücksZeile& f = flurstück;
        f.lfdNr = lfdNrFlurstück;
        f.Setzen(FS::Land, S(z, 2, 3));
        f.Setzen(FS::Gemarkung, S(z, 4, 7));
        f.Setzen(FS::Flur, S(z, 9, 11));
        f.Setzen(FS::Flurstück, S(z, 13, 17) + QLatin1Char('/') + S(z, 19, 21));
        f.Setzen(FS::Flurstück_Zähler, Ohne0(z, 13, 17));
        f.Setzen(FS::Flurstück_Nenner, Ohne0(z, 19, 21));
        f.Setzen(FS::Prüfzeichen, S(z, 25, 25));
        f.Setzen(FS::Status, S(z, 32, 32));
        if (!S(z, 34, 37).trimmed().isEmpty())
            f.Setzen(FS::Entstehung, S(z, 34, 46));
        f.Setzen(FS::FF_letzte, S(z, 48, 60));
        f.Setzen(FS::Fläche, S(z, 84, 92));
        f.Setzen(FS::Aktualitätsnummer, S(z, 95, 96));
        const QString schlüssel = S(z, 2, 3) + S(z, 4, 7) + S(z, 9, 11) + S(z, 13, 17) + S(z, 19, 21);
        if (schlüssel.isEmpty())
            throw DBFehler(3315, QStringLiteral("Das Feld 'tblFlurstück.IDKeyFlst' darf keine leere Zeichenfolge sein."));
        f.Setzen(FS::IDKeyFlst, schlüssel);
        return;
    }
    FlurstücksZeile& f = AktuellesFlurstück();
    switch (art) {
    case 'D':
        f.Setzen(FS::Karte, S(z, 31, 44));
        f.Setzen(FS::Baublock, S(z, 59, 70));
        f.Setzen(FS::Hochwert, Zehntel(z, 81, 88));
        f.Setzen(FS::Rechtswert, Zehntel(z, 72, 79));
        f.Setzen(FS::Forstamtsschlüssel, S(z, 90, 93));
        f.Setzen(FS::Finanzamtsschlüssel, S(z, 95, 98));
        break;
    case 'F': f.Setzen(FS::Schlüssel_Bezeichnung_Hinweis_Flurstück, S(z, 31, 89)); break;
    case 'G': {
        f.Setzen(FS::Gemeinde, S(z, 31, 42));
        f.Anhängen(FS::Straßenschlüssel, S(z, 43, 47), QStringLiteral("; "));
        // A missing house number reads "ohne".
        const QString h = S(z, 49, 56).trimmed();
        if (f.Leer(FS::Hausnummer))
            f.Setzen(FS::Hausnummer, h.isEmpty() ? QStringLiteral("ohne") : h);
        else if (h.isEmpty())
            f.Anfügen(FS::Hausnummer, u", ohne");
        else {
            f.Anfügen(FS::Hausnummer, u"; ");
            f.Anfügen(FS::Hausnummer, h);
        }
        break;
    }
    case 'H':
        if (SpaltenGleich(z, 31, "01"))
            f.Setzen(FS::Lagebezeichnung, R(z, 34, 63));
        else if (SpaltenGleich(z, 31, "02") || SpaltenGleich(z, 31, "03") || SpaltenGleich(z, 31, "04")) {
            f.Anfügen(FS::Lagebezeichnung, u" ");
            f.Anfügen(FS::Lagebezeichnung, R(z, 34, 63));
        }
        break;
    case 'K': {
        const QString eintrag = R(z, 34, 47);
        f.Anhängen(FS::Nutzungsart, eintrag, QStringLiteral("; "));
        if (ALBNutzungTatsächlich == 1)
            f.Anhängen(FS::Nutzung_tatsächlich, Reduziert(NACodeSuchen(eintrag.left(6).trimmed()).trimmed()),
                       QStringLiteral("; "));
        f.Anhängen(FS::NA_Klassifizierung, R(z, 34, 39), QStringLiteral("; "));
        f.Anhängen(FS::NA_Fläche, R(z, 41, 47), QStringLiteral("; "));
        break;
    }
    case 'M': {
        const QString eintrag = R(z, 34, 47);
        f.Anhängen(FS::Klassifizierung, eintrag, QStringLiteral("; "));
        QString t = R(z, 49);
        f.Anhängen(FS::Angaben_Klassifizierung, t.isEmpty() ? QStringLiteral(" ") : t, QStringLiteral("; "));
        f.Anhängen(FS::Schlüssel_Klassifizierung, R(z, 34, 39), QStringLiteral("; "));
        if (ALBNutzungTatsächlich == 1)
            KlassifizierungsnameAnhängen(f, NACodeSuchen(eintrag.left(6).trimmed()).trimmed());
        t = R(z, 49, 58);
        f.Anhängen(FS::Schätzung, t.isEmpty() ? QStringLiteral(" ") : t, QStringLiteral("; "));
        const double fläche = Val(R(z, 41, 47));
        if (R(z, 34, 35) == QLatin1String("32")) {
            const double az = Val(S(z, 64, 66));
            f.Anhängen(FS::BZ, F0(Val(S(z, 60, 62))), QStringLiteral("; "));
            f.Anhängen(FS::AZ, F0(az), QStringLiteral("; "));
            f.Anhängen(FS::BZ_AZ_Fläche, F0(fläche), QStringLiteral("; "));
            f.Anhängen(FS::EMZ, F0(fläche / 100 * az), QStringLiteral("; "));
            bodenschätzung = true;
        } else {
            // A field that holds nothing but "0" stays "0".
            for (int feld : {int(FS::BZ), int(FS::AZ), int(FS::EMZ)}) {
                if (!f.Leer(feld) && f.Text(feld) != QLatin1String("0"))
                    f.Anfügen(feld, u"; 0");
                else
                    f.Setzen(feld, QStringLiteral("0"));
            }
            f.Anhängen(FS::BZ_AZ_Fläche, fläche == 0 ? QStringLiteral("0") : F0(fläche), QStringLiteral("; "));
        }
        break;
    }
    case 'N': f.Anhängen(FS::Text_frei, R(z, 34, 85), QStringLiteral(" ")); break;
    case 'P': f.Setzen(FS::Anliegervermerk, R(z, 31)); break;
    case 'R': f.Setzen(FS::Blattnummer, R(z, 31, 63)); break;
    case 'U':
        f.Setzen(FS::Schlüssel_ausführende_Stelle, S(z, 31, 35));
        f.Setzen(FS::Nummer_Verfahren, S(z, 37, 42));
        f.Setzen(FS::Bemerkung_zum_Verfahren_Schlüssel, S(z, 44, 45));
        break;
    case 'V': f.Anhängen(FS::Flurstück_Vorgänger, R(z, 31, 53), QStringLiteral("; ")); break;
    case 'W': f.Setzen(FS::Flurstück_Nachfolger, S(z, 31, 53)); break;
    case 'X': {
        if (buchungGelesen) {
            // A further booking: the row so far is stored with its booking, and a copy
            // with the next running number carries the new one from now on (its fields
            // and lists are the row's, so what `zwischen` knows of them holds for it too).
            FlurstücksZeile kopie = f;
            FlurstückSpeichern();
            lfdNrFlurstück += 1;
            kopie.lfdNr = lfdNrFlurstück;
            flurstück = std::move(kopie);
            flurstückDa = true;
        }
        FlurstücksZeile& b = flurstück;
        b.Setzen(FS::Grundbuchblatt, S(z, 40, 45));
        b.Setzen(FS::Grundbuchbezirkschlüssel, S(z, 33, 38));
        b.Setzen(FS::BVNR, S(z, 47, 50));
        b.Setzen(FS::Prüfzeichen_Bestand, S(z, 55, 55));
        b.Setzen(FS::Buchungsart, S(z, 56, 56));
        const QString gb = S(z, 33, 45);
        if (gb.isEmpty())
            throw DBFehler(3315, QStringLiteral("Das Feld 'tblFlurstück.IDKeyGb' darf keine leere Zeichenfolge sein."));
        b.Setzen(FS::IDKeyGb, gb);
        buchungGelesen = true;
        break;
    }
    default: break;
    }
}
