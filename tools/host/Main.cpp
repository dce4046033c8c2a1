// mirvel_host: a small VST3 test host. It loads a plug-in bundle from disk the way
// a DAW does and talks to it only through the VST3 interface.

#include "AudioRun.h"
#include "CheckReport.h"
#include "EditorCycler.h"
#include "Expectations.h"
#include "PluginChecks.h"
#include "PluginLoader.h"

#include <functional>
#include <iostream>

namespace
{
// Also returned when an expectations file cannot be read or when the run command cannot load the
// plug-in. The commands that keep a report count a failed load as a failed check instead and exit
// with 1.
constexpr int exitUsage = 2;
constexpr int exitSkipped = 77; // CTest's SKIP_RETURN_CODE for the editor test

void printUsage()
{
    std::cout << "mirvel_host: loads a VST3 bundle the way a DAW does and exercises it.\n"
                 "\n"
                 "  mirvel_host check <bundle> [--expect FILE]\n"
                 "      Checks what a host sees of the plug-in (identity, parameters and their texts,\n"
                 "      bus layouts, processing, programs, saved state) against an expectations file,\n"
                 "      by default "
              << Expectations::getDefaultFile().getFullPathName()
              << ".\n"
                 "      Prints one PASS or FAIL line per check and ends with \"N passed, N failed\".\n"
                 "\n"
                 "  mirvel_host run <bundle> [--input in.wav] [--output out.wav] [--program N] [--seconds S]\n"
                 "                  [--set \"Name=value\" ...]\n"
                 "      Processes a WAV file in stereo at its own sample rate, or without --input a\n"
                 "      synthesised stereo test programme at 48 kHz (6 s unless --seconds says otherwise),\n"
                 "      in 512-sample blocks, after selecting program N if given and then setting each\n"
                 "      named parameter to a normalised value (0..1) with --set; writes the result as a\n"
                 "      32-bit float WAV when --output is given and prints each channel's RMS and peak in\n"
                 "      dBFS going in and coming out, and the plug-in's latency and tail.\n"
                 "\n"
                 "  mirvel_host editor <bundle> [--cycles N] [--expect FILE]\n"
                 "      Opens the plug-in's editor in a window and closes it again, N times (default 5),\n"
                 "      while audio streams through the plug-in and a parameter is automated. Needs a\n"
                 "      display (e.g. xvfb-run -a); without one it exits with 77 (skipped).\n"
                 "\n"
                 "  mirvel_host idle <bundle> [--seconds S]\n"
                 "      Opens the plug-in's editor in a window and leaves it untouched for S seconds\n"
                 "      (default 10) while a 1 kHz sine plays through the plug-in, to measure what an\n"
                 "      open, idle editor costs (tools/measure-idle-editor.sh). Needs a display.\n"
                 "\n"
                 "Exit codes: 0 all good, 1 a check failed, 2 bad arguments or unreadable files, 77 skipped.\n";
}

// Returns the exit code so that a caller can print the message and leave in one statement.
int usageError (const juce::String& message)
{
    std::cerr << "mirvel_host: " << message << " (see --help)" << std::endl;
    return exitUsage;
}

// The value of "--name value" or "--name=value"; empty when the option is absent.
juce::String optionValue (const juce::ArgumentList& args, const juce::String& option)
{
    auto index = args.indexOfOption (option);

    if (index < 0)
        return {};

    // The joined form is tried first: "--seconds=3" gives "3" here, while "--seconds 3" carries no
    // value of its own and falls through to the next argument.
    if (auto value = args[index].getLongOptionValue(); value.isNotEmpty())
        return value;

    // A following argument that starts with a dash counts as another option and not as the value,
    // so "--program -1" yields an empty string, which runCommand reports as a missing value.
    return index + 1 < args.size() && ! args[index + 1].isOption() ? args[index + 1].text : juce::String();
}

// Prints the reason itself on failure, so callers only have to return the exit code.
std::optional<Expectations> loadExpectations (const juce::ArgumentList& args)
{
    auto file = args.containsOption ("--expect") ? resolvePath (optionValue (args, "--expect"))
                                                 : Expectations::getDefaultFile();
    juce::String error;
    auto expectations = Expectations::load (file, error);

    if (! expectations)
        std::cerr << "mirvel_host: " << error << std::endl;

    return expectations;
}

// Parses the number after an option; `fallback` when the option is absent.
template <typename Number>
std::optional<Number> numberOption (const juce::ArgumentList& args, const juce::String& option, Number fallback)
{
    // An absent option gives the fallback and an unreadable one an empty result, so callers can
    // tell the two apart.
    if (! args.containsOption (option))
        return fallback;

    auto text = optionValue (args, option);

    if (text.isEmpty() || ! text.containsOnly ("0123456789."))
        return std::nullopt;

    // The type comes from the fallback: with the int 5 given for --cycles, "2.7" becomes 2 and
    // "0.5" becomes 0, which runEditor then turns down. Text with a minus sign does not get this
    // far.
    return (Number) text.getDoubleValue();
}

int runCheck (const juce::File& bundle, const juce::ArgumentList& args)
{
    auto expectations = loadExpectations (args);

    if (! expectations)
        return exitUsage;

    CheckReport report;
    // Declared before the load result and so destroyed after it, which keeps the loader alive for
    // as long as what it returned.
    PluginLoader loader;
    auto loaded = loader.load (bundle, PluginChecks::sampleRate, PluginChecks::blockSize);

    auto detail = loaded.instance == nullptr ? loaded.error
                                             : loaded.description.pluginFormatName + " \"" + loaded.description.name
                                                   + "\" from " + bundle.getFullPathName();

    // A failed load is recorded as a check and the remaining checks are left out, but the summary
    // line is still printed.
    if (report.expect (loaded.instance != nullptr, "loads", detail))
        PluginChecks (*loaded.instance, loaded.description, *expectations, report).runAll();

    return report.finish();
}

// Every "--set Name=value" in order; empty when one is malformed or out of 0..1.
std::optional<std::vector<ParameterSetting>> parameterSettings (const juce::ArgumentList& args)
{
    std::vector<ParameterSetting> settings;

    for (int i = 0; i < args.size(); ++i)
    {
        if (! args[i].isLongOption ("--set"))
            continue;

        // "--set=Gain=0.5" is cut at its first equals sign and gives "Gain=0.5"; for "--set
        // Gain=0.5" the text is taken from the next argument below.
        auto text = args[i].getLongOptionValue();

        if (text.isEmpty() && i + 1 < args.size())
            text = args[i + 1].text;

        // Splitting at the last equals sign lets a name contain one: "A=B=0.5" sets "A=B" to 0.5.
        // Text without any, such as "Gain", comes back whole from both calls and is refused
        // because the value then has letters in it.
        auto name = text.upToLastOccurrenceOf ("=", false, false).trim();
        auto value = text.fromLastOccurrenceOf ("=", false, false).trim();

        // The character test already rules out a minus sign, so only the upper limit has to be
        // compared.
        if (name.isEmpty() || value.isEmpty() || ! value.containsOnly ("0123456789.") || value.getFloatValue() > 1.0f)
            return std::nullopt;

        settings.push_back ({ name, value.getFloatValue() });
    }

    // Without any --set this is an empty list inside a filled optional, which is not the same as
    // the empty optional that signals an error.
    return settings;
}

int runRun (const juce::File& bundle, const juce::ArgumentList& args)
{
    AudioRunOptions options;
    // The -1 can only come from the fallback, since numberOption refuses a minus sign, so it is
    // free to mean that no program was asked for.
    auto program = numberOption (args, "--program", -1);
    auto seconds = numberOption (args, "--seconds", 0.0);

    // Tests whether a number was read and not what it is: program 0 and 0 seconds both pass.
    if (! program || ! seconds)
        return usageError ("--program and --seconds take a number");

    auto settings = parameterSettings (args);

    if (! settings)
        return usageError ("--set takes \"Name=value\" with a normalised value from 0 to 1");

    options.program = *program;
    options.seconds = *seconds;
    options.settings = std::move (*settings);

    if (args.containsOption ("--input"))
        options.input = resolvePath (optionValue (args, "--input"));

    if (args.containsOption ("--output"))
        options.output = resolvePath (optionValue (args, "--output"));

    // The arguments have all been read by now, so a mistake in them is reported without loading
    // the plug-in.
    PluginLoader loader;
    auto loaded = loader.load (bundle, 48000.0, 512);

    if (loaded.instance == nullptr)
    {
        std::cerr << "mirvel_host: " << loaded.error << std::endl;
        return exitUsage;
    }

    return runAudio (*loaded.instance, options);
}

// Loads the bundle for an editor command and hands it to `action`; skips without a display.
int runWithEditorCycler (const juce::File& bundle, const juce::ArgumentList& args,
                         const std::function<void (EditorCycler&)>& action)
{
    auto expectations = loadExpectations (args);

    if (! expectations)
        return exitUsage;

    // Comes before the load, so without a display the command is skipped even for a bundle that
    // would not load. An unreadable expectations file still takes precedence and gives 2.
    if (! EditorCycler::canShowWindows())
    {
        std::cout << "SKIP editor: no display to open a window on" << std::endl;
        return exitSkipped;
    }

    CheckReport report;
    PluginLoader loader;
    auto loaded = loader.load (bundle, EditorCycler::sampleRate, EditorCycler::blockSize);

    auto detail = loaded.instance == nullptr ? loaded.error : bundle.getFullPathName();

    if (report.expect (loaded.instance != nullptr, "loads", detail))
    {
        // The cycler holds references to the instance, the expectations and the report, so it is
        // kept to this inner scope and ends before they do.
        EditorCycler cycler (*loaded.instance, *expectations, report);
        action (cycler);
    }

    return report.finish();
}

int runEditor (const juce::File& bundle, const juce::ArgumentList& args)
{
    auto cycles = numberOption (args, "--cycles", 5);

    // Zero, or a fraction cut down to zero, would open no editor at all.
    if (! cycles || *cycles < 1)
        return usageError ("--cycles takes a whole number from 1");

    return runWithEditorCycler (bundle, args, [n = *cycles] (EditorCycler& cycler) { cycler.run (n); });
}

int runIdle (const juce::File& bundle, const juce::ArgumentList& args)
{
    auto seconds = numberOption (args, "--seconds", 10.0);

    // Zero is refused here, unlike in runRun, because the editor would be closed again with no
    // time spent open.
    if (! seconds || *seconds <= 0.0)
        return usageError ("--seconds takes a number above 0");

    return runWithEditorCycler (bundle, args, [s = *seconds] (EditorCycler& cycler) { cycler.holdOpen (s); });
}

int runCommand (const juce::ArgumentList& args)
{
    // Tested before the argument count, so "mirvel_host --help" works without a command or bundle
    // and returns 0.
    if (args.containsOption ("--help|-h"))
    {
        printUsage();
        return 0;
    }

    // The command and the bundle are read by position, so options have to follow them: "check
    // --expect FILE bundle" ends here with the usage text.
    if (args.size() < 2 || args[1].isOption())
    {
        printUsage();
        return exitUsage;
    }

    // Catches a missing value once for all commands. For a repeated --set this looks only at the
    // first one; parameterSettings checks each of them.
    for (auto* option : { "--expect", "--input", "--output", "--program", "--seconds", "--cycles", "--set" })
        if (args.containsOption (option) && optionValue (args, option).isEmpty())
            return usageError (juce::String (option) + " needs a value");

    auto command = args[0].text;
    auto bundle = resolvePath (args[1].text);

    if (command == "check")
        return runCheck (bundle, args);
    if (command == "run")
        return runRun (bundle, args);
    if (command == "editor")
        return runEditor (bundle, args);
    if (command == "idle")
        return runIdle (bundle, args);

    return usageError ("unknown command \"" + command + "\"");
}
} // namespace

// A JUCE application rather than a bare main(): on Linux only a standalone JUCE
// app turns on Xlib's thread support and JUCE's X error handlers, without which
// the first harmless X error from a window ends the process. The whole command
// runs inside initialise(), on the message thread, as a DAW's UI thread would.
class HostApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "mirvel_host"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    void initialise (const juce::String&) override
    {
        // The parameter array keeps each argument whole, so a parameter name with spaces after
        // --set stays in one piece. The command has finished and its exit code is stored before
        // quit() asks the message loop to end.
        setApplicationReturnValue (runCommand (juce::ArgumentList ("mirvel_host", getCommandLineParameterArray())));
        quit();
    }

    // Nothing is left to release: the loader, the load result and the report are locals of the
    // command functions and are gone before quit() is called.
    void shutdown() override {}
};

START_JUCE_APPLICATION (HostApplication)
