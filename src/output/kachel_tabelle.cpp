/*
 * Stores a tile job's records as rows of one table, in the database handle the caller passes in;
 * the functions keep no state of their own. The table has to be created before rows are appended,
 * ticked, listed or searched. Corner values stay texts throughout, and only the point search turns
 * them into numbers.
 */
#include "output/kachel_tabelle.h"

#include <QFile>

void KachelTabelleAnlegen(Datenbank& db, const QString& pfad)
{
    if (db.IstOffen())
        db.Schließen();
    DAO_NeueDatenbank(db, pfad, true);
    db.Arbeitsmodus();
    DAO_CreatedNewTable(db, QStringLiteral("Tabelle"), QStringLiteral("id"), dbLong);
    for (const char* f : {"YLu", "XLu", "YRo", "XRo"})
        DAO_CreateField(db, QStringLiteral("Tabelle"), QString::fromLatin1(f), dbText, 0);
    // CHECK is an SQL keyword, so the statements below put this column name in double quotes.
    DAO_CreateField(db, QStringLiteral("Tabelle"), QStringLiteral("check"), dbBoolean, 0);
    DAO_CreateIndex(db, QStringLiteral("Tabelle"), QStringLiteral("id"), false, false, QString());
}

void KachelSatzAnfügen(Datenbank& db, const KachelSatz& s)
{
    db.Ausführen(QStringLiteral("INSERT INTO Tabelle (id, YLu, XLu, YRo, XRo, \"check\") VALUES (?, ?, ?, ?, ?, ?)"),
                 {Wert(s.id), Wert(s.YLu), Wert(s.XLu), Wert(s.YRo), Wert(s.XRo), Wert(s.check)});
}

void KachelCheckSetzen(Datenbank& db, int id, bool an)
{
    db.Ausführen(QStringLiteral("UPDATE Tabelle SET \"check\" = ? WHERE id = ?"), {Wert(an), Wert(id)});
}

std::vector<KachelSatz> KachelSätze(Datenbank& db)
{
    std::vector<KachelSatz> sätze;
    Anweisung a = db.Vorbereiten(
        QStringLiteral("SELECT id, YLu, XLu, YRo, XRo, \"check\" FROM Tabelle ORDER BY rowid"));
    while (a.Schritt()) {
        KachelSatz s;
        s.id = int(a.Ganzzahl(0));
        s.YLu = a.Text(1);
        s.XLu = a.Text(2);
        s.YRo = a.Text(3);
        s.XRo = a.Text(4);
        s.check = a.Ganzzahl(5) != 0;
        sätze.push_back(s);
    }
    return sätze;
}

// `x` is tested against the Y texts, `y` against the X texts. With YLu 100 and YRo 200, x = 200
// misses the tile, so a point on a shared edge belongs to neither neighbour. A decimal comma would
// end the number: "12,5" casts to 12.
int KachelAmPunkt(Datenbank& db, double x, double y)
{
    const Wert w = db.Einzelwert(
        QStringLiteral("SELECT id FROM Tabelle WHERE CAST(YLu AS REAL) < ?1 AND CAST(YRo AS REAL) > ?1 "
                       "AND CAST(XLu AS REAL) < ?2 AND CAST(XRo AS REAL) > ?2 ORDER BY rowid LIMIT 1"),
        {Wert(x), Wert(y)});
    return w.IstNull() ? 0 : int(w.Ganzzahl());
}
