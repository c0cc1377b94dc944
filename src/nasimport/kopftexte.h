#pragma once
// The head of the NAS window: a delivery's request number and its horizontal reference
// system, words of the delivery, each escaped so that a control or bidi character of the
// file shows as its reference and one shown head stands for one delivery.
#include <QString>

// "AntragsNr.: 2024-0815"; a number longer than `länge` characters says its cut.
QString AntragKopfText(const QString& antragsnummer, qsizetype länge = 80);
// "System: ETRS89_UTM33, EPSG: 25833 , MKZ: 33".
QString SystemKopfText(const QString& lage, const QString& epsg, const QString& zone);
