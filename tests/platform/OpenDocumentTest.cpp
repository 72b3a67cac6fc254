// Opening a written file through the desktop's opener, whose exit code tells whether a program took it.
#include "platform/QtUi.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

// An opener of our own first on PATH: it notes its argument and ends with the given code.
class OpenDocument : public ::testing::Test {
protected:
    void SetUp() override {
        m_path.emplace("PATH", (m_dir.path().toLocal8Bit() + ':' + qgetenv("PATH")).constData());
        m_written = m_dir.file(QStringLiteral("north lines.kml"));
        QFile file(m_written);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void TearDown() override { m_path.reset(); }

    void opener(int exitCode) {
        const QString script = m_dir.file(QStringLiteral("xdg-open"));
        QFile::remove(script);
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                       .arg(m_dir.file(QStringLiteral("opened")))
                       .arg(exitCode)
                       .toLocal8Bit());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(m_dir.file(QStringLiteral("opened")));
    }
    // Lets events run until the opener has noted its argument and a little after, so its end is handled.
    QByteArray waitForOpener() {
        const QString noted = m_dir.file(QStringLiteral("opened"));
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(noted) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QDeadlineTimer settle(500);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QFile file(noted);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    support::TempDir m_dir;
    std::optional<support::ScopedEnv> m_path;
    QString m_written;
};

TEST_F(OpenDocument, NoProgramForTheFileIsSaidWithItsPathWithoutWaiting) {
    for (const int code : {3, 4}) {
        opener(code);
        support::ScriptedUi scripted;
        scripted.expectMessage(m_written + QStringLiteral("\nwas written, but no program could open it."));
        platform::QtUi ui;
        EXPECT_TRUE(ui.openDocument(m_written)) << code;
        EXPECT_TRUE(scripted.messages().empty()) << "the call does not wait for the opener";
        EXPECT_EQ(waitForOpener(), m_written.toLocal8Bit()) << code;
        EXPECT_EQ(scripted.messageTexts(),
                  QStringList{m_written + QStringLiteral("\nwas written, but no program could open it.")});
    }
}

TEST_F(OpenDocument, AnOpenedFileSaysNothing) {
    for (const int code : {0, 1, 2}) {
        opener(code);
        support::ScriptedUi scripted;
        platform::QtUi ui;
        EXPECT_TRUE(ui.openDocument(m_written));
        EXPECT_EQ(waitForOpener(), m_written.toLocal8Bit());
        EXPECT_TRUE(scripted.messages().empty()) << code;
    }
}

TEST_F(OpenDocument, AProgramGivenByNameEndsTheSameWay) {
    const QString unopened = m_written + QStringLiteral("\nwas written, but no program could open it.");
    {
        // The opener of the settings, started by its path, ends finding no program for the file.
        opener(3);
        support::ScriptedUi scripted;
        scripted.expectMessage(unopened);
        platform::QtUi ui;
        EXPECT_TRUE(ui.openFileWith(m_dir.file(QStringLiteral("xdg-open")), m_written));
        EXPECT_EQ(waitForOpener(), m_written.toLocal8Bit());
        EXPECT_EQ(scripted.messageTexts(), QStringList{unopened});
    }
    {
        // A program that cannot start is said at once.
        support::ScriptedUi scripted;
        scripted.expectMessage(unopened);
        platform::QtUi ui;
        EXPECT_FALSE(ui.openFileWith(m_dir.file(QStringLiteral("no such editor")), m_written));
        EXPECT_EQ(scripted.messageTexts(), QStringList{unopened});
    }
    {
        // The caller's own answer replaces the message.
        opener(4);
        support::ScriptedUi scripted;
        platform::QtUi ui;
        int answered = 0;
        EXPECT_TRUE(
            ui.openFileWith(m_dir.file(QStringLiteral("xdg-open")), m_written, [&answered] { ++answered; }));
        EXPECT_EQ(waitForOpener(), m_written.toLocal8Bit());
        EXPECT_EQ(answered, 1);
        EXPECT_TRUE(scripted.messages().empty());
    }
}

} // namespace
