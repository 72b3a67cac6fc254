#pragma once

#include "app/View.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <set>

namespace support {

// A map view that keeps what the windows hand it: the request lists as they stood at each reload and the
// crossing hand-overs. By default it loads every kind and lists crossings; a test narrows that.
class RecordingView : public app::View {
public:
    explicit RecordingView(QString workingDirectory) : m_workingDirectory(std::move(workingDirectory)) {
        for (int k = 0; k <= int(app::ObjectKind::Profiles); ++k)
            loadable.insert(app::ObjectKind(k));
    }

    QWidget* widget() override { return &m_widget; }
    app::DisplayRequests& requests() override { return m_requests; }
    bool ReloadDisplayedObjects() override {
        ++reloads;
        reloaded.push_back(m_requests);
        return reloadAnswer;
    }
    void ListLineCrossings(const QString& title) override {
        crossingTitles.append(title);
        QFile file(QDir(m_workingDirectory).filePath(QString::fromLatin1(app::kCrossingsHandOverFile)));
        handOvers.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    bool canListCrossings() const override { return crossings; }
    bool canLoad(app::ObjectKind kind) const override { return loadable.count(kind) > 0; }

    std::set<app::ObjectKind> loadable;
    bool crossings = true;
    bool reloadAnswer = true;
    int reloads = 0;
    std::vector<app::DisplayRequests> reloaded;
    QStringList crossingTitles;
    QList<QByteArray> handOvers;

private:
    QString m_workingDirectory;
    QWidget m_widget;
    app::DisplayRequests m_requests;
};

} // namespace support
