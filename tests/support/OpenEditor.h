#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Closes an editor as JUCE's plug-in wrappers do: the processor hears of it
// before the editor goes. JUCE 7.0.5 holds its active editor in a safe pointer
// and forgets a deleted one by itself; JUCE 8 holds a plain pointer, which
// would dangle, so getActiveEditor() would return freed memory and
// createEditorIfNeeded() would refuse to make another.
struct EditorCloser
{
    void operator() (juce::AudioProcessorEditor* editor) const
    {
        editor->processor.editorBeingDeleted (editor);
        delete editor;
    }
};

using OpenEditor = std::unique_ptr<juce::AudioProcessorEditor, EditorCloser>;

// Opens the processor's active editor, the one a wrapper shows.
inline OpenEditor openEditor (juce::AudioProcessor& processor) { return OpenEditor (processor.createEditorIfNeeded()); }
