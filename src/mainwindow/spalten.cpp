/*
 * Builds the columns of a DataGrid and fills the combo boxes that offer its fields. KatavoSpalten
 * is the column table; GridSpaltenAnlegen turns it into grid columns by position, so a row's index
 * plus one is its column number. SortiertEinfügen keeps the boxes in the order given by
 * ListenVergleich. FeldListeFüllen fills them from FeldNamen instead, a separate list that does
 * not depend on a grid.
 */
#include "mainwindow/spalten.h"

#include "common/ereignisse.h"

#include <QComboBox>

// Each row gives key, caption, width and initial visibility, and the order matters as well:
// GridSpaltenAnlegen addresses columns by number, and file types other than DateiTypXML use only
// the leading rows. A row put in the middle shifts those numbers, so a new row is least disruptive
// at the end.
const std::vector<SpaltenDefinition>& KatavoSpalten()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<SpaltenDefinition> spalten = {
        {QStringLiteral("Landkreis"), QStringLiteral("Landkreis"), 1200, false},
        {QStringLiteral("Katasteramt"), QStringLiteral("Katasteramt"), 3000, false},
        {QStringLiteral("Gemeinde"), QStringLiteral("Gemeinde"), 1200, true},
        {QStringLiteral("Gemeindeschlüssel"), QStringLiteral("GD-ID"), 1000, false},
        {QStringLiteral("Gemarkung"), QStringLiteral("Gemarkung"), 1200, true},
        {QStringLiteral("Gemarkungsschlüssel"), QStringLiteral("GK-ID"), 800, false},
        {QStringLiteral("Flur"), QStringLiteral("Flur"), 600, true},
        {QStringLiteral("Amtsgericht"), QStringLiteral("Amtsgericht"), 1200, false},
        {QStringLiteral("Amtsgerichtsschlüssel"), QStringLiteral("AG-ID"), 600, false},
        {QStringLiteral("Grundbuchbezirk"), QStringLiteral("Grundbuchbezirk"), 700, false},
        {QStringLiteral("Grundbuchblatt"), QStringLiteral("Grundbuchblatt"), 700, true},
        {QStringLiteral("BVNR"), QStringLiteral("BVNR"), 600, false},
        {QStringLiteral("Buchungsart"), QStringLiteral("BA"), 1200, false},
        {QStringLiteral("Flurstück"), QStringLiteral("Flurstück"), 1200, true},
        {QStringLiteral("Nutzungsart"), QStringLiteral("Nutzungsart"), 1500, true},
        {QStringLiteral("Fläche"), QStringLiteral("Fläche"), 1200, true},
        {QStringLiteral("Prüfzeichen"), QStringLiteral("PZ"), 400, false},
        {QStringLiteral("Aktualitätsnummer"), QStringLiteral("A"), 400, false},
        {QStringLiteral("Eigentümerposition"), QStringLiteral("E"), 400, true},
        {QStringLiteral("Name"), QStringLiteral("Name"), 3000, true},
        {QStringLiteral("Namenszusatz"), QStringLiteral("Namenszusatz"), 3000, true},
        {QStringLiteral("Straße"), QStringLiteral("Straße"), 3000, true},
        {QStringLiteral("Ort"), QStringLiteral("Ort"), 2000, true},
        {QStringLiteral("Eigentümerzusatz"), QStringLiteral("Eigentümerzusatz"), 3000, false},
        {QStringLiteral("sonstigesBOV"), QStringLiteral("sonstiges BOV"), 3000, true},
        {QStringLiteral("Lagebezeichnung"), QStringLiteral("Lagebezeichnung"), 3000, false},
        {QStringLiteral("Straßenschlüssel"), QStringLiteral("Straßen ID"), 2000, false},
        {QStringLiteral("Rechtswert"), QStringLiteral("Rechtswert"), 1000, false},
        {QStringLiteral("Hochwert"), QStringLiteral("Hochwert"), 1000, false},
        {QStringLiteral("checkdruck"), QString(), 600, false},
        {QStringLiteral("Nutzung_tatsächlich"), QStringLiteral("Nutzung_tatsächlich"), 1500, true},
        {QStringLiteral("NA_Klassifizierung"), QStringLiteral("NA_Klassifizierung"), 1500, true},
        {QStringLiteral("NA-Fläche"), QStringLiteral("NA-Fläche"), 1200, true},
        {QStringLiteral("NrStp"), QStringLiteral("NrStp"), 600, false},
        {QStringLiteral("Flurstückskennzeichen"), QStringLiteral("Flurstückskennzeichen"), 2000, true},
        {QStringLiteral("Finanzamt"), QStringLiteral("Finanzamt"), 1000, true},
        {QStringLiteral("Finanzamtsschlüssel"), QStringLiteral("F-ID"), 600, true},
        {QStringLiteral("Klassifizierung"), QStringLiteral("Klassifizierung"), 1500, true},
        {QStringLiteral("Namensnummer"), QStringLiteral("Namensnummer"), 1500, true},
        {QStringLiteral("Flurstück-Vorgänger"), QStringLiteral("Flurstück-Vorgänger"), 1500, true},
        {QStringLiteral("Flurstück-Nachfolger"), QStringLiteral("Flurstück-Nachfolger"), 1500, true},
        {QStringLiteral("Flurstück-Zähler"), QStringLiteral("Flurstück-Zähler"), 1200, true},
        {QStringLiteral("Flurstück-Nenner"), QStringLiteral("Flurstück-Nenner"), 1200, true},
        {QStringLiteral("BZ"), QStringLiteral("BZ"), 1000, true},
        {QStringLiteral("AZ"), QStringLiteral("AZ"), 1000, true},
        {QStringLiteral("AZ-Mittel"), QStringLiteral("AZ-Mittel"), 1000, true},
        {QStringLiteral("EMZ"), QStringLiteral("EMZ"), 1000, true},
        {QStringLiteral("EMZ-Summe"), QStringLiteral("EMZ-Summe"), 1000, true},
        {QStringLiteral("BZ-AZ-Fläche"), QStringLiteral("BZ-AZ-Fläche"), 1000, true},
        {QStringLiteral("Angaben_Klassifizierung"), QStringLiteral("Angaben_Klassifizierung"), 1000, true},
        {QStringLiteral("Schlüssel_Klassifizierung"), QStringLiteral("Schlüssel_Klassifizierung"), 1000, true},
        {QStringLiteral("Bezeichnung_Klassifizierung"), QStringLiteral("Bezeichnung_Klassifizierung"), 1000, true},
        {QStringLiteral("Schätzung"), QStringLiteral("Schätzung"), 1000, true},
        {QStringLiteral("Vorname_sonstiges"), QStringLiteral("Vorname_sonstiges"), 3000, true},
        {QStringLiteral("Geburtsname"), QStringLiteral("Geburtsname"), 3000, true},
        {QStringLiteral("Anteilsverhältnis"), QStringLiteral("Anteilsverhältnis"), 1000, true},
        {QStringLiteral("Entstehung"), QStringLiteral("Entstehung"), 2000, true},
        {QStringLiteral("Fortführung"), QStringLiteral("Fortführung"), 2000, true},
        {QStringLiteral("LiegenschKarte"), QStringLiteral("LiegenschKarte"), 2000, true},
        {QStringLiteral("Grundbuchbezirkschlüssel"), QStringLiteral("Grundbuchbezirkschlüssel"), 2000, true},
        {QStringLiteral("Schlüssel_Bezeichnung_Hinweis_Flurstück"), QStringLiteral("Schlüssel Hinweis Flurstück"), 2000, true},
        {QStringLiteral("Bezeichnung_Hinweis_Flurstück"), QStringLiteral("Hinweis Flurstück"), 2000, true},
        {QStringLiteral("GB-Aktualität"), QStringLiteral("GB-Aktualität"), 600, true},
        {QStringLiteral("F-Anteil"), QStringLiteral("F-Anteil"), 600, true},
        {QStringLiteral("Beschreibung Sondereigentum"), QStringLiteral("Beschreibung Sondereigentum"), 1000, true},
        {QStringLiteral("Auszug Format"), QStringLiteral("Auszug Format"), 600, true},
    };
    return spalten;
}

