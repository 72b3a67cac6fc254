#include "platform/QtUi.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>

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

} // namespace

int QtUi::messageBox(const QString& text, const QString& caption, unsigned flags) {
    const unsigned type = flags & MB_TYPEMASK;
    QMessageBox box(iconFor(flags, type), caption.isEmpty() ? applicationCaption() : caption, text,
                    buttonsFor(type), QApplication::activeWindow());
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
    // A file opens through xdg-open, run as a process of its own so that its exit code can be read without
    // the window waiting: 3 (no tool found) and 4 (the opening failed) mean that no program took the file.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        reportUnopened(path);
        return false;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, path](int code, QProcess::ExitStatus status) {
                         if (status == QProcess::NormalExit && (code == 3 || code == 4)) reportUnopened(path);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, path](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         reportUnopened(path);
                         process->deleteLater();
                     });
    process->start(opener, {path});
    return true;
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
