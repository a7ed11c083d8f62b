// Board status and buffer fill level: live reads of the design's identity,
// system monitor, PCIe link, PoCXP channels and the port's frame buffer.
// Nothing is cached; a getter has no side effect on the applet object.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "status/StatusFamily.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::applet {
namespace {

using catalogue::Qor;
using catalogue::SdkParam;

using namespace kelo::errors;

// Both the single-element and the run forms of getChannelValues check channel indices against this
// count, so only channels 0 and 1 can be read.
constexpr uint32_t kChannelCount = 2;

// The design parameter a plain read takes its value from, and the type code
// it is read with.
struct PlainRead {
    SdkParam param;
    Qor source;
    FgParamTypes type;
};

constexpr PlainRead kPlainReads[] = {
    {SdkParam::FG_APPLET_ID, Qor::AppletProperties_AppletUid, FG_PARAM_TYPE_CHAR_PTR},
    {SdkParam::FG_APPLET_BUILD_TIME, Qor::AppletProperties_BuildTime, FG_PARAM_TYPE_CHAR_PTR},
    {SdkParam::FG_SYSTEMMONITOR_FPGA_TEMPERATURE, Qor::BoardStatus_FpgaTemperature, FG_PARAM_TYPE_DOUBLE},
    {SdkParam::FG_SYSTEMMONITOR_FPGA_VCC_INT, Qor::BoardStatus_FpgaVccInt, FG_PARAM_TYPE_DOUBLE},
    {SdkParam::FG_SYSTEMMONITOR_FPGA_VCC_AUX, Qor::BoardStatus_FpgaVccAux, FG_PARAM_TYPE_DOUBLE},
    {SdkParam::FG_SYSTEMMONITOR_FPGA_VCC_BRAM, Qor::BoardStatus_FpgaVccBram, FG_PARAM_TYPE_DOUBLE},
    {SdkParam::FG_SYSTEMMONITOR_CURRENT_LINK_WIDTH, Qor::BoardStatus_PcieCurrentLinkWidth, FG_PARAM_TYPE_UINT32_T},
    {SdkParam::FG_SYSTEMMONITOR_CURRENT_LINK_SPEED, Qor::BoardStatus_PcieCurrentLinkSpeed, FG_PARAM_TYPE_DOUBLE},
    {SdkParam::FG_SYSTEMMONITOR_PCIE_LINK_GEN2_CAPABLE, Qor::BoardStatus_PcieLinkGen2Capable, FG_PARAM_TYPE_UINT32_T},
    {SdkParam::FG_SYSTEMMONITOR_PCIE_LINK_PARTNER_GEN2_CAPABLE, Qor::BoardStatus_PcieLinkPartnerGen2Capable,
     FG_PARAM_TYPE_UINT32_T},
    {SdkParam::FG_SYSTEMMONITOR_PCIE_TRAINED_PAYLOAD_SIZE, Qor::BoardStatus_PcieTrainedPayloadSize,
     FG_PARAM_TYPE_UINT32_T},
    {SdkParam::FG_SYSTEMMONITOR_EXTENSION_CONNECTOR_PRESENT, Qor::BoardStatus_ExtensionConnectorPresent,
     FG_PARAM_TYPE_UINT32_T},
    {SdkParam::FG_SYSTEMMONITOR_FPGA_DNA, Qor::BoardStatus_FpgaDNA, FG_PARAM_TYPE_UINT64_T},
    {SdkParam::FG_OVERFLOW, Qor::Overflow_OverflowOccurred, FG_PARAM_TYPE_UINT32_T},
};

// Finds the row by a linear scan. A parameter with no row throws kErrInvalidParameter, so
// getBoardValue and getDesignText reject anything not listed in kPlainReads.
const PlainRead& plainReadOf(SdkParam param) {
    for (const PlainRead& read : kPlainReads)
        if (read.param == param) return read;
    throw kErrInvalidParameter;
}

// bufferFillLevel reads the first fillLevelBanks of these sources, in this order.
constexpr Qor kBankFillLevels[] = {
    Qor::Buffer_0_DRAM_DRAM_A_0_FillLevel,
    Qor::Buffer_0_DRAM_DRAM_A_1_FillLevel,
    Qor::Buffer_0_DRAM_DRAM_A_2_FillLevel,
    Qor::Buffer_0_DRAM_DRAM_A_3_FillLevel,
};
// Every profile must name between one and four banks. This keeps bufferFillLevel's loop inside
// kBankFillLevels and makes sure bank 0 is always read.
static_assert(std::ranges::all_of(kProfiles, [](const DeliverableProfile& p) {
    return p.fillLevelBanks >= 1 && p.fillLevelBanks <= std::size(kBankFillLevels);
}));

// The PoCXP channel parameters: their name pattern and read type; the
// current is read in milliamperes.
struct ChannelSource {
    SdkParam param;
    const char* pattern;
    FgParamTypes type;
};

// The %u is filled with the channel number. For example, channel 1 of the current becomes
// "Device1_Process0_BoardStatus_PoCXPCurrentPort_1", which is then looked up by name.
constexpr ChannelSource kChannelSources[] = {
    {SdkParam::FG_SYSTEMMONITOR_CHANNEL_CURRENT, "Device1_Process0_BoardStatus_PoCXPCurrentPort_%u",
     FG_PARAM_TYPE_DOUBLE},
    {SdkParam::FG_SYSTEMMONITOR_CHANNEL_VOLTAGE, "Device1_Process0_BoardStatus_PoCXPVoltagePort_%u",
     FG_PARAM_TYPE_DOUBLE},
    {SdkParam::FG_SYSTEMMONITOR_CHANNEL_STATE, "Device1_Process0_BoardStatus_PoCXPStatePort_%u",
     FG_PARAM_TYPE_UINT32_T},
};

const ChannelSource& channelSourceOf(SdkParam param) {
    for (const ChannelSource& source : kChannelSources)
        if (source.param == param) return source;
    throw kErrInvalidParameter;
}

}  // namespace

