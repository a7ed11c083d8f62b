// The applet class: one for all ten deliverables, configured by the
// deliverable's profile. One instance per opened board.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/QorParams.h"
#include "cache/ParameterCache.h"
#include "dispatch/Bindings.h"
#include "family/Family.h"
#include "platform/CriticalSection.h"
#include "platform/PropertiesFile.h"
#include "profile/DeliverableProfile.h"
#include "linescan/LineScanFamily.h"
#include "timeout/TimeoutFamily.h"
#include "wrapper/FgQorWrapper.h"

namespace kelo::applet {

namespace geometry {
struct State;
}

// Ids above these address design parameters (through the host) and design
// registers (while direct register access is on), less the base.
inline constexpr int kDesignParameterIdBase = 2000000;
inline constexpr int kRegisterIdBase = 1000000;

class FgQorWrapperImpl : public FgQorWrapper, public family::Services {
public:
    explicit FgQorWrapperImpl(const DeliverableProfile& profile);
    ~FgQorWrapperImpl() override;

    kelo::tools::logging::Logger* getDefaultLogger() override;
    bool loadConfig(Fg_ConfigFileParser& parser) override;
    void saveConfig(Fg_ConfigFileParser& parser) override;
    int processChannelToDma(int channel, int dma) override;
    int mapDmaToFormat(int dma) override;
    int setDmaAlignment(int dma, int alignment) override;
    int getDmaAlignment(int dma) override;
    void createUserParameters() override;
    int Fg_setParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type) override;
    int Fg_getParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type) override;
    int Fg_freeParameterString(int id, void* value, unsigned int dmaIndex, FgParamTypes type) override;
    int Fg_getParameterIdByName(const char* name) override;
    const char* Fg_getParameterName(int index) override;
    int Fg_getParameterId(int index) override;
    int Fg_getParameterCount() override;
    uint64_t Fg_getEventMask(const char* name) override;
    const char* Fg_getEventName(uint64_t mask) override;
    const char* getManufacturer() override;
    const char* getCameraType() override;
    const char* getCameraVersion() override;
    int getAppletID() override;

    // ---- what the families reach (family/Family.h) ----
    const DeliverableProfile& profile() const override { return deliverable; }
    kelo::tools::logging::Logger* logger() override { return getDefaultLogger(); }
    int setHostParameter(int id, const void* value, int port, FgParamTypes type) override;
    int getHostParameter(int id, void* value, int port, FgParamTypes type) override;
    cache::PortCache& cache(int port) override { return sdkParamCache[port]; }
    RegisterInfo* parameterRecord(int port, catalogue::SdkParam param) const override;
    family::BoardValues& board() override { return boardValues; }
    family::Family& family(family::FamilyId id) override;
    using Services::family;
    void imageGeometryChanged(int port) override;

    bool directRegisterAccess() const { return directRegisterAccessEnabled; }

    // Design process of a DMA port; throws -2070 for an unknown port.
    int mapDmaToProcess(int port) const;
    // Description text of an SDK parameter name on a DMA port; null for a
    // name without a description (the appended direct-access names) or a
    // port the applet lacks.
    const char* parameterDescription(int port, std::string_view name) const;

    // Start-up catalogue steps, run once each by Std_entry in this order.
    void initInternalMaps();
    void retrieveIds();
    // (createUserParameters, virtual, comes third)
    void executeInitRoutines();
    void setDefaultValues();

    // The description record of an SDK parameter (or direct-access id) on a
    // DMA port, or null; setters rewrite its limits and access word.
    RegisterInfo* parameterRecord(int port, int id) const;

    // The per-process dispatch behind the typed entries; failures are
    // thrown as integer codes.
    void setParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type);
    void getParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type);

    // ---- design parameters, start-up hooks and the setters and getters
    // bound to the dispatch (applet/dispatch) ----
    // Design parameter `q` of a port, written or read with the port's DMA
    // index. A null value gives -2070; with throwOnError a nonzero result
    // is raised, else returned.
    int setQorParam(catalogue::Qor q, int port, const void* value, FgParamTypes type,
                    bool throwOnError = true) override;
    int getQorParam(catalogue::Qor q, int port, void* value, FgParamTypes type, bool throwOnError = true) override;
    // Texts the object holds, copied into `out` (at most capacity bytes).
    void getDesignFileName(int port, char* out, size_t capacity);
    void getCachedText(int port, catalogue::SdkParam param, char* out, size_t capacity);
