/*
 * Remembers each code answer in a static table, which is emptied when a different `ggText`
 * arrives, as the answers hold for one catalogue only.
 */
#include "ggcode.h"

#include "common/katalog.h"

#include <QHash>

QString GGCode(const QString& art, int nummer, const QString& name, const QString& ggText)
{
    static QString text;
    static QHash<QString, QString> gemerkt;
    if (text != ggText) {
        text = ggText;
        gemerkt.clear();
    }
    const QString schlüssel = art + QLatin1Char('=') + QString::number(nummer) + QLatin1Char('=') + name;
    auto it = gemerkt.constFind(schlüssel);
    if (it != gemerkt.constEnd())
        return *it;
    QString w = ALKISPAZuordnung(art, nummer, QStringLiteral("="), name, ggText);
    // The default is remembered too, so an unknown key is searched only once.
    if (w.isEmpty())
        w = QStringLiteral("0000.0000");
    gemerkt.insert(schlüssel, w);
    return w;
}
