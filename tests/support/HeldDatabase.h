#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace support {

// Another program (Python's sqlite3) holding a database file inside a transaction of the given kind
// ("IMMEDIATE": others may read but not write; "EXCLUSIVE": not even read) until it is let go, or, with
// heldMs, for that long only (as a colleague's short write holds it).
class HeldDatabase {
public:
    HeldDatabase(const QString& path, const QString& kind, int heldMs = -1) {
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral("-c"),
                         QStringLiteral("import sqlite3, sys, time\n"
                                        "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                        "c.execute('BEGIN ' + sys.argv[2])\n"
                                        "print('held', flush=True)\n"
                                        "if int(sys.argv[3]) >= 0:\n"
                                        "    time.sleep(int(sys.argv[3]) / 1000.0)\n"
                                        "    c.execute('ROLLBACK')\n"
                                        "sys.stdin.read()\n"
                                        "if c.in_transaction:\n"
                                        "    c.execute('ROLLBACK')\n"),
                         path, kind, QString::number(heldMs)});
        QByteArray said;
        while (!said.contains("held") && m_process.waitForReadyRead(30000))
            said += m_process.readAllStandardOutput();
        m_held = said.contains("held");
    }
    ~HeldDatabase() { release(); }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    bool held() const { return m_held; }
    void release() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
    bool m_held = false;
};

} // namespace support