#include "dispatch/ProcessNames.inc"

    // ---- image geometry, output format, white balance and Bayer start
    // pattern of a port (applet/geometry) ----
    void setPixelFormat(int port, int32_t code, bool throwOnError);
    void setVantagePoint(int port, int32_t vantagePoint, bool throwOnError);
    // FG_SENSORWIDTH, FG_SENSORHEIGHT, FG_WIDTH, FG_HEIGHT, FG_XOFFSET, FG_YOFFSET.
    void setSizeOrOffset(int port, catalogue::SdkParam param, uint32_t value, bool throwOnError);
    // Writes the port's frame-buffer parameters; raises the host's code of
    // the first write that fails.
    void setBufferGeometry(int port, uint32_t sensorWidth, uint32_t sensorHeight, int32_t previousVantagePoint,
                           int32_t vantagePoint, uint32_t xOffset, uint32_t width, uint32_t yOffset, uint32_t height,
                           uint32_t depth);
    // Republishes the maximum of one size or offset in the port's
    // description; never raises.
    void updateDynamicRange(int port, catalogue::SdkParam param) noexcept;
    // -6000 unless the region lies within the sensor (horizontally,
    // vertically) in the cached geometry.
    void checkHorizontal(int port) const;
    void checkVertical(int port) const;
    // Keeps `pattern` as the port's Bayer pattern and writes the start code
    // that the pattern, the vantage point and the region give.
    void updateBayerInit(int port, int32_t pattern, int32_t vantagePoint);
    void setOutputFormat(int port, int32_t format, bool throwOnError);
    void setBitAlignment(int port, int32_t alignment, bool throwOnError);
    void setCustomBitShiftRight(int port, uint32_t shift, bool throwOnError);
    void setScalingFactor(int port, catalogue::SdkParam factor, double value, bool throwOnError);
#include "geometry/ProcessNames.inc"

    // ---- camera simulator of a port: switches, sizes and timing
    // (applet/simulator) ----
    // FG_CAMERASIMULATOR_ENABLE, _PATTERN, _ROLL and _TRIGGER_MODE.
    void setSimulatorSwitch(int port, catalogue::SdkParam param, int32_t value, bool throwOnError);
    void setSimulatorPatternOffset(int port, uint32_t offset, bool throwOnError);
    // FG_CAMERASIMULATOR_WIDTH, _LINE_GAP, _HEIGHT and _FRAME_GAP.
    void setSimulatorSize(int port, catalogue::SdkParam param, uint32_t value, bool throwOnError);
    // The line-size and frame-size writes: round to whole clock cycles,
    // keep the applied sizes and write them; raise -6000 or the host's code.
    void writeSimulatorLineSize(int port, uint32_t width, uint32_t gap);
    void writeSimulatorFrameSize(int port, uint32_t height, uint32_t gap);
    void writeSimulatorRateSequence(int port, uint32_t sequence);
    // Republishes the maximum of a simulator size or rate for the current
    // mode; never raises.
    void updateSimulatorRange(int port, catalogue::SdkParam param) noexcept;
    void setSimulatorMode(int port, int32_t mode, bool throwOnError);
    void setSimulatorPixelFrequency(int port, double megahertz, bool throwOnError);
    void setSimulatorLineRate(int port, double hertz, bool throwOnError);
    void setSimulatorFrameRate(int port, double hertz, bool throwOnError);
    // FG_CAMERASIMULATOR_PIXEL_FREQUENCY, _LINERATE and _FRAMERATE.
    void getSimulatorRate(int port, catalogue::SdkParam param, double* out);
    // Outside the pixel-frequency mode these leave the caller's value as it is.
    void getSimulatorActive(int port, void* out, FgParamTypes type);
    void getSimulatorPassive(int port, void* out, FgParamTypes type);
