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
#include <utility>
#include <vector>

namespace support {

// A map view that keeps what the windows hand it: the request lists as they stood at each reload, the
// crossing hand-overs, the screen clears, the deleted lines and the switches set. By default it loads every
// kind and lists crossings; a test narrows that.
class RecordingView : public app::View {
public:
    enum Loads { LoadsEverything, LoadsNothing };
    explicit RecordingView(QString workingDirectory = QString(), Loads loads = LoadsEverything)
        : m_workingDirectory(std::move(workingDirectory)) {
        if (loads == LoadsEverything)
            for (int k = 0; k <= int(app::ObjectKind::Profiles); ++k)
                loadable.insert(app::ObjectKind(k));
    }

    QWidget* widget() override { return &m_widget; }
    app::DisplayRequests& requests() override { return m_requests; }
    bool ReloadDisplayedObjects() override {
        ++reloads;
        reloaded.push_back(m_requests);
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
    bool canListCrossings() const override { return crossings; }
    bool canLoad(app::ObjectKind kind) const override { return loadable.count(kind) > 0; }
    void OnClearScreen() override { ++clears; }
    void LinesDeleted(const std::vector<std::int64_t>& lineIds) override { deletedLines.push_back(lineIds); }
    void SetSwitch(app::ViewSwitch which, int value) override {
        if (which == app::ViewSwitch::WellNames) wellNames = value;
    }
    int Switch(app::ViewSwitch which) const override {
        return which == app::ViewSwitch::WellNames ? wellNames : 0;
    }

    std::set<app::ObjectKind> loadable;
    bool crossings = true;
    bool reloadAnswer = true;
    int reloads = 0;
    int clears = 0;
    int wellNames = 0;
    std::vector<app::DisplayRequests> reloaded;
    // The last reload's lines, wells and (line, acquired line) pairs.
    std::vector<std::int64_t> reloadedLines;
    std::vector<std::int64_t> reloadedWells;
    std::vector<std::pair<std::int64_t, std::int64_t>> reloadedSpsLines;
    // The lines of each deletion the windows reported.
    std::vector<std::vector<std::int64_t>> deletedLines;
    QStringList crossingTitles;
    QList<QByteArray> handOvers;

private:
    QString m_workingDirectory;
    QWidget m_widget;
    app::DisplayRequests m_requests;
};

} // namespace support