// Key, empty caption and width repeat the checkdruck row of KatavoSpalten, so a change has to be
// made in both places.
int MarkSpalteHinzufügen(DataGrid& grid)
{
    // Setting 4 = 2, settings 7 and 8 = 2 and 1, no setting 9.
    return grid.SpalteHinzufügen(QStringLiteral("checkdruck"), QString(), 600, 2, true,
                                 SpaltenArt::Häkchen, 2, 1, 0);
}

// Lays out the grid afresh: columns in table order, then visibility by number, then the two boxes
// from the columns now present. If either box pointer is null, neither box is touched.
void GridSpaltenAnlegen(DataGrid& grid, int dateiTyp, QComboBox* suchenInFeld,
                        QComboBox* sortierenNachFeld)
{
    const auto& def = KatavoSpalten();
    grid.SetzeSperre(true);
    // Must come before the columns are added, because the numbers used below match the table only
    // in a grid that starts without columns.
    grid.AllesLeeren();
    grid.numerischerModus = 1;
    grid.SetzeFilterBeschriftung(QStringLiteral("Suche:"));
    const bool xml = dateiTyp == DateiTypXML;
    // An XML grid gets all 66 rows of the table, other types only the first WLDGESpaltenAnzahl.
    const int anzahl = xml ? int(def.size()) : WLDGESpaltenAnzahl;
    for (int i = 0; i < anzahl; ++i) {
        const SpaltenDefinition& s = def[std::size_t(i)];
        // The mark column holds tick boxes, not text, and so is added by its own function. Doing
        // this at its turn in the loop keeps it at column 30.
        if (s.schlüssel == QLatin1String("checkdruck")) {
            MarkSpalteHinzufügen(grid);
            continue;
        }
        const bool sichtbar = i >= WLDGESpaltenAnzahl || s.schlüssel != QLatin1String("NrStp");
        grid.SpalteHinzufügen(s.schlüssel, s.titel, s.breite, 0, sichtbar, SpaltenArt::Text, 0, 0,
                              s.schlüssel == QStringLiteral("Eigentümerposition") ? 1 : 0);
    }
    // Grid columns count from 1, the table from 0. Column 14 takes row 13, Flurstück, and is
    // shown; column 30 takes row 29, checkdruck, and is hidden although MarkSpalteHinzufügen added
    // it as visible.
    for (int i = 1; i <= 30; ++i)
        grid.SetzeSpalteSichtbar(i, def[std::size_t(i - 1)].sichtbar);
    // These columns are shown whatever their flag in the table says; those from 40 on keep the
    // visibility they were added with.
    if (xml)
        for (int i = 31; i <= 39; ++i)
            grid.SetzeSpalteSichtbar(i, true);
    if (suchenInFeld && sortierenNachFeld) {
        suchenInFeld->clear();
        sortierenNachFeld->clear();
        for (int i = 1; i <= grid.SpaltenAnzahl(); ++i) {
            // This leaves out the mark column, the one row of the table without a caption.
            if (grid.SpaltenTitel(i).isEmpty())
                continue;
            // The boxes hold keys, not captions: Gemeindeschlüssel appears, not GD-ID.
            SortiertEinfügen(suchenInFeld, grid.SpaltenSchlüssel(i));
            SortiertEinfügen(sortierenNachFeld, grid.SpaltenSchlüssel(i));
        }
        suchenInFeld->setCurrentIndex(suchenInFeld->findText(QStringLiteral("Flurstück")));
        // The sort box is set only when Flurstück could be chosen. findText matches the whole text
        // by default, so looking for Flur does not hit Flurstück; a missing text gives -1, which
        // means no choice.
        if (suchenInFeld->currentText() == QStringLiteral("Flurstück"))
            sortierenNachFeld->setCurrentIndex(sortierenNachFeld->findText(QStringLiteral("Flur")));
    }
}

