/*
 * Answers one Info query by switching on its code. Most codes return a constant or a profile value
 * directly. Some also hand back a pointer, a size or a text through `out` and `text`. The
 * per-process codes first check `index` against the profile's port count. Any code not listed
 * returns kErrNotImplemented, so a new query needs its own case here.
 */
#include "info/AppletInfo.h"

#include <cstdint>
#include <string_view>

#include "catalogue/EnumTables.h"
#include "wrapper/ErrorCodes.h"
#include "wrapper/FgQorWrapper.h"

namespace kelo::applet::info {
namespace {

using namespace kelo::errors;

constexpr int kInterfaceVersion = 0x20001;

template <class T>
void put(T** slot, T* value) {
    if (slot != nullptr) *slot = value;
}
// Packs a byte count into the pointer slot, so a caller reads the embedded data's size from `out`
// and its address from `text`.
void putNumber(void** slot, uintptr_t number) { put(slot, reinterpret_cast<void*>(number)); }

}  // namespace

int answer(const DeliverableProfile& profile, const EmbeddedData& data, int code, unsigned int index, int flag,
           void** out, const char** text) {
    const InfoTexts& texts = profile.info;
    const int processes = profile.portCount;
    // The index is compared unsigned. With a port count of 2, indices 0 and 1 pass, and index 2 or
    // any larger index is refused.
    const bool validProcess = index < unsigned(processes);
    switch (code) {
    case 848: return profile.colour == ColourKind::color ? 1 : 0;
    case 1040:
    case 2160:
    case 2192:
    case 2560:
    case 3072:
    case 3328: return 0;
    case 1041:
        // The icon, whatever index and flag ask for.
        putNumber(out, data.iconSize);
        put(text, reinterpret_cast<const char*>(data.icon));
        return 0;
    case 1042:
        putNumber(out, data.designSize);
        put(text, reinterpret_cast<const char*>(data.design));
        return 0;
    case 1043: put(text, texts.designUid); return 0;
    case 1044: put(text, texts.bitstreamUid); return 0;
    case 1045: return 1;
    case 1792:
    case 1872:
    case 1888:
    case 4608: return processes;
    case 2048: return kInterfaceVersion;
    case 2176: return kDesignFileType;
    // The explicit `<void>` is needed because T cannot be deduced from a bare nullptr.
    case 2304: put<void>(out, nullptr); return 0;
    case 2816: return profile.scan == ScanKind::area ? 1 : 0;
    case 4096: put(text, texts.description); return 0;
    case 4112: put(text, texts.category); return 0;
    case 4128: put(text, texts.className); return 0;
    case 4144: put<void>(out, FgQorWrapper::accessDeviceHandle(nullptr)); return 0;
    case 4160: put<void>(out, FgQorWrapper::accessDesignHandle(nullptr)); return 0;
    case 4176: put(text, profile.name); return 0;
    case 4192: put(text, texts.version); return 0;
    case 4208: put(text, texts.build); return 0;
    case 4352: {
        // `out` carries the symbol text here.
        if (out == nullptr) return kErrInvalidParameter;
        // The symbol is looked up only among the enumerations of this profile's deliverable; an
        // unknown symbol yields kErrInvalidParameter, not a value.
        const auto value = catalogue::enumSymbolValue(profile.deliverable, reinterpret_cast<const char*>(out));
        return value ? *value : kErrInvalidParameter;
    }
    case 4624:
    case 4640:
    case 4688: return validProcess ? 1 : kErrInvalidParameter;
    case 4656:
    // These codes give back the index itself, and only when `flag` is 0; any other flag is refused
    // even for a valid process.
    case 4672: return validProcess && flag == 0 ? int(index) : kErrInvalidParameter;
    case 4704:
        if (!validProcess) return kErrInvalidParameter;
        return profile.processDataType;
    default: return kErrNotImplemented;
    }
}

}  // namespace kelo::applet::info