// The row's type code, not T, decides how the design value is read, so T must match the row's
// type. The explicit instantiations below cover the element types the bindings use.
template <class T>
void StatusFamily::getBoardValue(int port, SdkParam param, T* out) {
    const PlainRead& read = plainReadOf(param);
    services.getQorParam(read.source, port, out, read.type);
}
template void StatusFamily::getBoardValue(int, SdkParam, int32_t*);
template void StatusFamily::getBoardValue(int, SdkParam, uint32_t*);
template void StatusFamily::getBoardValue(int, SdkParam, double*);
template void StatusFamily::getBoardValue(int, SdkParam, uint64_t*);

void StatusFamily::getDesignText(int port, SdkParam param, char* out, size_t) {
    const PlainRead& read = plainReadOf(param);
    services.getQorParam(read.source, port, out, read.type);
}

// The port is not used. FG_APPLET_VERSION yields appletVersion, and any other parameter yields
// appletRevision.
void StatusFamily::getAppletVersion(int, SdkParam param, int32_t* out) {
    const ReadConstants& constants = services.profile().constants;
    *out = param == SdkParam::FG_APPLET_VERSION ? constants.appletVersion : constants.appletRevision;
}

// The design's flag is inverted: 0 reports 1 and 1 reports 0. Any value above 1 throws
// kErrAccessRefused and leaves out untouched.
void StatusFamily::getAlternativeBoardDetection(int port, int32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    uint32_t detected = 0;
    services.getQorParam(Qor::BoardStatus_AlternativeBoardDetection, port, &detected, FG_PARAM_TYPE_UINT32_T);
    if (detected > 1) throw kErrAccessRefused;
    *out = detected == 0 ? 1 : 0;
}

// An overflow flag of 1 returns 100 without reading any bank. Otherwise the result is the highest
// level across the banks, and bank 0 seeds the maximum. For example, banks at 30 and 70 give 70.
uint32_t StatusFamily::bufferFillLevel(int port) {
    uint32_t overflow = 0;
    services.getQorParam(Qor::Overflow_OverflowOccurred, port, &overflow, FG_PARAM_TYPE_UINT32_T);
    if (overflow == 1) return 100;
    const size_t banks = services.profile().fillLevelBanks;
    uint32_t highest = 0;
    for (size_t bank = 0; bank < banks; ++bank) {
        uint32_t level = 0;
        services.getQorParam(kBankFillLevels[bank], port, &level, FG_PARAM_TYPE_UINT32_T);
        if (bank == 0 || level > highest) highest = level;
    }
    return highest;
}

