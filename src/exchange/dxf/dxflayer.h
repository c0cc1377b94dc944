#pragma once
// The DXF layer of a GRAFBAT object code ("Ebene.Art", for example "0011.0001").
#include <QString>

// The layer name by Ebene (and, under Ebene 81, by Art); the empty text for an Ebene without
// a layer of its own (the entity writers put such records on layer "0"). Both parts are read
// as whole numbers before any test: a part that is missing, not a whole number or outside
// the 32-bit range throws DXFFehler.
QString DXFLayerAusObjektart(const QString& code);
