#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place that knows where JUCE 7 and JUCE 8 differ in the font API.
namespace FontCompat
{
// A plain font of the given height with JUCE's legacy metrics, so text measures
// and renders the same under both versions.
inline juce::Font plainFont (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions {}.withHeight (height).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (height, juce::Font::plain);
#endif
}

inline float stringWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}
} // namespace FontCompat
