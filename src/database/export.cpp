#include "database/export.h"
#include "database/dao.h"
#include "database/dao_intern.h"

#include "common/atomar.h"
#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/textdatei.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <sys/stat.h>

namespace {
void Exportfehler(int nummer, const QString& beschreibung)
{
    Meldungen().Zeigen(QStringLiteral("Fehler beim Export der Tabelle nach Excel") + QStringLiteral("\r\n") +
                           QString::number(nummer) + QLatin1Char(' ') + beschreibung,
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
}

}  // namespace

bool DAO_ExportExcel(const QString& datenbankPfad, const QString& tabelle, const QString& mappePfad,
                     const QString& blatt, const QString& passwort, const QString& treiberVersion,
                     bool überschreiben)
{
    QString temp;
    try {
        Datenbank db = Datenbank::Öffnen(datenbankPfad, true);
        if (QFileInfo::exists(mappePfad) && !überschreiben)
            throw DBFehler(3010, QStringLiteral("Die Tabelle '%1' ist bereits vorhanden (die Arbeitsmappe '%2' wird nicht überschrieben).")
                                     .arg(blatt, mappePfad));
        QString gespeichert = TabellenNameGespeichert(db, tabelle);
        if (gespeichert.isEmpty())
            throw DBFehler(3078, QStringLiteral("Die Tabelle '%1' wurde nicht gefunden.").arg(tabelle));
        if (blatt.isEmpty() || blatt.size() > 31 || blatt.contains(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]"))))
            throw DBFehler(3125, QStringLiteral("'%1' ist kein zulässiger Name.").arg(blatt));
        std::int64_t zeilen = db.Einzelwert(QStringLiteral("SELECT count(*) FROM %1").arg(Bezeichner(gespeichert))).Ganzzahl();
        if (zeilen + 1 > LXW_ROW_MAX)
            throw DBFehler(3183, QStringLiteral("Die Tabelle hat mehr Zeilen, als ein Tabellenblatt aufnehmen kann."));

        // The library writes by name: the workbook is built in the working folder, a folder of
        // the user's own (beside the target a co-user could swap the file for a link), and then
        // replaces the target's name in one step.
        temp = ArbeitsDateiAnlegen(QStringLiteral(".xlsx"));
        if (temp.isEmpty())
            throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht geschrieben werden.").arg(mappePfad));
        QByteArray tempName = QFile::encodeName(temp);
        lxw_workbook* mappe = workbook_new(tempName.constData());
        if (!mappe)
            throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht geschrieben werden.").arg(mappePfad));
        QByteArray blattName = blatt.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(mappe, blattName.constData());
        auto prüfen = [&](lxw_error e) {
            if (e != LXW_NO_ERROR) {
                workbook_close(mappe);
                throw DBFehler(3000 + static_cast<int>(e), QString::fromUtf8(lxw_strerror(e)));
            }
        };
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Bezeichner(gespeichert)));
        const int spalten = a.Spalten();
        for (int c = 0; c < spalten; ++c) {
            QByteArray n = a.SpaltenName(c).toUtf8();
            prüfen(worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), n.constData(), nullptr));
        }
        lxw_row_t zeile = 1;
        while (a.Schritt()) {
            for (int c = 0; c < spalten; ++c) {
                sqlite3_stmt* s = a.Handle();
                auto col = static_cast<lxw_col_t>(c);
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_NULL: break;
                case SQLITE_INTEGER:
                case SQLITE_FLOAT: prüfen(worksheet_write_number(ws, zeile, col, sqlite3_column_double(s, c), nullptr)); break;
                default: {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    if (text && *text)
                        prüfen(worksheet_write_string(ws, zeile, col, text, nullptr));
                    break;
                }
                }
            }
            ++zeile;
        }
        lxw_error e = workbook_close(mappe);
        if (e != LXW_NO_ERROR)
            throw DBFehler(3000 + static_cast<int>(e), QString::fromUtf8(lxw_strerror(e)));
        if (!DateiEinsetzen(temp, mappePfad))
            throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht geschrieben werden.").arg(mappePfad));
        return true;
    } catch (const DBFehler& e) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        Exportfehler(e.nummer, e.beschreibung);
        return false;
    }
}

bool DAO_Komprimieren(const QString& pfad)
{
    if (!QFileInfo(pfad).isFile())
        return false;
    // The compacted copy takes the name's place, so only a regular file of the user's own with
    // one name is compacted: a link planted in a shared folder (to a private database) would
    // otherwise leave a copy of what it leads to at its name, and a second name or another
    // user's file would be split off as a file of this user. Such a database is used as it is.
    struct stat vorher;
    if (!EigeneDatei(pfad, nullptr, &vorher))
        return false;
    Sanduhr sanduhr;
    QString arbeit;
    try {
        // Compacting a database this program holds open would swap the file under it.
        if (DatenbankImProgrammOffen(pfad))
            throw DBFehler(3356, QStringLiteral("Die Datenbank '%1' ist bereits geöffnet.").arg(pfad));
        {
            Datenbank db = Datenbank::Öffnen(pfad);
            // The compacted copy is built in the working folder (VACUUM INTO takes an empty
            // file), never under a guessable name beside the database, where a planted link
            // would be written through; it then takes the database's place and its mode.
            QString fehler;
            arbeit = ArbeitsDateiAnlegen(QStringLiteral(".sqlite"), &fehler);
            if (arbeit.isEmpty())
                throw DBFehler(3045, fehler);
            db.Ausführen(QStringLiteral("BEGIN IMMEDIATE; ROLLBACK"));
            db.Ausführen(QStringLiteral("PRAGMA integrity_check"));
            Anweisung a = db.Vorbereiten(QStringLiteral("VACUUM INTO ?1"));
            a.Binden(1, arbeit);
            a.Ausführen();
            db.Schließen();
        }
        // Replaced while it was read (a link swapped in): the copy may hold another file.
        struct stat jetzt;
        if (!EigeneDatei(pfad, nullptr, &jetzt) || jetzt.st_dev != vorher.st_dev || jetzt.st_ino != vorher.st_ino)
            throw DBFehler(3051, QStringLiteral("Die Datei '%1' wurde beim Komprimieren ersetzt und bleibt, wie sie ist.")
                                     .arg(pfad));
        QString fehler;
        const bool eingesetzt = DateiEinsetzen(arbeit, pfad, &fehler);
        arbeit.clear();   // gone either way
        if (!eingesetzt)
            throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht ersetzt werden: %2").arg(pfad, fehler));
        return true;
    } catch (const DBFehler& e) {
        if (!arbeit.isEmpty())
            QFile::remove(arbeit);
        Meldungen().Zeigen(e.beschreibung + QStringLiteral(" (") + QString::number(e.nummer) + QLatin1Char(')'),
                           QStringLiteral("Fehler"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return false;
    }
}
