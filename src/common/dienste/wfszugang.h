#pragma once
// The WFS access data (one user name and one password). They are kept in the system
// keyring; where no keyring runs, in a file that only the user may read (mode 0600) in
// the user's own configuration folder. An old scrambled key file "wfs.key" of the
// configuration folder is read once, its values are taken over into the store, and the
// file is deleted once they are safely there (so is a "wfs.key.migriert" that earlier
// versions left beside it). A web map service's old key file is taken over the same way,
// but only under a name that the old versions wrote (see DienstZugangOrt) and only when it
// reads as a login; any other file of the config folder is never read.
#include <QString>

struct WfsZugangDaten
{
    QString benutzer;
    QString passwort;
    // A web map service's login belongs to one origin ("https://host:443", see
    // common/dienste/adresse.h) and is sent nowhere else; empty for the WFS login and for
    // entries stored before logins were bound to their host.
    QString host = QString();
    bool operator==(const WfsZugangDaten&) const = default;
};

struct WfsSpeicherOrt
{
    QString configOrdner;        // the program's config folder (old key file)
    QString zugangsDatei;        // the user-only file; empty: <user config>/Katavo/wfs-zugang
                                 // (a service's: <user config>/Katavo/dienst-zugang/<ZugangKey>)
    bool schlüsselbund = true;   // try the system keyring first
    // The entry: its name in the keyring, and the old key file of the config folder that is
    // taken over once. A web map service's old file holds one scrambled line "user|password"
    // (`dienstDatei`); the WFS file is a grid file.
    QString eintrag = QStringLiteral("WFS-Zugang");
    QString alteDatei = QStringLiteral("wfs.key");
    bool dienstDatei = false;
    bool altÜbernehmen = true;   // false: `alteDatei` is no name an old version wrote
};

// The default place: config folder beside the program, the user's own file, the keyring
// unless the environment variable KATAVO_SCHLUESSELBUND is "aus".
WfsSpeicherOrt WfsStandardOrt();

// The place of a web map service's access data, by its `ZugangKey` (the name of its old key
// file in the config folder). False for a key that is no plain file name (empty, ".", "..",
// a path, a control character), so that a crafted service list cannot reach other files.
// An old key file is taken over only for a key of the form the old versions wrote (a
// service name followed by ".key", without \ / : ? * ^ " < > | and blanks, and not the WFS
// file "wfs.key"); a key such as "Katavo.dat" names no old file.
bool DienstZugangOrt(const QString& zugangKey, WfsSpeicherOrt* ort);

// Reads the access data. False only when an old key file exists but cannot be read:
// `fehler` then holds the message text of the start-up. Missing data give empty values.
bool WfsZugangLaden(const WfsSpeicherOrt& ort, WfsZugangDaten* daten, QString* fehler = nullptr);

// Stores the access data (replacing earlier ones). Answers the description of the place
// where they went ("Schlüsselbund" or the file's path); empty and `fehler` set on failure.
QString WfsZugangSpeichern(const WfsSpeicherOrt& ort, const WfsZugangDaten& daten,
                           QString* fehler = nullptr);

// The save command: stores the data and shows "Key "<place>" neu erstellt und eingelesen!"
// only after they were written; a failure is shown as "Fehler: [...]".
bool sevGridPW_Event23(const WfsSpeicherOrt& ort, const WfsZugangDaten& daten);
