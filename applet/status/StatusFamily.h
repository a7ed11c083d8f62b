// The board status family: live reads of the design's identity, system
// monitor, PCIe link, PoCXP channels and the port's frame buffer. Nothing is
// cached; a getter has no side effect on the applet object.
#pragma once

#include <span>

#include <cstddef>
#include <cstdint>

#include "family/Binding.h"
#include "family/Family.h"

namespace kelo::applet {

class StatusFamily : public family::Family {
public:
    // Its binding table, after the class.
    static constexpr std::span<const family::Binding> bindingTable();
    using Family::Family;

    // Reads of one design value into `out`, in the row's type.
    template <class T>
    void getBoardValue(int port, catalogue::SdkParam param, T* out);
    // FG_APPLET_ID and FG_APPLET_BUILD_TIME.
    void getDesignText(int port, catalogue::SdkParam param, char* out, size_t capacity);
    // FG_APPLET_VERSION and FG_APPLET_REVISION, from the profile.
    void getAppletVersion(int port, catalogue::SdkParam param, int32_t* out);
    void getAlternativeBoardDetection(int port, int32_t* out);
    // FG_FILLLEVEL, FG_CAMSTATUS and FG_CAMSTATUS_EXTENDED.
    void getBufferStatus(int port, catalogue::SdkParam param, uint32_t* out);
    // The PoCXP channel arrays: one element, or a run with type 4096.
    void getChannelValues(int port, catalogue::SdkParam param, void* out, FgParamTypes type);

private:
    // The port's buffer fill level in percent.
    uint32_t bufferFillLevel(int port);
    template <class T>
    void readChannel(catalogue::SdkParam param, uint32_t channel, T* out);
};

namespace bindings {
using St = StatusFamily;

// clang-format off
inline constexpr family::Binding kStatusBindings[] = {
    {FG_APPLET_VERSION, all, {}, getter<&St::getAppletVersion>()},
    {FG_APPLET_REVISION, all, {}, getter<&St::getAppletVersion>()},
    {FG_APPLET_ID, all, {}, getter<&St::getDesignText>()},
    {FG_APPLET_BUILD_TIME, all, {}, getter<&St::getDesignText>()},
    {FG_SYSTEMMONITOR_FPGA_TEMPERATURE, all, {}, getter<&St::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_FPGA_VCC_INT, all, {}, getter<&St::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_FPGA_VCC_AUX, all, {}, getter<&St::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_FPGA_VCC_BRAM, all, {}, getter<&St::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_CURRENT_LINK_WIDTH, all, {}, getter<&St::getBoardValue<uint32_t>>()},
    {FG_SYSTEMMONITOR_CURRENT_LINK_SPEED, all, {}, getter<&St::getBoardValue<double>>()},
    {FG_SYSTEMMONITOR_PCIE_LINK_GEN2_CAPABLE, all, {}, getter<&St::getBoardValue<int32_t>>()},
    {FG_SYSTEMMONITOR_PCIE_LINK_PARTNER_GEN2_CAPABLE, all, {}, getter<&St::getBoardValue<int32_t>>()},
    {FG_SYSTEMMONITOR_PCIE_TRAINED_PAYLOAD_SIZE, all, {}, getter<&St::getBoardValue<uint32_t>>()},
    {FG_SYSTEMMONITOR_EXTENSION_CONNECTOR_PRESENT, all, {}, getter<&St::getBoardValue<int32_t>>()},
    {FG_ALTERNATIVE_BOARD_DETECTION, all, {}, getter<&St::getAlternativeBoardDetection>()},
    {FG_SYSTEMMONITOR_FPGA_DNA, all, {}, getter<&St::getBoardValue<uint64_t>>()},
    {FG_SYSTEMMONITOR_CHANNEL_CURRENT, all, {}, getter<&St::getChannelValues>()},
    {FG_SYSTEMMONITOR_CHANNEL_VOLTAGE, all, {}, getter<&St::getChannelValues>()},
    {FG_SYSTEMMONITOR_CHANNEL_STATE, all, {}, getter<&St::getChannelValues>()},
    {FG_OVERFLOW, all, {}, getter<&St::getBoardValue<uint32_t>>()},
    {FG_FILLLEVEL, all, {}, getter<&St::getBufferStatus>()},
    {FG_CAMSTATUS, all, {}, getter<&St::getBufferStatus>()},
    {FG_CAMSTATUS_EXTENDED, all, {}, getter<&St::getBufferStatus>()},
};
// clang-format on
}  // namespace bindings
using bindings::kStatusBindings;

constexpr std::span<const family::Binding> StatusFamily::bindingTable() { return kStatusBindings; }

}  // namespace kelo::applet