// Unlike GridSpaltenAnlegen, this does not clear the grid first. Key and caption of a column are
// the same letter.
void DummyGridAnlegen(DataGrid& grid)
{
    grid.numerischerModus = 1;
    for (const char* k : {"A", "B", "C", "D", "E"})
        grid.SpalteHinzufügen(QString::fromLatin1(k), QString::fromLatin1(k), 1200, 0, true,
                              SpaltenArt::Text, 0, 0, 0);
}

// The text is split once at the bars, so no name may contain one. The names are not the same set
// as the grid's keys: Baublock is no row of KatavoSpalten, and Vorname_sonstiges is not in this
// list. The order here is not the one shown: BVNR stands before Baublock, but sorts after it in
// the box.
const QStringList& FeldNamen()
{
    static const QStringList namen = QStringLiteral(
        "Aktualitätsnummer|Amtsgericht|Amtsgerichtsschlüssel|Angaben_Klassifizierung|"
        "Anliegervermerk|Anredekennung|Anteil_Grundstück|Anteilsverhältnis|Aufteilungsplannummer|"
        "BVNR|Baublock|Bemerkung_zum_Verfahren|Bemerkung_zum_Verfahren_Schlüssel|"
        "Bezeichnung_Buchungsart|Bezeichnung_Hinweis_Flurstück|Bezeichnung_Klassifizierung|"
        "Blattnummer|Buchungsart|Eigentümerposition|Eigentümerart|Eigentümerartschlüssel|"
        "Eigentümerzusatz|Entstehung|FF_letzte|Finanzamt|Finanzamtsschlüssel|Flur|Flurstück|"
        "GB-Aktualität|F-Anteil|Beschreibung Sondereigentum|Flurstück-Vorgänger|"
        "Flurstück-Nachfolger|Flurstück-Zähler|Flurstück-Nenner|Fläche|Forstamt|"
        "Forstamtsschlüssel|Geburtsdatum|Gemarkung|Gemarkungsschlüssel|Gemeinde|"
        "Gemeindeschlüssel|Grundbuchbezirk|Grundbuchblatt|Hausnummer|Hochwert|IDKeyFlst|IDKeyGb|"
        "IDlfd_Nr|Karte|Katasteramt|Klassifizierung|Lagebezeichnung|Land|Landkreis|Name|"
        "Name_ausführende_Stelle|Namensnummer|Namenszusatz|Nummer_Bestand|Nummer_Verfahren|"
        "Nutzung_tatsächlich|Nutzungsart|Ort|Prüfzeichen|Prüfzeichen_Bestand|Rechtswert|"
        "Schlüssel_Bezeichnung_Hinweis_Flurstück|Schlüssel_ausführende_Stelle|Sondereigentum|"
        "Status|Straße|Straßenschlüsselname|Straßenschlüssel|Text_frei|Zusatz")
                                         .split(u'|');
    return namen;
}

