#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An invisible click area over the logo in the background artwork; a press
// opens the maker's web page in the default browser.
class LogoLinkComponent : public juce::Component
{
public:
    // Opens an address; the default hands it to the system's browser.
    using Launcher = std::function<void (const juce::URL&)>;

    explicit LogoLinkComponent (const juce::String& address, Launcher launcherToUse = {});
    ~LogoLinkComponent() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

    const juce::String& getLinkUrl() const noexcept { return linkUrl; }

    // Only a well-formed https address with a host is ever handed to the browser:
    // a build setting must not turn the logo into a way to open files or scripts.
    static bool isOpenableAddress (const juce::String& address);

private:
    const juce::String linkUrl;
    Launcher launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoLinkComponent)
};
