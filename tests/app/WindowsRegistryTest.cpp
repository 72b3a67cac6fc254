#include "app/EditorRequests.h"
#include "app/Windows.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

namespace {

// Fields of a question nobody in the program asks.
struct UnaskedFields {
    int value = 0;
};

TEST(WindowsRegistry, AProvidedRunnerRunsWithItsFieldsAndOthersStayUnavailable) {
    app::Windows::reset();
    EXPECT_FALSE(app::Windows::has<app::ProjectionQuestionFields>());
    app::Windows::provide<app::ProjectionQuestionFields>(
        [](QWidget* parent, app::ProjectionQuestionFields& fields) {
            EXPECT_EQ(parent, nullptr);
            EXPECT_EQ(fields.objectName, QStringLiteral("L-1"));
            fields.choice = 3;
            return int(platform::IDOK);
        });
    app::ProjectionQuestionFields fields;
    fields.objectName = QStringLiteral("L-1");
    EXPECT_TRUE(app::Windows::has<app::ProjectionQuestionFields>());
    EXPECT_EQ(app::Windows::run(nullptr, fields), platform::IDOK);
    EXPECT_EQ(fields.choice, 3);

    // Keyed by type: fields of the same shape are a different seam.
    EXPECT_FALSE(app::Windows::has<app::CdpImportFields>());
    EXPECT_FALSE(app::Windows::has<UnaskedFields>());
    UnaskedFields unasked;
    EXPECT_EQ(app::Windows::run(nullptr, unasked), platform::IDCANCEL);
    app::CdpImportFields cdp;
    EXPECT_EQ(app::Windows::run(nullptr, cdp), platform::IDCANCEL);

    // An empty runner withdraws the seam; reset forgets every one.
    app::Windows::provide<app::ProjectionQuestionFields>({});
    EXPECT_FALSE(app::Windows::has<app::ProjectionQuestionFields>());
    app::Windows::provide<UnaskedFields>([](QWidget*, UnaskedFields& f) { return ++f.value; });
    EXPECT_EQ(app::Windows::run(nullptr, unasked), 1);
    app::Windows::reset();
    EXPECT_FALSE(app::Windows::has<UnaskedFields>());
}

} // namespace
