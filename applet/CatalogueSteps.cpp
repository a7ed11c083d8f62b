// The start-up catalogue steps of the applet object (initInternalMaps,
// retrieveIds) and the lookups that read what they built. The maps are
// written only during Std_entry, before the host sees the object; the
// lookups read them without a lock.
#include <optional>
#include <string_view>

#include "FgQorWrapperImpl.h"
#include "catalogue/Events.h"
#include "catalogue/SdkCatalogue.h"
#include "kelo/dsgnrt.h"
#include "logging/LogMessage.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {

namespace {

using namespace kelo::errors;

// The one level at which the sink both tests and logs, so enabled() answers for exactly the level
// that warn() writes at.
constexpr unsigned int kWarningLevel = 4;

// Hands the catalogue's start-up warnings to the applet's logger.
class LoggerWarnings final : public catalogue::WarningSink {
public:
    explicit LoggerWarnings(const kelo::tools::logging::Logger* logger) : logger(logger) {}
    // A missing logger counts as disabled, the same as a logger that is below the warning level.
    bool enabled() const override { return logger != nullptr && logger->isEnabled(kWarningLevel); }
    void warn(std::string_view text) override {
        // The lambda copies only the view, so the caller's text must stay alive until logMessage
        // returns.
        kelo::tools::logging::logMessage(logger, kWarningLevel, [text] { return text; });
    }

private:
    const kelo::tools::logging::Logger* logger;
};

}  // namespace

// ---------------------------------------------------------------- start-up

void FgQorWrapperImpl::initInternalMaps() {
    // This has to run first: the names added next are read back from the marks this step puts in
    // the property store.
    markDirectDesignParameters();
    // The catalogue's names, ids and ordinals are looked up in the catalogue
    // itself (see the lookups below); only what the design adds is built.
    addDirectAccessNames();
    appendDirectAccessOrdinals();

    // Descriptions need no step: parameterDescription answers the
    // catalogue's texts.

    LoggerWarnings warnings(getDefaultLogger());
    // Turns the design's event at an index into a name and kind pair; a null event becomes nullopt
    // for that index.
    const auto eventAt = [this](int index) -> std::optional<catalogue::DesignEvent> {
        const HapEvent* event = HapGetEvent(designHandle(), index);
        if (event == nullptr) return std::nullopt;
        return catalogue::DesignEvent{event->name, event->kind};
    };
    catalogue::EventMaps events = catalogue::buildEventMaps(deliverable.deliverable, eventAt, warnings);
    // Both maps are moved out of one build result, so the name-to-mask and mask-to-name directions
    // come from the same pass over the events.
    eventNameToMask = std::move(events.nameToMask);
    eventMaskToName = std::move(events.maskToName);
}

void FgQorWrapperImpl::retrieveIds() {
    LoggerWarnings warnings(getDefaultLogger());
    // Each QOR name is resolved through getParameterIdByName, and the ids are written into
    // qorParamIds; warnings go to the applet's logger.
    catalogue::retrieveQorIds(
        deliverable.deliverable, [this](const char* name) { return getParameterIdByName(name); }, warnings,
        qorParamIds);
}

// ---------------------------------------------------------------- lookups

const char* FgQorWrapperImpl::parameterDescription(int port, std::string_view name) const {
    return catalogue::sdkDescription(deliverable.deliverable, port, name);
}

std::optional<int> FgQorWrapperImpl::idOfParameterName(std::string_view name) const {
    // Catalogue rows are checked first, so a direct-access name that equals a catalogue name is
    // never reached through the second map.
    if (const catalogue::SdkRow* row = catalogue::sdkCatalogue(deliverable.deliverable).find(name)) return row->id();
    const auto it = directRegisterNameToId.find(name);
    if (it == directRegisterNameToId.end()) return std::nullopt;
    return it->second;
}

int FgQorWrapperImpl::Fg_getParameterCount() {
    // Example: 40 catalogue rows and 3 appended names give 43, and parameterNameAt splits indices
    // the same way.
    return catalogue::sdkCatalogue(deliverable.deliverable).count() + int(appendedParameterNames.size());
}

const char* FgQorWrapperImpl::parameterNameAt(int index) const {
    const catalogue::SdkCatalogue& fixed = catalogue::sdkCatalogue(deliverable.deliverable);
    if (index < 0) return nullptr;
    if (index < fixed.count()) return fixed.rows()[size_t(index)]->name();
    // Continuing the example, index 41 gives appended slot 1. Index 43 or beyond falls past the
    // appended names and yields null.
    const size_t appended = size_t(index - fixed.count());
    return appended < appendedParameterNames.size() ? appendedParameterNames[appended].c_str() : nullptr;
}

const char* FgQorWrapperImpl::Fg_getParameterName(int index) {
    const char* name = parameterNameAt(index);
    // Every call sets the last error, resetting it to 0 on success so that an earlier failure does
    // not linger.
    setError(name != nullptr ? 0 : kErrInvalidParameter);
    return name;
}

int FgQorWrapperImpl::Fg_getParameterId(int index) {
    const char* name = parameterNameAt(index);
    // An index out of range and a name with no id both end in kErrInvalidParameter.
    const std::optional<int> id = name != nullptr ? idOfParameterName(name) : std::nullopt;
    if (!id) return setError(kErrInvalidParameter);
    setError(0);
    return *id;
}

int FgQorWrapperImpl::Fg_getParameterIdByName(const char* name) {
    // Null and empty names are refused before any lookup is made.
    if (name == nullptr || *name == '\0') return setError(kErrInvalidParameter);
    const std::optional<int> id = idOfParameterName(name);
    if (!id) return setError(kErrInvalidParameter);
    setError(0);
    return *id;
}

uint64_t FgQorWrapperImpl::Fg_getEventMask(const char* name) {
    // A null name is sent to the end iterator, so it takes the not-found path and no string_view
    // is built from null.
    auto it = name != nullptr ? eventNameToMask.find(std::string_view(name)) : eventNameToMask.end();
    if (it == eventNameToMask.end()) {
        setError(kErrInvalidParameter);
        // A failed lookup also returns 0, so callers tell a failure apart only by the last error.
        return 0;
    }
    setError(0);
    return it->second;
}

const char* FgQorWrapperImpl::Fg_getEventName(uint64_t mask) {
    auto it = eventMaskToName.find(mask);
    if (it == eventMaskToName.end()) {
        setError(kErrInvalidParameter);
        return nullptr;
    }
    setError(0);
    // The pointer refers to the string stored in the map and stays valid only while that entry is
    // unchanged.
    return it->second.c_str();
}

}  // namespace kelo::applet
