#pragma once
// The WMS 1.1.1 GetMap request of a map level, its disk-cache file, the print variant of
// the request, the capabilities request and the source notice of the services shown.
// Every value is percent-encoded item by item (the "," between items stays), so that a
// layer or style name cannot change the query.
#include <QString>

// One row of the service list as the map reads it.
struct WebDienst
{
    int zeile = 0;             // its row in the service list (from 1); 0 = none
    QString name;              // Web-Service
    QString url;               // URL (may already hold "?")
    QString getCapabilities;   // GetCapabilities
    QString layer;             // Layer: "name~title" items joined by "}{"
    QString layerAuswahl;      // LayerAuswahl: "true"/"false" joined by ","
    QString style;             // Style
    bool vStyle = false;       // vStyle
    QString format;            // Format ("png", "jpeg"; empty: png)
    bool transparenz = false;  // Transparenz
    QString mapLizenz;         // MapLizenz
    QString urlLegende;        // URL-Legende
    QString maßstab;           // Maßstab
    bool zugang = false;       // Zugang
    QString zugangKey;         // ZugangKey
};

// A "," list with every item percent-encoded and the commas kept.
QString ListeKodieren(const QString& liste);
// "?" or "&" after the base address.
QString AnfrageTrenner(const QString& basis);
// The layer names of the ticked layers, joined by ",".
QString DienstLayer(const WebDienst& d);
// The format word, "png" when empty.
QString DienstFormat(const WebDienst& d);

// The GetMap request of the map build.
QString GetMapAnfrage(const WebDienst& d, const QString& epsg, const QString& bbox, const QString& breite,
                      const QString& höhe);
// The print request: "SERVICE=WMS&" first, no node part, the size times the print factor
// (whole numbers, halves to even), and the given style (level 3 passes an empty one).
QString DruckAnfrage(const WebDienst& d, const QString& epsg, const QString& bbox, double breite, double höhe,
                     double druckFaktor, const QString& style);
// The capabilities request shown in the map window.
QString CapabilitiesAnfrage(const WebDienst& d);

// The cache file of a level's answer in `arbeitsordner` (with its trailing "/"): a readable
// prefix of the request's parts ("?", "/", ":", ".", "," dropped, "adv_alkis" dropped)
// followed by a hash of the whole request and of the parts, so that two requests never
// share a file; the name stays within 255 bytes. Only the name is changed, never the folder.
QString CacheDatei(int ebene, const WebDienst& d, const QString& arbeitsordner, const QString& txtEPSG,
                   const QString& bbox, const QString& breite, const QString& höhe,
                   const QString& bitmapFaktor, const QString& anfrage);

// One source notice: "A (year)" or "A (year), B" for "A;B".
QString QuellenangabeForm(const QString& lizenz, const QString& jahr);
// The notice of the three levels: level 2 and 3 added when not empty and not equal to
// level 1's (empty texts for levels not shown).
QString Quellenangabe(const QString& liz1, const QString& liz2, const QString& liz3, const QString& jahr);
