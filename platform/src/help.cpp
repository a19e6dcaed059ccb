// The help viewer: an HTML file beside the program, shown at a topic's anchor.
#include <QApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

#include "internal.h"
#include "platform/system.h"

namespace {

// Shows an HTML page in one reusable browser window, reports the location on show, closes the
// window, and switches the application's busy cursor. The first successful helpShow creates the
// browser in a function-local static, and later calls only load another address into it. helpClose
// destroys it, after which helpGetLocation fails until helpShow builds a new one.
std::unique_ptr<QTextBrowser>& viewer() {
    static std::unique_ptr<QTextBrowser> browser;
    return browser;
}

QString besideProgram(const QString& file) {
    if (QFileInfo(file).isAbsolute()) return file;
    char16_t program[4096];
    // If the program's path cannot be had, the relative name is returned and resolves against the
    // current directory.
    if (systemProgramPath(program, 4096) < 0) return file;
    return QFileInfo(QString::fromUtf16(program)).absolutePath() + QLatin1Char('/') + file;
}

} // namespace

using namespace platform;

PLATFORM_API int helpShow(const char16_t* file, const char16_t* topic) {
    if (file == nullptr || *file == 0 || !ensureUp() || !onUiThread()) return -1;
    const QString path = besideProgram(toQString(file));
    const QFileInfo info(path);
    // Checked before the browser is touched, so a missing file leaves the page already on show as
    // it was.
    if (!info.isFile() || !info.isReadable()) return -1;
    if (!viewer()) {
        viewer() = std::make_unique<QTextBrowser>();
        viewer()->setWindowTitle(QStringLiteral("Help"));
        viewer()->resize(480, 600);
    }
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    const QString anchor = toQString(topic);
    if (!anchor.isEmpty()) url.setFragment(anchor);
    viewer()->setSource(url);
    viewer()->show();
    viewer()->raise();
    return 0;
}

PLATFORM_API int helpGetLocation(char16_t* buffer, int capacity) {
    if (!viewer() || !viewer()->isVisible()) return -1;
    const QUrl url = viewer()->source();
    QString location = url.toLocalFile();
    if (url.hasFragment()) location += QLatin1Char('#') + url.fragment();
    return copyOut(location, buffer, capacity);
}

PLATFORM_API int helpClose() {
    if (!viewer()) return 0;
    viewer().reset();
    return 1;
}

PLATFORM_API int systemSetBusyCursor(int on) {
    if (!ensureUp() || !onUiThread()) return 0;
    // Qt stacks override cursors: two calls to switch on need two to switch off.
    if (on != 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    return 1;
}
