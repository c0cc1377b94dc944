#pragma once
// The program's real message boxes for one scope, answered by a user: the box shows, and
// its answer is the key or click given for it. File dialogs and input boxes still come from
// the queues of the recording service (Dienst()), which records every box with its answer
// too. The service of before is back when the scope ends, also after a failed assertion.
#include "common/meldungqt.h"
#include "support/testhilfe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

class EchteBoxen
{
public:
    struct Box
    {
        QString titel, text;
        QString geklickt;   // the caption of the button that closed it
    };

    // Each box takes the next answer: the caption of the button to click, or an empty text
    // for Return on the button that has the focus (the default). Without answers left: Return.
    explicit EchteBoxen(std::deque<QString> antworten = {})
        : antworten(std::move(antworten)), alt(MeldungsDienstSetzen(std::make_unique<Dienst>()))
    {
        QObject::connect(&spieler, &QTimer::timeout, [this] { Spielen(); });
        spieler.start(10);
    }
    ~EchteBoxen()
    {
        spieler.stop();
        MeldungsDienstSetzen(std::move(alt));
    }
    EchteBoxen(const EchteBoxen&) = delete;
    EchteBoxen& operator=(const EchteBoxen&) = delete;

    std::vector<Box> boxen;

private:
    class Dienst : public AufzeichnenderMeldungsDienst
    {
    public:
        Antwort Zeigen(const QString& text, const QString& titel, Knöpfe knöpfe, Symbol symbol,
                       Antwort vorgabe) override
        {
            const Antwort a = echt.Zeigen(text, titel, knöpfe, symbol, vorgabe);
            einträge.push_back({QStringLiteral("Meldung"), text, titel, a});
            return a;
        }

    private:
        QtMeldungsDienst echt;
    };

    void Spielen()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box == gedrückt) {
            // The answer left the box open: it is closed with its last button, so that the
            // test goes on and fails on what it finds.
            boxen.back().geklickt = QStringLiteral("(offen geblieben)");
            if (!box->buttons().isEmpty())
                box->buttons().last()->click();
            return;
        }
        boxen.push_back({box->windowTitle(), box->text(), {}});
        QObject::connect(box, &QMessageBox::buttonClicked, box, [this, n = boxen.size() - 1](QAbstractButton* k) {
            if (boxen[n].geklickt.isEmpty())
                boxen[n].geklickt = k->text();
        });
        gedrückt = box;
        const QString antwort = antworten.empty() ? QString() : antworten.front();
        if (!antworten.empty())
            antworten.pop_front();
        if (antwort.isEmpty()) {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            return;
        }
        for (QAbstractButton* k : box->buttons())
            if (k->text() == antwort) {
                QTest::mouseClick(k, Qt::LeftButton);
                return;
            }
    }

    std::deque<QString> antworten;
    std::unique_ptr<MeldungsDienst> alt;
    QTimer spieler;
    QPointer<QMessageBox> gedrückt;
};
