#pragma once
// The real map window behind the tile window's view of it, and the registration of the
// tile window as the map's "Map-Kacheln" (`btnMapKacheln`).
#include <functional>

#include "output/kachel_karte.h"

class FormMap;

class KachelKarteFormMap : public KachelKarte
{
public:
    explicit KachelKarteFormMap(FormMap& map) : map(map) {}
    FormMap& Map() { return map; }

    int WMSEbene1Position() const override;
    void WMSEbene1Wählen(int position, const QString& layer) override;
    bool AutoZeichnen() const override;
    void MapLoad() override;
    bool Plotbox() const override;
    QSizeF DruckBildGröße() const override;
    QString BitmapFaktor() const override;
    QString ScreenDpi() const override;
    QString Maßstabsbox() const override;
    void MaßstabsboxSetzen(const QString& text) override;
    void MaßstabAnwenden(const QString& text) override;
    QString Referenzbox() const override;
    void ReferenzboxSetzen(const QString& text) override;
    void ReferenzAnwenden(const QString& text) override;
    void FensterSetzen(double x1, double y1, double x2, double y2) override;
    void BitteWarten(bool zeigen, const QString& text) override;
    QImage& Schwenkbild() override;
    void SchwenkbildLeeren() override;
    void SchwenkbildZeigen() override;

    // The inner size of the print picture while a paper format is chosen; the map picture's
    // size until the printed output provides one.
    static inline std::function<QSizeF(FormMap&)> DruckBild;

private:
    FormMap& map;
};

// Makes "Map-Kacheln" of the map's tools open the tile window (one instance, owned by the
// map window, hidden when the map closes) and hands the map's clicks to its edit mode.
void KachelnAnbinden();

class FormMapsLoad;
// The tile window when it exists (nullptr before the first "Map-Kacheln").
FormMapsLoad* KachelfensterWennVorhanden();
