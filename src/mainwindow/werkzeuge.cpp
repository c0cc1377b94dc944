/*
 * Builds the two toolbars and lets callers find their entries by key or by position. Buttons,
 * drop-down buttons, separators and spacers are appended to `einträge` as they are created, and
 * that order yields the 1-based index sent with ButtonMenuClick. A click is only turned into a
 * signal with the entry's key; no command runs here. Drop-down menus are also kept in `menüs`, and
 * a menu has to exist before entries are added to it. Inserting an entry into one of the two
 * Anlegen lists shifts the index of everything behind it.
 */
#include "mainwindow/werkzeuge.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSizePolicy>
#include <QStyle>
#include <QToolButton>

Werkzeugleiste::Werkzeugleiste(const QString& name, QWidget* eltern) : QToolBar(eltern)
{
    setObjectName(name);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

// The first match wins, and menu entries are not searched: "btnDbÖffnen" is found on Coolbar2,
// where it is a button, but on Coolbar1 it needs Eintrag. Separators have no name, so an empty key
// yields the first separator.
QAction* Werkzeugleiste::Knopf(const QString& schlüssel) const
{
    for (QAction* a : einträge)
        if (a->objectName() == schlüssel)
            return a;
    return nullptr;
}

QAction* Werkzeugleiste::Eintrag(const QString& knopf, const QString& menüSchlüssel) const
{
    QMenu* m = Menü(knopf);
    if (!m)
        return nullptr;
    for (QAction* a : m->actions())
        if (a->objectName() == menüSchlüssel)
            return a;
    return nullptr;
}

// Looked up by the key of the button; the QMenu itself is named with "Menü" appended.
QMenu* Werkzeugleiste::Menü(const QString& knopf) const
{
    const auto i = menüs.find(knopf);
    return i == menüs.end() ? nullptr : i->second;
}

// With three entries, index 3 reads `einträge[2]`, while 0 and 4 give an empty string.
QString Werkzeugleiste::KnopfSchlüssel(int index) const
{
    if (index < 1 || index > int(einträge.size()))
        return QString();
    return einträge[std::size_t(index - 1)]->objectName();
}

// 0 can mean "not found" because positions start at 1. Separators and spacers count: on Coolbar1
// "btnDatenbank" is 1, two separators and the spacer follow, and "btnTools" is 5.
int Werkzeugleiste::KnopfIndex(const QString& schlüssel) const
{
    for (std::size_t i = 0; i < einträge.size(); ++i)
        if (einträge[i]->objectName() == schlüssel)
            return int(i) + 1;
    return 0;
}

QWidget* Werkzeugleiste::KnopfWidget(const QString& schlüssel) const
{
    QAction* a = Knopf(schlüssel);
    return a ? widgetForAction(a) : nullptr;
}

// The command hangs on `triggered`, which setChecked does not emit, so code can change a checkable
// button's state without sending ButtonClick.
QAction* Werkzeugleiste::NeuerKnopf(const QString& schlüssel, const QString& titel, const QString& tipp, bool prüfbar)
{
    QAction* a = addAction(titel);
    a->setObjectName(schlüssel);
    a->setToolTip(tipp.isEmpty() ? titel : tipp);
    a->setCheckable(prüfbar);
    connect(a, &QAction::triggered, this, [this, schlüssel] { emit ButtonClick(schlüssel); });
    einträge.push_back(a);
    return a;
}

// The button is a QToolButton made by hand, and it sends no ButtonClick itself; its menu entries
// report instead. The key is put on the toolbar action as well as on the widget, since Knopf
// searches the actions.
QAction* Werkzeugleiste::NeuesMenü(const QString& schlüssel, const QString& titel)
{
    auto* menü = new QMenu(titel, this);
    menü->setObjectName(schlüssel + QStringLiteral("Menü"));
    auto* knopf = new QToolButton(this);
    knopf->setText(titel);
    knopf->setMenu(menü);
    knopf->setPopupMode(QToolButton::InstantPopup);
    knopf->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* a = addWidget(knopf);
    a->setObjectName(schlüssel);
    a->setText(titel);
    knopf->setObjectName(schlüssel);
    menüs[schlüssel] = menü;
    einträge.push_back(a);
    return a;
}

// NeuesMenü must have run for `knopf` before, because the menu found is used directly.
QAction* Werkzeugleiste::NeuerEintrag(const QString& knopf, const QString& schlüssel, const QString& titel, bool prüfbar)
{
    QMenu* m = Menü(knopf);
    QAction* a = m->addAction(titel);
    a->setObjectName(schlüssel);
    a->setCheckable(prüfbar);
    // The index is worked out at the click, not at creation, so it stays right when the bar has
    // grown since.
    connect(a, &QAction::triggered, this, [this, knopf, schlüssel] { emit ButtonMenuClick(KnopfIndex(knopf), schlüssel); });
    return a;
}

// A hidden separator still occupies a position in `einträge` and therefore in the index.
QAction* Werkzeugleiste::NeuerTrenner(bool sichtbar)
{
    QAction* a = addSeparator();
    a->setVisible(sichtbar);
    einträge.push_back(a);
    return a;
}

// The expanding width pushes the entries behind it to the right edge. Unlike its siblings it
// returns the widget, not the action.
QWidget* Werkzeugleiste::NeuerPlatzhalter(const QString& schlüssel)
{
    auto* platz = new QWidget(this);
    platz->setObjectName(schlüssel);
    platz->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QAction* a = addWidget(platz);
    a->setObjectName(schlüssel);
    einträge.push_back(a);
    return platz;
}

// A null action is ignored, so the result of Knopf or Eintrag can be passed in unchecked. The
// tooltip becomes, for example, "Drucken (noch nicht verfügbar)".
void Werkzeugleiste::NichtVerfügbar(QAction* aktion, const QString& was)
{
    if (!aktion)
        return;
    aktion->setEnabled(false);
    aktion->setToolTip(was + QStringLiteral(" (") + NichtVerfügbarHinweis + QStringLiteral(")"));
    aktion->setStatusTip(aktion->toolTip());
}

Werkzeugleiste* Coolbar1Anlegen(QWidget* eltern)
{
    auto* t = new Werkzeugleiste(QStringLiteral("Coolbar1"), eltern);
    // Replaces the text-only style of the constructor, since Info and Hilfe have an icon and no
    // caption.
    t->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    t->NeuesMenü(QStringLiteral("btnDatenbank"), QStringLiteral("ALB-Daten"));
    t->NeuerEintrag(QStringLiteral("btnDatenbank"), QStringLiteral("btnDbÖffnen"), QStringLiteral("öffnen"));
    t->NeuerEintrag(QStringLiteral("btnDatenbank"), QStringLiteral("btnDbSpeichernUnter"), QStringLiteral("speichern"));
    t->NeuerEintrag(QStringLiteral("btnDatenbank"), QStringLiteral("btnDbEnde"), QStringLiteral("Ende"));
    t->NeuerTrenner();
    t->NeuerTrenner();
    t->NeuerPlatzhalter(QStringLiteral("btnPlaceholder"));
    t->NeuesMenü(QStringLiteral("btnTools"), QStringLiteral("Optionen"));
    t->NeuerEintrag(QStringLiteral("btnTools"), QStringLiteral("btnÄnderungNachfragen"),
                    QStringLiteral("bei Änderung Zellinhalt nachfragen"), true);
    t->NeuerEintrag(QStringLiteral("btnTools"), QStringLiteral("btnZwischenablage"),
                    QStringLiteral("Funktion Zwischenablage"), true);
    t->NeuerEintrag(QStringLiteral("btnTools"), QStringLiteral("btnOptSystem"), QStringLiteral("Voreinstellungen System"));
    t->NeuerTrenner();
    QAction* info = t->NeuerKnopf(QStringLiteral("btnInfo"), QString(), QStringLiteral("Info"));
    info->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    t->NeuerTrenner();
    QAction* hilfe = t->NeuerKnopf(QStringLiteral("btnHilfe"), QString(), QStringLiteral("Hilfe"));
    hilfe->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogHelpButton));
    t->NeuerTrenner();
    t->NeuerKnopf(QStringLiteral("btnEnde"), QStringLiteral("Ende"));
    return t;
}

