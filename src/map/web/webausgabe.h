#pragma once
// The output picture of the print menu, the Word extract and the image export from the web
// map levels: the print variant of the build (every used level asked once more at the
// picture's pixel size, each with its own service's login, corrected and laid together)
// for the map around the current centre at the current scale.
#include "map/ausgabebild.h"

class KartenEbenen;

class WebAusgabebild : public Ausgabebild
{
public:
    explicit WebAusgabebild(KartenEbenen& ebenen) : ebenen(ebenen) {}
    bool Erzeugen(QSize punkte, double bitmapFaktor, const QString& format, const QString& datei) override;

private:
    KartenEbenen& ebenen;
};
