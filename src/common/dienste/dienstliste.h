#pragma once
// The map window's copy of the web map service list (`GridWebService`): a hidden grid, one
// service per row, in the order of the level boxes' entries (entry index = row − 1), loaded
// from and saved to the service list file in the grid's own file format. Cells are read and
// written as text by row number and column key.
//
// A service's access data never lie in the list: the row names its entry by `ZugangKey`,
// and the values are kept in the user's keyring store (see common/dienste/wfszugang.h).
#include "common/dienste/wfszugang.h"

#include <QString>
#include <QStringList>
#include <functional>

class DataGrid;
class QWidget;

// The service-list row whose layers are being worked on: set by the map window's layer lists
// and by the catalogue's layer panel (which never run at the same time: the catalogue window
// is modal).
inline int WebServiceZeile = 0;

// The one grid of the program (created on first use; needs the application object).
DataGrid& GridWebService();

// The file the list is read from: the user's own list when one is set up
// (`WebServiceBenutzerDatei`), else config/WebService.fil beside the program.
QString DienstListeStandardDatei();
// The file of the last successful load (empty before).
QString DienstListeDatei();

// Replaces the grid's rows and columns by those of `datei` (empty: the standard file). On a
// failure the grid keeps what it held and `fehler` says why. Loading the user's own list
// (the standard file) binds the logins stored before logins had a host (DienstZugängeBinden),
// but only when no one else can have written it: a regular file of the user's own with one
// name that only the user may write, on a path of which no folder lets anyone else change
// what it leads to (see PfadWeg in common/datei.h). The list is opened once, its last part
// without following a link, and the grid is read from what was judged.
bool DienstListeLaden(const QString& datei = QString(), QString* fehler = nullptr);
// Writes the grid to `datei` (empty: the file of the last load) through a temporary file
// that replaces the old one only when complete.
bool DienstListeSpeichern(const QString& datei = QString(), QString* fehler = nullptr);

int DienstAnzahl();
// The names ("Web-Service") in row order.
QStringList DienstNamen();
// The first row whose "Web-Service" equals `name` exactly; 0 when there is none.
int DienstZeile(const QString& name);
// A cell as text; empty for a row or column that does not exist.
QString DienstZelle(int zeile, const QString& schlüssel);
// False (and nothing written) for a row or column that does not exist.
bool DienstZelleSetzen(int zeile, const QString& schlüssel, const QString& text);
// A Boolean cell: "True", "Wahr", "-1", "1" (any case) are true; empty and anything else false.
bool DienstWahr(int zeile, const QString& schlüssel);
bool BoolText(const QString& text);

// Where the services' access data are kept. Tests point it at folders of their own; the
// program uses the standard place of common/dienste/wfszugang.h.
WfsSpeicherOrt& DienstZugangVorlage();
// The row's access data as stored (not checked against any address: requests take theirs
// from ZugangFürAdresse). A row without "Zugang" answers true with empty values. False when
// the row needs access data and its key is unusable or its store cannot be read (`fehler`).
bool DienstZugangLesen(int zeile, WfsZugangDaten* daten, QString* fehler = nullptr);
// Stores the row's access data; false with `fehler` when they could not be stored.
bool DienstZugangSchreiben(int zeile, const WfsZugangDaten& daten, QString* fehler = nullptr);

// The same by the key alone, for grids other than the map's own (the catalogue window's);
// the place is false for a key that is no plain file name.
bool DienstZugangOrtZumKey(const QString& zugangKey, WfsSpeicherOrt* ort);
// False when the key is unusable or its store cannot be read; missing data give empty values.
bool DienstZugangLesenKey(const QString& zugangKey, WfsZugangDaten* daten, QString* fehler = nullptr);
bool DienstZugangSchreibenKey(const QString& zugangKey, const WfsZugangDaten& daten, QString* fehler = nullptr);
// The login entry name of a service by its name: the name with \ / : ? * ^ " < > | and
// blanks removed, followed by ".key" (the name the catalogue gives a new login).
QString DienstEigenerKey(const QString& dienstName);
// Binds every login of the map's list that has no host yet to the host of its row's `URL`
// (an old key file of a ticked row is taken over on the way). Runs for the user's own list
// only: a login is never bound by a row that merely names its key.
void DienstZugängeBinden();
// Whether a non-empty login is stored under the key (an old key file counts).
bool DienstZugangVorhanden(const QString& zugangKey);
// Removes the login: the store keeps empty values, so no secret stays behind.
bool DienstZugangLöschen(const QString& zugangKey, QString* fehler = nullptr);

// The login that one request of a service carries: the only way a service's login reaches
// a request. A login goes only to the scheme, host and port of the service's own address
// `dienstUrl`; a request to any other address (a legend elsewhere, a redirect target named
// in an answer) gets empty values. A stored login is bound to the host it was given for;
// for one without a host (stored before logins had one and not bound by loading the user's
// own list) the user is asked (Yes/No, default No) whether it goes to this service's host:
// "Ja" binds it there and uses it, "Nein" sends nothing and is not asked again while the
// program runs. One bound to another host is not used: the service's own entry
// `eigenerKey` (the key its name gives, DienstEigenerKey; empty: `zugangKey`) is used when
// it holds a login for this host, else the user is asked for this service's login (masked
// input) and it is stored under `eigenerKey`, so that the other service keeps its own. A
// cancelled or empty input gives no login and is not asked again while the program runs.
// False (and empty values) only when a key is unusable or its store cannot be read.
bool ZugangFürAdresse(const QString& zugangKey, const QString& dienstUrl, const QString& url,
                      WfsZugangDaten* daten, QString* fehler = nullptr, const QString& eigenerKey = QString());
// The same for a row of the map's service list (its `ZugangKey`, `URL` and the key of its
// `Web-Service` name); a row without "Zugang" gives empty values. A login stored under the
// row's own key becomes the row's `ZugangKey`.
bool DienstZugangFürAdresse(int zeile, const QString& url, WfsZugangDaten* daten, QString* fehler = nullptr);
// A login already read for its host (by the functions above), checked again for one more
// address of the same run: its values when `url` lies on the login's host, else empty.
WfsZugangDaten ZugangFürAdresse(const WfsZugangDaten& login, const QString& url);

// The catalogue window, shown modally over `eltern` for the list file (set by the program
// at start; the map library cannot see the window itself).
inline std::function<void(QWidget* eltern, const QString& listenDatei)> WebServiceFensterAufruf;
// Called after the catalogue window has closed and the list has been loaded afresh (the
// map's level lists refill themselves and select the start service again).
inline std::function<void()> DienstListeNeuGeladen;
// The map's "btnMapService": shows the catalogue window for the list file and, when it has
// closed, loads the map's copy of the list afresh. Answers whether the list was reloaded.
bool WebServiceKatalogÖffnen(QWidget* eltern, QString* fehler = nullptr);

// The list file loaded for the map's level lists (DienstListeLaden; without `datei` the file
// the list was last loaded from, else the standard one). When the file is missing, the
// catalogue window's title says so the next time it opens (WebServiceFensterTitel), and the
// answer is false: the level lists stay as they are.
bool EbenenDienstListeLaden(const QString& datei = QString(), QString* fehler = nullptr);
inline const QString DienstListeFehltTitel =
    QStringLiteral("Web-Service Daten nicht gefunden ... bitte Web-Service laden!");
// The title the catalogue window takes, once, when it next opens; empty for its own.
inline QString WebServiceFensterTitel;
