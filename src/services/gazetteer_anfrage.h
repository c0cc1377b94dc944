#pragma once
// The gazetteer protocol as the place search speaks it: the GET address with its four
// parameters in fixed order, the answer test, the addresses of the result documents and
// the download of one result document.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The path of the service below its base address.
inline const QString GazetteerPfad = QStringLiteral("/ows/easyToUseGazetteer.php");

// The service's base address (scheme and host) from the setting "GazetteerBasisadresse",
// blanks and a closing "/" removed; empty when not set.
QString GazetteerBasisadresse();
// The message shown when no base address is set (nothing is sent then).
QString GazetteerOhneAdresseText();

// The request address: base, path, "?Filter=", "&Typename=", "&srsName=", "&maxFeatures="
// with each value percent-encoded, so that "&", "#", "+" or blanks in a typed value stay
// part of that value. The values are the texts after the "=".
QString GazetteerAnfrageAdresse(const QString& basis, const QString& filter, const QString& typname,
                                const QString& srsName, const QString& maxFeatures);

// The filter values of the searches.
QString GazetteerAdressFilter(const QString& plz, const QString& ort, const QString& str, const QString& nr);
QString GazetteerKatasterFilter(const QString& gem, const QString& flur, const QString& flurstück);
// The parcel-number text of the parcel-number field (numerator in characters 1-5,
// denominator in 6-9): "31/5", "31", "0".
QString GazetteerFlurstücksnummer(const QString& txtFlst);
// The parcel number of a 20-digit key (characters 10-14, "/" and 15-18 unless 0).
QString GazetteerFlurstücksnummerAusFKZ(const QString& fkz);
// The maximum: the leading number of the field times `faktor`, in its shortest form.
QString GazetteerMaxFeatures(const QString& txtMaxFeature, double faktor = 1);

// True when the answer holds features (and not the empty collection).
bool GazetteerHatErgebnis(const QString& antwort);
// The result-document addresses after every "SearchResponse url=" and a quotation mark, up
// to the next quotation mark; tabs removed, blanks trimmed, in order, as found.
QStringList GazetteerDokumentAdressen(const QString& antwort);

// The answer of the search request as text; empty on any failure (status, time-out, size).
QString GazetteerAnfrageSenden(const QString& adresse);
// Fetches one result document into `datei`, its bytes as received (with `pipeErsetzen`
// every "|" becomes "/"). A failed request leaves a file holding only CR LF, which the
// loader reports as an empty answer. False after a failure.
bool GazetteerDokumentLaden(const QString& adresse, const QString& datei, bool pipeErsetzen);
