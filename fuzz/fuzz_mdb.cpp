// The conversion of a legacy Access file on any file, as the program runs it: in its helper
// process, into a working copy that is opened and listed afterwards. A file that crashes the
// MDB library there, or that it cannot read, is an error of the conversion (DBFehler); the
// fuzz process itself goes on, and no working file of the conversion is left behind.
#include "database/dao.h"
#include "database/mdbimport.h"
#include "fuzzhilfe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    tempArbeitsverzeichnis = fuzz::Arbeitsordner();
    const QString mdb = fuzz::EingabeDatei(fuzz::Bytes(daten, länge), QStringLiteral("alt.mdb"));
    const QString kopie = fuzz::Ordner() + QStringLiteral("/kopie.sqlite");
    bool umgewandelt = false;
    try {
        MdbNachSqlite(mdb, kopie);
        umgewandelt = true;
        Datenbank db = Datenbank::Öffnen(kopie, true);
        Anweisung t = db.Vorbereiten(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (t.Schritt())
            DAO_TableExists(db, t.Text(0));
    } catch (const DBFehler&) {
        if (umgewandelt) {
            std::fprintf(stderr, "fuzz: the converted copy cannot be read\n");
            std::abort();
        }
    }
    if (!fuzz::Übrig().isEmpty()) {
        std::fprintf(stderr, "fuzz: the conversion left %s\n", qPrintable(fuzz::Übrig().join(QLatin1Char(' '))));
        std::abort();
    }
    fuzz::Aufräumen();
    return 0;
}
