// Every writer on a full disk: the disk fills inside the last bytes the writer buffers, and the good file
// that stood under the name is byte-identical afterwards, no temporary file is left, and the failure is
// said with the path; nothing failed is opened.
#include "DxfTestSupport.h"
#include "ExportAppFixture.h"

#include "controls/Listing.h"
#include "controls/ReportFile.h"
#include "export/DxfExport.h"
#include "export/DxfKind.h"
#include "mapview/GlobalMapperExport.h"
#include "support/FileSizeLimit.h"
#include "support/SystemText.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

using namespace exporttest;

namespace {

const QByteArray kGood("a good file that must survive\r\n");

class WholeWriters : public ExportAppFixture {
protected:
    void SetUp() override {
        ExportAppFixture::SetUp();
        mapexport::DxfKinds::Reset();
        m_app->m_texteditor = QCoreApplication::applicationFilePath();
        m_ui.allowUnexpectedMessages();
        m_view = emptyView();
        addCdpLine(m_view, QStringLiteral("L1"), 101, 40);
        const int line = addSpsLine(m_view, QStringLiteral("L1"));
        addSpsPoints(m_view.vR2D, line, 1, 101, 30);
        addSpsPoints(m_view.vS2D, line, 1, 101, 30);
        addWell(m_view, QStringLiteral("W-1"), 0);
    }
    void TearDown() override {
        mapexport::DxfKinds::Reset();
        ExportAppFixture::TearDown();
    }

    QString file(const char* name) const { return m_dir.file(QString::fromLatin1(name)); }
    QStringList files() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    void writeGood(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(kGood), kGood.size());
    }
    // What the person was told since the message count given.
    QString toldSince(std::size_t from) const {
        QString told;
        for (std::size_t i = from; i < m_ui.messages().size(); ++i)
            told += m_ui.messages()[i].text + QLatin1Char('\n');
        return told;
    }

    mapview::ViewState m_view;
};

struct WriterCase {
    const char* name;
    // The files the writer replaces, in the working directory.
    std::vector<const char*> outputs;
    // Runs the writer; what it said of a failure (its returned message and the boxes shown).
    std::function<QString()> write;
    // Files the writer makes beside its outputs that were not there before: a failed write leaves none.
    std::vector<const char*> fresh = {};
};

TEST_F(WholeWriters, AFullDiskLeavesTheGoodFileAndSaysSo) {
    const auto dxf = [this] {
        mapexport::DxfExport e(m_view);
        setMapPageDefaults(e, m_dir.path(), QStringLiteral("sheet"));
        e.MakeKinds();
        controls::ReportFile report(m_dir.file(e.ReportFileName()));
        if (!report.open()) return QStringLiteral("report open failed");
        e.WriteParameters(report);
        const mapexport::DxfExport::Result result = e.WriteDxfFile(&report);
        QString told = result.outcome == mapexport::DxfExport::Outcome::Created ? QString() : result.message;
        if (!report.close()) told += QLatin1Char('\n') + controls::ReportWriteError(report);
        return told;
    };
    const std::vector<WriterCase> cases = {
        {"KML",
         {"wells.kml"},
         [this] {
             mapexport::KmlWriter writer(m_view, eovParameters());
             const platform::Status saved = mapexport::KmlWriter::SaveDocument(
                 file("wells.kml"), [&writer](QIODevice& d) { return writer.WriteKmlFile(d); });
             return saved ? QString() : saved.message();
         }},
        {"DXF drawing and report", {"sheet_1765650000.dxf", "sheet_1765650000.txt"}, dxf},
        {"DXF drawing with a new report", {"sheet_1765650000.dxf"}, dxf, {"sheet_1765650000.txt"}},
        {"Global Mapper",
         {"Pannon_receivers.txt", "Pannon_sources.txt"},
         [this] {
             const platform::Status s =
                 mapview::GlobalMapperExport(m_view, {})
                     .writeFiles(file("Pannon_receivers.txt"), file("Pannon_sources.txt"));
             return s ? QString() : s.message();
         }},
        {"a listing",
         {"projects_naturalia_1.txt"},
         [this] {
             const std::size_t from = m_ui.messages().size();
             auto report = controls::OpenListing(*m_app, QStringLiteral("projects_naturalia_1.txt"),
                                                 QStringLiteral("Strange naturalia"));
             if (!report) return QStringLiteral("listing open failed");
             for (int i = 0; i < 100; ++i)
                 *report << QStringLiteral("line %1 with a strange naturalia\n").arg(i);
             controls::CloseListing(*m_app, *report, QStringLiteral("projects_naturalia_1.txt"));
             return toldSince(from);
         }},
        {"the chunked copy",
         {"copy.db"},
         [this] {
             const std::size_t from = m_ui.messages().size();
             m_app->CopyFileChunked(file("main.db"), file("copy.db"));
             return toldSince(from);
         }},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A run on room enough gives the size of each new file.
        ASSERT_EQ(c.write(), QString());
        qint64 smallest = -1;
        for (const char* name : c.outputs) {
            const qint64 size = QFileInfo(file(name)).size();
            ASSERT_GT(size, 100) << name;
            smallest = smallest < 0 ? size : std::min(smallest, size);
            writeGood(file(name));
        }
        for (const char* name : c.fresh)
            ASSERT_TRUE(QFile::remove(file(name))) << name;
        const QStringList before = files();
        const std::size_t shownBefore = m_ui.startedPrograms().size();
        // The disk fills 8 bytes before the end of the smallest file: inside the last buffered bytes.
        const int code = support::RunWithFileSizeLimit(smallest - 8, [&] {
            const QString told = c.write();
            // On room enough nothing is said, so what is said now is the failure, with the path.
            if (!told.contains(file(c.outputs.front()))) return 1;
            if (m_ui.startedPrograms().size() != shownBefore || !m_ui.openedDocuments().isEmpty()) return 2;
            // The system's reason, never a stand-in: the limit fails a write with EFBIG.
            if (told.contains(QStringLiteral("Unknown error"))) return 3;
            if (!told.contains(support::systemText(EFBIG))) return 4;
            return 0;
        });
        EXPECT_EQ(code, 0);
        for (const char* name : c.outputs)
            EXPECT_EQ(readFile(file(name)), kGood) << name;
        EXPECT_EQ(files(), before);
    }
}

} // namespace
