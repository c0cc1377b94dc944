// The mapping script ALKIS_Zuordnung.dat: reading and executing its SQL, ADD, CHG and DEL
// lines on the working database.
#include "nasimport/zusammenstellung.h"
#include "nasimport/zusammenstellung_intern.h"

#include "common/codepage.h"
#include "common/text.h"

#include <QFile>

using namespace zusammenstellung;

QString ZuordnungsSkriptLesen(const QString& pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = datei.readAll();
    // The file is Windows-1252; a file that an editor saved as UTF-8 (and that holds more
    // than ASCII) is taken as UTF-8, so that its umlauts stay the column names they are.
    bool nurAscii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            nurAscii = false;
            break;
        }
    QString text = (!nurAscii && IstUtf8(bytes)) ? QString::fromUtf8(bytes) : VonAnsi(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // A line ends at CR LF or at a CR alone; a LF alone stays inside the line.
    QString skript;
    qsizetype start = 0;
    const qsizetype n = text.size();
    auto zeileNehmen = [&](const QString& zeile) {
        if (zeile.startsWith(QLatin1Char('*')))
            return;
        if (TrimZeichen(skript, QStringLiteral(" ")).isEmpty())
            skript = zeile;
        else
            skript += QStringLiteral("\r\n") + zeile;
        skript.remove(QLatin1Char('\t'));
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == QLatin1Char('\r')) {
            zeileNehmen(text.mid(start, i - start));
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        zeileNehmen(text.mid(start));
    return skript;
}

namespace zusammenstellung {

void ZuordnungsSkriptAusführen(Datenbank& db, const QString& skript)
{
    auto& f = ZusammenstellungFenster();
    Marken& m = LaufMarken();
    const QStringList zeilen = skript.split(QStringLiteral("\r\n"));
    Balken1(0, static_cast<int>(zeilen.size()) - 1);
    Balken2(4);
    f.LstProtokoll.clear();
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QString& zeile = zeilen[i];
        m.zähler = i;
        Balken1(static_cast<int>(i));
        if (i % 10 == 0)
            Ereignisse();
        if (!zeile.isEmpty())
            f.LstProtokoll << Uhrzeit() + QStringLiteral(", Zeile Zuordnung: ") + zeile;
        m.stufe = QStringLiteral("41");
        const QString befehl = zeile.left(3);
        Versuch([&] {
            if (befehl == QLatin1String("SQL")) {
                const QString sql = TrimZeichen(zeile.mid(3), QStringLiteral(" "));
                db.Ausführen(sql);
                m.stufe = QStringLiteral("42");
            } else if (befehl == QLatin1String("ADD")) {
                const QString feld = TextFeld(zeile, 2, QStringLiteral(" "));
                const QString typ = TextFeld(zeile, 3, QStringLiteral(" "));
                if (!feld.isEmpty() && !DAO_FieldExists(db, ALKISTabellenName, feld)) {
                    if (typ == QLatin1String("dbText"))
                        DAO_CreateField(db, ALKISTabellenName, feld, dbText, 0);
                    else if (typ == QLatin1String("dbMemo"))
                        DAO_CreateField(db, ALKISTabellenName, feld, dbMemo, 0);
                }
                m.stufe = QStringLiteral("43");
            } else if (befehl == QLatin1String("CHG")) {
                const QString alt = TextFeld(zeile, 2, QStringLiteral(" "));
                const QString neu = TextFeld(zeile, 3, QStringLiteral(" "));
                if (!alt.isEmpty() && !neu.isEmpty() && DAO_FieldExists(db, ALKISTabellenName, alt) &&
                    !DAO_FieldExists(db, ALKISTabellenName, neu))
                    DAO_RenameField(db, ALKISTabellenName, alt, neu);
                m.stufe = QStringLiteral("44");
            } else if (befehl == QLatin1String("DEL")) {
                const QString feld = TextFeld(zeile, 2, QStringLiteral(" "));
                if (!feld.isEmpty() && DAO_FieldExists(db, ALKISTabellenName, feld))
                    DAO_DeleteField(db, ALKISTabellenName, feld);
            }
        });
        Ereignisse();
    }
}

}  // namespace zusammenstellung
