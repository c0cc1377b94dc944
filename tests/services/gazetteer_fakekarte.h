/*
 * Stands in for the map behind OrtssucheKarte so that a test can check both the calls and their
 * outcome: scale, centre, level choice, outline and point are appended to aufrufe in call order,
 * while the getters return the state last set.
 */
#pragma once
// A map for the hit display that records what is done to it.
#include "services/gazetteer_treffer.h"
#include <QStringList>

struct FakeKarte : OrtssucheKarte
{
    QString anzeige = QStringLiteral("1:5000");
    QString referenz;
    // Indexed directly by level number, so e must be 0 to 2.
    QString ebene[3] = {QString(), QStringLiteral("BB-ALKIS"), QStringLiteral("BB-TOP")};
    QStringList dienste = {QStringLiteral("ohne"), QStringLiteral("BB-ALKIS"), QStringLiteral("BB-TOP"),
                           QStringLiteral("BB-Verwaltungsgrenzen"), QStringLiteral("BB-Flurgrenzen")};
    QStringList aufrufe;

    QString Maßstabsanzeige() const override { return anzeige; }
    void MaßstabAnwenden(const QString& zahl) override
    {
        aufrufe << QStringLiteral("Maßstab ") + zahl;
        anzeige = QStringLiteral("1:") + zahl;
    }
    QString Referenzkoordinaten() const override { return referenz; }
    void ReferenzAnwenden(const QString& text) override
    {
        aufrufe << QStringLiteral("Mitte ") + text;
        referenz = text;
    }
    QString Ebene(int e) const override { return ebene[e]; }
    void EbeneTextSetzen(int e, const QString& text) override { ebene[e] = text; }
    void EbeneWählen(const QString& name, int e) override
    {
        // Logged before the check: a name outside dienste appears in aufrufe, yet the level keeps
        // its old text. EbeneTextSetzen is the reverse, taking any text unlogged.
        aufrufe << QStringLiteral("Ebene%1 ").arg(e) + name;
        if (dienste.contains(name))
            ebene[e] = name;
    }
    void LayerEbene2Leeren() override {}
    void UmringZeichnen(const QString& umring) override { aufrufe << QStringLiteral("Umring ") + umring; }
    void PunktZeichnen(const QString& r, const QString& h) override { aufrufe << QStringLiteral("Punkt ") + r + ' ' + h; }
};
