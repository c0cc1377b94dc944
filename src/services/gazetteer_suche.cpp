/*
 * Turns the fields of the search window into one gazetteer request and its answer into hit list,
 * grid data and result text. cmdSuchen_Click drives the run: it clears the old hits, builds the
 * filter for the chosen tab, sends it, loads the result documents one after another and has their
 * database evaluated. The state lies in OrtssucheZustand and a few globals, and the window is
 * reached through the optional callbacks of OrtssucheUmgebung. Loading and evaluation are separate
 * steps, so an error in one is shown and the next still runs.
 */
#include "services/gazetteer_suche.h"

#include "services/gazetteer_anfrage.h"

#include "common/zitat.h"
#include "common/atomar.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/zeichen.h"
#include "geometry/bildkoord.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

void Fehlerbox(const QString& beschreibung)
{
    DoEvents();
    Meldungen().Zeigen(QStringLiteral("Fehler: [") + beschreibung + QStringLiteral("]\n") +
                           QStringLiteral("! Bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   "),
                       QStringLiteral("Katavo: Anfrage..."), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
}

// Runs one step; an error shows the box and the run goes on with the next step.
template <typename F>
void Schritt(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Fehlerbox(QString::fromUtf8(e.what()));
    }
}

void Löschen(const QString& pfad)
{
    // A missing file counts as done; only an existing file that cannot be removed throws, and the
    // surrounding Schritt shows the message.
    if (QFileInfo(pfad).isFile() && !QFile::remove(pfad))
        throw std::runtime_error(("Die Datei " + PfadText(pfad) + " kann nicht gelöscht werden.").toStdString());
}

// The busy state for the whole run, released on every way out.
struct Beschäftigt
{
    const OrtssucheUmgebung& u;
    explicit Beschäftigt(const OrtssucheUmgebung& umgebung) : u(umgebung)
    {
        if (u.beschäftigt)
            u.beschäftigt(true);
    }
    ~Beschäftigt()
    {
        if (u.beschäftigt)
            u.beschäftigt(false);
    }
};

}  // namespace

// The answer and its database are this process's: another instance searching in the same
// working folder neither overwrites nor removes them.
QString GazetteerAntwortDatei()
{
    return ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("tmp_dao_Gaz"), QStringLiteral(".xml"));
}
QString GazetteerAntwortDatenbank() { return XMLDatenbankPfad(GazetteerAntwortDatei()); }

QString GazetteerKopieName(int nummer)
{
    const QDateTime jetzt = QDateTime::currentDateTime();
    // The time only goes down to seconds, so the number keeps the copies of one search apart:
    // document 7 gives "07", document 100 simply "100".
    return ProzessArbeitsname(tempArbeitsverzeichnis,
                              jetzt.toString(QStringLiteral("yyyyMMdd-HHmmss-")) +
                                  QStringLiteral("%1").arg(nummer, 2, 10, QLatin1Char('0')) + QStringLiteral("_tmp_dao_Gaz"),
                              QStringLiteral(".xml"));
}

bool GazetteerFelderLeer(const OrtssucheZustand& z)
{
    // One field holding more than blanks is enough, on whichever tab it lies. txtMaxFeature is not
    // among them, so a limit alone starts no search.
    for (const QString* t : {&z.txtOrt, &z.txtPLZ, &z.txtStr, &z.txtNr, &z.txtGem, &z.txtFlur, &z.txtFlst, &z.txtFKZ,
                             &z.txtKoord})
        if (!TrimZeichen(*t, QStringLiteral(" ")).isEmpty())
            return false;
    return true;
}

QString OrtssucheErgebnisTextBilden(const OrtssucheZustand& z)
{
    if (z.txtGemeinde.isEmpty())
        return QString();
    // Val drops the leading zeros of the Flur, so "005" reads "5"; the parcel number comes from
    // the key in txtFKZ, not from txtFlst.
    return QStringLiteral("Kreis: ") + z.txtKreis + QStringLiteral(", Gemeinde: ") + z.txtGemeinde +
           QStringLiteral(", Gemarkung: ") + z.txtGem + QStringLiteral(", Flur: ") + ZahlText(Val(z.txtFlur)) +
           QStringLiteral(", Flst: ") + GazetteerFlurstücksnummerAusFKZ(z.txtFKZ);
}

