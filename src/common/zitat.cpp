#include "common/zitat.h"

#include <algorithm>

namespace {

bool Unsichtbar(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

QString Referenz(char32_t c)
{
    return QStringLiteral("&#x") + QString::number(c, 16).toUpper() + QLatin1Char(';');
}

// The escaped text of at most `länge` characters; *ganz tells whether all of it fit.
QString Kürzen(QStringView text, qsizetype länge, bool* ganz)
{
    QString aus;
    aus.reserve(std::min(text.size(), länge) + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // A pair of surrogates is one character; a lone half stands for itself.
        const bool paar = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = paar ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const qsizetype breite = paar ? 2 : 1;
        if (Unsichtbar(code)) {
            const QString r = Referenz(code);
            if (aus.size() + r.size() > länge)
                break;
            aus += r;
        } else {
            if (aus.size() + breite > länge)
                break;
            aus += text.mid(i, breite);
        }
        i += breite;
    }
    *ganz = i == text.size();
    return aus;
}

qsizetype Zeichen(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

}  // namespace

QString ProtokollText(QStringView text, qsizetype länge, bool* ganz)
{
    bool alles = false;
    const QString t = Kürzen(text, länge, &alles);
    if (ganz)
        *ganz = alles;
    return t;
}

QString Zitat(QStringView text, qsizetype länge)
{
    bool ganz = false;
    const QString t = Kürzen(text, länge, &ganz);
    if (ganz)
        return QLatin1Char('"') + t + QLatin1Char('"');
    return QLatin1Char('"') + t + QStringLiteral("\"... (") + QString::number(Zeichen(text)) +
           QStringLiteral(" Zeichen, gekürzt)");
}
