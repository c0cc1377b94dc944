// Answer pages that name local files and devices (<img src="/dev/zero">, a picture on the
// disk, a named pipe): the information window, its text view and the map's own page show
// the text, and no file is ever opened. The pages are shown in a child process with a
// memory and time limit, so that a reader of /dev/zero would end the child, not the run.
#include <QAction>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "map/info/infoklick.h"
#include "map/web/formwebbrowser.h"

namespace {

// Runs `f` in a child process with at most 1 GB more address space than now and `sekunden`
// of time; answers its exit code (128 + signal when it was killed).
int ImKind(const std::function<int()>& f, int sekunden)
{
    long seiten = 0;
    std::ifstream("/proc/self/statm") >> seiten;
    const rlim_t jetzt = rlim_t(seiten) * rlim_t(sysconf(_SC_PAGESIZE));
    const pid_t p = fork();
    if (p == 0) {
        rlimit r{jetzt + (rlim_t(1) << 30), jetzt + (rlim_t(1) << 30)};
        setrlimit(RLIMIT_AS, &r);
        alarm(unsigned(sekunden));
        _exit(f());
    }
    int status = 0;
    waitpid(p, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True when the picture holds a pure red pixel (the colour of the local picture file).
bool Rot(const QImage& bild)
{
    const QImage b = bild.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) == qRgb(255, 0, 0))
                return true;
    return false;
}

TEST(InfoDokument, SeitenOeffnenKeineDatei)
{
    QTemporaryDir dir;
    const QString bildDatei = dir.filePath("rot.png");
    QImage rot(40, 40, QImage::Format_RGB32);
    rot.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(rot.save(bildDatei));
    const QString rohr = dir.filePath("rohr");
    ASSERT_EQ(::mkfifo(QFile::encodeName(rohr).constData(), 0600), 0);

    // Whoever opens the pipe for reading lets this writer in; the writer hangs up at once,
    // so a reader would see an empty file and go on.
    std::atomic<bool> stopp{false}, geöffnet{false};
    std::thread wache([&] {
        const QByteArray n = QFile::encodeName(rohr);
        while (!stopp) {
            const int fd = ::open(n.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                geöffnet = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const QString seite = "<p>Flurstück 12-0001</p><img src=\"/dev/zero\"><img src=\"file:///dev/zero\">"
                          "<img src=\"" + bildDatei + "\"><img src=\"file://" + bildDatei + "\"><img src=\"" + rohr +
                          "\"><link rel=stylesheet href=\"" + rohr + "\"><table background=\"/dev/zero\"><tr><td>x"
                          "</td></tr></table>";
    const int ergebnis = ImKind(
        [&] {
            FormWebBrowser b;
            b.SeiteSetzen(seite, 1);
            b.show();
            QCoreApplication::processEvents();
            if (!b.WebBrowser->toPlainText().contains(QStringLiteral("Flurstück 12-0001")))
                return 10;
            if (Rot(b.grab().toImage()))
                return 11;
            if (!b.WebBrowser->abgelehnt.contains("/dev/zero"))
                return 12;
            // The text view, by its toolbar button, and the print document.
            auto* knopf = qobject_cast<QToolButton*>(b.Coolbar1->widgetForAction(b.Coolbar1->findChild<QAction*>("WebText")));
            QTest::mouseClick(knopf, Qt::LeftButton);
            if (!b.WebBrowser->toPlainText().contains(QStringLiteral("Flurstück 12-0001")))
                return 13;
            QImage druck(400, 400, QImage::Format_RGB32);
            druck.fill(Qt::white);
            {
                QPainter maler(&druck);
                b.WebBrowser->document()->drawContents(&maler);
            }
            if (Rot(druck))
                return 14;
            // The map's own page.
            Infoseite s;
            s.setHtml(seite);
            s.resize(400, 300);
            s.show();
            QCoreApplication::processEvents();
            if (!s.toPlainText().contains(QStringLiteral("Flurstück 12-0001")) || Rot(s.grab().toImage()))
                return 15;
            return 0;
        },
        60);
    stopp = true;
    wache.join();
    EXPECT_EQ(ergebnis, 0);
    EXPECT_FALSE(geöffnet.load());
}

}  // namespace
