/*
 * Checks a clickable area that hands its address to a callback when pressed, refuses addresses
 * that are not well-formed https, switches the cursor and paints nothing. The callback given to
 * the component records the address instead of opening a browser, and mouse events are passed
 * straight to the handlers, so no window is needed.
 */
#include "EditorTestAccess.h"

#include "editor/LogoLinkComponent.h"

#include <vector>

namespace
{
class LogoLinkTest : public ::testing::Test
{
protected:
    // Filled by the callbacks. GoogleTest builds a new fixture for each test, so it starts out
    // empty.
    std::vector<juce::String> opened;
};

TEST_F (LogoLinkTest, EachPressOpensTheAddressOnce)
{
    LogoLinkComponent link ("https://quarne.example/all-plugins",
                            [this] (const juce::URL& url) { opened.push_back (url.toString (true)); });
    link.setBounds (330, 30, 33, 85);

    // The points include the first and the last pixel of the 33 by 85 area. The press alone opens
    // the address, without waiting for the release.
    for (auto p : { juce::Point<float> (0.0f, 0.0f), { 32.0f, 84.0f }, { 16.0f, 40.0f } })
        link.mouseDown (makeMouseEvent (link, p));

    ASSERT_EQ (opened.size(), 3u);
    for (const auto& address : opened)
        EXPECT_EQ (address, "https://quarne.example/all-plugins");
}

TEST_F (LogoLinkTest, RefusesEverythingButHttps)
{
    // The scheme may be in any case and the path may be missing, but a host is required. A space
    // or line break is refused wherever it stands, and a leading space is not trimmed.
    const struct
    {
        const char* address;
        bool openable;
    } cases[] = {
        { "https://quarne.example/all-plugins", true },
        { "HTTPS://quarne.example/all-plugins", true },
        { "https://quarne.example", true },
        { "http://quarne.example/all-plugins", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "", false },
        { "https://", false },
        { "https:///all-plugins", false },
        { " https://quarne.example/all-plugins", false },
        { "https://quarne.example/all plugins", false },
        { "https://quarne.example/\nall-plugins", false },
        { "quarne.example/all-plugins", false },
        { "ftp://quarne.example/all-plugins", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (LogoLinkComponent::isOpenableAddress (c.address), c.openable) << c.address;

        // A refused address can still be given to the constructor; the press then simply does
        // nothing. This shows that the component obeys the same rule as the static check.
        LogoLinkComponent link (c.address, [this] (const juce::URL& url) { opened.push_back (url.toString (true)); });
        link.setBounds (0, 0, 33, 85);
        // The list is shared by all the cases, so an address opened by an earlier one would be
        // counted again.
        opened.clear();
        link.mouseDown (makeMouseEvent (link, { 10.0f, 10.0f }));
        EXPECT_EQ (opened.size(), c.openable ? 1u : 0u) << c.address;
    }
}

TEST_F (LogoLinkTest, ShowsThePointingHandWhileTheMouseIsOver)
{
    LogoLinkComponent link ("https://quarne.example/all-plugins", [] (const juce::URL&) {});
    EXPECT_TRUE (link.getMouseCursor() == juce::MouseCursor::NormalCursor);

    link.mouseEnter (makeMouseEvent (link, { 5.0f, 5.0f }));
    EXPECT_TRUE (link.getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    // Leaving must bring back the normal cursor, not just keep the last one set.
    link.mouseExit (makeMouseEvent (link, { 50.0f, 5.0f }));
    EXPECT_TRUE (link.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F (LogoLinkTest, DrawsNothing)
{
    LogoLinkComponent link ("https://quarne.example/all-plugins", [] (const juce::URL&) {});
    // Without a size the snapshot would be empty and the loops below would check nothing.
    link.setBounds (0, 0, 33, 85);

    const auto image = link.createComponentSnapshot (link.getLocalBounds());

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}
} // namespace