// FG_FILLLEVEL returns the fill level directly. FG_CAMSTATUS reads the overflow flag but always
// reports 1. Any other parameter gets packed status bits.
void StatusFamily::getBufferStatus(int port, SdkParam param, uint32_t* out) {
    if (out == nullptr) throw kErrInvalidParameter;
    const uint32_t fill = bufferFillLevel(port);
    if (param == SdkParam::FG_FILLLEVEL) {
        *out = fill;
        return;
    }
    uint32_t overflow = 0;
    services.getQorParam(Qor::Overflow_OverflowOccurred, port, &overflow, FG_PARAM_TYPE_UINT32_T);
    if (param == SdkParam::FG_CAMSTATUS) {
        *out = 1;
        return;
    }
    // Fill of 75 or more sets bits 6 and 7 (192), 50 to 74 gives 128, and 25 to 49 gives 64. For
    // example, fill 60 with overflow 1 gives 1 | 32 | 128 = 161.
    const uint32_t fillClass = fill >= 75 ? 192 : fill >= 50 ? 128 : fill >= 25 ? 64 : 0;
    *out = 1u | overflow << 5 | fillClass;
}

// One channel of a PoCXP parameter, as the caller's element type holds it:
// the current in amperes, the voltage in volts, the state as it is.
template <class T>
void StatusFamily::readChannel(SdkParam param, uint32_t channel, T* out) {
    const ChannelSource& source = channelSourceOf(param);
    char name[64];
    std::snprintf(name, sizeof name, source.pattern, channel);
    // The name is turned into a host parameter id on every call; nothing is cached.
    const int id = services.designParameterId(name);
    T value{};
    // The channels are board-wide: read with DMA index 0 on either port.
    if (services.getHostParameter(id, &value, 0, source.type) != 0) throw kErrAccessRefused;
    // The design reports milliamperes, so dividing by 1000 gives amperes. For example, 1500 gives
    // 1.5.
    if (param == SdkParam::FG_SYSTEMMONITOR_CHANNEL_CURRENT) value = T(value / 1000);
    *out = value;
}

// Any type other than FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS means a single element. The state uses
// an int struct, filled from an unsigned read; the current and voltage use a double struct.
void StatusFamily::getChannelValues(int, SdkParam param, void* out, FgParamTypes type) {
    if (out == nullptr) throw kErrInvalidParameter;
    const bool state = param == SdkParam::FG_SYSTEMMONITOR_CHANNEL_STATE;
    if (type != FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS) {
        if (state) {
            auto* element = static_cast<FieldParameterInt_s*>(out);
            if (element->index >= kChannelCount) throw kErrInvalidParameter;
            uint32_t value = 0;
            readChannel(param, element->index, &value);
            element->value = int32_t(value);
        } else {
            auto* element = static_cast<FieldParameterDouble_s*>(out);
            if (element->index >= kChannelCount) throw kErrInvalidParameter;
            readChannel(param, element->index, &element->value);
        }
        return;
    }
    auto* run = static_cast<FieldParameterAccess*>(out);
    // The order of these checks matters: count is bounded before kChannelCount - count is
    // computed, so that subtraction cannot wrap. For example, index 1 with count 2 fails because 1
    // > 0, while index 1 with count 1 passes.
    if (run->index >= kChannelCount || run->count > kChannelCount || run->index > kChannelCount - run->count)
        throw kErrInvalidParameter;
    // An empty run returns before p is checked, so a null p with count 0 succeeds.
    if (run->count == 0) return;
    if (run->p == nullptr) throw kErrInvalidParameter;
    // Channels are read one at a time. If a read throws partway, the elements written before it
    // keep their new values.
    for (uint32_t k = 0; k < run->count; ++k) {
        if (state)
            readChannel(param, run->index + k, &run->p_uint32_t[k]);
        else
            readChannel(param, run->index + k, &run->p_double[k]);
    }
}

}  // namespace kelo::applet
