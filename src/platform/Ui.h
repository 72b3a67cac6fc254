#pragma once

#include "platform/Color.h"
#include "platform/Progress.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace platform {

// Message box styles and answers keep their Windows values.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

using ProgressFactory = std::function<std::unique_ptr<Progress>(QWidget* parent)>;

// The one door between the program and the person in front of it: message boxes, modal dialogs,
// file and colour pickers, documents and programs, process exit and progress windows.
class Ui {
public:
    virtual ~Ui() = default;

    virtual int messageBox(const QString& text, const QString& caption = QString(), unsigned flags = MB_OK) = 0;
    // Runs the dialog modally and returns its end code unchanged.
    virtual int runModal(QDialog& dialog) = 0;

    // File pickers return the empty text when cancelled. filter uses Qt's "Text (*.txt *.TXT)" form.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter) = 0;
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& directory,
                                      const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& path,
                                 const QString& filter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& directory) = 0;
    // A save-mode chooser that takes an existing file as well as a new name, without asking about
    // overwriting: the caller decides what either means. Test doubles answer from the save-name queue.
    virtual QString chooseFileName(QWidget* parent, const QString& caption, const QString& path,
                                   const QString& filter) {
        return saveFileName(parent, caption, path, filter);
    }
    // Lets the person pick a colour starting from color; false when cancelled.
    virtual bool chooseColor(QWidget* parent, ColorRef& color) = 0;

    // Opens a document (a file path, or an http, https or mailto link) with the program the desktop
    // associates with it.
    virtual bool openDocument(const QString& path) = 0;
    // Starts a program with an argument vector (never through a shell).
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Opens the file path, which the program wrote for the person, with program (its one argument)
    // without waiting for it, and watches how the program ends: when it does not start, or ends with 3
    // (xdg-open's "no tool found") or 4 ("the opening failed"), no program took the file and unopened
    // runs; without one the person reads "<path>\nwas written, but no program could open it.".
    // Test doubles record the program as started.
    virtual bool openFileWith(const QString& program, const QString& path,
                              std::function<void()> unopened = {}) {
        (void)unopened;
        return startProgram(program, {path});
    }
    // Ends the process. Test doubles record the code and return, so callers return right after it.
    virtual void exitProcess(int code) = 0;

    virtual std::unique_ptr<Progress> createProgress(QWidget* parent = nullptr) = 0;
};

// The Ui in use; a QtUi unless a test or the program installed another one.
Ui& ui();
// Installs ui (not owned) and returns the previous one; nullptr restores the default.
Ui* setUi(Ui* ui);

// The progress window the Qt Ui creates; the controls library installs its own at start-up.
void setProgressFactory(ProgressFactory factory);
std::unique_ptr<Progress> createDefaultProgress(QWidget* parent);

// The caption message boxes get when the caller names none.
QString applicationCaption();

} // namespace platform
