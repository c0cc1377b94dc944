#pragma once
// The legend window: the legend picture of the service chosen in the map window, in a
// scrollable area. Modeless, owned by the map window; closing it clears the map's legend box.
#include <QDialog>
#include <functional>

class FormMap;
class QLabel;
class QScrollArea;

#include "map/kartenzustand.h"   // LegendeDienstIndex

class FormMapLegende : public QDialog
{
public:
    explicit FormMapLegende(FormMap* karte, QWidget* eltern = nullptr);
    // The service row of the map's service list (1-based; 0: none).
    int DienstZeile() const;
    void Form_Load();
    void Picture_ShowScrollbars();
    QScrollArea* picContainer;
    QLabel* imgPicture;
    // Closed (and so deleted when the event loop next may): not to be shown again.
    bool geschlossen = false;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    FormMap* karte;
};

// Connects the map window's legend box with the legend window.
void LegendeAnbinden(FormMap& karte);