#include "simulator/ProcessNames.inc"

    // ---- board status and buffer fill level of a port (applet/status) ----
    // Reads of one design value into `out`, in the row's type.
    template <class T>
    void getBoardValue(int port, catalogue::SdkParam param, T* out);
    // FG_APPLET_ID and FG_APPLET_BUILD_TIME.
    void getDesignText(int port, catalogue::SdkParam param, char* out, size_t capacity);
    void getAlternativeBoardDetection(int port, int32_t* out);
    // FG_FILLLEVEL, FG_CAMSTATUS and FG_CAMSTATUS_EXTENDED.
    void getBufferStatus(int port, catalogue::SdkParam param, uint32_t* out);
    // The PoCXP channel arrays: one element, or a run with type 4096.
    void getChannelValues(int port, catalogue::SdkParam param, void* out, FgParamTypes type);
#include "status/ProcessNames.inc"

    // ---- lookup tables of a port (applet/lut) ----
    void setLutType(int port, int32_t type, bool throwOnError);
    void setLutEnable(int port, int32_t enable, bool throwOnError);
    // FG_PROCESSING_OFFSET, _GAIN and _GAMMA.
    void setProcessingValue(int port, catalogue::SdkParam param, double value, bool throwOnError);
    void setProcessingInvert(int port, int32_t invert, bool throwOnError);
    // FG_LUT_VALUE_RED, _GREEN, _BLUE and FG_LUT_VALUE: one element or a run.
    void setLutValues(int port, catalogue::SdkParam param, dispatch::LutFieldValue value, bool throwOnError);
    void setLutCustomFile(int port, const char* path, bool throwOnError);
    void setLutSaveFile(int port, const char* path, bool throwOnError);
    // Computes the processing table from the cached values and writes every
    // table of the port; raises the host's code of the first failed write.
    void updateLutProcessing(int port);
    // Reads a lookup-table file into the port's tables and writes them:
    // -2076 for a missing file, -5001 for one that cannot be read.
    void loadLutFile(int port, const char* path);
#include "lut/ProcessNames.inc"

    // ---- debug inject and monitor interface of a port (applet/debug) ----
    void setDebugSource(int port, uint32_t index, bool throwOnError);
    // FG_DEBUGINENABLE and FG_DEBUGOUTENABLE.
    void setDebugEnable(int port, catalogue::SdkParam param, int32_t enable, bool throwOnError);
    void setDebugFile(int port, const char* path, bool throwOnError);
    void setDebugInsert(int port, int32_t insert, bool throwOnError);
    void setDebugWritePixel(int port, uint64_t pixel, bool throwOnError);
    void setDebugWriteFlag(int port, int32_t flag, bool throwOnError);
    void getDebugSourceName(int port, char* out, size_t capacity);
    void getDebugFile(int port, char* out, size_t capacity);
    void getDebugEnable(int port, catalogue::SdkParam param, int32_t* out);
    // FG_DEBUGOUTXPOS, FG_DEBUGOUTYPOS and FG_DEBUGOUTPIXEL.
    void getDebugMonitor(int port, catalogue::SdkParam param, uint32_t* out);
    void getDebugReady(int port, int32_t* out);
    // Republishes the maximum of FG_DEBUGOUTPIXEL; never raises.
    void updateDebugOutPixelRange(int port) noexcept;
#include "debug/ProcessNames.inc"

