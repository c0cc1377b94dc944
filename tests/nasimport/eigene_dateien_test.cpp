// A file the NAS window made is its own only while nothing but the program wrote it: the
// program's appends keep it so, one line of another writer between them makes it foreign for
// good, whatever the program appends afterwards.
#include "support/testhilfe.h"
#include "support/testordner.h"

#include "common/textdatei.h"
#include "nasimport/window/eigene_dateien.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(EigeneDateien, NurWasDasProgrammAlleinSchriebGehtMit)
{
    Testordner dir;
    const QString pfad = dir.filePath(QStringLiteral("f.xml.prn"));
    const struct
    {
        const char* name;
        bool fremdDazwischen;
    } fälle[] = {{"the program's appends alone", false}, {"another writer's line between them", true}};
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.name);
        QFile::remove(pfad);
        EigeneDateien eigene;
        ASSERT_TRUE(eigene.Anlegen(pfad));
        DateiAnhängen(pfad, QStringLiteral("10:00:00, Datei: \"f.xml\""));
        if (f.fremdDazwischen) {
            QFile a(pfad);
            ASSERT_TRUE(a.open(QIODevice::Append));
            ASSERT_EQ(a.write("fremd\r\n"), 7);
        }
        DateiAnhängen(pfad, QStringLiteral("10:00:01, ALKIS importiert..."));
        EXPECT_EQ(eigene.Entfernen(pfad), !f.fremdDazwischen);
        if (f.fremdDazwischen)
            EXPECT_EQ(Bytes(pfad), QByteArray("10:00:00, Datei: \"f.xml\"\r\nfremd\r\n10:00:01, ALKIS importiert...\r\n"));
        else
            EXPECT_FALSE(QFile::exists(pfad));
    }
}

}  // namespace
