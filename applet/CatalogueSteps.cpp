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

constexpr unsigned int kWarningLevel = 4;

// Hands the catalogue's start-up warnings to the applet's logger.
class LoggerWarnings final : public catalogue::WarningSink {
public:
    explicit LoggerWarnings(const kelo::tools::logging::Logger* logger) : logger(logger) {}
    bool enabled() const override { return logger != nullptr && logger->isEnabled(kWarningLevel); }
    void warn(std::string_view text) override {
        kelo::tools::logging::logMessage(logger, kWarningLevel, [text] { return text; });
    }

private:
    const kelo::tools::logging::Logger* logger;
};

} // namespace

// ---------------------------------------------------------------- start-up

void FgQorWrapperImpl::initInternalMaps() {
    const catalogue::SdkCatalogue& fixed = catalogue::sdkCatalogue(deliverable.deliverable);

    markDirectDesignParameters();

    for (const catalogue::SdkRow* row : fixed.rows())
        paramNameToId.emplace(row->name(), row->id());

    addDirectAccessNames();

    for (int ordinal = 0; ordinal < fixed.count(); ++ordinal)
        paramIndexToName.emplace(ordinal, fixed.rows()[size_t(ordinal)]->name());

    appendDirectAccessOrdinals(fixed.count());

    // Descriptions need no step: parameterDescription answers the
    // catalogue's texts.

    LoggerWarnings warnings(getDefaultLogger());
    const auto eventAt = [this](int index) -> std::optional<catalogue::DesignEvent> {
        const HapEvent* event = HapGetEvent(designHandle(), index);
        if (event == nullptr)
            return std::nullopt;
        return catalogue::DesignEvent{event->name, event->kind};
    };
    catalogue::EventMaps events = catalogue::buildEventMaps(deliverable.deliverable, eventAt, warnings);
    eventNameToMask = std::move(events.nameToMask);
    eventMaskToName = std::move(events.maskToName);
}

void FgQorWrapperImpl::retrieveIds() {
    LoggerWarnings warnings(getDefaultLogger());
    catalogue::retrieveQorIds(
        deliverable.deliverable, [this](const char* name) { return getParameterIdByName(name); }, warnings,
        qorParamIds);
}

// ---------------------------------------------------------------- lookups

const char* FgQorWrapperImpl::parameterDescription(int port, std::string_view name) const {
    return catalogue::sdkDescription(deliverable.deliverable, port, name);
}

int FgQorWrapperImpl::Fg_getParameterCount() { return int(paramIndexToName.size()); }

const char* FgQorWrapperImpl::Fg_getParameterName(int index) {
    auto it = paramIndexToName.find(index);
    if (it == paramIndexToName.end()) {
        setError(kErrInvalidParameter);
        return nullptr;
    }
    setError(0);
    return it->second.c_str();
}

int FgQorWrapperImpl::Fg_getParameterId(int index) {
    auto name = paramIndexToName.find(index);
    if (name == paramIndexToName.end())
        return setError(kErrInvalidParameter);
    auto id = paramNameToId.find(name->second);
    if (id == paramNameToId.end())
        return setError(kErrInvalidParameter);
    setError(0);
    return id->second;
}

int FgQorWrapperImpl::Fg_getParameterIdByName(const char* name) {
    if (name == nullptr || *name == '\0')
        return setError(kErrInvalidParameter);
    auto it = paramNameToId.find(std::string_view(name));
    if (it == paramNameToId.end())
        return setError(kErrInvalidParameter);
    setError(0);
    return it->second;
}

uint64_t FgQorWrapperImpl::Fg_getEventMask(const char* name) {
    auto it = name != nullptr ? eventNameToMask.find(std::string_view(name)) : eventNameToMask.end();
    if (it == eventNameToMask.end()) {
        setError(kErrInvalidParameter);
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
    return it->second.c_str();
}

} // namespace kelo::applet
