#pragma once
// The program's real message boxes for one scope, answered by a user at the keyboard: the
// Return key goes to the widget of the box that has the focus, as it does for a person. The
// recording service, which answers with the default it is given, is back when the scope
// ends, also after a failed assertion.
#include "common/meldungqt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

class EchteFragen
{
public:
    struct Box
    {
        QString titel, text;
        QString standard;   // the caption of the default button
        QString geklickt;   // the caption of the button the key pressed
    };

    EchteFragen() : alt(MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>()))
    {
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

    std::vector<Box> boxen;

private:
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
        Box b{box->windowTitle(), box->text(), box->defaultButton() ? box->defaultButton()->text() : QString(), {}};
        QObject::connect(box, &QMessageBox::buttonClicked, box, [this, n = boxen.size()](QAbstractButton* k) {
            if (boxen[n].geklickt.isEmpty())
                boxen[n].geklickt = k->text();
        });
        boxen.push_back(b);
        gedrückt = box;
        QWidget* ziel = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(ziel, Qt::Key_Return);
    }

    std::unique_ptr<MeldungsDienst> alt;
    QTimer spieler;
    QPointer<QMessageBox> gedrückt;
};
