#pragma once
// The two toolbars of the main window. Every button and drop-down entry is a QAction
// whose objectName is its key ("btnDbÖffnen"); the window dispatches on the exact key.
// A command whose subsystem is not part of the program yet is shown disabled, with a
// tooltip that says so.
#include <QString>
#include <QToolBar>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

// The tooltip addition of a command that is not available.
inline const QString NichtVerfügbarHinweis = QStringLiteral("noch nicht verfügbar");

class Werkzeugleiste : public QToolBar
{
    Q_OBJECT
public:
    explicit Werkzeugleiste(const QString& name, QWidget* eltern = nullptr);

    // Entries in toolbar order (1-based index as the dispatch reads them).
    QAction* Knopf(const QString& schlüssel) const;
    QAction* Eintrag(const QString& knopf, const QString& menüSchlüssel) const;
    QMenu* Menü(const QString& knopf) const;
    // Key of the entry at the 1-based index; empty for separators and outside.
    QString KnopfSchlüssel(int index) const;
    int KnopfIndex(const QString& schlüssel) const;
    // The button widget of an entry (for its width and position).
    QWidget* KnopfWidget(const QString& schlüssel) const;

    QAction* NeuerKnopf(const QString& schlüssel, const QString& titel, const QString& tipp = QString(),
                        bool prüfbar = false);
    QAction* NeuesMenü(const QString& schlüssel, const QString& titel);
    QAction* NeuerEintrag(const QString& knopf, const QString& schlüssel, const QString& titel, bool prüfbar = false);
    QAction* NeuerTrenner(bool sichtbar = true);
    QWidget* NeuerPlatzhalter(const QString& schlüssel);

    // Disables the command and says why in its tooltip.
    void NichtVerfügbar(QAction* aktion, const QString& was);

signals:
    // A plain button (its key) or a drop-down entry (1-based index of its button, entry key).
    void ButtonClick(const QString& schlüssel);
    void ButtonMenuClick(int index, const QString& menüSchlüssel);

private:
    std::vector<QAction*> einträge;          // toolbar order; separators included
    std::map<QString, QMenu*> menüs;
};

// The main toolbar: "ALB-Daten" menu, the spacer, "Optionen" menu, Info, Hilfe, Ende.
Werkzeugleiste* Coolbar1Anlegen(QWidget* eltern);
// The tools toolbar: open, save, marking and tools menus, map, outputs, NAS window,
// land-use computation.
Werkzeugleiste* Coolbar2Anlegen(QWidget* eltern);
