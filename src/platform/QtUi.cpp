#include "platform/QtUi.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

Ui* g_ui = nullptr;
ProgressFactory g_progressFactory;

QMessageBox::StandardButtons buttonsFor(unsigned type) {
    switch (type) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconFor(unsigned flags, unsigned type) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        // A plain OK box carries the exclamation icon, as the original message boxes did.
        return type == MB_OK ? QMessageBox::Warning : QMessageBox::NoIcon;
    }
}

// The visible window that stays on top of the others (a job's progress window), the modal one first;
// none when there is no such window.
QWidget* windowOnTop() {
    const auto onTop = [](const QWidget* w) {
        return w && w->isWindow() && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    };
    if (QWidget* modal = QApplication::activeModalWidget(); onTop(modal)) return modal;
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (onTop(w)) found = w;
    return found;
}

int answerFor(int button, unsigned type) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        // Closing the box answers Cancel where there is one, otherwise the only button.
        return (type == MB_OK) ? IDOK : (type == MB_YESNO ? IDNO : IDCANCEL);
    }
}

// Closes every descriptor from 3 up but keep, so that the started program holds no database file open.
void closeInheritedDescriptors(int keep, long maxFd) {
#ifdef SYS_close_range
    const bool below = keep <= 3 || syscall(SYS_close_range, 3U, unsigned(keep - 1), 0U) == 0;
    if (below && syscall(SYS_close_range, unsigned(keep + 1), ~0U, 0U) == 0) return;
#endif
    for (long fd = 3; fd < maxFd; ++fd)
        if (fd != keep) close(int(fd));
}

// Starts program with arguments in a session of its own, so that it stays open when this program ends,
// and calls ended with its exit code once it has ended (-1 after a signal). False when it could not
// start. The end is polled: a QProcess would kill a program still open when this one ends.
bool startWatched(const QString& program, const QStringList& arguments, std::function<void(int)> ended) {
    // Everything the child needs is made before the fork; after it only async-signal-safe calls run.
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& argument : arguments) bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    const long maxFd = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    // The exec failure travels through a pipe that a successful exec closes.
    int failure[2];
    if (pipe2(failure, O_CLOEXEC) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(failure[0]);
        close(failure[1]);
        return false;
    }
    if (pid == 0) {
        setsid();
        closeInheritedDescriptors(failure[1], maxFd);
        execv(argv[0], argv.data());
        const int error = errno;
        if (write(failure[1], &error, sizeof error) < 0) _exit(127);
        _exit(127);
    }
    close(failure[1]);
    int error = 0;
    ssize_t got = 0;
    do
        got = read(failure[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(failure[0]);
    if (got > 0) {
        waitpid(pid, nullptr, 0);
        return false;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return true;
    auto* timer = new QTimer(application);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, ended = std::move(ended)] {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == 0) {
            // Openers end at once; an editor may stay for hours, looked at four times a second.
            timer->setInterval(std::min(timer->interval() * 2, 250));
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (done == pid) ended(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    });
    timer->start();
    return true;
}

} // namespace

int QtUi::messageBox(const QString& text, const QString& caption, unsigned flags) {
    const unsigned type = flags & MB_TYPEMASK;
    QWidget* above = windowOnTop();
    QMessageBox box(iconFor(flags, type), caption.isEmpty() ? applicationCaption() : caption, text,
                    buttonsFor(type), above ? above : QApplication::activeWindow());
    // A box under a job's window that stays on top would hide its text and buttons: it goes over it.
    if (above) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const int button = box.exec();
    return answerFor(button, type);
}

int QtUi::runModal(QDialog& dialog) { return dialog.exec(); }

QString QtUi::openFileName(QWidget* parent, const QString& caption, const QString& directory,
                           const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QStringList QtUi::openFileNames(QWidget* parent, const QString& caption, const QString& directory,
                                const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, directory, filter);
}

QString QtUi::saveFileName(QWidget* parent, const QString& caption, const QString& path,
                           const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString QtUi::chooseFileName(QWidget* parent, const QString& caption, const QString& path,
                             const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, path, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtUi::existingDirectory(QWidget* parent, const QString& caption, const QString& directory) {
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

bool QtUi::chooseColor(QWidget* parent, ColorRef& color) {
    const QColor chosen = QColorDialog::getColor(toQColor(color), parent);
    if (!chosen.isValid())
        return false;
    color = fromQColor(chosen);
    return true;
}

bool QtUi::openDocument(const QString& path) {
    // Web pages and e-mail addresses open as links; everything else is a file on this machine.
    const QUrl link(path, QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return QDesktopServices::openUrl(link);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        reportUnopened(path);
        return false;
    }
    return openFileWith(opener, path);
}

bool QtUi::openFileWith(const QString& program, const QString& path, std::function<void()> unopened) {
    if (!unopened) unopened = [path] { reportUnopened(path); };
    // 3 and 4 are the opener's "no program took the file"; an editor that ends otherwise had the file.
    const bool started = startWatched(program, {path}, [unopened](int code) {
        if (code == 3 || code == 4) unopened();
    });
    if (!started) unopened();
    return started;
}

void QtUi::reportUnopened(const QString& path) {
    // Through the Ui in use, so that a test or another front end sees the message.
    ui().messageBox(QStringLiteral("%1\nwas written, but no program could open it.").arg(path));
}

bool QtUi::startProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

void QtUi::exitProcess(int code) { std::exit(code); }

std::unique_ptr<Progress> QtUi::createProgress(QWidget* parent) { return createDefaultProgress(parent); }

Ui& ui() {
    static QtUi qtUi;
    return g_ui ? *g_ui : qtUi;
}

Ui* setUi(Ui* ui) {
    Ui* previous = g_ui;
    g_ui = ui;
    return previous;
}

void setProgressFactory(ProgressFactory factory) { g_progressFactory = std::move(factory); }

std::unique_ptr<Progress> createDefaultProgress(QWidget* parent) {
    if (g_progressFactory)
        return g_progressFactory(parent);
    return std::make_unique<NullProgress>();
}

QString applicationCaption() { return QStringLiteral("zelmor"); }

} // namespace platform
