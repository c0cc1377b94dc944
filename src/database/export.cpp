#include "database/export.h"
#include "common/zitat.h"
#include "database/dao.h"
#include "database/dao_intern.h"
#include "database/deskriptor.h"

#include "common/atomar.h"
#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/offenedatei.h"
#include "common/textdatei.h"
#include "common/zahlenmitpunkt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
                                     .arg(SatzText(blatt), PfadText(mappePfad)));
        QString gespeichert = TabellenNameGespeichert(db, tabelle);
        if (gespeichert.isEmpty())
            throw DBFehler(3078, QStringLiteral("Die Tabelle '%1' wurde nicht gefunden.").arg(SatzText(tabelle)));
        if (blatt.isEmpty() || blatt.size() > 31 || blatt.contains(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]"))))
            throw DBFehler(3125, QStringLiteral("'%1' ist kein zulässiger Name.").arg(SatzText(blatt)));
        std::int64_t zeilen = db.Einzelwert(QStringLiteral("SELECT count(*) FROM %1").arg(Bezeichner(gespeichert))).Ganzzahl();
        if (zeilen + 1 > LXW_ROW_MAX)
            throw DBFehler(3183, QStringLiteral("Die Tabelle hat mehr Zeilen, als ein Tabellenblatt aufnehmen kann."));

        // The library writes by name: the workbook is built in the working folder, a folder of
        // the user's own (beside the target a co-user could swap the file for a link), and then
        // replaces the target's name in one step.
        temp = ArbeitsDateiAnlegen(QStringLiteral(".xlsx"));
        if (temp.isEmpty())
            throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht geschrieben werden.").arg(PfadText(mappePfad)));
        QByteArray tempName = QFile::encodeName(temp);
        // The library prints its numbers (the cells' values, the page margins) with printf,
        // up to the close of the workbook.
        const ZahlenMitPunkt punkt;
        lxw_workbook* mappe = workbook_new(tempName.constData());
        if (!mappe)
            throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht geschrieben werden.").arg(PfadText(mappePfad)));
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
            throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht geschrieben werden.").arg(PfadText(mappePfad)));
        return true;
    } catch (const DBFehler& e) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        Exportfehler(e.nummer, e.beschreibung);
        return false;
    }
}

namespace {
// A journal beside the database that SQLite would roll back at the next opening (its header
// begins with the journal's magic number), or a log (WAL) that may hold committed pages the
// file lacks: compacting the file alone would lose them, and a journal rolled back over the
// compacted file would destroy it. Looked up without following a link; a link counts too.
QString OffenesProtokoll(const QString& pfad)
{
    static const unsigned char magie[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    for (const char* endung : {"-journal", "-wal"}) {
        const QString name = pfad + QLatin1String(endung);
        struct stat st;
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_size == 0))
            continue;
        if (std::strcmp(endung, "-journal") == 0 && S_ISREG(st.st_mode)) {
            unsigned char kopf[8] = {};
            const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            const bool gelesen = fd >= 0 && ::pread(fd, kopf, sizeof kopf, 0) == ssize_t(sizeof kopf);
            if (fd >= 0)
                ::close(fd);
            if (gelesen && std::memcmp(kopf, magie, sizeof kopf) != 0)
                continue;
        }
        return name;
    }
    return QString();
}

// Runs SQLite's integrity check. *heil: it answered the single row "ok"; *befund: its first
// line (what it found first). The rows after the second are not read.
int Prüfen(sqlite3* db, bool* heil, QString* befund)
{
    sqlite3_stmt* a = nullptr;
    int r = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &a, nullptr);
    int zeilen = 0;
    while (r == SQLITE_OK && zeilen < 2 && (r = sqlite3_step(a)) == SQLITE_ROW) {
        if (zeilen++ == 0)
            *befund = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(a, 0)));
        r = SQLITE_OK;
    }
    sqlite3_finalize(a);
    *heil = zeilen == 1 && *befund == QLatin1String("ok");
    return r == SQLITE_DONE || r == SQLITE_OK ? SQLITE_OK : r;
}

}  // namespace

