#pragma once
// The page set-up every printed sheet of the program starts from: black lines of width 1,
// white fill, 10 pt, margins 80 / 60, form feed between pages, empty pages dropped.
#include "imaging/pdf/clspdf.h"

#include <QChar>
#include <QString>

inline void PDFGrundeinstellung(clsPDF& pdf, int zeilenJeSeite)
{
    pdf.setDrawColor(0);
    pdf.setDrawWidth(1);
    pdf.setDropBlankPages(true);
    pdf.setFillColor(16777215);
    pdf.setFillMode(-1);
    pdf.setFontSize(10);
    pdf.setLeftMargin(80);
    pdf.setLinesPerPage(zeilenJeSeite);
    pdf.setNewPageString(QString(QChar(12)));
    pdf.setTopMargin(60);
}
