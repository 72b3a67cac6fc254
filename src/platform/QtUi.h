#pragma once

#include "platform/Ui.h"

namespace platform {

// The Ui of the running program, on Qt widgets.
class QtUi : public Ui {
public:
    int messageBox(const QString& text, const QString& caption, unsigned flags) override;
    int runModal(QDialog& dialog) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                         const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& directory,
                              const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& path,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& directory) override;
    QString chooseFileName(QWidget* parent, const QString& caption, const QString& path,
                           const QString& filter) override;
    bool chooseColor(QWidget* parent, ColorRef& color) override;
    // A local file opens through xdg-open without waiting for it; when no program could open the file,
    // the Ui in use says so: "<path>\nwas written, but no program could open it.".
    bool openDocument(const QString& path) override;
    // The program runs in a session of its own and stays open when this program ends.
    bool openFileWith(const QString& program, const QString& path, std::function<void()> unopened = {}) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void exitProcess(int code) override;
    std::unique_ptr<Progress> createProgress(QWidget* parent) override;

private:
    static void reportUnopened(const QString& path);
};

} // namespace platform
