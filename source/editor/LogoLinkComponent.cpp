/*
 * Opens a fixed link when the component is pressed, provided the address passes a check of its
 * scheme, characters and host; the launcher can be replaced through the constructor.
 */
#include "editor/LogoLinkComponent.h"

LogoLinkComponent::LogoLinkComponent (const juce::String& address, Launcher launcherToUse)
    : linkUrl (address),
      launcher (std::move (launcherToUse))
{
    // An empty launcher gets the default browser, so mouseDown can call it without a test.
    if (! launcher)
        launcher = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
}

LogoLinkComponent::~LogoLinkComponent() = default;

bool LogoLinkComponent::isOpenableAddress (const juce::String& address)
{
    const juce::String scheme ("https://");

    if (! address.startsWithIgnoreCase (scheme))
        return false;

    // No spaces or control characters: nothing that a shell or browser might
    // read as a second argument.
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c <= 0x20 || c == 0x7f)
            return false;
    }

    // The host ends at the first slash, question mark or hash. An address with nothing before them
    // is refused.
    const auto afterScheme = address.substring (scheme.length());
    const auto host = afterScheme.upToFirstOccurrenceOf ("/", false, false)
                          .upToFirstOccurrenceOf ("?", false, false)
                          .upToFirstOccurrenceOf ("#", false, false);

    return host.isNotEmpty() && ! host.startsWithChar ('@') && ! host.startsWithChar (':');
}

void LogoLinkComponent::mouseEnter (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

void LogoLinkComponent::mouseExit (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::NormalCursor); }

void LogoLinkComponent::mouseDown (const juce::MouseEvent&)
{
    // Checked on each press; an address that fails does nothing.
    if (isOpenableAddress (linkUrl))
        launcher (juce::URL (linkUrl));
}