// Sort key of a list entry: lower case, umlauts as their base letters, "ß" as "ss".
static QString Listenschlüssel(const QString& t)
{
    QString k;
    // An ß grows by one character, so this leaves room for two of them; with more, the string
    // enlarges itself.
    k.reserve(t.size() + 2);
    for (QChar c : t.toLower()) {
        // toLower has already made Ä, Ö and Ü small, so the codes of the small letters suffice.
        // Straße becomes strasse and Fläche becomes flache; other accented letters stay as they
        // are.
        switch (c.unicode()) {
        case 0xE4: k += u'a'; break;
        case 0xF6: k += u'o'; break;
        case 0xFC: k += u'u'; break;
        case 0xDF: k += QStringLiteral("ss"); break;
        default: k += c;
        }
    }
    return k;
}

// The sign is read as with QString::compare. Fläche comes before Flur, because flache is less than
// flur; by raw character codes ä would come after u. When the keys are equal, as for Strasse and
// Straße, the plain texts decide, so only identical texts give 0.
int ListenVergleich(const QString& a, const QString& b)
{
    const int c = QString::compare(Listenschlüssel(a), Listenschlüssel(b));
    return c != 0 ? c : QString::compare(a, b);
}

// Binary search for the first entry greater than the text; the box must already be in the order of
// ListenVergleich. Inserting Fläche into BVNR, Flur, Ort: Flur in the middle is greater, so hi
// becomes 1; BVNR is smaller, so lo becomes 1, and the text goes in at 1. An empty box gives 0.
int SortiertEinfügen(QComboBox* box, const QString& text)
{
    int lo = 0, hi = box->count();
    while (lo < hi) {
        const int mitte = (lo + hi) / 2;
        // Equality moves lo on, so a text already in the box is inserted again, behind its equals.
        if (ListenVergleich(box->itemText(mitte), text) <= 0)
            lo = mitte + 1;
        else
            hi = mitte;
    }
    box->insertItem(lo, text);
    return lo;
}

// suchen and sortieren must be given; only spaltenKatavo may be null. The names are sorted once,
// while suchen is filled, and the other boxes copy its finished order, so an index means the same
// field in each of them.
void FeldListeFüllen(QComboBox* suchen, QComboBox* sortieren, QComboBox* spaltenKatavo)
{
    suchen->clear();
    for (const QString& n : FeldNamen())
        SortiertEinfügen(suchen, n);
    DoEvents();
    sortieren->clear();
    for (int i = 0; i < suchen->count(); ++i)
        sortieren->addItem(suchen->itemText(i));
    // This box gets the same list, but no entry of it is chosen below.
    if (spaltenKatavo) {
        spaltenKatavo->clear();
        for (int i = 0; i < suchen->count(); ++i)
            spaltenKatavo->addItem(suchen->itemText(i));
    }
    // Chosen by text: the entry numbers depend on the list order.
    suchen->setCurrentIndex(suchen->findText(QStringLiteral("Flurstück")));
    sortieren->setCurrentIndex(sortieren->findText(QStringLiteral("Flur")));
}

// Sets caption, filter row, colours and selection and adds no columns; those come from
// GridSpaltenAnlegen.
void GridKatavoEinrichten(DataGrid& grid)
{
    grid.SetzeBeschriftung(QStringLiteral(
        "Katavo - Datenbankwerkzeug für das Amtliche Liegenschaftskatasterinformationssystem ALKIS"));
    grid.SetzeFilterZeileSichtbar(true);
    // GridSpaltenAnlegen sets the same text again after AllesLeeren, so both places have to be
    // changed together.
    grid.SetzeFilterBeschriftung(QStringLiteral("Suche:"));
    grid.SetzeFarbschema(QColor(255, 255, 240), QColor(250, 250, 255), QColor(213, 228, 242),
                         QColor(227, 239, 255));
    // A click on one cell selects its whole row.
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
}
