// The XML-to-table loader and the evaluation of gazetteer answers.
#include "database/xmltabelle.h"
#include "database/dao.h"
#include "database/dao_intern.h"
#include "database/xmlfortschritt.h"

#include "common/codepage.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "common/zeichen.h"
#include "geometry/ringe.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <pugixml.hpp>

#include <cstring>
#include <map>

// Four characters, the length of ".xml", are cut whatever their case: "a/Antwort.XML" gives
// "a/Antwort.sqlite". A name with another ending keeps it, so "a/antwort.gml" becomes
// "a/antwort.gml.sqlite".
QString XMLDatenbankPfad(const QString& xmlPfad)
{
    if (xmlPfad.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return xmlPfad.left(xmlPfad.size() - 4) + QStringLiteral(".sqlite");
    return xmlPfad + QStringLiteral(".sqlite");
}

namespace {
const QString kXML = QStringLiteral("XML");

// Appends to a text of a row in place: the text moves to a larger buffer only when its room
// runs out, which a text that doubles its room does a few times. A text rebuilt for every
// part would move, and be copied, each time.
void ZeilentextAnhängen(QString& text, QChar trenner, const QString& teil, bool trennerVorErstem)
{
    // With trennerVorErstem the separator is set even when the text so far is empty, so n values
    // have n-1 separators between them. Without it the first part of an empty text gets none, as a
    // list of names needs.
    if (trennerVorErstem || !text.isEmpty())
        text += trenner;
    text += teil;
}

QString QualName(const pugi::xml_node& n) { return QString::fromUtf8(n.name()); }
// Cuts the prefix up to the first colon, so "gml:pos" gives "pos"; a name without a colon comes
// back whole. Only the comparison with the document element uses this form, while columns carry
// the qualified name.
QString LokalName(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* doppel = std::strchr(name, ':');
    return QString::fromUtf8(doppel ? doppel + 1 : name);
}

// The state of one load, shared by the two walks.
struct Lader
{
    // Level at which a new record begins, counted like `tiefe` with the document element as 1.
    // Since that element is itself skipped by name, level 1 never starts a new record and the
    // whole document lands in one row.
    int ebene = 0;
    int tiefe = 0;
    // Number of the current record. It starts at 1, before any record element was met, so texts
    // standing ahead of the first record get a row of their own.
    int satzNr = 1;
    // Record number for which a row was last begun. The start value 0 differs from any satzNr, so
    // the first text always opens a row.
    int satzMitZeile = 0;
    int zeilen = 0;
    QString wurzelName;        // local name of the document element
    QString typName;
    // False while columns are created and rows counted, true while rows are filled and written.
    // Both walks run the same counting code, so the count of the first fits the progress of the
    // second.
    bool zweiterGang = false;
    Datenbank* db = nullptr;
    QSet<QString> spalten;     // lower case: column names compare case-blind
    FormXMLReaderFortschritt* fortschritt = nullptr;

    // The row under construction (second walk).
    bool zeileOffen = false;
    // Columns of the open row in the order of their first text. `werte` sorts by key and would
    // lose that order, so ZeileSchreiben goes through this list.
    std::vector<QString> reihenfolge;
    std::map<QString, QString> werte;   // column -> text (key as first written)
    QHash<QString, QString> schlüssel;  // lower-case column -> key in `werte`
    QString daten;

    // Sets back the counters only. `spalten` and `wurzelName` stay, because the second walk relies
    // on the columns that the first one made.
    void Zurücksetzen()
    {
        tiefe = 0;
        satzNr = 1;
        satzMitZeile = 0;
        zeilen = 0;
    }

    // Writes the open row and empties its buffers; without an open row it does nothing. `zeilen`
    // and `satzMitZeile` must still hold the numbers of the row being finished, so Knoten calls
    // this before it advances them.
    void ZeileSchreiben()
    {
        if (!zeileOffen)
            return;
        QStringList namen = {QStringLiteral("XMLId"), QStringLiteral("XMLlfdKnotenNr"), QStringLiteral("XMLDaten"),
                             QStringLiteral("typename")};
        // The order matches the first four entries of `namen`. Both lists grow together below, so
        // that position i of one belongs to position i of the other.
        std::vector<Wert> w = {Wert(QString::number(zeilen)), Wert(QString::number(satzMitZeile)), Wert(daten),
                               Wert(typName)};
        for (const QString& s : reihenfolge) {
            // An element named like a fixed column writes into that column, after its value.
            int fest = -1;
            for (int i = 0; i < 4; ++i)
                if (namen[i].compare(s, Qt::CaseInsensitive) == 0)
                    fest = i;
            if (fest >= 0) {
                // In row 1 an element XMLId with the text "A7" makes the value "1;A7". The column
                // is named once in the INSERT, however the element writes its case.
                w[fest] = Wert(w[fest].Text() + QLatin1Char(';') + werte[s]);
                continue;
            }
            namen << s;
            w.push_back(Wert(werte[s]));
        }
        QStringList q, platz;
        for (int i = 0; i < namen.size(); ++i) {
            q << Bezeichner(namen[i]);
            // Parameters count from 1, list positions from 0: the value w[0] is bound to ?1. The
            // texts of the document travel as parameters and need no quoting in the statement.
            platz << QStringLiteral("?%1").arg(i + 1);
        }
        db->Ausführen(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(Bezeichner(kXML), q.join(QLatin1String(", ")), platz.join(QLatin1String(", "))),
                      w);
        zeileOffen = false;
        reihenfolge.clear();
        werte.clear();
        schlüssel.clear();
        daten.clear();
    }

    // Visits a node and then its children in document order. With level 2,
    // `<r><a><n>x</n></a><a><n>y</n></a></r>` makes the first a record 2 and the second record 3;
    // their texts x and y give rows 1 and 2, so XMLId holds 1 and 2 and XMLlfdKnotenNr 2 and 3.
    void Knoten(const pugi::xml_node& n)
    {
        ++tiefe;
        // Empty elements give neither a column nor a record. Elements with the local name of the
        // document element are passed over at any depth, but the walk still goes into their
        // children.
        if (n.type() == pugi::node_element && LokalName(n) != wurzelName && n.first_child()) {
            const QString name = QualName(n);
            // An element that only holds other elements gets a column too, as this comes before
            // the look at its text. `spalten` starts with the columns already in the table, so a
            // reused database gains only new ones.
            if (!zweiterGang && !spalten.contains(name.toLower())) {
                DAO_CreateField(*db, kXML, name, dbMemo, 0);
                spalten.insert(name.toLower());
            }
            // The number stays valid until the next filled element at this level. Texts that
            // follow a record higher up in the tree therefore still go to the row of that record.
            if (tiefe == ebene)
                ++satzNr;
            // Only an element whose first child is plain text supplies a value. One that begins
            // with a comment, a processing instruction or a child element does not, even if text
            // follows later.
            if (n.first_child().type() == pugi::node_pcdata) {
                // The first text of a record opens its row, and a record without any text never
                // gets one. The row before is written now because nothing earlier shows that it is
                // complete.
                if (satzNr != satzMitZeile) {
                    if (zweiterGang)
                        ZeileSchreiben();
                    ++zeilen;
                    if (zweiterGang && fortschritt)
                        fortschritt->FormXMLReaderProgressBar->setValue(zeilen);
                    // Keeps the window responding during long documents, at rows 500, 1000 and so
                    // on, in both walks.
                    if (zeilen % 500 == 0)
                        DoEvents();
                    zeileOffen = zweiterGang;
                }
                satzMitZeile = satzNr;
                if (zweiterGang) {
                    // Appended in place: a record of many elements costs its length.
                    ZeilentextAnhängen(daten, QLatin1Char(';'), name, false);
                    const QString text = QString::fromUtf8(n.first_child().value());
                    const QString klein = name.toLower();
                    auto it = schlüssel.find(klein);
                    // Elements repeated within a record share one column, compared without case,
                    // under the spelling met first. Two gml:pos elements with "1 2" and "3 4" give
                    // "1 2;3 4"; XMLGazetteerAuswerten splits positions at that same semicolon.
                    if (it == schlüssel.end()) {
                        schlüssel.insert(klein, name);
                        reihenfolge.push_back(name);
                        werte[name] = text;
                    } else {
                        ZeilentextAnhängen(werte[*it], QLatin1Char(';'), text, true);
                    }
                }
            }
        }
        for (pugi::xml_node k = n.first_child(); k; k = k.next_sibling())
            Knoten(k);
        // Must balance the increment at the top on every path, or siblings would be counted at a
        // wrong level and records would split in the wrong place.
        --tiefe;
    }
};

// Service answers nest a few dozen levels. A deeper document comes from a broken or
// hostile server; the walk below goes one call per level, so such a text is refused.
constexpr int MaxTiefe = 1000;

// True when no node lies deeper than `grenze` levels below (and including) `wurzel`;
// walked without recursion.
bool TiefeHöchstens(const pugi::xml_node& wurzel, int grenze)
{
    // The start node is level 1. With a limit of 2, a tree r/a/b passes at a, where the depth is
    // 2, and fails at b with 3. Text nodes count as a level like elements.
    int tiefe = 1;
    pugi::xml_node k = wurzel;
    for (;;) {
        if (pugi::xml_node kind = k.first_child()) {
            if (++tiefe > grenze)
                return false;
            k = kind;
            continue;
        }
        // Climbs until a node has a next sibling. The stop at `wurzel` keeps the walk inside its
        // subtree, since siblings of the start node do not belong to it.
        while (k != wurzel && !k.next_sibling()) {
            k = k.parent();
            --tiefe;
        }
        if (k == wurzel)
            return true;
        k = k.next_sibling();
    }
}

// Decodes the file as a whole. A file that cannot be opened gives the empty text, which the caller
// reports with the same message as an empty answer.
QString TextLesen(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QByteArray b = f.readAll();
    // Service answers come as UTF-8; older ones in Windows-1252.
    if (IstUtf8(b))
        return QString::fromUtf8(b);
    return VonAnsi(b);
}

// Shows either the counting bar or the busy bar, never both. A null window is allowed and means a
// load without display.
void Fortschritt(FormXMLReaderFortschritt* f, const QString& text, bool balken)
{
    if (!f)
        return;
    f->labelXMLReaderFortschritt->setText(text);
    f->FormXMLReaderProgressBar->setVisible(balken);
    f->FormXMLReaderWaitBar->setVisible(!balken);
    if (!balken)
        f->WaitBarStarten();
    f->show();
}
}  // namespace

// Reads, checks and parses the text completely before a database is opened, then walks the
// document twice: once for columns and row count, once for the rows. Messages report failures;
// there is no return value, so a caller learns of them only through the table.
void OpenXMLDocumentAndFillStructure(const QString& xmlPath, int recordLevel, bool useExisting, bool showProgress)
{
    FormXMLReaderFortschritt* fortschritt = nullptr;
    std::optional<Sanduhr> sanduhr;
    // Widgets need a QApplication. Under a plain QCoreApplication the cast gives null and the load
    // runs without a window, even if one was asked for.
    if (showProgress && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        fortschritt = &XMLReaderFortschritt();
        fortschritt->labelXMLReaderFortschritt->setText(QStringLiteral("XML(DOM)-Datei wird geladen..."));
        fortschritt->show();
        sanduhr.emplace();
    }
    // The destructor hides the window on every way out, the early returns included. The window is
    // a shared one, so it is hidden and not deleted.
    struct Aufräumen
    {
        FormXMLReaderFortschritt* f;
        ~Aufräumen()
        {
            if (f)
                f->hide();
        }
    } aufräumen{fortschritt};
    DoEvents();

    QString text = QFileInfo(xmlPath).isFile() ? TextLesen(xmlPath) : QString();
    // A missing, unreadable or nearly empty file ends here. Even a formally valid "<a/>" has only
    // four characters and counts as empty.
    if (TrimZeichen(text, QStringLiteral(" ")).size() < 5) {
        Meldungen().Zeigen(QStringLiteral("OpenXMLDocumentAndFillStructure: leeres Abfrageergebnis! Bitte kontaktieren Sie "
                                          "den Programmautor!   "),
                           QStringLiteral("Tessaro"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }
    // Runs before parsing, so the line and character of a parse error refer to the converted text
    // and not to the bytes of the file.
    text = UmlauteDOSnachANSI(ZeilenumbruchNormieren(text));

    QString typName;
    int ebene = recordLevel;
    // The tests run in order and a later match overrides an earlier one. AX_Bestandsdatenauszug
    // changes only the level and leaves a type name found before it. With a given recordLevel
    // nothing is detected and the type name stays empty.
    if (recordLevel == 0) {
        ebene = 1;
        if (text.contains(QLatin1String("TYPENAME=dog"))) {
            ebene = 2;
            // From ";TYPENAME=dog:Flur&" the part behind the mark, cut at "&", is "Flur". It goes
            // into the column typename of each row, by which XMLGazetteerAuswerten picks its
            // branch.
            typName = TextFeld(TextFeld(text, 2, QStringLiteral(";TYPENAME=dog:")), 1, QStringLiteral("&"));
        }
        if (text.contains(QLatin1String("TYPENAME=app"))) {
            ebene = 2;
            typName = TextFeld(TextFeld(text, 2, QStringLiteral(";TYPENAME=app:")), 1, QStringLiteral("&"));
        }
        if (text.contains(QLatin1String("AX_Bestandsdatenauszug")))
            ebene = 5;
    }
    DoEvents();

    // The parser never expands entities of a document type declaration.
    pugi::xml_document dok;
    QByteArray utf8 = text.toUtf8();
    // The encoding is fixed because the text was just turned into UTF-8, whatever its XML
    // declaration names. parse_default drops text made only of white space; without that, the line
    // breaks of an indented document would pass for values in Lader::Knoten.
    pugi::xml_parse_result r = dok.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                                               pugi::parse_default | pugi::parse_comments | pugi::parse_pi,
                                               pugi::encoding_utf8);
    if (!r || !dok.document_element()) {
        int zeile = 1, zeichen = 1;
        const qsizetype bis = std::min<qsizetype>(static_cast<qsizetype>(r.offset), utf8.size());
        for (qsizetype i = 0; i < bis; ++i) {
            if (utf8[i] == '\n') {
                ++zeile;
                zeichen = 1;
            } else if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
                ++zeichen;
            }
        }
        QString grund = r ? QStringLiteral("Kein Dokumentelement") : QString::fromUtf8(r.description());
        Meldungen().Zeigen(QStringLiteral("Fehler beim Laden des Dokumentes. Der Fehler wird ignoriert!   ") +
                               QStringLiteral("\n\nGrund: ") + grund + QStringLiteral("\nZeile: ") +
                               QString::number(zeile) + QStringLiteral("\nZeichen: ") + QString::number(zeichen),
                           QStringLiteral("Fehler"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }

    // Has to stand before both walks, as Lader::Knoten calls itself once per level, and before the
    // database is opened, so that a refused answer leaves it untouched.
    if (!TiefeHöchstens(dok.document_element(), MaxTiefe)) {
        Meldungen().Zeigen(QStringLiteral("Fehler beim Laden des Dokumentes: das Abfrageergebnis ist tiefer als ") +
                               QString::number(MaxTiefe) +
                               QStringLiteral(" Ebenen verschachtelt und wird nicht übernommen!   "),
                           QStringLiteral("Fehler"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }

    const QString dbPfad = XMLDatenbankPfad(xmlPath);
    try {
        Datenbank db;
        // A database is also created when useExisting is set but no file is there yet.
        if (useExisting && QFileInfo::exists(dbPfad)) {
            db = Datenbank::Öffnen(dbPfad);
        } else {
            DAO_NeueDatenbank(db, dbPfad, true);
        }
        // An answer database is a working copy of a service answer: no waiting for the disk.
        db.Arbeitsmodus();
        // A reused database may already have the table; its columns and rows then stay and new
        // rows are added.
        if (!DAO_TableExists(db, kXML)) {
            if (!DAO_CreatedNewTable(db, kXML, QStringLiteral("XMLId"), dbText))
                throw DBFehler(3010, QStringLiteral("Die Tabelle 'XML' konnte nicht angelegt werden."));
            DAO_CreateField(db, kXML, QStringLiteral("XMLlfdKnotenNr"), dbText, 0);
            DAO_CreateField(db, kXML, QStringLiteral("XMLDaten"), dbMemo, 0);
            DAO_CreateField(db, kXML, QStringLiteral("typename"), dbText, 0);
        }
        Lader l;
        l.ebene = ebene;
        l.db = &db;
        l.typName = typName;
        // Taken from the document itself, so an answer with any outer element can be loaded
        // without its envelope becoming a column.
        l.wurzelName = LokalName(dok.document_element());
        l.fortschritt = fortschritt;
        // This takes in the four fixed columns as well. An element called typename therefore
        // creates no second column, and ZeileSchreiben joins its text to the fixed value.
        for (const auto& s : TabellenSpalten(db, kXML))
            l.spalten.insert(s.name.toLower());

        // Begins before the first walk, so the columns added for this document belong to the
        // transaction as well as its rows. Declared after `db`, it is also destroyed before it
        // when an error leaves the block.
        Transaktion t(db);
        if (fortschritt)
            Fortschritt(fortschritt, QStringLiteral("XML-DAO-Datenbank anlegen..."), false);
        DoEvents();
        l.Knoten(dok.document_element());

        const int anzahl = l.zeilen;
        // Row numbers begin at 1 again with each load, so rows appended to an existing database
        // repeat values of XMLId.
        l.Zurücksetzen();
        l.zweiterGang = true;
        if (fortschritt) {
            // A QProgressBar whose minimum and maximum are both 0 turns into a busy display; the
            // lower limit of 1 prevents that for a document without rows.
            fortschritt->FormXMLReaderProgressBar->setMaximum(std::max(anzahl, 1));
            Fortschritt(fortschritt, QStringLiteral("XML-Daten der DAO-Datenbank zuordnen..."), true);
        }
        DoEvents();
        l.Knoten(dok.document_element());
        // Knoten writes a row only when the next one begins, so the last row is still open after
        // the walk and would be lost without this call.
        l.ZeileSchreiben();
        t.Bestätigen();
        db.Schließen();
    } catch (const DBFehler& e) {
        Meldungen().Zeigen(QStringLiteral("Error: ") + e.beschreibung, QStringLiteral("OpenXMLDocumentAndFillStructure"),
                           Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
    }
    DoEvents();
}

// --- gazetteer answers ----------------------------------------------------------------------

namespace {
// A view on the current row. It holds a reference, so after Nächster the same object reads the
// next row, and it must not outlive the record set.
struct Zeile
{
    const Datensatz& rs;
    // A column's text; a column without value gives the empty text; a missing column fails.
    QString Teil(const QString& spalte) const { return rs.Feld(spalte).Text(); }
    bool HatWert(const QString& spalte) const { return !rs.Feld(spalte).IstNull(); }
    // A text that must be there: Null fails, as an assignment of Null to a text would.
    QString Pflicht(const QString& spalte) const
    {
        Wert w = rs.Feld(spalte);
        if (w.IstNull())
            throw DBFehler(94, QStringLiteral("Unzulässige Verwendung von Null"));
        return w.Text();
    }
};

QString Gemarkungsliste()
{
    return PfadNormalisieren(ProgrammOrdner) + QStringLiteral("/config/ALKIS_Gemarkungen.dat");
}
}  // namespace

// Makes one grid entry per row with a position and, depending on the type name, at most one hit
// line. A type may lack the value its line needs, so sevGridSuche can be longer than listSucheNach
// and equal indexes need not mean the same hit.
bool XMLGazetteerAuswerten(const QString& datenbankPfad, const QString& tabelle, GazetteerSuchfenster& fenster)
{
    GazetteerErgebnisText.clear();
    try {
        Datenbank db = Datenbank::Öffnen(datenbankPfad);
        // Point answers bring gml:pos, lines and areas gml:posList; the renaming in the database
        // lets one column serve for both. If both exist, nothing is renamed and only gml:posList
        // is read.
        if (DAO_FieldExists(db, tabelle, QStringLiteral("gml:pos")) &&
            !DAO_FieldExists(db, tabelle, QStringLiteral("gml:posList")))
            DAO_RenameField(db, tabelle, QStringLiteral("gml:pos"), QStringLiteral("gml:posList"));
        // For any other table the renaming above is all that happens, and `fenster` stays as it
        // was.
        if (tabelle != kXML) {
            db.Schließen();
            return true;
        }
        Datensatz rs = Datensatz::Tabelle(db, tabelle);
        const Zeile z{rs};
        const QString pos = QStringLiteral("gml:posList");
        const QString ident = QStringLiteral("iso19112:geographicIdentifier");
        const QString parent = QStringLiteral("iso19112:parent");
        for (; !rs.AmEnde(); rs.Nächster()) {
            if (!z.HatWert(pos))
                continue;
            // The entry is added before the reference to it is taken, since a later push_back may
            // move the vector's contents. `treffer` is therefore valid for this pass only.
            fenster.sevGridSuche.push_back({});
            // Reset for each positioned row, so a later hit of another type clears the flag, while
            // GazetteerErgebnisText keeps the last parcel number.
            GazetteerFlurstückGefunden = false;
            auto& treffer = fenster.sevGridSuche.back();
            const QString typ = z.Teil(QStringLiteral("typename"));
            if (z.HatWert(QStringLiteral("typename")))
                treffer.Ort = typ;
            const QString umring = z.Pflicht(pos);
            const KoordRinge ringe = KoordStringZuRing(umring, QStringLiteral(";"), QStringLiteral(" "));
            KoordPunkt mitte = RingMittelpunkt(ringe);
            // A ring reader gives a line of one or two points no coordinates (all 0): its
            // position is the middle of its own points, not 0;0.
            if (!ringe.empty() && ringe.front().Punkte.size() < 3) {
                try {
                    // Only the part before the first semicolon counts: "5 6;7 8" is placed by "5
                    // 6".
                    mitte = KoordStringMittelpunkt(umring.section(QLatin1Char(';'), 0, 0));
                } catch (const std::exception&) {
                    // no number there: the position stays as the ring gave it
                }
            }
            // In the axis naming of German surveying Y is the easting (Rechtswert) and X the
            // northing (Hochwert).
            treffer.Y = ZahlText(mitte.Rechtswert);
            treffer.X = ZahlText(mitte.Hochwert);
            treffer.Umring = umring;

            // Each branch tests the column its line depends on. Null there just drops the line,
            // whereas a column missing from the table raises an error and ends the evaluation.
            auto nötig = [&](const QString& spalte) { return z.HatWert(spalte); };
            auto& liste = fenster.listSucheNach;
            if (typ == QLatin1String("Kreise")) {
                if (nötig(ident))
                    liste << QStringLiteral("Kreis: ") + z.Teil(ident);
            } else if (typ == QLatin1String("Gemeinden")) {
                if (nötig(QStringLiteral("dog:gemeindename_normalisiert")))
                    liste << QStringLiteral("Gemeindeteil: ") + z.Teil(ident) + QStringLiteral(", ") + z.Teil(parent);
            } else if (typ == QLatin1String("Ortsteile")) {
                if (nötig(QStringLiteral("dog:ortsteilname")))
                    liste << QStringLiteral("Ortsteil: ") + z.Teil(QStringLiteral("dog:ortsteilname")) +
                                 QStringLiteral(", ") + z.Teil(parent);
            } else if (typ == QLatin1String("Gemeindeteile") || typ == QLatin1String("Wohnplaetze")) {
                if (nötig(QStringLiteral("app:parent")))
                    liste << (typ == QLatin1String("Gemeindeteile") ? QStringLiteral("Gemeindeteil: ")
                                                                     : QStringLiteral("Wohnplatz: ")) +
                                 z.Teil(QStringLiteral("app:name")) + QStringLiteral(" (") +
                                 z.Teil(QStringLiteral("app:parent")) + QStringLiteral("), Landkreis: ") +
                                 z.Teil(QStringLiteral("app:landkreis"));
            } else if (typ == QLatin1String("Geographischenamen")) {
                if (nötig(QStringLiteral("app:geographischername")))
                    liste << QStringLiteral("Geographischer Name: ") +
                                 z.Teil(QStringLiteral("app:geographischername_anzeige"));
            } else if (typ == QLatin1String("Postleitzahlgebiete")) {
                if (nötig(QStringLiteral("dog:postOrt")))
                    liste << QStringLiteral("Postleitzahlgebiet: ") + z.Teil(ident) + QLatin1Char(' ') +
                                 z.Teil(QStringLiteral("dog:postOrt"));
            } else if (typ == QLatin1String("Postortsteile")) {
                if (nötig(QStringLiteral("app:postleitzahl")))
                    liste << QStringLiteral("Postortsteile: ") + z.Teil(QStringLiteral("app:postleitzahl")) +
                                 QLatin1Char(' ') + z.Teil(QStringLiteral("app:geographicIdentifier"));
            } else if (typ == QLatin1String("Strassen")) {
                if (nötig(parent)) {
                    // The identifier is cut at its first comma, so "Ringweg, Adorf" leaves
                    // "Ringweg". Several parents were joined with semicolons by the loader; "A;B"
                    // is shown as "A, B".
                    QString strasse = TextFeld(z.Teil(ident), 1, QStringLiteral(","));
                    QString eltern = z.Teil(parent);
                    eltern.replace(QLatin1Char(';'), QLatin1String(", "));
                    liste << QStringLiteral("Strasse: ") + strasse + QStringLiteral(", ") + eltern;
                }
            } else if (typ == QLatin1String("Gemarkung")) {
                if (nötig(QStringLiteral("dog:gemarkungsname"))) {
                    // The key in the list is "12" followed by the value of dog:Gemarkung, so 3456
                    // is looked up as 123456. The branch for Flur builds its key the same way.
                    QString gemeinde = DateiOberschlüsselWertLesen(
                        Gemarkungsliste(), QStringLiteral("12") + z.Teil(QStringLiteral("dog:Gemarkung")));
                    liste << QStringLiteral("Gemarkung: ") + z.Teil(QStringLiteral("dog:gemarkungsname")) +
                                 QStringLiteral(", Gemeinde: ") + gemeinde;
                    fenster.txtGem = z.Pflicht(QStringLiteral("dog:gemarkungsname"));
                }
            } else if (typ == QLatin1String("Flur")) {
                if (nötig(QStringLiteral("dog:Flur"))) {
                    QString gemarkung = DateiUnterschlüsselLesen(
                        Gemarkungsliste(), QStringLiteral("12") + z.Teil(QStringLiteral("dog:Gemarkung")));
                    liste << QStringLiteral("Flur: ") + z.Teil(QStringLiteral("dog:Flur")) +
                                 QStringLiteral(", Gemarkung: ") + gemarkung;
                }
            } else if (typ == QLatin1String("Flurstueckskoordinaten")) {
                if (nötig(QStringLiteral("dog:flurstuecksnummer"))) {
                    // Passing through a number drops leading zeros: "00012" and "0003" give
                    // "12/3". A denominator of 0 means an undivided number, so "00012" and "0000"
                    // give "12". A Null denominator raises an error instead.
                    QString nummer = ZahlText(Val(z.Pflicht(QStringLiteral("dog:flurstuecksnummer"))));
                    double nenner = Val(z.Pflicht(QStringLiteral("dog:flurstuecksnummernenner")));
                    if (nenner > 0)
                        nummer += QLatin1Char('/') + ZahlText(nenner);
                    fenster.txtFKZ = z.Pflicht(ident);
                    liste << QStringLiteral("Flurstück: ") + nummer + QStringLiteral(" - ") + fenster.txtFKZ;
                    GazetteerErgebnisText = nummer;
                    fenster.txtKreis = z.Pflicht(QStringLiteral("dog:kreisname"));
                    fenster.txtGemeinde = z.Pflicht(QStringLiteral("dog:gemeindename"));
                    fenster.txtFlur = z.Pflicht(QStringLiteral("dog:flur"));
                    fenster.txtBBox = umring;
                    // Set last, after all required values were read. If one of them is Null, the
                    // evaluation ends with the flag still false.
                    GazetteerFlurstückGefunden = true;
                }
            } else if (typ == QLatin1String("Aemter")) {
                if (nötig(parent))
                    liste << QStringLiteral("Amt: ") + z.Teil(ident) + QStringLiteral(", ") + z.Teil(parent);
            } else if (typ == QLatin1String("Hauskoordinaten")) {
                if (z.HatWert(parent))
                    liste << QStringLiteral("Hauskoordinaten: ") + z.Teil(ident);
                // When the computed position is 0, the first two numbers of the position text are
                // taken as they stand: "4500 5800" gives Y 4500 and X 5800.
                if (Val(treffer.Y) == 0)
                    treffer.Y = TextFeld(umring, 1, QStringLiteral(" "));
                if (Val(treffer.X) == 0)
                    treffer.X = TextFeld(umring, 2, QStringLiteral(" "));
            } else {
                // An unknown type is listed by its bare name; a row without a type name adds an
                // empty line.
                liste << typ;
            }
        }
        rs.Schließen();
        // Counts hit lines, not grid entries, and includes lines that the caller had in the list
        // before the call.
        fenster.txtFindFeature = QString::number(fenster.listSucheNach.size());

        Datensatz alle = Datensatz::Abfrage(db, QStringLiteral("SELECT * FROM ") + Bezeichner(tabelle));
        fenster.gridDAOSpalten = alle.Felder();
        // Unlike the hit lists, the table grid is replaced and not extended. It shows all rows,
        // also those without a position that the loop above passed over.
        fenster.gridDAOZeilen.clear();
        for (; !alle.AmEnde(); alle.Nächster()) {
            QStringList zeile;
            for (int i = 0; i < fenster.gridDAOSpalten.size(); ++i)
                zeile << alle.Feld(i).Text();
            fenster.gridDAOZeilen.push_back(zeile);
        }
        db.Schließen();
        return true;
    } catch (const DBFehler& e) {
        Meldungen().Zeigen(QStringLiteral("DAOtoSevGrid: ") + e.beschreibung + QStringLiteral("   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    } catch (const std::exception& e) {
        Meldungen().Zeigen(QStringLiteral("DAOtoSevGrid: ") + QString::fromUtf8(e.what()) + QStringLiteral("   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    }
    return false;
}
