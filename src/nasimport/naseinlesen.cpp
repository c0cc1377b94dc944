/*
 * Runs one import of a NAS delivery: checks a sample of the file, turns the node file into table
 * and link descriptions, creates the working database, then lets the object loop and the
 * completion passes fill it. Ausführen drives this and turns the errors it catches into a result;
 * Vorbereiten has to come first, because it sets the prefix, tag strings and table lists of the
 * run. With nurObjekteLesen the database steps are left out. Both returns of Ausführen go through
 * Abschließen, which detaches the log callback and completes the result.
 */
#include "nasimport/naseinlesen.h"
#include "common/ausgabekanal.h"
#include "common/zitat.h"
#include "common/rohname.h"
#include "nasimport/reader/fliessband.h"

#include <QStringTokenizer>

namespace nasleser {


// ---------------------------------------------------------------------------------
// Checks and preparation

void NasLeser::Vorbereiten()
{
    nasPfad_ = opt_.nasDatei;
    configOrdner_ = opt_.configOrdner.isEmpty() ? ProgrammOrdner + QStringLiteral("/config") : opt_.configOrdner;
    // Trailing slashes go, since the file names below are appended with a slash of their own:
    // "/opt/config//" becomes "/opt/config".
    while (configOrdner_.endsWith(QLatin1Char('/')))
        configOrdner_.chop(1);
    knotenPfad_ = configOrdner_ + QStringLiteral("/ALKIS_Knoten.dat");
    // A folder name gets exactly one slash added if it has none; an empty one stays empty, so that
    // dbPfad_ is then the bare database name and not a path from the root.
    QString arbeit = opt_.arbeitsverzeichnis.isEmpty() ? tempArbeitsverzeichnis : opt_.arbeitsverzeichnis;
    if (!arbeit.isEmpty() && !arbeit.endsWith(QLatin1Char('/')))
        arbeit += QLatin1Char('/');
    if (!opt_.nurObjekteLesen) {
        // The name comes from the options, else from the global, else it is newly reserved. The
        // choice is written back to the global, so other code sees the name this run uses.
        QString dbDatei = opt_.datenbankDatei;
        if (dbDatei.isEmpty())
            dbDatei = ALKISDatenbankDatei;
        if (dbDatei.isEmpty())
            dbDatei = NasDatenbankNameReservieren(arbeit);
        ALKISDatenbankDatei = dbDatei;
        dbPfad_ = arbeit + dbDatei;
        erg_.datenbankPfad = dbPfad_;
    }

    // 1-3: busy state, start of the protocol
    mehrereSysteme_ = mehrereSystemeGelesen_ = false;
    // These are globals that outlive the reader, so each run has to empty them itself.
    EPSGAuswahl.clear();
    EPSGAuswahlBezeichnung.clear();
    // a declaration of an earlier file must not reach this one
    EPSGNeu.clear();
    EPSG.clear();
    KoordinatenreferenzsystemLage.clear();
    Label1(QStringLiteral("vorarbeiten Datenbank erstellen"));
    const QString dateiZeile = QStringLiteral(", Datei: \"") + DateinamenAnzeige(nasPfad_) + QLatin1Char('"');
    Log(dateiZeile);
    Log(QStringLiteral(", Datenbank erstellen..."));
    if (!nasPfad_.isEmpty() && !opt_.protokollNichtSchreiben) {
        // Deliveries often lie on read-only shares: the protocol then goes to the working
        // folder, and the import goes on.
        QString prn = nasPfad_ + QStringLiteral(".prn");
        // Three outcomes: the protocol lies beside the NAS file, in the working folder, or
        // nowhere. In the last case prn is emptied, so that an empty erg_.protokollDatei means no
        // protocol was written.
        try {
            ProtokollAnhängen(prn, Uhrzeit() + dateiZeile);
        } catch (const DateiFehler&) {
            const QString ersatz = ProtokollImArbeitsordner(nasPfad_, arbeit);
            try {
                // The return value is not needed: if the folder could not be made, the append that
                // follows throws and the inner handler takes over.
                QDir().mkpath(arbeit);
                ProtokollAnhängen(ersatz, Uhrzeit() + dateiZeile);
                Log(QStringLiteral(", Protokolldatei neben der NAS-Datei nicht beschreibbar, Protokoll in: \"") + PfadText(ersatz) +
                    QLatin1Char('"'));
                prn = ersatz;
            } catch (const DateiFehler&) {
                Log(QStringLiteral(", Protokolldatei nicht beschreibbar: \"") + PfadAnzeige(prn) + QLatin1Char('"'));
                prn.clear();
            }
        }
        erg_.protokollDatei = prn;
    }

    // 4: the reference systems
    epsgText_ = DateiLesen(configOrdner_ + QStringLiteral("/ALKIS_EPSG.dat"));
    Ereignisse(true);

    // 5: the sample
    QFile f(nasPfad_);
    // isFile refuses a folder of that name; the open then finds missing read rights. The size and
    // the sample below rely on the open file.
    if (nasPfad_.isEmpty() || !QFileInfo(nasPfad_).isFile() || !f.open(QIODevice::ReadOnly)) {
        Meldung(QStringLiteral("Fehler: [Die NAS-Datei \"") + PfadAnzeige(nasPfad_) +
                    QStringLiteral("\" wurde nicht gefunden oder kann nicht gelesen werden.]\nAbbruch Funktion!   "),
                Titel, Symbol::Fehler);
        Log(QStringLiteral(", Fehler: NAS-Datei nicht lesbar, Import abgebrochen..."));
        throw FrüherAbbruch{};
    }
    dateiGröße_ = static_cast<double>(f.size());
    // QIODevice::read allocates the whole length asked for: no more than the file holds
    const QByteArray probe = f.read(std::min(static_cast<qint64>(Probengröße), f.size()));
    f.close();
    probe_.assign(probe.constData(), static_cast<std::size_t>(probe.size()));

    // 9: the line ends are checked after the file is named; LF and CR LF are both read as
    // they stand, so the file is never rewritten for them.
    if (!Enthält(Sicht(probe_), "\r\n")) {
        LabelWarten(QStringLiteral("UNIX-PC Prüfung..."));
        Log(QStringLiteral(", UNIX-PC Prüfung..."));
    }

    // 6
    LabelWarten(QStringLiteral("Bitte haben Sie einen Augenblick Geduld..."));
    NASImportSonderfall = false;
    Ereignisse(true);

    // 12: the root element
    const std::size_t wurzelPos = probe_.find(Wurzelname);
    if (wurzelPos == std::string::npos) {
        Meldung(QStringLiteral("ERR: Knoten AX_Bestandsdatenauszug nicht vorhanden!   \nAbbruch Funktion!   "), Titel,
                Symbol::Fehler);
        Log(QStringLiteral(", Fehler: [keine NAS-Datei, Knoten AX_Bestandsdatenauszug nicht vorhanden], Import abgebrochen..."));
        throw FrüherAbbruch{};
    }
    // Entities are never expanded: a file that declares any is refused.
    if (Enthält(Sicht(probe_), "<!DOCTYPE") || Enthält(Sicht(probe_), "<!ENTITY")) {
        Meldung(QStringLiteral("Fehler: [Die NAS-Datei enthält eine DOCTYPE- oder ENTITY-Deklaration. Solche Dateien "
                               "werden nicht eingelesen.]\nAbbruch Funktion!   "),
                Titel, Symbol::Fehler);
        Log(QStringLiteral(", Fehler: [DOCTYPE/ENTITY-Deklaration in der NAS-Datei], Import abgebrochen..."));
        throw FrüherAbbruch{};
    }
    // 13: root prefix = text between the last "<" before the root name and the name
    {
        // The colon belongs to the prefix: "<adv:" before the root name gives "adv:", which can be
        // set straight before an element name. A root without prefix gives an empty string, and
        // the same joins still work.
        const std::size_t lt = probe_.rfind('<', wurzelPos);
        std::string p = lt == std::string::npos ? std::string() : probe_.substr(lt + 1, wurzelPos - lt - 1);
        wurzelPräfix_ = TrimZeichen(Q(p), QStringLiteral(" "));
        präfix_ = U(wurzelPräfix_);
    }
    Log(QStringLiteral(", Daten einlesen..."));
    Ereignisse(true);

    // 14-16: the node file
    if (!QFileInfo(knotenPfad_).isFile()) {
        Meldung(QStringLiteral("ERR: Knotendatei ") + PfadText(KnotenDatei) + QStringLiteral(" nicht vorhanden!\nAbbruch Funktion!   "),
                Titel, Symbol::Fehler);
        Log(QStringLiteral(", Fehler: Knotendatei nicht vorhanden, Import abgebrochen..."));
        throw FrüherAbbruch{};
    }
    // The order matters here: reading the node file searches probe_ for the wrapper names and may
    // set GMLPräfix, which the polygonPatches search then uses. Only after both may the sample be
    // dropped.
    KnotendateiLesen();
    NASMitPolygonPatches = Enthält(Sicht(probe_), U(QStringLiteral("<") + GMLPräfix + QStringLiteral(":polygonPatches>")));
    probe_.clear();
    probe_.shrink_to_fit();

    // Needs the finished tabellen_, and must precede the object loop, as it also sizes
    // indexVorhanden_.
    TabellenNummernVergeben();
    idFilter_.Anlegen(dateiGröße_);
    if (!opt_.nurObjekteLesen)
        DatenbankAnlegen();

    // 20-22
    Balken1(0, 100);
    Balken2(0, 100);
    Label1(QStringLiteral("lese ALKIS-Objekte"));
    Ereignisse(true);
    InKoordinatenreferenzsystemangaben = false;
    nächsterProzent_ = 1;

    // Built only now because the node file may have changed XMLObjektElement. With the prefix
    // "adv:" and the wrapper "gml:featureMember", wrapperEnde_ is "</gml:featureMember>" and
    // docKopf_ opens the root and then the wrapper; docFuß_ closes them in reverse order, so text
    // set between the two is enclosed by both.
    const std::string wurzel = präfix_ + Wurzelname;
    const std::string w = U(XMLObjektElement);
    wrapperStart_ = "<" + w + ">";
    wrapperEnde_ = "</" + w + ">";
    wurzelEnde_ = "</" + wurzel + ">";
    docKopf_ = "<" + wurzel + "><" + w + ">";
    docFuß_ = "</" + w + "></" + wurzel + ">";
}

// 17-18: the working database, its tables made from the node file; the id indexes follow
// after the rows.
void NasLeser::DatenbankAnlegen()
{
    Ereignisse(true);
    // The callback holds `this`, so it must not outlive the reader; Abschließen takes it out
    // again.
    DAOProtokollSetzen([this](const QString& zeile) {
        erg_.log += zeile;
        if (opt_.anzeige.protokoll)
            opt_.anzeige.protokoll(zeile);
    });
    bool gebaut = false;
    try {
        QDir().mkpath(QFileInfo(dbPfad_).absolutePath());
        // The indexes are not made here: their definitions are collected in indexe_ and run by
        // IndexeAnlegen once the rows are in, which spares updating them with each insert.
        gebaut = DAO_CreateDB(ALKISDatenbank, dbPfad_, knotenPfad_, &indexe_);
    } catch (const DBFehler& e) {
        // A thrown error and a plain false both end in the same message below; only the thrown one
        // also leaves its text in the log.
        Log(QStringLiteral(", ERR: ") + e.beschreibung);
        gebaut = false;
    }
    if (!gebaut) {
        Meldung(QStringLiteral("Datenbank konnte nicht erstellt werden!   "), QStringLiteral("Katavo"), Symbol::Warnung);
        throw FrüherAbbruch{};
    }
    ALKISDatenbank = Datenbank::Öffnen(dbPfad_);
    ALKISDatenbank.Arbeitsmodus();
    // The working database is new and is rebuilt from the NAS file whenever something goes
    // wrong, so the import needs no crash safety: no rollback journal (a journal in memory
    // would hold every page the completion passes change, growing with the file), and a
    // page cache of fixed size. The reader never rolls back; the usual working settings
    // come back at the end for the later users of the database.
    ALKISDatenbank.Ausführen(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA cache_size = -16384"));
    // Kept so that Ausführen can tell at the end whether the global still holds the database
    // opened here.
    db_ = ALKISDatenbank.Handle();
}

// Prepares the lines of the node file as the reader reads them: wrapper alternatives,
// object path, and the table list (type name "|" field angaben joined by ";").
void NasLeser::KnotendateiLesen()
{
    QFile f(knotenPfad_);
    // Vorbereiten has already refused a missing node file; this catches one that exists but cannot
    // be opened. Number 53 has no text of its own in Fehlerbehandlung and takes the default one.
    if (!f.open(QIODevice::ReadOnly))
        throw NasFehler(53, QStringLiteral("Datei nicht gefunden: ") + PfadText(knotenPfad_));
    const QString text = VonAnsi(f.readAll());
    QString liste;
    bool erste = true;
    for (QString zeile : text.split(QLatin1Char('\n'))) {
        if (zeile.endsWith(QLatin1Char('\r')))
            zeile.chop(1);
        zeile = KnotenZeileVorbereiten(zeile);
        if (zeile.isEmpty() || zeile.startsWith(QLatin1Char('*')))
            continue;
        if (zeile.startsWith(QStringLiteral("XMLBaumTree ="))) {
            const QString wert = TrimZeichen(zeile.section(QLatin1Char('='), 1, 1), QStringLiteral(" "));
            QStringList alternativen;
            for (const QString& alt : wert.split(QLatin1Char(';')))
                if (!alt.trimmed().isEmpty())
                    alternativen << alt.trimmed();
            QString gefunden;
            // Here the order of the list decides, not the order in the file: with "a;b" in the
            // node file and both in the sample, a is taken even if b stands first. ErstesImRest
            // decides by position instead.
            for (const QString& a : alternativen) {
                if (Enthält(Sicht(probe_), U(a))) {
                    gefunden = a;
                    break;
                }
            }
            // A long head (a comment, blanks, a long request number) can push the first
            // object past the sample: then the wrapper that stands first in the rest holds
            // the objects, and none is left unread for want of its name.
            if (gefunden.isEmpty() && dateiGröße_ > static_cast<double>(probe_.size()))
                gefunden = ErstesImRest(alternativen);
            // When no alternative occurs at all, both globals keep the values they had.
            if (!gefunden.isEmpty()) {
                XMLObjektElement = gefunden;
                // The part before the colon: "gml:featureMember" gives "gml". A name without a
                // colon would be returned whole.
                GMLPräfix = gefunden.section(QLatin1Char(':'), 0, 0);
            }
        } else if (zeile.startsWith(QStringLiteral("XMLBaum ="))) {
            const QString wert = TrimZeichen(zeile.section(QLatin1Char('='), 1, 1), QStringLiteral(" "));
            // Uses the wrapper chosen so far, so in the node file the XMLBaumTree line has to
            // stand before the XMLBaum line for its choice to reach the path.
            objektPfad_ = KnotenObjektPfad(wert, XMLObjektElement, wurzelPräfix_);
        } else if (zeile.startsWith(QLatin1Char('<'))) {
            if (!erste)
                liste += QStringLiteral("\r\n");
            erste = false;
            // The lines "<AX_Test", "a" and "b = 1" build "AX_Test|;a;b"; the replacement after
            // the loop removes the semicolon behind the bar, leaving "AX_Test|a;b".
            liste += TrimZeichen(zeile.mid(1), QStringLiteral(" ")) + QLatin1Char('|');
        } else {
            const int gleich = zeile.indexOf(QLatin1Char('='));
            const QString angabe = (gleich >= 0 ? zeile.left(gleich) : zeile).trimmed();
            liste += QLatin1Char(';') + angabe;
        }
    }
    // Without this, splitting at ";" would give every type an empty first field.
    liste.replace(QStringLiteral("|;"), QStringLiteral("|"));
    objektPfadU_ = U(objektPfad_);

    std::map<QString, int> linkNummer;
    for (const QString& eintrag : liste.split(QStringLiteral("\r\n"))) {
        if (eintrag.isEmpty())
            continue;
        Tabelle t;
        const QStringList teile = eintrag.split(QLatin1Char('|'));
        // Each type line brings its own bar, so an entry without one arises when the list holds
        // field lines and no type line. It is kept for fehlerhafteTabellen_ but gets no table
        // number and no place in typIndex_.
        if (teile.size() < 2) {
            t.ohneTrenner = true;
            t.name = eintrag;
            tabellen_.push_back(std::move(t));
            continue;
        }
        t.name = teile[0];
        t.typName = präfix_ + U(t.name);
        const QStringList angaben = teile[1].split(QLatin1Char(';'));
        t.teile = static_cast<int>(angaben.size());
        t.felder.reserve(static_cast<std::size_t>(angaben.size()));
        std::map<QString, int> spaltenNr;
        for (const QString& angabeRoh : angaben) {
            FeldSpez fs;
            fs.angabe = angabeRoh;
            const QString angabe = angabeRoh.trimmed();
            // Only the type's own name before "@gml:id" counts as the id; any other spelling falls
            // through to the plain fields.
            if (angabe == t.name + QStringLiteral("@gml:id")) {
                fs.art = FeldSpez::Art::Id;
            } else if (angabe.contains(QStringLiteral("@xlink:href@"))) {
                // A reference; any other "@" is an attribute step ("drehwinkel/@uom").
                fs.art = FeldSpez::Art::Verweis;
                // For AX_Flurstueck and the prefix "adv:",
                // "istGebucht@xlink:href@AX_Buchungsstelle" splits into relation, attribute and
                // target. The path becomes "adv:istGebucht/@xlink:href" and the link table
                // "AX_Flurstueck_istGebucht#AX_Buchungsstelle".
                const QStringList p = angabe.split(QLatin1Char('@'));
                fs.relationQ = p.value(0).trimmed();
                const QString attr = p.value(1).trimmed();
                fs.ziel = p.value(2).trimmed();
                fs.pfad = präfix_ + U(fs.relationQ) + "/@" + U(attr);
                fs.relation = U(fs.relationQ);
                fs.linkTabelle = t.name + QLatin1Char('_') + fs.relationQ + QLatin1Char('#') + fs.ziel;
                // The same link table may be named by several entries; they then share one element
                // of links_. fs.link is an index and not a pointer, because links_ still grows and
                // may move its elements.
                auto it = linkNummer.find(fs.linkTabelle);
                if (it == linkNummer.end()) {
                    LinkTabelle l;
                    l.name = fs.linkTabelle;
                    l.ziel = fs.ziel;
                    links_.push_back(std::move(l));
                    it = linkNummer.emplace(fs.linkTabelle, static_cast<int>(links_.size()) - 1).first;
                }
                fs.link = it->second;
                // sammeln is never set here for istGebucht, whatever the type. Where whole link
                // table names are compared, relation and target must both match, so another target
                // of the same relation stays unmarked.
                if (fs.relationQ != QStringLiteral("istGebucht")) {
                    if (t.name == QStringLiteral("AX_LagebezeichnungOhneHausnummer"))
                        fs.sammeln = true;
                    else if (t.name == QStringLiteral("AX_Buchungsstelle"))
                        fs.sammeln = fs.linkTabelle == QStringLiteral("AX_Buchungsstelle_an#ori_Buchungsstelle");
                    else if (t.name == QStringLiteral("AX_Flurstueck"))
                        fs.sammeln = fs.linkTabelle == QStringLiteral("AX_Flurstueck_weistAuf#ori_LagebezeichnungMitHausnummer") ||
                                     fs.linkTabelle == QStringLiteral("AX_Flurstueck_zeigtAuf#ori_LagebezeichnungOhneHausnummer");
                    else if (t.name == QStringLiteral("AX_Person") && fs.linkTabelle == QStringLiteral("AX_Person_hat#AX_Anschrift"))
                        // A person may have several addresses; replacing would lose the earlier
                        // ones before the compilation can choose the first.
                        fs.sammeln = true;
                    // every other relation keeps each reference as a link row of its own,
                    // in file order (a building's addresses, a label's objects)
                }
            } else {
                const bool geo = angabe.contains(QStringLiteral("exterior")) || angabe.contains(QStringLiteral("interior")) ||
                                 angabe.contains(QStringLiteral("gml:LineStringSegment")) ||
                                 angabe.contains(QStringLiteral("gml:Arc"));
                fs.art = geo ? FeldSpez::Art::Geometrie : FeldSpez::Art::Feld;
                // The column name is free of the root prefix, so the tables look the same for a
                // file with "adv:" and one without.
                QString spalte = angabe;
                if (!wurzelPräfix_.isEmpty())
                    spalte.remove(wurzelPräfix_);
                // The root prefix goes before every element step of the path that has no
                // prefix of its own (in a file written with "adv:" every member is "adv:...").
                QString pfad;
                pfad.reserve(angabe.size() * 2);
                bool erster = true;
                // With "adv:", "drehwinkel/@uom" becomes "adv:drehwinkel/@uom", while a step such
                // as "gml:Point" stays as it is. The colon test also keeps a step that already
                // carries the root prefix from getting it twice.
                for (QStringView schritt : QStringTokenizer(angabe, QLatin1Char('/'))) {
                    if (!erster)
                        pfad += QLatin1Char('/');
                    erster = false;
                    if (!schritt.isEmpty() && !schritt.startsWith(QLatin1Char('@')) && !schritt.contains(QLatin1Char(':')))
                        pfad += wurzelPräfix_;
                    pfad += schritt;
                }
                fs.pfad = U(pfad);
                // The name keeps the spelling of the node file, while fs.pfad carries the prefixes
                // of the delivery.
                fs.name = U(angabe);
                fs.kennzeichen = angabe.contains(QStringLiteral("flurstueckskennzeichen"));
                fs.lineString = angabe.contains(QStringLiteral("LineStringSegment"));
                // At most one of lineString, arc and fachdaten is true: a path naming both a
                // LineStringSegment and an Arc counts as a line string.
                fs.arc = !fs.lineString && angabe.contains(QStringLiteral("Arc"));
                fs.fachdaten = !fs.lineString && !fs.arc &&
                               angabe.contains(QStringLiteral("zeigtAufExternes/AA_Fachdatenverbindung/fachdatenobjekt"));
                fs.srsName = spalte.contains(QStringLiteral("srsName"));
                // Column names are case-blind in SQL, so "Name" and "name" must share one column,
                // or creating the table would fail on a duplicate. The first spelling is kept, and
                // several fields may point to the same column number.
                auto it = spaltenNr.find(spalte.toLower());
                if (it == spaltenNr.end()) {
                    t.spalten << spalte;
                    it = spaltenNr.emplace(spalte.toLower(), static_cast<int>(t.spalten.size()) - 1).first;
                }
                fs.spalte = it->second;
            }
            t.felder.push_back(std::move(fs));
        }
        tabellen_.push_back(std::move(t));
    }
    for (int i = 0; i < static_cast<int>(tabellen_.size()); ++i) {
        Tabelle& t = tabellen_[static_cast<std::size_t>(i)];
        if (!t.ohneTrenner) {
            // A list for each type name, since the node file may hold several entries for one
            // type; the indexes follow the order of the node file.
            typIndex_[t.typName].push_back(i);
            t.name6 = t.name.left(6);
            t.objektPfad = objektPfadU_ + t.typName + "[0]";
        }
        // teile is 1 both for a type with one field and for a type without fields, because
        // splitting an empty text still yields one empty part.
        if (t.ohneTrenner || t.teile == 1)
            fehlerhafteTabellen_.push_back(i);
    }
}

// The one of `namen` that occurs first in the file behind the sample, in one pass over the
// rest (blocks, each holding the end of the one before that could begin a name); empty
// when none does.
QString NasLeser::ErstesImRest(const QStringList& namen)
{
    std::vector<std::string> muster;
    // Starts at 1 so that längstes - 1 cannot wrap around below zero, even with an empty list.
    std::size_t längstes = 1;
    for (const QString& n : namen) {
        muster.push_back(U(n));
        längstes = std::max(längstes, muster.back().size());
    }
    QFile f(nasPfad_);
    // Starts a little inside the sample to catch a name cut by its end: with a sample of 1000
    // bytes and a longest name of 17, reading begins at byte 984. For a very short sample the
    // start is held at 0.
    const qint64 ab = static_cast<qint64>(probe_.size()) - static_cast<qint64>(längstes - 1);
    if (muster.empty() || !f.open(QIODevice::ReadOnly) || !f.seek(std::max<qint64>(0, ab)))
        return {};
    constexpr qint64 Block = qint64(1) << 20;
    std::string puffer;
    QByteArray block(Block, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(block.data(), Block);
        // The end of the file and a read error are treated alike: no name was found.
        if (n <= 0)
            return {};
        puffer.append(block.constData(), static_cast<std::size_t>(n));
        std::size_t erste = std::string::npos;
        int wahl = -1;
        for (std::size_t i = 0; i < muster.size(); ++i) {
            const std::size_t p = puffer.find(muster[i]);
            // npos is the largest value, so a name that is missing never passes this test. If one
            // name is the beginning of another and both match at the same place, the one earlier
            // in the list wins, as the comparison is strict.
            if (p < erste) {
                erste = p;
                wahl = static_cast<int>(i);
            }
        }
        if (wahl >= 0)
            return namen[wahl];
        // Keeps the last längstes - 1 bytes, 16 for a longest name of 17: enough for a name cut by
        // the block border, and the buffer stays near one block in size. The inner min covers a
        // buffer shorter than that.
        puffer.erase(0, puffer.size() - std::min(puffer.size(), längstes - 1));
        Ereignisse();
    }
}

// Returns the XML declaration, the opening root tag and the opening wrapper tag; the closing tags
// are left to the caller. präfix carries its colon ("adv:"), whereas element is the complete
// wrapper name.
QString NasWrapperKopfIntern(const QString& präfix, const QString& element)
{
    const QString nas6 = QStringLiteral("http://www.adv-online.de/namespaces/adv/gid/6.0");
    QString k = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    k += QLatin1Char('<') + präfix + QStringLiteral("AX_Bestandsdatenauszug ");
    // The default namespace and "adv" are bound to the same name, so elements written with "adv:"
    // and without a prefix mean the same to an XML parser.
    const QStringList ns = {
        QStringLiteral("xmlns=\"") + nas6 + QLatin1Char('"'),
        QStringLiteral("xmlns:adv=\"") + nas6 + QLatin1Char('"'),
        QStringLiteral("xmlns:gco=\"http://www.isotc211.org/2005/gco\""),
        QStringLiteral("xmlns:gmd=\"http://www.isotc211.org/2005/gmd\""),
        QStringLiteral("xmlns:gml=\"http://www.opengis.net/gml/3.2\""),
        QStringLiteral("xmlns:ows=\"http://www.opengis.net/ows\""),
        QStringLiteral("xmlns:wfs=\"http://www.adv-online.de/namespaces/adv/gid/wfs\""),
        QStringLiteral("xmlns:wfsext=\"http://www.adv-online.de/namespaces/adv/gid/wfsext\""),
        QStringLiteral("xmlns:xlink=\"http://www.w3.org/1999/xlink\""),
        QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""),
        QStringLiteral("xmlns:ogc=\"http://www.adv-online.de/namespaces/adv/gid/ogc\""),
        QStringLiteral("xmlns:gds=\"http://www.adv-online.de/namespaces/adv/gid/5.1.1\""),
    };
    for (const QString& n : ns)
        k += n + QLatin1Char(' ');
    // schemaLocation takes pairs of namespace and schema file separated by a blank, hence the
    // blank before the file name.
    k += QStringLiteral("xsi:schemaLocation=\"") + nas6 + QStringLiteral(" NAS-Operationen.xsd\"> ");
    k += QStringLiteral("\r\n<") + element + QStringLiteral(">\r\n");
    return k;
}


// ---------------------------------------------------------------------------------
// The reader as a whole

bool NasLeser::Ausführen()
{
    uhr_.start();
    // Empties the caller's result as well, so nothing from an earlier import remains in it.
    erg_ = NasImportErgebnis();
    // a press before this import is not meant for it
    AbbruchAnfordern(false);
    bool ergebnis = false;
    try {
        Vorbereiten();
        // No database was opened in this mode, so the run ends here without transactions, indexes
        // or completion passes.
        if (opt_.nurObjekteLesen) {
            Objektschleife();
            return Abschließen(!erg_.unvollständig);
        }
        // Rows and id indexes form one transaction, the completion passes a second. An error in a
        // pass therefore leaves the objects read before it already committed.
        ALKISDatenbank.TransaktionBeginnen();
        Objektschleife();
        IndexeAnlegen();
        ALKISDatenbank.TransaktionBestätigen();
        // the completion passes
        ALKISDatenbank.TransaktionBeginnen();
        WerteArtenErgänzen();
        PunktortErgänzen(QStringLiteral("AX_PunktortAG"), 1);
        PunktortErgänzen(QStringLiteral("AX_PunktortAU"), 2);
        PunktortErgänzen(QStringLiteral("AX_PunktortTA"), 3);
        FlurstueckErgänzen();
        GebaeudeErgänzen();
        GemeindeErgänzen();
        GemarkungErgänzen();
        AntragsbeschreibungErgänzen();
        ALKISDatenbank.TransaktionBestätigen();
        Ende();
        ergebnis = !erg_.unvollständig;
    } catch (const FrüherAbbruch&) {
        // The throws in Vorbereiten and DatenbankAnlegen come after their own message, so a second
        // report would only repeat it.
        ergebnis = false;
    } catch (const NasFehler& e) {
        Fehlerbehandlung(e.nummer, e.beschreibung);
    } catch (const DBFehler& e) {
        // SQLite's extended codes carry the basic code in the low byte: a unique violation is
        // 2067, and 2067 & 0xFF is 19, SQLITE_CONSTRAINT. All constraint kinds thus reach the text
        // for 3022.
        Fehlerbehandlung((e.nummer & 0xFF) == SQLITE_CONSTRAINT ? 3022 : e.nummer, e.beschreibung);
    } catch (const std::exception& e) {
        Fehlerbehandlung(5, QString::fromUtf8(e.what()));
    }
    // nothing written so far is lost: an open transaction is kept
    if (db_ && ALKISDatenbank.IstOffen() && db_ == ALKISDatenbank.Handle()) {
        // Reached after success too, where indexe_ is already empty. After an error the loop
        // closes every level still open, since nested transactions count as one level each.
        try {
            IndexeAnlegen();
            while (ALKISDatenbank.TransaktionsTiefe() > 0)
                ALKISDatenbank.TransaktionBestätigen();
        } catch (...) {
        }
        // A try of its own, so that the usual settings come back even when the indexes or the
        // commit failed.
        try {
            ALKISDatenbank.Arbeitsmodus();
        } catch (...) {
        }
    }
    return Abschließen(ergebnis);
}

// Common end of both modes; it hands the result through unchanged, so callers can return it
// directly.
bool NasLeser::Abschließen(bool ergebnis)
{
    for (Tabelle& t : tabellen_)
        t.einfügen.reset();
    for (LinkTabelle& l : links_)
        l.einfügen.reset();
    // The callback points into this reader, which is a local object of DAO_ALKISEinlesen; left in
    // place, a later database message would call into a destroyed object.
    DAOProtokollSetzen({});
    erg_.zeilen = zeile_;
    // Each skipped type becomes one entry with its count, such as "AX_Test (3)".
    for (const auto& [name, n] : übersprungen_)
        erg_.übersprungeneObjektarten << name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    erg_.ok = ergebnis;
    return ergebnis;
}

void NasLeser::TabellenNummernVergeben()
{
    std::map<QString, int> nummern;   // SQL table names are case-blind
    for (Tabelle& t : tabellen_) {
        if (t.ohneTrenner)
            continue;
        const QString schlüssel = SqlNamensSchlüssel(t.name);
        auto it = nummern.find(schlüssel);
        // size() is read before the insertion, so numbers start at 0 without gaps: AX_A, ax_a and
        // AX_B get 0, 0 and 1.
        if (it == nummern.end())
            it = nummern.emplace(schlüssel, static_cast<int>(nummern.size())).first;
        t.nummer = it->second;
    }
    // One flag for each distinct number, not for each entry of tabellen_; 0 means that the id
    // index does not exist yet.
    indexVorhanden_.assign(nummern.size(), 0);
}

void NasLeser::IndexeAnlegen()
{
    // Makes a second call harmless: Ausführen calls this after the loop and again at its end. If
    // creation throws, the list is still full and the second call tries once more.
    if (indexe_.empty())
        return;
    Ereignisse(true);
    DAO_CreateDBIndexe(ALKISDatenbank, indexe_);
    indexe_.clear();
    std::fill(indexVorhanden_.begin(), indexVorhanden_.end(), 1);
}

// Only reports and does not throw; the false result comes from Ausführen, whose variable is still
// at its initial value.
void NasLeser::Fehlerbehandlung(int nummer, const QString& beschreibung)
{
    QString text;
    switch (nummer) {
    case 3022:
        text = QStringLiteral("Err: DAO_ALKISEinlesen ERROR: 3022, Zeile: ") + QString::number(zeile_) +
               QStringLiteral("\nXML-Daten eventuell nicht korrekt! Bitte führen Sie eine Prüfung der XML-Datei durch! Abbruch...");
        break;
    case 62:
        text = QStringLiteral("Err: DAO_ALKISEinlesen ") + beschreibung + QStringLiteral(", XML-Datei defekt? ... und Abbruch...");
        break;
    case 91:
        text = QStringLiteral("Err: DAO_ALKISEinlesen ") + beschreibung +
               QStringLiteral(", Fehler im XMLBaum oder Knotennamen ... und Abbruch...");
        break;
    default:
        text = QStringLiteral("Err: DAO_ALKISEinlesen Error: ") + QString::number(nummer) + QStringLiteral(", ") +
               beschreibung + QStringLiteral("\nTabellenname: [") + aktTabelle_ + QStringLiteral("], Feldname: [") +
               aktFeld_ + QStringLiteral("]\nAbbruch...");
    }
    erg_.fehler = text;
    Meldung(text, QStringLiteral("Katavo"), Symbol::Fehler);
    // Table, field and value are the ones last noted while reading, so they show where the run
    // stood. The value is cut to 60 characters, starting at its second one.
    Log(QStringLiteral(", ERR: ") + beschreibung + QStringLiteral(", Zeile: ") + QString::number(zeile_) +
        QStringLiteral(", Tabellenname: ") + aktTabelle_ + QStringLiteral(", Feldname: ") + aktFeld_ +
        QStringLiteral(", Inhalt: ") + Q(aktWert_).mid(1, 60));
    Balken1(0, 100);
    Balken2(0, 100);
    Label1(QStringLiteral("Abbruch einlesen..."));
}


}  // namespace nasleser

using namespace nasleser;

QString NasWrapperKopf(const QString& wurzelPräfix, const QString& objektElement)
{
    return NasWrapperKopfIntern(wurzelPräfix, objektElement);
}

int ProzentGelesen(long long gelesen, double größe)
{
    // An empty or unknown size gives 0 and avoids the division; 50 of 200 bytes gives 25.0 before
    // Prozent turns it into a whole number.
    return größe > 0 ? nasleser::Prozent(static_cast<double>(gelesen) * 100.0 / größe) : 0;
}

bool DAO_ALKISEinlesen(const NasImportOptionen& optionen, NasImportErgebnis* ergebnis)
{
    // Stands in when the caller passes null, so the reader needs no null checks. It is declared
    // before the reader and therefore outlives it.
    NasImportErgebnis eigenes;
    NasImportErgebnis& e = ergebnis ? *ergebnis : eigenes;
    NasLeser leser(optionen, e);
    return leser.Ausführen();
}