Werkzeugleiste* Coolbar2Anlegen(QWidget* eltern)
{
    auto* t = new Werkzeugleiste(QStringLiteral("Coolbar2"), eltern);
    t->NeuerKnopf(QStringLiteral("btnDbÖffnen"), QStringLiteral("öffnen"), QStringLiteral("ALB-Daten öffnen"));
    t->NeuerKnopf(QStringLiteral("btnDbSpeichernUnter"), QStringLiteral("speichern"),
                  QStringLiteral("ALB-Daten speichern unter"));
    t->NeuerTrenner();
    t->NeuesMenü(QStringLiteral("btnMarkierung"), QStringLiteral("Markierung"));
    // Caption first, key second, the reverse of NeuerEintrag's parameters; the loop below swaps
    // them.
    const std::pair<const char*, const char*> markierung[] = {
        {"Eigentümer GG-Stempel", "btnDbEigentümerGGStempel"},
        {"1. Eigentümer markieren", "btnDbFlurstückMarkieren"},
        {"alle Zeilen markieren", "btnDbMarkierungAlle"},
        {"Marker aus Markierung erzeugen", "btnDbMarkerErzeugen"},
        {"Markierung aus Marker erzeugen", "btnDbMarkierungErzeugen"},
        {"Markierung/Marker speichern", "btnDbMarkierungSpeichern"},
        {"Markierung/Marker laden", "btnDbMarkierungLaden"},
        {"Markierung/Marker löschen", "btnDbMarkierungLöschen"}};
    for (const auto& [titel, schlüssel] : markierung)
        t->NeuerEintrag(QStringLiteral("btnMarkierung"), QString::fromUtf8(schlüssel), QString::fromUtf8(titel));
    t->NeuesMenü(QStringLiteral("btnTools"), QStringLiteral("Tools"));
    t->NeuerEintrag(QStringLiteral("btnTools"), QStringLiteral("btnMehrfachsortierung"),
                    QStringLiteral("Auswahl Mehrfachsortierung"), true);
    t->NeuerEintrag(QStringLiteral("btnTools"), QStringLiteral("btnStempelPlus"), QStringLiteral("Stempel+"));
    t->NeuerTrenner();
    // Invisible, yet it holds position 7, so that "btnInternetMap" is entry 8.
    t->NeuerTrenner(false);
    t->NeuerKnopf(QStringLiteral("btnInternetMap"), QStringLiteral("Tessaro"), QStringLiteral("starte Tessaro"));
    t->NeuerKnopf(QStringLiteral("btnMapVis"), QStringLiteral("Kataster"), QStringLiteral("Visualisierung Flurstück"), true)
        ->setEnabled(false);
    t->NeuerTrenner();
    t->NeuerKnopf(QStringLiteral("btnDrucken"), QStringLiteral("Ansicht Browser"),
                  QStringLiteral("Übergabe Druckauswahl in Browser"));
    t->NeuerKnopf(QStringLiteral("btnPDFALB"), QStringLiteral("ALB-Ausgabe"), QStringLiteral("ALB-Ausdruck als PDF-Datei"));
    t->NeuerTrenner();
    t->NeuerKnopf(QStringLiteral("btnALKISeinblenden"), QStringLiteral("Orbisan einblenden"));
    t->NeuerTrenner();
    t->NeuerKnopf(QStringLiteral("btnNABerechnung"), QStringLiteral("NA-Berechnung"));
    return t;
}
