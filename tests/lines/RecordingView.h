#pragma once

#include "app/View.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <set>
#include <vector>

namespace linestest {

// A map view that keeps what the lines windows hand it: the request lists as they stood at each reload,
// the crossing hand-overs, the profiles asked for and the switches set. What it can load is set by the test.
class RecordingView : public app::View {
public:
    explicit RecordingView(QString workingDirectory) : m_workingDirectory(std::move(workingDirectory)) {}

    QWidget* widget() override { return &m_widget; }
    app::DisplayRequests& requests() override { return m_requests; }
    bool ReloadDisplayedObjects() override {
        ++reloads;
        reloadedLines = m_requests.m_lineIdsToDisplay;
        reloadedWells = m_requests.m_wellIdsToDisplay;
        reloadedSpsLines.clear();
        for (const app::SpsLineRequest& r : m_requests.m_spsLinesToDisplay)
            reloadedSpsLines.emplace_back(r.lineId, r.alineId);
        return reloadAnswer;
    }
    void ListLineCrossings(const QString& title) override {
        crossingTitles.append(title);
        QFile file(QDir(m_workingDirectory).filePath(QString::fromLatin1(app::kCrossingsHandOverFile)));
        handOvers.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    bool canListCrossings() const override { return true; }
    bool canLoad(app::ObjectKind kind) const override { return loadable.count(kind) > 0; }
    void OnClearScreen() override { ++clears; }
    void SetSwitch(app::ViewSwitch which, int value) override {
        if (which == app::ViewSwitch::WellNames) wellNames = value;
    }
    int Switch(app::ViewSwitch which) const override {
        return which == app::ViewSwitch::WellNames ? wellNames : 0;
    }

    std::set<app::ObjectKind> loadable;
    bool reloadAnswer = true;
    int reloads = 0;
    int clears = 0;
    int wellNames = 0;
    std::vector<std::int64_t> reloadedLines;
    std::vector<std::int64_t> reloadedWells;
    std::vector<std::pair<std::int64_t, std::int64_t>> reloadedSpsLines;
    QStringList crossingTitles;
    QList<QByteArray> handOvers;

private:
    QString m_workingDirectory;
    QWidget m_widget;
    app::DisplayRequests m_requests;
};

} // namespace linestest
