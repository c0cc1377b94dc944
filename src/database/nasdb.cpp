// The node file and the NAS working database built from it.
#include "database/nasdb.h"
#include "database/dao_intern.h"

#include "common/codepage.h"
#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/zahl.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

QString KnotenZeileVorbereiten(const QString& zeile)
{
    QString s = zeile;
    s.remove(QLatin1Char('\t'));
    qsizetype a = 0, e = s.size();
    while (a < e && s[a] == QLatin1Char(' '))
        ++a;
    while (e > a && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(a, e - a);
}

namespace {
const QString kBaumTree = QStringLiteral("XMLBaumTree =");
const QString kBaum = QStringLiteral("XMLBaum =");

bool ZeilenLesen(const QString& pfad, QStringList* zeilen)
{
    QFileInfo info(pfad);
    if (!info.isFile())
        return false;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = VonAnsi(f.readAll());
    *zeilen = text.split(QLatin1Char('\n'));
    for (QString& z : *zeilen)
        if (z.endsWith(QLatin1Char('\r')))
            z.chop(1);
    if (!zeilen->isEmpty() && zeilen->last().isEmpty())
        zeilen->removeLast();
    return true;
}

// A type code as a whole number, as the conversion of the original reads it ("10", " 12 ").
bool TypCode(const QString& text, int* typ)
{
    double w = 0;
    if (!ZahlLesen(text.trimmed(), &w) || std::fabs(w) > 32767)
        return false;
    *typ = static_cast<int>(GanzzahlGerade(w));
    return true;
}

KnotenFeld FeldZeile(const QString& zeile, int nummer)
{
    KnotenFeld f;
    f.zeile = zeile;
    f.zeilenNummer = nummer;
    qsizetype gleich = zeile.indexOf(QLatin1Char('='));
    f.pfad = (gleich >= 0 ? zeile.left(gleich) : zeile).trimmed();
    f.typText = gleich >= 0 ? zeile.mid(gleich + 1).trimmed() : QString();
    f.typGültig = gleich >= 0 && TypCode(f.typText, &f.typ);
    f.fürDatenbank = !zeile.startsWith(QLatin1String("XMLBaum"));
    if (zeile.contains(QLatin1String("@gml:id"))) {
        f.art = KnotenFeld::Art::Id;
    } else if (zeile.contains(QLatin1String("@xlink:href@"))) {
        f.art = KnotenFeld::Art::Verweis;
        f.verweisElement = zeile.left(zeile.indexOf(QLatin1Char('@')));
        f.verweisSpalte = f.pfad.section(QLatin1Char('@'), 2, 2);
    }
    return f;
}
}  // namespace

KnotenDatei KnotenDateiLesen(const QString& pfad)
{
    KnotenDatei datei;
    QStringList zeilen;
    if (!ZeilenLesen(pfad, &zeilen))
        return datei;
    datei.vorhanden = true;
    for (int i = 0; i < zeilen.size(); ++i) {
        QString z = KnotenZeileVorbereiten(zeilen[i]);
        if (z.isEmpty() || z.startsWith(QLatin1Char('*')))
            continue;
        if (z.startsWith(kBaumTree)) {
            datei.wrapperKandidaten.clear();
            for (const QString& k : z.mid(z.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(';')))
                if (!k.trimmed().isEmpty())
                    datei.wrapperKandidaten << k.trimmed();
        } else if (z.startsWith(kBaum)) {
            datei.objektPfadRoh = z.mid(z.indexOf(QLatin1Char('=')) + 1).trimmed();
        } else if (z.startsWith(QLatin1Char('<'))) {
            datei.tabellen.push_back({z.mid(1).trimmed(), {}});
        } else if (!datei.tabellen.empty()) {
            datei.tabellen.back().felder.push_back(FeldZeile(z, i + 1));
        }
    }
    return datei;
}

QString KnotenObjektPfad(const QString& objektPfadRoh, const QString& wrapper, const QString& wurzelPräfix)
{
    QString p = objektPfadRoh + QLatin1Char('/') + wrapper;
    p.replace(QLatin1String("/TypName"), QLatin1Char('/') + wurzelPräfix);
    p += QLatin1Char('/');
    p.remove(QLatin1Char(' '));
    while (p.contains(QLatin1String("//")))
        p.replace(QLatin1String("//"), QLatin1String("/"));
    return p;
}

QString VerknüpfungsTabellenName(const QString& tabelle, const KnotenFeld& feld)
{
    if (feld.art != KnotenFeld::Art::Verweis)
        return QString();
    return tabelle + QLatin1Char('_') + feld.verweisElement + QLatin1Char('#') + feld.verweisSpalte;
}

namespace {
void Prüfmeldung(const QString& tabelle)
{
    Meldungen().Zeigen(QStringLiteral("Bitte prüfen Sie Ihre Vorgeben! Siehe Knoten/Tabelle [") + tabelle +
                           QStringLiteral("]!   "),
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    DAOProtokoll(QStringLiteral(", DAO_CreateDB: [") + tabelle + QStringLiteral("] Fehler..."));
}

void IdTabelle(Datenbank& db, const QString& tabelle, bool primär)
{
    DAO_CreatedNewTable(db, tabelle, QStringLiteral("id"), dbText);
    if (!DAO_CreateIndex(db, tabelle, QStringLiteral("id"), primär, primär, QString()))
        DAOProtokoll(QStringLiteral(", DAO_CreateIndex: ") + tabelle + QStringLiteral(" Indexfehler..."));
}
}  // namespace

bool DAO_CreateDB(Datenbank& db, const QString& datenbankPfad, const QString& knotenDateiPfad)
{
    DAO_NeueDatenbank(db, datenbankPfad, false);
    DoEvents();

    QStringList zeilen;
    if (!ZeilenLesen(knotenDateiPfad, &zeilen)) {
        db.Schließen();
        Meldungen().Zeigen(QStringLiteral("ERR: Knotendatei ") + knotenDateiPfad + QStringLiteral(" nicht vorhanden!") +
                               QLatin1Char('\n') + QStringLiteral("Abbruch Funktion!   "),
                           QStringLiteral("DAO_CreateDB"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return false;
    }

    // All tables in one transaction: hundreds of fields are added one by one.
    Transaktion t(db);
    QString tabelle;
    bool hatTabelle = false;
    for (int i = 0; i < zeilen.size(); ++i) {
        const QString z = KnotenZeileVorbereiten(zeilen[i]);
        if (z.isEmpty() || z.startsWith(QLatin1Char('*')) || z.startsWith(QLatin1String("XMLBaum")))
            continue;
        if (z.startsWith(QLatin1Char('<'))) {
            tabelle = z.mid(1).trimmed();
            hatTabelle = true;
            if (!DAO_TableExists(db, tabelle))
                IdTabelle(db, tabelle, true);
            else
                DAOProtokoll(QStringLiteral(", DAO_CreatedNewTable: ") + tabelle +
                             QStringLiteral(" Tabelle schon vorhanden..."));
            continue;
        }
        if (!hatTabelle)
            continue;   // a field line before the first table line belongs to no table
        const KnotenFeld f = FeldZeile(z, i + 1);
        if (f.art == KnotenFeld::Art::Id)
            continue;
        if (f.art == KnotenFeld::Art::Verweis) {
            const QString link = VerknüpfungsTabellenName(tabelle, f);
            if (DAO_TableExists(db, link))
                continue;
            IdTabelle(db, link, false);
            if (!DAO_FieldExists(db, link, f.verweisSpalte)) {
                if (!f.typGültig)
                    Prüfmeldung(tabelle);
                else
                    DAO_CreateField(db, link, f.verweisSpalte, f.typ, 0);
            }
            continue;
        }
        if (!z.contains(QLatin1Char('='))) {
            Prüfmeldung(tabelle);
            continue;
        }
        if (!DAO_FieldExists(db, tabelle, f.pfad)) {
            if (!f.typGültig)
                Prüfmeldung(tabelle);
            else
                DAO_CreateField(db, tabelle, f.pfad, f.typ, 0);
        }
    }
    t.Bestätigen();
    db.Schließen();
    return true;
}