bool DAO_Komprimieren(const QString& pfad)
{
    if (!QFileInfo(pfad).isFile())
        return false;
    // The compacted copy takes the name's place, so only a regular file of the user's own with
    // one name is compacted: a link planted in a shared folder (to a private database) would
    // otherwise leave a copy of what it leads to at its name, and a second name or another
    // user's file would be split off as a file of this user. Such a database is used as it is.
    // The file is opened once; SQLite reads that very file through its descriptor, and the
    // copy replaces the name only while it still holds that file.
    QString grund;
    int nummer = 0;
    struct stat vorher;
    OffeneDatei datei;
    datei.fd = EigeneDateiÖffnen(pfad, O_RDWR, &grund, &nummer, &vorher);
    if (datei.fd < 0 && (nummer == 0 || nummer == ELOOP || nummer == ENOENT))
        return false;
    Sanduhr sanduhr;
    QString arbeit;
    try {
        if (datei.fd < 0) {
            if (nummer == EACCES || nummer == EPERM || nummer == EROFS)
                throw DBFehler(8, QStringLiteral("Die Datenbank '%1' ist schreibgeschützt.").arg(PfadText(pfad)));
            throw DBFehler(14, QStringLiteral("Die Datenbank '%1' kann nicht geöffnet werden (%2).").arg(PfadText(pfad), grund));
        }
        // Compacting a database this program holds open would swap the file under it.
        if (DatenbankImProgrammOffen(pfad))
            throw DBFehler(3356, QStringLiteral("Die Datenbank '%1' ist bereits geöffnet.").arg(PfadText(pfad)));
        // Held until the copy is in place: no other program writes what would then be lost.
        // Another program's connection to a database in WAL mode (the version bytes of its
        // header are 2) writes into the log beside it, past any lock of a writer, so there no
        // other connection may be open at all.
        unsigned char version[2] = {};
        const bool wal = ::pread(datei.fd, version, sizeof version, 18) == ssize_t(sizeof version) && version[0] == 2 &&
                         version[1] == 2;
        if (!DeskriptorSperren(datei.fd, wal))
            throw DBFehler(5, QStringLiteral("Die Datenbank '%1' wird von einem anderen Programm bearbeitet.").arg(PfadText(pfad)));
        const QString protokoll = OffenesProtokoll(pfad);
        if (!protokoll.isEmpty())
            throw DBFehler(3045, QStringLiteral("Die Datenbank '%1' wurde nicht abgeschlossen ('%2' liegt daneben) und "
                                                "bleibt, wie sie ist.")
                                     .arg(PfadText(pfad), PfadText(protokoll)));
        // The compacted copy is built in the working folder (VACUUM INTO takes an empty
        // file), never under a guessable name beside the database, where a planted link
        // would be written through; it then takes the database's place and its mode.
        QString fehler;
        arbeit = ArbeitsDateiAnlegen(QStringLiteral(".sqlite"), &fehler);
        if (arbeit.isEmpty())
            throw DBFehler(3045, fehler);
        int rc = 0;
        QString text;
        sqlite3* db = DeskriptorVerbinden(datei.fd, &rc, &text);
        if (!db)
            throw DBFehler(rc, text + QStringLiteral(" (") + PfadText(pfad) + QLatin1Char(')'));
        auto ausführen = [&](const char* sql, const QString& bindung) {
            sqlite3_stmt* a = nullptr;
            int r = sqlite3_prepare_v2(db, sql, -1, &a, nullptr);
            const QByteArray b = bindung.toUtf8();
            if (r == SQLITE_OK && !bindung.isEmpty())
                r = sqlite3_bind_text(a, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            while (r == SQLITE_OK || r == SQLITE_ROW)
                r = sqlite3_step(a);
            sqlite3_finalize(a);
            return r == SQLITE_DONE ? SQLITE_OK : r;
        };
        // SQLite reports damage as result rows and still ends the statement without error: a
        // database is sound only when the check answers the single row "ok". A damaged one
        // stays as it is (a copy would carry the damage under the database's name).
        QString befund;
        bool heil = false;
        rc = Prüfen(db, &heil, &befund);
        if (rc == SQLITE_OK && !heil) {
            sqlite3_close(db);
            throw DBFehler(SQLITE_CORRUPT, QStringLiteral("Die Datenbank '%1' ist beschädigt und bleibt, wie sie ist: %2")
                                               .arg(PfadText(pfad), befund));
        }
        if (rc == SQLITE_OK)
            rc = ausführen("VACUUM INTO ?1", arbeit);
        if (rc != SQLITE_OK) {
            text = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            throw DBFehler(rc, text + QStringLiteral(" (") + PfadText(pfad) + QLatin1Char(')'));
        }
        sqlite3_close(db);
        const bool eingesetzt = DateiEinsetzenStatt(arbeit, pfad, vorher, &fehler);
        arbeit.clear();   // gone either way
        if (!eingesetzt)
            throw DBFehler(3051, fehler);
        return true;
    } catch (const DBFehler& e) {
        if (!arbeit.isEmpty())
            QFile::remove(arbeit);
        Meldungen().Zeigen(e.beschreibung + QStringLiteral(" (") + QString::number(e.nummer) + QLatin1Char(')'),
                           QStringLiteral("Fehler"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return false;
    }
}

bool DAO_KomprimierenWennNötig(const QString& pfad)
{
    long long frei = 0, seiten = 0;
    try {
        Datenbank db = Datenbank::Öffnen(pfad, true);
        frei = db.Einzelwert(QStringLiteral("PRAGMA freelist_count")).Ganzzahl();
        seiten = db.Einzelwert(QStringLiteral("PRAGMA page_count")).Ganzzahl();
        db.Schließen();
    } catch (const DBFehler&) {
        frei = seiten = 1;   // let the compaction report the problem
    }
    return frei * 4 >= seiten && DAO_Komprimieren(pfad);
}