void cmdSuchen_Click(OrtssucheZustand& z, const OrtssucheUmgebung& u)
{
    // A run without any input sends nothing (an empty filter would ask the service for
    // everything); the settings tab has no search.
    if (GazetteerFelderLeer(z) || z.tab == 4)
        return;
    const QString basis = GazetteerBasisadresse();
    // The coordinates tab sends no request and so works without a service address.
    if (z.tab != 3 && basis.isEmpty()) {
        Meldungen().Zeigen(GazetteerOhneAdresseText(), QStringLiteral("Katavo: Anfrage..."), Knöpfe::Ok,
                           Symbol::Warnung, Antwort::Ok);
        return;
    }
    // Created after the early returns, so a refused run does not show the busy state. The request
    // below is not wrapped in a Schritt; if it throws, the destructor still releases the state.
    Beschäftigt busy(u);

    // The old hits are cleared and shown as cleared before the request goes out. listIndex has to
    // fall back to -1 together with the list it points into.
    z.KooYX.clear();
    z.txtFindFeature.clear();
    z.txtKreis.clear();
    z.txtGemeinde.clear();
    z.txtBBox.clear();
    z.listSucheNach.clear();
    z.listIndex = -1;
    z.sevGridSuche.clear();
    if (u.anzeigen)
        u.anzeigen();
    DoEvents();

    z.txtOrt = UmlauteUmschreiben(z.txtOrt);
    z.txtStr = UmlauteUmschreiben(z.txtStr);
    z.txtGem = UmlauteUmschreiben(z.txtGem);
    const QString flurstück = GazetteerFlurstücksnummer(z.txtFlst);

    QString typ, filter;
    if (z.tab == 1) {
        typ = QStringLiteral("adresse");
        filter = GazetteerAdressFilter(z.txtPLZ, z.txtOrt, z.txtStr, z.txtNr);
    } else if (z.tab == 2) {
        typ = QStringLiteral("kataster");
        // A parcel key wins over Gemarkung, Flur and parcel number: it becomes the whole filter,
        // and txtFlst is rewritten to match it.
        if (TrimZeichen(z.txtFKZ, QStringLiteral(" ")).isEmpty()) {
            filter = GazetteerKatasterFilter(z.txtGem, z.txtFlur, flurstück);
        } else {
            filter = z.txtFKZ;
            z.txtFlst = GazetteerFlurstücksnummerAusFKZ(z.txtFKZ);
        }
    } else {
        if (TrimZeichen(z.txtKoord, QStringLiteral(" ")).isEmpty())
            return;
        // On this tab listSucheNach_Click takes its target from txtKoord, so the pair is
        // normalised before the hit display is called.
        z.txtKoord = KoordinatenpaarNormalisieren(z.txtKoord);
        if (u.trefferZeigen)
            u.trefferZeigen();
        return;
    }

    z.txtHostnameEasyToUseGazetteer = GazetteerAnfrageAdresse(basis, filter, typ, QStringLiteral("EPSG:3") + EPSG,
                                                              GazetteerMaxFeatures(z.txtMaxFeature));
    const QString adresse = z.txtHostnameEasyToUseGazetteer;
    const QString antwort = GazetteerAnfrageSenden(adresse);
    if (u.protokoll) {
        const QDateTime jetzt = QDateTime::currentDateTime();
        u.protokoll(jetzt.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
                    jetzt.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\r\n") + adresse +
                    QStringLiteral("\r\n") + QString(200, QLatin1Char('-')) + QStringLiteral("\r\n"));
    }

    if (!GazetteerHatErgebnis(antwort)) {
        z.listSucheNach.clear();
        // Both texts hold "ohne Ergebnis", by which listSucheNach_Click knows that the line is no
        // hit. A limit of 200 gives "ohne Ergebnis, max. Anzahl: 200 zu groß?", a limit of exactly
        // 50 the short text.
        if (Val(z.txtMaxFeature) > 50)
            z.listSucheNach << QStringLiteral("ohne Ergebnis, max. Anzahl: ") + z.txtMaxFeature +
                                   QStringLiteral(" zu groß?");
        else
            z.listSucheNach << QStringLiteral("ohne Ergebnis");
        return;
    }

    const QStringList dokumente = GazetteerDokumentAdressen(antwort);
    z.gridDAOSpalten.clear();
    z.gridDAOZeilen.clear();
    z.listSucheNach.clear();

    const QString datei = GazetteerAntwortDatei();
    const QString db = GazetteerAntwortDatenbank();
    // All documents are gathered in one table, so the remains of an earlier search have to go
    // before the first one is loaded.
    Schritt([&] {
        Löschen(datei);
        Löschen(db);
    });
    for (int k = 0; k < dokumente.size(); ++k) {
        DoEvents();
        // Each document is its own step: one that fails is reported and the others still count.
        Schritt([&] {
            GazetteerDokumentLaden(dokumente[k], datei, true);
            OpenXMLDocumentAndFillStructure(datei, 0, true, false);
            if (z.chkEasyToUseGazetteerAnfrage) {
                const QString kopie = GazetteerKopieName(k);
                // QFile::rename does not overwrite an existing target, so that one is removed
                // first.
                QFile::remove(kopie);
                if (!QFile::rename(datei, kopie))
                    throw std::runtime_error(("Die Datei " + PfadText(datei) + " kann nicht nach " + PfadText(kopie) +
                                              " verschoben werden.")
                                                 .toStdString());
            }
        });
    }
    Schritt([&] { XMLGazetteerAuswerten(db, QStringLiteral("XML"), z); });

    if (typ == QLatin1String("kataster") && z.chkFlstAnzeigen) {
        for (int i = 0; i < z.listSucheNach.size(); ++i) {
            if (z.listSucheNach[i].contains(QStringLiteral("Flurstück"))) {
                // Set before the callback, because the hit display reads the picked line through
                // listIndex. Only the first parcel is shown.
                z.listIndex = i;
                if (u.trefferZeigen)
                    u.trefferZeigen();
                break;
            }
        }
    }
    OrtssucheErgebnisText = OrtssucheErgebnisTextBilden(z);
}
