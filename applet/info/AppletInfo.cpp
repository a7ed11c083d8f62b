#include "info/AppletInfo.h"

#include <cstdint>
#include <string_view>

#include "catalogue/EnumTables.h"
#include "wrapper/FgQorWrapper.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet::info {
namespace {

using namespace kelo::errors;

constexpr int kInterfaceVersion = 0x20001;

// The texts Info hands out for one deliverable.
struct InfoTexts {
    const char* version;    // 4192
    const char* build;      // 4208: version, build date and time
    const char* category;   // 4112
    const char* className;  // 4128
    const char* description;  // 4096
    const char* designUid;     // 1043
    const char* bitstreamUid;  // 1044
};

constexpr const char* kBayerText =
    "Captorix with support of PIXWAY technology, 14 bit image processing (per color component), white balancing "
    "and lookup table for one CoaXPress Bayer area scan camera with 2 ports (12.5 Gbps) and supported transfer "
    "speed of CXP-1 (1.250 Gbps) to CXP-6 (6.250 Gbps).";
constexpr const char* kRgbAreaText =
    "Captorix with support of PIXWAY technology, 16 bit image processing (per color component), white balancing "
    "and lookup table for one CoaXPress RGB area scan camera with 2 ports (25 Gbps) and supported transfer speed "
    "of CXP-1 (1.250 Gbps) to CXP-6 (6.250 Gbps).";
constexpr const char* kGrayAreaText =
    "Captorix with support of PIXWAY technology, 16 bit image processing, lookup table for one CoaXPress Gray "
    "area scan camera with 2 ports (12.5 Gbps) and supported transfer speed of CXP-1 (1.250 Gbps) to CXP-6 "
    "(6.250 Gbps).";
constexpr const char* kRgbLineText =
    "Captorix with support of PIXWAY technology, 16 bit image processing (per color component), white balancing "
    "and lookup table(up to 14 Bit) for one CoaXPress RGB line scan camera with 2 ports (25 Gbps) and supported "
    "transfer speed of CXP-1 (1.250 Gbps) to CXP-6 (6.250 Gbps).";
constexpr const char* kGrayLineText =
    "Captorix with support of PIXWAY technology, 16 bit image processing, lookup table for one CoaXPress Gray "
    "line scan camera with 2 ports (25 Gbps) and supported transfer speed of CXP-1 (1.250 Gbps) to CXP-6 "
    "(6.250 Gbps).";

#define KELO_CLASS(type, sensor, color, lag)                                                               \
    "class=standard,family=acquisition,type=" type ",sensortype=" sensor ",color=" color ",interface=cxp," \
    "lag=" lag

// Indexed by Deliverable.
constexpr InfoTexts kTexts[kDeliverableCount] = {
    {"2.1.2.6", "2.1.2.6.20180719.013205", "Captorix:Area", KELO_CLASS("dual", "area", "bayer", "1"), kBayerText,
     "7c1e52a4-3b9d-4e61-a2f0-5d8b9c3e1f07", "e2a94d61-0c7b-4f35-9e18-b6d2a7c40f93"},
    {"2.1.2.4", "2.1.2.4.20180719.013318", "Captorix:Area", KELO_CLASS("dual", "area", "rgb", "1"), kRgbAreaText,
     "1f6b8d23-94ae-4c07-b5d1-3e2f7a9c6b48", "5d03c7e9-2a61-4b8f-8c4e-f19b0a7d3e52"},
    {"2.1.2.6", "2.1.2.6.20180719.013317", "Captorix:Area", KELO_CLASS("dual", "area", "gray", "1"), kGrayAreaText,
     "a8d2f4c6-71b3-4e09-9f6a-0c5e3b8d2a17", "39c7e1b5-d40a-4f82-a6e3-8b1f5c9d7e04"},
    {"2.1.2.6", "2.1.2.6.20180719.013522", "Captorix:Line", KELO_CLASS("dual", "line", "rgb", "1"), kRgbLineText,
     "c4e9a7b2-5f18-4d63-b0c2-7a3d6e1f9b85", "80b5d2f7-3c6e-4a19-9d47-e2c1a5f8b360"},
    {"2.1.2.6", "2.1.2.6.20180719.013450", "Captorix:Line", KELO_CLASS("dual", "line", "gray", "1"), kGrayLineText,
     "6e3f1a9c-b827-4d54-a1e6-9c0b4d7f2e38", "f7a2c8e4-196d-4b30-8e5f-3d7b0c2a9e61"},
    {"2.1.2.5", "2.1.2.5.20180719.015256", "Captorix:Area", KELO_CLASS("single", "area", "bayer", "2"), kBayerText,
     "2b9e7d41-c6a3-4f18-b2d9-5e0f8a1c7d36", "d6c1f3a8-e25b-4097-a4c8-1b7e9d3f0a25"},
    {"2.1.2.5", "2.1.2.5.20180719.015453", "Captorix:Line", KELO_CLASS("single", "line", "rgb", "2"), kRgbLineText,
     "95a4c2e8-0d7f-4b61-8e3a-c6f1b9d5a702", "4e8b1d6a-f3c9-4275-b0e4-a9d2c7f16b38"},
    {"2.1.2.3", "2.1.2.3.20180719.015431", "Captorix:Area", KELO_CLASS("single", "area", "rgb", "2"), kRgbAreaText,
     "0d7c5b3e-8a2f-4e96-a7b1-f4c9e2d68a50", "b3f9e6c1-5d84-4a2e-9c07-6e1a8b4d2f79"},
    {"2.1.2.5", "2.1.2.5.20180719.015441", "Captorix:Line", KELO_CLASS("single", "line", "gray", "2"), kGrayLineText,
     "e5a1d8f3-2c6b-4970-b8e5-0f3c7a9d1b64", "71d4b9a2-e0f6-4c53-a8b2-d5e9c1f4a073"},
    {"2.1.2.5", "2.1.2.5.20180719.015354", "Captorix:Area", KELO_CLASS("single", "area", "gray", "2"), kGrayAreaText,
     "3c8f6e2a-d19b-4a07-9e4c-b7a0f5d3c861", "a0e7c4b9-6f2d-4381-b5a6-2c8d1e7f9b40"},
};
#undef KELO_CLASS

template <class T>
void put(T** slot, T* value) {
    if (slot != nullptr) *slot = value;
}
void putNumber(void** slot, uintptr_t number) { put(slot, reinterpret_cast<void*>(number)); }

}  // namespace

int answer(const DeliverableProfile& profile, const EmbeddedData& data, int code, unsigned int index, int flag,
           void** out, const char** text) {
    const InfoTexts& texts = kTexts[size_t(profile.deliverable)];
    const int processes = profile.portCount;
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
        const auto value = catalogue::enumSymbolValue(profile.deliverable, reinterpret_cast<const char*>(out));
        return value ? *value : kErrInvalidParameter;
    }
    case 4624:
    case 4640:
    case 4688: return validProcess ? 1 : kErrInvalidParameter;
    case 4656:
    case 4672: return validProcess && flag == 0 ? int(index) : kErrInvalidParameter;
    case 4704:
        if (!validProcess) return kErrInvalidParameter;
        return profile.colour == ColourKind::mono ? 9 : 10;
    default: return kErrNotImplemented;
    }
}

}  // namespace kelo::applet::info
