#pragma once

#include "support/ScriptedUi.h"

#include <csignal>
#include <memory>

namespace support {

// A progress window whose n-th step kills the process, as a kill in the middle of a long run does.
class KillAtStep : public platform::Progress {
public:
    explicit KillAtStep(int at) : m_at(at) {}
    void start(const QString&, int, int) override {}
    void setPos(int) override {}
    bool step() override {
        if (m_at > 0 && ++m_steps >= m_at) ::raise(SIGKILL);
        return true;
    }
    void setMessage(const QString&) override {}
    bool cancelled() const override { return false; }
    void finish() override {}

private:
    int m_at;
    int m_steps = 0;
};

// The Ui of a forked child that is killed at the n-th step of its window-th progress window (1-based);
// the progress windows before it run to their end.
class KillingUi : public ScriptedUi {
public:
    explicit KillingUi(int at, int window = 1) : m_at(at), m_window(window) { allowUnexpectedMessages(); }
    std::unique_ptr<platform::Progress> createProgress(QWidget*) override {
        return std::make_unique<KillAtStep>(++m_created == m_window ? m_at : 0);
    }

private:
    int m_at;
    int m_window;
    int m_created = 0;
};

} // namespace support
