#pragma once

#include <QString>

namespace platform {

// Progress of a long job, with a way to cancel it. The progress window implements it; tests record it.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void start(const QString& title, int lower, int upper) = 0;
    // A new range for the next part of the job, the bar at its lower end; the title stays. A progress that
    // shows no bar may ignore it.
    virtual void setRange(int lower, int upper) {
        static_cast<void>(lower);
        static_cast<void>(upper);
    }
    virtual void setPos(int pos) = 0;
    // Advances one step; false once the job was cancelled.
    virtual bool step() = 0;
    virtual void setMessage(const QString& text) = 0;
    virtual bool cancelled() const = 0;
    virtual void finish() = 0;
};

// Progress that shows nothing and is never cancelled.
class NullProgress : public Progress {
public:
    void start(const QString&, int, int) override {}
    void setPos(int) override {}
    bool step() override { return true; }
    void setMessage(const QString&) override {}
    bool cancelled() const override { return false; }
    void finish() override {}
};

} // namespace platform
