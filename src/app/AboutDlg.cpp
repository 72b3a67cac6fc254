/*
 * Builds the about box and fills it from the main database. The constructor lays out captions with
 * empty value labels, and OnInitDialog runs three one-value queries before it writes anything into
 * them. The two halves meet only through the label's object name, which is the field's id in
 * decimal: addField sets it, and fieldText and OnInitDialog search for it. OnInitDialog therefore
 * has to run after construction and before the dialog is shown.
 */
#include "app/AboutDlg.h"

#include "app/zelmorApp.h"
#include "db/Factory.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("About zelmor"));

    auto* icon = new QLabel(this);
    // Without a window icon the pixmap would be empty, so the style's computer icon stands in.
    const QIcon programIcon = QApplication::windowIcon().isNull()
                                  ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                  : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* title = new QLabel(QStringLiteral("zelmor - Seismic Database System"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    addField(grid, 0, QStringLiteral("version:"), IDC_VERSION);
    addField(grid, 1, QStringLiteral("built:"), IDC_BUILT);
    addField(grid, 2, QStringLiteral("database:"), IDC_DATABASE);
    addField(grid, 3, QStringLiteral("user version:"), IDC_USER_VERSION);
    addField(grid, 4, QStringLiteral("sqlite library version:"), IDC_SQLITE_VERSION);
    addField(grid, 5, QStringLiteral("sqlite source ID:"), IDC_SQLITE_SOURCE_ID);

    auto* credits =
        new QLabel(QStringLiteral("Inventory of seismic processing and acquisition data, with its map.\n"
                                  "Built with Qt and SQLite."),
                   this);
    // Disabling the label only greys the credits; there is nothing in it to operate.
    credits->setEnabled(false);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(platform::IDOK); });

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addLayout(grid);
    text->addWidget(credits);

    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
}

// Defined here and not in the header because the header only forward-declares CSqliteDBRecordSet,
// and the unique_ptr needs the complete type to delete it.
CAboutDlg::~CAboutDlg() = default;

// Every label gets the dialog as its parent at once, since the grid is not yet installed in a
// layout of the dialog when the rows are added. The id becomes the object name: IDC_VERSION is
// found again as "1010", so two fields must not share an id.
QLabel* CAboutDlg::addField(QGridLayout* grid, int row, const QString& caption, int id) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    auto* field = new QLabel(this);
    field->setObjectName(QString::number(id));
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(field, row, 1);
    return field;
}

// An id without a label gives an empty string, the same answer as a field that has not been
// filled.
QString CAboutDlg::fieldText(int id) const {
    const auto* field = findChild<QLabel*>(QString::number(id));
    return field ? field->text() : QString();
}

bool CAboutDlg::OnInitDialog() {
    m_query = db::CreateRecordSet();
    if (!m_app.m_mainDb) {
        platform::ui().messageBox(QStringLiteral("SELECT sqlite_source_id()\nDatabase not connected"));
        return false;
    }
    struct Step {
        const char* sql;
        QString* value;
    };
    const Step steps[] = {
        {"SELECT sqlite_source_id()", &m_sqliteSourceId},
        {"SELECT sqlite_version()", &m_sqliteVersion},
        {"PRAGMA user_version", &m_userVersion},
    };
    // The values go into the members first and the labels are written after the loop, so a failure
    // at any step leaves the box without a partly filled set of fields.
    for (const Step& step : steps) {
        const QString sql = QString::fromLatin1(step.sql);
        // A query that succeeds without a row counts as a failure too, because GetItem(0) below
        // needs a current row.
        if (m_query->Query(sql, *m_app.m_mainDb) != CSqliteDBRecordSet::SRS_OK ||
            m_query->GetRowCount() == 0) {
            platform::ui().messageBox(QStringLiteral("%1\n%2").arg(sql, m_query->m_errorText));
            return false;
        }
        *step.value = m_query->GetItem(0);
    }
    m_database = m_app.m_seismicDatabase;
    m_version = QString::fromLatin1(CzelmorApp::kVersion);

    // An id that has no label is skipped silently.
    auto set = [this](int id, const QString& text) {
        if (auto* field = findChild<QLabel*>(QString::number(id))) field->setText(text);
    };
    set(IDC_VERSION, m_version);
    set(IDC_USER_VERSION, m_userVersion);
    set(IDC_BUILT, m_app.m_buildDate);
    set(IDC_SQLITE_VERSION, m_sqliteVersion);
    set(IDC_SQLITE_SOURCE_ID, m_sqliteSourceId.left(kSourceIdLength));
    set(IDC_DATABASE, m_database);
    return true;
}

// Qt routes Esc and the window's close button here; the override makes them end with the
// platform's cancel code, to match the platform code that the OK button passes to done().
void CAboutDlg::reject() {
    done(platform::IDCANCEL);
}

#include "moc_AboutDlg.cpp"
