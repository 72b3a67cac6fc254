/*
 * Checks a coloured text label by what it paints: the tests render it into an image and count
 * pixels of an exact colour, or read single corner pixels. Colours set through the label's fields
 * are compared with Qt colours in that image. Cursor shape and click signals are checked on the
 * widget itself.
 */
#include "controls/ColorStatic.h"

#include "AppTestFixture.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

using namespace controlstest;
using platform::ColorRef;
using platform::Rgb;

// How many pixels of the label show exactly this colour.
int pixelsOf(CColorStatic& label, const QColor& colour) {
    // Exact matching leaves out the blended pixels at glyph edges, so callers ask for more than 20
    // hits, not a fixed count.
    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += QColor(image.pixel(x, y)) == colour ? 1 : 0;
    return n;
}

// Big bold strokes have fully covered pixels, which pixelsOf needs to find the pure text colour.
CColorStatic& prepared(CColorStatic& label) {
    label.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
    label.resize(260, 30);
    return label;
}

TEST(ColorStatic, ShowsItsTextColourOnTheButtonFace) {
    CColorStatic label(QStringLiteral("click here to select text file!"));
    prepared(label);
    const QColor face = label.palette().color(QPalette::Button);
    EXPECT_EQ(label.m_backColor, platform::fromQColor(face));
    EXPECT_EQ(label.m_textColor, 0u);
    EXPECT_GT(pixelsOf(label, Qt::black), 20);

    // Blue is the high byte here, the reverse of Qt's 0xRRGGBB.
    label.m_textColor = 0xFF0000; // blue
    label.update();
    EXPECT_GT(pixelsOf(label, QColor(0, 0, 255)), 20);
    EXPECT_EQ(pixelsOf(label, Qt::black), 0);
    const QImage image = label.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(1, 1)), face);
    EXPECT_EQ(QColor(image.pixel(image.width() - 2, image.height() - 2)), face);
}

TEST(ColorStatic, BackgroundStaysWhatItWasWhenMade) {
    CColorStatic label(QStringLiteral("x"));
    prepared(label);
    const QColor face = platform::toQColor(label.m_backColor);
    QPalette changed = label.palette();
    changed.setColor(QPalette::Button, Qt::red);
    // The palette turns red after construction, yet the corner pixel must keep the earlier colour.
    label.setPalette(changed);
    EXPECT_EQ(QColor(label.grab().toImage().pixel(1, 1)), face);
}

class ColorStaticApp : public AppFixture {};

TEST_F(ColorStaticApp, ClickableLabelsTakeTheApplicationsClickColour) {
    app().m_colorclick = Rgb(0, 128, 0);
    CColorStatic label(QStringLiteral("click here to select folder!"));
    prepared(label);
    label.SetClickable(app().m_colorclick);
    EXPECT_EQ(label.m_textColor, Rgb(0, 128, 0));
    EXPECT_GT(pixelsOf(label, QColor(0, 128, 0)), 20);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
}

TEST(ColorStatic, ReportsLeftClicks) {
    CColorStatic label(QStringLiteral("click here"));
    prepared(label);
    label.show();
    // The clicks below need windowHandle(), which is null until showing creates the native window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QSignalSpy clicks(&label, &CColorStatic::clicked);
    QTest::mouseClick(label.windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(label.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
