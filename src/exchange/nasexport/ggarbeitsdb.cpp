#include "ggarbeitsdb.h"

#include "common/text.h"
#include "common/zahl.h"

#include <QFile>

QString GGKoordinatenSchluessel(const QString& rechts, const QString& hoch)
{
    return ZahlFormat(Val(rechts), QStringLiteral("0.000")) + QLatin1Char(',') +
           ZahlFormat(Val(hoch), QStringLiteral("0.000"));
}

void GGArbeitsdatenbank::Erstellen(const QString& pfad)
{
    QFile::remove(pfad);
    pfad_ = pfad;
    db_ = Datenbank::Erstellen(pfad);
    // A bounded cache: the tables grow with the delivery, memory does not.
    db_.Ausführen(QStringLiteral("PRAGMA cache_size = -8192"));
    db_.Ausführen(QStringLiteral("PRAGMA journal_mode = OFF"));
    db_.Ausführen(QStringLiteral("PRAGMA synchronous = OFF"));
    db_.Ausführen(QStringLiteral("CREATE TABLE daten (yx TEXT, nr TEXT, Layer TEXT)"));
    db_.Ausführen(QStringLiteral("CREATE INDEX yx ON daten (yx)"));
    db_.Ausführen(QStringLiteral(
        "CREATE TABLE normal (yx TEXT, element TEXT, nr TEXT, punktart TEXT, punkthoehe TEXT, Sachdaten MEMO)"));
    db_.Ausführen(QStringLiteral("CREATE INDEX normal_yx ON normal (yx)"));
    db_.Ausführen(QStringLiteral(
        "CREATE TABLE GgOutDaten (GgOutTblName TEXT, GgOutZeile TEXT, GgOutId TEXT, GgOutIdBezug TEXT, GgOutKey TEXT, "
        "GgOutKeyId TEXT, GgOutFlst TEXT, GgOutEbArt TEXT)"));
    db_.Ausführen(QStringLiteral("CREATE INDEX GgOutId ON GgOutDaten (GgOutId)"));
    db_.Ausführen(QStringLiteral("CREATE INDEX GgOutFlst ON GgOutDaten (GgOutFlst)"));
}

void GGArbeitsdatenbank::Entfernen()
{
    if (db_.IstOffen())
        db_.Schließen();
    if (!pfad_.isEmpty())
        QFile::remove(pfad_);
}

