#pragma once
// The program's real message boxes for one scope, answered by a user at the keyboard: the
// Return key goes to the widget of the box that has the focus, as it does for a person; a
// box the test wants answered otherwise first gets a click on the button of the caption it
// names. File dialogs and input boxes are answered from the recording service's queues, so
// that a command that asks for a file first comes to its question. The recording service is
// back when the scope ends, also after a failed assertion.
#include "common/meldungqt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class EchteFragen
{
public:
    struct Box
    {
        QString titel, text;
        QString standard;   // the caption of the default button
        QString geklickt;   // the caption of the button the key (or the click) pressed
        QString über;       // the object name of the window the box stands over
    };

    EchteFragen()
    {
        auto d = std::make_unique<Boxdienst>();
        dienst = d.get();
        alt = MeldungsDienstSetzen(std::move(d));
        QObject::connect(&spieler, &QTimer::timeout, [this] { Spielen(); });
        spieler.start(10);
    }
    ~EchteFragen()
    {
        spieler.stop();
        MeldungsDienstSetzen(std::move(alt));
    }
    EchteFragen(const EchteFragen&) = delete;
    EchteFragen& operator=(const EchteFragen&) = delete;

    // The answers of file dialogs and input boxes (its `texte`, `filterIndizes`, ...).
    AufzeichnenderMeldungsDienst& Eingaben() { return dienst->eingaben; }

    // Captions of the buttons clicked on the next boxes, one for each; the boxes after
    // them get Return.
    std::deque<QString> klicks;
    std::vector<Box> boxen;
    // Called as each box is first seen, before it is answered: what the test wants to know of
    // the moment the box came.
    std::function<void(const Box&)> beimZeigen;

private:
    // Message boxes are the program's own; file dialogs and input boxes are answered from
    // the queues.
    class Boxdienst : public QtMeldungsDienst
    {
    public:
        AufzeichnenderMeldungsDienst eingaben;
        QString Eingabe(const QString& text, const QString& titel, const QString& vorgabe, bool* abgebrochen) override
        {
            return eingaben.Eingabe(text, titel, vorgabe, abgebrochen);
        }
        QString PasswortEingabe(const QString& text, const QString& titel, bool* abgebrochen) override
        {
            return eingaben.PasswortEingabe(text, titel, abgebrochen);
        }
        QString DateiÖffnen(const QString& titel, const QString& ordner, const QString& filter) override
        {
            return eingaben.DateiÖffnen(titel, ordner, filter);
        }
        QStringList DateienÖffnen(const QString& titel, const QString& ordner, const QString& filter) override
        {
            return eingaben.DateienÖffnen(titel, ordner, filter);
        }
        QStringList DateienÖffnenMitFilter(const QString& titel, const QString& ordner, const QStringList& filter,
                                            int* filterIndex, bool mehrfach) override
        {
            return eingaben.DateienÖffnenMitFilter(titel, ordner, filter, filterIndex, mehrfach);
        }
        QString DateiSpeichernMitFilter(const QString& titel, const QString& vorschlag, const QStringList& filter,
                                        int* filterIndex) override
        {
            return eingaben.DateiSpeichernMitFilter(titel, vorschlag, filter, filterIndex);
        }
        QString DateiSpeichern(const QString& titel, const QString& vorschlag, const QString& filter) override
        {
            return eingaben.DateiSpeichern(titel, vorschlag, filter);
        }
        QString OrdnerWählen(const QString& titel, const QString& ordner) override
        {
            return eingaben.OrdnerWählen(titel, ordner);
        }
    };

    void Spielen()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box == gedrückt) {
            // Return left the box open: it is closed with its last button, so that the test
            // goes on and fails on what it finds.
            boxen.back().geklickt = QStringLiteral("(offen geblieben)");
            if (!box->buttons().isEmpty())
                box->buttons().last()->click();
            return;
        }
        Box b{box->windowTitle(), box->text(), box->defaultButton() ? box->defaultButton()->text() : QString(), {},
              box->parentWidget() ? box->parentWidget()->window()->objectName() : QString()};
        if (beimZeigen)
            beimZeigen(b);
        QObject::connect(box, &QMessageBox::buttonClicked, box, [this, n = boxen.size()](QAbstractButton* k) {
            if (boxen[n].geklickt.isEmpty())
                boxen[n].geklickt = k->text();
        });
        boxen.push_back(b);
        gedrückt = box;
        if (!klicks.empty()) {
            const QString caption = klicks.front();
            klicks.pop_front();
            for (QAbstractButton* k : box->buttons())
                if (k->text() == caption) {
                    QTest::mouseClick(k, Qt::LeftButton);
                    return;
                }
            return;   // no such button: closed as left open above
        }
        QWidget* ziel = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(ziel, Qt::Key_Return);
    }

    Boxdienst* dienst = nullptr;
    std::unique_ptr<MeldungsDienst> alt;
    QTimer spieler;
    QPointer<QMessageBox> gedrückt;
};
