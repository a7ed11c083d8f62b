// executeInitRoutines: reads the constants the design publishes as texts
// (debug insertion points, output-format selector inputs) and presets the
// per-port simulator and trigger state. Best effort: the first failure ends
// the routine silently, and what was stored before it stays.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "FgQorWrapperImpl.h"
#include "catalogue/OutputFormats.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {
namespace {

using catalogue::SdkParam;

using namespace kelo::errors;

constexpr size_t kTextSize = 128;
constexpr size_t kCountSize = 16;

std::string processPrefix(int port) { return "Device1_Process" + std::to_string(port) + "_"; }
std::string indexDigit(int k) { return std::string(1, char('0' + k)); }

// A count is its text's first character less '0'; it never exceeds the
// table it indexes.
int32_t countOf(const char* text) {
    return std::min(int32_t(static_cast<signed char>(text[0]) - '0'), cache::kStartupTableCapacity);
}

}  // namespace

void FgQorWrapperImpl::executeInitRoutines() {
    try {
        for (int port = 0; port < deliverable.portCount; ++port) {
            readDebugEntries(port);
            readOutputFormatInputs(port);

            cache::SimulatorState& simulator = simulatorState[size_t(port)];
            simulator = cache::initialSimulatorState(deliverable.deliverable);
            const int frequencyId = catalogue::sdkId(SdkParam::FG_CAMERASIMULATOR_PIXEL_FREQUENCY);
            if (RegisterInfo* record = parameterRecord(port, frequencyId))
                record->value.dbl.max = simulator.pixelRateMax / 1000000;

            if (deliverable.colour == ColourKind::mosaic) bayerPatternCode[size_t(port)] = 2;
            for (family::Family* f : families)
                if (f != nullptr) f->startPort(port);
            if (deliverable.scan == ScanKind::area && port == 0)
                boardValues.outputRouting = cache::BoardOutputRouting(deliverable.deliverable);
        }
    } catch (...) {
        // Start-up goes on with what was read.
    }
}

void FgQorWrapperImpl::readDebugEntries(int port) {
    const std::string prefix = processPrefix(port) + "Debug_";
    cache::DebugEntries& table = debugEntries[size_t(port)];
    std::array<char, kCountSize> count{};
    table.count = readDesignText(prefix + "Entries", port, count.data(), count.size()) ? countOf(count.data())
                                                                                        : 0;
    for (int k = 0; k < table.count; ++k) {
        cache::DebugEntry& entry = table.entries[size_t(k)];
        std::array<char, kTextSize> kind{};
        if (!readDesignText(prefix + "Name" + indexDigit(k), port, entry.name, sizeof entry.name) ||
            !readDesignText(prefix + "Type" + indexDigit(k), port, kind.data(), kind.size()))
            throw kErrAccessRefused;
        if (std::string_view(kind.data()) == "Inject")
            entry.kind = 0;
        else if (std::string_view(kind.data()) == "InjectMonitor")
            entry.kind = 1;
        else
            throw kErrAccessRefused;
        if (!readDesignText(prefix + "Path" + indexDigit(k), port, entry.path, sizeof entry.path))
            throw kErrAccessRefused;
    }
}

// Process 1 reads its input flags with DMA index 0, its other texts with its
// own index.
void FgQorWrapperImpl::readOutputFormatInputs(int port) {
    const std::string prefix = processPrefix(port) + "OutputFormat_";
    cache::OutputFormatInputs& table = outputFormatInputs[size_t(port)];
    std::array<char, kCountSize> count{};
    table.count = readDesignText(prefix + "FG_FORMAT_NoOfInputs", port, count.data(), count.size())
                      ? countOf(count.data())
                      : 0;
    std::array<char, kCountSize> bits{};
    table.maxBits = readDesignText(prefix + "FG_FORMAT_MaxBits", port, bits.data(), bits.size())
                        ? 10 * (bits[0] - '0') + (bits[1] - '0')
                        : 0;
    for (int k = 0; k < table.count; ++k) {
        cache::OutputFormatInput& input = table.inputs[size_t(k)];
        std::array<char, kTextSize> text{};
        if (!readDesignText(prefix + "FG_FORMAT_Input" + indexDigit(k), port, text.data(), text.size()))
            throw kErrAccessRefused;
        const catalogue::OutputFormat* format = catalogue::findOutputFormat(std::string_view(text.data()));
        if (format == nullptr) throw kErrAccessRefused;
        input.formatCode = format->code;
        input.bitDepth = format->bitDepth;

        if (!readDesignText(prefix + "FG_FORMAT_InputFlag" + indexDigit(k), 0, text.data(), text.size()))
            throw kErrAccessRefused;
        input.flag = text[0] == '1';
        const std::string trashEnable = prefix + "Convert" + indexDigit(k) + "_VirtualTrash_EnableTrash_Value";
        input.trashEnableId = input.flag ? getParameterIdByName(trashEnable.c_str()) : 0;
    }
}

}  // namespace kelo::applet