void GGArbeitsdatenbank::KoordinatenSammeln(Datenbank& nas, const GGBezugssystem& system,
                                            const std::function<void(const QString&)>& status,
                                            const GGFortschritt& fortschritt)
{
    const QString eigenes = system.epsg + QLatin1Char('_') + system.zone;
    fehlerZahl_ = 0;
    fehlerText_ = QStringLiteral("\r\n* Nachfolgende EPSG-Zuordnungsfehler sind Fehler beim NAS-Import. Bitte "
                                 "informieren Sie den Support!\r\n");
    bool gefragt = false, alle = false;

    const QStringList tabellen = GGTabellen(nas);
    // The geometry records, counted for the record bar only.
    GGBalken(fortschritt, 2, 4, 2);
    if (status)
        status(QStringLiteral("Datenbank umstrukturieren (für Progressbar) ..."));
    qint64 gesamt = 0;
    for (const QString& tabelle : tabellen)
        if (DAO_FieldExists(nas, tabelle, QStringLiteral("position")))
            gesamt += nas.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(tabelle)).Ganzzahl();
    GGBalken(fortschritt, 1, gesamt, -1);
    if (status)
        status(QStringLiteral("Datenbank umstrukturieren (Koordinaten) ..."));

    Anweisung suchen = db_.Vorbereiten(QStringLiteral("SELECT rowid, Layer FROM daten WHERE yx = ?1 LIMIT 1"));
    Anweisung neu = db_.Vorbereiten(QStringLiteral("INSERT INTO daten (yx, Layer) VALUES (?1, ?2)"));
    Anweisung ändern = db_.Vorbereiten(QStringLiteral("UPDATE daten SET Layer = ?1 WHERE rowid = ?2"));
    Transaktion t(db_);
    qint64 zähler = 0;
    for (const QString& tabelle : tabellen) {
        if (tabelle.compare(QLatin1String("Alkis"), Qt::CaseInsensitive) == 0 ||
            !DAO_FieldExists(nas, tabelle, QStringLiteral("position")))
            continue;
        tabelle_ = tabelle;
        id_.clear();
        if (!DAO_FieldExists(nas, tabelle, QStringLiteral("srsName")))
            throw DBFehler(3265, QStringLiteral("Feld srsName in ") + tabelle + QStringLiteral(" nicht gefunden"));
        const bool flächeOderGebäude = tabelle == QLatin1String("AX_Flurstueck") || tabelle == QLatin1String("AX_Gebaeude");
        const bool au = tabelle == QLatin1String("AX_PunktortAU");
        Anweisung zeilen = nas.Vorbereiten(QStringLiteral("SELECT position, srsName, id FROM ") + Bezeichner(tabelle) +
                                           QStringLiteral(" ORDER BY rowid"));
        while (zeilen.Schritt()) {
            id_ = zeilen.Text(2);
            if (++zähler % 1000 == 0) {
                GGBalken(fortschritt, 1, -1, zähler);
                if (status)
                    status(QStringLiteral("Datenbank umstrukturieren (Koordinaten#") + tabelle + QStringLiteral(")..."));
            }
            if (zeilen.IstNull(0))
                throw DBFehler(94, QStringLiteral("Unzulässige Verwendung von Null (position)"));
            const QStringList werte = MehrfachLeerzeichenEntfernen(zeilen.Text(0).replace(QLatin1Char(';'), QLatin1Char(' ')))
                                          .trimmed()
                                          .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (werte.size() < 2 || (au && werte.size() > 2))
                continue;
            if (werte.size() % 2 != 0)
                throw DBFehler(9, QStringLiteral("Index außerhalb des gültigen Bereichs (ungerade Anzahl von Koordinaten)"));
            const QString srs = zeilen.Text(1);
            for (qsizetype i = 0; i + 1 < werte.size(); i += 2) {
                const QString yx = GGKoordinatenSchluessel(werte[i], werte[i + 1]);
                suchen.Zurücksetzen();
                suchen.Binden(1, yx);
                if (suchen.Schritt()) {
                    const QString layer = suchen.Text(1);
                    if (layer != QLatin1String("AX_Flurstueck") && layer != QLatin1String("AX_Gebaeude")) {
                        const std::int64_t rowid = suchen.Ganzzahl(0);
                        ändern.Zurücksetzen();
                        ändern.Binden(1, flächeOderGebäude ? tabelle : QString()).Binden(2, rowid).Ausführen();
                    }
                    continue;
                }
                bool aufnehmen = srs == eigenes || (!srs.isEmpty() && srs.contains(system.höhensystem));
                if (!aufnehmen) {
                    if (!gefragt) {
                        gefragt = true;
                        alle = system.zuordnenFragen ? system.zuordnenFragen() : true;
                    }
                    aufnehmen = alle;
                }
                if (aufnehmen) {
                    neu.Zurücksetzen();
                    neu.Binden(1, yx).Binden(2, tabelle).Ausführen();
                } else {
                    ++fehlerZahl_;
                    fehlerText_ += QStringLiteral("* EPSG-Zuordnungsfehler: ") + eigenes + QStringLiteral(" <> ") + srs +
                                   QStringLiteral(", Layer: ") + tabelle + QStringLiteral(", YX: ") + yx +
                                   QStringLiteral("\r\n");
                }
            }
        }
    }
    t.Bestätigen();
}

QStringList GGTabellen(Datenbank& nas)
{
    QStringList tabellen;
    Anweisung a = nas.Vorbereiten(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY name COLLATE NOCASE"));
    while (a.Schritt())
        tabellen << a.Text(0);
    return tabellen;
}

QString GGErsterWert(Datenbank& db, std::map<QString, Anweisung>& cache, const QString& tabelle, const QString& index,
                     const QString& feld, const QString& schlüssel)
{
    if (schlüssel.trimmed().isEmpty())
        return QString();
    const QString sql = QStringLiteral("SELECT ") + Bezeichner(feld) + QStringLiteral(" FROM ") + Bezeichner(tabelle) +
                        QStringLiteral(" WHERE ") + Bezeichner(index) + QStringLiteral(" = ?1 ORDER BY rowid LIMIT 1");
    auto it = cache.find(sql);
    if (it == cache.end()) {
        if (!DAO_TableExists(db, tabelle))
            return QStringLiteral("-1");
        it = cache.emplace(sql, db.Vorbereiten(sql)).first;
    }
    Anweisung& a = it->second;
    a.Zurücksetzen();
    a.Binden(1, schlüssel);
    return a.Schritt() ? a.Text(0) : QStringLiteral("-1");
}
