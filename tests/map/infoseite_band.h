#pragma once
// The lines of a shown information page: those of the program's band (its colour) and the
// others, each in order.
#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <utility>

#include "map/info/infodokument.h"

inline std::pair<QStringList, QStringList> BandUndAntworten(const QTextDocument& d)
{
    QStringList band, sonst;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        if (b.text().isEmpty())
            continue;
        QTextTable* t = QTextCursor(b).currentTable();
        (t && t->format().background().color() == QColor(InfoKopfFarbe) ? band : sonst) << b.text();
    }
    return {band, sonst};
}