private:
    // Parts of the typed read and of the start-up routines (applet/dispatch).
    void answerText(dispatch::GetThunk getter, int port, catalogue::SdkParam param, void* value, FgParamTypes type);
    void answerParameterDescription(int port, void* value, FgParamTypes type);
    void answerComputed(int port, catalogue::SdkParam param, void* value);
    void answerLutElement(int port, catalogue::SdkParam param, void* value, FgParamTypes type);
    void handOutString(const char* text, void* value);
    bool readDesignText(const std::string& name, int dmaIndex, char* out, size_t capacity);
    void readDebugEntries(int port);
    void readOutputFormatInputs(int port);
    // The cached geometry of a port and the output route (applet/geometry).
    geometry::State geometryOf(int port) const;
    void updateOutputRoute(int port, int32_t format);
    // The simulator's current mode values (applet/simulator).
    uint32_t simulatorSequence(int port);
    uint32_t simulatorActiveCycles(int port);
    double simulatorFrameRate(int port);
    int64_t simulatorMaximum(int port, catalogue::SdkParam param);
    void writeSimulatorAccessWords(int port, int32_t mode);
    // The port's buffer fill level in percent (applet/status).
    uint32_t bufferFillLevel(int port);
    template <class T>
    void readChannel(catalogue::SdkParam param, uint32_t channel, T* out);
    // The port's tables to the design, and the access words the table's
    // source gives (applet/lut).
    void writeLutTables(int port);
    void writeLutAccessWords(int port, bool customFile);
    // The port's selected debug entry and its design parameters, resolved
    // by name; a refused access is -2031 (applet/debug).
    const cache::DebugEntry& selectedDebugEntry(int port) const;
    int debugParameterId(int port, const char* suffix);
    void writeDebugParameter(int port, const char* suffix, const void* value, FgParamTypes type);
    uint32_t readDebugValue(int port, const char* suffix);
    // Direct register and design-parameter access (applet/description).
    void markDirectDesignParameters();
    void addDirectAccessNames();
    void appendDirectAccessOrdinals(int first);
    void describeDirectRegisters(int port);
    void describeDirectQorParameters(int port);

    // Runs one typed read or write under the parameter lock; its result is
    // the entry's answer and the new last error.
    template <class Call>
    int lockedTypedCall(Call&& call);
    int writeDesignRegister(int registerId, const void* value, FgParamTypes type);
    int readDesignRegister(int registerId, void* value, FgParamTypes type);

    const DeliverableProfile& deliverable;

    std::atomic<kelo::tools::logging::Logger*> appletLogger{nullptr};
    kelo::templates::platform::CriticalSection parameterLock;
    kelo::templates::platform::PropertiesFile appletProperties{true, false};
    std::string appletPropertiesSection;

    // Strings handed out by typed reads with type 22, until the host
    // releases them. Released without the parameter lock, so guarded by a
    // mutex of their own.
    std::set<char*> ownedStrings;
    std::mutex ownedStringsLock;

    // Catalogue maps.
    std::map<int, int> dmaToProcessMap;
    std::map<std::string, int, std::less<>> paramNameToId;
    std::map<std::string, int> directQorNameToId;
    std::map<int, std::string> paramIndexToName;
    // No per-port description maps: every port has the catalogue's constant
    // texts of the fixed names and nothing else, so parameterDescription
    // answers from the catalogue itself.
    std::map<std::string, uint64_t, std::less<>> eventNameToMask;
    std::map<uint64_t, std::string> eventMaskToName;
    // Design-parameter ids, one slot per name the applet drives (see
    // catalogue::qorSlot); below 1 where the design lacks the name.
    catalogue::QorIds qorParamIds{};

    // Cached values, board-wide routing and start-up tables (applet/dispatch).
    cache::SdkParamCache sdkParamCache{deliverable.deliverable};
    family::BoardValues boardValues{deliverable.deliverable};
    std::array<cache::DebugEntries, kMaxPorts> debugEntries{};
    std::array<cache::OutputFormatInputs, kMaxPorts> outputFormatInputs{};
    std::array<cache::SimulatorState, kMaxPorts> simulatorState{
        cache::initialSimulatorState(deliverable.deliverable), cache::initialSimulatorState(deliverable.deliverable)};
    std::array<int32_t, kMaxPorts> bayerPatternCode{2, 2};
    std::unique_ptr<char[]> stringScratchBuffer{new char[cache::kStringScratchSize]};

    // The parameter families, and each one by its id (null for a family the
    // applet does not hold yet).
    TimeoutFamily timeoutFamily{*this};
    LineScanFamily lineScanFamily{*this};
    std::array<family::Family*, family::kFamilyCount> families{};
};

} // namespace kelo::applet
